#pragma once

#include <string>
#include <string_view>

// Texts shown to the player, looked up in the translation component that start-up fills from
// "scene/translations.json".
namespace translations {

inline constexpr std::string_view fallbackLanguage = "en";
// Given for a key that has a text neither in the chosen language nor in the fallback language.
inline constexpr std::string_view missingText = "t.b.t.";

// The text of `key` in debugSettings.testLanguage when set, else in the device's language (its first
// two letters, lower case), else in English, else missingText. An empty text counts as a text. Looked
// up anew at every call.
std::string get(const std::string& key);

} // namespace translations
