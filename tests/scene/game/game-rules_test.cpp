// The play screen's rules: points, misses and lives, the end of a level and its stars, the barcode entry
// and the pieces it spawns.
#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/translation.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bonus-box.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/game/lib/scanner.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/game/lib/supermarket-basket.hpp"
#include "scene/level-end/level-end.hpp"
#include "scene/sfx.hpp"
#include "scene/translations.hpp"
#include "support/play-screen.hpp"

using testing_support::centreOf;
using testing_support::PlayMode;
using testing_support::PlayScreenTest;

namespace {

// Tests open a game, finish its countdown, settle pieces and read the result from the score,
// lives, level progress, sounds or console. The pieces they settle are mostly their own, put
// straight into the "content" layer, so an outcome depends on the test and not on what the level
// happens to send.
class GameRulesTest : public PlayScreenTest {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        // Set before a test opens its game. Tests that need the screen to send its own pieces
        // switch this off again before openGame.
        gameConfig().debugSettings.spawnNoItems = true;
    }
    // Needs an open play screen: the register's id picks the barcode set, so the code on the item
    // can be typed on the register shown. With scanHits at 2 it is a rescan item.
    std::shared_ptr<Item> newItem(bool barcode = false, int scanHits = 1) {
        auto item = Item::create({.x = 100,
                                  .y = 100,
                                  .barcodeSetId = playScreen().cashRegister()->getId(),
                                  .isBarcodeItem = barcode,
                                  .scanHits = scanHits,
                                  .frenzyCallback = [](Item&) {}});
        playScreen().layer("content")->insert(item);
        return item;
    }
    // The fuse is not lit here, so this bomb cannot go off by itself while a test waits.
    std::shared_ptr<Bomb> newBomb() {
        auto bomb = Bomb::create({.x = 100, .y = 100, .frenzyCallback = [](Bomb&) {}});
        playScreen().layer("content")->insert(bomb);
        return bomb;
    }
    // forceScanned stands in for the scanner, so even a barcode item needs no typing. The drop
    // then counts as a success: 5 points, or 10 with a barcode, in arcade mode, and one scored
    // piece in level mode.
    void scoreItem(bool barcode = false) {
        auto item = newItem(barcode);
        item->forceScanned();
        dropIntoBasket(*item);
    }
    // Pieces the level's spawn manager brings are taken away unsettled, so the test settles its own.
    void advanceClearingPieces(int seconds) {
        // Goes second by second, because one long advance would give early pieces time to settle
        // and change the result. The last pass clears too, so the test starts settling its own on
        // an empty screen.
        for (int s = 0; s < seconds; ++s) {
            advance(1000);
            for (auto& item : items())
                item->removeSelf();
            for (auto& bomb : bombs())
                bomb->removeSelf();
        }
    }
    // Filling scores as well: ten plain items leave 50 points behind, or 100 while double score
    // runs. A failed ASSERT leaves only this helper; the calling test goes on.
    void fillBasket() {
        for (int i = 0; i < SupermarketBasket::fullBagItemCount; ++i)
            scoreItem();
        advance(1000);
        ASSERT_TRUE(playScreen().basket()->isBasketFull());
    }
    // A double tap on the full basket; waits until it has gone down and come back.
    void emptyBasket() {
        const engine::Point basket = centreOf(*playScreen().basket()->picture());
        tap(basket.x, basket.y, 2);
        EXPECT_TRUE(waitUntil([this] { return !playScreen().basket()->isBasketFull(); }, 3000));
    }
    void fillAndEmptyBasket() {
        fillBasket();
        emptyBasket();
    }
    static const sfx::SoundTable& sounds() { return sfx::soundTable(); }
    // The text names the case in a failure message. The function must run with a game open, as it
    // makes its piece on the current screen.
    struct MissCase {
        const char* what;
        std::function<void()> miss;
    };
    // The misses a piece makes where it lands or where it leaves, in either mode.
    std::vector<MissCase> missesWherePiecesGo() {
        // The pieces are made when a function is called, not when the list is built, so a test may
        // take the list before it opens any game and each call gets a fresh piece.
        return {
            {"unscanned item in the basket", [this] { dropIntoBasket(*newItem()); }},
            {"bomb in the basket", [this] { dropIntoBasket(*newBomb()); }},
            {"scanned item off the screen",
             [this] {
                 // The forced scan comes first, since it is a scanned item leaving the screen that
                 // this case is about.
                 auto item = newItem();
                 item->forceScanned();
                 throwOffScreen(*item);
             }},
        };
    }
};

