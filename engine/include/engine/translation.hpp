#pragma once

#include "engine/device.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct Language {
    std::string name{}; // "English"
    std::string code{}; // "en"
};

// Texts by key and language code, read from a JSON file of the resource folder:
//   { "Paused": { "en": "Paused", "de": "Pausiert" }, ... }
// Fallbacks between languages are the caller's business: a lookup gives exactly what the file holds.
class Translation {
public:
    explicit Translation(std::filesystem::path resourceDir) : m_resourceDir(std::move(resourceDir)) {}

    // Registering a code again renames it and keeps its place.
    void addLanguage(std::string name, std::string code);
    // In the order of registration.
    const std::vector<Language>& languages() const { return m_languages; }

    // Replaces the texts with those of the file (relative to the resource folder). A missing file, or one
    // that is not a JSON object (see readRecordFile), loads nothing, keeps the texts as they were and
    // gives false; a file that is there but cannot be used is named on the console. Members that are
    // not objects of texts are skipped.
    bool load(const std::filesystem::path& relativePath);

    // The text of the key in that language, whether or not the language is registered.
    std::optional<std::string> get(const std::string& key, const std::string& languageCode) const;
    std::size_t keyCount() const { return m_texts.size(); }

    // The device's two-letter language code.
    std::string deviceLanguage() const { return device().language(); }

private:
    std::filesystem::path m_resourceDir;
    std::vector<Language> m_languages;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> m_texts;
};

Translation& translation();

} // namespace engine
