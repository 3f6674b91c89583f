#pragma once

#include "engine/display.hpp"
#include "engine/timer.hpp"
#include "engine/transition.hpp"
#include "engine/utility-kit.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The bonus types the carousel's callback receives.
struct BonusCarouselTypes {
    std::string_view doubleScore = "doubleScore";
    std::string_view frenzy = "frenzy";
    std::string_view extraLife = "additionalLife";
    std::string_view speedUp = "speedUp";
    std::string_view slowDown = "slowDown";
};

struct BonusPicture {
    std::string image; // resource path
    std::string bonusType;
};

struct BonusCarouselParams {
    int rotationTime = 300;    // ms between two steps of the rolling
    float imageWidth = 0;      // required: width of a picture at full size, content units
    float imageHeight = 250;   // height of a picture at full size
    float verticalOffset = 70; // distance of the top and bottom slots from the centre slot
    std::function<void(const std::string& bonusType)>
        callback;               // required; called once, 1000 ms after the stop
    bool showBonusLife = false; // whether the extra-life picture takes part
};

// Shuffles the list in place (Fisher-Yates) with a new twister seeded from the device clock in whole
// seconds. Throws std::invalid_argument "shuffleTable() expected a table, got nil" for no list.
void shuffleTable(std::vector<BonusPicture>* list);

// The bonus pictures roll downward through a top, a centre and a bottom slot, drawn as the face of a
// drum (the outer slots as trapezoids, by corner offsets); after 2000-2500 ms or at a tap the picture in
// the centre wins. Positions are content coordinates: the caller inserts the carousel into a layer at
// the content origin. Its timers do not follow the game's pause.
class BonusCarousel final : public engine::Group {
public:
    enum class Slot { centre, top, bottom, firstHidden, secondHidden };

    struct Picture {
        std::shared_ptr<engine::Image> image;
        std::string bonusType;
        Slot slot = Slot::firstHidden;
    };

    static constexpr BonusCarouselTypes bonusTypes{};
    // Shared by every carousel of the app run; each new carousel shuffles it in place, so its order is
    // the one the last carousel left.
    static std::vector<BonusPicture>& bonusPictures();
    static const BonusPicture& lifePicture();

    // Throws std::invalid_argument "No bonus carousel params available" without a callback. The
    // pictures show in their starting slots at once; nothing moves until start.
    static std::shared_ptr<BonusCarousel> create(const BonusCarouselParams& params);

    // Shows every picture, steps the rolling every rotationTime ms and stops it after a time drawn
    // from 2000 to 2500 ms.
    void start();
    // Only the first stop while rolling counts: the centre picture pops, the others hide, and 1000 ms
    // later the callback gets its type (or debugSettings.testBonusMode when set).
    void stop();
    void show(bool visible);

    bool isRolling() const { return m_rotationTimer.valid(); }
    // In list order: the shuffled pictures, then the life picture when it takes part.
    const std::vector<Picture>& pictures() const { return m_pictures; }

private:
    explicit BonusCarousel(const BonusCarouselParams& params);
    void rotateCarousel();
    void advanceSlot(std::size_t index);
    void placeInTop(std::size_t index);
    void moveOffsets(std::size_t index, const engine::PathOffsets& to, double time);
    void selectCenterBonus();
    void cleanUp();

    BonusCarouselParams m_params;
    float m_centreX, m_centreY;
    std::vector<Picture> m_pictures;
    // One per picture: the running move of its corner offsets, held with every other transition.
    std::vector<engine::TransitionHandle> m_offsetMoves;
    engine::MersenneTwister m_random;
    engine::TimerHandle m_rotationTimer;
    engine::TimerHandle m_stopTimer;
    engine::TimerHandle m_selectionTimer;
};
