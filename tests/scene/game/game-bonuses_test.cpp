// The play screen's bonuses: boxes on the clock, the carousel a tap starts, each bonus and its end, the
// frenzy with its touches, and bonuses that outlive the screen.
#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/games-service.hpp"
#include "engine/physics.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bonus-box.hpp"
#include "scene/game/lib/bonus-carousel.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/conveyor-belt.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/game/lib/scanner.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/game/lib/supermarket-basket.hpp"
#include "scene/pause/pause.hpp"
#include "scene/play-game-service.hpp"
#include "support/play-screen.hpp"

using testing_support::centreOf;
using testing_support::PlayMode;
using testing_support::PlayScreenTest;

namespace {

// From a tap on a box to the bonus: the carousel stops after 2000 to 2500 ms and delivers 1000 ms later.
constexpr double carouselTime = 3600;

// Fixture that opens the play screen with one bonus forced through the debug settings and, by
// default, with no items, so that a test meets only the boxes it waits for. A test that needs
// pieces changes those settings before it opens its game. The helpers build on each other:
// openWithBonus comes first, then tapNextBox, which leaves the carousel turning, or takeBonus,
// which also waits out the carousel and returns with the bonus running.
class GameBonusesTest : public PlayScreenTest {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        // Set after the base SetUp, so nothing done there can undo it.
        gameConfig().debugSettings.spawnNoItems = true;
    }
    void TearDown() override {
        // The frenzy flag lives in the game config and not in a screen, and several tests end in
        // the middle of a frenzy. It is cleared here so that it does not reach the next test.
        gameConfig().isFrenzyActive = false;
        PlayScreenTest::TearDown();
    }
    // An arcade game with a box every 5 s, whose carousel delivers `bonus`.
    game::GameScene& openWithBonus(const std::string& bonus, PlayMode mode = PlayMode::arcade,
                                   int level = 1) {
        // Both settings go in before openGame, so they already hold while the screen is being
        // built.
        gameConfig().debugSettings.testBonusMode = bonus;
        gameConfig().debugSettings.fasterBonusBoxSpawn = true;
        auto& game = openGame(mode, level);
        finishCountdown();
        return game;
    }
    // Waits for the next box and taps it.
    void tapNextBox() {
        // Up to 360 frames, 6 s at 60 frames a second, which is one second more than the 5 s
        // between boxes. With a box already on the belt the loop does not step at all.
        for (int frame = 0; frame < 6 * 60 && bonusBoxes().empty(); ++frame)
            step();
        // A failed ASSERT leaves only this helper, not the test that called it; the caller runs on
        // with the failure recorded.
        ASSERT_FALSE(bonusBoxes().empty());
        // The newest box is the one tapped. That matters when two are on the belt, as in the test
        // that taps the older one afterwards by hand.
        const engine::Point box = centreOf(*bonusBoxes().back());
        tap(box.x, box.y);
    }
    // The carousel needs 3000 to 3500 ms from the tap to its result, so on return the bonus has
    // already run for roughly 100 to 600 ms. Tests that check when a bonus ends must add that to
    // their own waits.
    void takeBonus() {
        tapNextBox();
        advance(carouselTime);
    }
    // A barcode item of the test's own, brought into the scan zone: it waits there for its code.
    std::shared_ptr<Item> parkBarcodeItem() {
        // The item takes the id of the open screen's register, so a game must be open before this
        // is called. Its frenzy callback is empty: a touch on it during a frenzy tells the screen
        // nothing, and whatever the screen does to it comes from elsewhere.
        auto item = Item::create({.x = 100,
                                  .y = 100,
                                  .barcodeSetId = playScreen().cashRegister()->getId(),
                                  .isBarcodeItem = true,
                                  .frenzyCallback = [](Item&) {}});
        playScreen().layer("content")->insert(item);
        moveIntoScanZone(*item);
        return item;
    }
    // The last piece of that kind that has come onto the screen.
    template <typename T> std::shared_ptr<T> onScreen(const std::vector<std::shared_ptr<T>>& pieces) {
        // Each match overwrites the one before, so the last in the list wins, and the result is
        // null when none qualifies. Pieces start 70 left of the visible area; one counts only when
        // its centre is more than 30 inside. With the left edge at 0, a centre at 30 is still out
        // and one at 31 is in.
        std::shared_ptr<T> found;
        for (const auto& piece : pieces)
            if (centreOf(*piece).x > engine::visibleArea().left + 30) found = piece;
        return found;
    }
};

