/*
 * Steps the visual effects frame by frame and compares positions, scales, sizes and alpha with
 * values worked out in the test. The expected values come from the engine's easing functions and,
 * for random effects, from a second generator with the same seed that replays the draws. Impact,
 * breath and bounce run as transitions, so the number of active ones tells whether something is
 * left over, while shake counts down its own frames. Flashes and fades put a rectangle on the
 * stage, which the tests pick up as the topmost object right after the call.
 */
#include "scene/vfx.hpp"

#include "engine/console.hpp"
#include "engine/display.hpp"
#include "engine/easing.hpp"
#include "engine/transition.hpp"
#include "engine/utility-kit.hpp"
#include "support/headless.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using testing_support::HeadlessTest;

namespace {

// The length of one step: 15 steps make 250 ms and 30 make 500 ms.
constexpr double frameMs = 1000.0 / 60;

// Names each case in the test output. GoogleTest accepts only letters, digits and underscores
// here, and the names must differ within a suite.
auto caseName = [](const auto& info) { return std::string(info.param.name); };

class VfxTest : public HeadlessTest {
protected:
    // With the default size the expected numbers are easy to check: 5 percent off a width of 100
    // is 95.
    std::shared_ptr<engine::Rect> rect(float x = 100, float y = 150, float w = 100, float h = 40) {
        return engine::Rect::create(engine::stage(), x, y, w, h);
    }
    // Counts whole lines that match exactly, over everything logged since the console was last
    // empty, so callers compare with a running total.
    long warnings() {
        const auto& lines = consoleLines();
        return std::count(lines.begin(), lines.end(), std::string("WARNING: Object not found"));
    }
    // The object last put on the stage.
    std::shared_ptr<engine::Rect> topOfStage() {
        // Null if the topmost object is not a rectangle. The stage must have at least one child,
        // and the call has to come before anything else is added.
        return std::dynamic_pointer_cast<engine::Rect>(engine::stage()->children().back());
    }
};

// ---- impact ---------------------------------------------------------------------------------------

struct ImpactCase {
    const char* name;
    float strength;
    double time;
    float rotation, scale; // at the call
};

class ImpactTest : public VfxTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactTest, TiltsAndEnlargesAtOnceThenBouncesBackToTheValuesAtTheCall) {
    const auto c = GetParam();
    auto object = rect(120, 80);
    object->setRotation(c.rotation);
    object->setScale(c.scale, c.scale);
    engine::seedRandom(4711);
    // Both generators start from the same seed, so the reference gives the number impact draws.
    // This holds only as long as the tilt is the first draw after seeding.
    engine::MersenneTwister reference(4711);

    ASSERT_TRUE(vfx::impact(object, c.strength, c.time));
    // The scale is divided by this: strength 0.25 gives 1 / 0.75, or 4/3, and a scale of 0.5
    // becomes 0.667.
    const float k = 1 - c.strength;
    // A draw of 1 gives 14 degrees and a draw of 30 gives -15. The tilt replaces the rotation at
    // the call instead of adding to it, as the case that starts at 30 degrees shows.
    const float tilt = static_cast<float>(15 - reference.randomInt(1, 30));
    EXPECT_FLOAT_EQ(object->rotation(), tilt);
    EXPECT_FLOAT_EQ(object->xScale(), c.scale / k);
    EXPECT_FLOAT_EQ(object->yScale(), c.scale / k);

    // Out-bounce easing part of the way through.
    const int frames = static_cast<int>(c.time / frameMs * 0.4);
    // For 800 ms this is 19 of 48 frames, so the curve is read at 19 x 16.67 / 800, about 0.4.
    step(frames);
    const float eased = engine::easing::outBounce(static_cast<float>(frames * frameMs / c.time));
    EXPECT_NEAR(object->rotation(), tilt + (c.rotation - tilt) * eased, 1e-3);
    EXPECT_NEAR(object->xScale(), c.scale / k + (c.scale - c.scale / k) * eased, 1e-4);

