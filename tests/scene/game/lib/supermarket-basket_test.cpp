/*
 * Runs a basket on a stage with live physics and checks what it does with the pieces that touch
 * its sensor and with taps on its picture. Pieces are dropped in one at a time, and the callbacks
 * handed to the basket record scores and misses in the fixture, where the tests read them. A
 * scored item sets off a shake and two particle bursts and raises a count; at ten the basket is
 * full and a double tap empties it. Time passes only through step() and advance(), so positions
 * and particle counts are checked at known moments.
 */
#include "scene/game/lib/supermarket-basket.hpp"

#include "config/game-config.hpp"
#include "engine/device.hpp"
#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/renderer.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/piece.hpp"
#include "scene/vfx.hpp"
#include "support/fake-piece.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

constexpr float posX = 407.8f, posY = 283.3f, basketWidth = 130, basketHeight = 110;
constexpr double frameMs = 1000.0 / 60;

class SupermarketBasketTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Without running physics nothing would fall or touch the sensor. The base SetUp comes
        // first, and the emitter group needs the stage as its parent.
        engine::physics().start();
        m_emitters = engine::Group::create(engine::stage());
    }

    // The callbacks capture the fixture and the group is passed as a raw pointer, so both have to
    // outlive every basket made from these parameters. Tests that need a variation change the
    // returned copy before calling create().
    SupermarketBasketParams params(bool isLevelMode = false) {
        return {.posX = posX,
                .posY = posY,
                .width = basketWidth,
                .height = basketHeight,
                .scoreCallback =
                    [this](const std::shared_ptr<engine::DisplayObject>& scored) {
                        // The object is recorded before onScore runs, so a hook already finds it
                        // in scoredObjects. An empty hook is skipped.
                        scoredObjects.push_back(scored);
                        if (onScore) onScore(scored);
                    },
                .removeLifeCallback = [this] { ++misses; },
                .emitterGroup = m_emitters.get(),
                .isLevelMode = isLevelMode};
    }

    std::shared_ptr<SupermarketBasket> make(bool isLevelMode = false) {
        auto basket = SupermarketBasket::create(params(isLevelMode));
        engine::stage()->insert(basket);
        return basket;
    }

    // A real item above the sensor (or at y), scanned or not.
    std::shared_ptr<Item> item(bool scanned, bool barcode = false, float y = posY - 20) {
        auto made = Item::create({.x = posX,
                                  .y = y,
                                  .barcodeSetId = 1,
                                  .isBarcodeItem = barcode,
                                  .width = 30,
                                  .height = 30,
                                  .frenzyCallback = [](Item&) {}});
        // An item whose picture did not load has no size and so no body; give it one the sensor can see.
        if (!engine::physics().hasBody(*made))
            engine::physics().addBody(*made, {.categoryBits = 1, .maskBits = 14, .width = 30, .height = 30});
        // The scan state is settled before the item goes on the stage, so it cannot reach the
        // sensor in the wrong state.
        if (scanned) made->forceScanned();
        engine::stage()->insert(made);
        return made;
    }

    // A piece that is only its kind, tag and body, as bombs and bonus boxes are to the basket.
    std::shared_ptr<engine::DisplayObject> taggedPiece(PieceKind kind) {
        return testing_support::FakePiece::create(*engine::stage(),
                                                  {.kind = kind, .x = posX, .y = posY - 20, .size = 30});
    }

    // Steps until the basket has taken the piece (at most one second).
    void dropIn(const std::shared_ptr<engine::DisplayObject>& piece) {
        for (int i = 0; i < 60 && !piece->isRemoved(); ++i)
            step();
        ASSERT_TRUE(piece->isRemoved()) << "the basket removes whatever drops in";
    }

    // Each item is gone before the next one is made, so items never pile up on the sensor and the
    // count rises by one per turn.
    void fill(int scannedItems) {
        for (int i = 0; i < scannedItems; ++i)
            dropIn(item(true));
    }

    long linesEqualTo(const std::string& line) {
        const auto& lines = consoleLines();
        return std::count(lines.begin(), lines.end(), line);
    }

    std::vector<std::shared_ptr<engine::DisplayObject>> scoredObjects;
    // Optional extra step for a test, run inside the score callback. It lets a test look at the
    // basket in the middle of its handling of a piece, which is over by the time step() returns.
    std::function<void(const std::shared_ptr<engine::DisplayObject>&)> onScore;
    int misses = 0;
    // Owns the group that the baskets put their emitters in. It is a separate child of the stage,
    // so the emitters are not tied to the life of a basket.
    std::shared_ptr<engine::Group> m_emitters;
};