// Waits 29 s and then 1 s, so the first box has to come at 00:30 and not merely by then.
TEST_F(GameBonusesTest, ArcadeBoxesComeEveryThirtySecondsOfTheClock) {
    openGame(PlayMode::arcade);
    finishCountdown();
    advance(29000);
    EXPECT_TRUE(bonusBoxes().empty());
    advance(1000);
    ASSERT_EQ(bonusBoxes().size(), 1u);
    const auto& box = *bonusBoxes().front();
    EXPECT_NEAR(box.x(), playScreen().spawnPosition().spawnPositionX - 30, 1);
    // The first box is taken away so that the count of 1 after the next 30 s can only be the box
    // of 01:00.
    for (auto& b : bonusBoxes())
        b->removeSelf();
    advance(30000);
    EXPECT_EQ(bonusBoxes().size(), 1u) << "01:00";
}

// Compares what the screen does with the level's own record, so a changed record changes the
// expectation with it.
TEST_F(GameBonusesTest, LevelsGetBoxesOnlyWhereTheirRecordSaysSo) {
    for (int number : {1, 6}) {
        SCOPED_TRACE(number);
        gameConfig().debugSettings.fasterBonusBoxSpawn = true;
        auto& game = openGame(PlayMode::level, number);
        finishCountdown();
        int boxes = 0;
        // Five seconds reach the first box of the shortened interval. The sum adds the boxes
        // standing at the end of each second, so one box may be counted more than once; only
        // whether the sum is above zero is used.
        for (int second = 0; second < 5; ++second) {
            advance(1000);
            for (auto& item : items())
                item->removeSelf();
            for (auto& bomb : bombs())
                bomb->removeSelf();
            boxes += static_cast<int>(bonusBoxes().size());
        }
        EXPECT_EQ(boxes > 0, level(number).spawnBonusBoxes);
        (void)game;
    }
}

TEST_F(GameBonusesTest, TheCarouselHoldsTheGameWithItsMusicAndTheResultGoesOn) {
    // This test wants bombs, whose burning fuses are a second clock beside the game's own. Both
    // settings must change, as SetUp has switched items off.
    gameConfig().debugSettings.spawnNoItems = false;
    gameConfig().debugSettings.spawnOnlyBombs = true;
    auto& game = openWithBonus("doubleScore");
    tapNextBox();
    step();
    ASSERT_NE(game.carousel(), nullptr);
    EXPECT_TRUE(bonusBoxes().empty()) << "the tapped box goes";
    EXPECT_FALSE(engine::physics().isRunning());
    EXPECT_TRUE(engine::audio().isChannelPlaying(2)) << "bonus music on channel 2";
    // The clock and the fuse are read once the carousel is up, so any later change would mean that
    // the game ran on beneath it.
    const int seconds = game.elapsedSeconds();
    ASSERT_FALSE(game.activeBombs().empty());
    const auto bomb = game.activeBombs().back();
    const int fuseTicks = bomb->fuseTickCount();
    // Marked before the wait, so that the comparison below is about the lines of this carousel:
    // the bonus is announced first and the game resumes after it, once each.
    markConsole();
    advance(carouselTime);
    EXPECT_EQ(game.elapsedSeconds(), seconds + 0) << "the clock stood still until the result";
    EXPECT_EQ(bomb->fuseTickCount(), fuseTicks) << "and the fuses";
    EXPECT_EQ(linesAmong({"BONUS MODE: doubleScore", "Resume game"}),
              (std::vector<std::string>{"BONUS MODE: doubleScore", "Resume game"}));
    EXPECT_FALSE(engine::audio().isChannelActive(2));
    for (const auto& picture : game.carousel()->pictures())
        EXPECT_FALSE(picture.image->isVisible());
    EXPECT_TRUE(engine::physics().isRunning());
    // The time after the result within carouselTime is too short to rely on for a fuse tick, so a
    // further second is given.
    advance(1000);
    EXPECT_GT(bomb->fuseTickCount(), fuseTicks) << "fuses burn on after the result";
}

