#include "engine/file.hpp"

#include "engine/console.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

std::string kindProblem(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    return "is not a regular file";
}

std::string sizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t mebibyte = 1024 * 1024;
    if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Whether JSON text opens more than `limit` lists and objects inside one another, counted in one pass
// over the bytes outside strings. Text that is no JSON gets an answer too; the parser refuses it after.
bool nestedDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

FileText readRegularFile(const std::filesystem::path& file, std::uintmax_t maximumBytes) {
    // Non-blocking, so that opening a FIFO returns at once; the kind is checked before any read.
    Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (in.fd < 0) {
        const int error = errno;
        if (error == ENOENT) return {.missing = true, .problem = "does not exist"};
        // Sockets cannot be opened at all: say what stands there rather than the system's word for it.
        struct stat status {};
        if (::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return {.notRegular = true, .problem = kindProblem(status.st_mode)};
        return {.problem = std::string("cannot be opened: ") + std::strerror(error)};
    }
    struct stat status {};
    if (::fstat(in.fd, &status) != 0)
        return {.problem = std::string("cannot be read: ") + std::strerror(errno)};
    if (!S_ISREG(status.st_mode)) return {.notRegular = true, .problem = kindProblem(status.st_mode)};
    const FileText tooLarge{.tooLarge = true, .problem = "is larger than " + sizeText(maximumBytes)};
    if (static_cast<std::uintmax_t>(status.st_size) > maximumBytes) return tooLarge;

    FileText result;
    result.text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    while (true) {
        // The file may have grown since fstat: read on to its end, up to one byte past the limit.
        if (filled == result.text.size()) {
            if (filled > maximumBytes) return tooLarge;
            result.text.resize(std::min<std::uintmax_t>(filled + 4096, maximumBytes + 1));
        }
        const ssize_t got = ::read(in.fd, result.text.data() + filled, result.text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {.problem = std::string("cannot be read: ") + std::strerror(errno)};
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maximumBytes) return tooLarge;
    result.text.resize(filled);
    return result;
}

std::optional<Record> parseRecord(std::string_view text, std::string& problem) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        problem = "is empty";
        return std::nullopt;
    }
    // The parser builds its values without recursion; what is refused here is every later step that
    // recurses over a record (copying, comparing, printing, writing). The depth is counted before the
    // parse, so that the parse itself stays the library's plain one, linear in the text.
    if (nestedDeeperThan(text, maximumRecordDepth)) {
        problem = "is nested deeper than " + std::to_string(maximumRecordDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Record::parse(text);
    } catch (const Record::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." gives
        // "is not valid JSON at line 1, column 5"; other errors ("number overflow parsing '1e400'") are
        // told as they are, without their tag.
        std::string_view message = error.what();
        if (const auto tag = message.find("] "); tag != std::string_view::npos)
            message.remove_prefix(tag + 2);
        constexpr std::string_view parseError = "parse error ";
        if (message.starts_with(parseError)) {
            message.remove_prefix(parseError.size());
            problem = "is not valid JSON " + std::string(message.substr(0, message.find(':')));
        } else {
            problem = "is not valid JSON: " + std::string(message);
        }
    }
    return std::nullopt;
}

RecordFile readRecordFile(const std::filesystem::path& file, std::uintmax_t maximumBytes) {
    FileText contents = readRegularFile(file, maximumBytes);
    if (!contents.ok()) {
        // Of the files that could not be read, only one too large to be ours is damaged.
        return {.missing = contents.missing,
                .damaged = contents.tooLarge,
                .problem = std::move(contents.problem)};
    }
    RecordFile result;
    result.record = parseRecord(contents.text, result.problem);
    if (result.record && !result.record->is_object()) {
        result.record.reset();
        result.problem = "is not a JSON object";
    }
    result.damaged = !result.record;
    return result;
}

namespace {

// Where the last line of the file ends: past its last '\n', or 0 when it holds none.
off_t endOfLastWholeLine(int fd, off_t size) {
    char chunk[4096];
    off_t end = size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof chunk));
        const ssize_t got = ::pread(fd, chunk, static_cast<std::size_t>(end - start), start);
        if (got <= 0) return size; // cannot tell: leave the file as it is
        for (ssize_t i = got - 1; i >= 0; --i)
            if (chunk[i] == '\n') return start + i + 1;
        end = start;
    }
    return 0;
}

} // namespace

AppendOutcome appendLine(const std::filesystem::path& file, std::string_view line) {
    Descriptor out{::open(
        file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644)};
    if (out.fd < 0) {
        const int error = errno;
        if (error == ELOOP) return {.problem = "is a symbolic link"};
        struct stat status {};
        if (::lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return {.problem = kindProblem(status.st_mode)};
        return {.problem = std::string("cannot be opened: ") + std::strerror(error)};
    }
    struct stat status {};
    if (::fstat(out.fd, &status) != 0)
        return {.problem = std::string("cannot be written: ") + std::strerror(errno)};
    if (!S_ISREG(status.st_mode)) return {.problem = kindProblem(status.st_mode)};

    AppendOutcome outcome;
    off_t size = status.st_size;
    if (const off_t whole = endOfLastWholeLine(out.fd, size);
        whole < size && ::ftruncate(out.fd, whole) == 0) {
        size = whole;
        outcome.cutTornLine = true;
    }
    // One write as a rule; a short one goes on, to learn why it fell short.
    std::string_view rest = line;
    int error = 0;
    while (!rest.empty() && error == 0) {
        const ssize_t written = ::write(out.fd, rest.data(), rest.size());
        if (written >= 0)
            rest.remove_prefix(static_cast<std::size_t>(written));
        else if (errno != EINTR)
            error = errno;
    }
    if (rest.empty()) return outcome;
    if (::ftruncate(out.fd, size) != 0) {
        // Nothing more to be done here; the next append cuts the torn line off.
    }
    outcome.problem = std::string("cannot be written: ") + std::strerror(error);
    return outcome;
}

void reportFileProblem(std::string_view what, const std::filesystem::path& file, std::string_view problem,
                       std::string_view consequence) {
    print(what, " ", file.string(), " ", problem, " --> ", consequence);
}

} // namespace engine