// ---- building ---------------------------------------------------------------------------------------

struct MissingCallbackCase {
    const char* name;
    bool hasScore, hasRemoveLife;
    // With both callbacks absent the message about removeLifeCallback is expected, which fixes the
    // order of the checks: that one first, scoreCallback second.
    const char* message;
};

class MissingCallbackTest : public SupermarketBasketTest,
                            public ::testing::WithParamInterface<MissingCallbackCase> {};

TEST_P(MissingCallbackTest, RaisesItsMessageAndBuildsNothing) {
    const auto& c = GetParam();
    auto p = params();
    if (!c.hasScore) p.scoreCallback = nullptr;
    if (!c.hasRemoveLife) p.removeLifeCallback = nullptr;
    // Taken before the attempt, so that a sensor body or an emitter created ahead of the callback
    // checks would show as a difference.
    const int bodies = engine::physics().bodyCount();
    EXPECT_THAT([&] { SupermarketBasket::create(p); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(c.message)));
    EXPECT_EQ(m_emitters->numChildren(), 0u);
    EXPECT_EQ(engine::physics().bodyCount(), bodies);
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, MissingCallbackTest,
    ::testing::Values(MissingCallbackCase{"Neither", false, false, "No removeLifeCallback function listed"},
                      MissingCallbackCase{"NoRemoveLife", true, false,
                                          "No removeLifeCallback function listed"},
                      MissingCallbackCase{"NoScore", false, true, "No scoreCallback function listed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The order of children is the drawing order, so it is part of the contract. Later tests rely on
// it too: when the basket fills, its contents are slipped in at index 0 and the rest move up by
// one.
TEST_F(SupermarketBasketTest, BuildsPictureHintAndSensorInThatOrderAndBothEmittersInTheGivenGroup) {
    auto basket = make();
    ASSERT_EQ(basket->numChildren(), 3u);
    EXPECT_EQ(basket->child(0), basket->picture());
    EXPECT_EQ(basket->child(1), basket->doubleTapHint());
    EXPECT_EQ(basket->child(2), basket->sensor());
    EXPECT_EQ(basket->contents(), nullptr);

    const auto& picture = *basket->picture();
    EXPECT_EQ(picture.myName(), "shoppingBasket");
    EXPECT_FLOAT_EQ(picture.x(), posX);
    EXPECT_FLOAT_EQ(picture.y(), posY);
    EXPECT_FLOAT_EQ(picture.width(), basketWidth);
    EXPECT_FLOAT_EQ(picture.height(), basketHeight);
    EXPECT_TRUE(picture.loaded());

    const auto& hint = *basket->doubleTapHint();
    EXPECT_EQ(hint.path(), "scene/game/img/doubleTap.png");
    EXPECT_FALSE(hint.isVisible());
    EXPECT_FLOAT_EQ(hint.x(), posX);
    EXPECT_FLOAT_EQ(hint.y(), engine::display().visibleArea().bottom - 20);
    EXPECT_FLOAT_EQ(hint.width(), basketWidth - 20);
    EXPECT_FLOAT_EQ(hint.height(), 40);

    const auto& sensor = *basket->sensor();
    EXPECT_FLOAT_EQ(sensor.x(), posX);
    // With a height of 2 the sensor covers y from 292.3 to 294.3, a thin line just below the
    // centre of the picture. It is transparent, and its body alone makes it work.
    EXPECT_FLOAT_EQ(sensor.y(), posY + 10);
    EXPECT_FLOAT_EQ(sensor.width(), basketWidth);
    EXPECT_FLOAT_EQ(sensor.height(), 2);
    EXPECT_EQ(sensor.fillColor(), engine::colors::transparent);
    EXPECT_TRUE(engine::physics().hasBody(sensor));

    EXPECT_EQ(basket->basketItemCount(), 0);
    EXPECT_FALSE(basket->isBasketFull());
    EXPECT_FALSE(basket->isBasketAnimating());

    ASSERT_EQ(m_emitters->numChildren(), 2u);
    EXPECT_EQ(m_emitters->child(0), basket->glowEmitter()) << "glow below the coins";
    EXPECT_EQ(m_emitters->child(1), basket->coinEmitter());
    EXPECT_FALSE(basket->glowEmitter()->isEmitting());
    EXPECT_FALSE(basket->coinEmitter()->isEmitting());
}

TEST_F(SupermarketBasketTest, HintBreathesWhileHidden) {
    auto basket = make();
    // The hint starts at a width of 130 - 20 = 110. Any other width after 400 ms shows that its
    // animation runs from the start and not only once the hint becomes visible.
    advance(400);
    EXPECT_FALSE(basket->doubleTapHint()->isVisible());
    EXPECT_NE(basket->doubleTapHint()->width(), basketWidth - 20);
}

TEST_F(SupermarketBasketTest, GlowAndCoinOptions) {
    auto basket = make();
    const auto& glow = basket->glowEmitter()->options();
    EXPECT_EQ(glow.kind, engine::ParticleKind::image);
    EXPECT_EQ(glow.imagePath, "scene/game/img/textures/glow.png");
    EXPECT_EQ(glow.width, 100);
    EXPECT_EQ(glow.height, 100);
    EXPECT_EQ(glow.colors, (std::vector<engine::Color>{{1, 1, 0.1f, 1}, {1, 0, 0, 1}}));
    EXPECT_TRUE(glow.additive);
    EXPECT_EQ(glow.emitCount, 10);
    EXPECT_FLOAT_EQ(glow.x, posX);
    EXPECT_FLOAT_EQ(glow.y, posY);
    EXPECT_EQ(glow.areaWidth, 0);
    EXPECT_EQ(glow.areaHeight, 0);
    EXPECT_EQ(glow.angleMin, 0);
    EXPECT_EQ(glow.angleMax, 359);
    EXPECT_EQ(glow.speed, 1);
    EXPECT_FLOAT_EQ(glow.velocityKept, 0.97f);
    EXPECT_FLOAT_EQ(glow.gravity, -0.15f);
    EXPECT_EQ(glow.startAlpha, 0);
    // A fade-out of 1000 out of 1200 ms leaves 200 ms for fading in and holding. The burst tests
    // build their waiting times on this total and on the 400 ms of the coins.
    EXPECT_EQ(glow.fadeInTime + glow.holdTime + glow.fadeOutTime, 1200);
    EXPECT_EQ(glow.fadeOutTime, 1000);
    EXPECT_FLOAT_EQ(glow.startScale, 1);
    EXPECT_FLOAT_EQ(glow.endScale, 0.3f);

    const auto& coin = basket->coinEmitter()->options();
    EXPECT_EQ(coin.kind, engine::ParticleKind::custom);
    EXPECT_TRUE(coin.colors.empty()) << "coins keep their own colour";
    EXPECT_FALSE(coin.additive);
    EXPECT_FLOAT_EQ(coin.x, posX);
    // This is the top edge of the picture, 283.3 - 55 = 228.3, so the coins appear over the rim
    // while the glow starts at the centre.
    EXPECT_FLOAT_EQ(coin.y, posY - basketHeight / 2);
    EXPECT_EQ(coin.areaWidth, 50);
    EXPECT_EQ(coin.areaHeight, 50);
    EXPECT_EQ(coin.angleMin, 0);
    EXPECT_EQ(coin.angleMax, 180);
    EXPECT_FLOAT_EQ(coin.velocityKept, 0.97f);
    EXPECT_EQ(coin.gravity, 0);
    EXPECT_EQ(coin.startAlpha, 0);
    EXPECT_EQ(coin.fadeInTime, 200);
    EXPECT_EQ(coin.fadeInTime + coin.holdTime + coin.fadeOutTime, 400);
}

// The reference generator has to make the same draws in the same order as the basket: picture
// first, coin count second. A draw added or moved in the basket's constructor changes both results
// for a given second.
TEST_F(SupermarketBasketTest, PictureAndCoinCountComeFromAGeneratorSeededWithTheTimeInSeconds) {
    std::set<std::string> pictures;
    std::set<int> counts;
    for (std::int64_t seconds = 1'700'000'000; seconds < 1'700'000'040; ++seconds) {
        engine::device().setCurrentTimeSeconds(seconds);
        engine::MersenneTwister reference(static_cast<std::uint32_t>(seconds));
        // The draw runs from 1 to 4 while the array starts at 0, hence the 1 taken off.
        const auto expectedPicture = SupermarketBasket::basketImages[reference.randomInt(1, 4) - 1];
        const int expectedCount = reference.randomInt(3, 6);
        auto basket = make();
        EXPECT_EQ(basket->picture()->path(), expectedPicture) << seconds;
        EXPECT_EQ(basket->coinsPerBurst(), expectedCount) << seconds;
        pictures.insert(basket->picture()->path());
        counts.insert(basket->coinsPerBurst());
        // Removed at once, so that forty baskets with their sensors do not stack up in the same
        // place.
        basket->removeSelf();
    }
    EXPECT_EQ(pictures.size(), 4u) << "every colour shows up";
    EXPECT_EQ(counts, (std::set<int>{3, 4, 5, 6}));
}

// ---- arrivals ---------------------------------------------------------------------------------------

enum class Arrival { scannedItem, unscannedItem, scannedBarcodeItem, unscannedBarcodeItem, bomb, bonusBox };

struct ArrivalCase {
    const char* name;
    Arrival arrival;
    bool endlessMode;
    // How often each callback is expected. Both are 0 for a bonus box, which is taken without
    // reward or penalty, and for misses in endless mode, which cost nothing.
    int scores, misses;
};

class ArrivalTest : public SupermarketBasketTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalTest, ScoresOrMissesByTagAndScanStateThenRemovesThePiece) {
    const auto& c = GetParam();
    // Set before the basket exists, so the case holds whether the setting is read at creation or
    // when a piece arrives.
    gameConfig().debugSettings.endlessMode = c.endlessMode;
    auto basket = make();
    std::shared_ptr<engine::DisplayObject> piece;
    switch (c.arrival) {
    case Arrival::scannedItem:
        piece = item(true);
        break;
    case Arrival::unscannedItem:
        piece = item(false);
        break;
    case Arrival::scannedBarcodeItem:
        piece = item(true, true);
        break;
    case Arrival::unscannedBarcodeItem:
        piece = item(false, true);
        break;
    case Arrival::bomb:
        piece = taggedPiece(PieceKind::bomb);
        break;
    case Arrival::bonusBox:
        piece = taggedPiece(PieceKind::bonusBox);
        break;
    }
    dropIn(piece);
    // The piece is already gone here. Thirty more frames would bring out a second score or miss
    // for the same contact.
    step(30);
    EXPECT_EQ(static_cast<int>(scoredObjects.size()), c.scores);
    EXPECT_EQ(misses, c.misses);
    if (c.scores == 1) {
        EXPECT_EQ(scoredObjects[0], piece);
    }
    EXPECT_EQ(basket->basketItemCount(), c.scores);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ArrivalTest,
    ::testing::Values(ArrivalCase{"ScannedItem", Arrival::scannedItem, false, 1, 0},
                      ArrivalCase{"UnscannedItem", Arrival::unscannedItem, false, 0, 1},
                      ArrivalCase{"ScannedBarcodeItem", Arrival::scannedBarcodeItem, false, 1, 0},
                      ArrivalCase{"UnscannedBarcodeItem", Arrival::unscannedBarcodeItem, false, 0, 1},
                      ArrivalCase{"Bomb", Arrival::bomb, false, 0, 1},
                      ArrivalCase{"BonusBox", Arrival::bonusBox, false, 0, 0},
                      ArrivalCase{"ScannedItemEndless", Arrival::scannedItem, true, 1, 0},
                      ArrivalCase{"UnscannedItemEndless", Arrival::unscannedItem, true, 0, 0},
                      ArrivalCase{"UnscannedBarcodeItemEndless", Arrival::unscannedBarcodeItem, true, 0, 0},
                      ArrivalCase{"BombEndless", Arrival::bomb, true, 0, 0},
                      ArrivalCase{"BonusBoxEndless", Arrival::bonusBox, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SupermarketBasketTest, AScoredItemIsCountedAndCelebratedBeforeTheCallbackAndRemovedAfterIt) {
    auto basket = make();
    bool checked = false;
    // These checks run inside the callback because the order of steps is visible only there:
    // count, shake and bursts come first, then the callback, then the removal. A callback may
    // therefore still use the piece and already sees the new count.
    onScore = [&](const std::shared_ptr<engine::DisplayObject>& scored) {
        checked = true;
        EXPECT_FALSE(scored->isRemoved());
        EXPECT_EQ(basket->basketItemCount(), 1);
        EXPECT_EQ(vfx::shakeFrames(*basket), 30);
        EXPECT_EQ(basket->coinEmitter()->particleCount(), static_cast<std::size_t>(basket->coinsPerBurst()));
        EXPECT_EQ(basket->glowEmitter()->particleCount(), 10u);
    };
    dropIn(item(true));
    EXPECT_TRUE(checked);

    // The shake jolts the whole basket, by at most 50 / 2 x 29 / 100 = 7.25 units on an axis at its
    // first move, and brings it back to rest but for its last move of at most 0.25.
    float jolt = 0;
    // The shake lasts 30 frames, so 40 frames cover all of it and leave some at rest for the final
    // position check.
    for (int frame = 0; frame < 40; ++frame) {
        step();
        jolt = std::max({jolt, std::fabs(basket->x()), std::fabs(basket->y())});
    }
    EXPECT_GT(jolt, 2) << "a shake of amplitude 50 is seen";
    EXPECT_LE(jolt, 7.25f);
    EXPECT_NEAR(basket->x(), 0, 0.25f + 1e-3f);
    EXPECT_NEAR(basket->y(), 0, 0.25f + 1e-3f);
}

TEST_F(SupermarketBasketTest, EachScoredItemShakesAndMakesExactlyOneCoinAndOneGlowBurst) {
    engine::device().setCurrentTimeSeconds(1'700'000'123);
    engine::MersenneTwister reference(1'700'000'123);
    // The result is dropped on purpose. The basket spends its first draw on the picture, and the
    // reference has to spend one as well to stay in line for the coin count and the sizes.
    reference.randomInt(1, 4);
    const int coins = reference.randomInt(3, 6);
    auto basket = make();
    ASSERT_EQ(basket->coinsPerBurst(), coins);

    auto piece = item(true);
    dropIn(piece);
    EXPECT_GT(vfx::shakeFrames(*basket), 0);
    const auto& coinParticles = basket->coinEmitter()->children();
    ASSERT_EQ(coinParticles.size(), static_cast<std::size_t>(coins));
    // The coins are visited in the order of their creation, which has to match the order of the
    // size draws. Sorting them or drawing in between would pair the wrong sizes.
    for (const auto& coin : coinParticles) {
        auto image = std::dynamic_pointer_cast<engine::Image>(coin);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->path(), "scene/game/img/Coin.png");
        const float size = static_cast<float>(reference.randomInt(10, 20));
        EXPECT_FLOAT_EQ(image->width(), size) << "sizes come from the basket's generator, one per coin";
        EXPECT_FLOAT_EQ(image->height(), size);
        EXPECT_NEAR(image->x(), posX, 25 + 2) << "born in the 50 x 50 area over the basket's top edge";
        EXPECT_NEAR(image->y(), posY - basketHeight / 2, 25 + 2);
    }
    EXPECT_EQ(basket->glowEmitter()->particleCount(), 10u);

    // Coins live 400 ms and glow 1200 ms; no further burst follows on its own.
    advance(300);
    EXPECT_EQ(basket->coinEmitter()->particleCount(), static_cast<std::size_t>(coins));
    advance(150);
    EXPECT_EQ(basket->coinEmitter()->particleCount(), 0u);
    EXPECT_EQ(basket->glowEmitter()->particleCount(), 10u);
    advance(800);
    EXPECT_EQ(basket->glowEmitter()->particleCount(), 0u);

    // A second item after everything has died down gives the same number of coins, so the count is
    // drawn once per basket and not once per burst.
    dropIn(item(true));
    EXPECT_EQ(basket->coinEmitter()->particleCount(), static_cast<std::size_t>(coins));
    EXPECT_EQ(basket->glowEmitter()->particleCount(), 10u);
}

TEST_F(SupermarketBasketTest, MissesAndBonusBoxesMakeNoEffects) {
    auto basket = make();
    dropIn(item(false));
    dropIn(taggedPiece(PieceKind::bomb));
    dropIn(taggedPiece(PieceKind::bonusBox));
    // The unscanned item and the bomb make two misses; the bonus box adds none.
    EXPECT_EQ(misses, 2);
    EXPECT_EQ(vfx::shakeFrames(*basket), 0);
    EXPECT_EQ(basket->coinEmitter()->particleCount(), 0u);
    EXPECT_EQ(basket->glowEmitter()->particleCount(), 0u);
}

// ---- filling and emptying ---------------------------------------------------------------------------

TEST_F(SupermarketBasketTest, TheTenthScannedItemFillsTheBasketAndTheEleventhChangesNothingMore) {
    auto basket = make();
    fill(9);
    // Placed between the ninth and the tenth scored item, so a miss that counted would fill the
    // basket too early.
    dropIn(item(false)); // misses do not count
    EXPECT_EQ(basket->basketItemCount(), 9);
    EXPECT_FALSE(basket->isBasketFull());
    EXPECT_FALSE(basket->doubleTapHint()->isVisible());
    EXPECT_EQ(basket->contents(), nullptr);

    fill(1);
    EXPECT_TRUE(basket->isBasketFull());
    EXPECT_TRUE(basket->doubleTapHint()->isVisible());
    auto contents = basket->contents();
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->path(), "scene/game/img/multiple_items.png");
    EXPECT_EQ(basket->child(0), contents) << "behind the basket picture";
    EXPECT_EQ(basket->child(1), basket->picture());
    EXPECT_FLOAT_EQ(contents->width(), basketWidth - 15);
    EXPECT_FLOAT_EQ(contents->height(), 64);
    EXPECT_NEAR(contents->x(), basket->picture()->x(), 0.01);
    EXPECT_NEAR(contents->y(), basket->picture()->y(), 0.01);

    // One item beyond the limit still scores and counts, but the contents must remain the same
    // object and the children stay at four: a second filling would add a fifth.
    fill(1);
    EXPECT_EQ(scoredObjects.size(), 11u);
    EXPECT_EQ(basket->basketItemCount(), 11);
    EXPECT_TRUE(basket->isBasketFull());
    EXPECT_EQ(basket->contents(), contents);
    EXPECT_EQ(basket->numChildren(), 4u);
}

TEST_F(SupermarketBasketTest, InLevelModeTheBasketNeverBecomesFull) {
    auto basket = make(true);
    // Twenty-one items pass ten and twenty, so neither the first ten nor a multiple of ten may
    // fill the basket in this mode.
    fill(21);
    EXPECT_EQ(basket->basketItemCount(), 21);
    EXPECT_FALSE(basket->isBasketFull());
    EXPECT_FALSE(basket->doubleTapHint()->isVisible());
    EXPECT_EQ(basket->contents(), nullptr);
    tap(posX, posY, 2);
    advance(600);
    EXPECT_EQ(scoredObjects.size(), 21u);
    EXPECT_EQ(linesEqualTo("Supermarket basket was double-tapped"), 0);
}

struct TapCase {
    const char* name;
    int itemsBefore;
    int taps;
    // Whether the basket takes one of the taps and starts to empty. This needs at least ten scored
    // items and a tap whose count is two.
    bool consumed;
};

class BasketTapTest : public SupermarketBasketTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(BasketTapTest, OnlyADoubleTapOnAFullBasketIsTaken) {
    const auto& c = GetParam();
    // Stands in for whatever lies under the basket and counts the taps that get through. It is
    // transparent, so it is marked as hit-testable explicitly, and it returns true to end the tap
    // there.
    auto backstop = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    backstop->setFillColor(engine::colors::transparent);
    backstop->setHitTestable(true);
    int reachedBackstop = 0;
    backstop->addTapListener([&](engine::TapEvent&) { return ++reachedBackstop, true; });
    backstop->toBack();
    auto basket = make();
    fill(c.itemsBefore);
    // Filling already scores each item, so only the difference from here on belongs to the
    // emptying.
    const std::size_t scoredBefore = scoredObjects.size();

    // Clicks in a row arrive as taps counting 1, 2, 3: the basket takes one of them at most and every
    // other one falls through to what lies beneath, the first click of a double tap included.
    tap(posX, posY, c.taps);
    // A double tap on a full basket leaves 2 - 1 = 1 for the backstop and a triple tap 3 - 1 = 2,
    // since the third click is no longer a double tap. A basket that is not full lets both clicks
    // through.
    EXPECT_EQ(reachedBackstop, c.taps - (c.consumed ? 1 : 0));
    EXPECT_EQ(basket->isBasketAnimating(), c.consumed);
    EXPECT_EQ(linesEqualTo("Supermarket basket was double-tapped"), c.consumed ? 1 : 0);
    // Moving down and back up takes 250 ms each, so 600 ms see the whole emptying through.
    advance(600);
    EXPECT_EQ(scoredObjects.size() - scoredBefore, c.consumed ? 1u : 0u);
    EXPECT_EQ(basket->isBasketFull(), c.itemsBefore >= 10 && !c.consumed);
}

INSTANTIATE_TEST_SUITE_P(Taps, BasketTapTest,
                         ::testing::Values(TapCase{"SingleOnFull", 10, 1, false},
                                           TapCase{"DoubleOnNearlyFull", 9, 2, false},
                                           TapCase{"DoubleOnEmpty", 0, 2, false},
                                           TapCase{"DoubleOnFull", 10, 2, true},
                                           TapCase{"TripleOnFull", 10, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SupermarketBasketTest, EmptyingMovesDownScoresTheBasketOnceAndMovesBackUp) {
    auto basket = make();
    fill(10);
    scoredObjects.clear();
    auto contents = basket->contents();
    // Stays empty until the callback runs, so the later check tells a callback that never came
    // from one that came at the wrong height.
    std::optional<float> yAtScore;
    onScore = [&](const std::shared_ptr<engine::DisplayObject>&) {
        // At the bottom the animating flag is cleared first, then the callback runs, and only then
        // are the full flag, the count and the contents reset. Code in the callback can therefore
        // still see a full basket with its contents.
        yAtScore = basket->picture()->y();
        EXPECT_FALSE(basket->isBasketAnimating());
        EXPECT_TRUE(basket->isBasketFull()) << "cleared only after the callback";
    };
    tap(posX, posY, 2);
    EXPECT_FALSE(basket->doubleTapHint()->isVisible());

    advance(125);
    // Half of the 250 ms covers half of the 100 units. The tolerance is the distance moved in one
    // frame, 100 x 16.67 / 250 = 6.67 units.
    EXPECT_NEAR(basket->picture()->y(), posY + 50, 100 * frameMs / 250 + 0.01) << "linear";
    EXPECT_NEAR(contents->y(), basket->picture()->y(), 0.01) << "the contents go down with the basket";
    // Aimed at the picture's current height, so that it does hit the basket. It must be ignored: a
    // restarted move would score late or twice, which the single score and the single console line
    // rule out.
    tap(posX, basket->picture()->y(), 2); // a second double tap during the move
    EXPECT_TRUE(scoredObjects.empty());

    // The extra frame carries the time past 250 ms, so the move down has ended and the way back
    // has begun when the checks run.
    advance(125 + frameMs);
    ASSERT_EQ(scoredObjects.size(), 1u);
    EXPECT_EQ(scoredObjects[0], basket->picture());
    EXPECT_EQ(scoredObjects[0]->myName(), "shoppingBasket");
    ASSERT_TRUE(yAtScore);
    EXPECT_NEAR(*yAtScore, posY + 100, 0.01);
    EXPECT_FLOAT_EQ(basket->picture()->x(), posX);
    EXPECT_LT(basket->picture()->y(), posY + 100) << "already on its way back up";
    EXPECT_FALSE(basket->isBasketFull());
    EXPECT_FALSE(basket->isBasketAnimating());
    EXPECT_EQ(basket->basketItemCount(), 0);
    EXPECT_TRUE(contents->isRemoved());
    EXPECT_EQ(basket->contents(), nullptr);

    advance(250 + frameMs);
    EXPECT_NEAR(basket->picture()->y(), posY, 0.01);
    EXPECT_EQ(scoredObjects.size(), 1u);
    EXPECT_EQ(linesEqualTo("Supermarket basket was double-tapped"), 1);

    tap(posX, posY, 2);
    advance(600);
    EXPECT_EQ(scoredObjects.size(), 1u) << "an emptied basket must fill again first";
}

TEST_F(SupermarketBasketTest, ItemsDuringTheMoveDownScoreButTheCountRestartsWhenItEnds) {
    auto basket = make();
    fill(10);
    tap(posX, posY, 2);
    // Starts right on the sensor, so it is taken within the 250 ms of the move. From the default
    // height it would spend part of that time falling.
    dropIn(item(true, false, posY + 10));
    EXPECT_TRUE(basket->isBasketAnimating());
    EXPECT_EQ(basket->basketItemCount(), 11);
    EXPECT_EQ(scoredObjects.size(), 11u);
    advance(260);
    // The reset sets the count to zero whatever it was, so the item taken during the move is not
    // carried over into the next filling, although it did score.
    EXPECT_EQ(basket->basketItemCount(), 0);
    EXPECT_EQ(scoredObjects.back(), basket->picture());

    dropIn(item(true, false, posY + 10)); // on the way back up
    EXPECT_EQ(basket->basketItemCount(), 1);
    // Ten items to fill, one on the way down, the basket itself and one on the way up make 13.
    EXPECT_EQ(scoredObjects.size(), 13u);
}

TEST_F(SupermarketBasketTest, ANewBasketAfterOneRemovedFullOrEmptyingStartsEmpty) {
    // The two rounds remove the old basket in its two delicate states: full and waiting, and 100
    // ms into a move of 250 ms.
    for (bool duringEmptying : {false, true}) {
        SCOPED_TRACE(duringEmptying ? "removed during the move down" : "removed full");
        auto old = make();
        fill(10);
        if (duringEmptying) {
            tap(posX, posY, 2);
            advance(100);
        }
        old->removeSelf();
        // Cleared after the removal, so anything recorded from here on comes from the new basket
        // or from a move that outlived the old one.
        scoredObjects.clear();

        auto basket = make();
        EXPECT_EQ(basket->basketItemCount(), 0);
        EXPECT_FALSE(basket->isBasketFull());
        EXPECT_FALSE(basket->isBasketAnimating());
        EXPECT_FALSE(basket->doubleTapHint()->isVisible());
        EXPECT_EQ(basket->contents(), nullptr);
        tap(posX, posY, 2);
        // Longer than the rest of the old move, so a completion that the removal failed to cancel
        // would show up as a score.
        advance(600);
        EXPECT_TRUE(scoredObjects.empty()) << "neither basket scores an emptying";
        EXPECT_FALSE(basket->isBasketAnimating());
        basket->removeSelf();
    }
}

TEST_F(SupermarketBasketTest, RemovalPrintsFinalizingWithTheGroupAndLeavesTheEmitters) {
    auto basket = make();
    auto other = make();
    basket->removeSelf();
    other->removeSelf();
    std::vector<std::string> finalizing;
    for (const auto& line : consoleLines())
        if (line.rfind("Finalizing: ", 0) == 0) finalizing.push_back(line);
    ASSERT_EQ(finalizing.size(), 2u);
    EXPECT_GT(finalizing[0].size(), std::string("Finalizing: ").size()) << "the group is named";
    EXPECT_NE(finalizing[0], finalizing[1]) << "each basket names itself";
    // Two baskets with two emitters each. All four stay after the removals because they hang in
    // the shared group, so bursts that are under way can finish.
    EXPECT_EQ(m_emitters->numChildren(), 4u);
    EXPECT_FALSE(basket->glowEmitter()->isRemoved());
}

TEST_F(SupermarketBasketTest, ScreenshotWithABurst) {
    auto backdrop = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    backdrop->setFillColor({0.96f, 0.92f, 0.87f, 1});
    backdrop->toBack();
    auto basket = make();
    fill(10);
    // Outlasts the 1200 ms glow and the shake of the tenth item, so the picture shows a single
    // fresh burst from the eleventh.
    advance(1300);
    dropIn(item(true));
    // At 120 ms the coins are still fading in, which takes 200 ms, and are well within their life
    // of 400 ms.
    advance(120);
    auto levelBasket = SupermarketBasket::create({.posX = 140,
                                                  .posY = 200,
                                                  .width = 130,
                                                  .height = 110,
                                                  .scoreCallback = [](const auto&) {},
                                                  .removeLifeCallback = [] {},
                                                  .emitterGroup = m_emitters.get()});
    engine::stage()->insert(levelBasket);
    // The check covers only whether the image could be saved; what it shows is left to the eye.
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / "supermarket-basket.png"));
}

} // namespace
