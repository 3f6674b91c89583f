/*
 * Keeps each record as one JSON file in a data folder, written so that an interrupted save does
 * not leave a half-written file under the record's name. RecordStore::write builds a complete
 * temporary file beside the target and renames it into place, while read changes nothing on disk.
 * A damaged file therefore stays until the next write of that name, when keepDamaged moves it
 * aside. Temporary files left by interrupted saves are removed when a store is constructed.
 */
#include "engine/record-store.hpp"

#include "engine/console.hpp"
#include "engine/file.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace engine {

namespace {

// A save writes ".NAME.XXXXXX" and renames it to NAME; a broken NAME is first renamed to "NAME.bad".
constexpr const char* temporarySuffix = ".XXXXXX";
constexpr const char* damagedSuffix = ".bad";

// A write may take fewer bytes than asked: of 10 it may take 4, and the loop goes on with the
// other 6. On false, errno still holds the reason for the caller.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A rename changes the folder, so the folder needs its own fsync to carry it through a power cut.
// Failure is ignored since the file is already in place.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file as the reader of that shape takes it.
RecordFile readShaped(const std::filesystem::path& file, const RecordShape& shape) {
    RecordFile stored = readRecordFile(file, shape.maximumBytes);
    if (!stored.record || !shape.problem) return stored;
    // A record that parses but fails its shape counts as damaged too, so read reports it and
    // keepDamaged sets it aside.
    if (std::string problem = shape.problem(*stored.record); !problem.empty()) {
        stored.record.reset();
        stored.damaged = true;
        stored.problem = std::move(problem);
    }
    return stored;
}

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return std::filesystem::current_path();
}

} // namespace

std::string wrongMember(std::string_view key, const Record& value, std::string_view expected,
                        std::string_view place) {
    constexpr std::size_t longestValue = 40;
    std::string text = value.dump(-1, ' ', false, Record::error_handler_t::replace);
    if (text.size() > longestValue) text = text.substr(0, longestValue) + "...";
    std::string problem = "holds ";
    if (!key.empty())
        problem.append(Record(key).dump(-1, ' ', false, Record::error_handler_t::replace)).append(": ");
    problem.append(text);
    if (!place.empty()) problem.append(" ").append(place);
    return problem.append(", which is not ").append(expected);
}

RecordStore::RecordStore(std::filesystem::path dataDir, std::string_view appFolder)
    : m_folder(dataDir.empty() ? xdgDataFolder(appFolder) : std::move(dataDir)) {
    removeLeftovers();
}

std::filesystem::path RecordStore::xdgDataFolder(std::string_view appFolder) {
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base = dataHome != nullptr && *dataHome == '/' ? std::filesystem::path(dataHome)
                                                                         : homeFolder() / ".local" / "share";
    return base / appFolder;
}

// Keeps records directly inside the folder. A leading dot is reserved for temporary files, and a
// NUL would cut the name short in the system calls. Two dots together are refused anywhere, so
// "a..b" is too.
bool RecordStore::validName(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::filesystem::path RecordStore::path(std::string_view name) const {
    if (!validName(name)) return {};
    return m_folder / name;
}

bool RecordStore::write(std::string_view name, const Record& record, const RecordShape& shape) const {
    if (!validName(name)) return false;
    const std::filesystem::path file = m_folder / name;
    auto fail = [&](const std::string& reason) {
        print("Could not save ", file.string(), ": ", reason);
        return false;
    };
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error) return fail("the folder cannot be made: " + error.message());

    // Invalid UTF-8 in a text is replaced rather than thrown about.
    std::string text = record.dump(2, ' ', false, Record::error_handler_t::replace);
    text += '\n';

    std::string temporaryName(".");
    temporaryName.append(name).append(temporarySuffix);
    std::string temporary = (m_folder / temporaryName).string();
    // mkstemp writes the final name over the X's in this string. The file lies in the target's
    // folder because rename can replace a file in one step only within a file system.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail(std::strerror(errno));
    int failure = 0;
    // The contents must reach the disk before the rename, or after a power cut the name could
    // point at an incomplete file.
    if (!writeAll(fd, text) || ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    // The damaged file moves only once the new one is complete, so a full disk leaves it where it
    // was.
    if (failure == 0 && !keepDamaged(name, shape)) failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        return fail(std::strerror(failure));
    }
    syncFolder(m_folder);
    return true;
}

// Only a damaged file is moved, and it replaces an earlier .bad of that name. The shape must be
// the one given to read: a file wrong only by its shape looks sound without it and is overwritten.
bool RecordStore::keepDamaged(std::string_view name, const RecordShape& shape) const {
    const std::filesystem::path file = m_folder / name;
    if (!readShaped(file, shape).damaged) return true;
    std::filesystem::path kept = file;
    kept += damagedSuffix;
    return ::rename(file.c_str(), kept.c_str()) == 0;
}

void RecordStore::removeLeftovers() const {
    // What mkstemp puts in place of the X's.
    auto temporaryLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const std::size_t suffixLength = std::string_view(temporarySuffix).size();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        const std::string name = entry.path().filename().string();
        // The shortest match is a dot, one character of name and the seven of the suffix.
        // ".save.Ab12Cd" splits into the dot, "save" and ".Ab12Cd".
        if (name.size() <= suffixLength + 1 || name.front() != '.') continue;
        const std::string_view suffix = std::string_view(name).substr(name.size() - suffixLength);
        if (suffix.front() != '.' || !std::all_of(suffix.begin() + 1, suffix.end(), temporaryLetter))
            continue;
        if (!validName(std::string_view(name).substr(1, name.size() - 1 - suffixLength))) continue;
        std::error_code ignored;
        // is_regular_file follows links, so the second test is what leaves a link to a file alone.
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

std::optional<Record> RecordStore::read(std::string_view name, const RecordShape& shape) const {
    if (!validName(name)) return std::nullopt;
    const std::filesystem::path file = m_folder / name;
    RecordFile stored = readShaped(file, shape);
    // A missing file is normal before the first save, so it gives nothing and no report.
    if (stored.record || stored.missing) return std::move(stored.record);
    std::filesystem::path kept = file.filename();
    kept += damagedSuffix;
    reportFileProblem("Stored record", file, stored.problem,
                      stored.damaged ? "Moved aside to " + kept.string() + " at the next save" : "Not read");
    return std::move(stored.record);
}

} // namespace engine
