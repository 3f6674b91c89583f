/*
 * Keeps texts by key and then by language code, filled from a record file and looked up one at a
 * time. The list of languages is separate: loading doesn't add to it, and lookups don't consult
 * it.
 */
#include "engine/translation.hpp"

#include "engine/file.hpp"

#include <algorithm>

namespace engine {

void Translation::addLanguage(std::string name, std::string code) {
    // The code identifies a language; adding it again only renames it, in its old place.
    auto known = std::find_if(m_languages.begin(), m_languages.end(),
                              [&](const Language& language) { return language.code == code; });
    if (known != m_languages.end()) {
        known->name = std::move(name);
        return;
    }
    m_languages.push_back({std::move(name), std::move(code)});
}

bool Translation::load(const std::filesystem::path& relativePath) {
    const std::filesystem::path path = m_resourceDir / relativePath;
    RecordFile file = readRecordFile(path);
    if (!file.record) {
        // A missing file is not reported, only answered with false.
        if (!file.missing) reportFileProblem("Translation file", path, file.problem, "No texts loaded");
        return false;
    }

    // Filled aside and moved in at the end, so a failed read leaves the earlier texts in place.
    decltype(m_texts) texts;
    for (const auto& [key, byLanguage] : file.record->items()) {
        if (!byLanguage.is_object()) continue;
        auto& entry = texts[key];
        for (const auto& [code, value] : byLanguage.items()) {
            if (value.is_string()) entry[code] = value.get<std::string>();
        }
    }
    m_texts = std::move(texts);
    return true;
}

std::optional<std::string> Translation::get(const std::string& key, const std::string& languageCode) const {
    auto entry = m_texts.find(key);
    if (entry == m_texts.end()) return std::nullopt;
    auto text = entry->second.find(languageCode);
    if (text == entry->second.end()) return std::nullopt;
    return text->second;
}

} // namespace engine
