/*
 * Drives a GamesService over a record store in a temporary folder, with frames advanced by hand,
 * so a test decides when queued answers run. Requests come first, frames.step() then delivers
 * their answers to a recording listener, and the events and the service's state are compared after
 * that. Persistence is checked by building a second service on the same store. Tests that need a
 * connection sign in first, because requests made while signed out are answered with an error. The
 * last test runs on the headless runtime instead, with engine::callLater deferring the answers.
 */
#include "engine/games-service.hpp"

#include "engine/record-store.hpp"
#include "engine/runtime.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;
using engine::GamesOperation;
using engine::GamesService;
using engine::GamesServiceEvent;

namespace {

using Frames = testing_support::ManualFrames;

// Members are built in the order they are declared, and the service takes both the store and the
// frames, so it has to stay below them.
class GamesServiceTest : public ::testing::Test {
protected:
    static fs::path makeFolder() {
        // mkdtemp writes the unique suffix over the six X's in place, so it needs a mutable buffer
        // that lives until the path is built from it.
        std::string pattern = (fs::temp_directory_path() / "games-service-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }
    ~GamesServiceTest() override {
        // With an error_code remove_all reports failure instead of throwing, and an exception
        // leaving a destructor would end the whole test run.
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    // Each call makes a new listener feeding the same vector, so events of several requests end up
    // in the order they were delivered. The listener holds this and must not be called once the
    // fixture is gone.
    engine::GamesServiceListener recorder() {
        return [this](const GamesServiceEvent& event) { events.push_back(event); };
    }
    // Signs in with an empty listener, so neither phase leaves an entry in events and later tests
    // can count from zero. Two frames are needed: the first brings "signing in", the second
    // "logged in".
    void signIn() {
        service.login({});
        frames.step();
        frames.step();
        ASSERT_TRUE(service.isConnected());
    }

    fs::path m_folder = makeFolder(); // before the store, which is made from it
    engine::RecordStore store{m_folder, "app"};
    Frames frames;
    GamesService service{store, frames.defer()};
    std::vector<GamesServiceEvent> events;
};

} // namespace

TEST_F(GamesServiceTest, InitAnswersOnTheNextFrame) {
    service.init(recorder());
    // Nothing may be heard inside the call itself; the answer waits for a frame even when it is
    // already known.
    EXPECT_TRUE(events.empty());
    frames.step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "init");
    EXPECT_FALSE(events[0].isError);
}

TEST_F(GamesServiceTest, SignInPassesThroughItsPhasesAndConnectsAtLoggedIn) {
    service.login(recorder());
    EXPECT_TRUE(events.empty());
    frames.step();
    // One event after one frame shows that the two phases are not delivered together, and the
    // service is not connected between them.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, "signing in");
    EXPECT_FALSE(service.isConnected());
    frames.step();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].phase, "logged in");
    EXPECT_FALSE(events[1].isError);
    EXPECT_TRUE(service.isConnected());

    // Signing out takes effect within the call, without a frame. The sign-in counts as one request
    // although it gave two events.
    service.logout();
    EXPECT_FALSE(service.isConnected());
    EXPECT_EQ(service.requestCount(GamesOperation::login), 1);
}

TEST_F(GamesServiceTest, FailedSignInReportsTheErrorAtItsPhase) {
    // This failure names no phase, so "signing in" is still reported as a success on the first
    // frame and the error takes the place of "logged in" on the second.
    service.failNext(GamesOperation::login, {.message = "Network down", .code = 7});
    service.login(recorder());
    frames.step();
    frames.step();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].isError);
    EXPECT_EQ(events[1].phase, "logged in");
    EXPECT_TRUE(events[1].isError);
    EXPECT_EQ(events[1].errorMessage, "Network down");
    EXPECT_EQ(events[1].errorCode, 7);
    EXPECT_FALSE(service.isConnected());

    events.clear();
    // A failure with its own phase is the only event of the sign-in: no "signing in" comes before
    // it, though two frames are stepped.
    service.failNext(GamesOperation::login, {.message = "Cancelled", .code = 16, .phase = "canceled"});
    service.login(recorder());
    frames.step();
    frames.step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, "canceled");
    EXPECT_TRUE(events[0].isError);
    EXPECT_FALSE(service.isConnected());
}

TEST_F(GamesServiceTest, InjectedFailuresMatchTheirRequestKindInOrder) {
    signIn();
    // Failures wait in a queue, and a request takes the oldest one that matches its kind. Each is
    // used once, so the third request below finds none left and succeeds.
    service.failNext(GamesOperation::submitScore, {.message = "first", .code = 1});
    service.failNext(GamesOperation::any, {.message = "second", .code = 2});
    service.unlockAchievement("a1", recorder());  // takes "second": the submit failure waits for a submit
    service.submitScore("board", 10, recorder()); // takes "first"
    service.submitScore("board", 20, recorder());
    frames.step();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].errorMessage, "second");
    EXPECT_EQ(events[1].errorMessage, "first");
    EXPECT_FALSE(events[2].isError);
    EXPECT_FALSE(service.isAchievementUnlocked("a1"));
    EXPECT_EQ(service.bestScore("board"), 20);
}

