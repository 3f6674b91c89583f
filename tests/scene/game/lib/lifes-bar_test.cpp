/*
 * Checks the row of life icons: their sizes and places, the count of lives, the red tint of lost
 * ones and the bounce that goes with it. Two parameterised suites run tables of cases, one for the
 * layout and one for sequences of lost and regained lives; single tests cover default amounts, the
 * end of the bounce and a screenshot. The cases read the state of the icons right after a change,
 * while the printed "Lost life" lines are counted from the console output.
 */
#include "scene/game/lib/lifes-bar.hpp"

#include "engine/renderer.hpp"
#include "engine/utility-kit.hpp"
#include "support/game-test.hpp"

#include <algorithm>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

constexpr engine::Color untinted{1, 1, 1, 1};

class LifesBarTest : public GameTest {
protected:
    std::shared_ptr<LifesBar> make(const LifesBarParams& params = {}) {
        auto bar = LifesBar::create(params);
        engine::stage()->insert(bar);
        return bar;
    }
    // Counts over the whole console output so far, so callers compare the numbers before and after
    // a change.
    long lostLifeLines() {
        const auto& lines = consoleLines();
        return std::count(lines.begin(), lines.end(), std::string("Lost life"));
    }
    // The tint of each icon, left to right, as 'R' (red) or '.' (untinted).
    static std::string tints(const LifesBar& bar) {
        std::string out;
        for (const auto& icon : bar.lifeIcons())
            out += icon->fillColor() == engine::colors::red ? 'R' : icon->fillColor() == untinted ? '.' : '?';
        return out;
    }
};

// The lists hold one value per icon from left to right. The centres are relative to the bar, whose
// own x and y do not enter into them.
struct LayoutCase {
    const char* name;
    LifesBarParams params;
    std::vector<float> widths, heights, centres;
};

class LifesBarLayoutTest : public LifesBarTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LifesBarLayoutTest, IconsShrinkToSevenAndEightTenthsAndSpaceByHalfTheirWidth) {
    const auto& c = GetParam();
    auto bar = make(c.params);
    EXPECT_EQ(bar->x(), c.params.x);
    EXPECT_EQ(bar->y(), c.params.y);
    EXPECT_EQ(bar->count(), c.params.max);
    EXPECT_TRUE(bar->hasAllLifes());
    // ASSERT, because the loop indexes the icons by the number of expected widths.
    ASSERT_EQ(bar->lifeIcons().size(), c.widths.size());
    ASSERT_EQ(bar->numChildren(), c.widths.size());
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
        const auto& icon = bar->lifeIcons()[i];
        SCOPED_TRACE("icon " + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(icon->width(), c.widths[i]);
        EXPECT_FLOAT_EQ(icon->height(), c.heights[i]);
        EXPECT_FLOAT_EQ(icon->x(), c.centres[i]);
        EXPECT_FLOAT_EQ(icon->y(), 0);
        EXPECT_TRUE(icon->hasFillImage());
        EXPECT_EQ(icon->fillImagePath(), "scene/game/img/cross.png");
        EXPECT_EQ(icon->fillColor(), untinted);
    }
}

