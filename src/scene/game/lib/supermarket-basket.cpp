/*
 * Catches pieces that fall into the basket and settles what each is worth. A thin sensor reports
 * arrivals to onPieceArrived, which takes a life, scores a scanned item or does neither, and then
 * removes the piece. Outside level mode scanned items also fill the basket; once full, it shows a
 * hint and waits for a double tap, which drops the picture, reports the emptying through the same
 * score callback and raises the picture again. The count, the full flag and the animating flag
 * carry this cycle between the sensor, tap and transition callbacks.
 */
#include "scene/game/lib/supermarket-basket.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/easing.hpp"
#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/transition.hpp"
#include "engine/weak-bind.hpp"
#include "scene/game/lib/collision.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/piece.hpp"
#include "scene/vfx.hpp"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

namespace {
constexpr const char* contentsImage = "scene/game/img/multiple_items.png";
constexpr const char* doubleTapImage = "scene/game/img/doubleTap.png";
constexpr const char* glowImage = "scene/game/img/textures/glow.png";
constexpr const char* coinImage = "scene/game/img/Coin.png";

constexpr float sensorHeight = 2;
constexpr float sensorOffsetY = 10;

constexpr float contentsInsetWidth = 15, contentsHeight = 64;
constexpr float hintInsetWidth = 20, hintHeight = 40, hintAboveBottom = 20;
constexpr float hintBreathStrength = 0.05f;
constexpr double hintBreathTime = 800; // ms per leg

constexpr int shakeFrames = 30, shakeAmplitude = 50;

constexpr float emptyingDrop = 100;  // units the picture moves down when emptied
constexpr double emptyingTime = 250; // ms each way

constexpr int minCoinsPerBurst = 3, maxCoinsPerBurst = 6;
constexpr int minCoinSize = 10, maxCoinSize = 20;
constexpr float coinAreaSize = 50;

// How an object is named on the console: its kind and address, "group: 0x55d0c0a1b2c0".
std::string objectText(const void* object) {
    // Room for the prefix and a 64-bit address in hexadecimal; snprintf would cut off longer text
    // instead of writing past the end.
    char text[40];
    std::snprintf(text, sizeof text, "group: %p", object);
    return text;
}
} // namespace

// The draw in build takes its range from size(), so it follows the length of this list.
const std::array<const char*, 4> SupermarketBasket::basketImages = {
    "scene/game/img/shopping_basket_red.png", "scene/game/img/shopping_basket_yellow.png",
    "scene/game/img/shopping_basket_blue.png", "scene/game/img/shopping_basket_orange.png"};

// Both callbacks are checked before anything is built, because they are later called without a
// test. Building is a separate step after construction since it uses shared_from_this, which works
// only once a shared_ptr owns the basket.
std::shared_ptr<SupermarketBasket> SupermarketBasket::create(const SupermarketBasketParams& params) {
    if (!params.removeLifeCallback) throw std::invalid_argument("No removeLifeCallback function listed");
    if (!params.scoreCallback) throw std::invalid_argument("No scoreCallback function listed");
    std::shared_ptr<SupermarketBasket> basket(new SupermarketBasket());
    basket->build(params);
    return basket;
}

