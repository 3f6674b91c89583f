/*
 * Runs transitions on a simulated clock and reads the moved object's properties at chosen moments.
 * The easing curves are checked first as plain functions, since the later mid-run figures are
 * worked out from them. The other tests put rectangles on the shared stage, start transitions
 * through the one manager and call advance() or step() to let time pass. Nothing moves between
 * those calls, so the order of pausing, cancelling, removing and advancing decides each result.
 */
#include "engine/display.hpp"
#include "engine/transition.hpp"
#include "support/headless.hpp"

#include <cmath>

using testing_support::HeadlessTest;

class TransitionTest : public HeadlessTest {};

TEST(Easing, EveryEasingStartsAtZeroAndEndsAtOne) {
    for (const char* name : {"linear", "inQuad", "outQuad", "inOutQuad", "inCubic", "outCubic", "inOutCubic",
                             "inSine", "outSine", "inOutSine", "inExpo", "outExpo", "inOutExpo", "inBack",
                             "outBack", "inOutBack", "inElastic", "outElastic", "inBounce", "outBounce",
                             "inOutBounce"}) {
        auto fn = engine::easing::byName(name);
        ASSERT_NE(fn, nullptr) << name;
        // The tolerance is tighter than a bare power curve reaches: 2^(10(t - 1)) is still about
        // 0.00098 at t = 0, so the expo easings must come closer to their ends than that.
        EXPECT_NEAR(fn(0), 0, 1e-4) << name;
        EXPECT_NEAR(fn(1), 1, 1e-4) << name;
    }
    EXPECT_EQ(engine::easing::byName("wobble"), nullptr);
}

