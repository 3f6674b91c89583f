#pragma once

#include "engine/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Every file the engine reads from the resource or the writable folder goes through these, so that a
// damaged folder (a directory, a FIFO or a device where a file should be, a huge or deeply nested file)
// gives a reason instead of blocking, throwing or overflowing the stack.

struct FileText {
    std::string text;        // the whole file, when it was read
    bool missing = false;    // there is no file of that name: callers usually keep their defaults quietly
    bool notRegular = false; // something else stands there: a directory, a FIFO, a socket, a device
    bool tooLarge = false;   // a regular file larger than the reader allows
    std::string problem{};   // why it was not read, worded to follow the file's name ("is a FIFO");
                             // empty when it was read
    bool ok() const { return problem.empty(); }
};

// Reads a whole regular file. Anything else is refused without blocking or reading from it: a missing
// file ("does not exist", with `missing`), a directory, a FIFO, a socket, a device, a file larger than
// maximumBytes, or one the system will not let us read.
FileText readRegularFile(const std::filesystem::path& file, std::uintmax_t maximumBytes);

// JSON text as a record. Nothing, with the reason in `problem` ("is not valid JSON: ...", "is empty",
// "is nested deeper than 64 levels": maximumRecordDepth), for anything else.
std::optional<Record> parseRecord(std::string_view text, std::string& problem);

struct RecordFile {
    std::optional<Record> record; // a JSON object
    bool missing = false;
    bool damaged = false;  // a regular file whose content is no record: too large, not JSON, too deep,
                           // not an object
    std::string problem{}; // as FileText's, or "is not a JSON object"
};

inline constexpr std::uintmax_t maximumRecordFileBytes = 16 * 1024 * 1024;
// A regular file of at most maximumBytes holding one JSON object, as readRegularFile and parseRecord
// read it.
RecordFile readRecordFile(const std::filesystem::path& file,
                          std::uintmax_t maximumBytes = maximumRecordFileBytes);

struct AppendOutcome {
    std::string problem{};    // why the line was not added ("is a FIFO", "cannot be written: ..."); empty
                              // when it was
    bool cutTornLine = false; // the file ended in part of a line, which was cut off first
};

// Adds one whole line (text ending in '\n') to a regular file, creating it: in a single write, and cut
// back off again if the write falls short (a full disk), so that the file only ever holds whole lines.
// A last line left torn by an earlier run is cut off first. Never follows a symbolic link at `file` and
// never blocks on what stands there.
AppendOutcome appendLine(const std::filesystem::path& file, std::string_view line);

// The one console line for a file that is there but cannot be used:
//   "<what> <file> <problem> --> <consequence>"
//   "Translation file /res/scene/translations.json is a FIFO --> No texts loaded"
void reportFileProblem(std::string_view what, const std::filesystem::path& file, std::string_view problem,
                       std::string_view consequence);

} // namespace engine
