/*
 * Checks how files become text and text becomes a JSON record, using real files in temporary
 * directories and strings built in place. The tests go up in layers: reading a path under a size
 * limit, parsing text under a nesting limit, then reading a whole record file, where a refusal
 * from either layer shows up as a problem text and flags. Work that could block or run very long
 * happens in a child process with a time limit, which prints its result for the parent to compare.
 * Cases sit in tables, and SCOPED_TRACE names the row that failed.
 */
#include "engine/file.hpp"

#include "support/child-process.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Record;
using testing_support::ChildOutcome;
using testing_support::TempDir;

namespace {

// A unix socket bound at `file`; its descriptor stays open for the test's life.
int bindSocket(const fs::path& file) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf ends the path with a null within sun_path, whose size is fixed and small, so the
    // directory path has to be short enough to fit.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", file.c_str());
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // The bind has already made the socket's file, and the test needs no more than its file type,
    // so nothing listens on it. The caller closes the descriptor.
    return fd;
}

// Reads the file in a child with ten seconds to spare, so that a read that blocks fails the test
// instead of hanging it; the child prints "<text>|<problem>|<missing>|<notRegular>|<tooLarge>".
ChildOutcome readInChild(const fs::path& file, std::uintmax_t maximumBytes) {
    return testing_support::runInChild(
        [&] {
            const engine::FileText read = engine::readRegularFile(file, maximumBytes);
            // %s stops at the first null byte, so this comparison suits texts without one.
            std::printf("%s|%s|%d|%d|%d", read.text.c_str(), read.problem.c_str(), read.missing,
                        read.notRegular, read.tooLarge);
            return 0;
        },
        10);
}

} // namespace