TEST_F(GameRulesTest, ArcadePointsByWhatArrivedDoubledWhileDoubleScoreRuns) {
    // Here prepare brings the game to the point where score can be measured. It does nothing by
    // default; only the full basket needs it.
    struct Case {
        const char* what;
        int points;
        std::function<void()> score;
        std::function<void()> prepare = [] {};
    };
    const Case cases[] = {
        {"plain item", 5, [this] { scoreItem(); }},
        {"rescan item", 5,
         [this] {
             // One forceScanned is enough for an item that takes two passes, and it earns the same
             // 5 points as a plain one.
             auto item = newItem(false, 2);
             item->forceScanned();
             dropIntoBasket(*item);
         }},
        {"barcode item", 10, [this] { scoreItem(true); }},
        {"bomb off the screen", 20, [this] { throwOffScreen(*newBomb()); }},
        {"emptied full basket", 20, [this] { emptyBasket(); }, [this] { fillBasket(); }},
    };
    for (bool doubled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (doubled ? ", doubled" : ""));
            // Double score through the bonus itself: a box every 5 s, tapped, its carousel delivering it.
            gameConfig().debugSettings.testBonusMode = "doubleScore";
            // Debug settings go in before openGame. The faster boxes come only in the doubled
            // round, so the plain round keeps its normal score.
            gameConfig().debugSettings.fasterBonusBoxSpawn = doubled;
            auto& game = openGame(PlayMode::arcade);
            finishCountdown();
            if (doubled) {
                // Five seconds bring the first box, and the 3600 ms after the tap cover the
                // carousel. The ASSERT then makes sure the bonus runs before anything is scored.
                advance(5000);
                ASSERT_EQ(bonusBoxes().size(), 1u);
                const engine::Point box = centreOf(*bonusBoxes().front());
                tap(box.x, box.y);
                advance(3600);
                ASSERT_TRUE(game.isDoubleScoreActive());
            }
            c.prepare();
            // Filling the basket leaves success sounds playing. If one ended between the two
            // counts below it would hide the new sound, so the test waits for silence first.
            waitUntil([] { return playing(sounds().successSound) == 0; }, 2000);
            const int before = game.score()->get();
            const int successSounds = playing(sounds().successSound);
            c.score();
            // Compares the gain and not the total, so points made in prepare stay out: the emptied
            // basket must add 20, or 40 when doubled, whatever its ten items earned before.
            EXPECT_EQ(game.score()->get() - before, doubled ? 2 * c.points : c.points);
            EXPECT_EQ(playing(sounds().successSound), successSounds + 1);
            EXPECT_EQ(playing(sounds().missedSound), 0);
        }
    }
}

TEST_F(GameRulesTest, AnEmptiedFullBasketScoresTwenty) {
    openGame(PlayMode::arcade);
    finishCountdown();
    fillAndEmptyBasket();
    // 70 in all: the ten items keep their own 5 points each and the emptied basket adds 20 on top.
    EXPECT_EQ(playScreen().score()->get(), 10 * 5 + 20);
}

TEST_F(GameRulesTest, ArcadeMissesCostALife) {
    std::vector<MissCase> cases = missesWherePiecesGo();
    // The screen's own bombs report their explosion to it.
    cases.push_back({"exploding bomb", [this] {
                         // front() needs a bomb on the screen, which the settings chosen in the
                         // loop below provide for this case.
                         playScreen().activeBombs().front()->explode();
                         step(2);
                     }});
    for (const MissCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's text also selects its settings, so a changed text must be changed here too.
        // Only the exploding bomb lets the screen send pieces, and then nothing but bombs; the
        // other cases keep the screen empty.
        gameConfig().debugSettings.spawnNoItems = std::string(c.what) != "exploding bomb";
        gameConfig().debugSettings.spawnOnlyBombs = !gameConfig().debugSettings.spawnNoItems;
        auto& game = openGame(PlayMode::arcade);
        finishCountdown();
        const int before = game.lifesBar()->count();
        c.miss();
        EXPECT_EQ(game.lifesBar()->count(), before - 1);
        EXPECT_EQ(game.score()->get(), 0);
        EXPECT_EQ(playing(sounds().missedSound), 1);
        EXPECT_EQ(playing(sounds().successSound), 0);
    }
}

