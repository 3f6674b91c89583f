/*
 * Drives a carousel of bonus pictures through its life: building, rolling, stopping by tap or by
 * timer, reporting a result, and removal. The fixture's build() puts a carousel on the stage, and
 * its callback appends each reported type with the engine time to results, which the tests compare
 * with the picture in the centre slot. A picture keeps its place in the list while its slot
 * changes, so tests name pictures by list position. Starting order and stopping time depend on the
 * device clock, which some tests set to make them repeatable.
 */
#include "scene/game/lib/bonus-carousel.hpp"

#include "config/game-config.hpp"
#include "engine/device.hpp"
#include "engine/input.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/timer.hpp"
#include "engine/transition.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Serves as the tolerance for times read from results, since a timer that falls due between two
// frames is noticed up to one frame late.
constexpr double frameMs = 1000.0 / 60.0;
constexpr int rotationTime = 150; // as on the play screen: 9 frames a step
constexpr float width = 270, height = 70, verticalOffset = 70;
constexpr float centreX = 240, centreY = 160;

class BonusCarouselTest : public testing_support::GameTest {
protected:
    // The callback writes into the fixture, so results from several carousels built in one test
    // pile up in the same list unless the test clears it.
    std::shared_ptr<BonusCarousel> build(bool showBonusLife = false, int rotation = rotationTime) {
        auto carousel = BonusCarousel::create({.rotationTime = rotation,
                                               .imageWidth = width,
                                               .imageHeight = height,
                                               .verticalOffset = verticalOffset,
                                               .callback =
                                                   [this](const std::string& type) {
                                                       results.push_back({type, rt().now()});
                                                   },
                                               .showBonusLife = showBonusLife});
        engine::stage()->insert(carousel);
        return carousel;
    }

    // List positions (from 1) of the pictures in the centre slot.
    static std::vector<int> inCentre(const BonusCarousel& carousel) {
        // A list, not a single number, lets a test notice an empty centre or two pictures sharing
        // it. Subtract 1 from a position before indexing pictures().
        std::vector<int> positions;
        for (std::size_t i = 0; i < carousel.pictures().size(); ++i)
            if (carousel.pictures()[i].slot == BonusCarousel::Slot::centre)
                positions.push_back(static_cast<int>(i) + 1);
        return positions;
    }

    static std::vector<std::string> order(const std::vector<BonusPicture>& list) {
        std::vector<std::string> types;
        for (const auto& entry : list)
            types.push_back(entry.bonusType);
        return types;
    }

    // Reads the order a carousel really uses, for comparison with the plain list handled by the
    // other overload.
    static std::vector<std::string> order(const BonusCarousel& carousel) {
        std::vector<std::string> types;
        for (const auto& picture : carousel.pictures())
            types.push_back(picture.bonusType);
        return types;
    }

    struct Result {
        std::string type;
        double atMs;
    };
    std::vector<Result> results;
};

void expectOffsets(const engine::DisplayObject& image, const engine::PathOffsets& expected,
                   const char* where) {
    const auto& got = image.pathOffsets();
    const float gotValues[] = {got.x1, got.y1, got.x2, got.y2, got.x3, got.y3, got.x4, got.y4};
    const float expectedValues[] = {expected.x1, expected.y1, expected.x2, expected.y2,
                                    expected.x3, expected.y3, expected.x4, expected.y4};
    // Comparing all eight values also catches a y offset that should have stayed 0, since the
    // expected offsets leave every y at its default.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(gotValues[i], expectedValues[i], 1e-3) << where << ", value " << i;
}

// Corner order of PathOffsets: top left, bottom left, bottom right, top right.
constexpr engine::PathOffsets topOffsets{.x1 = 30, .x2 = 10, .x3 = -10, .x4 = -30};
// The mirror of topOffsets: on a picture 270 wide the upper edge grows to 330 and the lower one to
// 290, while the top slot has 210 above and 250 below. Both pictures thus narrow away from the
// centre, like the faces of a drum.
constexpr engine::PathOffsets bottomOffsets{.x1 = -30, .x2 = -10, .x3 = 10, .x4 = 30};

