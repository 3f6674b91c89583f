/*
 * Loads JSON text tables from a temporary resource folder and looks texts up by key and language
 * code. A lookup answers with an optional, which keeps an empty text apart from a missing one.
 * Loading is all or nothing: a failed load leaves the earlier table in place and a good one
 * replaces it whole. The list of languages is filled by separate calls and needs no file.
 */
#include "engine/translation.hpp"

#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using engine::Translation;

namespace {

using TempFolder = testing_support::TempDir;

// Besides one complete entry, it holds an empty text, a key with a single language, an entry that
// is no object, and a number and a null where texts belong.
const char* const textsFile = R"({
  "Paused": { "en": "Paused", "de": "Pausiert" },
  "Tap": { "en": "Tap to continue", "de": "" },
  "German only": { "de": "Nur Deutsch" },
  "Broken entry": "not an object",
  "Mixed": { "en": 5, "de": "Gemischt", "fr": null }
})";

} // namespace

TEST(Translation, LookupGivesExactlyTheFileText) {
    TempFolder resources;
    resources.write("scene/texts.json", textsFile);
    Translation translation(resources.path());
    ASSERT_TRUE(translation.load("scene/texts.json"));

    struct Case {
        const char* key;
        const char* language;
        std::optional<std::string> expected;
    };
    // "Tap" in German is found and empty, which differs from nullopt. The 5 and the null are not
    // turned into text, yet "de" beside them still works, and "paused" shows that keys are
    // case-sensitive.
    const std::vector<Case> cases = {
        {"Paused", "en", "Paused"},          {"Paused", "de", "Pausiert"},
        {"Paused", "fr", std::nullopt},      {"Tap", "de", ""},
        {"German only", "en", std::nullopt}, {"German only", "de", "Nur Deutsch"},
        {"Missing", "en", std::nullopt},     {"Broken entry", "en", std::nullopt},
        {"Mixed", "en", std::nullopt},       {"Mixed", "fr", std::nullopt},
        {"Mixed", "de", "Gemischt"},         {"paused", "en", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.language);
        EXPECT_EQ(translation.get(c.key, c.language), c.expected);
    }
}

TEST(Translation, UnreadableFileLoadsNothingAndKeepsEarlierTexts) {
    // The list is valid JSON and still refused, because the top level must be an object. The
    // truncated text breaks off inside a string.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", R"({"Paused": {"en": "Pau)"},
        {"garbage", "Paused = Pausiert"},
        {"list", R"([{"Paused": {"en": "Paused"}}])"},
        {"empty", ""},
    };
    TempFolder resources;
    Translation translation(resources.path());
    EXPECT_FALSE(translation.load("scene/missing.json"));
    EXPECT_EQ(translation.keyCount(), 0u);

    resources.write("scene/good.json", R"({"Paused": {"en": "Paused"}})");
    ASSERT_TRUE(translation.load("scene/good.json"));
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Each round overwrites the same file, so the text checked below can only come from the
        // good load before the loop.
        resources.write("scene/bad.json", text);
        EXPECT_FALSE(translation.load("scene/bad.json"));
        EXPECT_EQ(translation.get("Paused", "en"), "Paused");
    }

    // A good load replaces all earlier texts.
    resources.write("scene/other.json", R"({"Resume": {"en": "Resume"}})");
    ASSERT_TRUE(translation.load("scene/other.json"));
    EXPECT_EQ(translation.get("Paused", "en"), std::nullopt);
    EXPECT_EQ(translation.keyCount(), 1u);
}

TEST(Translation, LanguagesKeepTheirRegistrationOrder) {
    Translation translation("");
    translation.addLanguage("English", "en");
    translation.addLanguage("Deutsch", "de");
    // A code registered twice keeps its first place and takes the newer name, so two languages
    // remain and "en" stays at index 0.
    translation.addLanguage("English (UK)", "en");
    ASSERT_EQ(translation.languages().size(), 2u);
    EXPECT_EQ(translation.languages()[0].code, "en");
    EXPECT_EQ(translation.languages()[0].name, "English (UK)");
    EXPECT_EQ(translation.languages()[1].code, "de");
    EXPECT_EQ(translation.languages()[1].name, "Deutsch");
}
