#include "frame-pacer.hpp"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using engine::FramePacer;

namespace {

constexpr double frameMs = 1000.0 / 60;

struct Turn {
    double atMs; // when the loop asks
    int framesDue;
};

struct ScheduleCase {
    const char* name;
    std::vector<Turn> turns; // after start(1000)
    double nextDeadline;     // after the last turn
};

void PrintTo(const ScheduleCase& c, std::ostream* out) {
    *out << c.name;
}

class FramePacerSchedule : public testing::TestWithParam<ScheduleCase> {};

} // namespace

TEST_P(FramePacerSchedule, StepsTheFramesWhoseDeadlinesPassed) {
    FramePacer pacer(frameMs);
    pacer.start(1000);
    for (const Turn& turn : GetParam().turns) {
        SCOPED_TRACE(turn.atMs);
        EXPECT_EQ(pacer.framesDue(turn.atMs), turn.framesDue);
    }
    EXPECT_NEAR(pacer.nextDeadline(), GetParam().nextDeadline, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, FramePacerSchedule,
    testing::Values(
        ScheduleCase{"FirstFrameDueAtTheStart", {{1000, 1}}, 1000 + frameMs},
        ScheduleCase{"NothingBeforeTheNextDeadline",
                     {{1000, 1}, {1010, 0}, {1000 + frameMs - 0.01, 0}},
                     1000 + frameMs},
        ScheduleCase{"OneAtEachDeadline",
                     {{1000, 1}, {1000 + frameMs, 1}, {1000 + 2 * frameMs, 1}},
                     1000 + 3 * frameMs},
        // A frame begun 10 ms late does not put the next one off: it stays on the grid.
        ScheduleCase{"LateFrameKeepsTheGrid", {{1000, 1}, {1000 + frameMs + 10, 1}}, 1000 + 2 * frameMs},
        ScheduleCase{"CatchesUpAFewFrames", {{1000, 1}, {1000 + 3 * frameMs + 1, 3}}, 1000 + 4 * frameMs},
        ScheduleCase{"CatchesUpAsManyAsAllowed",
                     {{1000, 1}, {1000 + FramePacer::catchUpFrames * frameMs + 1, FramePacer::catchUpFrames}},
                     1000 + (FramePacer::catchUpFrames + 1) * frameMs},
        // One more behind: a stall. One frame now, the next a frame later.
        ScheduleCase{"StartsAnewAfterAStall",
                     {{1000, 1}, {1000 + (FramePacer::catchUpFrames + 1) * frameMs + 1, 1}},
                     1000 + (FramePacer::catchUpFrames + 2) * frameMs + 1},
        ScheduleCase{"KeepsTheNewGridAfterAStall",
                     {{1000, 1}, {3000, 1}, {3000 + frameMs - 0.01, 0}, {3000 + frameMs + 3, 1}},
                     3000 + 2 * frameMs}));

// Turns that come late by anything up to most of a frame, for an hour: the frames stepped are those
// the wall clock asks for, none gained or lost to rounding or to the lateness.
TEST(FramePacer, StepsAsManyFramesAsTheClockOverAnHourOfLateTurns) {
    FramePacer pacer(frameMs);
    pacer.start(0);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> lateness(0, frameMs * 0.9);
    std::int64_t stepped = 0;
    double now = 0;
    while (now < 3600'000) {
        now = pacer.nextDeadline() + lateness(random);
        stepped += pacer.framesDue(now);
    }
    EXPECT_EQ(stepped, static_cast<std::int64_t>(now / frameMs) + 1);
}

struct OversleepCase {
    const char* name;
    int lateEvery; // one sleep in this many oversleeps by lateMs, the others by 0.05 ms
    double lateMs;
    double marginAtLeast, marginAtMost; // after a few thousand such sleeps (it moves by a tenth of a ms)
};

void PrintTo(const OversleepCase& c, std::ostream* out) {
    *out << c.name;
}

class FramePacerWakeMargin : public testing::TestWithParam<OversleepCase> {};

// The margin by which the loop wakes early covers the oversleeps that are common, and only those: each
// millisecond of it is spent awake in every frame.
TEST_P(FramePacerWakeMargin, CoversTheOversleepsOfMostSleeps) {
    const OversleepCase& c = GetParam();
    FramePacer pacer(frameMs);
    pacer.start(0);
    pacer.framesDue(0);
    for (int i = 1; i <= 4000; ++i)
        pacer.woke(10, 10 + (i % c.lateEvery == 0 ? c.lateMs : 0.05));
    EXPECT_GE(pacer.wakeMarginMs(), c.marginAtLeast);
    EXPECT_LE(pacer.wakeMarginMs(), c.marginAtMost);
    EXPECT_DOUBLE_EQ(pacer.wakeTime(), pacer.nextDeadline() - pacer.wakeMarginMs());
}

INSTANTIATE_TEST_SUITE_P(
    Sleeps, FramePacerWakeMargin,
    testing::Values(OversleepCase{"PunctualSleepsLeaveTheLeastMargin", 1, 0.05,
                                  FramePacer::minimumWakeMarginMs, FramePacer::minimumWakeMarginMs},
                    OversleepCase{"OneInFiveLateIsCovered", 5, 1.2, 1.1, 1.4},
                    OversleepCase{"OneInTenLateIsCovered", 10, 1.2, 1.1, 1.4},
                    OversleepCase{"OneInFiftyLateIsLeftToChance", 50, 1.2, FramePacer::minimumWakeMarginMs,
                                  0.4},
                    OversleepCase{"LongOversleepsRaiseItOnlySoFar", 1, 30, FramePacer::maximumWakeMarginMs,
                                  FramePacer::maximumWakeMarginMs}));