// Each tap on a box removes the carousel of the tap before: one that has delivered, which stays built
// but hidden, and one still turning, whose result then never comes.
TEST_F(GameBonusesTest, ABoxTappedAfterAnEarlierOneReplacesItsCarousel) {
    auto& game = openWithBonus("slowDown");
    takeBonus();
    // Kept by the test, because after the next tap game.carousel() hands out the new one.
    const auto delivered = game.carousel();
    ASSERT_NE(delivered, nullptr);
    ASSERT_FALSE(delivered->isRemoved());

    // The next box: its carousel replaces the one that delivered.
    markConsole();
    tapNextBox();
    step();
    EXPECT_TRUE(delivered->isRemoved());
    advance(carouselTime);
    EXPECT_EQ(linesAmong({"BONUS MODE: slowDown"}), (std::vector<std::string>{"BONUS MODE: slowDown"}));

    // Two boxes on the belt at once: the newer one tapped, then the older one while its carousel turns.
    ASSERT_TRUE(waitUntil([&] { return bonusBoxes().size() == 2; }, 12000));
    markConsole();
    // The older box is remembered first, since tapNextBox takes the one at the back of the list.
    // With boxes present it taps without waiting.
    const auto older = bonusBoxes().front();
    tapNextBox();
    step();
    const auto turning = game.carousel();
    // 500 ms is well short of the 2000 ms a carousel turns at least, so this one cannot have
    // stopped yet.
    advance(500);
    const engine::Point at = centreOf(*older);
    tap(at.x, at.y);
    step();
    EXPECT_TRUE(older->isRemoved()) << "the tap reached the older box";
    EXPECT_TRUE(turning->isRemoved()) << "before its result";
    EXPECT_NE(game.carousel(), turning);
    // This wait also covers the time at which the first carousel would have delivered: 500 + 3600
    // ms against 3500 ms at the latest. A single line in the console therefore shows that its
    // result was dropped and not just late.
    advance(carouselTime);
    EXPECT_EQ(linesAmong({"BONUS MODE: slowDown"}), (std::vector<std::string>{"BONUS MODE: slowDown"}))
        << "only the last carousel delivers";
    EXPECT_TRUE(engine::physics().isRunning());
}

// The bonus timer runs on real time and not on the game's clock: 11 s spent wholly on the pause
// screen are enough to end a bonus of 10 s.
TEST_F(GameBonusesTest, DoubleScoreRunsTenSecondsThroughPauses) {
    auto& game = openWithBonus("doubleScore");
    takeBonus();
    EXPECT_TRUE(game.isDoubleScoreActive());
    EXPECT_TRUE(game.doubleScoreIcon()->isVisible());
    const engine::Point pause = centreOf(*game.pauseButton());
    tap(pause.x, pause.y);
    advance(11000);
    EXPECT_FALSE(game.isDoubleScoreActive()) << "a pause uses it up";
    EXPECT_FALSE(game.doubleScoreIcon()->isVisible());
}

