/*
 * Runs timers on the headless runtime's clock, which the tests move with advance or step, so
 * firing times are checked without real waiting. Timers fire on frame boundaries, and the handle
 * from performWithDelay is what pauses, resumes or cancels one. A third argument of 0 repeats
 * without end.
 */
#include "engine/timer.hpp"
#include "support/headless.hpp"

using testing_support::HeadlessTest;

class TimerTest : public HeadlessTest {};

// The last of the 60 is due at 60,000 ms exactly, so a period that drifted late would lose it.
TEST_F(TimerTest, EndlessSecondTimerFiresSixtyTimesInSixtySeconds) {
    int fired = 0;
    engine::timers().performWithDelay(1000, [&] { ++fired; }, 0);
    advance(60'000);
    EXPECT_EQ(fired, 60);
}

TEST_F(TimerTest, FiresAtTheFirstFrameBoundaryAtOrAfterItsDueTime) {
    double firedAt = -1;
    engine::timers().performWithDelay(100, [&] { firedAt = rt().now(); });
    advance(200);
    // Frames fall every 16.67 ms: 100 ms is due at frame 6 (100 ms exactly).
    EXPECT_NEAR(firedAt, 100, 1e-6);
}

TEST_F(TimerTest, CountedTimerStopsAfterItsIterations) {
    std::vector<int> counts;
    auto handle = engine::timers().performWithDelay(
        100, [&](const engine::TimerEvent& e) { counts.push_back(e.count); }, 3);
    advance(1000);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(handle.active());
}

TEST_F(TimerTest, ShortTimerFiresAtMostOncePerFrame) {
    int fired = 0;
    // Three 5 ms periods fit in a 16.67 ms frame, yet missed ones are not made up within it: 10
    // frames, 10 calls.
    engine::timers().performWithDelay(5, [&] { ++fired; }, 0);
    step(10);
    EXPECT_EQ(fired, 10);
}

TEST_F(TimerTest, PausedTimerResumesWithTheTimeItHadLeft) {
    double firedAt = -1;
    auto handle = engine::timers().performWithDelay(1000, [&] { firedAt = rt().now(); });
    advance(400);
    auto left = engine::timers().pause(handle);
    ASSERT_TRUE(left.has_value());
    EXPECT_NEAR(*left, 600, 1e-6);
    advance(5000);
    EXPECT_EQ(firedAt, -1) << "a paused timer must not fire";
    const double resumedAt = rt().now();
    engine::timers().resume(handle);
    advance(2000);
    // 600 ms were left; the tolerance is one frame, because firing waits for a frame boundary.
    EXPECT_NEAR(firedAt - resumedAt, 600, 17);
}

TEST_F(TimerTest, CancelledTimerNeverFiresAndHandlesStaySafe) {
    int fired = 0;
    auto handle = engine::timers().performWithDelay(100, [&] { ++fired; }, 0);
    engine::timers().cancel(handle);
    advance(1000);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(engine::timers().pause(handle).has_value());
    EXPECT_FALSE(engine::timers().resume(handle).has_value());
    engine::timers().cancel(engine::TimerHandle{});
}

TEST_F(TimerTest, TimerMayCancelItselfAndStartOthersFromItsCallback) {
    int outer = 0, inner = 0;
    // Declared ahead so the callback can capture it; the first call comes 100 ms later, when the
    // handle has been assigned.
    engine::TimerHandle self;
    self = engine::timers().performWithDelay(100, [&] {
        ++outer;
        engine::timers().cancel(self);
        engine::timers().performWithDelay(100, [&] { ++inner; });
    }, 0);
    advance(1000);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}
