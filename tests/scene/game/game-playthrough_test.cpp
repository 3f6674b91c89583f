// Whole games on the real play screen, played through input alone as a player plays them: a finger
// presses on a piece and slides it over the scanner, into the basket or off the screen, and taps the
// numpad and the bonus boxes. The tests read where pieces are, to aim; they never call the screen's
// rules nor place a piece themselves.
#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/record-store.hpp"
#include "engine/record.hpp"
#include "engine/scene.hpp"
#include "engine/translation.hpp"
#include "libs/level-select-config.hpp"
#include "scene/game-over/game-over.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bonus-box.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/game/lib/scanner.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/game/lib/supermarket-basket.hpp"
#include "scene/level-end/level-end.hpp"
#include "scene/storage-manager.hpp"
#include "scene/translations.hpp"
#include "support/play-screen.hpp"
#include "support/probe-scene.hpp"

#include <algorithm>
#include <array>

using engine::Input;
using testing_support::centreOf;
using testing_support::overlayObject;
using testing_support::PlayMode;
using testing_support::PlayScreenTest;

namespace {

class PlaythroughTest : public PlayScreenTest {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        engine::translation().load("scene/translations.json"); // as start-up does, for the overlays' texts
    }

    // The screen flash of that colour, while one is on the stage.
    bool isFlashing(const engine::Color& colour) {
        for (const auto& child : engine::stage()->children())
            if (auto rect = std::dynamic_pointer_cast<engine::Rect>(child))
                if (rect->fillColor() == colour && rect->alpha() > 0) return true;
        return false;
    }

    // The level-select package's stored record: per level its lock and stars.
    struct StoredLevel {
        bool locked;
        int stars;
    };
    StoredLevel storedLevel(int level) {
        const auto record = engine::recordStore().read(levelSelectConfig().dataFile);
        if (!record) return {true, -1};
        const engine::Record& entry = record->at("levels").at(static_cast<std::size_t>(level - 1));
        return {entry.at("locked").get<bool>(), entry.at("stars").get<int>()};
    }

    std::string overlayText(const std::string& name) {
        return std::dynamic_pointer_cast<engine::Text>(overlayObject(name))->text();
    }
    std::array<bool, 3> starsShown() {
        return {overlayObject("leftStar")->isVisible(), overlayObject("middleStar")->isVisible(),
                overlayObject("rightStar")->isVisible()};
    }
};

int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

bool isWaiting(const Item& item) {
    return !item.isScanned() && !item.isFocus();
}

// Level 1's five items, each dragged over the scanner as it comes in: the first three let go there to
// ride on into the basket; the belt would bring the last two in after 10 s, so they are carried in.
TEST_F(PlaythroughTest, LevelOneScannedInTimeEarnsThreeStarsAndUnlocksLevelTwo) {
    auto& game = openGame(PlayMode::level, 1);
    finishCountdown();
    markConsole();
    const int itemCount = 5, ridingItems = 3;
    for (int n = 0; n < itemCount; ++n) {
        SCOPED_TRACE(testing::Message() << "item " << n + 1);
        auto item = waitForPiece<Item>(isWaiting, 3000);
        ASSERT_TRUE(item) << "level 1 spawns an item every 2 s";
        ASSERT_TRUE(scanByHand(*item));
        if (n < ridingItems) {
            letGoOnBelt(*item);
        } else {
            ASSERT_TRUE(carryIntoBasket(*item));
        }
    }
    ASSERT_TRUE(waitUntil([&] { return game.isGameEnded(); }, 4000)) << "the riding items reach the basket";

    EXPECT_LE(game.elapsedSeconds(), 10);
    EXPECT_EQ(game.levelProgress().scoredCount, itemCount);
    EXPECT_EQ(game.levelProgress().missedCount, 0);
    EXPECT_EQ(game.levelProgress().stars, 3);
    EXPECT_EQ(
        linesAmong({"Level in progress", "Level complete or failed", "Best time --> 3 stars", "Game Over"}),
        (std::vector<std::string>{"Level in progress", "Level in progress", "Level in progress",
                                  "Level in progress", "Level complete or failed", "Best time --> 3 stars",
                                  "Game Over"}));

    advance(250); // the overlay's fade
    ASSERT_EQ(engine::scenes().overlayName(), levelEnd::sceneName);
    EXPECT_NE(overlayText("timeLine").find(game.clockText()), std::string::npos) << overlayText("timeLine");
    advance(1100); // the stars' reveal
    EXPECT_EQ(starsShown(), (std::array<bool, 3>{true, true, true}));
    EXPECT_TRUE(overlayObject("nextButton")->isVisible());

    const StoredLevel one = storedLevel(1), two = storedLevel(2), three = storedLevel(3);
    EXPECT_FALSE(one.locked);
    EXPECT_EQ(one.stars, 3);
    EXPECT_FALSE(two.locked) << "level 2 is unlocked";
    EXPECT_EQ(two.stars, 0);
    EXPECT_TRUE(three.locked);
}