TEST_F(BonusCarouselTest, LifePictureTakesPartOnlyWhenAsked) {
    // The run without the life picture comes first, so the console is checked for 0 messages
    // before the second run can write its one.
    for (const bool withLife : {false, true}) {
        auto carousel = build(withLife);
        EXPECT_EQ(carousel->pictures().size(), withLife ? 5u : 4u);
        // The life picture is expected last in the list, behind the shuffled ones.
        EXPECT_EQ(carousel->pictures().back().bonusType == "additionalLife", withLife);
        const auto& lines = consoleLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bonus Carousel WITH bonus life"), withLife ? 1 : 0);
        carousel->removeSelf();
    }
}

TEST_F(BonusCarouselTest, BuiltInItsStartingSlots) {
    auto carousel = build(true);
    const auto& pictures = carousel->pictures();
    struct Expected {
        BonusCarousel::Slot slot;
        float x, y, alpha;
        engine::PathOffsets offsets;
    };
    // Rows follow list position, and the loop below indexes them by the number of pictures, so a
    // sixth picture would need a sixth row.
    const Expected expected[] = {
        {BonusCarousel::Slot::centre, centreX, centreY, 1, {}},
        {BonusCarousel::Slot::top, centreX, centreY - verticalOffset, 1, topOffsets},
        {BonusCarousel::Slot::bottom, centreX, centreY + verticalOffset, 1, bottomOffsets},
        {BonusCarousel::Slot::firstHidden, 0, 0, 0, {}},
        {BonusCarousel::Slot::secondHidden, 0, 0, 0, {}},
    };
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto& image = *pictures[i].image;
        EXPECT_EQ(pictures[i].slot, expected[i].slot) << i;
        EXPECT_EQ(image.x(), expected[i].x) << i;
        EXPECT_EQ(image.y(), expected[i].y) << i;
        EXPECT_EQ(image.alpha(), expected[i].alpha) << i;
        EXPECT_EQ(image.width(), width) << i; // full size in every slot at building
        EXPECT_EQ(image.height(), height) << i;
        // Hidden pictures count as visible too: at building they are concealed by alpha 0, not by
        // the visibility flag.
        EXPECT_TRUE(image.isVisible()) << i;
        EXPECT_TRUE(pictures[i].image->loaded()) << pictures[i].image->path();
        expectOffsets(image, expected[i].offsets, "at building");
    }
    // Were the drum running, 2000 ms would hold 13 steps of 150 ms.
    advance(2000);
    EXPECT_EQ(pictures[1].slot, BonusCarousel::Slot::top) << "nothing moves before start";
}

TEST_F(BonusCarouselTest, CentreSlotTakesPicturesInDrumOrder) {
    // Each step moves top to centre, centre to bottom, bottom into hiding, and the picture hidden
    // longest to the top. With four pictures, 2 goes to the centre first, then 4 from hiding, then
    // 3, which left the bottom on the first step. With five, 5 waits in the second hidden slot and
    // so comes before 4.
    const std::vector<std::pair<bool, std::vector<int>>> cases = {
        {false, {1, 2, 4, 3, 1, 2, 4}},
        {true, {1, 2, 5, 4, 3, 1, 2}},
    };
    for (const auto& [withLife, sequence] : cases) {
        auto carousel = build(withLife);
        carousel->start();
        std::vector<int> seen;
        // Seven steps take 7 * 150 = 1050 ms, well before the earliest stop at 2000 ms, so the
        // drum can't stop during the count.
        for (std::size_t tick = 0; tick < sequence.size(); ++tick) {
            const auto centre = inCentre(*carousel);
            ASSERT_EQ(centre.size(), 1u);
            seen.push_back(centre.front());
            advance(rotationTime);
        }
        EXPECT_EQ(seen, sequence) << (withLife ? "with life" : "four pictures");
        carousel->removeSelf();
    }
}