    advance(c.time);
    EXPECT_NEAR(object->rotation(), c.rotation, 1e-4);
    EXPECT_NEAR(object->xScale(), c.scale, 1e-5);
    EXPECT_NEAR(object->yScale(), c.scale, 1e-5);
    // Only rotation and scale may change; the position stays where it was.
    EXPECT_FLOAT_EQ(object->x(), 120);
    EXPECT_FLOAT_EQ(object->y(), 80);
    EXPECT_EQ(engine::transitions().activeCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Callers, ImpactTest,
                         ::testing::Values(ImpactCase{"Defaults", 0.25f, 250, 0, 1}, // 4/3 of the scale
                                           ImpactCase{"MenuTitle", 0.25f, 1500, 0, 1},
                                           ImpactCase{"StarsAndLostLives", 0.5f, 800, 0,
                                                      1}, // twice the scale
                                           ImpactCase{"TurnedAndShrunk", 0.25f, 250, 30, 0.5f}),
                         caseName);

TEST_F(VfxTest, ImpactTiltStaysBetweenMinusFifteenAndFourteenDegrees) {
    auto object = rect();
    engine::seedRandom(99);
    // Both start outside the possible range, so the first round replaces them.
    float lowest = 100, highest = -100;
    for (int i = 0; i < 600; ++i) {
        object->setRotation(0);
        // The tilt is set within the call, so it can be read without a step.
        vfx::impact(object);
        lowest = std::min(lowest, object->rotation());
        highest = std::max(highest, object->rotation());
        // The tilt is always a whole number of degrees.
        EXPECT_EQ(object->rotation(), std::round(object->rotation()));
    }
    EXPECT_EQ(lowest, -15);
    EXPECT_EQ(highest, 14);
}

TEST_F(VfxTest, ImpactDuringAnImpactReturnsToTheMomentaryValues) {
    auto object = rect();
    vfx::impact(object, 0.5f, 800);
    step(10);
    // Ten frames into 800 ms the object is still turned and enlarged. These values become the
    // target of the second impact, not the rotation 0 and scale 1 from before the first.
    const float rotation = object->rotation(), scale = object->xScale();
    // Without this the test would prove nothing if the first impact had already ended.
    ASSERT_NE(scale, 1);
    vfx::impact(object, 0.5f, 800);
    EXPECT_FLOAT_EQ(object->xScale(), scale / 0.5f);
    advance(800);
    EXPECT_NEAR(object->rotation(), rotation, 1e-4);
    EXPECT_NEAR(object->xScale(), scale, 1e-5);
    EXPECT_NEAR(object->yScale(), scale, 1e-5);
}

// ---- breath ---------------------------------------------------------------------------------------

struct BreathCase {
    const char* name;
    float strength;
    double time;
};

class BreathTest : public VfxTest, public ::testing::WithParamInterface<BreathCase> {};

TEST_P(BreathTest, SwingsBetweenNarrowTallAndWideLowWithoutEnd) {
    const auto c = GetParam();
    // Width and height change in opposite ways: at strength 0.05 the narrow end is 100 x 0.95 = 95
    // wide and 40 / 0.95 = 42.1 high, and the wide end the reverse.
    const float w = 100, h = 40, k = 1 - c.strength;
    auto object = rect(100, 150, w, h);
    ASSERT_TRUE(vfx::breath(object, c.strength, c.time));
    // Rounded rather than cut off, because 250 / 16.67 may come out just below 15 and would then
    // lose a frame.
    const int leg = static_cast<int>(std::lround(c.time / frameMs));
    auto eased = [&](int frames) {
        return engine::easing::inOutQuad(static_cast<float>(frames * frameMs / c.time));
    };

    step(leg / 2); // leg A, part of the way
    // The first leg starts from the object's own size; the later ones run between the two ends,
    // which is why the start value differs further down.
    EXPECT_NEAR(object->width(), w + (w * k - w) * eased(leg / 2), 1e-3);
    EXPECT_NEAR(object->height(), h + (h / k - h) * eased(leg / 2), 1e-3);
    step(leg - leg / 2);
    EXPECT_NEAR(object->width(), w * k, 1e-3);
    EXPECT_NEAR(object->height(), h / k, 1e-3);
    step(leg); // leg B
    EXPECT_NEAR(object->width(), w / k, 1e-3);
    EXPECT_NEAR(object->height(), h * k, 1e-3);
    step(leg / 4); // leg A again, from the wide end
    EXPECT_NEAR(object->width(), w / k + (w * k - w / k) * eased(leg / 4), 1e-3);
    step(leg - leg / 4);
    EXPECT_NEAR(object->width(), w * k, 1e-3);

    step(leg * 40); // an even number of legs later it is back at the narrow end
    EXPECT_NEAR(object->width(), w * k, 1e-3);
    EXPECT_NEAR(object->height(), h / k, 1e-3);
    // The endless swing must not pile up transitions, however many legs have passed.
    EXPECT_EQ(engine::transitions().activeCount(), 1u);
    EXPECT_FLOAT_EQ(object->x(), 100);
    EXPECT_FLOAT_EQ(object->y(), 150);
}

INSTANTIATE_TEST_SUITE_P(Callers, BreathTest,
                         ::testing::Values(BreathCase{"DefaultsAndDoubleScoreIcon", 0.05f, 250},
                                           BreathCase{"PlayButtonHintsBonusIcons", 0.05f, 800},
                                           BreathCase{"BombsAndBonusBoxes", 0.01f, 250}),
                         caseName);

TEST_F(VfxTest, BreathRunsWhileHidden) {
    auto object = rect();
    object->setVisible(false);
    vfx::breath(object);
    // 250 ms is the default length of a leg, so this is the narrow end, and another 250 ms lead to
    // the wide end at 100 / 0.95 = 105.26.
    advance(250);
    EXPECT_NEAR(object->width(), 95, 1e-3);
    advance(250);
    EXPECT_NEAR(object->width(), 100 / 0.95f, 1e-3);
}

TEST_F(VfxTest, BreathOfAGroupSwingsItsScales) {
    auto group = engine::Group::create(engine::stage());
    engine::Rect::create(group.get(), 0, 0, 50, 50);
    group->setScale(2, 2);
    vfx::breath(group, 0.05f, 800);
    advance(800);
    // The swing is relative to the scale at the call: from 2 it goes to 1.9 across and 2.105 down,
    // then the other way round.
    EXPECT_NEAR(group->xScale(), 2 * 0.95f, 1e-4);
    EXPECT_NEAR(group->yScale(), 2 / 0.95f, 1e-4);
    advance(800);
    EXPECT_NEAR(group->xScale(), 2 / 0.95f, 1e-4);
    EXPECT_NEAR(group->yScale(), 2 * 0.95f, 1e-4);
}

TEST_F(VfxTest, BreathEndsWhenTheObjectIsRemovedOrItsTransitionsCancelled) {
    auto removed = rect();
    auto cancelled = rect();
    vfx::breath(removed);
    vfx::breath(cancelled);
    // 300 ms is past the first leg of 250 ms, so both objects are stopped in the second one.
    advance(300);
    removed->removeSelf();
    engine::transitions().cancel(cancelled.get());
    // Cancelling leaves the object at the size it had at that moment; it does not go back to the
    // original width.
    const float width = cancelled->width();
    advance(1000);
    EXPECT_EQ(engine::transitions().activeCount(), 0u);
    EXPECT_FLOAT_EQ(cancelled->width(), width);
    // A running breath whose object goes away ends without the warning that a new call on such an
    // object gives.
    EXPECT_EQ(warnings(), 0);
}

// ---- the guard ------------------------------------------------------------------------------------

TEST_F(VfxTest, EffectsOnAMissingOrRemovedObjectWarnAndStartNothing) {
    // The lambdas leave out the optional arguments, so effects with different parameters fit into
    // one table.
    const std::pair<const char*, std::function<bool(const std::shared_ptr<engine::DisplayObject>&)>>
        effects[] = {
            {"breath", [](const auto& o) { return vfx::breath(o); }},
            {"impact", [](const auto& o) { return vfx::impact(o); }},
            {"shake", [](const auto& o) { return vfx::shake(o); }},
            {"bounce", [](const auto& o) { return vfx::bounce(o); }},
        };
    // The pointer still holds the object after its removal, so the loop covers both an object that
    // is off the stage and a null pointer.
    auto removed = rect(10, 20);
    removed->removeSelf();
    long expected = 0;
    for (const auto& [name, effect] : effects) {
        for (const auto& object :
             {std::shared_ptr<engine::DisplayObject>(removed), std::shared_ptr<engine::DisplayObject>()}) {
            EXPECT_FALSE(effect(object)) << name;
            // The console is not cleared in between, so the total grows by one with each call, up
            // to 8 for four effects and two objects.
            EXPECT_EQ(warnings(), ++expected) << name;
        }
        // Gives a transition or a frame listener the chance to act, if one had been started after
        // all.
        step(3);
        EXPECT_EQ(engine::transitions().activeCount(), 0u) << name;
        EXPECT_FLOAT_EQ(removed->x(), 10) << name;
        EXPECT_FLOAT_EQ(removed->y(), 20) << name;
        EXPECT_FLOAT_EQ(removed->xScale(), 1) << name;
        EXPECT_FLOAT_EQ(removed->rotation(), 0) << name;
        EXPECT_EQ(vfx::shakeFrames(*removed), 0) << name;
    }
}

// ---- shake ----------------------------------------------------------------------------------------

struct ShakeCase {
    const char* name;
    int frames, amplitude;
};

class ShakeTest : public VfxTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeTest, MovesOnOddCountsTakesBackOnEvenCountsAndDiesDown) {
    const auto c = GetParam();
    auto group = engine::Group::create(engine::stage());
    engine::Rect::create(group.get(), 0, 0, 80, 40);
    group->setPosition(200, 250);
    engine::seedRandom(1234);
    engine::MersenneTwister reference(1234);

