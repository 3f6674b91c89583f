#pragma once

#include "engine/record.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Records kept as JSON files in the app's writable folder. A name is a plain file name ("settings.json"):
// names that are empty, start with '.', or hold '/', ".." or a NUL are refused, so nothing outside the
// folder is ever read or written.
class RecordStore {
public:
    // An empty dataDir means the XDG data folder ($XDG_DATA_HOME, else ~/.local/share) with a
    // subfolder named appFolder. Removes the temporary files (".NAME.XXXXXX") that saves cut short by a
    // kill have left in the folder.
    RecordStore(std::filesystem::path dataDir, std::string_view appFolder);

    static std::filesystem::path xdgDataFolder(std::string_view appFolder);
    static bool validName(std::string_view name);

    const std::filesystem::path& folder() const { return m_folder; }
    // Empty for a refused name.
    std::filesystem::path path(std::string_view name) const;

    // Replaces the file atomically: a reader sees the old record or the new one, never a part. Creates
    // the folder. A file in the way that is damaged (see read) is kept as "NAME.bad" first, replacing an
    // earlier one. False when the name is refused or the file could not be written; the latter prints
    // "Could not save <file>: <reason>".
    bool write(std::string_view name, const Record& record) const;

    // Nothing when the file is missing, is not a JSON object (truncated, garbage, another kind of
    // value, nested too deep: see readRecordFile), or the name is refused. A file that is there but
    // cannot be used is named on the console, once per read. Never changes the file.
    std::optional<Record> read(std::string_view name) const;

private:
    // False, with errno set, when a damaged file could not be moved aside.
    bool keepDamaged(std::string_view name) const;
    void removeLeftovers() const;

    std::filesystem::path m_folder;
};

RecordStore& recordStore();

} // namespace engine
