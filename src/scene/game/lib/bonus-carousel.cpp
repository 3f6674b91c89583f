/*
 * Turns a ring of bonus pictures past a centre position and reports the one that stands there when
 * it stops. After start, a repeating timer moves each picture one slot on, until the stop timer or
 * a tap calls stop, whichever comes first. The winner is then highlighted, and its bonus type goes
 * to the callback after a delay. The slots are the real state and change at once, while the
 * transitions only let the images catch up.
 */
#include "scene/game/lib/bonus-carousel.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/runtime.hpp"
#include "engine/transition.hpp"
#include "engine/weak-bind.hpp"
#include "scene/vfx.hpp"

#include <stdexcept>
#include <utility>

namespace {

constexpr float outerSlotScale = 0.75f;
// With a rotation time of 200 ms, for example, this range lets the ring turn about 10 to 12 steps.
constexpr int shortestStopTime = 2000, longestStopTime = 2500; // ms after start
constexpr double selectionDelay = 1000;                        // ms from the stop to the callback
constexpr float winnerImpactStrength = 0.25f;                  // the impact effect's usual strength
constexpr double winnerImpactTime = 1000;                      // ms

// Corner order of PathOffsets: 1 top left, 2 bottom left, 3 bottom right, 4 top right.
constexpr engine::PathOffsets centreOffsets{};
// The offsets bend the flat pictures into trapezoids, as if they lay on a drum. Here the top edge
// loses 30 at each end and the lower edge 10, so the picture narrows upwards; the bottom offsets
// mirror the signs and widen the top edge instead.
constexpr engine::PathOffsets topOffsets{.x1 = 30, .x2 = 10, .x3 = -10, .x4 = -30};
constexpr engine::PathOffsets bottomOffsets{.x1 = -30, .x2 = -10, .x3 = 10, .x4 = 30};

} // namespace

// A Fisher-Yates shuffle: it walks from the last entry to the second and swaps each with one drawn
// from positions 1 to i. Four entries take three swaps, and a list of one or none stays as it is.
// Positions count from 1, hence the subtraction at each index.
void shuffleTable(std::vector<BonusPicture>* list) {
    if (!list) throw std::invalid_argument("shuffleTable() expected a table, got nil");
    auto random = engine::clockSeededTwister();
    for (int i = static_cast<int>(list->size()); i >= 2; --i) {
        const int j = random.randomInt(1, i);
        std::swap((*list)[static_cast<std::size_t>(i - 1)], (*list)[static_cast<std::size_t>(j - 1)]);
    }
}

// One list is shared by all carousels and handed out for changing, so each shuffle starts from the
// order the previous one left.
std::vector<BonusPicture>& BonusCarousel::bonusPictures() {
    static std::vector<BonusPicture> pictures = {
        {"scene/game/img/bonus_doubleScore.png", std::string(bonusTypes.doubleScore)},
        {"scene/game/img/bonus_frenzy.png", std::string(bonusTypes.frenzy)},
        {"scene/game/img/bonus_slowDown.png", std::string(bonusTypes.slowDown)},
        {"scene/game/img/bonus_speedUp.png", std::string(bonusTypes.speedUp)},
    };
    return pictures;
}

const BonusPicture& BonusCarousel::lifePicture() {
    static const BonusPicture picture{"scene/game/img/bonus_life.png", std::string(bonusTypes.extraLife)};
    return picture;
}

BonusCarousel::BonusCarousel(const BonusCarouselParams& params)
    : m_params(params), m_centreX(engine::display().contentWidth() / 2),
      m_centreY(engine::display().contentHeight() / 2), m_random(engine::clockSeededTwister()) {}

