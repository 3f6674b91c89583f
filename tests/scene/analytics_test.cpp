/*
 * Checks that analytics calls get through only while the setting enableGoogleAnalytics holds the
 * boolean true. The tests change gameConfig(), call init, logEvent and logScreenName, and read the
 * outcome from the console lines, the tracker's list of sent records and its log file. The setting
 * is read at the moment of a call, so it has to be arranged before the call it is meant to affect.
 */
#include "scene/analytics.hpp"

#include "config/game-config.hpp"
#include "engine/analytics.hpp"
#include "engine/record.hpp"
#include "support/game-test.hpp"

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

using Lines = std::vector<std::string>;

class AnalyticsTest : public GameTest {
protected:
    static void sendOneOfEach() {
        analytics::init();
        analytics::logEvent("userAction", "Button pressed", "Play");
        analytics::logScreenName("Menu");
    }
    // Reads the log back from disk, one parsed record per line. A log that was never created fails
    // to open, so getline stops at once and the result is an empty vector, not an error.
    static std::vector<engine::Record> logFileLines() {
        std::vector<engine::Record> lines;
        std::ifstream file(engine::analyticsTracker().logPath());
        for (std::string line; std::getline(file, line);)
            lines.push_back(engine::Record::parse(line));
        return lines;
    }
};

struct GateCase {
    const char* name;
    // Gets the live settings by reference and runs before the first analytics call; it may also
    // replace the whole record, as one case does.
    std::function<void(engine::Record& settings)> arrange;
    bool open;
};

// googletest picks up this overload and prints the case's name in its messages instead of raw
// bytes.
void PrintTo(const GateCase& c, std::ostream* out) {
    *out << c.name;
}

class AnalyticsGateTest : public AnalyticsTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(AnalyticsGateTest, OnlyAnExplicitTrueLetsCallsThrough) {
    GetParam().arrange(gameConfig().settings);

    sendOneOfEach();

    if (GetParam().open) {
        // With the gate open only init prints a line, so three sent records go with a single
        // console line.
        EXPECT_EQ(consoleLines(), Lines{"Init Google Analytics"});
        ASSERT_EQ(engine::analyticsTracker().sent().size(), 3u);
        EXPECT_TRUE(engine::analyticsTracker().isInitialized());
    } else {
        EXPECT_EQ(consoleLines(),
                  (Lines{"Init failed --> Google Analytics not enabled in settings",
                         "logEvent failed --> Google Analytics not enabled in settings",
                         "logScreenName failed --> Google Analytics not enabled in settings"}));
        EXPECT_TRUE(engine::analyticsTracker().sent().empty());
        EXPECT_FALSE(engine::analyticsTracker().isInitialized());
        EXPECT_FALSE(std::filesystem::exists(engine::analyticsTracker().logPath()));
    }
}

// Default leaves the settings untouched and so pins that analytics start out switched on. NotAFlag
// stores the text "true", which is refused: only the boolean counts, without conversion.
INSTANTIATE_TEST_SUITE_P(
    Settings, AnalyticsGateTest,
    ::testing::Values(
        GateCase{"Default", [](engine::Record&) {}, true},
        GateCase{"True", [](engine::Record& s) { s["enableGoogleAnalytics"] = true; }, true},
        GateCase{"False", [](engine::Record& s) { s["enableGoogleAnalytics"] = false; }, false},
        GateCase{"Unset", [](engine::Record& s) { s.erase("enableGoogleAnalytics"); }, false},
        GateCase{"ReplacedByEmptyRecord", [](engine::Record& s) { s = engine::Record::object(); }, false},
        GateCase{"NotAFlag", [](engine::Record& s) { s["enableGoogleAnalytics"] = "true"; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsTest, CallsReachTheTrackersLogWithTheConfiguredAppAndTheirTexts) {
    gameConfig().googleAnalyticsKey = "UA-000000-1";

    sendOneOfEach();
    analytics::logEvent("gameAction", "Game Over Score", "Score: 25");

    // The init record says "given" for the key set above, and "none" for an empty one in the next
    // test; the key's own text is not part of it.
    const std::vector<engine::Record> expected{
        {{"type", "init"}, {"appName", gameConfig().appName}, {"trackingKey", "given"}},
        {{"type", "event"}, {"category", "userAction"}, {"action", "Button pressed"}, {"label", "Play"}},
        {{"type", "screen"}, {"name", "Menu"}},
        {{"type", "event"},
         {"category", "gameAction"},
         {"action", "Game Over Score"},
         {"label", "Score: 25"}},
    };
    EXPECT_EQ(logFileLines(), expected);
    EXPECT_EQ(gameConfig().appName, "Quillbery");
}

TEST_F(AnalyticsTest, GateIsReadAnewAtEveryCall) {
    gameConfig().googleAnalyticsKey.clear();
    analytics::init();
    analytics::logEvent("userAction", "Analytics checkmark pressed", "Deactivated");
    gameConfig().settings["enableGoogleAnalytics"] = false;
    analytics::logEvent("userAction", "Analytics checkmark pressed", "Activated");
    analytics::logScreenName("Settings");
    gameConfig().settings["enableGoogleAnalytics"] = true;
    analytics::logScreenName("Menu");

    EXPECT_EQ(consoleLines(),
              (Lines{"Init Google Analytics", "logEvent failed --> Google Analytics not enabled in settings",
                     "logScreenName failed --> Google Analytics not enabled in settings"}));
    // Of five calls three arrive. The event labelled Activated and the screen Settings fell into
    // the closed stretch and are not sent later, when the gate opens again.
    const std::vector<engine::Record> expected{
        {{"type", "init"}, {"appName", "Quillbery"}, {"trackingKey", "none"}},
        {{"type", "event"},
         {"category", "userAction"},
         {"action", "Analytics checkmark pressed"},
         {"label", "Deactivated"}},
        {{"type", "screen"}, {"name", "Menu"}},
    };
    EXPECT_EQ(logFileLines(), expected);
}

// A refused init is not made up for once the gate opens: the tracker stays uninitialised, yet the
// later screen name gets through and is the log's only record.
TEST_F(AnalyticsTest, SwitchedOnAfterAClosedInitSendsWithoutInitialising) {
    gameConfig().settings["enableGoogleAnalytics"] = false;
    analytics::init();
    gameConfig().settings["enableGoogleAnalytics"] = true;
    analytics::logScreenName("Menu");

    EXPECT_FALSE(engine::analyticsTracker().isInitialized());
    EXPECT_EQ(logFileLines(), (std::vector<engine::Record>{{{"type", "screen"}, {"name", "Menu"}}}));
}

} // namespace
