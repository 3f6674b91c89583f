#pragma once

#include "engine/display.hpp"
#include "engine/particles.hpp"
#include "engine/utility-kit.hpp"

#include <array>
#include <functional>
#include <memory>

struct SupermarketBasketParams {
    float posX = 0, posY = 0;    // centre of the basket picture, content coordinates
    float width = 0, height = 0; // size of the basket picture
    // Required: called with the scored item, or with the basket picture (myName "shoppingBasket") once
    // a full basket has been emptied.
    std::function<void(const std::shared_ptr<engine::DisplayObject>&)> scoreCallback;
    // Required: called once for each miss (an unscanned item or a bomb in the basket).
    std::function<void()> removeLifeCallback;
    // Receives the glow and the coin emitter; they belong to it, not to the basket. May be null: the
    // emitters are then placed nowhere.
    engine::Group* emitterGroup = nullptr;
    bool isLevelMode = false; // true: the basket never becomes full
};

// The basket at the belt's end. Its sensor takes every piece that drops in: a scanned item scores
// (shake, one coin burst, one glow burst, then scoreCallback), an unscanned item or a bomb is a miss
// (unless the debug switch endlessMode is on), and whatever it was is removed. In arcade mode the
// tenth scanned item makes the basket full; a double tap then empties it for scoreCallback with the
// basket picture. Children, bottom to top: contents picture (only while full), basket picture,
// double-tap hint, sensor. The caller inserts the basket.
class SupermarketBasket final : public engine::Group {
public:
    static constexpr int fullBagItemCount = 10;
    static const std::array<const char*, 4> basketImages;

    // Throws std::invalid_argument("No removeLifeCallback function listed"), then
    // ("No scoreCallback function listed"), before anything is built. The basket's generator, seeded
    // with the device's time in whole seconds, picks the picture, then the coins per burst (3 to 6),
    // then at each burst each coin's size (10 to 20).
    static std::shared_ptr<SupermarketBasket> create(const SupermarketBasketParams& params);

    int basketItemCount() const { return m_basketItemCount; }
    bool isBasketFull() const { return m_isBasketFull; }
    bool isBasketAnimating() const { return m_isBasketAnimating; }
    int coinsPerBurst() const { return m_coinEmitter->options().emitCount; }

    const std::shared_ptr<engine::Image>& picture() const { return m_picture; }
    const std::shared_ptr<engine::Image>& doubleTapHint() const { return m_doubleTapHint; }
    const std::shared_ptr<engine::Rect>& sensor() const { return m_sensor; }
    // Null while the basket is not full.
    const std::shared_ptr<engine::Image>& contents() const { return m_contents; }
    const std::shared_ptr<engine::Emitter>& glowEmitter() const { return m_glowEmitter; }
    const std::shared_ptr<engine::Emitter>& coinEmitter() const { return m_coinEmitter; }

private:
    SupermarketBasket() = default;
    void build(const SupermarketBasketParams& params);
    void onPieceArrived(const std::shared_ptr<engine::DisplayObject>& piece);
    void countBasketItem();
    void playScoreEffects();
    bool onTap(int numTaps);
    void onEmptied();

    SupermarketBasketParams m_params;
    std::shared_ptr<engine::MersenneTwister> m_random; // shared with the coin emitter's particle builder
    std::shared_ptr<engine::Image> m_picture;
    std::shared_ptr<engine::Image> m_doubleTapHint;
    std::shared_ptr<engine::Rect> m_sensor;
    std::shared_ptr<engine::Image> m_contents;
    std::shared_ptr<engine::Emitter> m_glowEmitter;
    std::shared_ptr<engine::Emitter> m_coinEmitter;
    int m_basketItemCount = 0;
    bool m_isBasketFull = false;
    bool m_isBasketAnimating = false;
};