std::shared_ptr<BonusCarousel> BonusCarousel::create(const BonusCarouselParams& params) {
    if (!params.callback) throw std::invalid_argument("No bonus carousel params available");
    std::shared_ptr<BonusCarousel> carousel(new BonusCarousel(params));

    auto& shared = bonusPictures();
    shuffleTable(&shared);
    // Working on a copy keeps the life picture out of the shared list; added there, it would pile
    // up with each carousel that shows it.
    std::vector<BonusPicture> entries = shared;
    if (params.showBonusLife) {
        engine::print("Bonus Carousel WITH bonus life");
        entries.push_back(lifePicture());
    }

    // Slots are given out by index, so there can be at most five entries. The life picture is
    // added after the shuffle and thus takes the fifth, starting hidden, two steps away from the
    // top slot.
    constexpr Slot startingSlots[] = {Slot::centre, Slot::top, Slot::bottom, Slot::firstHidden,
                                      Slot::secondHidden};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto image =
            engine::Image::create(carousel.get(), entries[i].image, params.imageWidth, params.imageHeight);
        image->setMyName(entries[i].bonusType);
        if (entries[i].bonusType == bonusTypes.speedUp) image->setFillColor(engine::colors::red);
        const Slot slot = startingSlots[i];
        switch (slot) {
        case Slot::centre:
            image->setPosition(carousel->m_centreX, carousel->m_centreY);
            break;
        case Slot::top:
            image->setPosition(carousel->m_centreX, carousel->m_centreY - params.verticalOffset);
            image->pathOffsets() = topOffsets;
            break;
        case Slot::bottom:
            image->setPosition(carousel->m_centreX, carousel->m_centreY + params.verticalOffset);
            image->pathOffsets() = bottomOffsets;
            break;
        case Slot::firstHidden:
        case Slot::secondHidden:
            // The position of a hidden picture does not matter, because placeInTop sets it before
            // the picture fades in.
            image->setPosition(0, 0);
            image->setAlpha(0);
            break;
        }
        carousel->m_pictures.push_back({image, entries[i].bonusType, slot});
    }
    // One handle per picture, under the same index, so that moveOffsets can replace a picture's
    // running offset move.
    carousel->m_offsetMoves.resize(carousel->m_pictures.size());

    auto self = std::weak_ptr<BonusCarousel>(carousel);
    // Returning true marks the tap as handled. A tap before start has no effect, since stop finds
    // no rotation timer.
    carousel->addTapListener([self](engine::TapEvent&) {
        if (auto it = self.lock()) it->stop();
        return true;
    });
    carousel->addCleanup(engine::weakBind(carousel, &BonusCarousel::cleanUp));
    return carousel;
}

void BonusCarousel::start() {
    show(true);
    m_rotationTimer = engine::timers().performWithDelay(
        m_params.rotationTime, engine::weakBind(this, &BonusCarousel::rotateCarousel), 0);
    m_stopTimer = engine::timers().performWithDelay(m_random.randomInt(shortestStopTime, longestStopTime),
                                                    engine::weakBind(this, &BonusCarousel::stop));
}

// The rotation timer's handle doubles as the running flag. Clearing it makes a second call return
// at once, so when a tap comes first, the stop timer firing later cannot choose a bonus again.
void BonusCarousel::stop() {
    if (!m_rotationTimer.valid()) return;
    engine::timers().cancel(m_rotationTimer);
    m_rotationTimer = {};
    selectCenterBonus();
}

void BonusCarousel::show(bool visible) {
    for (auto& picture : m_pictures)
        picture.image->setVisible(visible);
}

// All pictures advance in the same tick, so no two ever share a slot and exactly one of them is in
// the centre.
void BonusCarousel::rotateCarousel() {
    for (std::size_t i = 0; i < m_pictures.size(); ++i)
        advanceSlot(i);
}

