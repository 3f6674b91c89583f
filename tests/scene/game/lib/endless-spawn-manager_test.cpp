/*
 * Starts an EndlessSpawnManager and records the type and time of each spawn it reports. The first
 * spawn comes inside start; after that one timer brings spawns and another raises the difficulty
 * every 25 seconds, which shortens the time between spawns and speeds up the belt. Random choices
 * follow the device clock, which seeds the generator, so tests set the clock to get a known draw.
 * Tests that go through several cases remove the old manager, empty the record and create a new
 * manager each time.
 */
#include "scene/game/lib/endless-spawn-manager.hpp"

#include "config/game-config.hpp"
#include "engine/device.hpp"
#include "engine/runtime.hpp"
#include "engine/timer.hpp"
#include "engine/utility-kit.hpp"
#include "scene/game/lib/conveyor-belt.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The length of one frame. advance(t - frameMs) followed by step() shows that something happens on
// exactly one frame and not before.
constexpr double frameMs = 1000.0 / 60.0;

struct Spawn {
    std::string type;
    double atMs; // since start
};

class EndlessSpawnManagerTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        belt = ConveyorBelt::create(
            {.width = 480, .height = 60, .positionX = 240, .positionY = 290, .sensorHeight = 10});
        engine::stage()->insert(belt);
        manager = EndlessSpawnManager::create({.conveyorBelt = belt});
    }

    void startRecording() {
        // Must be set before start, because the first spawn arrives during that call and its time
        // is taken against this value.
        startMs = rt().now();
        manager->start([this](const std::string& type) { spawns.push_back({type, rt().now() - startMs}); });
    }

    // Runs on until the n-th spawn (from 1) has come.
    void runToSpawn(std::size_t n) {
        // Needs a started manager that does report spawns; otherwise the loop would not end.
        while (spawns.size() < n)
            step();
    }

    // A device clock (whole seconds) whose first draw from 1 to 100 of a freshly seeded twister is `r`.
    static std::int64_t secondsDrawing(int r) {
        // Tries the seeds 1, 2, 3 and so on until one gives the wanted draw, so r has to lie
        // between 1 and 100.
        for (std::int64_t seconds = 1;; ++seconds)
            if (engine::MersenneTwister(static_cast<std::uint32_t>(seconds)).randomInt(1, 100) == r)
                return seconds;
    }

    // A reference to the live settings, so a switch set by a test is seen by the manager.
    DebugSettings& debug() { return gameConfig().debugSettings; }

    std::shared_ptr<ConveyorBelt> belt;
    std::shared_ptr<EndlessSpawnManager> manager;
    std::vector<Spawn> spawns;
    double startMs = 0;
};

TEST_F(EndlessSpawnManagerTest, FixedPlacesOfTheSpawnRule) {
    startRecording();
    runToSpawn(81);
    EXPECT_TRUE(spawns[0].type == "barcode" || spawns[0].type == "basic") << spawns[0].type;
    // What counts is the number less one: multiples of 7 give a barcode (8, 15, 22), multiples of
    // 10 a bomb (11, 21, 31). Spawn 71 has 70, a multiple of both, and the barcode wins. Spawn 2
    // has 1, which no draw above 1 divides, so it is basic.
    const std::vector<std::pair<std::size_t, std::string>> fixed = {
        {2, "basic"}, {8, "barcode"}, {15, "barcode"}, {22, "barcode"}, {11, "bomb"},
        {21, "bomb"}, {31, "bomb"},   {81, "bomb"},    {71, "barcode"},
    };
    for (const auto& [n, type] : fixed)
        EXPECT_EQ(spawns[n - 1].type, type) << "spawn " << n;
    EXPECT_EQ(manager->getNumberOfSpawnedItems(), 81);
}

TEST_F(EndlessSpawnManagerTest, FirstSpawnFollowsTheDrawFromOneToTwo) {
    for (const int draw : {1, 2}) {
        std::int64_t seconds = 1;
        // The first spawn is drawn from 1 to 2, not from 1 to 100, so the seed is searched for
        // here and not with secondsDrawing.
        while (engine::MersenneTwister(static_cast<std::uint32_t>(seconds)).randomInt(1, 2) != draw)
            ++seconds;
        engine::device().setCurrentTimeSeconds(seconds);
        spawns.clear();
        // The old manager is removed first, so its timers cannot add to the emptied record.
        manager->removeSelf();
        manager = EndlessSpawnManager::create({.conveyorBelt = belt});
        startRecording();
        ASSERT_EQ(spawns.size(), 1u);
        EXPECT_EQ(spawns[0].type, draw == 1 ? "barcode" : "basic");
    }
}

