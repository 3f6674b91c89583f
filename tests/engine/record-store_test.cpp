/*
 * Checks that a RecordStore brings JSON objects back from files unchanged, and that bad files, bad
 * names and failed saves do no harm to what is stored. Most tests put raw bytes or a directory in
 * place first, then read or write through the store and look at the folder itself. Those on the
 * runtime also read its console, where a damaged file is reported. Failing saves run in a child
 * process, whose output and exit code are compared. The order of calls matters for damaged files:
 * reading reports them, and the next save moves them aside.
 */
#include "engine/record-store.hpp"

#include "engine/console.hpp"
#include "support/child-process.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::Record;
using engine::RecordStore;

namespace {

using TempFolder = testing_support::TempDir;

std::string contents(const fs::path& file) {
    return testing_support::readFile(file);
}

void writeRaw(const fs::path& file, const std::string& bytes) {
    // Binary mode keeps the bytes exactly as given, and the unnamed stream closes at the end of
    // the statement, so the file is complete on return.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(RecordStore, WrittenRecordReadsBackWithItsMemberOrder) {
    TempFolder temp;
    // Neither folder exists yet, so the write also has to make both.
    RecordStore store(temp.path() / "nested" / "data", "app");
    Record record = {{"zebra", true},
                     {"apple", 1},
                     {"mango", {{"b", "Grüße \"quoted\"\n"}, {"a", 0.1}}},
                     {"list", {3, 2, 1}}};
    ASSERT_TRUE(store.write("settings.json", record));

    std::optional<Record> back = store.read("settings.json");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, record);
    // "zebra" was put in first and would come last if the members were sorted.
    EXPECT_EQ(back->begin().key(), "zebra");
    EXPECT_EQ(store.path("settings.json"), temp.path() / "nested" / "data" / "settings.json");
}

TEST(RecordStore, MissingFileReadsAsNothing) {
    TempFolder temp;
    RecordStore store(temp.path(), "app");
    EXPECT_FALSE(store.read("absent.json").has_value());
    // A directory under the record's name must read as nothing too, without an exception.
    fs::create_directory(temp.path() / "folder.json");
    EXPECT_FALSE(store.read("folder.json").has_value());
}

TEST(RecordStore, FileThatIsNotARecordReadsAsNothingAndStaysAsItWas) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"truncated", "{\"soundOn\": true, \"musicOn\": fal"},
        {"garbage", "this is not json"},
        {"list", "[1, 2, 3]"},
        {"number", "42"},
        {"text", "\"settings\""},
        {"null", "null"},
        {"binary", std::string("\x00\xff\xfe{\x01\x02}", 7)},
        {"object then garbage", "{\"a\": 1} trailing"},
        {"comment", "{\"a\": 1 /* note */}"},
    };
    TempFolder temp;
    RecordStore store(temp.path(), "app");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(temp.path() / "record.json", c.bytes);
        EXPECT_FALSE(store.read("record.json").has_value());
        // Reading must not repair, empty or move the file, since its bytes may still be of use to
        // someone.
        EXPECT_EQ(contents(temp.path() / "record.json"), c.bytes);
    }
}

TEST(RecordStore, NamesThatLeaveTheFolderAreRefused) {
    const std::vector<std::string> names = {
        "",          ".",       "..",        "../escape.json",           "a/b.json", "/tmp/x.json",
        "x/../../y", ".hidden", "a..b.json", std::string("a\0b.json", 8)};
    TempFolder temp;
    // The store is one level below the temporary folder, so "../escape.json" would lead to a real,
    // readable record. A store that only failed on missing files would be caught here.
    fs::create_directory(temp.path() / "store");
    RecordStore store(temp.path() / "store", "app");
    writeRaw(temp.path() / "escape.json", "{\"outside\": true}");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RecordStore::validName(name));
        EXPECT_FALSE(store.write(name, {{"planted", true}}));
        EXPECT_FALSE(store.read(name).has_value());
        // An empty path is the answer to a refused name, so callers must check for it before using
        // the result.
        EXPECT_TRUE(store.path(name).empty());
    }
    EXPECT_TRUE(entries(temp.path() / "store").empty());
    EXPECT_EQ(entries(temp.path()), (std::vector<std::string>{"escape.json", "store"}));
    EXPECT_EQ(contents(temp.path() / "escape.json"), "{\"outside\": true}");
}