// The first two icons are scaled to 0.7 and 0.8 of the given size, the others keep it. The centre
// of icon i, from 0, is i * (spacing + half its own width): with spacing 12 and width 30 that
// gives 1 * (12 + 12) = 24 and 2 * (12 + 15) = 54. FiveWideIcons shows that icons after the third
// follow the same rule. The case names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Params, LifesBarLayoutTest,
    ::testing::Values(LayoutCase{"PlayScreen",
                                 {.x = 20, .y = 15, .spacing = 12, .width = 30, .height = 30},
                                 {21, 24, 30},
                                 {21, 24, 30},
                                 {0, 24, 54}},
                      LayoutCase{"Defaults", {}, {22.4f, 25.6f, 32}, {22.4f, 25.6f, 32}, {0, 32.8f, 72}},
                      LayoutCase{"FiveWideIcons",
                                 {.max = 5, .spacing = 4, .width = 20, .height = 10},
                                 {14, 16, 20, 20, 20},
                                 {7, 8, 10, 10, 10},
                                 {0, 12, 28, 42, 56}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LivesCase {
    const char* name;
    std::vector<int> changes; // negative: removeLife(-n); positive: addLife(n); after building with 3
    int count;
    std::string tints; // after the last change
    long lastLines;    // "Lost life" lines printed by the last change
    bool hasLifes, hasAllLifes;
};

class LifesBarLivesTest : public LifesBarTest, public ::testing::WithParamInterface<LivesCase> {};

TEST_P(LifesBarLivesTest, TintsTheLostOnesRedFromTheLeftAndPrintsOneLinePerLostLife) {
    const auto& c = GetParam();
    auto bar = make({.spacing = 12, .width = 30, .height = 30});
    long before = 0;
    for (int change : c.changes) {
        // Taken anew before each change, so that after the loop the difference covers the last
        // change alone.
        before = lostLifeLines();
        if (change < 0)
            bar->removeLife(-change);
        else
            bar->addLife(change);
    }
    EXPECT_EQ(bar->count(), c.count);
    EXPECT_EQ(tints(*bar), c.tints);
    EXPECT_EQ(lostLifeLines() - before, c.lastLines);
    EXPECT_EQ(bar->hasLifes(), c.hasLifes);
    EXPECT_EQ(bar->hasAllLifes(), c.hasAllLifes);
    // A fresh impact on each red icon: its scales start at 1 / (1 - 0.5).
    for (std::size_t i = 0; i < bar->lifeIcons().size(); ++i)
        EXPECT_FLOAT_EQ(bar->lifeIcons()[i]->xScale(), c.tints[i] == 'R' ? 2.0f : 1.0f) << "icon " << i + 1;
}

// A change redraws the bar and prints a line for each life lost so far, not just for new losses:
// the third single loss in AllLost prints 3 lines, and giving one of two back still prints 1. The
// count stays between 0 and 3, so losing 7 ends at 0 and adding 5 ends at 3.
INSTANTIATE_TEST_SUITE_P(
    Changes, LifesBarLivesTest,
    ::testing::Values(LivesCase{"OneLost", {-1}, 2, "R..", 1, true, false},
                      LivesCase{"TwoLostAtOnce", {-2}, 1, "RR.", 2, true, false},
                      LivesCase{"AllLost", {-1, -1, -1}, 0, "RRR", 3, false, false},
                      LivesCase{"RemovingWithNoneLeftStaysAtZero", {-3, -1}, 0, "RRR", 3, false, false},
                      LivesCase{"MoreThanAllAtOnce", {-7}, 0, "RRR", 3, false, false},
                      LivesCase{"AddingWithAllLivesPrintsNothing", {1}, 3, "...", 0, true, true},
                      LivesCase{"TwoLostOneGivenBack", {-1, -1, 1}, 2, "R..", 1, true, false},
                      LivesCase{"GivenBackPastMax", {-1, 5}, 3, "...", 0, true, true},
                      LivesCase{"DefaultAmounts", {-1, -1}, 1, "RR.", 2, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifesBarTest, DefaultAmountsAreOneLife) {
    auto bar = make();
    bar->removeLife();
    EXPECT_EQ(bar->count(), 2);
    bar->addLife();
    EXPECT_EQ(bar->count(), 3);
}

TEST_F(LifesBarTest, ImpactBouncesRedIconsBackAndRedrawingLeavesNoTilt) {
    auto bar = make({.spacing = 12, .width = 30, .height = 30});
    bar->removeLife();
    // Stops in the middle of the bounce, which the ASSERT confirms; otherwise the second removal
    // would not meet a running impact.
    advance(100);
    ASSERT_NE(bar->lifeIcons()[0]->xScale(), 1.0f) << "the impact is still bouncing";
    bar->removeLife(); // redraws while the first icon's impact runs
    // Long enough for the impacts to end. The icons must then be upright and at scale 1, with
    // nothing carried over from the one that was interrupted.
    advance(900);
    for (const auto& icon : bar->lifeIcons()) {
        EXPECT_FLOAT_EQ(icon->rotation(), 0);
        EXPECT_FLOAT_EQ(icon->xScale(), 1);
        EXPECT_FLOAT_EQ(icon->yScale(), 1);
    }
    EXPECT_EQ(bar->numChildren(), 3u) << "old icons go when they are drawn anew";
}

TEST_F(LifesBarTest, Screenshot) {
    auto bar = make({.x = 200, .y = 160, .spacing = 12, .width = 30, .height = 30});
    bar->removeLife();
    auto big = make({.x = 180, .y = 230, .spacing = 30, .width = 60, .height = 60});
    big->removeLife(2);
    // Lets the bounces end, so that the icons are shown at rest.
    advance(1000);
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / "lifes-bar.png"));
}

} // namespace
