// The play screen's rules: points, misses and lives, the end of a level and its stars, the barcode entry,
// and the building of every spawned piece.
#include "scene/game/game.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/weak-bind.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/game/lib/piece.hpp"
#include "scene/game/lib/scanner.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/game/lib/supermarket-basket.hpp"

#include "scene/sfx.hpp"
#include "scene/vfx.hpp"

#include <utility>

namespace game {

namespace {

constexpr double barcodeAcceptTime = 200; // ms the register stays after a correct code
constexpr std::size_t barcodeLength = 3;
constexpr engine::Color missFlash{255, 0, 0, 0.5f};
constexpr engine::Color bombFlash{0, 255, 0, 0.5f};

} // namespace

// In level mode the points are ignored: each success adds one to scoredCount, whatever its kind.
// In arcade mode the points go to the score display, doubled while the double score bonus runs, so
// a plain item gives 5 or 10.
void GameScene::addScore(int points) {
    if (m_isGameEnded) return;
    sfx::playSound(sfx::soundTable().successSound);
    if (m_isLevelMode) {
        ++m_levelProgress.scoredCount;
        // The count has to be raised first, because checkLevelEnd adds up the two counters and
        // ends the level on the report that completes them.
        checkLevelEnd();
        return;
    }
    m_score->add(m_isDoubleScoreActive ? points * 2 : points);
}

void GameScene::onBasketMiss() {
    miss();
}

void GameScene::onBombExploded() {
    miss();
}

// A miss, as the basket, an exploding bomb and an item off the screen report it.
void GameScene::miss() {
    if (m_isGameEnded) return;
    if (m_isLevelMode) {
        ++m_levelProgress.missedCount;
        checkLevelEnd();
    } else {
        loseLife();
    }
}

// miss comes here in arcade mode; a level counts its misses instead and leaves the lives bar
// alone.
void GameScene::loseLife() {
    sfx::playSound(sfx::soundTable().missedSound);
    m_lifesBar->removeLife(1);
    vfx::screenFlash(missFlash);
    // Tested after the life is taken, so losing the last one ends the game within the same call.
    if (!m_lifesBar->hasLifes()) gameOver();
}

// The basket reports a scored item, or its own picture once a full basket has been emptied.
void GameScene::onBasketScore(const std::shared_ptr<engine::DisplayObject>& arrived) {
    if (!arrived) return;
    // The basket's own picture stands for the whole emptied basket and gives 20 points. An item
    // gives 10 with a barcode and 5 without one, and an object that is neither scores nothing.
    if (m_basket && arrived == m_basket->picture()) {
        addScore(m_scoreValues.shoppingBasketScore);
    } else if (auto item = std::dynamic_pointer_cast<Item>(arrived)) {
        addScore(item->hasBarcode() ? m_scoreValues.barcodeItemScore : m_scoreValues.itemScore);
    }
}

// Leaving the screen means opposite things for the two kinds: a lost item is a miss, while a bomb
// got rid of in time is a success worth 20 points in arcade mode or one scored piece in a level.
void GameScene::onOutOfBounds(PieceKind kind) {
    if (m_isGameEnded) return;
    switch (kind) {
    case PieceKind::item:
        miss();
        break;
    case PieceKind::bomb:
        vfx::screenFlash(bombFlash);
        addScore(m_scoreValues.bombScore);
        ++m_defusedBombCount;
        break;
    case PieceKind::bonusBox: // the detector leaves bonus boxes alone
        break;
    }
}

void GameScene::onNormalItemScanned(Item&) {
    ++m_scannedItemCount;
    engine::print("Scanned items: ", m_scannedItemCount);
}

// A level ends when every item is settled, scored or missed, or when the misses reach the limit.
// With 12 items, 11 scored and 1 missed make 12 and end it, if the limit was not reached before.
// The equality tests work because each report raises one counter by one and is followed by this
// check.
void GameScene::checkLevelEnd() {
    m_levelProgress.levelItemCount = static_cast<int>(currentLevelRecord().items.size());
    const int settled = m_levelProgress.missedCount + m_levelProgress.scoredCount;
    if (settled == m_levelProgress.levelItemCount ||
        m_levelProgress.missedCount == gameConfig().maxLifesLevelMode) {
        engine::print("Level complete or failed");
        // The stars must be set before gameOver, which hands the level end screen a copy of the
        // progress record; a later change would not reach it.
        calculateStars();
        gameOver();
    } else {
        engine::print("Level in progress");
    }
}

void GameScene::calculateStars() {
    const TimesInSec& times = currentLevelRecord().timesInSec;
    // A level lost on misses leaves the stars untouched, even if the last miss also settled the
    // last item.
    if (m_levelProgress.missedCount == gameConfig().maxLifesLevelMode) return;
    // Both limits are inclusive. With limits of 40 and 60 seconds, 40 gives three stars, 41 gives
    // two and 61 gives one.
    if (m_elapsedSeconds <= times.threeStars) {
        engine::print("Best time --> 3 stars");
        m_levelProgress.stars = 3;
    } else if (m_elapsedSeconds <= times.twoStars) {
        engine::print("2nd best time --> 2 stars");
        m_levelProgress.stars = 2;
    } else {
        engine::print("Under normal time --> 1 star");
        m_levelProgress.stars = 1;
    }
}

void GameScene::onBarcodeObjectScanned(Item& item) {
    m_cashRegister->setVisible(true);
    // Holding the item by shared pointer keeps the object alive while the player types, and
    // onNumberEntered compares the digits with its barcode.
    m_pendingBarcodeItem = item.as<Item>();
    m_cashRegister->clear();
    m_isBarcodeEntryActive = true;
}

void GameScene::onNumberEntered(const std::string& digits) {
    if (!m_isBarcodeEntryActive || !m_pendingBarcodeItem) return;
    // A full match is tested first, and a wrong code is reported only at three digits. For the
    // barcode "472", the entry "47" passes both branches without effect, while "471" is refused.
    if (digits == m_pendingBarcodeItem->getBarcode()) {
        engine::print("Enter correct barcode");
        acceptBarcode();
    } else if (digits.size() == barcodeLength) {
        engine::print("Enter wrong barcode");
        m_cashRegister->wrongInput();
    }
}

// The waiting item stops being pending at once, so that a frenzy starting in the next 200 ms does not
// accept it a second time; the register goes and the scanner comes back on 200 ms later.
void GameScene::acceptBarcode() {
    auto item = std::exchange(m_pendingBarcodeItem, nullptr);
    if (!item) return;
    item->setScanned();
    incrementAchievement("Barcode Master");
    // The timer holds the scene weakly, so a screen closed within the delay is neither kept alive
    // nor touched. Until it fires, entry still counts as active, and the empty pending item is
    // what makes onNumberEntered ignore further digits.
    engine::timers().performWithDelay(barcodeAcceptTime, [self = weak_from_this()] {
        auto scene = self.lock();
        if (!scene) return;
        scene->m_cashRegister->setVisible(false);
        scene->m_isBarcodeEntryActive = false;
        Scanner::setEnabled(true);
        scene->m_cashRegister->clear();
    });
}

void GameScene::spawnObject(const std::string& spawnType) {
    const SpawnTypes& types = gameConfig().spawnTypes;
    std::shared_ptr<engine::DisplayObject> piece;
    if (spawnType == types.bomb) {
        piece = spawnBomb();
    } else {
        // The parameters start out as those of a basic item, and the other kinds change one field
        // each: a rescan item needs two scan hits, a barcode item sets its flag. An unknown type
        // returns before anything is built or inserted.
        ItemParams params{.x = m_spawnPosition.spawnPositionX,
                          .y = m_spawnPosition.spawnPositionY,
                          .barcodeSetId = m_cashRegister->getId(),
                          .isBarcodeItem = false,
                          .scanHits = 1,
                          .name = "item",
                          .movementTimerInterval = 10,
                          .frenzyCallback = engine::weakBind(this, &GameScene::onFrenzyTouch)};
        if (spawnType == types.rescan)
            params.scanHits = 2;
        else if (spawnType == types.barcode)
            params.isBarcodeItem = true;
        else if (spawnType != types.basic)
            return;
        piece = Item::create(params);
    }
    layer("content")->insert(piece);
}

std::shared_ptr<Bomb> GameScene::spawnBomb() {
    auto bomb = Bomb::create({.x = m_spawnPosition.spawnPositionX,
                              .y = m_spawnPosition.spawnPositionY,
                              .width = 50,
                              .height = 50,
                              .name = "bomb",
                              .bombTimerInterval = 1000,
                              .movementTimerInterval = 10,
                              .frenzyCallback = engine::weakBind(this, &GameScene::onFrenzyTouch)});
    // The fuse is lit here, before spawnObject inserts the bomb into its layer. Ten ticks of 1000
    // ms plus the final 100 ms put the explosion 10.1 seconds after spawning, pauses aside.
    bomb->startBombTimer(engine::weakBind(this, &GameScene::onBombExploded));
    // The list shares ownership, so the bomb object outlives its removal from the screen for as
    // long as it is listed.
    m_activeBombs.push_back(bomb);
    vfx::breath(bomb, 0.01f);
    return bomb;
}

} // namespace game