TEST(RecordStore, ReplacingWriteLeavesOnlyTheNewRecord) {
    TempFolder temp;
    RecordStore store(temp.path(), "app");
    // The first record is much longer than the second. Writing over it in place without cutting
    // the file would leave old bytes behind the new record.
    Record longer = {{"highscore", 1234567}, {"padding", std::string(500, 'x')}};
    ASSERT_TRUE(store.write("highscore.json", longer));
    ASSERT_TRUE(store.write("highscore.json", {{"highscore", 5}}));
    ASSERT_TRUE(store.write("other.json", {{"x", 1}}));

    EXPECT_EQ(store.read("highscore.json"), Record({{"highscore", 5}}));
    EXPECT_EQ(entries(temp.path()), (std::vector<std::string>{"highscore.json", "other.json"}));
}

TEST(RecordStore, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder temp;
    RecordStore store(temp.path(), "app");
    ASSERT_TRUE(store.write("kept.json", {{"value", 1}}));
    // A folder in the way of the new file makes the final rename fail.
    fs::create_directory(temp.path() / "blocked.json");
    EXPECT_FALSE(store.write("blocked.json", {{"value", 2}}));
    // The listing includes hidden files, so a temporary file left by the failed rename would show
    // up here.
    EXPECT_EQ(entries(temp.path()), (std::vector<std::string>{"blocked.json", "kept.json"}));

    // A file where the folder should be: nothing can be created.
    writeRaw(temp.path() / "not-a-folder", "x");
    RecordStore blocked(temp.path() / "not-a-folder", "app");
    EXPECT_FALSE(blocked.write("kept.json", {{"value", 3}}));
    // Read through the first store, whose folder neither failure touched.
    EXPECT_EQ(store.read("kept.json"), Record({{"value", 1}}));
}

TEST(RecordStore, TextThatIsNotUtf8IsWrittenWithoutThrowing) {
    TempFolder temp;
    RecordStore store(temp.path(), "app");
    // The bytes ff and fe do not occur in valid UTF-8. Only the write's success and the member's
    // type are checked, not which text takes their place.
    ASSERT_TRUE(store.write("odd.json", {{"name", std::string("bad \xff\xfe byte")}}));
    std::optional<Record> back = store.read("odd.json");
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE((*back)["name"].is_string());
}

