/*
 * Checks which text translations::get returns for a key, given the device language and an optional
 * debug language. The fixture writes a small JSON file into a temporary folder and makes that the
 * resource folder, so each test body decides whether and when to load it. The last test loads the
 * game's own file instead and compares translations::get with what the engine's translation table
 * holds.
 */
#include "scene/translations.hpp"

#include "config/game-config.hpp"
#include "engine/device.hpp"
#include "engine/translation.hpp"
#include "support/game-test.hpp"

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using testing_support::GameTest;
using testing_support::TempDir;

namespace {

// A resource folder of its own with a small translation file.
class TranslationsTest : public GameTest {
protected:
    // The odd entries are there for the edge cases: EmptyGerman has a text that is present but
    // empty, and NotTexts holds a plain string where the others hold an object of languages.
    void adjust(engine::RuntimeOptions& options) override {
        m_resources = std::make_unique<TempDir>();
        std::filesystem::create_directories(m_resources->path() / "scene");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything can read it.
        std::ofstream(m_resources->path() / "scene" / "translations.json") << R"({
            "Paused": { "en": "Paused", "de": "Pausiert" },
            "OnlyGerman": { "de": "Nur Deutsch" },
            "OnlyEnglish": { "en": "English only" },
            "EmptyGerman": { "en": "Not empty", "de": "" },
            "NotTexts": "just a text"
        })";
        options.resourceDir = m_resources->path();
    }
    // The base class tears down first, while the resource folder still exists; only then is the
    // folder let go.
    void TearDown() override {
        GameTest::TearDown();
        m_resources.reset();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the lookups after
    // it still run.
    void load() { ASSERT_TRUE(engine::translation().load("scene/translations.json")); }

private:
    std::unique_ptr<TempDir> m_resources;
};

} // namespace

TEST_F(TranslationsTest, LanguageThenEnglishThenMarker) {
    struct Case {
        std::string device;
        std::optional<std::string> testLanguage;
        std::string key;
        std::string expected;
    };
    // A test language replaces the device language altogether: with device "de" and test language
    // "it", "OnlyGerman" gives the marker, because the search goes from "it" to "en" and never
    // back to "de". An empty text counts as found, so it does not fall back to English.
    const std::vector<Case> cases = {
        {"de", std::nullopt, "Paused", "Pausiert"},
        {"en", std::nullopt, "Paused", "Paused"},
        {"fr", std::nullopt, "Paused", "Paused"},
        {"de_AT", std::nullopt, "Paused", "Pausiert"}, // the first two letters
        {"DE", std::nullopt, "Paused", "Pausiert"},    // in lower case
        {"de", std::nullopt, "OnlyGerman", "Nur Deutsch"},
        {"fr", std::nullopt, "OnlyGerman", "t.b.t."},
        {"en", std::nullopt, "OnlyGerman", "t.b.t."},
        {"de", std::nullopt, "OnlyEnglish", "English only"},
        {"de", std::nullopt, "EmptyGerman", ""},
        {"fr", std::nullopt, "EmptyGerman", "Not empty"},
        {"de", std::nullopt, "Missing", "t.b.t."},
        {"de", std::nullopt, "NotTexts", "t.b.t."},
        {"fr", "de", "Paused", "Pausiert"},
        {"en", "de", "OnlyGerman", "Nur Deutsch"},
        {"de", "en", "Paused", "Paused"},
        {"de", "it", "Paused", "Paused"},
        {"de", "it", "OnlyGerman", "t.b.t."},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + " / " + c.testLanguage.value_or("-") + " / " + c.key);
        engine::device().setLanguage(c.device);
        // Written in each round, also when empty, or the override of one case would decide the
        // next.
        gameConfig().debugSettings.testLanguage = c.testLanguage;
        EXPECT_EQ(translations::get(c.key), c.expected);
    }
}

TEST_F(TranslationsTest, LanguageIsAskedAtEveryLookup) {
    load();
    engine::device().setLanguage("en");
    EXPECT_EQ(translations::get("Paused"), "Paused");
    engine::device().setLanguage("de");
    EXPECT_EQ(translations::get("Paused"), "Pausiert");
    gameConfig().debugSettings.testLanguage = "en";
    EXPECT_EQ(translations::get("Paused"), "Paused");
}

TEST_F(TranslationsTest, WithoutATranslationFileEveryKeyGivesTheMarker) {
    EXPECT_FALSE(engine::translation().load("scene/missing.json"));
    engine::device().setLanguage("de");
    for (const char* key : {"Paused", "OnlyEnglish", ""})
        EXPECT_EQ(translations::get(key), "t.b.t.") << key;
}

// The game's own file, as the build copies it into the resource tree.
using GameTranslationsTest = GameTest;

TEST_F(GameTranslationsTest, EveryKeyHasEnglishAndGermanText) {
    const std::vector<std::string> keys = {
        "Analytics",
        "Back to menu",
        "Completed",
        "EndlessMode",
        "Failed",
        "Game Over",
        "Level Complete",
        "Level Failed",
        "Level Game Over",
        "Level Time",
        "LevelMode",
        "Paused",
        "Policy URL",
        "RateApp",
        "RateLater",
        "RateNever",
        "RateNow",
        "RateTitle",
        "Restart",
        "Resume",
        "SelectMode",
        "Settings",
        "ShowTutorial",
        "Tap",
        "Tutorial Text Barcode",
        "Tutorial Text Bomb",
        "Tutorial Text Drag",
        "Tutorial Text Rescan",
        "Tutorial Text Scan",
        "WrongInput",
    };
    resetGameConfig();
    engine::Translation& translation = engine::translation();
    ASSERT_TRUE(translation.load("scene/translations.json"));
    // Together with the lookups below, the equal count means the file holds exactly these keys, so
    // a text added to the file must be added to the list too.
    EXPECT_EQ(translation.keyCount(), keys.size());
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        // The engine is asked directly because translations::get would hide a missing German text
        // behind the English one.
        const auto english = translation.get(key, "en");
        const auto german = translation.get(key, "de");
        ASSERT_TRUE(english.has_value());
        ASSERT_TRUE(german.has_value());
        EXPECT_FALSE(english->empty());
        EXPECT_FALSE(german->empty());
        engine::device().setLanguage("de");
        EXPECT_EQ(translations::get(key), *german);
        engine::device().setLanguage("en");
        EXPECT_EQ(translations::get(key), *english);
    }
    resetGameConfig();
}