TEST_F(GameRulesTest, TheThirdMissEndsAnArcadeGame) {
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    dropIntoBasket(*newItem());
    dropIntoBasket(*newItem());
    // Checks the limit from both sides: two misses leave the game running and the next one ends
    // it.
    EXPECT_FALSE(game.isGameEnded());
    dropIntoBasket(*newItem());
    EXPECT_TRUE(game.isGameEnded());
}

TEST_F(GameRulesTest, LevelModeCountsSuccessesWithoutPoints) {
    auto& game = openGame(PlayMode::level, 3);
    finishCountdown();
    // linesAmong looks only at lines written after this mark, so output from opening the game does
    // not count.
    markConsole();
    scoreItem();
    EXPECT_EQ(game.levelProgress().scoredCount, 1);
    EXPECT_EQ(game.levelProgress().levelItemCount, static_cast<int>(level(3).items.size()));
    EXPECT_EQ(game.score()->get(), 0);
    EXPECT_EQ(playing(sounds().successSound), 1);
    // One success out of several pieces settles nothing yet, so the line about the level's end
    // must be absent.
    EXPECT_EQ(linesAmong({"Level in progress", "Level complete or failed"}),
              (std::vector<std::string>{"Level in progress"}));
}

// In level mode the first miss fails the level, and no sound tells of it.
TEST_F(GameRulesTest, ALevelModeMissFailsTheLevelWithoutASound) {
    for (const MissCase& c : missesWherePiecesGo()) {
        SCOPED_TRACE(c.what);
        auto& game = openGame(PlayMode::level, 3);
        finishCountdown();
        // A success before the miss shows that failing keeps the scored count at 1 and still gives
        // no stars.
        scoreItem();
        ASSERT_FALSE(game.isGameEnded());
        advance(3000); // the success sound has ended
        ASSERT_EQ(playing(sounds().successSound), 0);
        c.miss();
        EXPECT_TRUE(game.isGameEnded());
        EXPECT_EQ(game.levelProgress().missedCount, 1);
        EXPECT_EQ(game.levelProgress().scoredCount, 1);
        EXPECT_EQ(game.levelProgress().stars, 0);
        EXPECT_EQ(playing(sounds().missedSound), 0);
        EXPECT_EQ(playing(sounds().successSound), 0);
    }
}

TEST_F(GameRulesTest, StarsByTheClockAtTheLevelsEndAndNoneAfterAMiss) {
    // Level 1: five items, three stars up to 10 s, two up to 15 s.
    struct Case {
        int seconds;
        bool miss;
        int stars;
        const char* line;
    };
    // 10 and 15 lie on the borders and still get the better result; 12 and 20 lie past them. The
    // last case would earn three stars at 5 s, but its miss leaves none and no star line, hence
    // the nullptr.
    const Case cases[] = {{10, false, 3, "Best time --> 3 stars"},
                          {12, false, 2, "2nd best time --> 2 stars"},
                          {15, false, 2, "2nd best time --> 2 stars"},
                          {20, false, 1, "Under normal time --> 1 star"},
                          {5, true, 0, nullptr}};
    // The level sends its own pieces here, which advanceClearingPieces takes away while the clock
    // runs.
    gameConfig().debugSettings.spawnNoItems = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto& game = openGame(PlayMode::level, 1);
        finishCountdown();
        advanceClearingPieces(c.seconds);
        // The clock must be exact for the border cases: one second more would turn 10 into two
        // stars and 15 into one.
        ASSERT_EQ(game.elapsedSeconds(), c.seconds);
        markConsole();
        if (c.miss) {
            dropIntoBasket(*newItem());
        } else {
            // All of level 1's items have to be scored before it ends, while a single miss ends it
            // at once.
            for (std::size_t i = 0; i < level(1).items.size(); ++i)
                scoreItem();
        }
        ASSERT_TRUE(game.isGameEnded());
        EXPECT_EQ(game.levelProgress().stars, c.stars);
        EXPECT_EQ(game.levelProgress().gameplayTime, game.clockText());
        EXPECT_EQ(game.levelProgress().level, 1);
        const auto lines =
            linesAmong({"Level complete or failed", "Best time --> 3 stars", "2nd best time --> 2 stars",
                        "Under normal time --> 1 star", "Game Over"});
        // The order counts as well: first the level's end, then the stars if there are any, then
        // "Game Over".
        std::vector<std::string> expected = {"Level complete or failed"};
        if (c.line) expected.push_back(c.line);
        expected.push_back("Game Over");
        EXPECT_EQ(lines, expected);
        // The level-end scene must lie over the game within 250 ms of the end.
        advance(250);
        EXPECT_EQ(engine::scenes().overlayName(), levelEnd::sceneName);
    }
}

