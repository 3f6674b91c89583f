/*
 * Looks a key up in two passes, first in the language chosen for this call and then in the
 * fallback, and gives a fixed placeholder when both fail.
 */
#include "scene/translations.hpp"

#include "config/game-config.hpp"
#include "engine/translation.hpp"

#include <cctype>
#include <optional>

namespace translations {

namespace {

std::string language() {
    if (const auto& testLanguage = gameConfig().debugSettings.testLanguage) return *testLanguage;
    // A device code such as "DE-at" is cut to "DE" and lowered to "de"; the test language above is
    // used exactly as given.
    std::string code = engine::translation().deviceLanguage().substr(0, 2);
    for (char& letter : code)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return code;
}

} // namespace

std::string get(const std::string& key) {
    const engine::Translation& texts = engine::translation();
    if (std::optional<std::string> text = texts.get(key, language())) return *text;
    if (std::optional<std::string> text = texts.get(key, std::string(fallbackLanguage))) return *text;
    return std::string(missingText);
}

} // namespace translations