TEST(RecordStore, EmptyDataFolderMeansTheXdgDataFolder) {
    struct Case {
        const char* xdgDataHome; // nullptr: unset
        const char* expected;
    };
    // Only an absolute XDG_DATA_HOME is used. When it is unset, empty or relative, the folder
    // comes from HOME with .local/share, and the application's name is added in each case.
    const std::vector<Case> cases = {
        {"/xdg/data", "/xdg/data/app"},
        {nullptr, "/home/player/.local/share/app"},
        {"", "/home/player/.local/share/app"},
        {"relative/data", "/home/player/.local/share/app"},
    };
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* savedXdgRaw = std::getenv("XDG_DATA_HOME");
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // the variable is changed.
    std::optional<std::string> savedXdg =
        savedXdgRaw ? std::optional<std::string>(savedXdgRaw) : std::nullopt;
    ::setenv("HOME", "/home/player", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgDataHome ? c.xdgDataHome : "unset");
        // setenv needs a string, so the unset case has to go through unsetenv.
        if (c.xdgDataHome) {
            ::setenv("XDG_DATA_HOME", c.xdgDataHome, 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(RecordStore("", "app").folder(), fs::path(c.expected));
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    if (savedXdg) {
        ::setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    // A folder that is given is used as it is, without the application's name added.
    EXPECT_EQ(RecordStore("/given", "app").folder(), fs::path("/given"));
}

namespace {

class RecordStoreOnRuntime : public testing_support::HeadlessTest {
protected:
    // Hands over the console's lines and clears them, so that the next check sees only what was
    // printed since.
    std::vector<std::string> takeLines() {
        std::vector<std::string> lines = consoleLines();
        rt().console().clear();
        return lines;
    }
};

// The lists stand inside an object, which is itself a level: nested(64) is 65 levels deep.
std::string nested(int levels) {
    return "{\"a\": " + std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']') + "}";
}

} // namespace

TEST_F(RecordStoreOnRuntime, DamagedFileIsNamedOnReadingAndKeptAsBadBeforeTheFirstSaveReplacesIt) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string problem;
        // Left empty, the shape sets no rule of its own, and the general limits apply, such as the
        // 16 MiB in the case below.
        engine::RecordShape shape{};
    };
    // A reader that takes only a whole "level", in a file of at most 100 bytes.
    const engine::RecordShape levelShape{
        .maximumBytes = 100, .problem = [](const Record& record) -> std::string {
            if (engine::wholeNumber(record.value("level", Record()), 0, 99)) return {};
            return engine::wrongMember("level", record.value("level", Record()), "a level");
        }};
    // The truncated text has 15 characters, so the error is at column 16, just past its end. In
    // the last row 12 characters of good JSON and 100 spaces make 112 bytes, so size alone has it
    // refused.
    const std::vector<Case> cases = {
        {"truncated", "{\"highscore\": 9", "is not valid JSON at line 1, column 16"},
        {"empty", "", "is empty"},
        {"a list", "[120]", "is not a JSON object"},
        {"65 levels", nested(64), "is nested deeper than 64 levels"},
        {"30000 levels", nested(29999), "is nested deeper than 64 levels"},
        {"too large", "{\"a\": \"" + std::string(16 * 1024 * 1024, 'x') + "\"}", "is larger than 16 MiB"},
        {"not of the reader's shape", R"({"level": "three"})",
         R"(holds "level": "three", which is not a level)", levelShape},
        {"larger than the reader takes", R"({"level": 3})" + std::string(100, ' '),
         "is larger than 100 bytes", levelShape},
    };
    RecordStore& store = engine::recordStore();
    const fs::path file = store.path("progress.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A damaged file from earlier is already there, and the newly damaged one has to take its
        // place.
        writeRaw(dataDir() / "progress.json.bad", "an older damaged file");
        writeRaw(file, c.bytes);
        // Drops what the console already holds, so that the comparison below sees the report of
        // this read alone.
        takeLines();

        EXPECT_FALSE(store.read("progress.json", c.shape).has_value());
        EXPECT_EQ(takeLines(),
                  std::vector<std::string>{"Stored record " + file.string() + " " + c.problem +
                                           " --> Moved aside to progress.json.bad at the next save"});
        EXPECT_EQ(contents(file), c.bytes) << "reading changes nothing";

        // This save puts the damaged file aside before the new record takes its name, and it
        // prints nothing.
        ASSERT_TRUE(store.write("progress.json", {{"level", 3}}, c.shape));
        EXPECT_TRUE(takeLines().empty());
        EXPECT_EQ(store.read("progress.json", c.shape), Record({{"level", 3}}));
        EXPECT_EQ(contents(dataDir() / "progress.json.bad"), c.bytes);
        // The file now holds a good record. Moving it aside as well would overwrite the damaged
        // bytes that are being kept.
        ASSERT_TRUE(store.write("progress.json", {{"level", 4}}, c.shape));
        EXPECT_EQ(contents(dataDir() / "progress.json.bad"), c.bytes) << "a good file is simply replaced";
    }
}