TEST_F(GameRulesTest, AnExplodingBombFailsALevel) {
    gameConfig().debugSettings.spawnNoItems = false;
    auto& game = openGame(PlayMode::level, 7); // its second piece is a bomb
    finishCountdown();
    // Waits up to five seconds for the bomb. Items are removed each second so that none settles
    // and ends the level early; bombs stay, unlike in advanceClearingPieces.
    for (int second = 0; second < 5 && game.activeBombs().empty(); ++second) {
        advance(1000);
        for (auto& item : items())
            item->removeSelf();
    }
    ASSERT_FALSE(game.activeBombs().empty());
    game.activeBombs().front()->explode();
    step(2);
    EXPECT_TRUE(game.isGameEnded());
    EXPECT_EQ(game.levelProgress().missedCount, 1);
    EXPECT_EQ(game.levelProgress().stars, 0);
    EXPECT_EQ(playing(sounds().bombExplosionSound), 1) << "only its own sound";
    EXPECT_EQ(playing(sounds().missedSound), 0);
}

TEST_F(GameRulesTest, ABombThatLeavesTheScreenSettlesTheLevelsLastPiece) {
    gameConfig().debugSettings.spawnNoItems = false;
    auto& game = openGame(PlayMode::level, 3);
    finishCountdown();
    const int count = static_cast<int>(level(3).items.size());
    // Scores all pieces but one. The level must still be open then, so that the bomb is what ends
    // it.
    for (int i = 0; i < count - 1; ++i)
        scoreItem();
    ASSERT_FALSE(game.isGameEnded());
    throwOffScreen(*newBomb());
    EXPECT_TRUE(game.isGameEnded());
    EXPECT_EQ(game.levelProgress().scoredCount, count);
    // Asks only for more than none, as the number of stars depends on the time taken.
    EXPECT_GT(game.levelProgress().stars, 0);
}

TEST_F(GameRulesTest, ABarcodeIsAcceptedAtItsLastDigitAndAWrongOneWaits) {
    // Register pictures are drawn by the clock: find one whose set holds "379".
    for (std::int64_t clock = 1000; clock < 1100; ++clock) {
        // The clock is set before each openGame, because the register picture is chosen while the
        // screen opens. A hundred clock values are tried at most, and the ASSERT below stops the
        // test if none fits.
        rt().device().setCurrentTimeSeconds(clock);
        openGame(PlayMode::arcade);
        if (playScreen().cashRegister()->getId() == 1) break;
    }
    // Taken after the loop, since every pass opened another game.
    auto& game = playScreen();
    ASSERT_EQ(game.cashRegister()->getId(), 1);
    finishCountdown();
    std::shared_ptr<Item> item;
    // Makes up to 50 barcode items until one carries "379", removing each unwanted one first. The
    // first pass always makes an item, so the pointer is set below even if no code matched.
    for (int attempt = 0; attempt < 50 && (!item || item->getBarcode() != "379"); ++attempt) {
        if (item) item->removeSelf();
        item = newItem(true);
    }
    ASSERT_EQ(item->getBarcode(), "379");
    // A barcode item is not scanned by passing the zone. It becomes the pending item, the register
    // appears and the scanner stays off until the code is accepted.
    moveIntoScanZone(*item);
    ASSERT_TRUE(game.isBarcodeEntryActive());
    ASSERT_EQ(game.pendingBarcodeItem(), item);
    EXPECT_TRUE(game.cashRegister()->isVisible());
    EXPECT_FALSE(Scanner::isScannerEnabled());

    markConsole();
    // The third digit triggers the check. The wrong digits are dropped afterwards, since the 3, 7
    // and 9 typed below are read as "379".
    typeOnNumpad("123");
    EXPECT_EQ(linesAmong({"Enter wrong barcode", "Enter correct barcode"}),
              (std::vector<std::string>{"Enter wrong barcode"}));
    EXPECT_EQ(game.pendingBarcodeItem(), item) << "a wrong code leaves the item waiting";
    EXPECT_FALSE(item->isScanned());

    markConsole();
    typeOnNumpad("37");
    EXPECT_FALSE(item->isScanned()) << "two digits do nothing";
    EXPECT_TRUE(linesAmong({"Enter wrong barcode", "Enter correct barcode"}).empty());
    tapNumpadKey(9);
    step();
    EXPECT_TRUE(item->isScanned());
    EXPECT_EQ(game.pendingBarcodeItem(), nullptr) << "no longer pending once accepted";
    EXPECT_TRUE(game.cashRegister()->isVisible());
    advance(150);
    EXPECT_TRUE(game.cashRegister()->isVisible()) << "the register stays 200 ms";
    EXPECT_FALSE(Scanner::isScannerEnabled());
    // 250 ms after the accepted digit the 200 ms are over: the register is gone, the scanner is on
    // again and the entry is closed, ready for the next item.
    advance(100);
    EXPECT_FALSE(game.cashRegister()->isVisible());
    EXPECT_TRUE(Scanner::isScannerEnabled());
    EXPECT_FALSE(game.isBarcodeEntryActive());
}

