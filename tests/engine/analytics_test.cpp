/*
 * Checks the tracker that writes each analytics call as one line of JSON to analytics.jsonl in the
 * store's folder and keeps the latest ones in memory. The tests compare the file with sent() and
 * with the text on the console. Where that text matters, or a process limit has to be changed, the
 * tracker runs in a child process, which leaves the test's own process as it was. The tests share
 * one rule: whole lines already in the log survive, and a failed write shows on the console but
 * not to the caller.
 */
#include "engine/analytics.hpp"

#include "engine/record-store.hpp"

#include "support/child-process.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using engine::AnalyticsTracker;
using engine::Record;

namespace {

using TempFolder = testing_support::TempDir;

std::string contents(const fs::path& file) {
    return testing_support::readFile(file);
}

// Parsing throws on a damaged line here, which fails the test, while wholeLines() below turns
// exceptions off to give a plain answer.
std::vector<Record> lines(const fs::path& file) {
    std::vector<Record> records;
    std::istringstream in(contents(file));
    for (std::string line; std::getline(in, line);)
        records.push_back(Record::parse(line));
    return records;
}

} // namespace

TEST(AnalyticsTracker, EachCallAppendsOneLineInOrderAndNoKey) {
    TempFolder temp;
    engine::RecordStore store(temp.path() / "data", "app");
    const std::string key = "XY-12345678-9";
    {
        AnalyticsTracker tracker(store);
        tracker.init("Shop", key);
        tracker.logScreenName("Menu");
        tracker.logEvent("userAction", "Button pressed", "Play");
        EXPECT_TRUE(tracker.isInitialized());
        EXPECT_EQ(tracker.sent().size(), 3u);
    }
    {
        // A second tracker on the same store must append to the log and not start it anew. It logs
        // without a call to init().
        AnalyticsTracker later(store);
        later.logEvent("gameAction", "Game Over Score", "Score: 5");
    }

    fs::path log = temp.path() / "data" / "analytics.jsonl";
    // The init record says only that a key was given, not which one.
    const std::vector<Record> expected = {
        {{"type", "init"}, {"appName", "Shop"}, {"trackingKey", "given"}},
        {{"type", "screen"}, {"name", "Menu"}},
        {{"type", "event"}, {"category", "userAction"}, {"action", "Button pressed"}, {"label", "Play"}},
        {{"type", "event"}, {"category", "gameAction"}, {"action", "Game Over Score"}, {"label", "Score: 5"}},
    };
    EXPECT_EQ(lines(log), expected);
    // Searches the raw text and not the parsed fields, so the key's digits would be found wherever
    // they stood.
    EXPECT_EQ(contents(log).find("12345678"), std::string::npos);
}

TEST(AnalyticsTracker, UnwritableLogLosesLinesWithoutTellingTheCaller) {
    TempFolder temp;
    // A plain file stands where the store expects its folder, so the log cannot be created inside
    // it.
    std::ofstream(temp.path() / "file") << "x";
    engine::RecordStore store(temp.path() / "file", "app");
    AnalyticsTracker tracker(store);
    tracker.logEvent("userAction", "Button pressed", "Line\nbreak \"quoted\"");
    ASSERT_EQ(tracker.sent().size(), 1u);
    // The copy in memory is kept although the write failed, with its line break and quotes
    // unchanged.
    EXPECT_EQ(tracker.sent()[0]["label"], "Line\nbreak \"quoted\"");
}

namespace {

const std::string goodLine = R"({"type":"screen","name":"Menu"})";

// Whether every line of the file is one JSON object.
bool wholeLines(const fs::path& file) {
    std::istringstream in(contents(file));
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, text that is no JSON gives a discarded record. A bare number or
        // string parses, so the object check is needed as well.
        const Record record = Record::parse(line, nullptr, false);
        if (record.is_discarded() || !record.is_object()) return false;
    }
    // getline also returns a last line that lacks its newline, so the ending is checked
    // separately. An empty file counts as whole.
    return contents(file).empty() || contents(file).back() == '\n';
}

} // namespace