// The first item scanned and ridden into the basket, the second left alone: it lands unscanned and
// the level is failed at once, whatever the time.
TEST_F(PlaythroughTest, AnItemLeftUnscannedFailsTheLevelWithNoStars) {
    auto& game = openGame(PlayMode::level, 1);
    finishCountdown();
    markConsole();
    auto first = waitForPiece<Item>(isWaiting, 3000);
    ASSERT_TRUE(first);
    ASSERT_TRUE(scanByHand(*first));
    letGoOnBelt(*first);
    ASSERT_TRUE(waitUntil([&] { return first->isRemoved(); }, 6000));
    EXPECT_EQ(game.levelProgress().scoredCount, 1);
    EXPECT_FALSE(game.isGameEnded());

    ASSERT_TRUE(waitUntil([&] { return game.isGameEnded(); }, 10000)) << "the second item reaches the basket";
    EXPECT_EQ(game.levelProgress().scoredCount, 1);
    EXPECT_EQ(game.levelProgress().missedCount, 1);
    EXPECT_EQ(game.levelProgress().stars, 0);
    EXPECT_EQ(linesAmong({"Level in progress", "Level complete or failed", "Best time --> 3 stars",
                          "2nd best time --> 2 stars", "Under normal time --> 1 star", "Game Over"}),
              (std::vector<std::string>{"Level in progress", "Level complete or failed", "Game Over"}));

    advance(250);
    ASSERT_EQ(engine::scenes().overlayName(), levelEnd::sceneName);
    advance(1100);
    EXPECT_EQ(starsShown(), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(overlayText("resultLine"), "Level 1 " + translations::get("Failed"));

    const StoredLevel one = storedLevel(1), two = storedLevel(2);
    EXPECT_EQ(one.stars, 0);
    EXPECT_TRUE(two.locked) << "a failed level unlocks nothing";
}

// An arcade game played piece by piece as the belt brings them: items scanned and carried into the
// basket, a barcode item parked and its code typed on the numpad, a bomb flung off the screen and a
// bonus box tapped for double score. Then the player stops: the pieces that come cost the three
// lives, and the game-over overlay shows the score, which is stored as the best one.
TEST_F(PlaythroughTest, ArcadeGamePlayedByHandEndsInGameOverWithTheBestScoreStored) {
    gameConfig().debugSettings.testBonusMode = "doubleScore";
    gameConfig().debugSettings.fasterBonusBoxSpawn = true;
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    markConsole();

    int expectedScore = 0;
    int plainScanned = 0, plainScannedDoubled = 0, barcodesTyped = 0, bombsThrown = 0, bonusesTaken = 0;
    auto done = [&] {
        return plainScanned >= 2 && plainScannedDoubled >= 1 && barcodesTyped >= 1 && bombsThrown >= 1 &&
               bonusesTaken >= 1;
    };
    auto points = [&](int base) { return game.isDoubleScoreActive() ? 2 * base : base; };

    const double giveUpAt = rt().now() + 120'000;
    while (!done()) {
        ASSERT_LT(rt().now(), giveUpAt)
            << "plain " << plainScanned << ", doubled " << plainScannedDoubled << ", barcodes "
            << barcodesTyped << ", bombs " << bombsThrown << ", bonuses " << bonusesTaken;
        ASSERT_FALSE(game.isGameEnded()) << "every piece is played, no life is lost";
        // The piece nearest the basket first, as a player would take it.
        std::shared_ptr<engine::DisplayObject> next;
        for (const auto& child : game.layer("content")->children()) {
            if (!isOnScreen(*child)) continue;
            auto item = std::dynamic_pointer_cast<Item>(child);
            const bool wanted = (item && isWaiting(*item) && game.pendingBarcodeItem() != item) ||
                                std::dynamic_pointer_cast<Bomb>(child) ||
                                (std::dynamic_pointer_cast<BonusBox>(child) && bonusesTaken == 0);
            if (wanted && (!next || child->x() > next->x())) next = child;
        }
        if (!next) {
            step();
            continue;
        }

        if (auto bomb = std::dynamic_pointer_cast<Bomb>(next)) {
            const int before = game.score()->get();
            if (!flingOffScreen(*bomb)) continue;
            EXPECT_TRUE(isFlashing({0, 1, 0, 0.5f})) << "a green flash for a bomb off the screen";
            const int gain = points(game.scoreValues().bombScore);
            EXPECT_EQ(game.score()->get() - before, gain);
            expectedScore += gain;
            ++bombsThrown;
        } else if (auto box = std::dynamic_pointer_cast<BonusBox>(next)) {
            const engine::Point at = centreOf(*box);
            tap(at.x, at.y);
            step();
            ASSERT_TRUE(box->isRemoved()) << "the tapped box gives way to the carousel";
            ASSERT_TRUE(waitUntil([&] { return game.isDoubleScoreActive(); }, 4000))
                << "the carousel delivers";
            EXPECT_TRUE(game.doubleScoreIcon()->isVisible());
            ++bonusesTaken;
        } else if (auto item = std::dynamic_pointer_cast<Item>(next)) {
            if (!scanByHand(*item)) {
                fingerUp();
                continue;
            }
            if (item->hasBarcode()) {
                fingerUp(); // the parked item has left the finger
                const std::string code = item->getBarcode().value();
                typeOnNumpad(code);
                ASSERT_TRUE(item->isScanned()) << "code " << code;
                ASSERT_TRUE(waitUntil([&] { return !game.isBarcodeEntryActive(); }, 300));
                EXPECT_FALSE(game.cashRegister()->isVisible());
                // It falls out of the window; picked up at once and carried to the basket.
                ASSERT_TRUE(waitUntil([&] { return engine::physics().hasBody(*item); }, 300));
                grab(*item);
                ++barcodesTyped;
            } else {
                ++plainScanned;
            }
            const int before = game.score()->get();
            ASSERT_TRUE(carryIntoBasket(*item));
            // The points of the moment it landed (timers run before contacts in a frame).
            const int gain = points(item->hasBarcode() ? game.scoreValues().barcodeItemScore
                                                       : game.scoreValues().itemScore);
            EXPECT_EQ(game.score()->get() - before, gain);
            expectedScore += gain;
            if (!item->hasBarcode() && game.isDoubleScoreActive()) ++plainScannedDoubled;
        }
    }
    EXPECT_EQ(game.score()->get(), expectedScore);
    EXPECT_EQ(game.lifesBar()->hasAllLifes(), true);

    // The player stops playing: three pieces come to harm, each with a red flash, and the game is over.
    ASSERT_TRUE(waitUntil([&] { return !game.lifesBar()->hasAllLifes(); }, 20'000));
    EXPECT_TRUE(isFlashing({1, 0, 0, 0.5f})) << "a red flash for a lost life";
    ASSERT_TRUE(waitUntil([&] { return game.isGameEnded(); }, 60'000));
    EXPECT_FALSE(game.lifesBar()->hasLifes());
    EXPECT_EQ(game.score()->get(), expectedScore) << "misses cost lives, never points";
    const auto lines = linesSinceMark();
    EXPECT_EQ(count(lines, "Enter correct barcode"), barcodesTyped);
    EXPECT_EQ(count(lines, "BONUS MODE: doubleScore"), bonusesTaken);
    EXPECT_EQ(count(lines, "Game Over"), 1);

    advance(250);
    ASSERT_EQ(engine::scenes().overlayName(), gameOver::sceneName);
    EXPECT_EQ(overlayText(gameOver::scoreName), "SCORE: " + std::to_string(expectedScore));
    EXPECT_EQ(storage::getHighscore(), expectedScore);
    const auto stored = engine::recordStore().read(storage::highscoreFileName);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("highscore").get<int>(), expectedScore);

    // Restart: the next game, on a new play screen, shows it as the best score.
    const engine::Point restart = centreOf(*overlayObject(gameOver::restartButtonName));
    tap(restart.x, restart.y);
    ASSERT_TRUE(waitUntil(
        [&] { return hasPlayScreen() && count(linesSinceMark(), "Game Mode: Arcade / Endless") == 1; },
        3000));
    EXPECT_EQ(playScreen().scoreLabel()->text(), "BEST: " + std::to_string(expectedScore));
}

// Ten rescan items, each slid through the scanner twice and carried into the basket, fill it. Taps on
// the full basket far apart do nothing; two quick taps at one place empty it for its points.
TEST_F(PlaythroughTest, TenRescannedItemsFillTheBasketAndADoubleTapEmptiesIt) {
    gameConfig().debugSettings.spawnOnlyRescanItems = true;
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();
    markConsole();
    const auto& basket = *game.basket();
    for (int n = 0; n < SupermarketBasket::fullBagItemCount; ++n) {
        SCOPED_TRACE(testing::Message() << "item " << n + 1);
        auto item = waitForPiece<Item>(isWaiting, 4000);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->scanHitsLeft(), 2);
        ASSERT_TRUE(scanByHand(*item));
        ASSERT_TRUE(carryIntoBasket(*item));
    }
    const int itemPoints = SupermarketBasket::fullBagItemCount * game.scoreValues().itemScore;
    EXPECT_EQ(game.score()->get(), itemPoints);
    EXPECT_EQ(count(linesSinceMark(), "Scanned items: 10"), 1) << "a rescan item counts at its second pass";
    ASSERT_TRUE(basket.isBasketFull());
    EXPECT_TRUE(basket.doubleTapHint()->isVisible());

    const engine::Point at = centreOf(*basket.picture());
    tap(at.x, at.y);
    advance(Input::doubleTapMs + 50);
    tap(at.x, at.y);
    advance(600);
    EXPECT_TRUE(basket.isBasketFull()) << "two taps apart are two single taps";
    EXPECT_FALSE(sawLine("Supermarket basket was double-tapped"));

    advance(Input::doubleTapMs + 50);
    tap(at.x, at.y);
    advance(100);
    tap(at.x, at.y);
    EXPECT_TRUE(sawLine("Supermarket basket was double-tapped"));
    ASSERT_TRUE(waitUntil([&] { return !basket.isBasketFull(); }, 2000))
        << "the basket goes down and comes back";
    EXPECT_EQ(game.score()->get(), itemPoints + game.scoreValues().shoppingBasketScore);
    EXPECT_FALSE(basket.doubleTapHint()->isVisible());
}

} // namespace