// Signed-out requests are not refused in the call: they are counted and answered on the next frame
// like others, but with an error and without changing any state.
TEST_F(GamesServiceTest, RequestsWhileSignedOutFailWithSignInRequired) {
    service.unlockAchievement("a1", recorder());
    service.incrementAchievement("a2", 3, recorder());
    service.setSteps("a3", 5, recorder());
    service.submitScore("board", 100, recorder());
    service.showLeaderboard("board", recorder());
    service.showAchievements(recorder());
    frames.step();
    ASSERT_EQ(events.size(), 6u);
    for (const GamesServiceEvent& event : events) {
        SCOPED_TRACE(event.name);
        EXPECT_TRUE(event.isError);
        EXPECT_EQ(event.errorCode, engine::signInRequiredCode);
        EXPECT_FALSE(event.errorMessage.empty());
    }
    EXPECT_FALSE(service.isAchievementUnlocked("a1"));
    EXPECT_EQ(service.achievementSteps("a2"), 0);
    // A board without scores gives no value rather than zero, which keeps it apart from a board
    // whose best score is 0.
    EXPECT_FALSE(service.bestScore("board").has_value());
    EXPECT_EQ(service.shownScreen(), "");
    EXPECT_EQ(service.requestCount(), 6);
}

TEST_F(GamesServiceTest, SignedInRequestsChangeTheServiceWhenAnswered) {
    signIn();
    service.unlockAchievement("a1", recorder());
    service.incrementAchievement("a2", 3, recorder());
    service.incrementAchievement("a2", 2, recorder());
    service.setSteps("a3", 5, recorder());
    service.submitScore("board", 120, recorder());
    service.submitScore("board", 80, recorder());
    service.showLeaderboard("board", recorder());
    // All seven requests are queued but none is answered yet, so the state is still the old one.
    EXPECT_FALSE(service.isAchievementUnlocked("a1"));

    frames.step();
    ASSERT_EQ(events.size(), 7u);
    for (const GamesServiceEvent& event : events)
        EXPECT_FALSE(event.isError) << event.name;
    EXPECT_EQ(events[0].name, "unlockAchievement");
    EXPECT_EQ(events[0].achievementId, "a1");
    // An event carries its own request's number, not the total: the second increment reports 2
    // while the achievement stands at 3 + 2 = 5. Likewise the late score reports 80 while the best
    // stays 120.
    EXPECT_EQ(events[2].steps, 2);
    EXPECT_EQ(events[5].score, 80);
    EXPECT_EQ(events[6].leaderboardId, "board");
    EXPECT_TRUE(service.isAchievementUnlocked("a1"));
    EXPECT_EQ(service.achievementSteps("a2"), 5);
    EXPECT_EQ(service.achievementSteps("a3"), 5);
    EXPECT_EQ(service.bestScore("board"), 120);
    EXPECT_EQ(service.shownScreen(), "leaderboard board");

    // One screen is shown at a time, so this one takes the leaderboard's place.
    service.showAchievements(recorder());
    frames.step();
    EXPECT_EQ(service.shownScreen(), "achievements");
}

TEST_F(GamesServiceTest, AchievementsAndScoresPersistButTheSignInDoesNot) {
    signIn();
    service.unlockAchievement("a1");
    service.incrementAchievement("a2", 4);
    service.submitScore("board", 300);
    frames.step();

    // The first service is still alive here, so the state must have been written by the time the
    // answers were delivered, not when the service is destroyed.
    GamesService next(store, frames.defer());
    EXPECT_FALSE(next.isConnected());
    EXPECT_TRUE(next.isAchievementUnlocked("a1"));
    EXPECT_EQ(next.achievementSteps("a2"), 4);
    EXPECT_EQ(next.bestScore("board"), 300);
}

TEST_F(GamesServiceTest, DamagedStateFileStartsFromNothing) {
    // Three kinds of damage: text cut off inside a key, valid JSON whose top level is no object,
    // and the right outline with wrong types inside it. Each must read as an empty state without
    // throwing.
    const std::vector<std::string> files = {
        "{\"achievements\": {\"a1\": {\"steps\": 2, \"unlock",
        "[1, 2]",
        R"({"achievements": {"a1": {"steps": "two", "unlocked": 1}, "a2": 7}, "bestScores": {"board": "high"}})",
    };
    for (const std::string& text : files) {
        SCOPED_TRACE(text);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the service below reads it.
        std::ofstream(store.path(GamesService::stateRecordName), std::ios::binary) << text;
        GamesService fresh(store, frames.defer());
        EXPECT_FALSE(fresh.isAchievementUnlocked("a1"));
        EXPECT_EQ(fresh.achievementSteps("a1"), 0);
        EXPECT_FALSE(fresh.bestScore("board").has_value());
    }
}