void SupermarketBasket::build(const SupermarketBasketParams& params) {
    m_params = params;
    // Shared and not a plain member, because the coin emitter's build function keeps using the
    // generator and may be held longer than the basket.
    m_random = std::make_shared<engine::MersenneTwister>(engine::clockSeededTwister());
    const float posX = params.posX, posY = params.posY;

    // Draws 1 to 4 and subtracts 1, which gives an index from 0 to 3.
    const auto image =
        static_cast<std::size_t>(m_random->randomInt(1, static_cast<int>(basketImages.size())) - 1);
    m_picture = engine::Image::create(this, basketImages[image], params.width, params.height);
    m_picture->setPosition(posX, posY);
    m_picture->setMyName("shoppingBasket");
    // The listeners hold the basket weakly: the basket owns the picture and the sensor that carry
    // them, so strong pointers would form a cycle and the basket would never be freed.
    std::weak_ptr<SupermarketBasket> self = std::static_pointer_cast<SupermarketBasket>(shared_from_this());
    m_picture->addTapListener([self](engine::TapEvent& event) {
        auto basket = self.lock();
        return basket && basket->onTap(event.numTaps);
    });

    m_doubleTapHint = engine::Image::create(this, doubleTapImage, params.width - hintInsetWidth, hintHeight);
    // Placed from the bottom of the visible area and not from posY, so the hint keeps its distance
    // from the screen edge wherever the basket stands.
    m_doubleTapHint->setPosition(posX, engine::display().visibleArea().bottom - hintAboveBottom);
    m_doubleTapHint->setVisible(false);
    vfx::breath(m_doubleTapHint, hintBreathStrength, hintBreathTime);

    // A strip 2 units high, 10 below the basket's centre and as wide as its picture, so a piece
    // counts only after it has sunk into the basket and not when it touches the rim.
    m_sensor = engine::Rect::create(this, posX, posY + sensorOffsetY, m_picture->width(), sensorHeight);
    m_sensor->setFillColor(engine::colors::transparent);
    engine::physics().addBody(*m_sensor, {.type = engine::BodyType::staticBody,
                                          .isSensor = true,
                                          .categoryBits = collision::beltAndBasket,
                                          .maskBits = collision::fieldMask});
    engine::physics().addCollisionListener(*m_sensor, [self](engine::CollisionEvent& event) {
        // Only the start of a contact counts; handling its end as well would settle the same piece
        // twice.
        if (event.phase != engine::CollisionPhase::began) return;
        if (auto basket = self.lock()) basket->onPieceArrived(event.other);
    });

    // The glow first, so that its particles lie below the coins.
    m_glowEmitter = engine::Emitter::create(params.emitterGroup, {.kind = engine::ParticleKind::image,
                                                                  .imagePath = glowImage,
                                                                  .width = 100,
                                                                  .height = 100,
                                                                  .colors = {{1, 1, 0.1f, 1}, {1, 0, 0, 1}},
                                                                  .additive = true,
                                                                  .x = posX,
                                                                  .y = posY,
                                                                  .angleMin = 0,
                                                                  .angleMax = 359,
                                                                  .speed = 1,
                                                                  .velocityKept = 0.97f,
                                                                  .gravity = -0.15f,
                                                                  .fadeInTime = 100,
                                                                  .fadeOutTime = 1000,
                                                                  .startAlpha = 0,
                                                                  .startScale = 1,
                                                                  .endScale = 0.3f,
                                                                  .emitCount = 10,
                                                                  .emitInterval = 30});
    // Drawn once, so every burst of this basket has the same number of coins, from 3 to 6; the
    // size is drawn anew for each coin.
    const int coinsPerBurst = m_random->randomInt(minCoinsPerBurst, maxCoinsPerBurst);
    auto random = m_random;
    m_coinEmitter = engine::Emitter::create(
        params.emitterGroup, {.kind = engine::ParticleKind::custom,
                              .build = [random]() -> std::shared_ptr<engine::DisplayObject> {
                                  const auto size =
                                      static_cast<float>(random->randomInt(minCoinSize, maxCoinSize));
                                  // Created without a parent, as the emitter is the one that
                                  // places what build returns.
                                  return engine::Image::create(nullptr, coinImage, size, size);
                              },
                              .x = posX,
                              .y = posY - params.height / 2,
                              .areaWidth = coinAreaSize,
                              .areaHeight = coinAreaSize,
                              .angleMin = 0,
                              .angleMax = 180,
                              .speed = 1,
                              .velocityKept = 0.97f,
                              .fadeInTime = 200,
                              .startAlpha = 0,
                              .emitCount = coinsPerBurst,
                              .emitInterval = 200});

    SupermarketBasket* raw = this; // clean-up handlers belong to the basket and never outlive it
    addCleanup([raw] { engine::print("Finalizing: ", objectText(raw)); });
}

