/*
 * Opens the leaderboard and the achievements screen in six window sizes and two languages and
 * checks that their texts can be read. Each test first fills the service with scores or
 * achievements, then hands inEachLanguage() a function that opens its screen. That helper opens
 * the screen once per language, measures it with checkReadable(), saves a picture and leaves
 * through closeFromCorners(). SetUp() logs in beforehand.
 */
#include "scene/games-service-look.hpp"

#include "config/game-config.hpp"
#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/games-service.hpp"
#include "engine/renderer.hpp"
#include "scene/play-game-service.hpp"
#include "support/game-test.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct WindowCase {
    int width, height;
};

// Becomes the end of the test's name, as in 480x320; googletest takes letters, digits and
// underscores there, so no dash.
std::string windowName(const ::testing::TestParamInfo<WindowCase>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class GamesServiceLookTest : public testing_support::PerWindowShape<testing_support::GameTest, WindowCase> {
protected:
    void SetUp() override {
        PerWindowShape::SetUp();
        gpgs::init();
        gpgs::login([](bool) {});
        step(3);
        // A fatal failure in SetUp() makes googletest skip the test body, so no screen is judged
        // without a login.
        ASSERT_TRUE(gpgs::isConnected());
    }
    engine::GamesServiceScreen& screen() { return engine::gamesServiceScreen(); }
    // Opens a screen in each language, checks it and keeps a screenshot of it, then closes it.
    void inEachLanguage(const std::string& kind, const std::function<void()>& open, float share) {
        for (const char* language : {"en", "de"}) {
            SCOPED_TRACE(language);
            engine::device().setLanguage(language);
            open();
            step(2);
            ASSERT_TRUE(screen().isOpen());
            // A fatal failure in here ends just checkReadable(), so the picture below is still
            // saved for a screen that fails.
            checkReadable(share);
            const std::string shot = "games-service-" + kind + "-" + language + "-" +
                                     std::to_string(GetParam().width) + "x" +
                                     std::to_string(GetParam().height) + ".png";
            EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / shot));
            closeFromCorners();
        }
    }
    // Every text of the open screen.
    std::vector<std::shared_ptr<engine::Text>> texts() const {
        std::vector<std::shared_ptr<engine::Text>> found;
        std::vector<const engine::Group*> groups{engine::gamesServiceScreen().group()};
        while (!groups.empty()) {
            const engine::Group* group = groups.back();
            groups.pop_back();
            for (const auto& child : group->children()) {
                if (auto text = std::dynamic_pointer_cast<engine::Text>(child)) found.push_back(text);
                if (auto inner = std::dynamic_pointer_cast<engine::Group>(child))
                    groups.push_back(inner.get());
            }
        }
        return found;
    }
    // The window lies inside the visible area and the texts inside the window, none over another, each
    // shown at least at `share` of its size.
    void checkReadable(float share) {
        // The size check allows one pixel of rounding: at a scale of 2 a pixel is 0.5 units, so a
        // text of size 10 with a share of 0.9 passes from a shown size of 8.5.
        const engine::VisibleArea area = engine::display().visibleArea();
        const engine::Bounds window =
            *testing_support::findByName(*screen().group(), "window")->contentBounds();
        EXPECT_GE(window.xMin, area.left);
        EXPECT_LE(window.xMax, area.right);
        EXPECT_GE(window.yMin, area.top);
        EXPECT_LE(window.yMax, area.bottom);
        const auto all = texts();
        // An empty list would pass the loop below without a single check.
        ASSERT_GT(all.size(), 3u);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const engine::Text& text = *all[i];
            SCOPED_TRACE(text.myName() + " \"" + text.text() + "\"");
            const engine::Bounds ink = *text.inkBounds();
            // The stricter of the two edges counts, because a window that failed the checks above
            // does not end the function and may reach past the visible area.
            EXPECT_GE(ink.xMin, std::max(window.xMin, area.left));
            EXPECT_LE(ink.xMax, std::min(window.xMax, area.right));
            EXPECT_GE(ink.yMin, std::max(window.yMin, area.top));
            EXPECT_LE(ink.yMax, std::min(window.yMax, area.bottom));
            // Sizes come in whole pixels.
            EXPECT_GE(text.shownFontSize() + 1 / engine::display().scale(), share * text.fontSize());
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const engine::Bounds other = *all[j]->inkBounds();
                // Boxes that merely touch are apart: one ending at x = 100 and one starting there
                // pass.
                const bool apart = ink.xMax <= other.xMin || other.xMax <= ink.xMin ||
                                   ink.yMax <= other.yMin || other.yMax <= ink.yMin;
                EXPECT_TRUE(apart) << "over " << all[j]->myName() << " \"" << all[j]->text() << "\"";
            }
        }
    }
    // The veil covers the visible area: a tap at any of its corners closes the screen.
    void closeFromCorners() {
        const engine::VisibleArea area = engine::display().visibleArea();
        const engine::Point corners[] = {{area.left + 1, area.top + 1},
                                         {area.right - 1, area.top + 1},
                                         {area.left + 1, area.bottom - 1},
                                         {area.right - 1, area.bottom - 1}};
        for (const engine::Point& corner : corners) {
            ASSERT_TRUE(screen().isOpen());
            tap(corner.x, corner.y);
            EXPECT_FALSE(screen().isOpen()) << corner.x << ", " << corner.y;
            // Whichever screen was under test, the achievements screen comes back for the next
            // corner. One that failed to close stays as it is, so the next corner can still be
            // tried.
            if (!screen().isOpen()) gpgs::showAchievements();
            step();
        }
        // After the fourth corner the loop has opened the screen once more; this tap is for that
        // one.
        tap(area.centerX(), area.centerY());
    }
};

} // namespace

TEST_P(GamesServiceLookTest, FullLeaderboardReadsInsideTheWindow) {
    // Eleven scores, with a tie, a zero and a seven-digit one: one more than the ten expected to
    // be kept.
    for (std::int64_t score : {1234567, 980, 640, 420, 420, 205, 120, 95, 5, 0, 3})
        gpgs::submitScore(gameConfig().leaderboardId, score);
    inEachLanguage(
        "leaderboard", [] { gpgs::showLeaderboard(gameConfig().leaderboardId); }, 1);
    EXPECT_EQ(engine::gamesService().scores(gameConfig().leaderboardId).size(), 10u);
}

TEST_P(GamesServiceLookTest, SixteenAchievementsReadInsideTheWindow) {
    for (const char* name : {"Ultimate Supermarket Cashier", "The bomb has been fused!", "Wake Up"})
        gpgs::unlockAchievement({gpgs::getAchievementId(name)});
    gpgs::incrementAchievement({gpgs::getAchievementId("Scan Annihilation"), 123456});
    // Texts may shrink to nine tenths of their size here, while the leaderboard asks for the full
    // size.
    inEachLanguage(
        "achievements", [] { gpgs::showAchievements(); }, 0.9f);
}

// The shapes run from 4:3 (1024x768) to about 2.37:1 (2560x1080); 480x320 and 1440x960 are both
// 3:2, the second three times as large.
INSTANTIATE_TEST_SUITE_P(Shapes, GamesServiceLookTest,
                         ::testing::Values(WindowCase{480, 320}, WindowCase{1440, 960},
                                           WindowCase{1920, 1080}, WindowCase{1366, 768},
                                           WindowCase{1024, 768}, WindowCase{2560, 1080}),
                         windowName);