TEST_F(BonusCarouselTest, MovesReachTheirSlotsAsTrapezoids) {
    // A slow drum (a step every 1000 ms, stopping at 2000 ms at the earliest) leaves room to look at
    // one step's moves.
    auto carousel = build(false, 1000);
    const auto& pictures = carousel->pictures();
    carousel->start();
    advance(1000); // the first step: 2 goes to the centre, 1 down, 3 fades out, 4 comes in at the top
    // Children are drawn in index order, so the last index is the front.
    EXPECT_EQ(carousel->numChildren() - 1, *carousel->indexOf(pictures[1].image.get()))
        << "the picture moving into the centre is in front";

    // A move lasts half a step, here 500 ms, so 150 ms is 0.3 of it. The offset 30 has shrunk to
    // 30 * 0.7 = 21, and y is 160 - 70 * 0.7 = 111.
    advance(150); // 0.3 of the way into the centre, at an even pace
    expectOffsets(*pictures[1].image, {.x1 = 21, .x2 = 7, .x3 = -7, .x4 = -21},
                  "0.3 of the way to the centre");
    EXPECT_FLOAT_EQ(pictures[1].image->y(), centreY - verticalOffset * 0.7f);
    advance(100); // halfway into the centre
    expectOffsets(*pictures[1].image, {.x1 = 15, .x2 = 5, .x3 = -5, .x4 = -15}, "halfway to the centre");
    EXPECT_FLOAT_EQ(pictures[1].image->y(), centreY - verticalOffset / 2);

    engine::transitions().pauseAll(); // the game's pause holds the running moves, corner offsets included
    // The 300 ms spent paused must not count towards the move. The clock still stays below the
    // second step: 1000 + 150 + 100 + 300 + 250 = 1800 ms.
    advance(300);
    expectOffsets(*pictures[1].image, {.x1 = 15, .x2 = 5, .x3 = -5, .x4 = -15}, "held by the pause");
    engine::transitions().resumeAll();
    // Completes the 500 ms move: 150 + 100 + 250.
    advance(250);

    const auto& centre = *pictures[1].image;
    EXPECT_FLOAT_EQ(centre.x(), centreX);
    EXPECT_FLOAT_EQ(centre.y(), centreY);
    EXPECT_FLOAT_EQ(centre.width(), width);
    EXPECT_FLOAT_EQ(centre.height(), height);
    expectOffsets(centre, {}, "in the centre");

    const auto& bottom = *pictures[0].image;
    EXPECT_FLOAT_EQ(bottom.y(), centreY + verticalOffset);
    // Pictures start at full size in every slot but shrink to three quarters when they move to an
    // outer one: 270 becomes 202.5.
    EXPECT_FLOAT_EQ(bottom.width(), width * 0.75f);
    EXPECT_FLOAT_EQ(bottom.height(), height * 0.75f);
    expectOffsets(bottom, bottomOffsets, "in the bottom slot");

    EXPECT_FLOAT_EQ(pictures[2].image->alpha(), 0);
    EXPECT_FLOAT_EQ(pictures[2].image->y(), centreY + verticalOffset) << "fades out where it is";

    const auto& top = *pictures[3].image;
    EXPECT_FLOAT_EQ(top.y(), centreY - verticalOffset);
    EXPECT_FLOAT_EQ(top.width(), width * 0.75f);
    EXPECT_FLOAT_EQ(top.height(), height * 0.75f);
    expectOffsets(top, topOffsets, "in the top slot");
    // The fade-in takes a whole step, twice as long as the move, so the picture is already in
    // place while still half transparent.
    EXPECT_NEAR(top.alpha(), 0.5, 1e-3) << "500 ms of its 1000 ms fade-in have run";
}

TEST_F(BonusCarouselTest, TapStopsAtOnceAndReportsTheCentrePictureASecondLater) {
    // Beneath the carousel, where the belt and its pieces lie on the play screen.
    auto beneath = engine::Rect::create(engine::stage(), centreX, centreY, 480, 320);
    int tapsBeneath = 0;
    beneath->addTapListener([&tapsBeneath](engine::TapEvent&) { return ++tapsBeneath, true; });
    auto carousel = build();
    carousel->start();
    // Steps at 150, 300 and 450 ms have run, so by the order 1, 2, 4, 3 the third picture in the
    // list holds the centre.
    advance(500);
    const auto centre = inCentre(*carousel);
    ASSERT_EQ(centre.size(), 1u);
    // This must stay a reference into the carousel's own list: the visibility check below
    // recognises the winner by address, and a copy would match no picture.
    const auto& winner = carousel->pictures()[static_cast<std::size_t>(centre.front() - 1)];
    const double tapMs = rt().now();
    tap(centreX, centreY);
    EXPECT_FALSE(carousel->isRolling());
    for (const auto& picture : carousel->pictures())
        EXPECT_EQ(picture.image->isVisible(), &picture == &winner) << picture.bonusType;
    // The winner pops: the impact effect of strength 0.25 starts it at 1 / 0.75 of its scale and bounces
    // it back over the second before the result.
    EXPECT_NEAR(winner.image->xScale(), 1 / 0.75f, 1e-3);
    EXPECT_NEAR(winner.image->yScale(), 1 / 0.75f, 1e-3);

    // The second tap must neither reach the rectangle beneath nor lead to a second result; the
    // size check on results below covers the latter.
    tap(centreX, centreY); // after the stop: nothing
    EXPECT_EQ(tapsBeneath, 0) << "a tap on the carousel goes no further";
    advance(500);
    EXPECT_GT(winner.image->xScale(), 1.01f) << "still popping halfway to the result";
    // Brings the time since the tap to 5000 ms, past both the result at 1000 ms and the latest
    // possible stop, 2500 ms after start.
    advance(4500); // the stop timer fires meanwhile: nothing
    EXPECT_FLOAT_EQ(winner.image->xScale(), 1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, winner.bonusType);
    EXPECT_NEAR(results[0].atMs - tapMs, 1000, frameMs);
    EXPECT_EQ(inCentre(*carousel), centre);
}

