/*
 * Checks the overlay that closes a level: its texts and stars, the progress it stores, its sounds,
 * its buttons and its layout. A test typically builds a LevelProgress with completed() or
 * failed(), passes it to open(), moves time on with advance() and looks objects up by name. Probe
 * scenes stand in for the play, loading and menu screens and record when they are built, shown and
 * destroyed. Between rounds closeToMenu() leaves the overlay, so that the next open() builds it
 * afresh. Times after open() count from the end of its 200 ms fade.
 */
#include "scene/level-end/level-end.hpp"

#include "config/game-config.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/transition.hpp"
#include "engine/translation.hpp"
#include "libs/level-select-config.hpp"
#include "scene/loading/loading.hpp"
#include "scene/menu/menu.hpp"
#include "scene/sfx.hpp"
#include "support/layout.hpp"
#include "support/overlay-test.hpp"
#include "support/probe-scene.hpp"
#include "support/screenshot.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using levelEnd::LevelProgress;
using testing_support::findByName;
using testing_support::OverlayTest;

namespace {

constexpr const char* gameName = "scene/game/game";

using testing_support::ProbeRecord;

// Starts at 4, the first channel used for sounds after sfx::init(), and includes channelCount
// itself. The numbers come back in rising order, so a test can ask later about the very channel it
// found.
std::vector<int> activeSoundChannels() {
    std::vector<int> channels;
    for (int channel = 4; channel <= engine::Audio::channelCount; ++channel)
        if (engine::audio().isChannelActive(channel)) channels.push_back(channel);
    return channels;
}

// The stars are handed in, not worked out from the time, so a test can pair any count with any
// time.
LevelProgress completed(int level, int stars, const char* time = "01:23") {
    return {.level = level,
            .levelItemCount = 12,
            .scoredCount = 12,
            .missedCount = 0,
            .gameplayTime = time,
            .stars = stars,
            .score = 0};
}

// The single miss is what fails the level under a limit of one. Under a limit of two the same
// counts read as completed, although 5 of 12 items were scored.
LevelProgress failed(int level, const char* time = "00:41") {
    return {.level = level,
            .levelItemCount = 12,
            .scoredCount = 5,
            .missedCount = 1,
            .gameplayTime = time,
            .stars = 0,
            .score = 0};
}

} // namespace

class LevelEndTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        engine::translation().load("scene/translations.json");
        // Each probe is tied to its own entry of `probes`, which operator[] creates here; the
        // tests read the entries later to see what happened to the scene.
        for (const char* name : {gameName, loading::sceneName, menu::sceneName})
            testing_support::registerProbe(name, probes[name]);
        levelEnd::registerScene();
        sfx::init(); // as the menu did before any game: sounds play on channels 4 to 32
    }

    // The play screen (a stand-in unless `beneath` names another scene), then the overlay as the play
    // screen opens it, then its 200 ms fade.
    void open(const LevelProgress& progress, const char* beneath = gameName) {
        // The next button counts up from currentLevel, so it has to agree with the level in the
        // record.
        levelSelectConfig().currentLevel = progress.level;
        // A scene that is already current is kept as it is, so a caller can let it settle first,
        // as the layout test does with the menu.
        if (engine::scenes().currentName() != beneath) {
            engine::scenes().gotoScene(beneath);
            step();
        }
        openOverlay(levelEnd::sceneName, 200, engine::Params().set(levelEnd::levelProgressParam, progress));
    }
    std::shared_ptr<engine::DisplayObject> object(const char* name) {
        return testing_support::overlayObject(name);
    }
    std::string text(const char* name) {
        // The cast gives null for anything but a text, so `name` has to be that of a text object.
        return std::dynamic_pointer_cast<engine::Text>(object(name))->text();
    }
    // Goes by position and does not look at visibility, so a tap can also be aimed at the place of
    // a hidden button.
    void tapObject(const char* name) {
        auto target = object(name);
        tap(target->x(), target->y());
    }
    std::array<bool, 3> starsVisible() {
        return {object("leftStar")->isVisible(), object("middleStar")->isVisible(),
                object("rightStar")->isVisible()};
    }
    // The progress as a later run reads it back from its file.
    struct Stored {
        int stars;
        bool nextLocked;
    };
    Stored stored(int level) {
        // Dropping the values in memory first makes sure that what is returned was read back by
        // loadProgress(). The shared config stays replaced afterwards, so look at currentLevel
        // before calling this.
        resetLevelSelectConfig();
        engine::LevelSelect& levels = levelSelectConfig();
        levels.loadProgress();
        // Levels count from 1 and both lists from 0: for level 3 the stars are at index 2 and the
        // lock of level 4 at index 3. The last level has no next one and reports true, as at(12)
        // would be past the end.
        return {levels.starsOnLevel.at(level - 1),
                level < levels.totalLevels ? bool(levels.levelLocked.at(level)) : true};
    }
    std::size_t screenNamesLogged(const std::string& name) {
        // The whole record is compared, so a button's event, which has other fields, is not
        // counted.
        const engine::Record screen{{"type", "screen"}, {"name", name}};
        const auto& sent = engine::analyticsTracker().sent();
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), screen));
    }
    void closeToMenu() {
        engine::scenes().gotoScene(menu::sceneName);
        // The move starts at a frame's safe point, so it needs this step to take effect.
        step();
    }

    // A std::map keeps its entries in place when others are added, so the records handed to the
    // probes stay valid. Each test gets a new fixture, hence counts that start again.
    std::map<std::string, ProbeRecord> probes;
};

