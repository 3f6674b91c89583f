/*
 * Runs bonus boxes in a live engine and checks their picture, refusals, movement timer, taps and
 * fall under physics. The tests build boxes through the fixture's make(), which puts them in a
 * shifted layer, then drive time and input and read back the state. Box positions are in layer
 * coordinates, while taps and content bounds are in stage coordinates.
 */
#include "scene/game/lib/bonus-box.hpp"

#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/renderer.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>
#include <string>

using testing_support::GameTest;

namespace {

class BonusBoxTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A box at the default (200, 150) shows at 200 + 40 = 240 and 150 + 30 = 180 on the stage,
        // so a mix-up of the two coordinate systems fails the tests.
        layer = engine::Group::create(engine::display().stage().sceneLayer().get());
        layer->setPosition(40, 30);
    }
    std::shared_ptr<BonusBox> make(BonusBoxParams params = {}) {
        // BonusBox::create throws when either coordinate is missing, so just the gaps are filled:
        // a test that gives only y keeps x = 200.
        if (!params.x) params.x = 200;
        if (!params.y) params.y = 150;
        auto box = BonusBox::create(params);
        layer->insert(box);
        return box;
    }

    std::shared_ptr<engine::Group> layer;
};

// The picture is shown at exactly its box, whatever the box's shape: no fitting.
TEST_F(BonusBoxTest, PictureShowsAtExactlyItsBoxCentredOnTheBox) {
    struct Case {
        BonusBoxParams params;
        float shownWidth, shownHeight;
    };
    // Empty params give the default 64 x 64. The 30 x 90 and 120 x 40 rows could not both pass if
    // the picture kept one fixed proportion.
    const Case cases[] = {
        {{}, 64, 64},
        {{.width = 60, .height = 60}, 60, 60},
        {{.width = 30, .height = 90}, 30, 90},
        {{.width = 120, .height = 40}, 120, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shownWidth) + " x " + std::to_string(c.shownHeight));
        auto box = make(c.params);
        EXPECT_EQ(box->myName(), "bonusBox");
        EXPECT_EQ(box->x(), 200);
        EXPECT_EQ(box->y(), 150);
        ASSERT_EQ(box->numChildren(), 1u);
        const auto& picture = box->picture();
        EXPECT_EQ(box->child(0), picture);
        EXPECT_EQ(picture->path(), "scene/game/img/surprise_box.png");
        EXPECT_TRUE(picture->loaded());
        const auto bounds = picture->contentBounds();
        ASSERT_TRUE(bounds);
        EXPECT_FLOAT_EQ(bounds->width(), c.shownWidth);
        EXPECT_FLOAT_EQ(bounds->height(), c.shownHeight);
        EXPECT_FLOAT_EQ((bounds->xMin + bounds->xMax) / 2, 240);
        EXPECT_FLOAT_EQ((bounds->yMin + bounds->yMax) / 2, 180);
        EXPECT_TRUE(engine::physics().hasBody(*box));
        EXPECT_FALSE(box->hasTouchListeners());
        EXPECT_FALSE(box->hasTapListeners());
        box->removeSelf();
    }
    EXPECT_EQ(make({.name = "surprise"})->myName(), "surprise");
}

TEST_F(BonusBoxTest, MissingPositionAndMissingMovementCallbackAreRefused) {
    using testing::StrEq;
    using testing::ThrowsMessage;
    // Each entry lacks one coordinate, so having either x or y alone is not enough.
    for (const auto& params : {BonusBoxParams{.y = 1}, BonusBoxParams{.x = 1}}) {
        EXPECT_THAT([&] { BonusBox::create(params); },
                    ThrowsMessage<std::invalid_argument>(StrEq("No bonus box position (x, y) listed")));
    }
    auto box = make();
    EXPECT_THAT([&] { box->startMovement({}); },
                ThrowsMessage<std::invalid_argument>(StrEq("No callback function listed")));
}

