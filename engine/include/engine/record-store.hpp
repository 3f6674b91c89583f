#pragma once

#include "engine/file.hpp"
#include "engine/record.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What a reader takes for its record, beyond a JSON object. A file larger than maximumBytes, or a record
// for which `problem` gives a text, counts as damaged: it reads as nothing, is named on reading and is
// kept as "NAME.bad" at the next save, like a file that is no JSON.
struct RecordShape {
    std::uintmax_t maximumBytes = maximumRecordFileBytes;
    // Empty for a record the reader can use, else what is wrong with it, worded to follow the file's
    // name (see wrongMember).
    std::function<std::string(const Record& record)> problem{};
};

// How a shape check words a value it cannot use, the value cut short past 40 characters:
//   ("soundOn", [], "true or false")    holds "soundOn": [], which is not true or false
//   ("stars", 2.5, "0 to 3", "for level 3")    holds "stars": 2.5 for level 3, which is not 0 to 3
//   ("", 7, "an object", "for level 4")    holds 7 for level 4, which is not an object
std::string wrongMember(std::string_view key, const Record& value, std::string_view expected,
                        std::string_view place = {});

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
    // earlier one; the reader's shape, given the same as to read, says what else counts as damaged.
    // False when the name is refused or the file could not be written; the latter prints
    // "Could not save <file>: <reason>".
    bool write(std::string_view name, const Record& record, const RecordShape& shape = {}) const;

    // Nothing when the file is missing, is not a JSON object (truncated, garbage, another kind of
    // value, nested too deep: see readRecordFile), is not of the reader's shape, or the name is
    // refused. A file that is there but cannot be used is named on the console, once per read. Never
    // changes the file.
    std::optional<Record> read(std::string_view name, const RecordShape& shape = {}) const;

private:
    // False, with errno set, when a damaged file could not be moved aside.
    bool keepDamaged(std::string_view name, const RecordShape& shape) const;
    void removeLeftovers() const;

    std::filesystem::path m_folder;
};

RecordStore& recordStore();

} // namespace engine