// Each case opens its own game and reads the belt's speed there before the bonus, so the factor is
// applied to a fresh belt and not to the result of the case before.
TEST_F(GameBonusesTest, SpeedBonusesChangeTheBeltForEightSecondsThenGiveItsSpeedBack) {
    struct Case {
        const char* bonus;
        double factor;
        bool negativeSound;
    };
    for (const Case& c : {Case{"slowDown", 0.5, false}, Case{"speedUp", 1.5, true}}) {
        SCOPED_TRACE(c.bonus);
        auto& game = openWithBonus(c.bonus);
        const double before = game.belt()->getSpeed();
        takeBonus();
        EXPECT_DOUBLE_EQ(game.belt()->getSpeed(), before * c.factor);
        // With the 100 to 600 ms already gone in takeBonus, this check falls at 7.1 to 7.6 s,
        // still within the eight. The next 1.5 s bring it to 8.6 to 9.1 s, past the end.
        advance(7000);
        EXPECT_DOUBLE_EQ(game.belt()->getSpeed(), before * c.factor);
        advance(1500);
        EXPECT_DOUBLE_EQ(game.belt()->getSpeed(), before);
    }
}

// The lives run 3, still 3 after the first bonus, 2 after a miss, 3 after the second bonus, then
// 2, 1 and 0. The forced bonus is delivered both times; what differs is whether the carousel shows
// a life picture.
TEST_F(GameBonusesTest, AnExtraLifeIsOfferedOnlyWithALifeMissingAndGivesOneBack) {
    auto& game = openWithBonus("additionalLife");
    tapNextBox();
    step();
    EXPECT_EQ(game.carousel()->pictures().size(), BonusCarousel::bonusPictures().size())
        << "all lives: no life picture";
    advance(carouselTime);
    // Lose one, then take the life.
    missOnce();
    // Two lives after one miss also show that the first bonus, taken with all lives, added no
    // fourth.
    ASSERT_EQ(game.lifesBar()->count(), 2);
    tapNextBox();
    step();
    EXPECT_EQ(game.carousel()->pictures().size(), BonusCarousel::bonusPictures().size() + 1);
    advance(carouselTime);
    EXPECT_EQ(game.lifesBar()->count(), 3);
    // Three more misses: the fourth of the game is the one that ends it.
    for (int miss = 2; miss <= 4; ++miss) {
        SCOPED_TRACE(testing::Message() << "miss " << miss);
        EXPECT_FALSE(game.isGameEnded());
        missOnce();
    }
    EXPECT_EQ(game.lifesBar()->count(), 0);
    EXPECT_TRUE(game.isGameEnded());
}

// In level mode there is no lives bar to add to, so the bonus has to be announced and pass without
// touching one.
TEST_F(GameBonusesTest, AnExtraLifeInLevelModeDoesNothing) {
    auto& game = openWithBonus("additionalLife", PlayMode::level, 6);
    // Ends as soon as a carousel exists, or after six seconds. Boxes are tapped only when one is
    // there, so tapNextBox never waits on its own and pieces are cleared every second.
    for (int second = 0; second < 6 && !game.carousel(); ++second) {
        advance(1000);
        for (auto& piece : items())
            piece->removeSelf();
        if (!bonusBoxes().empty()) tapNextBox();
    }
    advance(carouselTime);
    EXPECT_TRUE(sawLine("BONUS MODE: additionalLife"));
    EXPECT_FALSE(game.isGameEnded());
    EXPECT_TRUE(engine::physics().isRunning());
}

TEST_F(GameBonusesTest, FrenzyMutesTheMusicThrowsConfettiAndEndsAfterEightSeconds) {
    auto& game = openWithBonus("frenzy");
    // Channel 1 carries the music. Its volume is read before the frenzy, to compare with what is
    // given back at the end.
    const float volume = engine::audio().volume(1);
    takeBonus();
    EXPECT_TRUE(gameConfig().isFrenzyActive.value_or(false));
    EXPECT_EQ(engine::audio().volume(1), 0);
    EXPECT_TRUE(game.frenzyEmitter()->isEmitting());
    advance(500);
    EXPECT_GT(game.frenzyEmitter()->particleCount(), 0u);
    // Together with the 500 ms above and the time gone in takeBonus this is 8.6 to 9.1 s into the
    // frenzy, beyond its eight seconds.
    advance(8000);
    EXPECT_FALSE(gameConfig().isFrenzyActive.value_or(false));
    EXPECT_EQ(engine::audio().volume(1), volume);
    EXPECT_FALSE(game.frenzyEmitter()->isEmitting());
}