TEST_F(GamesServiceTest, StoredStepsOutOfRangeReadAsNoneAndIncrementsStopAtTheLargestCount) {
    struct Case {
        const char* stored; // a1's steps
        int steps;          // as read
        int increment;
        int afterIncrement;
    };
    // Increments are held between 0 and INT_MAX. For example, 2147483646 + 5 would overflow an int
    // and gives 2147483647, while 7 - 10 gives 0. A stored count outside that range reads as 0,
    // and counting goes on from there.
    const Case cases[] = {
        {"2147483647", INT_MAX, 1, INT_MAX},
        {"2147483646", INT_MAX - 1, 5, INT_MAX},
        {"2147483647", INT_MAX, INT_MAX, INT_MAX},
        {"4294967295", 0, 1, 1},          // a 64-bit count is none, not -1
        {"9223372036854775807", 0, 2, 2},
        {"18446744073709551615", 0, 3, 3},
        {"-4", 0, 1, 1},
        {"7", 7, -10, 0},                  // never below none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The number is pasted in as text, so values too large for any C++ integer type still
        // reach the parser digit for digit.
        std::ofstream(store.path(GamesService::stateRecordName), std::ios::binary)
            << R"({"achievements": {"a1": {"steps": )" << c.stored << R"(, "unlocked": false}}})";
        GamesService fresh(store, frames.defer());
        EXPECT_EQ(fresh.achievementSteps("a1"), c.steps);
        // An increment needs a connection, and a new service starts without one: two frames for
        // the sign-in, then one for the increment's answer.
        fresh.login({});
        frames.step();
        frames.step();
        fresh.incrementAchievement("a1", c.increment);
        frames.step();
        EXPECT_EQ(fresh.achievementSteps("a1"), c.afterIncrement);
        // Another service reads the file again, which shows that the limited count was stored and
        // not just held in memory.
        EXPECT_EQ(GamesService(store, frames.defer()).achievementSteps("a1"), c.afterIncrement);
    }
}

TEST_F(GamesServiceTest, LeaderboardsKeepTheirTenBestScoresBestFirstAcrossRuns) {
    signIn();
    // Twelve scores for ten places: 0 and 1 drop out. Equal scores are kept separately, so 75
    // appears twice in the result.
    const std::vector<std::int64_t> submitted = {40, 5, 120, 0, 75, 300, 75, 12, 90, 8, 1, 60};
    for (std::int64_t score : submitted)
        service.submitScore("board", score);
    service.submitScore("other", 7);
    frames.step();
    const std::vector<std::int64_t> best = {300, 120, 90, 75, 75, 60, 40, 12, 8, 5};
    EXPECT_EQ(service.scores("board"), best);
    EXPECT_EQ(service.scores("other"), std::vector<std::int64_t>{7});
    EXPECT_TRUE(service.scores("none").empty());
    EXPECT_EQ(GamesService(store, frames.defer()).scores("board"), best);

    service.submitScore("board", 3); // below all ten: nothing changes
    frames.step();
    EXPECT_EQ(service.scores("board"), best);
    // 100 goes in between 120 and 90 and pushes the lowest score, 5, off the list.
    service.submitScore("board", 100); // among them, though not the best
    frames.step();
    const std::vector<std::int64_t> after = {300, 120, 100, 90, 75, 75, 60, 40, 12, 8};
    EXPECT_EQ(service.scores("board"), after);
    EXPECT_EQ(GamesService(store, frames.defer()).scores("board"), after);
}