TEST_F(LevelEndTest, TextsAndTheNextButtonFollowTheResultAndTheLevel) {
    struct Case {
        const char* what;
        LevelProgress progress;
        int maxLifes;
        const char* title;
        const char* result;
        const char* time;
        bool next;
    };
    // The record of a failed level with a star added: one miss against a limit of two must read as
    // completed and show the time 00:41 instead of the call to try again.
    LevelProgress twoMissesAllowed = failed(4);
    twoMissesAllowed.stars = 1;
    const Case cases[] = {
        {"level 3 completed", completed(3, 2, "01:23"), 1, "Level Complete", "Level 3 completed",
         "Time: 01:23", true},
        {"level 3 failed", failed(3), 1, "Level Failed", "Level 3 failed", "Try again!", true},
        {"level 5 failed: the next button still shows", failed(5), 1, "Level Failed", "Level 5 failed",
         "Try again!", true},
        {"one miss below a limit of two", twoMissesAllowed, 2, "Level Complete", "Level 4 completed",
         "Time: 00:41", true},
        {"level 12 completed", completed(12, 3, "10:05"), 1, "Level Complete", "Level 12 completed",
         "Time: 10:05", false},
        {"level 12 failed", failed(12), 1, "Level Failed", "Level 12 failed", "Try again!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before open(), as the title and the lines are settled by the limit when the
        // overlay is built.
        gameConfig().maxLifesLevelMode = c.maxLifes;
        open(c.progress);
        EXPECT_EQ(text("title"), c.title);
        EXPECT_EQ(text("resultLine"), c.result);
        EXPECT_EQ(text("timeLine"), c.time);
        // Goes by the level and not by the result: the button shows after a failed level 5 and is
        // hidden after a completed level 12.
        EXPECT_EQ(object("nextButton")->isVisible(), c.next);
        EXPECT_TRUE(object("restartButton")->isVisible());
        EXPECT_TRUE(object("exitButton")->isVisible());
        closeToMenu();
    }
}

TEST_F(LevelEndTest, PrintsTheWholeRecordWhenBuilt) {
    open({.level = 7,
          .levelItemCount = 15,
          .scoredCount = 15,
          .missedCount = 0,
          .gameplayTime = "02:05",
          .stars = 1,
          .score = 0});
    // Matching the block as one string also pins the order of the fields, the indent of two spaces
    // and the quotes around the time.
    EXPECT_TRUE(rt().console().contains("Level progress: {\n"
                                        "  \"level\": 7,\n"
                                        "  \"levelItemCount\": 15,\n"
                                        "  \"scoredCount\": 15,\n"
                                        "  \"missedCount\": 0,\n"
                                        "  \"gameplayTime\": \"02:05\",\n"
                                        "  \"stars\": 1,\n"
                                        "  \"score\": 0\n"
                                        "}"));
}

TEST_F(LevelEndTest, EachAttemptReplacesTheStoredStarsAndOnlyACompletionUnlocks) {
    // One player's attempts in order, each read back as a later run would.
    struct Attempt {
        const char* what;
        LevelProgress progress;
        int storedStars;
        bool nextLocked;
    };
    // The rows build on one another and must keep their order. Level 3 first stores 3 stars and
    // opens level 4; the replay overwrites the 3 with 2, and the failure overwrites that with 0
    // while level 4 stays open. For level 12 the lock reads true because stored() has no next
    // level to look up.
    const Attempt attempts[] = {
        {"level 3 with 3 stars", completed(3, 3), 3, false},
        {"a slower replay stores its lower count", completed(3, 2), 2, false},
        {"a failure stores 0; level 4 stays open", failed(3), 0, false},
        {"level 5 failed at its first attempt", failed(5), 0, true},
        {"level 12 completed", completed(12, 1), 1, true},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        open(a.progress);
        const Stored got = stored(a.progress.level);
        EXPECT_EQ(got.stars, a.storedStars);
        EXPECT_EQ(got.nextLocked, a.nextLocked);
        closeToMenu();
    }
    // Loads once more after the last attempt, to see that unlocking changed nothing beyond the
    // lock: the list still has 12 entries, and level 4, opened but not played, has no stars.
    resetLevelSelectConfig();
    levelSelectConfig().loadProgress();
    EXPECT_EQ(levelSelectConfig().levelLocked.size(), 12u) << "completing level 12 adds no level";
    EXPECT_EQ(levelSelectConfig().starsOnLevel.at(4 - 1), 0) << "unlocking stores no stars";
}

TEST_F(LevelEndTest, EarnedStarsAppearOneAfterAnotherOnceShownEachWithItsImpact) {
    struct Case {
        int stars;
        std::array<bool, 3> at500, at750, at1000;
    };
    // A star's moment does not depend on how many are earned: left at 500 ms, middle at 750, right
    // at 1000. With 2 stars the right one stays hidden to the end.
    const Case cases[] = {
        {0, {false, false, false}, {false, false, false}, {false, false, false}},
        {1, {true, false, false}, {true, false, false}, {true, false, false}},
        {2, {true, false, false}, {true, true, false}, {true, true, false}},
        {3, {true, false, false}, {true, true, false}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stars << " stars");
        open(completed(2, c.stars)); // the fade has just ended: the reveal counts from here
        EXPECT_EQ(starsVisible(), (std::array<bool, 3>{false, false, false}));
        // Stopping at 480 and then at 500 brackets the first reveal: it may come neither a frame
        // or more too early nor late.
        advance(480);
        EXPECT_EQ(starsVisible(), (std::array<bool, 3>{false, false, false}));
        advance(20);
        EXPECT_EQ(starsVisible(), c.at500);
        // Without a star there is no impact to measure. The tolerance of 0.1 leaves room for the
        // scale having moved on a little by the time it is read.
        if (c.stars > 0) {
            // The impact starts from twice the size and bounces back.
            EXPECT_NEAR(object("leftStar")->xScale(), 2, 0.1);
        }
        advance(250);
        EXPECT_EQ(starsVisible(), c.at750);
        advance(250);
        EXPECT_EQ(starsVisible(), c.at1000);
        // This makes 1800 ms, or 800 after the last star at 1000, by when each impact must be
        // over. The loop includes the stars that were not earned: they too have to be at their
        // normal scale.
        advance(800);
        for (const char* name : {"leftStar", "middleStar", "rightStar"}) {
            SCOPED_TRACE(name);
            EXPECT_FLOAT_EQ(object(name)->xScale(), 1);
            EXPECT_FLOAT_EQ(object(name)->rotation(), 0);
        }
        EXPECT_EQ(starsVisible(), c.at1000) << "nothing more comes";
        closeToMenu();
    }
}

TEST_F(LevelEndTest, ThePlayScreensPauseOfAllTransitionsLeavesTheImpactsRunning) {
    open(completed(3, 2));
    // The game over pauses every running transition 500 ms after it opened this screen.
    advance(300);
    // At 300 ms after the fade this falls 200 ms before the first star is due. A reveal that hung
    // on a transition already running would stop here.
    engine::transitions().pauseAll();
    advance(500);
    auto left = object("leftStar");
    ASSERT_TRUE(left->isVisible());
    // Now 300 + 500 + 400 = 1200 ms after the fade, so the left star is 700 ms into the impact
    // that began at 500.
    advance(400);
    EXPECT_GT(left->xScale(), 1.0f) << "mid-impact";
    EXPECT_LT(left->xScale(), 2.0f);
    advance(400);
    EXPECT_FLOAT_EQ(left->xScale(), 1);
    EXPECT_FLOAT_EQ(left->rotation(), 0);
    // At 1750 ms the middle star, due at 750, has had a full second for its impact.
    advance(150);
    EXPECT_FLOAT_EQ(object("middleStar")->xScale(), 1);
}

TEST_F(LevelEndTest, LeavingBeforeEveryStarIsRevealedIsHarmless) {
    open(completed(3, 3));
    // Tapped as soon as the fade ends, before the first star at 500 ms, so all three reveals are
    // still to come when the screen goes.
    tapObject("restartButton");
    step();
    // Runs past 500, 750 and 1000 ms, the times at which the stars would have appeared. A reveal
    // still looking for its star would leave the warning in the console.
    advance(2000);
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
    EXPECT_FALSE(rt().console().contains("WARNING: Object not found"));
}

TEST_F(LevelEndTest, ButtonsLogPlayTheButtonSoundAndMoveOn) {
    struct Case {
        const char* button;
        const char* action;
        int levelAfter;
        const char* destination;
        bool playScreenRemoved;
    };
    // All rows start from a failed level 5. Next raises the level to 6 and restart leaves it at 5;
    // both go to the loading scene and keep the play screen. Exit goes to the menu and removes it.
    const Case cases[] = {
        {"nextButton", "Next level button pressed", 6, loading::sceneName, false},
        {"restartButton", "Restart button pressed", 5, loading::sceneName, false},
        {"exitButton", "Exit button pressed", 5, menu::sceneName, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        closeToMenu();
        // Taken as a starting value because the probe's count carries on from round to round. It
        // comes after closeToMenu(), so whatever that removes is not charged to the button.
        const int gameDestroyed = probes[gameName].destroyed;
        open(failed(5));
        // The sound of the result has to be over, or the channel found after the tap could be that
        // one instead of the button's.
        advance(1500); // the result's sound has ended
        ASSERT_TRUE(activeSoundChannels().empty());
        const std::size_t sentBefore = engine::analyticsTracker().sent().size();

        tapObject(c.button);
        const auto& sent = engine::analyticsTracker().sent();
        // The event must be there as soon as the tap returns, without a further frame.
        ASSERT_EQ(sent.size(), sentBefore + 1);
        EXPECT_EQ(sent.back(), (engine::Record{{"type", "event"},
                                               {"category", "userAction"},
                                               {"action", c.action},
                                               {"label", "Level End"}}));
        const std::vector<int> channels = activeSoundChannels();
        ASSERT_EQ(channels.size(), 1u);
        // The 40 ms on top are a little more than two frames at 60 per second, so a sound of the
        // right length is sure to have freed its channel.
        advance(sfx::soundTable().playButtonSound.durationMs() + 40);
        EXPECT_FALSE(engine::audio().isChannelActive(channels[0])) << "the button sound and no longer one";
        EXPECT_EQ(levelSelectConfig().currentLevel, c.levelAfter);
        EXPECT_EQ(engine::scenes().overlay(), nullptr);
        EXPECT_EQ(engine::scenes().currentName(), c.destination);
        EXPECT_EQ(probes[gameName].destroyed - gameDestroyed, c.playScreenRemoved ? 1 : 0);
        EXPECT_EQ(engine::scenes().scene(gameName) != nullptr, !c.playScreenRemoved);
        // Comes after the check of currentLevel, since stored() resets the config that holds it.
        EXPECT_EQ(stored(5).nextLocked, true) << "next starts level 6, which stays locked";
        // Covers the longest of the moves, the 500 ms fade to the menu, so the next round does not
        // begin in the middle of one.
        advance(500); // the move's fade ends
    }
}

TEST_F(LevelEndTest, MovesFadeForTheirTimes) {
    struct Case {
        const char* button;
        const char* destination;
        double fade;
    };
    const Case cases[] = {
        {"nextButton", loading::sceneName, 250},
        {"restartButton", loading::sceneName, 250},
        {"exitButton", menu::sceneName, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        closeToMenu();
        open(completed(2, 1));
        // Marks the destination as not shown yet. For the exit button the menu has just been shown
        // by closeToMenu(), and that old time would otherwise pass for the new one.
        probes[c.destination].shownAt = -1;
        tapObject(c.button);
        const double tappedAt = rt().now();
        // With a fade of 250 this looks at 230 ms, when the destination must still be waiting, and
        // then at 310, by when it must have come.
        advance(c.fade - 20);
        EXPECT_LT(probes[c.destination].shownAt, 0);
        advance(80);
        // The move starts at the next frame's safe point and ends on a frame: up to two frames late.
        const double took = probes[c.destination].shownAt - tappedAt;
        // A destination that was not shown at all still holds -1, which makes `took` negative and
        // fails here.
        EXPECT_GE(took, c.fade);
        EXPECT_LE(took, c.fade + 2 * 1000.0 / 60 + 0.01);
    }
}

TEST_F(LevelEndTest, WithoutANextLevelTheHiddenButtonTakesNoTap) {
    open(completed(12, 2));
    const std::size_t sentBefore = engine::analyticsTracker().sent().size();
    // The tap lands where the button would be, at its own position, although it is hidden.
    tapObject("nextButton");
    step();
    advance(300);
    EXPECT_EQ(engine::analyticsTracker().sent().size(), sentBefore);
    EXPECT_EQ(engine::scenes().overlayName(), levelEnd::sceneName);
    EXPECT_EQ(levelSelectConfig().currentLevel, 12);
    // The loading scene was not even built, which rules out a move that was started and then given
    // up.
    EXPECT_EQ(probes[loading::sceneName].built, 0);
}

// Should a tap reach the next button on the last level all the same, the current level stays in the
// table: the play screen is asked for level 12 again.
TEST_F(LevelEndTest, NextNeverRaisesTheLevelPastTheLast) {
    open(failed(12));
    // Brings back the button that level 12 hides, so that its handler runs and has to hold the
    // limit by itself.
    object("nextButton")->setVisible(true);
    tapObject("nextButton");
    advance(300);
    // A level of 13 would lie outside the list, which has 12 entries.
    EXPECT_EQ(levelSelectConfig().currentLevel, 12);
    EXPECT_EQ(engine::scenes().currentName(), loading::sceneName);
}

TEST_F(LevelEndTest, WithSoundAndAnalyticsOffTheRevealAndTheButtonsWorkAlike) {
    // Both settings are switched off before open(), so that the screen's own name and sound are
    // covered as well as the button's.
    gameConfig().settings["soundOn"] = false;
    gameConfig().settings["enableGoogleAnalytics"] = false;
    open(completed(3, 3));
    EXPECT_TRUE(activeSoundChannels().empty());
    advance(1000);
    EXPECT_EQ(starsVisible(), (std::array<bool, 3>{true, true, true}));
    tapObject("nextButton");
    step();
    EXPECT_TRUE(activeSoundChannels().empty());
    // Empty for the whole test: neither showing the screen nor pressing the button has sent a
    // record.
    EXPECT_TRUE(engine::analyticsTracker().sent().empty());
    // One frame after the tap the current scene is already the destination, while the fade of 250
    // ms is still running.
    EXPECT_EQ(engine::scenes().currentName(), loading::sceneName);
    EXPECT_EQ(levelSelectConfig().currentLevel, 4);
}

TEST_F(LevelEndTest, BuildingWithoutTheRecordIsAProgrammingError) {
    // Built by hand instead of through the scene manager, so the exception from create() reaches
    // the matcher directly. The event is left at its defaults and carries no params; StrEq wants
    // the message word for word.
    levelEnd::LevelEndScene scene;
    engine::SceneEvent event;
    EXPECT_THAT([&] { scene.create(event); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("No params available")));
}

struct WindowCase {
    int width, height;
};

// The receipt's print (its perforations) keeps clear of the two lines written on it, at 1x and 3x.
class LevelEndPaperTest : public testing_support::PerWindowShape<LevelEndTest, WindowCase> {};

TEST_P(LevelEndPaperTest, ReceiptLinesAreWrittenOnClearPaper) {
    // The picture's file name is made of language, level and window, so each pair of language and
    // level may appear once here; a second one would overwrite the first picture.
    const struct {
        const char* language;
        LevelProgress progress;
    } cases[] = {{"en", completed(3, 2)}, {"en", failed(12)}, {"de", completed(12, 3)}, {"de", failed(3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " level " + std::to_string(c.progress.level) +
                     (c.progress.missedCount > 0 ? " failed" : " completed"));
        gameConfig().debugSettings.testLanguage = c.language;
        open(c.progress);
        // The paper as the screen shows it, and the lines' bands with the lines themselves hidden.
        const engine::Bounds receipt = object("receipt")->contentBounds().value();
        std::vector<engine::Bounds> bands;
        for (const char* name : {"resultLine", "timeLine"}) {
            auto line = std::dynamic_pointer_cast<engine::Text>(object(name));
            // The band is measured first and the line hidden afterwards, so the picture shows the
            // bare paper where the writing would be.
            bands.push_back(line->inkBounds().value());
            line->setVisible(false);
        }
        const auto file =
            testing_support::outputDir() /
            ("level-end-receipt-paper-" + std::string(c.language) + "-" + std::to_string(c.progress.level) +
             "-" + testing_support::windowShapeName(GetParam()) + ".png");
        ASSERT_TRUE(engine::renderer().screenshot(file));
        const testing_support::Screenshot shot(file);
        ASSERT_TRUE(shot.loaded());
        // The middle of the receipt serves as the sample of plain paper, so it has to be free of
        // print itself. The bounds are in content units and the picture in pixels, hence the
        // conversion.
        const engine::Point middle = engine::display().contentToPixel(
            {(receipt.xMin + receipt.xMax) / 2, (receipt.yMin + receipt.yMax) / 2});
        const testing_support::Pixel paper = shot.at(static_cast<int>(middle.x), static_cast<int>(middle.y));
        for (std::size_t i = 0; i < bands.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "result line" : "time line");
            // Counts the pixels of the band that differ from the paper by more than 24 in at least
            // one colour. If the paper's red is 240, a red of 216 still passes as paper and 215
            // counts as print.
            const int printed = shot.pick(bands[i],
                                          [&](const testing_support::Pixel& p) {
                                              return std::abs(p.r - paper.r) > 24 ||
                                                     std::abs(p.g - paper.g) > 24 ||
                                                     std::abs(p.b - paper.b) > 24;
                                          })
                                    .count;
            EXPECT_EQ(printed, 0);
        }
        closeToMenu();
    }
}

// The same 3:2 shape at one and at three times the size, so the two runs differ in scale and not
// in layout.
INSTANTIATE_TEST_SUITE_P(Scales, LevelEndPaperTest,
                         ::testing::Values(WindowCase{480, 320}, WindowCase{1440, 960}),
                         testing_support::WindowShapeName());

class LevelEndLayoutTest : public testing_support::PerWindowShape<LevelEndTest, WindowCase> {};

TEST_P(LevelEndLayoutTest, PlacesItsObjectsByTheVisibleAreaInStackingOrder) {
    // Registers the real menu under the name that SetUp() gave to a probe, so the pictures show
    // the overlay on top of a real screen.
    menu::registerScene(nullptr);
    const std::string size = testing_support::windowShapeName(GetParam());
    struct Shot {
        const char* name;
        LevelProgress progress;
    };
    const Shot shots[] = {{"completed-2-stars", completed(3, 2, "01:23")}, {"failed", failed(3)}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        engine::scenes().gotoScene(menu::sceneName);
        step();
        advance(1600); // the menu's title has come to rest
        // The menu is already current, so open() leaves it alone and its title stays at rest.
        open(shot.progress, menu::sceneName);

        const engine::VisibleArea area = engine::display().visibleArea();
        // With a visible height of 320, wy is 150, sy 120 and ry 205. The window of 300 then spans
        // 0 to 300 from top to bottom, and the row of buttons is centred on its lower edge at 290.
        const float wx = area.centerX(), wy = area.height() / 2 - 10;
        const float sy = wy - 30, ry = wy + 55;
        // The three texts carry -1 in place of a width and a height, as their size follows from
        // font and wording.
        const testing_support::LayoutRow expected[] = {
            {"backdrop", area.centerX(), area.centerY(), area.width(), area.height()},
            {"window", wx, wy, 300, 300},
            {"title", wx, wy - 125, -1, -1},
            {"starBackground", wx, sy, 160, 80},
            {"leftStar", wx - 54, sy + 14, 45, 45},
            {"middleStar", wx, sy - 5, 60, 60},
            {"rightStar", wx + 54, sy + 14, 45, 45},
            {"receipt", wx, ry, 230, 70},
            {"resultLine", wx, ry - 20, -1, -1},
            {"timeLine", wx, ry + 10, -1, -1},
            {"restartButton", wx - 60, wy + 140, 50, 50},
            {"nextButton", wx, wy + 140, 50, 50},
            {"exitButton", wx + 60, wy + 140, 50, 50},
        };
        const auto& group = dynamic_cast<engine::Group&>(*engine::scenes().overlay()->view()->child(0));
        // The rows are looked up by name, which would not notice an extra object; the count does.
        // It also has to match before the order is compared.
        ASSERT_EQ(group.numChildren(), std::size(expected));
        std::vector<std::string> order;
        for (std::size_t i = 0; i < group.numChildren(); ++i)
            order.push_back(group.child(i)->myName());
        // Called for the rows of the table. The backdrop and the texts are no images, so the cast
        // gives null and they are passed over.
        const auto pictureLoaded = [](const engine::DisplayObject& got, const testing_support::LayoutRow&) {
            if (const auto* image = dynamic_cast<const engine::Image*>(&got)) {
                EXPECT_TRUE(image->loaded()) << image->path();
            }
        };
        testing_support::expectLayoutByName(expected, testing_support::overlayObject,
                                            {.alsoCheck = pictureLoaded});
        // Bottom to top: the stars above their background, the lines above the receipt.
        const std::vector<std::string> wantOrder{"backdrop",   "window",     "title",      "starBackground",
                                                 "leftStar",   "middleStar", "rightStar",  "receipt",
                                                 "resultLine", "timeLine",   "nextButton", "restartButton",
                                                 "exitButton"};
        // Checked apart from the table, whose rows have the restart button before the next button
        // while the screen stacks them the other way round.
        EXPECT_EQ(order, wantOrder);
        EXPECT_EQ(object("backdrop")->fillColor(), (engine::Color{0, 0, 0, 0.4f}));
        struct Font {
            const char* name;
            const char* font;
            float size;
            engine::Color colour;
        };
        for (const Font& f : {Font{"title", "kenvector_future.ttf", 11, {1, 1, 1, 1}},
                              Font{"resultLine", "MODES___.ttf", 12, {0, 0, 0, 1}},
                              Font{"timeLine", "MODES___.ttf", 9, {0, 0, 0, 1}}}) {
            SCOPED_TRACE(f.name);
            auto line = std::dynamic_pointer_cast<engine::Text>(object(f.name));
            EXPECT_EQ(line->font(), f.font);
            EXPECT_EQ(line->fontSize(), f.size);
            EXPECT_EQ(line->fillColor(), f.colour);
            EXPECT_EQ(line->align(), engine::TextAlign::center);
        }
        const auto path = [this](const char* name) {
            return std::dynamic_pointer_cast<engine::Image>(object(name))->path();
        };
        EXPECT_EQ(path("window"), "scene/menu/img/window_empty_wide_with_banner.png");
        EXPECT_EQ(path("leftStar"), "scene/level-end/img/little_star.png");
        EXPECT_EQ(path("middleStar"), "scene/level-end/img/big_star.png");
        EXPECT_EQ(path("rightStar"), "scene/level-end/img/little_star.png");
        EXPECT_EQ(path("nextButton"), "scene/menu/img/button_play.png");
        EXPECT_EQ(path("restartButton"), "scene/game-over/img/button_restart.png");
        EXPECT_EQ(path("exitButton"), "scene/game-over/img/button_exit.png");

        // Longer than the 1800 ms after which even a third star has come to rest, so the picture
        // catches no star in mid-impact.
        advance(1900); // every earned star has landed
        const auto file =
            testing_support::outputDir() / ("level-end-" + std::string(shot.name) + "-" + size + ".png");
        EXPECT_TRUE(engine::renderer().screenshot(file));
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelEndLayoutTest,
                         ::testing::Values(WindowCase{480, 320}, WindowCase{1440, 960},
                                           WindowCase{1920, 1080}, WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

// The resource tree with the completion sound swapped for a much shorter one, so that the length of
// what plays tells the two result sounds apart.
class LevelEndSoundTest : public LevelEndTest {
protected:
    void adjust(engine::RuntimeOptions& options) override {
        namespace fs = std::filesystem;
        // A copy of the path, as resourceDir is changed at the end while the links must go on
        // pointing into the real tree. It should be absolute: a relative link target is resolved
        // from the folder of the link.
        const fs::path source = options.resourceDir;
        const fs::path swapped = "scene/game/sounds/level_complete.ogg";
        const fs::path shorter = source / "scene/game/sounds/playButtonSound.ogg";
        // Every folder on the way to the swapped file is mirrored; everything else is linked.
        const auto mirror = [&](const auto& self, const fs::path& relative) -> void {
            // Visits the folder `relative` of the real tree and builds its twin in the temporary
            // one. A lambda cannot call itself by name, so it receives itself as `self`.
            fs::create_directories(m_resources.path() / relative);
            for (const auto& entry : fs::directory_iterator(source / relative)) {
                const fs::path child = relative / entry.path().filename();
                // Compares the paths part by part. For scene/game all parts agree with the swapped
                // path, so mismatch is child.end() and the folder lies on the way; for scene/menu
                // the second part differs and the whole folder becomes one link.
                const auto [mismatch, _] =
                    std::mismatch(child.begin(), child.end(), swapped.begin(), swapped.end());
                // Asked first, because the swapped file also agrees with itself in every part but
                // is no folder, and would end up in the last branch as a link to the original
                // sound.
                if (child == swapped)
                    fs::create_symlink(shorter, m_resources.path() / child);
                else if (mismatch == child.end() && entry.is_directory())
                    self(self, child);
                else
                    fs::create_symlink(entry.path(), m_resources.path() / child);
            }
        };
        mirror(mirror, "");
        // Set once the mirror is complete, so the runtime finds a full set of resources under the
        // new path.
        options.resourceDir = m_resources.path();
    }

    // A member and not a local of adjust(), because the sounds are read from this folder while the
    // test runs.
    testing_support::TempDir m_resources;
};

TEST_F(LevelEndSoundTest, OnceShownLogsTheScreenNameAndPlaysTheResultsSound) {
    struct Case {
        const char* what;
        LevelProgress progress;
        // A pointer to a member, so the table names the sound and the handle itself is fetched
        // from soundTable() when its length is needed.
        engine::AudioHandle sfx::SoundTable::*sound;
    };
    const Case cases[] = {
        {"completed", completed(3, 2), &sfx::SoundTable::levelCompleteSound},
        {"failed", failed(3), &sfx::SoundTable::gameOverSound},
    };
    const double levelCompleteMs = sfx::soundTable().levelCompleteSound.durationMs();
    const double gameOverMs = sfx::soundTable().gameOverSound.durationMs();
    // The checks below accept a length within 40 ms either way, so two sounds of nearly the same
    // length would pass for each other. With less than 200 ms between them the test would prove
    // nothing.
    ASSERT_GT(std::abs(levelCompleteMs - gameOverMs), 200) << "the lengths tell the two sounds apart";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t namesBefore = screenNamesLogged("Level End");
        levelSelectConfig().currentLevel = c.progress.level;
        engine::scenes().gotoScene(gameName);
        step();
        // Used instead of open(), which returns after the fade, because this test has to look at
        // the screen while it is still fading in.
        beginOverlay(levelEnd::sceneName, 200,
                     engine::Params().set(levelEnd::levelProgressParam, c.progress));
        // At 180 of 200 ms neither the name nor the sound may have come; the 20 ms that follow
        // complete the fade and must bring both, once each.
        advance(180);
        EXPECT_TRUE(activeSoundChannels().empty()) << "nothing before the fade ends";
        EXPECT_EQ(screenNamesLogged("Level End"), namesBefore);
        advance(20);
        EXPECT_EQ(screenNamesLogged("Level End"), namesBefore + 1);
        const std::vector<int> channels = activeSoundChannels();
        ASSERT_EQ(channels.size(), 1u);
        // The channel frees when that sound's length has played.
        const double length = (sfx::soundTable().*c.sound).durationMs();
        // The channel must be busy 40 ms before the expected end and free 40 ms after it. For a
        // sound of 1000 ms that means busy at 960 and free at 1040, so a shorter or longer one
        // fails.
        advance(length - 40);
        EXPECT_TRUE(engine::audio().isChannelActive(channels[0]));
        advance(80);
        EXPECT_FALSE(engine::audio().isChannelActive(channels[0]));
        closeToMenu();
    }
}