TEST(ReadRegularFile, ReadsRegularFilesAndRefusesEverythingElseWithoutBlocking) {
    TempDir dir;
    dir.write("text.json", "{\"a\": 1}");
    dir.write("empty.json", "");
    // One byte over the limit of 100 that the loop passes, the smallest size that must be refused.
    dir.write("large.json", std::string(101, 'x'));
    fs::create_directory(dir.path() / "folder.json");
    // Nobody opens this FIFO for writing, so a plain blocking open for reading would wait without
    // end.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.json").c_str(), 0600), 0);
    fs::create_symlink(dir.path() / "text.json", dir.path() / "link.json");
    // A link is judged by what it points to: the one to text.json must be read like the file
    // itself, this one refused as a FIFO.
    fs::create_symlink(dir.path() / "fifo.json", dir.path() / "fifo-link.json");
    const int socket = bindSocket(dir.path() / "socket.json");
    struct Case {
        fs::path file;
        std::string printed;
    };
    // An empty file is a success: no text, no problem and no flag. The last row uses a regular
    // file as if it were a directory, so opening fails with a reason of its own and none of the
    // three flags is set; it does not count as missing.
    const Case cases[] = {
        {dir.path() / "text.json", "{\"a\": 1}||0|0|0"},
        {dir.path() / "empty.json", "||0|0|0"},
        {dir.path() / "link.json", "{\"a\": 1}||0|0|0"},
        {dir.path() / "missing.json", "|does not exist|1|0|0"},
        {dir.path() / "folder.json", "|is a directory|0|1|0"},
        {dir.path() / "fifo.json", "|is a FIFO|0|1|0"},
        {dir.path() / "fifo-link.json", "|is a FIFO|0|1|0"},
        {dir.path() / "socket.json", "|is a socket|0|1|0"},
        {"/dev/null", "|is a device|0|1|0"},
        {dir.path() / "large.json", "|is larger than 100 bytes|0|0|1"},
        {dir.path() / "text.json/inside", "|cannot be opened: Not a directory|0|0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const ChildOutcome outcome = readInChild(c.file, 100);
        ASSERT_TRUE(outcome.exitedWith(0)) << outcome.describe();
        EXPECT_EQ(outcome.output, c.printed);
    }
    ::close(socket);
}

TEST(ParseRecord, RefusesWhatIsNotJsonOrNestedDeeperThanTheLimit) {
    // Gives exactly `levels` containers around a 1: nested(2, "[", "]") is [[1]], and with the
    // object opener it is {"a":{"a":1}}.
    auto nested = [](int levels, const char* open, const char* close) {
        std::string text;
        for (int level = 0; level < levels; ++level)
            text += open;
        text += "1";
        for (int level = 0; level < levels; ++level)
            text += close;
        return text;
    };
    struct Case {
        std::string what;
        std::string text;
        std::string problem; // the start of it; empty: parsed
    };
    // 64 levels are the last accepted and 65 the first refused, for lists and objects alike. The
    // truncated text has 15 characters, so column 16 is the place just past its end. 1e400 is
    // well-formed but beyond the range of a double. The scalar passes because parseRecord takes
    // any JSON value; refusing what is not an object is left to readRecordFile.
    const Case cases[] = {
        {"64 lists", nested(64, "[", "]"), ""},
        {"64 objects", nested(64, "{\"a\":", "}"), ""},
        {"65 lists", nested(65, "[", "]"), "is nested deeper than 64 levels"},
        {"65 objects", nested(65, "{\"a\":", "}"), "is nested deeper than 64 levels"},
        {"30000 lists", nested(30000, "[", "]"), "is nested deeper than 64 levels"},
        {"30000 objects", nested(30000, "{\"a\":", "}"), "is nested deeper than 64 levels"},
        {"deep in a member", "{\"soundOn\": true, \"x\": " + nested(100, "[", "]") + "}",
         "is nested deeper than 64 levels"},
        {"empty", "", "is empty"},
        {"blank", " \n\t", "is empty"},
        {"truncated", "{\"soundOn\": fal", "is not valid JSON at line 1, column 16"},
        {"number too large", "{\"a\": 1e400}", "is not valid JSON: number overflow"},
        {"scalar", "42", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        const std::optional<Record> record = engine::parseRecord(c.text, problem);
        EXPECT_EQ(record.has_value(), c.problem.empty());
        // Compares just the start, since a parser message may go on after it. An empty expected
        // start matches anything, so the check above decides those rows.
        EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
    }
    std::string problem;
    // Column 10 is the closing brace, found where the "e" of "true" should be. Here the whole
    // message is compared, so nothing may follow the position.
    engine::parseRecord("{\"a\": tru}", problem);
    EXPECT_EQ(problem, "is not valid JSON at line 1, column 10");
}

TEST(ParseRecord, CountsOnlyTheBracketsOutsideTexts) {
    // 200 opening brackets that are never closed, so counting them inside a text or key would pass
    // the limit of 64.
    const std::string deepText = std::string(100, '[') + std::string(100, '{');
    struct Case {
        std::string what;
        std::string text;
        bool parsed;
    };
    const Case cases[] = {
        {"brackets in a text", R"({"a": ")" + deepText + R"("})", true},
        {"brackets in a key", R"({")" + deepText + R"(": 1})", true},
        {"after an escaped quote", R"({"a": "\")" + deepText + R"("})", true},
        {"after an escaped backslash",
         R"({"a": "\\", "b": )" + std::string(65, '[') + std::string(65, ']') + "}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_EQ(engine::parseRecord(c.text, problem).has_value(), c.parsed) << problem;
    }
}

TEST(ParseRecord, ManyObjectsCostAboutWhatThePlainParseCosts) {
    struct Case {
        std::string what;
        std::string text;
    };
    const Case cases[] = {
        {"100 000 small objects", testing_support::jsonList(100000, R"({"soundOn":true,"n":123456})")},
        {"1.5 million empty objects", testing_support::jsonList(1500000, "{}")},
    };
    using Clock = std::chrono::steady_clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In a child with a minute to spare: a parse that grows with the square of the objects takes
        // far longer than that at these sizes.
        const ChildOutcome outcome = testing_support::runInChild(
            [&] {
                // Both parses are timed in the same process, one after the other, so the limit
                // below compares them under like conditions and does not depend on the machine's
                // speed.
                const auto start = Clock::now();
                const Record plain = Record::parse(c.text);
                const auto parsed = Clock::now();
                std::string problem;
                const std::optional<Record> record = engine::parseRecord(c.text, problem);
                const auto end = Clock::now();
                // A fast result counts only if it is also the same value as the plain parse;
                // otherwise the child's exit code fails the test.
                if (!record || *record != plain) return 1;
                std::printf("%f %f", std::chrono::duration<double>(parsed - start).count(),
                            std::chrono::duration<double>(end - parsed).count());
                return 0;
            },
            60);
        ASSERT_TRUE(outcome.exitedWith(0)) << outcome.describe();
        double plainSeconds = 0, ourSeconds = 0;
        ASSERT_EQ(std::sscanf(outcome.output.c_str(), "%lf %lf", &plainSeconds, &ourSeconds), 2);
        // A plain parse of 0.2 s allows 0.45 s. The fixed 0.05 s keeps timing noise from deciding
        // when the parse is very short.
        EXPECT_LT(ourSeconds, 2 * plainSeconds + 0.05)
            << "the library's plain parse took " << plainSeconds << " s";
    }
}

TEST(ReadRecordFile, GivesAnObjectOrSaysWhyAndWhetherTheFileIsDamaged) {
    TempDir dir;
    dir.write("good.json", "{\"soundOn\": false}");
    dir.write("list.json", "[1, 2]");
    dir.write("broken.json", "{\"soundOn\": fal");
    dir.write("deep.json", std::string(100, '[') + std::string(100, ']'));
    // One byte over the limit, and all blanks: parsed, it would be reported as empty, so the
    // expected problem shows that size is judged first.
    dir.write("huge.json", std::string(engine::maximumRecordFileBytes + 1, ' '));
    fs::create_directory(dir.path() / "folder.json");
    struct Case {
        const char* name;
        bool record, missing, damaged;
        std::string problem; // the start of it
    };
    // Damaged means that a regular file is there but its content cannot serve as a record, be it
    // too large, too deep, broken or a list. A missing file and a directory are not damaged.
    const Case cases[] = {
        {"good.json", true, false, false, ""},
        {"missing.json", false, true, false, "does not exist"},
        {"folder.json", false, false, false, "is a directory"},
        {"list.json", false, false, true, "is not a JSON object"},
        {"broken.json", false, false, true, "is not valid JSON"},
        {"deep.json", false, false, true, "is nested deeper than 64 levels"},
        {"huge.json", false, false, true, "is larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::RecordFile file = engine::readRecordFile(dir.path() / c.name);
        EXPECT_EQ(file.record.has_value(), c.record);
        EXPECT_EQ(file.missing, c.missing);
        EXPECT_EQ(file.damaged, c.damaged);
        EXPECT_EQ(file.problem.substr(0, c.problem.size()), c.problem) << file.problem;
    }
    // The table checks only that a record is present; this checks its content.
    EXPECT_EQ(engine::readRecordFile(dir.path() / "good.json").record, Record({{"soundOn", false}}));
}