TEST_F(BonusCarouselTest, TapOnAHiddenSlotGoesOnRolling) {
    auto carousel = build();
    carousel->start();
    // The hidden picture is 270 x 70 around (0, 0), so it reaches 135 to the right and 35 down,
    // and a tap at (20, 10) falls within it.
    step();
    // The two hidden pictures wait, transparent, around the content origin in the top left corner.
    tap(20, 10);
    EXPECT_TRUE(carousel->isRolling());
    // Still far below the earliest timed stop at 2000 ms, so only the tap could end the rolling
    // here.
    advance(500);
    tap(20, 10);
    EXPECT_TRUE(carousel->isRolling());
    tap(centreX, centreY);
    EXPECT_FALSE(carousel->isRolling());
}

TEST_F(BonusCarouselTest, WithoutTapStopsAtTheDrawnTime) {
    for (const std::int64_t seconds : {1700000000LL, 1700000001LL, 1700000002LL, 1700000003LL}) {
        // The fixture keeps results from the previous round, and the check for exactly one result
        // would fail on the second round without this.
        results.clear();
        engine::device().setCurrentTimeSeconds(seconds);
        // Repeats the draw the carousel is expected to make: the first number from a generator
        // seeded with the clock's second. The clock must therefore be set before start().
        const int stopMs = engine::MersenneTwister(static_cast<std::uint32_t>(seconds)).randomInt(2000, 2500);
        auto carousel = build();
        const double startMs = rt().now();
        carousel->start();
        // Longer than the latest result, which comes at 2500 + 1000 = 3500 ms.
        advance(4000);
        ASSERT_EQ(results.size(), 1u) << seconds;
        const double after = results[0].atMs - startMs;
        EXPECT_GE(after, 3000);
        EXPECT_LE(after, 3500 + frameMs);
        EXPECT_NEAR(after, stopMs + 1000, frameMs) << seconds;
        carousel->removeSelf();
    }
}

TEST_F(BonusCarouselTest, TestBonusModeOverridesTheResultButNotTheWinner) {
    gameConfig().debugSettings.testBonusMode = "frenzy";
    auto carousel = build();
    carousel->start();
    // Rolls on until another picture is in the centre; with "frenzy" there, the override and the
    // true winner would give the same result and prove nothing.
    while (carousel->pictures()[static_cast<std::size_t>(inCentre(*carousel).front() - 1)].bonusType ==
           "frenzy")
        advance(rotationTime);
    // Taken before stop(), so the checks below are made on the picture that was in the centre at
    // that moment.
    const auto winner = carousel->pictures()[static_cast<std::size_t>(inCentre(*carousel).front() - 1)];
    carousel->stop();
    advance(1000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, "frenzy");
    EXPECT_TRUE(winner.image->isVisible());
    EXPECT_EQ(winner.image->myName(), winner.bonusType);
}

TEST_F(BonusCarouselTest, SpeedUpIsRedInEverySlot) {
    auto carousel = build(true);
    carousel->start();
    std::vector<BonusCarousel::Slot> slotsSeen;
    // Five pictures in five slots mean that five steps take the red picture through each slot
    // once. They last 750 ms, so the drum is still rolling.
    for (int tick = 0; tick < 5; ++tick) {
        for (const auto& picture : carousel->pictures()) {
            const bool speedUp = picture.bonusType == "speedUp";
            const auto& colour = picture.image->fillColor();
            EXPECT_EQ(colour.r, 1) << picture.bonusType;
            EXPECT_EQ(colour.g, speedUp ? 0 : 1) << picture.bonusType;
            EXPECT_EQ(colour.b, speedUp ? 0 : 1) << picture.bonusType;
            if (speedUp) slotsSeen.push_back(picture.slot);
        }
        advance(rotationTime);
    }
    // std::unique drops only neighbouring duplicates, so the slots have to be sorted before the
    // distinct ones are counted.
    std::sort(slotsSeen.begin(), slotsSeen.end());
    EXPECT_EQ(std::unique(slotsSeen.begin(), slotsSeen.end()) - slotsSeen.begin(), 5);
}

