/*
 * Checks that a LevelSpawnManager raises the belt when it is built and hands out the level's item
 * types when it is started. The fixture owns the belt and a list of spawns, to which the start
 * callback adds the type and the time since start. The order is build, then startRecording, then
 * advancing the clock. The first type comes during start itself and the others follow one interval
 * apart from a timer, whose pausing, stopping and removal the later tests cover.
 */
#include "scene/game/lib/level-spawn-manager.hpp"

#include "config/level-config.hpp"
#include "engine/runtime.hpp"
#include "engine/timer.hpp"
#include "scene/game/lib/conveyor-belt.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Spawn {
    std::string type;
    double atMs; // since start
};

class LevelSpawnManagerTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        // The base goes first, because the belt and the stage need the engine to be set up.
        GameTest::SetUp();
        belt = ConveyorBelt::create(
            {.width = 480, .height = 60, .positionX = 240, .positionY = 290, .sensorHeight = 10});
        engine::stage()->insert(belt);
    }

    std::shared_ptr<LevelSpawnManager> build(const LevelRecord& record) {
        return LevelSpawnManager::create({.conveyorBelt = belt, .levelConfig = record});
    }

    void startRecording(LevelSpawnManager& manager) {
        // Taken before start, because the first spawn arrives during that call and must be stamped
        // 0.
        startMs = rt().now();
        manager.start([this](const std::string& type) { spawns.push_back({type, rt().now() - startMs}); });
    }

    std::shared_ptr<ConveyorBelt> belt;
    std::vector<Spawn> spawns;
    double startMs = 0;
};

TEST_F(LevelSpawnManagerTest, LevelOneHandsOutFiveBasicsTwoSecondsApartAndNothingAfter) {
    auto manager = build(level(1));
    // Building the manager is enough to raise the belt: 50 + 50 * 80 / 100 = 90.
    EXPECT_DOUBLE_EQ(belt->getSpeed(), 90);
    advance(3000); // the countdown: the belt is already raised, nothing is spawned
    EXPECT_TRUE(spawns.empty());

    startRecording(*manager);
    ASSERT_EQ(spawns.size(), 1u) << "the first spawn comes before start returns";
    advance(60000);
    ASSERT_EQ(spawns.size(), 5u);
    for (std::size_t k = 0; k < spawns.size(); ++k) {
        EXPECT_EQ(spawns[k].type, "basic");
        EXPECT_NEAR(spawns[k].atMs, 2000.0 * static_cast<double>(k), 1e-6);
    }
    EXPECT_DOUBLE_EQ(belt->getSpeed(), 90);
    const auto& lines = consoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Start spawning"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Modify speed by 80 percentage"), lines.end());
}

TEST_F(LevelSpawnManagerTest, EveryLevelHandsOutItsListInOrderOncePerInterval) {
    for (int number = 1; number <= static_cast<int>(levelConfig().size()); ++number) {
        const LevelRecord& record = level(number);
        // Undoes the raise made for the level before, so that the belt is back at 50, from which
        // the expected speed is worked out.
        belt->resetSpeed();
        auto manager = build(record);
        EXPECT_DOUBLE_EQ(belt->getSpeed(), 50 + 50.0 * record.beltSpeed / 100) << "level " << number;
        spawns.clear();
        startRecording(*manager);
        // Runs three intervals longer than the list has entries, so that a spawn too many would be
        // recorded and fail the size check.
        advance(record.spawnTime * static_cast<double>(record.items.size() + 3));
        ASSERT_EQ(spawns.size(), record.items.size()) << "level " << number;
        for (std::size_t k = 0; k < spawns.size(); ++k) {
            EXPECT_EQ(spawns[k].type, record.items[k]) << "level " << number << " entry " << k + 1;
            // The tolerance is far below the length of a frame, so lateness that adds up from
            // spawn to spawn would fail.
            EXPECT_NEAR(spawns[k].atMs, static_cast<double>(record.spawnTime) * static_cast<double>(k), 1e-6)
                << "level " << number << " entry " << k + 1;
        }
        manager->removeSelf();
    }
}

TEST_F(LevelSpawnManagerTest, StartWithoutCallbackRaisesAfterTheBeltWasRaised) {
    auto manager = build(level(12));
    EXPECT_DOUBLE_EQ(belt->getSpeed(), 105);
    const auto timersBefore = engine::timers().activeCount();
    // The exception must come before the timer is made and before the log line is printed. The
    // belt is at 105 by then, since build has raised it already.
    EXPECT_THAT([&] { manager->start({}); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("No callback function listed")));
    EXPECT_EQ(engine::timers().activeCount(), timersBefore);
    const auto& lines = consoleLines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Start spawning"), lines.end());
}

TEST_F(LevelSpawnManagerTest, PauseKeepsTheTimeLeftAndPausesAreNotCounted) {
    auto manager = build(level(1));
    manager->pause(); // before start: nothing to pause
    manager->resume();
    startRecording(*manager);
    advance(500);
    manager->pause();
    manager->pause();
    // 500 of the 2000 ms have passed, so 1500 are left. The second pause must not disturb that
    // rest, and the 30 seconds spent paused do not count.
    advance(30000);
    EXPECT_EQ(spawns.size(), 1u);
    manager->resume();
    // Stops one frame short of the 1500 ms left; the single step after it brings the second spawn.
    advance(1500 - 1000.0 / 60);
    EXPECT_EQ(spawns.size(), 1u);
    step();
    EXPECT_EQ(spawns.size(), 2u);
    // Resuming a running timer must not restart or double it: the third spawn still comes 2000 ms
    // after the second.
    manager->resume(); // already running
    advance(2000);
    EXPECT_EQ(spawns.size(), 3u);
}

TEST_F(LevelSpawnManagerTest, ASingleEntryNeedsNoTimer) {
    // A copy, so that the shared level table stays unchanged for other tests.
    LevelRecord single = level(1);
    single.items = {"bomb"};
    auto manager = build(single);
    const auto timersBefore = engine::timers().activeCount();
    startRecording(*manager);
    // start hands out the first entry itself, so a list of one leaves nothing for a timer to do.
    EXPECT_EQ(engine::timers().activeCount(), timersBefore);
    manager->pause(); // nothing runs: harmless
    manager->resume();
    advance(10000);
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].type, "bomb");
}

TEST_F(LevelSpawnManagerTest, LivesOnTheStageAndRemovalCancelsItsTimer) {
    auto manager = build(level(1));
    EXPECT_EQ(manager->parent(), engine::stage());
    startRecording(*manager);
    const auto timersRunning = engine::timers().activeCount();
    manager->removeSelf();
    // Exactly one timer goes, the manager's own; others that run are left alone.
    EXPECT_EQ(engine::timers().activeCount(), timersRunning - 1);
    advance(10000);
    EXPECT_EQ(spawns.size(), 1u);
}

TEST_F(LevelSpawnManagerTest, StopEndsSpawningForGood) {
    auto manager = build(level(1));
    startRecording(*manager);
    manager->stop();
    // Unlike after pause, resume must not bring the spawning back.
    manager->resume();
    advance(10000);
    EXPECT_EQ(spawns.size(), 1u);
}

} // namespace