// Settles one arrival. A bomb or an unscanned item costs a life unless endless mode is on, a
// scanned item scores in either mode, and anything else, such as a bonus box, is removed without
// effect.
void SupermarketBasket::onPieceArrived(const std::shared_ptr<engine::DisplayObject>& piece) {
    // A piece can touch the sensor again after it was settled; the removed check keeps it from
    // costing a life or scoring a second time.
    if (!piece || piece->isRemoved()) return;
    const bool endlessMode = gameConfig().debugSettings.endlessMode;
    // Stays empty for an object that is no piece; an empty optional equals no kind, so both
    // branches below are skipped.
    const std::optional<PieceKind> kind = pieceKindOf(*piece);
    if (kind == PieceKind::bomb) {
        if (!endlessMode) m_params.removeLifeCallback();
    } else if (kind == PieceKind::item) {
        auto item = std::dynamic_pointer_cast<Item>(piece);
        if (item && item->isScanned()) {
            countBasketItem();
            playScoreEffects();
            m_params.scoreCallback(piece);
        } else if (!endlessMode) {
            m_params.removeLifeCallback();
        }
    }
    // Removed last, so the callbacks still receive a piece that is in the scene.
    piece->removeSelf();
}

void SupermarketBasket::countBasketItem() {
    ++m_basketItemCount;
    // Compares for equality so that the basket fills just once: items caught after that raise the
    // count further but make no second contents picture. In level mode the count runs on and the
    // basket never becomes full, so taps do nothing there.
    if (m_basketItemCount != fullBagItemCount || m_params.isLevelMode) return;
    m_isBasketFull = true;
    m_doubleTapHint->setVisible(true);
    m_contents = engine::Image::create(nullptr, contentsImage, m_picture->width() - contentsInsetWidth,
                                       contentsHeight);
    m_contents->setPosition(m_picture->x(), m_picture->y());
    // Takes the picture's own index in the group, which puts the contents behind the basket's
    // front; index 0 serves if the picture is not found.
    insert(indexOf(m_picture.get()).value_or(0), m_contents);
}

void SupermarketBasket::playScoreEffects() {
    // Shakes the whole group, so the contents move together with the basket picture.
    vfx::shake(shared_from_this(), shakeFrames, shakeAmplitude);
    m_coinEmitter->burst();
    m_glowEmitter->burst();
}

bool SupermarketBasket::onTap(int numTaps) {
    // The animating flag blocks further taps during the drop. Without it a third quick tap would
    // start a second drop and report the emptying twice.
    if (numTaps < 2 || !m_isBasketFull || m_isBasketAnimating) return false;
    engine::print("Supermarket basket was double-tapped");
    m_doubleTapHint->setVisible(false);
    m_isBasketAnimating = true;
    const float downY = m_params.posY + emptyingDrop;
    // Only the picture's transition carries onEmptied; the contents move beside it with the same
    // target, time and easing, so both are down when it runs. With posY 400 they drop to 500 in
    // 250 ms.
    engine::transitions().to(m_picture,
                             {.x = m_params.posX,
                              .y = downY,
                              .time = emptyingTime,
                              .easing = engine::easing::linear,
                              .onComplete = engine::weakBind(this, &SupermarketBasket::onEmptied)});
    if (m_contents)
        engine::transitions().to(
            m_contents,
            {.x = m_params.posX, .y = downY, .time = emptyingTime, .easing = engine::easing::linear});
    return true;
}

// Runs at the lowest point of the drop: reports the emptying, resets the fill state and sends the
// picture back up.
void SupermarketBasket::onEmptied() {
    m_isBasketAnimating = false;
    // Passes the basket's picture where an arriving item would pass itself, so the receiver can
    // tell an emptying from a single item by the argument.
    m_params.scoreCallback(m_picture);
    m_isBasketFull = false;
    // Also clears items caught during the drop, which had already scored one by one on arrival.
    m_basketItemCount = 0;
    if (m_contents) {
        // The contents are discarded while down and do not ride back up; resetting the pointer
        // leaves the slot empty until the next fill creates a new picture.
        m_contents->removeSelf();
        m_contents.reset();
    }
    // Needs no flag of its own: during the rise m_isBasketFull is already false, so onTap refuses
    // taps until the basket has filled again.
    engine::transitions().to(
        m_picture,
        {.x = m_params.posX, .y = m_params.posY, .time = emptyingTime, .easing = engine::easing::linear});
}