TEST_F(EndlessSpawnManagerTest, RescanWhenTheDrawDividesTheCountLessOne) {
    // A draw of 2 makes every odd spawn that no fixed rule takes a rescan item; a draw of 1 never does.
    // The device clock runs with the game, so it is held at the chosen second before every frame.
    for (const int r : {2, 1}) {
        const auto seconds = secondsDrawing(r);
        engine::device().setCurrentTimeSeconds(seconds);
        spawns.clear();
        manager->removeSelf();
        manager = EndlessSpawnManager::create({.conveyorBelt = belt});
        startRecording();
        while (spawns.size() < 30) {
            engine::device().setCurrentTimeSeconds(seconds);
            step();
        }
        // Starts at 2 because the first spawn has a draw of its own.
        for (std::size_t n = 2; n <= 30; ++n) {
            // Leaves out the places of the fixed barcodes and bombs, such as 8, 11, 15 and 21.
            if (n % 7 == 1 || n % 10 == 1) continue;
            // With a draw of 2, spawn 3 has 2 less one, which 2 divides, and is a rescan; spawn 4
            // has 3 and stays basic.
            const bool rescan = r == 2 && n % 2 == 1;
            EXPECT_EQ(spawns[n - 1].type, rescan ? "rescan" : "basic") << "spawn " << n << ", draw " << r;
        }
    }
}

TEST_F(EndlessSpawnManagerTest, SpawnsEveryThreeSecondsUntilTheFirstStep) {
    startRecording();
    advance(25000);
    std::vector<double> times;
    for (const auto& spawn : spawns)
        times.push_back(spawn.atMs / 1000);
    EXPECT_EQ(times, (std::vector<double>{0, 3, 6, 9, 12, 15, 18, 21, 24}));
    EXPECT_EQ(manager->getDifficultyLevel(), 2);
    // The step at 25 s starts the wait for the next spawn anew with 2750 ms. The tenth spawn
    // therefore comes at 27.75 s, not at 27 s as the old rhythm would have it.
    advance(2750 - frameMs);
    EXPECT_EQ(spawns.size(), 9u);
    step();
    ASSERT_EQ(spawns.size(), 10u);
    EXPECT_NEAR(spawns.back().atMs, 27750, 1e-6);
}

TEST_F(EndlessSpawnManagerTest, DifficultyStepsFollowTheTable) {
    struct Step {
        int level;
        int spawnTime;
        double beltSpeed;
    };
    // Each step takes 250 ms off the spawn time until it stays at 1500 from level 7 on, while the
    // belt gains 15 percent at each step up to level 11: 50, 57.5, 66.125.
    const std::vector<Step> table = {
        {1, 3000, 50},         {2, 2750, 57.5},        {3, 2500, 66.125},      {4, 2250, 76.04375},
        {5, 2000, 87.4503125}, {6, 1750, 100.567859},  {7, 1500, 115.653038},  {8, 1500, 133.000994},
        {9, 1500, 152.951143}, {10, 1500, 175.893815}, {11, 1500, 202.277887},
    };
    startRecording();
    for (const auto& row : table) {
        EXPECT_EQ(manager->getDifficultyLevel(), row.level);
        EXPECT_EQ(manager->getSpawnTime(), row.spawnTime) << "level " << row.level;
        // The speeds in the table are rounded to at most six decimals, hence the tolerance.
        EXPECT_NEAR(belt->getSpeed(), row.beltSpeed, 5e-7) << "level " << row.level;
        advance(25000);
    }
    advance(250000); // no eleventh step
    EXPECT_EQ(manager->getDifficultyLevel(), 11);
    EXPECT_EQ(manager->getSpawnTime(), 1500);
    EXPECT_NEAR(belt->getSpeed(), 202.277887, 5e-7);
    const auto& lines = consoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "New difficultyLevel: 11"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "New difficultyLevel: 12"), lines.end());
}

TEST_F(EndlessSpawnManagerTest, StepRaisesWhateverSpeedTheBeltHas) {
    startRecording();
    belt->setSpeed(25); // a slow-down running at the step
    advance(25000);
    // 25 * 1.15 = 28.75: the step works on the speed the belt has now, not on the 57.5 that
    // belongs to level 2.
    EXPECT_DOUBLE_EQ(belt->getSpeed(), 28.75);
}