TEST_F(GamesServiceTest, StoredScoresAreReadBestFirstWithoutWhatIsNoScore) {
    struct Case {
        const char* state;
        std::vector<std::int64_t> scores; // of "board"
    };
    // Where both forms are stored they are merged, and the 250 found in each counts once. Entries
    // that are not whole numbers are skipped, the rest are sorted, and of twelve the lowest two
    // go. A list or a board table of the wrong type gives no scores.
    const Case cases[] = {
        {R"({"bestScores": {"board": 250}})", {250}}, // a state kept before the lists were
        {R"({"bestScores": {"board": 250}, "scores": {"board": [20, "x", 250, 1.5, null, 90]}})",
         {250, 90, 20}},
        {R"({"scores": {"board": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]}})",
         {12, 11, 10, 9, 8, 7, 6, 5, 4, 3}},
        {R"({"scores": {"board": 250}})", {}},
        {R"({"scores": [250]})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        std::ofstream(store.path(GamesService::stateRecordName), std::ios::binary) << c.state;
        EXPECT_EQ(GamesService(store, frames.defer()).scores("board"), c.scores);
    }
}

TEST_F(GamesServiceTest, ShownScreensOpenThroughTheHostWithTheStateOfTheirOpening) {
    std::vector<engine::GamesServiceView> opened;
    // The close callbacks are kept, so the test can close screens later and out of order.
    std::vector<std::function<void()>> closers;
    service.setScreenHost([&](const engine::GamesServiceView& view, std::function<void()> closed) {
        opened.push_back(view);
        closers.push_back(std::move(closed));
    });
    service.showLeaderboard("board"); // signed out: fails, opens nothing
    frames.step();
    EXPECT_TRUE(opened.empty());

    signIn();
    service.unlockAchievement("a2");
    service.incrementAchievement("a3", 4);
    service.incrementAchievement("unlisted", 1);
    service.submitScore("board", 50);
    service.submitScore("board", 80);
    service.showLeaderboard("board");
    frames.step();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, engine::GamesServiceView::Kind::leaderboard);
    EXPECT_EQ(opened[0].leaderboardId, "board");
    // All six requests are answered in one frame in the order they were made, so the view already
    // holds both scores.
    EXPECT_EQ(opened[0].scores, (std::vector<std::int64_t>{80, 50}));
    EXPECT_EQ(service.shownScreen(), "leaderboard board");

    // Until the game gives its list, the achievements in the state are shown by id.
    auto shown = [](const engine::GamesServiceView& view) {
        std::vector<std::tuple<std::string, bool, int>> rows;
        for (const auto& achievement : view.achievements)
            rows.emplace_back(achievement.name, achievement.unlocked, achievement.steps);
        return rows;
    };
    service.showAchievements();
    frames.step();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].kind, engine::GamesServiceView::Kind::achievements);
    using Rows = std::vector<std::tuple<std::string, bool, int>>;
    EXPECT_EQ(shown(opened[1]), (Rows{{"a2", true, 0}, {"a3", false, 4}, {"unlisted", false, 1}}));
    // The list decides the rows, their names and their order. "a1" gets a row although nothing is
    // stored for it, and "unlisted" loses its row although one step is stored.
    service.setAchievementList({{"a1", "First"}, {"a2", "Second"}, {"a3", "Third"}});
    service.showAchievements();
    frames.step();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(shown(opened[2]), (Rows{{"First", false, 0}, {"Second", true, 0}, {"Third", false, 4}}));
    EXPECT_EQ(service.shownScreen(), "achievements");

    // Both achievements screens have the same shown name, so the service has to tell one opening
    // from another by more than that name.
    closers[1](); // a screen replaced since: too late to matter
    EXPECT_EQ(service.shownScreen(), "achievements");
    closers[2]();
    EXPECT_EQ(service.shownScreen(), "");
}

TEST_F(GamesServiceTest, AnswerQueuedForAServiceThatIsGoneIsDropped) {
    int heard = 0;
    {
        // The service dies with its answers still queued in frames, which outlives it. The queued
        // calls must notice that before touching the service or the listeners.
        GamesService shortLived(store, frames.defer());
        shortLived.init([&](const GamesServiceEvent&) { ++heard; });
        shortLived.login([&](const GamesServiceEvent&) { ++heard; });
    }
    frames.step();
    frames.step();
    EXPECT_EQ(heard, 0);
}

namespace {

// Uses the headless runtime's own frames, so the store and service are made in the test rather
// than taken from GamesServiceTest.
class GamesServiceOnRuntime : public testing_support::HeadlessTest {};

} // namespace

TEST_F(GamesServiceOnRuntime, AnswersArriveOnLaterFramesThroughCallLater) {
    engine::RecordStore store(dataDir(), "app");
    GamesService service(store, [](std::function<void()> fn) { engine::callLater(std::move(fn)); });
    std::vector<std::pair<std::uint64_t, std::string>> heard; // frame, phase or name
    auto listener = [&](const GamesServiceEvent& event) {
        // The init answer has no phase and is recorded by its name; sign-in events are recorded by
        // phase.
        heard.emplace_back(rt().frameCount(), event.phase.empty() ? event.name : event.phase);
    };
    const std::uint64_t start = rt().frameCount();
    service.init(listener);
    service.login(listener);
    EXPECT_TRUE(heard.empty());
    // One frame more than the answers need, so an extra event would show up in the comparison.
    // Both requests are first answered on frame start + 1, in the order they were made.
    step(3);
    EXPECT_EQ(heard, (std::vector<std::pair<std::uint64_t, std::string>>{
                         {start + 1, "init"}, {start + 1, "signing in"}, {start + 2, "logged in"}}));
    EXPECT_TRUE(service.isConnected());
}
