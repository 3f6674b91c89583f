// The play screen as built: the mode, the layers, every object in its place on each window shape, and
// the state a new game starts with.
#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/physics.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "libs/level-select-config.hpp"
#include "scene/game/lib/bonus-manager.hpp"
#include "scene/game/lib/bounds-collision-detector.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/conveyor-belt.hpp"
#include "scene/game/lib/countdown.hpp"
#include "scene/game/lib/endless-spawn-manager.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/game/lib/scanner.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/game/lib/supermarket-basket.hpp"
#include "support/play-screen.hpp"
#include "support/screenshot.hpp"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

using testing_support::centreOf;
using testing_support::PlayMode;
using testing_support::PlayScreenTest;

namespace {

using GameBuildingTest = PlayScreenTest;

// The comparison is exact: "Arcade" with a capital plays the level, just as a missing setting
// does.
TEST_F(GameBuildingTest, GameModeArcadePlaysArcadeAndAnythingElsePlaysTheLevel) {
    struct Case {
        // No value stands for a setting that is erased, which is a different case from one holding
        // some other text.
        std::optional<std::string> gameMode;
        bool levelMode;
        const char* line;
    };
    const Case cases[] = {{"arcade", false, "Game Mode: Arcade / Endless"},
                          {"level", true, "Game Mode: Current level: 3"},
                          {std::nullopt, true, "Game Mode: Current level: 3"},
                          {"Arcade", true, "Game Mode: Current level: 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameMode.value_or("(none)"));
        // Opened once to put the level and the rest of the game's state in place. The setting
        // under test can be written only afterwards, as openGame chooses a mode itself.
        openGame(PlayMode::level, 3);
        if (c.gameMode)
            gameConfig().settings["gameMode"] = *c.gameMode;
        else
            gameConfig().settings.erase("gameMode");
        // The screen must go before gotoScene, so that a new one is built and reads the changed
        // setting. The console is cleared in between, because the first opening may have printed
        // the very line looked for.
        engine::scenes().removeScene(game::sceneName);
        rt().console().clear();
        engine::scenes().gotoScene(game::sceneName);
        step(2);
        EXPECT_EQ(playScreen().isLevelMode(), c.levelMode);
        EXPECT_TRUE(sawLine(c.line));
        EXPECT_EQ(playScreen().lifesBar() != nullptr, !c.levelMode) << "a lives bar only in arcade mode";
    }
}

// However the current level got outside the level table, the play screen plays the nearest level of
// it, and the level end reads that level.
TEST_F(GameBuildingTest, ALevelOutsideTheTablePlaysTheNearestOne) {
    struct Case {
        int current, played;
        const char* line;
    };
    // One case on each side of the table, which runs from 1 to 12: 13 comes down to 12 and 0 goes
    // up to 1.
    const Case cases[] = {{13, 12, "No level 13 --> Playing level 12"},
                          {0, 1, "No level 0 --> Playing level 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        openGame(PlayMode::level, 3);
        engine::scenes().removeScene(game::sceneName);
        // Written straight into the config after openGame has set level 3, so the number reaches
        // the new screen as it stands.
        levelSelectConfig().currentLevel = c.current;
        rt().console().clear();
        engine::scenes().gotoScene(game::sceneName);
        step(2);
        EXPECT_TRUE(sawLine(c.line));
        // The corrected number is written back to the config and not just used for the label, so
        // later readers of the current level agree with what is played.
        EXPECT_EQ(levelSelectConfig().currentLevel, c.played);
        EXPECT_EQ(playScreen().scoreLabel()->text(), "Level " + std::to_string(c.played));
    }
}

// A group draws its children in order, so a lower index lies further down. The tests compare
// indices because swapping two insertions would change what covers what without any other sign.
TEST_F(GameBuildingTest, LayersHoldTheirObjectsBottomToTop) {
    auto& game = openGame(PlayMode::arcade);
    const std::vector<std::string> order = {"underlay", "scene", "overlay"};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(game.view()->child(i).get(), game.layer(order[i])) << order[i];
    // The "scene" layer is itself a group, and the four layers of the playfield are nested in it,
    // between underlay and overlay.
    engine::Group* scene = game.layer("scene");
    const std::vector<std::string> inner = {"background", "content", "content_overlay", "ui"};
    for (std::size_t i = 0; i < inner.size(); ++i)
        EXPECT_EQ(scene->child(i).get(), game.layer(inner[i])) << inner[i];

    // An object that is not in the layer counts as 999, so the comparison fails when it should
    // have been the lower of the two.
    auto indexIn = [](engine::Group* layer, const engine::DisplayObject* object) {
        return layer->indexOf(object).value_or(999);
    };
    engine::Group* background = game.layer("background");
    EXPECT_LT(indexIn(background, game.scanner().get()), indexIn(background, game.scoreDevice().get()));
    EXPECT_LT(indexIn(background, game.scoreDevice().get()), indexIn(background, game.score().get()));
    EXPECT_LT(indexIn(background, game.score().get()), indexIn(background, game.scoreLabel().get()));
    EXPECT_LT(indexIn(background, game.scoreLabel().get()),
              indexIn(background, game.doubleScoreIcon().get()));
    EXPECT_LT(indexIn(background, game.doubleScoreIcon().get()),
              indexIn(background, game.cashRegister().get()));
    engine::Group* contentOverlay = game.layer("content_overlay");
    EXPECT_LT(indexIn(contentOverlay, game.basket().get()), indexIn(contentOverlay, game.belt().get()));
    EXPECT_NE(game.layer("ui")->indexOf(game.bonusManager().get()), std::nullopt);
    engine::Group* overlay = game.layer("overlay");
    EXPECT_LT(indexIn(overlay, game.debugText().get()), indexIn(overlay, game.lifesBar().get()));
    EXPECT_LT(indexIn(overlay, game.lifesBar().get()), indexIn(overlay, game.pauseButton().get()));
    // The basket's emitters lie in "content", under every piece to come.
    EXPECT_NE(game.layer("content")->indexOf(game.basket()->glowEmitter().get()), std::nullopt);
    EXPECT_NE(game.layer("content")->indexOf(game.basket()->coinEmitter().get()), std::nullopt);
    // The countdown, the spawn manager, the bounds detector and the confetti stand on the stage.
    for (const engine::DisplayObject* object :
         {static_cast<const engine::DisplayObject*>(game.countdown().get()),
          static_cast<const engine::DisplayObject*>(game.endlessSpawnManager().get()),
          static_cast<const engine::DisplayObject*>(game.boundsDetector().get()),
          static_cast<const engine::DisplayObject*>(game.frenzyEmitter().get())})
        EXPECT_EQ(object->parent(), engine::stage());
}

// Looks at the screen before the countdown has run: the physics stand still and the clock is at
// zero, while the belt already has its base speed.
TEST_F(GameBuildingTest, ANewScreenIsAtRest) {
    auto& game = openGame(PlayMode::arcade);
    EXPECT_FALSE(engine::physics().isRunning());
    EXPECT_FALSE(game.pauseButton()->isVisible());
    EXPECT_FALSE(game.cashRegister()->isVisible());
    EXPECT_FALSE(game.doubleScoreIcon()->isVisible());
    EXPECT_FALSE(game.debugText()->isVisible());
    EXPECT_EQ(game.debugText()->text(), "00:00, Speed: 0");
    EXPECT_EQ(game.scoreLabel()->text(), "BEST: 0");
    EXPECT_EQ(game.elapsedSeconds(), 0);
    EXPECT_TRUE(game.activeBombs().empty());
    // The interval in seconds that arcade boxes follow when no debug setting shortens it.
    EXPECT_EQ(game.scoreValues().bonusBoxSpawnInterval, 30);
    EXPECT_FALSE(game.frenzyEmitter()->isEmitting());
    EXPECT_EQ(game.belt()->getSpeed(), ConveyorBelt::baseSpeed);
    // The double-score icon breathes while hidden.
    const float before = game.doubleScoreIcon()->width();
    advance(100);
    EXPECT_NE(game.doubleScoreIcon()->width(), before);
}

// The screen draws what holds still in it (the background, the scanner's device and window) from one
// composed picture, while the belt runs and the scanner's light sweeps: the frame must be what the
// screen draws without it.
TEST_F(GameBuildingTest, StillLayersComposedShowWhatTheScreenDrawsWithoutComposing) {
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    // Without this check a screen that never composed would pass, as both pictures below would
    // then be drawn the same way.
    ASSERT_TRUE(game.view()->isCached());
    auto shot = [](const std::string& name) {
        const auto file = testing_support::outputDir() / ("play-screen-" + name + ".png");
        // A picture left by an earlier run is removed first, so a screenshot that fails cannot be
        // mistaken for a new one.
        std::filesystem::remove(file);
        engine::renderer().screenshot(file);
        return file;
    };
    // Long enough for pieces to ride the belt and the light to sweep and rest.
    for (int frame = 0; frame < 240; ++frame) {
        advance(17);
        // Each of the 240 frames, about 4 s in all, is also rendered. The composed picture thus
        // lives through many frames of moving pieces before it is compared, which is when a stale
        // one would show.
        engine::renderer().renderOffscreen();
    }
    const testing_support::Screenshot composed(shot("composed"));
    // Time is not advanced between the two screenshots, so both show the same moment and differ
    // only in how they were drawn. Composing is switched on again afterwards.
    game.view()->setCached(false);
    const testing_support::Screenshot drawn(shot("drawn"));
    game.view()->setCached(true);
    // Both files must have loaded before their pixels can be compared.
    ASSERT_TRUE(composed.loaded() && drawn.loaded());
    // Soft edges of the pictures may round a step apart; anything stale or out of order is far off.
    EXPECT_LE(composed.largestDifference(drawn), 2);
}

// In level mode the score's place shows the clock, and the label names the level where arcade mode
// has the best score.
TEST_F(GameBuildingTest, LevelModeShowsTheClockAndTheLevelAndRaisesTheBelt) {
    auto& game = openGame(PlayMode::level, 3);
    EXPECT_EQ(game.score()->text(), "00:00");
    EXPECT_EQ(game.scoreLabel()->text(), "Level 3");
    EXPECT_EQ(game.lifesBar(), nullptr);
    // The record's belt speed is a percentage on top of the base: a value of 20 would give 1.2
    // times baseSpeed. Dividing by 100.0 keeps the fraction.
    EXPECT_DOUBLE_EQ(game.belt()->getSpeed(), ConveyorBelt::baseSpeed * (1 + level(3).beltSpeed / 100.0));
}

TEST_F(GameBuildingTest, TheBestScoreIsReadInArcadeMode) {
    // Stored before the screen opens, since the label is checked straight after the opening. With
    // no record it reads "BEST: 0", as the test of the resting screen shows.
    engine::recordStore().write("quillberyHighscore.json", engine::Record{{"highscore", 140}});
    EXPECT_EQ(openGame(PlayMode::arcade).scoreLabel()->text(), "BEST: 140");
}

TEST_F(GameBuildingTest, ConfettiOfOneGameShareOneSizeAndTheNextGameDrawsAnew) {
    // Collects the distinct pairs of width and height; equal draws fall together into one entry.
    std::set<std::pair<float, float>> sizes;
    for (int game = 0; game < 8; ++game) {
        // Every round gets another device time, 1000 to 1007, and with it another seed. The time
        // must be set before the screen is built, as the confetti's size is drawn once for the
        // whole game.
        rt().device().setCurrentTimeSeconds(1000 + game);
        engine::scenes().removeScene(game::sceneName);
        auto& screen = openGame(PlayMode::arcade);
        const auto& options = screen.frenzyEmitter()->options();
        EXPECT_GE(options.width, 10);
        EXPECT_LE(options.width, 15);
        EXPECT_GE(options.height, 10);
        EXPECT_LE(options.height, 15);
        EXPECT_EQ(options.emitCount, 2);
        EXPECT_EQ(options.emitInterval, 100);
        EXPECT_EQ(options.areaWidth, 1000);
        EXPECT_EQ(options.colors.size(), 4u);
        sizes.insert({options.width, options.height});
    }
    // More than one size is all that can be asked: two different seeds may still draw the same
    // pair.
    EXPECT_GT(sizes.size(), 1u) << "games seeded differently draw other sizes";
}

// One window shape with the positions expected in it. Positions that follow from the visible area
// by the same offset in all four cases are worked out in the test; those that differ on a tablet
// are given here as numbers.
struct LayoutCase {
    const char* name;
    int width, height;
    bool tablet;
    // The content area is 480 by 320, and the window shows more of it on the longer side. At 1920
    // by 1080 the scale is 1080 / 320 = 3.375, so the width is 568.89 and each side gains 44.44.
    // At 1024 by 768 the scale is 1024 / 480, the height becomes 360, and 20 are added above and
    // below.
    float left, right, top, bottom; // the visible area
    // Off a tablet the scanner is 120 and the device 180 below the top edge, with the device 220
    // left of the right edge; a tablet has 150, 220 and 190. For the desktop 4:3 window that gives
    // -20 + 120 = 100, -20 + 180 = 160 and 480 - 220 = 260.
    float pauseY, bottomRowY, scannerY, deviceX, deviceY;
};

// Positions by the layout's formulas; the 4:3 window off a tablet keeps the edge rows 20 inside.
const LayoutCase layoutCases[] = {
    {"3:2", 1440, 960, false, 0, 480, 0, 320, 20, 300, 120, 260, 180},
    {"16:9", 1920, 1080, false, -44.4444f, 524.4444f, 0, 320, 20, 300, 120, 304.4444f, 180},
    {"4:3 tablet", 1024, 768, true, 0, 480, -20, 340, 0, 320, 130, 290, 200},
    {"4:3 desktop", 1024, 768, false, 0, 480, -20, 340, 0, 320, 100, 260, 160},
};

// Runs the play screen's fixture once for each LayoutCase, which the test reads with GetParam().
class GameLayoutTest : public testing_support::PerWindowShape<PlayScreenTest, LayoutCase> {};

TEST_P(GameLayoutTest, PlacesEveryObjectByTheVisibleArea) {
    const LayoutCase& c = GetParam();
    // Set before the screen is built, as the layout depends on it. Two cases share the window of
    // 1024 by 768, and this flag is all that tells them apart.
    gameConfig().debugSettings.isiPad = c.tablet;
    auto& game = openGame(PlayMode::arcade);
    const engine::VisibleArea area = engine::visibleArea();
    // Wide enough for the thirds and ninths, which the table gives to four decimals, and far below
    // any visible shift.
    constexpr float tolerance = 0.01f;
    // The visible area is asserted first: the positions below are measured from it, and with a
    // wrong area they would all fail for the same reason.
    ASSERT_NEAR(area.left, c.left, tolerance);
    ASSERT_NEAR(area.top, c.top, tolerance);

    auto expectAt = [&](const char* what, engine::Point actual, float x, float y) {
        EXPECT_NEAR(actual.x, x, tolerance) << what;
        EXPECT_NEAR(actual.y, y, tolerance) << what;
    };
    auto at = [](const engine::DisplayObject& object) { return engine::Point{object.x(), object.y()}; };
    expectAt("pause button", at(*game.pauseButton()), c.left + 20, c.pauseY);
    expectAt("lives bar", at(*game.lifesBar()), c.left + 20, c.bottomRowY);
    expectAt("bonus manager", at(*game.bonusManager()), c.left + 170, c.bottomRowY);
    // In the 3:2 window this is 480 - 72.22 = 407.78 across and 320 - 36.67 = 283.33 down.
    expectAt("basket", at(*game.basket()->picture()), c.right - 130 / 1.8f, c.bottom - 110 / 3.0f);
    expectAt("belt", at(*game.belt()->picture()), c.left, c.bottom - 25);
    // The belt's picture is wider than the visible area: 2 * 480 - 280 = 680 in the 3:2 window.
    EXPECT_NEAR(game.belt()->picture()->width(), 2 * (c.right - c.left) - 280, tolerance);
    expectAt("scan zone", at(*game.scanner()->scanZone()), c.left + 115, c.scannerY);
    expectAt("score device", at(*game.scoreDevice()), c.deviceX, c.deviceY);
    // Five left of the device's centre, in arcade mode only; level mode puts the score right on
    // it, as the last test checks.
    expectAt("score", at(*game.score()), c.deviceX - 5, c.deviceY - 50);
    expectAt("label", at(*game.scoreLabel()), c.deviceX, c.deviceY - 20);
    expectAt("double-score icon", at(*game.doubleScoreIcon()), c.deviceX + 30, c.deviceY - 50);
    expectAt("register", at(*game.cashRegister()->deviceImage()), c.right - 160, c.top + 110);
    // Pieces start 70 outside the left edge at half the height, so they are out of sight when they
    // appear: at -70, 160 in the 3:2 window.
    expectAt("spawn point", {game.spawnPosition().spawnPositionX, game.spawnPosition().spawnPositionY},
             c.left - 70, (c.top + c.bottom) / 2);
    expectAt("debug line", at(*game.debugText()), (c.left + c.right) / 2, c.top + 20);

    // The background covers the whole visible area, past the content area where the window reaches.
    ASSERT_EQ(game.layer("underlay")->numChildren(), 1u);
    const engine::Bounds background = game.layer("underlay")->child(0)->contentBounds().value();
    EXPECT_NEAR(background.xMin, c.left, tolerance);
    EXPECT_NEAR(background.xMax, c.right, tolerance);
    EXPECT_NEAR(background.yMin, c.top, tolerance);
    EXPECT_NEAR(background.yMax, c.bottom, tolerance);

    // Nothing of the field's edge rows is cut off.
    for (const engine::DisplayObject* object :
         {static_cast<const engine::DisplayObject*>(game.pauseButton().get()),
          static_cast<const engine::DisplayObject*>(game.lifesBar().get())}) {
        // value() throws when an object has no bounds, so an empty lives bar or button fails the
        // test instead of passing unseen.
        const engine::Bounds bounds = object->contentBounds().value();
        EXPECT_GE(bounds.yMin, area.top - tolerance);
        EXPECT_LE(bounds.yMax, area.bottom + tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameLayoutTest, ::testing::ValuesIn(layoutCases), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in the name of a case, so other
    // characters are replaced: "4:3 tablet" becomes "4_3_tablet". The names must still differ
    // after that.
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Compares the objects with each other and not with fixed numbers, so the test holds for whatever
// window it runs in. The bonus manager keeps the offset of 170 it has in arcade mode.
TEST_F(GameBuildingTest, LevelModePlacesTheScoreOnTheDeviceAndTheBonusManagerAlike) {
    auto& game = openGame(PlayMode::level, 1);
    EXPECT_FLOAT_EQ(game.score()->x(), game.scoreDevice()->x());
    EXPECT_FLOAT_EQ(game.scoreLabel()->x(), game.scoreDevice()->x());
    EXPECT_FLOAT_EQ(game.bonusManager()->x(), engine::visibleArea().left + 170);
}

} // namespace
