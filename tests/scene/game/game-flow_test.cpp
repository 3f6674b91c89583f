// The play screen's game flow: what it does when shown, the clock and its debug line, pause, resume,
// the end of a game, and what is left of it once removed.
#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/games-service.hpp"
#include "engine/physics.hpp"
#include "engine/transition.hpp"
#include "scene/game-over/game-over.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bounds-collision-detector.hpp"
#include "scene/game/lib/conveyor-belt.hpp"
#include "scene/game/lib/countdown.hpp"
#include "scene/game/lib/endless-spawn-manager.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/game/lib/supermarket-basket.hpp"
#include "scene/loading/loading.hpp"
#include "scene/menu/menu.hpp"
#include "scene/pause/pause.hpp"
#include "scene/play-game-service.hpp"
#include "scene/storage-manager.hpp"
#include "scene/tutorial/tutorial.hpp"
#include "support/play-screen.hpp"
#include "support/probe-scene.hpp"

using testing_support::centreOf;
using testing_support::PlayMode;
using testing_support::PlayScreenTest;

namespace {

constexpr double overlayFade = 200;
constexpr double loadingFade = 250; // the loading screen's fade to the play screen it builds

class GameFlowTest : public PlayScreenTest {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        gameConfig().debugSettings.spawnNoItems = true; // arcade games without pieces unless a test asks
    }
    void tapObject(const engine::DisplayObject& object) {
        const engine::Point centre = centreOf(object);
        tap(centre.x, centre.y);
    }
    // A plain item through the scanner, which counts it, then taken away; the scanner is back on after.
    void scanOnce() {
        auto item = newItem();
        moveIntoScanZone(*item);
        item->removeSelf();
        advance(600);
    }
    // Bombs thrown off the screen, each counted as defused.
    void defuseBombs(int count) {
        for (int n = 0; n < count; ++n) {
            auto bomb = Bomb::create({.x = 100, .y = 100, .frenzyCallback = [](Bomb&) {}});
            playScreen().layer("content")->insert(bomb);
            throwOffScreen(*bomb);
        }
    }
    void tapPauseButton() {
        tapObject(*playScreen().pauseButton());
        advance(overlayFade + 20);
    }
    // Waits for the loading screen, then for the play screen it builds anew, until that one is shown.
    bool waitForNewScreen() {
        auto current = [](const char* name) {
            return [name] { return engine::scenes().currentName() == name; };
        };
        if (!waitUntil(current(loading::sceneName), 1000) || !waitUntil(current(game::sceneName), 3000))
            return false;
        advance(loadingFade + 20);
        return true;
    }
    bool sentScreenName(const std::string& name) {
        for (const auto& line : engine::analyticsTracker().sent())
            if (line.value("type", "") == "screen" && line.value("name", "") == name) return true;
        return false;
    }
    int sentEvents(const std::string& action) {
        int count = 0;
        for (const auto& line : engine::analyticsTracker().sent())
            if (line.value("action", "") == action) ++count;
        return count;
    }
};

TEST_F(GameFlowTest, ShownItLogsItsNameAndPlaysItsMusicOnChannelOne) {
    openGame(PlayMode::arcade);
    EXPECT_TRUE(sentScreenName("Game"));
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
}