TEST_F(GameRulesTest, DigitsTypedWhileNoItemWaitsDoNothing) {
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    game.cashRegister()->setVisible(true); // the keys take touches only where they are shown
    markConsole();
    // Three digits make a complete code, even a valid one, yet without a pending item it is
    // neither accepted nor called wrong.
    typeOnNumpad("379");
    EXPECT_TRUE(linesAmong({"Enter wrong barcode", "Enter correct barcode"}).empty());
}

TEST_F(GameRulesTest, ScannedItemsAreCountedOnceAtTheirLastPass) {
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    auto plain = newItem();
    moveIntoScanZone(*plain);
    EXPECT_EQ(game.scannedItemCount(), 1);
    EXPECT_TRUE(sawLine("Scanned items: 1"));
    advance(600); // the scanner comes back on after a pass
    auto rescan = newItem(false, 2);
    moveIntoScanZone(*rescan);
    EXPECT_EQ(game.scannedItemCount(), 1) << "the first pass of a rescan item does not count";
    // The item has to leave the scan zone before it can enter again, and the scanner needs its
    // pause, or the second pass would not be read.
    rescan->setPosition(300, 100);
    step(2);
    advance(600);
    moveIntoScanZone(*rescan);
    EXPECT_EQ(game.scannedItemCount(), 2);
}

TEST_F(GameRulesTest, SpawnedPiecesByTypeFromTheSpawnPoint) {
    struct Case {
        // A pointer to the flag lets one loop switch on a different setting for each kind of
        // piece.
        bool DebugSettings::*only;
        const char* kind;
    };
    for (const Case& c :
         {Case{&DebugSettings::spawnOnlyNormalItems, "basic"},
          Case{&DebugSettings::spawnOnlyRescanItems, "rescan"},
          Case{&DebugSettings::spawnOnlyBarcodes, "barcode"}, Case{&DebugSettings::spawnOnlyBombs, "bomb"}}) {
        SCOPED_TRACE(c.kind);
        // Clears the flag of the case before and also spawnNoItems from SetUp, which would keep
        // the screen empty.
        gameConfig().debugSettings = {};
        gameConfig().debugSettings.*c.only = true;
        auto& game = openGame(PlayMode::arcade);
        finishCountdown();
        const auto spawn = game.spawnPosition();
        if (std::string(c.kind) == "bomb") {
            ASSERT_EQ(bombs().size(), 1u);
            EXPECT_EQ(game.activeBombs().size(), 1u);
            EXPECT_TRUE(bombs().front()->fuseTimer().active()) << "its fuse burns from the start";
            EXPECT_NEAR(bombs().front()->x(), spawn.spawnPositionX, 1);
            // A bomb is not among items(), so the item checks below do not apply to it.
            continue;
        }
        ASSERT_EQ(items().size(), 1u);
        const auto& item = *items().front();
        EXPECT_NEAR(item.x(), spawn.spawnPositionX, 1);
        EXPECT_EQ(item.hasBarcode(), std::string(c.kind) == "barcode");
        // Only the rescan item needs two passes; a barcode item needs one, like a plain one.
        EXPECT_EQ(item.scanHitsLeft(), std::string(c.kind) == "rescan" ? 2 : 1);
    }
}

} // namespace