TEST_F(GameBonusesTest, FrenzyWithMusicOffTouchesNoVolume) {
    // Switched off before the game opens, so the screen never sees the music on. The volume must
    // then be the same during the frenzy as before it.
    gameConfig().settings["musicOn"] = false;
    openWithBonus("frenzy");
    const float volume = engine::audio().volume(1);
    takeBonus();
    EXPECT_TRUE(gameConfig().isFrenzyActive.value_or(false));
    EXPECT_EQ(engine::audio().volume(1), volume);
}

TEST_F(GameBonusesTest, FrenzyTouchesSendItemsToTheBasket) {
    // The pointer to member names the debug switch that limits spawning to the case's kind, so one
    // loop body serves all three.
    struct Case {
        const char* kind;
        bool DebugSettings::*only;
        int points;
    };
    for (const Case& c : {Case{"plain", &DebugSettings::spawnOnlyNormalItems, 5},
                          Case{"rescan", &DebugSettings::spawnOnlyRescanItems, 5},
                          Case{"barcode", &DebugSettings::spawnOnlyBarcodes, 10}}) {
        SCOPED_TRACE(c.kind);
        // Wipes the switch of the case before and also the spawnNoItems of SetUp, without which no
        // piece would come. It has to stand before openWithBonus, which sets the bonus and the box
        // interval again.
        gameConfig().debugSettings = {};
        gameConfig().debugSettings.*c.only = true;
        auto& game = openWithBonus("frenzy");
        takeBonus();
        ASSERT_TRUE(gameConfig().isFrenzyActive.value_or(false));
        // Pieces the screen spawned itself hand their touches to it.
        advance(2500);
        // The tap needs a piece that has come into view; one still at the spawn point lies outside
        // the visible area.
        auto item = onScreen(items());
        ASSERT_NE(item, nullptr);
        const int before = game.score()->get();
        const engine::Point at = centreOf(*item);
        tap(at.x, at.y);
        EXPECT_TRUE(item->isScanned());
        // The frenzy is then at most about 6.1 s old, so the whole way into the basket falls
        // within its eight seconds.
        advance(3000);
        EXPECT_EQ(game.score()->get() - before, c.points) << "into the basket without the scanner";
        EXPECT_EQ(game.scannedItemCount(), 0) << "frenzy items are not counted";
    }
}

TEST_F(GameBonusesTest, FrenzyTouchesThrowBombsOffTheScreen) {
    gameConfig().debugSettings.spawnNoItems = false;
    gameConfig().debugSettings.spawnOnlyBombs = true;
    auto& game = openWithBonus("frenzy");
    takeBonus();
    ASSERT_TRUE(gameConfig().isFrenzyActive.value_or(false));
    std::shared_ptr<Bomb> bomb;
    // Looks for up to four seconds, half the length of a frenzy, and stops at the first bomb in
    // view.
    for (int frame = 0; frame < 4 * 60 && !bomb; ++frame) {
        step();
        bomb = onScreen(bombs());
    }
    ASSERT_NE(bomb, nullptr);
    // Checked again after the search: had the frenzy ended meanwhile, the tap would no longer be a
    // frenzy touch.
    ASSERT_TRUE(gameConfig().isFrenzyActive.value_or(false));
    const int beforeBomb = game.score()->get();
    const engine::Point bombAt = centreOf(*bomb);
    tap(bombAt.x, bombAt.y);
    advance(600);
    EXPECT_TRUE(bomb->isRemoved()) << "thrown off the screen";
    EXPECT_EQ(game.defusedBombCount(), 1);
    EXPECT_GE(game.score()->get() - beforeBomb, 20);
}