TEST_F(BonusBoxTest, MovementTimerRunsAtItsIntervalHoldsOnStopAndEndsWithTheBox) {
    auto box = make({.movementTimerInterval = 50});
    int moves = 0;
    box->startMovement([&moves] { ++moves; });
    advance(500);
    EXPECT_EQ(moves, 10);
    box->stopMovement();
    advance(500);
    EXPECT_EQ(moves, 10);
    // This callback does nothing, yet moves climbs from 10 to 20: a restart goes on with the first
    // callback and ignores the new one.
    box->startMovement([] {});
    advance(500);
    EXPECT_EQ(moves, 20);
    // The local pointer still holds the box, so removal itself has to end the timer, not the
    // object's destruction.
    box->removeSelf();
    advance(500);
    EXPECT_EQ(moves, 20);
}

// The box takes no touch of its own; a tap handler that its owner adds gets the taps on its picture.
TEST_F(BonusBoxTest, TapsReachTheOwnersHandlerAndTouchesPassThrough) {
    int touchesBeneath = 0;
    auto beneath = engine::Rect::create(layer.get(), 200, 150, 300, 300);
    beneath->addTouchListener([&touchesBeneath](engine::TouchEvent&) {
        ++touchesBeneath;
        return true;
    });
    auto box = make({.width = 60, .height = 60});
    int taps = 0;
    box->addTapListener([&taps](engine::TapEvent&) {
        ++taps;
        return true;
    });

    struct Case {
        float x, y;
        bool onBox;
    };
    // The 60 x 60 box covers 210 to 270 across and 150 to 210 down, so x = 275 and y = 215 each
    // miss by 5.
    const Case cases[] = {
        {240, 180, true}, {215, 155, true}, {268, 208, true}, {275, 180, false}, {240, 215, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const int before = taps;
        tap(c.x, c.y);
        EXPECT_EQ(taps, before + (c.onBox ? 1 : 0));
    }
    // Five taps with a press and a release each make 10 touches, including those where the box
    // took the tap.
    EXPECT_EQ(touchesBeneath, 2 * 5) << "every touch phase went on beneath";

    engine::physics().start();
    // Without gravity the running simulation leaves the box in place, so only the drag could
    // change its x.
    engine::physics().setGravity(0, 0);
    drag(240, 180, 340, 180, 300);
    EXPECT_NEAR(box->x(), 200, 0.5f) << "not dragged";
}

// The box falls through another piece (category 1) onto a belt-like floor (category 2) that does not
// bounce, and comes back up at about 0.3 of its impact speed.
TEST_F(BonusBoxTest, BoxPassesOtherPiecesAndBouncesOffTheFloorAtThreeTenthsOfItsImpactSpeed) {
    auto piece = engine::Rect::create(layer.get(), 200, 200, 400, 20);
    engine::physics().addBody(*piece, {.type = engine::BodyType::staticBody, .bounce = 0, .categoryBits = 1});
    auto floor = engine::Rect::create(layer.get(), 200, 300, 400, 20);
    engine::physics().addBody(*floor, {.type = engine::BodyType::staticBody, .bounce = 0, .categoryBits = 2});
    // The floor's top edge is at 300 - 10 = 290, so a box 40 high rests at y = 270; on the other
    // piece it would stop at 190 - 20 = 170.
    auto box = make({.y = 100, .width = 40, .height = 40});
    engine::physics().start();
    float impact = 0, rebound = 0, lowest = 0;
    for (int frame = 0; frame < 120; ++frame) {
        step();
        const float vy = engine::physics().getLinearVelocity(*box).y;
        impact = std::max(impact, vy);
        // y grows downwards, so a negative velocity counts as rebound, and only once the box has
        // been falling.
        if (impact > 0 && vy < 0) rebound = std::max(rebound, -vy);
        lowest = std::max(lowest, box->y());
    }
    EXPECT_NEAR(lowest, 270, 2) << "rests on the floor, not on the other piece";
    ASSERT_GT(impact, 100);
    EXPECT_NEAR(rebound / impact, 0.3f, 0.06f);
}

// For a person to look at: the box at the size the play screen drops it, and smaller.
TEST_F(BonusBoxTest, Screenshot) {
    auto backdrop = engine::Rect::create(layer.get(), 200, 130, 480, 320);
    backdrop->setFillColor({0.957f, 0.922f, 0.867f, 1});
    make({.x = 60, .y = 60, .width = 60, .height = 60});
    make({.x = 140, .y = 60, .width = 40, .height = 40});
    make({.x = 220, .y = 60});
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / "bonus-box.png"));
}

} // namespace