    ASSERT_TRUE(vfx::shake(group, c.frames, c.amplitude));
    EXPECT_EQ(vfx::shakeFrames(*group), c.frames);
    // Divided as a double so that an odd amplitude keeps its half: 51 gives 25.5, not 25.
    const double half = c.amplitude / 2.0;
    double lastX = 0, lastY = 0;
    // Follows the count as the effect sees it in each frame. From 30 the first frame is even and
    // has nothing to take back; from 7 the first frame already moves.
    for (int count = c.frames; count >= 1; --count) {
        step();
        if (count % 2 == 1) {
            // With amplitude 128 a draw lies between -63 and 64 and is scaled by the count: at 29
            // the move is at most 18.56, at 1 at most 0.64. x must be drawn before y, or the
            // reference falls out of step with the effect.
            lastX = (reference.randomInt(1, c.amplitude) - half) * count / 100.0;
            lastY = (reference.randomInt(1, c.amplitude) - half) * count / 100.0;
            EXPECT_NEAR(group->x(), 200 + lastX, 1e-3) << "count " << count;
            EXPECT_NEAR(group->y(), 250 + lastY, 1e-3) << "count " << count;
            EXPECT_LE(std::abs(group->x() - 200), half * count / 100.0 + 1e-4);
        } else {
            // Each even count undoes the move of the count before, so the moves never add up.
            EXPECT_NEAR(group->x(), 200, 1e-3) << "count " << count;
            EXPECT_NEAR(group->y(), 250, 1e-3) << "count " << count;
        }
        EXPECT_EQ(vfx::shakeFrames(*group), count - 1);
    }
    // The last move is not taken back; it is at most amplitude / 200 on each axis.
    EXPECT_LE(std::abs(group->x() - 200), half / 100.0 + 1e-4);
    EXPECT_LE(std::abs(group->y() - 250), half / 100.0 + 1e-4);

