#include "engine/analytics.hpp"

#include "engine/record-store.hpp"

#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using engine::AnalyticsTracker;
using engine::Record;

namespace {

using TempFolder = testing_support::TempDir;

std::string contents(const fs::path& file) { return testing_support::readFile(file); }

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
        AnalyticsTracker later(store);
        later.logEvent("gameAction", "Game Over Score", "Score: 5");
    }

    fs::path log = temp.path() / "data" / "analytics.jsonl";
    const std::vector<Record> expected = {
        {{"type", "init"}, {"appName", "Shop"}, {"trackingKey", "given"}},
        {{"type", "screen"}, {"name", "Menu"}},
        {{"type", "event"}, {"category", "userAction"}, {"action", "Button pressed"}, {"label", "Play"}},
        {{"type", "event"}, {"category", "gameAction"}, {"action", "Game Over Score"}, {"label", "Score: 5"}},
    };
    EXPECT_EQ(lines(log), expected);
    EXPECT_EQ(contents(log).find("12345678"), std::string::npos);
}

TEST(AnalyticsTracker, UnwritableLogLosesLinesQuietly) {
    TempFolder temp;
    std::ofstream(temp.path() / "file") << "x";
    engine::RecordStore store(temp.path() / "file", "app");
    AnalyticsTracker tracker(store);
    tracker.logEvent("userAction", "Button pressed", "Line\nbreak \"quoted\"");
    ASSERT_EQ(tracker.sent().size(), 1u);
    EXPECT_EQ(tracker.sent()[0]["label"], "Line\nbreak \"quoted\"");
}