// The slot changes before the move is animated. If the carousel stops halfway through a move, the
// winner is the picture on its way into the centre, not the one leaving it.
void BonusCarousel::advanceSlot(std::size_t index) {
    Picture& picture = m_pictures[index];
    const auto& image = picture.image;
    const double time = m_params.rotationTime;
    const float smallWidth = m_params.imageWidth * outerSlotScale;
    const float smallHeight = m_params.imageHeight * outerSlotScale;
    switch (picture.slot) {
    case Slot::top:
        picture.slot = Slot::centre;
        // Brought to the front so that it covers its smaller neighbours as it grows to full size.
        image->toFront();
        engine::transitions().to(image, {.x = m_centreX,
                                         .y = m_centreY,
                                         .width = m_params.imageWidth,
                                         .height = m_params.imageHeight,
                                         .time = time / 2});
        moveOffsets(index, centreOffsets, time / 2);
        break;
    case Slot::centre:
        picture.slot = Slot::bottom;
        engine::transitions().to(image, {.x = m_centreX,
                                         .y = m_centreY + m_params.verticalOffset,
                                         .width = smallWidth,
                                         .height = smallHeight,
                                         .time = time / 2});
        moveOffsets(index, bottomOffsets, time / 2);
        break;
    case Slot::bottom:
        picture.slot = Slot::firstHidden;
        engine::transitions().to(image, {.alpha = 0, .time = time / 4});
        break;
    case Slot::firstHidden:
        // Four pictures need a ring of four slots, so the second hidden one is skipped unless the
        // life picture makes a fifth. Otherwise the ring would have a gap, and on some ticks the
        // centre would be empty.
        if (m_params.showBonusLife) {
            picture.slot = Slot::secondHidden;
            break;
        }
        placeInTop(index);
        break;
    case Slot::secondHidden:
        placeInTop(index);
        break;
    }
}

void BonusCarousel::placeInTop(std::size_t index) {
    Picture& picture = m_pictures[index];
    picture.slot = Slot::top;
    // An offset move still running would overwrite the offsets set directly below.
    engine::transitions().cancel(m_offsetMoves[index]);
    picture.image->setPosition(m_centreX, m_centreY - m_params.verticalOffset);
    picture.image->setSize(m_params.imageWidth * outerSlotScale, m_params.imageHeight * outerSlotScale);
    picture.image->pathOffsets() = topOffsets;
    // The fade lasts a whole rotation step, so the picture is fully visible about when it sets off
    // for the centre.
    engine::transitions().to(picture.image, {.alpha = 1, .time = static_cast<double>(m_params.rotationTime)});
}

// Ends the picture's previous offset move first, so that two never pull at the same corners, and
// keeps the new handle for the next call and for cleanUp.
void BonusCarousel::moveOffsets(std::size_t index, const engine::PathOffsets& to, double time) {
    engine::transitions().cancel(m_offsetMoves[index]);
    m_offsetMoves[index] = engine::transitions().to(m_pictures[index].image, {.path = to, .time = time});
}

void BonusCarousel::selectCenterBonus() {
    const auto& testBonusMode = gameConfig().debugSettings.testBonusMode;
    for (auto& picture : m_pictures) {
        if (picture.slot != Slot::centre) {
            picture.image->setVisible(false);
            continue;
        }
        vfx::impact(picture.image, winnerImpactStrength, winnerImpactTime);
        // A test bonus set in the debug settings replaces the reported type, but the picture
        // highlighted is still the one in the centre.
        const std::string chosen = testBonusMode ? *testBonusMode : picture.bonusType;
        // The timer's function carries its own copies of the callback and the bonus type, so it
        // does not refer back to the carousel. It is set once, as a single picture holds the
        // centre slot.
        m_selectionTimer = engine::timers().performWithDelay(
            selectionDelay, [callback = m_params.callback, chosen] { callback(chosen); });
    }
}

// Removing the carousel within the selection delay also cancels the pending callback, so no bonus
// is delivered.
void BonusCarousel::cleanUp() {
    engine::timers().cancel(m_rotationTimer);
    engine::timers().cancel(m_stopTimer);
    engine::timers().cancel(m_selectionTimer);
    // With the handle cleared, a late call of stop returns early and cannot start a new selection
    // timer.
    m_rotationTimer = {};
    for (auto& move : m_offsetMoves) engine::transitions().cancel(move);
}