TEST(Easing, KnownMidpoints) {
    // Eased by hand: 1 - (1 - 0.5)^2 = 0.75, 0.5^2 = 0.25, and for the first half of inOutQuad 2 *
    // 0.25^2 = 0.125.
    EXPECT_FLOAT_EQ(engine::easing::outQuad(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(engine::easing::inQuad(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(engine::easing::inOutQuad(0.25f), 0.125f);
    // The first bounce touches the target here: 7.5625 * t^2 with t = 1 / 2.75 gives 1, because
    // 2.75^2 = 7.5625.
    EXPECT_NEAR(engine::easing::outBounce(1 / 2.75f), 1.0f, 1e-5);
}

TEST_F(TransitionTest, ToReachesTargetsWithEasingAndCompletesOnce) {
    auto rect = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    int completed = 0;
    engine::transitions().to(rect, {.x = 100, .alpha = 0, .time = 1000, .easing = engine::easing::outQuad,
                                    .onComplete = [&] { ++completed; }});
    // Half the time is three quarters of the way with outQuad, so x is 0 + 0.75 * 100 = 75 and
    // alpha 1 - 0.75 = 0.25.
    advance(500);
    EXPECT_NEAR(rect->x(), 75, 1.0);
    EXPECT_NEAR(rect->alpha(), 0.25, 0.01);
    // Makes 1100 ms in all, past the 1000 ms end. The targets must then be hit exactly, and the
    // frames after the end must not call onComplete again.
    advance(600);
    EXPECT_FLOAT_EQ(rect->x(), 100);
    EXPECT_FLOAT_EQ(rect->alpha(), 0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TransitionTest, FromSetsGivenValuesAndReturnsToCurrentOnes) {
    auto rect = engine::Rect::create(engine::stage(), 50, 80, 10, 10);
    engine::transitions().from(rect, {.y = 0, .xScale = 2, .time = 300});
    // Checked before any time passes: from() writes the given values at once and keeps the old 80
    // and 1 as targets.
    EXPECT_FLOAT_EQ(rect->y(), 0);
    EXPECT_FLOAT_EQ(rect->xScale(), 2);
    advance(400);
    EXPECT_FLOAT_EQ(rect->y(), 80);
    EXPECT_FLOAT_EQ(rect->xScale(), 1);
}

TEST_F(TransitionTest, DelayHoldsTheStartValuesUntilItEnds) {
    auto rect = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    engine::transitions().moveTo(rect, 100, 0, {.time = 100, .delay = 500});
    rect->setX(20); // start values are taken when the delay ends
    // Still 50 ms inside the delay, so x is the 20 written after the call, neither the 0 it had at
    // the call nor anything nearer to 100.
    advance(450);
    EXPECT_FLOAT_EQ(rect->x(), 20);
    advance(700);
    EXPECT_FLOAT_EQ(rect->x(), 100);
}

TEST_F(TransitionTest, PauseAllHoldsOnlyRunningTransitionsAndLaterOnesRun) {
    auto held = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    auto later = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    engine::transitions().to(held, {.x = 100, .time = 1000});
    advance(500);
    const float heldX = held->x();
    engine::transitions().pauseAll();
    // Started after pauseAll(), so the pause does not hold it and it finishes well within the 1000
    // ms that follow.
    engine::transitions().to(later, {.x = 100, .time = 200});
    advance(1000);
    EXPECT_FLOAT_EQ(held->x(), heldX);
    EXPECT_FLOAT_EQ(later->x(), 100);
    engine::transitions().resumeAll();
    advance(250);
    // 250 of 1000 ms over 100 units is 25 at an even pace. The 1000 ms spent paused must not
    // count, or the object would already stand at 100.
    EXPECT_NEAR(held->x(), heldX + 25, 2);
    advance(400);
    EXPECT_FLOAT_EQ(held->x(), 100);
}

TEST_F(TransitionTest, CancelByObjectOrHandleStopsWithoutCompleting) {
    auto a = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    auto b = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    bool completed = false;
    // Both transitions set the same flag, so it stays false only if neither way of cancelling
    // completes its transition.
    auto handle = engine::transitions().to(a, {.x = 100, .time = 100, .onComplete = [&] { completed = true; }});
    engine::transitions().to(b, {.x = 100, .time = 100, .onComplete = [&] { completed = true; }});
    engine::transitions().cancel(handle);
    engine::transitions().cancel(b.get());
    advance(300);
    EXPECT_FALSE(completed);
    // No frame ran before the cancel, so 0 shows that cancelling leaves the object where it is
    // instead of moving it to its target.
    EXPECT_FLOAT_EQ(a->x(), 0);
    EXPECT_FLOAT_EQ(b->x(), 0);
    EXPECT_FALSE(handle.active());
}

// Running, held by a pause of all that nothing resumes, or still waiting for its delay: a removed
// object's transition ends at the next frame without completing, and nothing of it is kept.
TEST_F(TransitionTest, TransitionOfARemovedObjectEndsQuietly) {
    struct Case {
        const char* state;
        double delay;
        bool paused;
    };
    // The 5000 ms delay is far longer than the time each round lets pass, so the last case is
    // still waiting when its object is removed.
    const Case cases[] = {{"running", 0, false}, {"paused", 0, true}, {"waiting for its delay", 5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        auto rect = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
        bool completed = false;
        engine::transitions().to(
            rect, {.x = 100, .time = 100, .delay = c.delay, .onComplete = [&] { completed = true; }});
        // One frame gets the transition under way before it is paused or loses its object.
        step();
        if (c.paused) engine::transitions().pauseAll();
        rect->removeSelf();
        step();
        EXPECT_EQ(engine::transitions().activeCount(), 0u);
        advance(300);
        EXPECT_FALSE(completed);
        // Lifts the pause so that the next round starts with none in force.
        engine::transitions().resumeAll();
    }
}

TEST_F(TransitionTest, CornerOffsetsMoveWithTheEasingAndComeBackWithFrom) {
    auto image = engine::Rect::create(engine::stage(), 100, 100, 50, 50);
    // The values are x and y pairs for corners 1 to 4, so 10 is x1 and the seventh value, -10, is
    // x4.
    const engine::PathOffsets trapezoid{10, 0, 0, 0, 0, 0, -10, 0};
    engine::transitions().to(image, {.path = trapezoid, .time = 1000, .easing = engine::easing::outQuad});
    advance(500);
    // At half time outQuad gives 0.75, and 0.75 * 10 = 7.5. Offsets that start and end at 0 must
    // stay exactly 0.
    EXPECT_NEAR(image->pathOffsets().x1, 7.5f, 0.2f);
    EXPECT_NEAR(image->pathOffsets().x4, -7.5f, 0.2f);
    EXPECT_FLOAT_EQ(image->pathOffsets().y2, 0);
    advance(600);
    EXPECT_FLOAT_EQ(image->pathOffsets().x1, 10);
    // The all-zero offsets apply at once, and the way back leads to the 10 and -10 that the first
    // transition left behind.
    engine::transitions().from(image, {.path = engine::PathOffsets{}, .time = 200});
    EXPECT_FLOAT_EQ(image->pathOffsets().x1, 0);
    advance(300);
    EXPECT_FLOAT_EQ(image->pathOffsets().x4, -10);
}