// No touch is made on the item, and its own callback is empty, so the acceptance can come only
// from the start of the frenzy.
TEST_F(GameBonusesTest, AFrenzyAcceptsTheWaitingBarcodeItem) {
    auto& game = openWithBonus("frenzy");
    auto item = parkBarcodeItem();
    ASSERT_EQ(game.pendingBarcodeItem(), item);
    takeBonus();
    EXPECT_TRUE(item->isScanned());
    EXPECT_EQ(game.pendingBarcodeItem(), nullptr);
    // The register stays up for 200 ms after an acceptance; 250 ms is just past that.
    advance(250);
    EXPECT_FALSE(game.cashRegister()->isVisible());
}

TEST_F(GameBonusesTest, AFrenzyTouchOnTheWaitingBarcodeItemAcceptsItAndTheBasketScoresIt) {
    gameConfig().debugSettings.spawnNoItems = false;
    gameConfig().debugSettings.spawnOnlyBarcodes = true; // 10 points each
    signIn();
    auto& game = openWithBonus("frenzy");
    takeBonus();
    ASSERT_TRUE(gameConfig().isFrenzyActive.value_or(false));
    // An item that reaches the scanner during the frenzy, as one dragged there since before it does,
    // waits in the window without a body.
    auto item = waitForPiece<Item>([](const Item&) { return true; }, 4000);
    ASSERT_NE(item, nullptr);
    moveIntoScanZone(*item);
    ASSERT_EQ(game.pendingBarcodeItem(), item);
    // The waiting item has no physics body. The tap must give it one again, as checked below,
    // before it can go on to the basket.
    ASSERT_FALSE(engine::physics().hasBody(*item));
    const int before = game.score()->get();

    const engine::Point at = centreOf(*item);
    tap(at.x, at.y);
    EXPECT_EQ(game.pendingBarcodeItem(), nullptr);
    EXPECT_TRUE(item->isScanned());
    EXPECT_TRUE(engine::physics().hasBody(*item));
    advance(250);
    EXPECT_EQ(engine::gamesService().achievementSteps(gpgs::getAchievementId("Barcode Master").value_or("")),
              1);
    EXPECT_FALSE(game.cashRegister()->isVisible());
    EXPECT_TRUE(Scanner::isScannerEnabled());
    EXPECT_TRUE(waitUntil([&] { return game.score()->get() - before == 10; }, 3000)) << "into the basket";
}

// Fits the start of a frenzy into the 200 ms between an accepted code and the closing of the
// register. Counted from the tap on the carousel, the last digit falls at about 900 ms, the result
// at 1000 ms and the closing at about 1100 ms. The register is then still up, but its item must
// not be accepted a second time.
TEST_F(GameBonusesTest, AFrenzyStartingJustAfterAnAcceptedCodeAcceptsNothingMore) {
    signIn();
    auto& game = openWithBonus("frenzy");
    auto item = parkBarcodeItem();
    ASSERT_EQ(game.pendingBarcodeItem(), item);
    const std::string code = item->getBarcode().value_or("");
    const int score = game.score()->get();
    const int lives = game.lifesBar()->count();

    // A tap on the turning carousel stops it; its result comes 1000 ms later. The numpad takes keys
    // meanwhile: the code's last digit at 900 ms.
    tapNextBox();
    step();
    ASSERT_NE(game.carousel(), nullptr);
    engine::Point carousel{};
    for (const auto& picture : game.carousel()->pictures())
        if (picture.slot == BonusCarousel::Slot::centre) carousel = centreOf(*picture.image);
    tap(carousel.x, carousel.y);
    advance(100);
    typeOnNumpad(code.substr(0, 2));
    // Guards the timing: with the frenzy already running here, the last digit would no longer be
    // what accepts the item.
    ASSERT_FALSE(gameConfig().isFrenzyActive.value_or(false));
    // Subtracting '0' turns the digit's character into the number of its key, so '7' gives 7.
    tapNumpadKey(code[2] - '0');
    step();
    ASSERT_TRUE(item->isScanned()) << "accepted";
    // The limit of 190 ms is kept below the 200 ms of the closing, so a frenzy that comes too late
    // fails here and not in a misleading way further down.
    ASSERT_TRUE(waitUntil([] { return gameConfig().isFrenzyActive.value_or(false); }, 190));
    EXPECT_TRUE(game.cashRegister()->isVisible()) << "the frenzy came within the 200 ms of the acceptance";

    EXPECT_TRUE(waitUntil([&] { return game.score()->get() - score == 10; }, 15000))
        << "scored in the basket";
    EXPECT_EQ(game.lifesBar()->count(), lives) << "and no miss";
    EXPECT_EQ(engine::gamesService().achievementSteps(gpgs::getAchievementId("Barcode Master").value_or("")),
              1)
        << "accepted once";
}