    // The listener is gone: nothing moves the group any more.
    step();
    // A listener still running would shift the group away from this place or back to the old one.
    group->setPosition(10, 10);
    step(30);
    EXPECT_FLOAT_EQ(group->x(), 10);
    EXPECT_FLOAT_EQ(group->y(), 10);
}

INSTANTIATE_TEST_SUITE_P(Callers, ShakeTest,
                         ::testing::Values(ShakeCase{"Defaults", 30, 128}, ShakeCase{"Basket", 30, 50},
                                           ShakeCase{"OddFramesAndAmplitude", 7, 51}),
                         caseName);

TEST_F(VfxTest, ShakeOfTheStageRestoresItWithinTheLastMove) {
    // The effects take a shared pointer, and this gives one that shares ownership with the
    // existing one.
    auto stage = engine::stage()->shared_from_this();
    rect();
    vfx::shake(stage);
    bool moved = false;
    for (int i = 0; i < 30; ++i) {
        step();
        // The limit of 1 is above the 0.64 that the last move can reach, so this proves the stage
        // really shook earlier on.
        moved = moved || std::abs(stage->x()) > 1;
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(std::abs(stage->x()), 0.64 + 1e-4);
    EXPECT_LE(std::abs(stage->y()), 0.64 + 1e-4);
    EXPECT_EQ(vfx::shakeFrames(*stage), 0);
}

TEST_F(VfxTest, ASecondShakeAddsItsFramesAndBothListenersStepTheCount) {
    auto object = rect(100, 100);
    vfx::shake(object);
    step(10); // the step at count 21 moved the object
    EXPECT_EQ(vfx::shakeFrames(*object), 20);
    // Includes the move made at count 21, which has not been taken back yet.
    const float x = object->x(), y = object->y();
    vfx::shake(object);
    // The new frames are added to those left: 20 + 30 = 50.
    EXPECT_EQ(vfx::shakeFrames(*object), 50);
    step(); // counts 50 and 49: takes back nothing, then moves again
    EXPECT_EQ(vfx::shakeFrames(*object), 48);
    // Two listeners take two counts a frame, so 23 frames use up 46 of the 48.
    step(23);
    EXPECT_EQ(vfx::shakeFrames(*object), 2);
    step();
    EXPECT_EQ(vfx::shakeFrames(*object), 0);
    // Every move after the second start was taken back but the last, and the move made before it stays.
    const float restX = object->x(), restY = object->y();
    EXPECT_LE(std::abs(restX - x), 0.64 + 1e-4);
    EXPECT_LE(std::abs(restY - y), 0.64 + 1e-4);
    step(5);
    EXPECT_FLOAT_EQ(object->x(), restX);
}

TEST_F(VfxTest, SevenQuickShakesNeverCountPastOneHundredEighty) {
    auto object = rect();
    for (int i = 1; i <= 7; ++i) {
        vfx::shake(object);
        // The sixth call reaches the limit of 180; the seventh adds no frames, but it does add a
        // listener.
        EXPECT_EQ(vfx::shakeFrames(*object), std::min(180, 30 * i));
    }
    step(25); // seven listeners, seven steps a frame
    // 25 frames with seven steps each use 175 of the 180.
    EXPECT_EQ(vfx::shakeFrames(*object), 5);
    step();
    // Only 5 counts are left for seven listeners, and the count stops at 0 instead of going below
    // it.
    EXPECT_EQ(vfx::shakeFrames(*object), 0);
}

TEST_F(VfxTest, ShakeRunsThroughAPauseOfAllTransitions) {
    auto object = rect();
    vfx::shake(object);
    // Shake does not run as a transition, so pausing them all does not hold it back: after ten
    // frames the count has gone from 30 to 20.
    engine::transitions().pauseAll();
    step(10);
    EXPECT_EQ(vfx::shakeFrames(*object), 20);
}

TEST_F(VfxTest, ShakeStopsQuietlyWhenItsObjectIsRemovedOrDestroyed) {
    auto removed = rect();
    auto destroyed = rect();
    vfx::shake(removed);
    vfx::shake(destroyed);
    step(5);
    removed->removeSelf();
    destroyed->removeSelf();
    // Drops the test's own reference, while the other object stays held; the effect has to cope
    // with both.
    destroyed.reset();
    step(40);
    // The count stays at 30 - 5 = 25, as nothing steps it once the object has been removed.
    EXPECT_EQ(vfx::shakeFrames(*removed), 25);
    EXPECT_EQ(warnings(), 0);
}

// ---- screenFlash, fadeOut, fadeIn ------------------------------------------------------------------

class WideScreenVfxTest : public testing_support::AtWindowShape<VfxTest, 1920, 1080> {};

TEST_F(WideScreenVfxTest, ScreenFlashWithoutArgumentsIsAWhiteAdditiveFlashOverTheVisibleArea) {
    // Something to find on top again once the flash has gone.
    auto underneath = rect();
    vfx::screenFlash();
    auto flash = topOfStage();
    ASSERT_TRUE(flash);
    ASSERT_NE(flash, underneath);
    const engine::VisibleArea area = engine::display().visibleArea();
    ASSERT_GT(area.width(), 560); // wider than the content area
    auto bounds = flash->contentBounds();
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->xMin, area.left, 1e-3);
    EXPECT_NEAR(bounds->xMax, area.right, 1e-3);
    EXPECT_NEAR(bounds->yMin, area.top, 1e-3);
    EXPECT_NEAR(bounds->yMax, area.bottom, 1e-3);
    EXPECT_EQ(flash->fillColor(), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(flash->blendMode(), engine::BlendMode::add);
    EXPECT_FLOAT_EQ(flash->alpha(), 1);

    // Checks 29 of the 30 frames of the default 500 ms. At frame 15 half the time is over and the
    // out-quad curve is at 0.75, which leaves an alpha of 0.25.
    for (int frame = 1; frame < 30; ++frame) {
        step();
        const float t = static_cast<float>(frame * frameMs / 500);
        EXPECT_NEAR(flash->alpha(), 1 - engine::easing::outQuad(t), 1e-4) << "frame " << frame;
    }
    EXPECT_FALSE(flash->isRemoved());
    step(); // 500 ms
    EXPECT_TRUE(flash->isRemoved());
    EXPECT_EQ(topOfStage(), underneath);
}

TEST_F(VfxTest, ScreenFlashCountsColourComponentsAboveOneAsOne) {
    struct Case {
        engine::Color given, filled;
        engine::BlendMode blend;
    };
    // Values are cut off at 1, not divided by 255: 255 and 2 both become 1, while 0.25 stays as it
    // is. The alpha is treated the same way.
    const Case cases[] = {
        {{255, 0, 0, 0.5f}, {1, 0, 0, 0.5f}, engine::BlendMode::add}, // a lost life
        {{0, 255, 0, 0.5f}, {0, 1, 0, 0.5f}, engine::BlendMode::add}, // a bomb thrown away
        {{2, 0.25f, 1, 3}, {1, 0.25f, 1, 1}, engine::BlendMode::normal},
    };
    for (const auto& c : cases) {
        vfx::screenFlash(c.given, c.blend, 300);
        auto flash = topOfStage();
        EXPECT_EQ(flash->fillColor(), c.filled);
        EXPECT_EQ(flash->blendMode(), c.blend);
        advance(150);
        // The fade acts on the object's alpha, which starts at 1 whatever alpha the fill colour
        // has.
        EXPECT_NEAR(flash->alpha(), 1 - engine::easing::outQuad(0.5f), 1e-4);
        advance(150);
        EXPECT_TRUE(flash->isRemoved());
    }
}

TEST_F(VfxTest, ScreenFlashLiesAboveEverythingOnDisplayAtTheCall) {
    vfx::screenFlash();
    auto flash = topOfStage();
    auto later = rect();
    // An object added after the call lies directly above the flash and is not covered by it.
    ASSERT_EQ(engine::stage()->indexOf(flash.get()).value() + 1,
              engine::stage()->indexOf(later.get()).value());
    auto shown = engine::stage()->indexOf(engine::display().stage().sceneLayer().get());
    EXPECT_LT(shown.value(), engine::stage()->indexOf(flash.get()).value());
}

// A flash held by a pause of all transitions stays on the stage until removeScreenFlashes takes it,
// and only it: the veil of a fade stays.
TEST_F(VfxTest, RemovingTheFlashesTakesAHeldFlashAndNothingElse) {
    vfx::screenFlash();
    auto flash = topOfStage();
    vfx::fadeOut();
    // Picked up after the flash, because topOfStage sees only the object added last.
    auto veil = topOfStage();
    advance(100);
    engine::transitions().pauseAll();
    // Far longer than either effect takes, so without the pause both rectangles would be gone by
    // now.
    advance(1000);
    ASSERT_FALSE(flash->isRemoved());
    vfx::removeScreenFlashes();
    EXPECT_TRUE(flash->isRemoved());
    EXPECT_FALSE(veil->isRemoved());
    // Leaves the transitions running again, as they were before the test.
    engine::transitions().resumeAll();
}

TEST_F(VfxTest, FadesRunTheCallbackWhileTheVeilIsThereAndThenRemoveIt) {
    struct Case {
        bool fadeOut;
        double time, delay;
        float startAlpha, endAlpha;
    };
    // fadeIn is called below with its default time and delay, so the 500 and 1 of the last row
    // describe those defaults.
    const Case cases[] = {{true, 500, 0, 0, 1}, {true, 200, 100, 0, 1}, {false, 500, 1, 1, 0}};
    for (const auto& c : cases) {
        int calls = 0;
        std::shared_ptr<engine::Rect> veil;
        // Captures the veil by reference because it is known only after the call. The effect must
        // therefore not run the callback before it returns, or the pointer would still be null.
        auto callback = [&] {
            ++calls;
            EXPECT_FALSE(veil->isRemoved());
            EXPECT_NEAR(veil->alpha(), c.endAlpha, 1e-5);
        };
        const double start = rt().now();
        if (c.fadeOut)
            vfx::fadeOut(callback, c.time, c.delay);
        else
            vfx::fadeIn(callback);
        veil = topOfStage();
        EXPECT_EQ(veil->fillColor(), engine::colors::black);
        EXPECT_EQ(veil->blendMode(), engine::BlendMode::normal);
        EXPECT_FLOAT_EQ(veil->alpha(), c.startAlpha);
        // A delay shorter than a frame cannot be observed, so the 1 ms of fadeIn is passed over
        // here.
        if (c.delay >= frameMs) {
            advance(c.delay);
            EXPECT_FLOAT_EQ(veil->alpha(), c.startAlpha);
        }
        while (rt().now() < start + c.delay + c.time / 2)
            step();
        // Taken from the clock, since the loop stops at the first frame at or past the middle and
        // not exactly on it.
        const float t = static_cast<float>((rt().now() - start - c.delay) / c.time);
        EXPECT_NEAR(veil->alpha(), c.startAlpha + (c.endAlpha - c.startAlpha) * engine::easing::outQuad(t),
                    1e-4);
        // With half the time already gone, another full length is surely past the end.
        advance(c.time);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(veil->isRemoved());
    }
}

// The callback is optional, and the veil has to be removed without one too.
TEST_F(VfxTest, FadeOutWithoutCallbackRemovesItsVeil) {
    vfx::fadeOut();
    auto veil = topOfStage();
    advance(500);
    EXPECT_TRUE(veil->isRemoved());
}

// ---- bounce ---------------------------------------------------------------------------------------

TEST_F(VfxTest, BounceDropsFromAboveTheRestingPlaceAgainAndAgain) {
    auto object = rect(100, 200, 100, 40);
    ASSERT_TRUE(vfx::bounce(object));
    EXPECT_FLOAT_EQ(object->y(), 195); // 200 - width 100 x 0.05
    advance(250);
    // The drop is 5 units and lasts 500 ms, so after 250 ms the out-bounce curve is read at its
    // middle.
    const float halfway = 195 + 5 * engine::easing::outBounce(0.5f);
    EXPECT_NEAR(object->y(), halfway, 1e-3);
    // Seven whole rounds later the object is at the same point of its drop, which shows that each
    // round starts again from 195 and does not drift.
    advance(500 * 7);
    EXPECT_NEAR(object->y(), halfway, 1e-3);
    EXPECT_EQ(engine::transitions().activeCount(), 1u);
}

} // namespace