TEST_F(GameFlowTest, ShowsTheTutorialOrCountsDownByModeAndTutorialRecord) {
    struct Case {
        const char* name;
        PlayMode mode;
        int level;
        bool withTutorial;
        bool tutorialExpected;
    };
    const Case cases[] = {
        {"arcade, first use", PlayMode::arcade, 1, true, true},
        {"arcade, tutorial seen", PlayMode::arcade, 1, false, false},
        {"level with a tutorial not shown", PlayMode::level, 2, true, true},
        {"level with its tutorial just shown", PlayMode::level, 2, false, false},
        {"level without a tutorial", PlayMode::level, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLevelConfig();
        openGame(c.mode, c.level, c.withTutorial);
        advance(overlayFade + 20);
        EXPECT_EQ(engine::scenes().overlayName() == tutorial::sceneName, c.tutorialExpected);
        EXPECT_EQ(playScreen().countdown()->numChildren() > 0 &&
                      std::any_of(playScreen().countdown()->children().begin(),
                                  playScreen().countdown()->children().end(),
                                  [](const auto& picture) { return picture->isVisible(); }),
                  !c.tutorialExpected)
            << "the countdown runs when no tutorial is due";
        if (c.mode == PlayMode::level && level(c.level).tutorial) {
            // The level's pages reach the tutorial as the level record's own; a shown record is set
            // back for the next start of the level.
            EXPECT_FALSE(level(c.level).tutorial->shown);
        }
    }
}

TEST_F(GameFlowTest, TheLevelTutorialGetsTheLevelsOwnRecord) {
    openGame(PlayMode::level, 2, true);
    advance(overlayFade + 20);
    ASSERT_EQ(engine::scenes().overlayName(), tutorial::sceneName);
    // Turning its pages to the end marks the level table's record.
    for (int touch = 0; touch < 4 && engine::scenes().overlayName() == tutorial::sceneName; ++touch) {
        tap(240, 160);
        advance(500);
    }
    EXPECT_TRUE(level(2).tutorial->shown || engine::scenes().currentName() == loading::sceneName);

    // The screen built anew after it counts down, without a second tutorial, and sets the record back.
    ASSERT_TRUE(waitForNewScreen());
    advance(overlayFade + 20);
    EXPECT_NE(engine::scenes().overlayName(), tutorial::sceneName);
    EXPECT_FALSE(level(2).tutorial->shown);
    finishCountdown();
    EXPECT_TRUE(engine::physics().isRunning());
    EXPECT_TRUE(playScreen().pauseButton()->isVisible());

    // A restart of the level shows its tutorial again.
    tapPauseButton();
    tapOverlayButton(pauseScreen::restartButtonName);
    ASSERT_TRUE(waitForNewScreen());
    advance(overlayFade + 20);
    EXPECT_EQ(engine::scenes().overlayName(), tutorial::sceneName);
}

TEST_F(GameFlowTest, CountdownStartsPhysicsTheClockTheSpawningAndThePauseButton) {
    gameConfig().debugSettings.spawnNoItems = false;
    signIn();
    auto& game = openGame(PlayMode::level, 3);
    markConsole();
    advance(1100);
    EXPECT_FALSE(engine::physics().isRunning());
    EXPECT_FALSE(game.pauseButton()->isVisible()) << "no pause during the countdown";
    advance(200);
    EXPECT_TRUE(engine::physics().isRunning());
    EXPECT_TRUE(game.pauseButton()->isVisible());
    EXPECT_TRUE(sawLine("Start spawning"));
    EXPECT_EQ(items().size() + bombs().size(), 1u) << "the first piece comes at once";
    const auto addicted = gpgs::getAchievementId("Addicted").value_or("");
    EXPECT_EQ(engine::gamesService().achievementSteps(addicted), 1);
}

TEST_F(GameFlowTest, SignedOutNoAchievementIsIncremented) {
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    // Counts that would send steps when signed in.
    scanOnce();
    defuseBombs(11);
    for (int miss = 0; miss < 3; ++miss)
        missOnce();
    ASSERT_TRUE(game.isGameEnded());
    step(3);
    for (const auto& achievement : gpgs::achievements())
        EXPECT_EQ(engine::gamesService().achievementSteps(achievement.id), 0) << achievement.name;
    EXPECT_EQ(engine::gamesService().requestCount(engine::GamesOperation::incrementAchievement), 0)
        << "not even asked: the service would refuse it anyway";
}

// Signed in, each game's end sends the counts of that game: its scanned items to the five scan
// achievements in their order, and 10 bomb steps only once more than 10 bombs were defused.
TEST_F(GameFlowTest, GameOverSendsThisGamesScanAndBombSteps) {
    struct Case {
        int scanned, defused;
        int bombSteps;
    };
    const char* scanNames[] = {"Scan Fight", "Scan Blitz", "Scan Frenzy", "Scan Rampage",
                               "Scan Annihilation"};
    std::vector<std::string> foundLines;
    for (const char* name : scanNames)
        foundLines.push_back("Found ID [" + gpgs::getAchievementId(name).value_or("") +
                             "] for achievement [" + name + "]");
    const std::string bombId = gpgs::getAchievementId("The bomb has been fused!").value_or("");
    signIn();
    int scannedSoFar = 0;
    for (const Case& c : {Case{2, 10, 0}, Case{1, 11, 10}}) {
        SCOPED_TRACE(testing::Message() << c.defused << " bombs");
        const int bombStepsBefore = engine::gamesService().achievementSteps(bombId);
        auto& game = openGame(PlayMode::arcade);
        finishCountdown();
        for (int n = 0; n < c.scanned; ++n)
            scanOnce();
        defuseBombs(c.defused);
        ASSERT_EQ(game.scannedItemCount(), c.scanned);
        markConsole();
        for (int miss = 0; miss < 3; ++miss)
            missOnce();
        ASSERT_TRUE(game.isGameEnded());
        step(3); // the service answers on a later frame
        EXPECT_EQ(linesAmong(foundLines), foundLines) << "in this order";
        scannedSoFar += c.scanned;
        for (const char* name : scanNames)
            EXPECT_EQ(engine::gamesService().achievementSteps(gpgs::getAchievementId(name).value_or("")),
                      scannedSoFar)
                << name;
        EXPECT_EQ(game.scannedItemCount(), 0);
        EXPECT_EQ(engine::gamesService().achievementSteps(bombId) - bombStepsBefore, c.bombSteps);
    }
}

TEST_F(GameFlowTest, ClockTicksRewriteTheDebugLineAndInLevelModeTheScore) {
    struct Case {
        PlayMode mode;
        int level;
        const char* afterOneSecond;
    };
    for (const Case& c : {Case{PlayMode::arcade, 1, "Level: 1, Spawn Time: 3000, Time: 00:01, Speed:50"},
                          Case{PlayMode::level, 3, "Level: 3, Spawn Time: , Time: 00:01, Speed:90"}}) {
        auto& game = openGame(c.mode, c.level);
        finishCountdown();
        advance(1000);
        EXPECT_EQ(game.clockText(), "00:01");
        EXPECT_EQ(game.debugText()->text(), c.afterOneSecond);
        EXPECT_FALSE(game.debugText()->isVisible()) << "rewritten while hidden";
        EXPECT_EQ(game.score()->text(), c.mode == PlayMode::level ? "00:01" : " 0");
    }
}

TEST_F(GameFlowTest, ClockTextCountsMinutesAndSeconds) {
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    advance(61000);
    EXPECT_EQ(game.elapsedSeconds(), 61);
    EXPECT_EQ(game.clockText(), "01:01");
}

TEST_F(GameFlowTest, PauseHoldsTheGameAndResumeGoesOnInOrder) {
    gameConfig().debugSettings.spawnNoItems = false;
    gameConfig().debugSettings.spawnOnlyBombs = true;
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    advance(3100); // a second bomb
    ASSERT_EQ(game.activeBombs().size(), 2u);
    // The first one thrown away still counts among the bombs of the game.
    throwOffScreen(*game.activeBombs().front());
    ASSERT_TRUE(game.activeBombs().front()->isRemoved());
    const auto bomb = game.activeBombs().back();
    // A transition running anywhere in the app.
    auto marker = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    engine::transitions().to(marker, {.x = 1000, .time = 20000});
    markConsole();
    tapObject(*game.pauseButton());
    advance(overlayFade + 20);
    EXPECT_EQ(linesSinceMark(), (std::vector<std::string>{"Pause game", "Active bomb timers: 2"}));
    EXPECT_EQ(engine::scenes().overlayName(), pauseScreen::sceneName);
    EXPECT_FALSE(engine::physics().isRunning());
    EXPECT_FALSE(engine::audio().isChannelPlaying(1));
    const int secondsBefore = game.elapsedSeconds();
    const int fuseTicks = bomb->fuseTickCount();
    const float markerX = marker->x();
    advance(5000);
    EXPECT_EQ(game.elapsedSeconds(), secondsBefore) << "the clock stands still";
    EXPECT_EQ(bomb->fuseTickCount(), fuseTicks) << "fuses stand still";
    EXPECT_EQ(marker->x(), markerX) << "transitions stand still";
    EXPECT_EQ(game.activeBombs().size(), 2u) << "no spawning";

    markConsole();
    tapOverlayButton(pauseScreen::resumeButtonName);
    advance(500);
    EXPECT_EQ(linesAmong({"Pause game", "Resume game", "Active bomb timers: 2"}),
              (std::vector<std::string>{"Resume game"}));
    EXPECT_TRUE(engine::physics().isRunning());
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
    advance(1000);
    EXPECT_GT(game.elapsedSeconds(), secondsBefore);
    EXPECT_GT(bomb->fuseTickCount(), fuseTicks) << "fuses burn on";
    EXPECT_GT(marker->x(), markerX) << "transitions move on";
    marker->removeSelf();
}

TEST_F(GameFlowTest, MusicOffHoldsNoChannelAndEveryResumeAsksForItAgain) {
    gameConfig().settings["musicOn"] = false;
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    EXPECT_FALSE(engine::audio().isChannelActive(1));
    tapObject(*game.pauseButton());
    advance(overlayFade + 20);
    // Music switched on in the pause screen starts at Resume.
    gameConfig().settings["musicOn"] = true;
    tapOverlayButton(pauseScreen::resumeButtonName);
    advance(500);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
}

TEST_F(GameFlowTest, GameOverStopsPlaySendsItsStatisticsAndOpensTheResult) {
    gameConfig().debugSettings.spawnNoItems = false;
    gameConfig().debugSettings.spawnOnlyNormalItems = true;
    signIn();
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    // A transition running anywhere goes on for 500 ms after the end, then holds.
    auto marker = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    engine::transitions().to(marker, {.x = 1000, .time = 5000});
    markConsole();
    for (int miss = 0; miss < 3; ++miss)
        missOnce();
    EXPECT_EQ(linesAmong({"Game Over", "Send achievement increment", "Active bomb timers: 0"}),
              (std::vector<std::string>{"Game Over", "Send achievement increment", "Active bomb timers: 0"}));
    EXPECT_FALSE(engine::physics().isRunning());
    EXPECT_FALSE(engine::audio().isChannelPlaying(1));
    const std::size_t piecesAtTheEnd = items().size();
    ASSERT_GE(piecesAtTheEnd, 1u) << "the first piece came at the start";
    EXPECT_EQ(sentEvents("Game Over Play Time"), 1);
    EXPECT_EQ(sentEvents("Game Over Spawned Items"), 1);
    const float x1 = marker->x();
    advance(400);
    EXPECT_GT(marker->x(), x1) << "transitions run on until the scanner's pause";
    EXPECT_EQ(engine::scenes().overlayName(), gameOver::sceneName);
    advance(200);
    const float x2 = marker->x();
    advance(500);
    EXPECT_EQ(marker->x(), x2) << "every transition holds 500 ms after the end";
    const int seconds = game.elapsedSeconds();
    advance(3000);
    EXPECT_EQ(game.elapsedSeconds(), seconds) << "the clock is cancelled";
    EXPECT_EQ(items().size(), piecesAtTheEnd) << "no piece comes under the result";
    marker->removeSelf();
}

TEST_F(GameFlowTest, AnalyticsOffSendsNoGameOverEvent) {
    gameConfig().settings["enableGoogleAnalytics"] = false;
    openGame(PlayMode::arcade);
    finishCountdown();
    markConsole();
    for (int miss = 0; miss < 3; ++miss)
        missOnce();
    EXPECT_EQ(sentEvents("Game Over Play Time"), 0);
    // Up to the result overlay, which logs on its own.
    for (const auto& line : linesSinceMark()) {
        if (line.starts_with("Active bomb timers")) break;
        EXPECT_EQ(line.find("Analytics"), std::string::npos) << line;
    }
}

TEST_F(GameFlowTest, AGameEndsOnceWhateverComesAfter) {
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    // Two misses in one physics step after the last life.
    missOnce();
    missOnce();
    auto first = Item::create({.x = 0, .y = 0, .barcodeSetId = 1, .frenzyCallback = [](Item&) {}});
    auto second = Item::create({.x = 0, .y = 0, .barcodeSetId = 1, .frenzyCallback = [](Item&) {}});
    game.layer("content")->insert(first);
    game.layer("content")->insert(second);
    markConsole();
    const engine::Point sensor = centreOf(*game.basket()->sensor());
    first->setPosition(sensor.x, sensor.y);
    second->setPosition(sensor.x, sensor.y);
    step(3);
    auto over = linesSinceMark();
    EXPECT_EQ(std::count(over.begin(), over.end(), "Game Over"), 1);
    // The third life lost redraws the three lost icons, one line each; nothing after the end.
    EXPECT_EQ(std::count(over.begin(), over.end(), "Lost life"), 3);
    EXPECT_EQ(game.lifesBar()->count(), 0);
    advance(overlayFade + 20);
    EXPECT_EQ(engine::scenes().overlayName(), gameOver::sceneName);
}

TEST_F(GameFlowTest, TheGameOverOverlayGetsTheScore) {
    openGame(PlayMode::arcade);
    finishCountdown();
    auto bomb = Bomb::create({.x = 100, .y = 100, .frenzyCallback = [](Bomb&) {}});
    playScreen().layer("content")->insert(bomb);
    throwOffScreen(*bomb);
    for (int miss = 0; miss < 3; ++miss)
        missOnce();
    advance(overlayFade + 20);
    ASSERT_EQ(engine::scenes().overlayName(), gameOver::sceneName);
    EXPECT_EQ(storage::getHighscore(), 20) << "the overlay stored the score it was given";
}

TEST_F(GameFlowTest, RemovedItTakesItsStageObjectsTimersAndSoundsWithIt) {
    gameConfig().debugSettings.spawnNoItems = false;
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    advance(500);
    auto spawnManager = game.endlessSpawnManager();
    auto detector = game.boundsDetector();
    auto countdown = game.countdown();
    auto emitter = game.frenzyEmitter();
    markConsole();
    engine::scenes().removeScene(game::sceneName);
    step();
    EXPECT_EQ(linesSinceMark().front(), "Destroy scene");
    EXPECT_TRUE(spawnManager->isRemoved());
    EXPECT_TRUE(detector->isRemoved());
    EXPECT_TRUE(countdown->isRemoved());
    EXPECT_TRUE(emitter->isRemoved()) << "no frenzy ran";
    EXPECT_EQ(testing_support::activeSoundChannels(), 0);
    EXPECT_EQ(engine::physics().bodyCount(), 0) << "no body of the old game is left";
    markConsole();
    advance(10000);
    EXPECT_TRUE(linesSinceMark().empty()) << "nothing of the old game runs on";
}

// The game over holds every running transition and nothing resumes them once the play screen is gone:
// what the removed screen held goes all the same, so a long session's games cost what its first did.
TEST_F(GameFlowTest, GamesOverAndBackToTheMenuLeaveNoMoreBehindThanTheFirst) {
    openGame(PlayMode::arcade);
    auto loseAndLeave = [this] {
        finishCountdown();
        for (int miss = 0; miss < 3; ++miss)
            missOnce();
        advance(1000); // past the hold of every transition
        tapOverlayButton(gameOver::exitButtonName);
        advance(1000);
        ASSERT_EQ(engine::scenes().currentName(), menu::sceneName);
    };
    auto playFromTheMenu = [this] {
        tapObject(*testing_support::findByName(*engine::scenes().currentScene()->view(), "playButton"));
        advance(300);
        tapOverlayButton("endlessButton");
        advance(1500); // the loading screen and the fade to the new play screen
        ASSERT_TRUE(hasPlayScreen());
    };
    loseAndLeave();
    const std::size_t transitions = engine::transitions().activeCount();
    const std::size_t onStage = engine::stage()->numChildren();
    for (int game = 0; game < 5; ++game) {
        playFromTheMenu();
        loseAndLeave();
    }
    EXPECT_EQ(engine::transitions().activeCount(), transitions);
    EXPECT_EQ(engine::stage()->numChildren(), onStage);
}

// Every road to a new play screen leaves the new one its bodies: the old one's world stop comes
// before the new one is built.
TEST_F(GameFlowTest, EveryRoadToANewScreenKeepsTheNewScreensBodies) {
    struct Road {
        const char* name;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"restart from pause",
         [this] {
             const engine::Point pause = centreOf(*playScreen().pauseButton());
             tap(pause.x, pause.y);
             advance(overlayFade + 20);
             tapOverlayButton(pauseScreen::restartButtonName);
         }},
        {"restart from game over",
         [this] {
             for (int miss = 0; miss < 3; ++miss)
                 missOnce();
             advance(overlayFade + 20);
             tapOverlayButton(gameOver::restartButtonName);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        openGame(PlayMode::arcade);
        finishCountdown();
        road.take();
        advance(2000); // the loading screen, its 500 ms and the fade to the new screen
        ASSERT_TRUE(hasPlayScreen());
        ASSERT_EQ(engine::scenes().currentName(), game::sceneName);
        auto& fresh = playScreen();
        EXPECT_FALSE(fresh.isGameEnded());
        EXPECT_TRUE(engine::physics().hasBody(*fresh.belt()->surface()));
        EXPECT_TRUE(engine::physics().hasBody(*fresh.basket()->sensor()));
        finishCountdown();
        EXPECT_TRUE(engine::physics().hasBody(*fresh.belt()->surface())) << "still there once running";
    }
}

} // namespace