TEST_F(EndlessSpawnManagerTest, PauseLeavesTheTimeToTheNextSpawnAndStep) {
    manager->pause(); // before start: nothing to pause
    manager->resume();
    startRecording();
    advance(24000);
    manager->pause();
    // A second pause must change nothing: one resume is enough to go on, with the same time left.
    manager->pause();
    advance(60000);
    EXPECT_EQ(spawns.size(), 9u);
    EXPECT_EQ(manager->getDifficultyLevel(), 1);
    manager->resume();
    // 24 of the 25 seconds were used up before the pause, so the step is due one second after
    // resume.
    advance(1000 - frameMs);
    EXPECT_EQ(manager->getDifficultyLevel(), 1);
    step();
    EXPECT_EQ(manager->getDifficultyLevel(), 2);
    advance(2750);
    ASSERT_EQ(spawns.size(), 10u);
    // The pause of 60 s is simply added to the 27750 ms of an unbroken run.
    EXPECT_NEAR(spawns.back().atMs, 60000 + 27750, 1e-6);
}

TEST_F(EndlessSpawnManagerTest, OnlySwitchesTakePrecedenceInTheirOrderAndAreNotCounted) {
    struct Case {
        bool bombs, barcodes, normal, rescan;
        std::string type;
    };
    // The switches rank bombs, barcodes, normal items, rescan items; the rows with several set
    // show that the first of these wins.
    const std::vector<Case> cases = {
        {true, false, false, false, "bomb"},  {false, true, false, false, "barcode"},
        {false, false, true, false, "basic"}, {false, false, false, true, "rescan"},
        {true, true, true, true, "bomb"},     {false, true, true, true, "barcode"},
        {false, false, true, true, "basic"},  {true, true, false, false, "bomb"},
    };
    for (const auto& c : cases) {
        debug().spawnOnlyBombs = c.bombs;
        debug().spawnOnlyBarcodes = c.barcodes;
        debug().spawnOnlyNormalItems = c.normal;
        debug().spawnOnlyRescanItems = c.rescan;
        spawns.clear();
        manager->removeSelf();
        manager = EndlessSpawnManager::create({.conveyorBelt = belt});
        startRecording();
        advance(30000);
        // Nine spawns from 0 to 24 s and one at 27.75 s; the next would be due at 30.5 s.
        ASSERT_EQ(spawns.size(), 10u) << c.type;
        for (const auto& spawn : spawns)
            EXPECT_EQ(spawn.type, c.type);
        EXPECT_EQ(manager->getNumberOfSpawnedItems(), 0) << c.type;
    }
}

TEST_F(EndlessSpawnManagerTest, NoItemsSpawnsNothingButCountsEveryDecision) {
    debug().spawnNoItems = true;
    startRecording();
    // The decision made inside start counts although nothing is spawned; those at 3 to 24 s bring
    // the number to nine.
    EXPECT_EQ(manager->getNumberOfSpawnedItems(), 1);
    advance(24000);
    EXPECT_TRUE(spawns.empty());
    EXPECT_EQ(manager->getNumberOfSpawnedItems(), 9);

    debug().spawnOnlyBombs = true; // forced types are not counted, and not spawned either
    advance(3000);
    EXPECT_TRUE(spawns.empty());
    EXPECT_EQ(manager->getNumberOfSpawnedItems(), 9);
}

TEST_F(EndlessSpawnManagerTest, StartWithoutCallbackRaisesAndStartsNothing) {
    // Taken before the failing call, so the comparison shows that the callback is checked before a
    // timer is started.
    const auto timersBefore = engine::timers().activeCount();
    EXPECT_THAT([&] { manager->start({}); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("No callback function listed")));
    EXPECT_EQ(engine::timers().activeCount(), timersBefore);
    EXPECT_EQ(manager->getNumberOfSpawnedItems(), 0);
}

TEST_F(EndlessSpawnManagerTest, LivesOnTheStageAndRemovalCancelsBothTimers) {
    EXPECT_EQ(manager->parent(), engine::stage());
    startRecording();
    const auto timersRunning = engine::timers().activeCount();
    manager->removeSelf();
    // The two are the spawn timer and the difficulty timer, and they must go at once with
    // removeSelf.
    EXPECT_EQ(engine::timers().activeCount(), timersRunning - 2);
    advance(60000);
    // The one spawn is that from inside start. The belt speed, still 50 after a minute, shows that
    // no difficulty step came either.
    EXPECT_EQ(spawns.size(), 1u);
    EXPECT_DOUBLE_EQ(belt->getSpeed(), 50);
}

} // namespace