TEST_F(BonusCarouselTest, EachCarouselShufflesTheOrderTheLastOneLeft) {
    // A clock second whose shuffle moves something, so that shuffling twice differs from once.
    std::int64_t seconds = 1700000000;
    for (;; ++seconds) {
        engine::device().setCurrentTimeSeconds(seconds);
        // A copy, so trying out seconds leaves the shared list as it is.
        auto probe = BonusCarousel::bonusPictures();
        shuffleTable(&probe);
        if (order(probe) != order(BonusCarousel::bonusPictures())) break;
    }
    auto expected = BonusCarousel::bonusPictures();
    engine::device().setCurrentTimeSeconds(seconds);
    shuffleTable(&expected);
    // The clock is set to the same second before each shuffle, the test's and the carousel's, so
    // that both make the same moves.
    engine::device().setCurrentTimeSeconds(seconds);
    auto first = build();
    EXPECT_EQ(order(*first), order(expected));

    engine::device().setCurrentTimeSeconds(seconds);
    // Shuffles the already shuffled copy again, as the second carousel should do with the shared
    // list. Starting afresh would give the first order once more.
    shuffleTable(&expected);
    engine::device().setCurrentTimeSeconds(seconds);
    auto second = build();
    EXPECT_EQ(order(*second), order(expected));
    // Follows from the choice of second: a rearrangement that changes the order once can't give
    // that same order when applied to its own result.
    EXPECT_NE(order(*second), order(*first));
    EXPECT_EQ(order(BonusCarousel::bonusPictures()), order(*second));
}

TEST_F(BonusCarouselTest, RefusesMissingCallbackAndMissingList) {
    using testing::StrEq;
    using testing::ThrowsMessage;
    // Sizes alone are not enough: without a callback nobody could receive the result, and the
    // carousel is refused at creation.
    EXPECT_THAT([] { BonusCarousel::create({.imageWidth = width}); },
                ThrowsMessage<std::invalid_argument>(StrEq("No bonus carousel params available")));
    EXPECT_THAT([] { shuffleTable(nullptr); },
                ThrowsMessage<std::invalid_argument>(StrEq("shuffleTable() expected a table, got nil")));
}

TEST_F(BonusCarouselTest, TapBeforeStartDoesNothing) {
    auto carousel = build();
    tap(centreX, centreY);
    advance(5000);
    EXPECT_TRUE(results.empty());
    // The earlier tap must not use the carousel up: it can still be started and rolls.
    carousel->start();
    EXPECT_TRUE(carousel->isRolling());
}

TEST_F(BonusCarouselTest, RemovalCancelsEverythingAndReportsNothing) {
    const auto timersBefore = engine::timers().activeCount();
    // A negative value stands for never stopping; 500 ms lies halfway through the 1000 ms between
    // the stop and its callback.
    for (const double removeAfterStopMs :
         {-1.0, 500.0}) { // while rolling; after the stop, before the callback
        auto carousel = build();
        carousel->start();
        advance(300);
        if (removeAfterStopMs >= 0) {
            carousel->stop();
            advance(removeAfterStopMs);
        }
        carousel->removeSelf();
        // Checked while the local pointer still holds the carousel, so removal itself must cancel
        // the timers, and at once rather than when they next fall due.
        EXPECT_EQ(engine::timers().activeCount(), timersBefore);
        // Long enough for a timed stop and its result, at most 3500 ms after start, to show up if
        // anything were left running.
        advance(5000);
        EXPECT_TRUE(results.empty());
    }
}

TEST_F(BonusCarouselTest, ScreenshotMidRoll) {
    auto backdrop = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    backdrop->setFillColor({0.12f, 0.14f, 0.19f, 1});
    auto carousel = build(true);
    carousel->start();
    // Three steps and a quarter, 487.5 ms, catch the pictures halfway through a move, as a move
    // takes half a step.
    advance(rotationTime * 3 + rotationTime / 4.0);
    engine::renderer().screenshot(testing_support::outputDir() / "bonus-carousel.png");
}

} // namespace
