// The play screen's bonuses: bonus boxes on the game clock, the carousel a tapped box starts, the five
// bonuses timed by the bonus manager, and the frenzy with its confetti and touches.
//
// Bonus timers are never cancelled: each runs to its end, also after the screen is gone, and undoes its
// bonus then. Their resets therefore hold what they must undo (the belt, the emitter, the muted channel)
// and reach the screen itself only through a weak pointer.
#include "scene/game/game.hpp"

#include "config/game-config.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/transition.hpp"
#include "engine/weak-bind.hpp"
#include "scene/analytics.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bonus-box.hpp"
#include "scene/game/lib/bonus-carousel.hpp"
#include "scene/game/lib/bonus-manager.hpp"
#include "scene/game/lib/conveyor-belt.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/sfx.hpp"
#include "scene/vfx.hpp"

namespace game {

namespace {

constexpr double frenzyMoveTime = 250;     // ms a touched piece takes to the basket or off the screen
constexpr float basketHalfWidth = 130 / 2; // where a touched item is sent: above the basket's middle
constexpr float bombThrowDistance = 100;   // how far right of the screen a touched bomb is sent
// How long one confetti rectangle lives, so an emitter left behind can go once its last one has fallen.
constexpr double confettiLifeTime = 100 + 1900 + 50;

} // namespace

void GameScene::spawnBonusBox() {
    layer("content")->insert(createBonusBox());
}

std::shared_ptr<BonusBox> GameScene::createBonusBox() {
    auto box = BonusBox::create({.x = m_spawnPosition.spawnPositionX - 30,
                                 .y = m_spawnPosition.spawnPositionY,
                                 .width = 60,
                                 .height = 60});
    std::weak_ptr<BonusBox> weakBox = box;
    box->addTapListener([self = weak_from_this(), weakBox](engine::TapEvent&) {
        auto scene = self.lock();
        auto tapped = weakBox.lock();
        if (scene && tapped) scene->onBonusBoxTap(*tapped);
        return true;
    });
    vfx::breath(box, 0.01f);
    return box;
}

void GameScene::onBonusBoxTap(BonusBox& box) {
    if (m_carousel) m_carousel->removeSelf();
    m_carousel = BonusCarousel::create({.rotationTime = 150,
                                        .imageWidth = 270,
                                        .imageHeight = 70,
                                        .verticalOffset = 70,
                                        .callback = engine::weakBind(this, &GameScene::onBonusSelected),
                                        .showBonusLife = !m_isLevelMode && !m_lifesBar->hasAllLifes()});
    layer("overlay")->insert(m_carousel);
    m_carousel->start();
    box.removeSelf();
    m_bonusMusicChannel = sfx::playMusic(sfx::soundTable().bonusMusic, {.channel = 2, .loops = 0});
    m_isCarouselTurning = true;
    pause();
}

void GameScene::onBonusSelected(const std::string& bonusType) {
    engine::print("BONUS MODE: ", bonusType);
    analytics::logEvent("gameAction", "Bonus Mode", bonusType);
    if (m_bonusMusicChannel) {
        engine::audio().rewind(*m_bonusMusicChannel);
        engine::audio().stop(*m_bonusMusicChannel);
    }
    m_carousel->show(false);

    const BonusCarouselTypes& types = BonusCarousel::bonusTypes;
    if (bonusType == types.doubleScore)
        startDoubleScore();
    else if (bonusType == types.slowDown)
        startSpeedBonus(-50);
    else if (bonusType == types.extraLife)
        startAdditionalLife();
    else if (bonusType == types.speedUp) {
        sfx::playSound(sfx::soundTable().carouselNegativeSound);
        startSpeedBonus(50);
    } else if (bonusType == types.frenzy)
        startFrenzy();

    // A result that comes while the pause screen is open leaves the game paused beneath it; Resume
    // goes on from there.
    m_isCarouselTurning = false;
    if (!m_isPauseScreenOpen) resume();
}

void GameScene::startDoubleScore() {
    m_isDoubleScoreActive = true;
    m_doubleScoreIcon->setVisible(true);
    m_bonusManager->startTimer({.type = std::string(BonusManager::bonusTypes.doubleScore),
                                .timer = BonusManager::bonusDurations.doubleScore,
                                .resetCallback = [self = weak_from_this()] {
                                    if (auto scene = self.lock()) {
                                        scene->m_isDoubleScoreActive = false;
                                        scene->m_doubleScoreIcon->setVisible(false);
                                    }
                                }});
}

void GameScene::startSpeedBonus(double percent) {
    const double keptSpeed = m_belt->getSpeed();
    m_belt->modifySpeed(percent);
    const auto type = percent > 0 ? BonusManager::bonusTypes.speedUp : BonusManager::bonusTypes.slowDown;
    m_bonusManager->startTimer({.type = std::string(type),
                                .timer = BonusManager::bonusDurations.speed,
                                .resetCallback = [belt = m_belt, keptSpeed] { belt->setSpeed(keptSpeed); }});
}

// Level mode has no lives: there the extra life (which only the carousel's debug override can give)
// does nothing.
void GameScene::startAdditionalLife() {
    if (!m_lifesBar) return;
    m_lifesBar->addLife(1);
    m_bonusManager->startTimer({.type = std::string(BonusManager::bonusTypes.additionalLife),
                                .timer = BonusManager::bonusDurations.additionalLife,
                                .resetCallback = [] {}});
}

void GameScene::startFrenzy() {
    std::optional<float> keptVolume;
    const std::optional<int> mutedChannel = m_backgroundMusicChannel;
    if (mutedChannel) {
        keptVolume = engine::audio().volume(*mutedChannel);
        engine::audio().setVolume(*mutedChannel, 0);
    }
    sfx::playSound(sfx::soundTable().fanfareSound);
    if (m_pendingBarcodeItem) acceptBarcode();
    gameConfig().isFrenzyActive = true;
    m_frenzyEmitter->startEmitTimer();

    // endFrenzy: the confetti stops, the music comes back and touches drag again. On a screen that is
    // gone the emitter is taken away once its last confetti has fallen.
    auto endFrenzy = [self = weak_from_this(), emitter = m_frenzyEmitter, mutedChannel, keptVolume] {
        emitter->stopEmitTimer();
        if (mutedChannel && keptVolume) engine::audio().setVolume(*mutedChannel, *keptVolume);
        gameConfig().isFrenzyActive = false;
        if (!self.lock())
            engine::timers().performWithDelay(confettiLifeTime, [emitter] { emitter->removeSelf(); });
    };
    m_bonusManager->startTimer({.type = std::string(BonusManager::bonusTypes.frenzy),
                                .timer = BonusManager::bonusDurations.frenzy,
                                .resetCallback = endFrenzy});
}

void GameScene::onFrenzyTouch(engine::DisplayObject& piece) {
    const engine::VisibleArea area = engine::visibleArea();
    if (auto* item = dynamic_cast<Item*>(&piece)) {
        // The item waiting in the scanner window has no body: only its acceptance gives it one back, so
        // that it falls into the basket from where the move leaves it.
        if (item == m_pendingBarcodeItem.get())
            acceptBarcode();
        else
            item->forceScanned();
        engine::transitions().to(item->as<Item>(),
                                 {.x = area.right - basketHalfWidth, .time = frenzyMoveTime});
    } else if (auto* bomb = dynamic_cast<Bomb*>(&piece)) {
        engine::transitions().to(bomb->as<Bomb>(),
                                 {.x = area.right + bombThrowDistance, .time = frenzyMoveTime});
    }
}

} // namespace game
