#include "engine/games-service.hpp"

#include "engine/record-store.hpp"
#include "engine/runtime.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using engine::GamesOperation;
using engine::GamesService;
using engine::GamesServiceEvent;

namespace {

using Frames = testing_support::ManualFrames;

class GamesServiceTest : public ::testing::Test {
protected:
    static fs::path makeFolder() {
        std::string pattern = (fs::temp_directory_path() / "games-service-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }
    ~GamesServiceTest() override {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    engine::GamesServiceListener recorder() {
        return [this](const GamesServiceEvent& event) { events.push_back(event); };
    }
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
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, "signing in");
    EXPECT_FALSE(service.isConnected());
    frames.step();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].phase, "logged in");
    EXPECT_FALSE(events[1].isError);
    EXPECT_TRUE(service.isConnected());

    service.logout();
    EXPECT_FALSE(service.isConnected());
    EXPECT_EQ(service.requestCount(GamesOperation::login), 1);
}

TEST_F(GamesServiceTest, FailedSignInReportsTheErrorAtItsPhase) {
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
    EXPECT_FALSE(service.isAchievementUnlocked("a1"));

    frames.step();
    ASSERT_EQ(events.size(), 7u);
    for (const GamesServiceEvent& event : events)
        EXPECT_FALSE(event.isError) << event.name;
    EXPECT_EQ(events[0].name, "unlockAchievement");
    EXPECT_EQ(events[0].achievementId, "a1");
    EXPECT_EQ(events[2].steps, 2);
    EXPECT_EQ(events[5].score, 80);
    EXPECT_EQ(events[6].leaderboardId, "board");
    EXPECT_TRUE(service.isAchievementUnlocked("a1"));
    EXPECT_EQ(service.achievementSteps("a2"), 5);
    EXPECT_EQ(service.achievementSteps("a3"), 5);
    EXPECT_EQ(service.bestScore("board"), 120);
    EXPECT_EQ(service.shownScreen(), "leaderboard board");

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

    GamesService next(store, frames.defer());
    EXPECT_FALSE(next.isConnected());
    EXPECT_TRUE(next.isAchievementUnlocked("a1"));
    EXPECT_EQ(next.achievementSteps("a2"), 4);
    EXPECT_EQ(next.bestScore("board"), 300);
}

TEST_F(GamesServiceTest, DamagedStateFileStartsFromNothing) {
    const std::vector<std::string> files = {
        "{\"achievements\": {\"a1\": {\"steps\": 2, \"unlock",
        "[1, 2]",
        R"({"achievements": {"a1": {"steps": "two", "unlocked": 1}, "a2": 7}, "bestScores": {"board": "high"}})",
    };
    for (const std::string& text : files) {
        SCOPED_TRACE(text);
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
        std::ofstream(store.path(GamesService::stateRecordName), std::ios::binary)
            << R"({"achievements": {"a1": {"steps": )" << c.stored << R"(, "unlocked": false}}})";
        GamesService fresh(store, frames.defer());
        EXPECT_EQ(fresh.achievementSteps("a1"), c.steps);
        fresh.login({});
        frames.step();
        frames.step();
        fresh.incrementAchievement("a1", c.increment);
        frames.step();
        EXPECT_EQ(fresh.achievementSteps("a1"), c.afterIncrement);
        EXPECT_EQ(GamesService(store, frames.defer()).achievementSteps("a1"), c.afterIncrement);
    }
}

TEST_F(GamesServiceTest, AnswerQueuedForAServiceThatIsGoneIsDropped) {
    int heard = 0;
    {
        GamesService shortLived(store, frames.defer());
        shortLived.init([&](const GamesServiceEvent&) { ++heard; });
        shortLived.login([&](const GamesServiceEvent&) { ++heard; });
    }
    frames.step();
    frames.step();
    EXPECT_EQ(heard, 0);
}

namespace {

class GamesServiceOnRuntime : public testing_support::HeadlessTest {};

} // namespace

TEST_F(GamesServiceOnRuntime, AnswersArriveOnLaterFramesThroughCallLater) {
    engine::RecordStore store(dataDir(), "app");
    GamesService service(store, [](std::function<void()> fn) { engine::callLater(std::move(fn)); });
    std::vector<std::pair<std::uint64_t, std::string>> heard; // frame, phase or name
    auto listener = [&](const GamesServiceEvent& event) {
        heard.emplace_back(rt().frameCount(), event.phase.empty() ? event.name : event.phase);
    };
    const std::uint64_t start = rt().frameCount();
    service.init(listener);
    service.login(listener);
    EXPECT_TRUE(heard.empty());
    step(3);
    EXPECT_EQ(heard, (std::vector<std::pair<std::uint64_t, std::string>>{
                         {start + 1, "init"}, {start + 1, "signing in"}, {start + 2, "logged in"}}));
    EXPECT_TRUE(service.isConnected());
}