TEST(AnalyticsTracker, TornLastLineOfAnEarlierRunIsCutOffBeforeTheNextLine) {
    struct Case {
        const char* what;
        std::string before;
        std::string kept; // what stays of it
        bool torn;
    };
    // A missing final newline marks a torn line. The cut goes back to just after the last newline,
    // or to the start of the file when there is none, as in the first case.
    const Case cases[] = {
        {"torn only", R"({"type":"event","categ)", "", true},
        {"whole, then torn", goodLine + "\n" + R"({"type":"ev)", goodLine + "\n", true},
        {"whole", goodLine + "\n", goodLine + "\n", false},
        {"empty", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        engine::RecordStore store(temp.path(), "app");
        std::ofstream(temp.path() / "analytics.jsonl", std::ios::binary) << c.before;
        const testing_support::ChildOutcome outcome = testing_support::runInChild(
            [&] {
                AnalyticsTracker(store).logEvent("userAction", "Button pressed", "Play");
                return 0;
            },
            10);
        ASSERT_TRUE(outcome.exitedWith(0)) << outcome.describe();
        // The newline is a separate ordinary literal because a raw string would keep the backslash
        // and the n as two characters.
        const std::string added =
            R"({"type":"event","category":"userAction","action":"Button pressed","label":"Play"})"
            "\n";
        EXPECT_EQ(contents(temp.path() / "analytics.jsonl"), c.kept + added);
        EXPECT_TRUE(wholeLines(temp.path() / "analytics.jsonl"));
        // The notice is expected just for a torn log; a whole or an empty one must leave the
        // console silent.
        EXPECT_EQ(outcome.output, c.torn ? "Analytics log " + (temp.path() / "analytics.jsonl").string() +
                                               " ended in a torn line --> Cut off\n"
                                         : "");
    }
}

TEST(AnalyticsTracker, LineThatDoesNotFitIsNotWrittenInPartAndTheLogIsNamedOnce) {
    TempFolder temp;
    engine::RecordStore store(temp.path(), "app");
    const fs::path log = temp.path() / "analytics.jsonl";
    std::string before;
    // A line is 32 bytes long with its newline, so the loop ends after 63 lines, at 2016 bytes.
    while (before.size() < 2000)
        before += goodLine + "\n";
    std::ofstream(log, std::ios::binary) << before;

    // The disk is full ten bytes on: no line fits.
    const testing_support::ChildOutcome outcome = testing_support::runInChild(
        [&] {
            // Writing past the size limit raises this signal, which would end the process. Once it
            // is ignored, the write fails with the "File too large" error that the test expects.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit is 2016 + 10 = 2026 bytes, while a line needs 32. A write may store the
            // part that fits, so the tracker must not leave those ten bytes behind.
            const rlimit limit{static_cast<rlim_t>(before.size() + 10), RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            AnalyticsTracker tracker(store);
            for (int i = 0; i < 3; ++i)
                tracker.logScreenName("Menu");
            // The three calls stay in memory even though none reached the file; the exit code
            // carries this check out of the child.
            return tracker.sent().size() == 3 ? 0 : 1;
        },
        10);
    ASSERT_TRUE(outcome.exitedWith(0)) << outcome.describe();
    EXPECT_EQ(contents(log), before);
    // Three writes fail, but the console gets a single message.
    EXPECT_EQ(outcome.output, "Analytics log " + log.string() +
                                  " cannot be written: File too large --> Events are not kept\n");

    // With room again, the next run goes on from a whole line.
    AnalyticsTracker(store).logScreenName("Settings");
    // A remnant of the failed writes would show up here between the old lines and the new one.
    EXPECT_EQ(contents(log), before + R"({"type":"screen","name":"Settings"})" + "\n");
}

TEST(AnalyticsTracker, WhatIsNoLogFileOfTheFolderIsLeftAloneWithoutBlocking) {
    struct Case {
        const char* what;
        // Puts something other than a regular file where the log belongs. outside is a file beyond
        // the store's folder that a followed link would change.
        std::function<void(const fs::path& log, const fs::path& outside)> prepare;
        std::string problem;
    };
    // Links must be refused and not followed, even when their target is missing, because opening
    // one for creation could make the target. Opening a FIFO for writing normally waits for a
    // reader, and there is none here.
    const std::vector<Case> cases = {
        {"a link out of the folder",
         [](const fs::path& log, const fs::path& outside) { fs::create_symlink(outside, log); },
         "is a symbolic link"},
        {"a link to nowhere",
         [](const fs::path& log, const fs::path&) { fs::create_symlink("/nowhere", log); },
         "is a symbolic link"},
        {"a FIFO", [](const fs::path& log, const fs::path&) { ::mkfifo(log.c_str(), 0600); }, "is a FIFO"},
        {"a directory", [](const fs::path& log, const fs::path&) { fs::create_directory(log); },
         "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        fs::create_directory(temp.path() / "data");
        engine::RecordStore store(temp.path() / "data", "app");
        const fs::path log = temp.path() / "data" / "analytics.jsonl";
        std::ofstream(temp.path() / "outside.txt") << "precious\n";
        c.prepare(log, temp.path() / "outside.txt");
        const testing_support::ChildOutcome outcome = testing_support::runInChild(
            [&] {
                AnalyticsTracker tracker(store);
                tracker.logScreenName("Menu");
                // The second call shows that the problem is reported once per tracker and not once
                // per event.
                tracker.logScreenName("Settings");
                return 0;
            },
            10);
        ASSERT_TRUE(outcome.exitedWith(0)) << outcome.describe();
        EXPECT_EQ(outcome.output,
                  "Analytics log " + log.string() + " " + c.problem + " --> Events are not kept\n");
        EXPECT_EQ(contents(temp.path() / "outside.txt"), "precious\n");
        EXPECT_FALSE(fs::exists(temp.path() / "nowhere"));
    }
}

TEST(AnalyticsTracker, KeepsOnlyTheLatestLinesInMemory) {
    TempFolder temp;
    engine::RecordStore store(temp.path(), "app");
    AnalyticsTracker tracker(store);
    // An hour or two of menus and buttons.
    for (int i = 0; i < 5000; ++i)
        tracker.logEvent("userAction", "Button pressed", std::to_string(i));
    // sentCount() goes on counting after old records have been dropped from sent().
    EXPECT_EQ(tracker.sentCount(), 5000u);
    ASSERT_EQ(tracker.sent().size(), AnalyticsTracker::keptLines);
    // Labels run from 0 to 4999 and the oldest are dropped first. If 100 records were kept, for
    // example, the first one left would be 5000 - 100 = 4900.
    EXPECT_EQ(tracker.sent().front()["label"], std::to_string(5000 - AnalyticsTracker::keptLines));
    EXPECT_EQ(tracker.sent().back()["label"], "4999");
    EXPECT_EQ(lines(temp.path() / "analytics.jsonl").size(), 5000u) << "the log keeps them all";
}