TEST_F(RecordStoreOnRuntime, SomethingElseInTheFilesPlaceIsNamedAndNotRead) {
    RecordStore& store = engine::recordStore();
    fs::create_directory(dataDir() / "folder.json");
    // Opening a FIFO for reading normally waits for a writer, so a store that simply opened the
    // file could hang here.
    ASSERT_EQ(::mkfifo((dataDir() / "fifo.json").c_str(), 0600), 0);
    for (const auto& [name, problem] :
         {std::pair{"folder.json", "is a directory"}, {"fifo.json", "is a FIFO"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.read(name).has_value());
        EXPECT_EQ(takeLines(), std::vector<std::string>{"Stored record " + store.path(name).string() + " " +
                                                        problem + " --> Not read"});
        // Only a damaged file is set aside; a directory or FIFO stays where it is.
        EXPECT_FALSE(fs::exists(dataDir() / (std::string(name) + ".bad")));
    }
}

TEST(RecordStore, FailedSaveSaysWhichFileAndWhyAndKeepsTheOldOne) {
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& temp)> prepare; // gives the store's folder
        std::string reason;
        long fileSizeLimit = 0; // bytes: a full disk, as far as the save can tell
    };
    const std::vector<Case> cases = {
        {"a directory in the file's place",
         [](const fs::path& temp) {
             fs::create_directories(temp / "data" / "record.json");
             return temp / "data";
         },
         "Is a directory"},
        {"a file where the folder should be",
         [](const fs::path& temp) {
             writeRaw(temp / "data", "x");
             return temp / "data" / "inner";
         },
         "the folder cannot be made: Not a directory"},
        {"a full disk",
         [](const fs::path& temp) {
             fs::create_directories(temp / "data");
             writeRaw(temp / "data" / "record.json", "{\"kept\": true}\n");
             return temp / "data";
         },
         "File too large", 512}, // below the record, above the console line
        {"a read-only folder",
         [](const fs::path& temp) {
             fs::create_directories(temp / "data");
             writeRaw(temp / "data" / "record.json", "{\"kept\": true}\n");
             fs::permissions(temp / "data", fs::perms::owner_read | fs::perms::owner_exec);
             return temp / "data";
         },
         "Permission denied"},
    };
    // About 1000 bytes, which is more than the 512 that the full disk case lets a file grow to.
    const Record large = {{"padding", std::string(1000, 'x')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        const fs::path folder = c.prepare(temp.path());
        // Some users, such as root, may write into a folder whatever its permissions say. The save
        // would then succeed, so the case is skipped.
        if (c.reason == "Permission denied" && ::access(folder.c_str(), W_OK) == 0) {
            std::cout << "Skipped \"" << c.what << "\": this user writes into read-only folders\n";
            continue;
        }
        const std::string before = contents(folder / "record.json");
        // The size limit and the ignored signal apply to a whole process, so they are set in a
        // child and end with it.
        const testing_support::ChildOutcome outcome = testing_support::runInChild(
            [&] {
                if (c.fileSizeLimit > 0) {
                    // Going over the limit raises SIGXFSZ, which ends a process by default. With
                    // the signal ignored, the write fails with "File too large" instead.
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{static_cast<rlim_t>(c.fileSizeLimit), RLIM_INFINITY};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                }
                // A failed save becomes exit code 1, which tells it apart from a save that wrongly
                // succeeded.
                return RecordStore(folder, "app").write("record.json", large) ? 0 : 1;
            },
            10);
        EXPECT_TRUE(outcome.exitedWith(1)) << outcome.describe();
        // The whole output is compared, so a second message would fail the test as well as a wrong
        // one.
        EXPECT_EQ(outcome.output,
                  "Could not save " + (folder / "record.json").string() + ": " + c.reason + "\n");
        EXPECT_EQ(contents(folder / "record.json"), before);
        // Where a file stands in the folder's place there is nothing to list. Elsewhere a name
        // with a leading dot would be a temporary file left behind.
        if (fs::is_directory(folder)) {
            for (const std::string& name : entries(folder))
                EXPECT_FALSE(name.starts_with(".")) << name;
        }
        std::error_code ignored;
        // Gives the owner full access again, so that the temporary folder can be removed. An error
        // is ignored because the folder may not exist.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

TEST(RecordStore, TemporaryFilesOfSavesCutShortAreRemovedWhenTheStoreStarts) {
    struct Case {
        std::string name;
        bool kept;
    };
    // A leftover is a dot, a valid record name, another dot and exactly six letters or digits.
    // ".settings.json.Ab-2Cd" has six characters, but one is a hyphen, so it stays.
    const std::vector<Case> cases = {
        {".settings.json.Ab12Cd", false},
        {".quillberySettings.json.x9Y8z7", false},
        {".games-service.json.000000", false},
        {"settings.json", true},
        {"settings.json.bad", true},
        {".settings.json.Ab12C", true},   // five letters: not ours
        {".settings.json.Ab12Cd7", true}, // seven
        {".settings.json.Ab-2Cd", true},
        {".hidden", true},
        {"..json.Ab12Cd", true}, // no record is named ".json"
        {".settings.json.Ab12Cd.keep", true},
    };
    TempFolder temp;
    for (const Case& c : cases)
        writeRaw(temp.path() / c.name, "{}");
    // Its name fits the pattern completely, so only its being a directory can save it.
    fs::create_directory(temp.path() / ".folder.json.Ab12Cd");
    // Making the store does the cleaning, so the files have to be in place before this line.
    RecordStore store(temp.path(), "app");
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(temp.path() / c.name), c.kept) << c.name;
    EXPECT_TRUE(fs::is_directory(temp.path() / ".folder.json.Ab12Cd")) << "only files are removed";
}
