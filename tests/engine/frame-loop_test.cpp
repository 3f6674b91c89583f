#include "engine/frame-loop.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr double frameMs = 1000.0 / 60;

using Clock = std::chrono::steady_clock;

// A loop's turns as its hooks saw them: how many steps each present showed.
struct LoopWatch {
    int steps = 0, pumps = 0;
    std::vector<int> stepsPerPresent;
    int stepsSincePresent = 0;

    engine::FrameLoopHooks hooks(int stopAfterSteps, const std::function<void(int step)>& onStep = {}) {
        return {.pumpEvents =
                    [this] {
                        ++pumps;
                        return true;
                    },
                .step =
                    [this, onStep] {
                        ++steps, ++stepsSincePresent;
                        if (onStep) onStep(steps);
                    },
                .present =
                    [this] {
                        stepsPerPresent.push_back(stepsSincePresent);
                        stepsSincePresent = 0;
                        return true;
                    },
                .finished = [this, stopAfterSteps] { return steps >= stopAfterSteps; }};
    }
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

// A busy machine can only make the loop slower and its turns fewer: these bounds hold anywhere.
TEST(FrameLoop, WaitsForEachFrameAndShowsWhatItStepped) {
    LoopWatch watch;
    const auto start = Clock::now();
    engine::runFrameLoop(frameMs, watch.hooks(12));
    EXPECT_GE(millisecondsSince(start), 11 * frameMs - 0.5); // the first frame is due at once
    EXPECT_EQ(watch.steps, 12);
    EXPECT_LE(watch.pumps, watch.steps) << "a turn with no frame due: the loop did not wait for one";
    int shown = 0;
    for (int steps : watch.stepsPerPresent) {
        EXPECT_GE(steps, 1) << "a present with no step before it";
        shown += steps;
    }
    EXPECT_EQ(shown, 12);
}

TEST(FrameLoop, AClosedWindowEndsTheLoopBeforeAnyStep) {
    LoopWatch watch;
    auto hooks = watch.hooks(10);
    hooks.pumpEvents = [] { return false; };
    engine::runFrameLoop(frameMs, hooks);
    EXPECT_EQ(watch.steps, 0);
    EXPECT_TRUE(watch.stepsPerPresent.empty());
}

// A step that takes 200 ms (a screen built): the turn after it steps one frame, not the twelve the
// stall lasted, and the loop goes on a frame at a time.
TEST(FrameLoop, GoesOnFromWhereAStallStoppedIt) {
    LoopWatch watch;
    engine::runFrameLoop(frameMs, watch.hooks(6, [](int step) {
        if (step == 2) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }));
    ASSERT_GE(watch.stepsPerPresent.size(), 3u);
    // A turn may step two frames when the machine holds the test back for more than a frame; a burst
    // of catch-up steps after the stall would be the twelve it lasted, or the four caught up with.
    EXPECT_LE(watch.stepsPerPresent[0], 2);
    EXPECT_LE(watch.stepsPerPresent[1], 2) << "the stalled frame itself";
    EXPECT_LE(watch.stepsPerPresent[2], 2) << "no burst of catch-up steps after the stall";
}