// The carousel and the pause screen both hold the game. The result releases only the carousel's
// hold, so the physics must stay still until resume.
TEST_F(GameBonusesTest, AResultWhileThePauseScreenIsOpenWaitsForResume) {
    auto& game = openWithBonus("doubleScore");
    tapNextBox();
    step();
    const engine::Point pause = centreOf(*game.pauseButton());
    tap(pause.x, pause.y);
    advance(carouselTime);
    EXPECT_TRUE(game.isDoubleScoreActive()) << "the bonus is applied";
    EXPECT_FALSE(engine::physics().isRunning()) << "but the game stays paused beneath the pause screen";
    EXPECT_EQ(engine::scenes().overlayName(), pauseScreen::sceneName);
    tapOverlayButton(pauseScreen::resumeButtonName);
    advance(500);
    EXPECT_TRUE(engine::physics().isRunning());
}

// The reverse order of the test above: the pause ends first and the carousel's hold remains.
TEST_F(GameBonusesTest, ResumeWhileTheCarouselTurnsWaitsForTheResult) {
    auto& game = openWithBonus("doubleScore");
    tapNextBox();
    step();
    const engine::Point pause = centreOf(*game.pauseButton());
    tap(pause.x, pause.y);
    advance(300);
    tapOverlayButton(pauseScreen::resumeButtonName);
    // Some 800 ms after the tap on the box, the carousel is still turning, as it does so for at
    // least 2000 ms.
    advance(500);
    EXPECT_FALSE(engine::physics().isRunning()) << "the carousel still holds the game";
    advance(carouselTime);
    EXPECT_TRUE(engine::physics().isRunning());
}

TEST_F(GameBonusesTest, AFrenzyOutlivesItsScreenAndEndsOnTheNextOne) {
    openWithBonus("frenzy");
    takeBonus();
    // Taken before the next game opens, since playScreen() then means the new screen with an
    // emitter of its own.
    auto emitter = playScreen().frenzyEmitter();
    ASSERT_TRUE(gameConfig().isFrenzyActive.value_or(false));
    // The forced bonus and the quick boxes are switched off so that no second frenzy can start on
    // the new screen and hide the end of the first.
    gameConfig().debugSettings.testBonusMode.reset();
    gameConfig().debugSettings.fasterBonusBoxSpawn = false;
    openGame(PlayMode::arcade); // the old screen goes
    EXPECT_FALSE(emitter->isRemoved()) << "the confetti falls on";
    EXPECT_TRUE(gameConfig().isFrenzyActive.value_or(false)) << "a new game starts with frenzy touches";
    // A full eight seconds from the opening of the new game. The frenzy began before that, so its
    // end must fall within this wait.
    advance(8000);
    EXPECT_FALSE(gameConfig().isFrenzyActive.value_or(false));
    EXPECT_FALSE(emitter->isEmitting());
    advance(2500);
    EXPECT_TRUE(emitter->isRemoved()) << "gone once its last confetti fell";
}

} // namespace
