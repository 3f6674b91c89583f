#pragma once

#include "engine/display.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The indicator types startTimer understands. The double-score one differs from the carousel's
// "doubleScore" on purpose; callers pass these values.
struct BonusIndicatorTypes {
    std::string_view doubleScore = "doublesScore";
    std::string_view frenzy = "frenzy";
    std::string_view speedUp = "speedUp";
    std::string_view slowDown = "slowDown";
    std::string_view additionalLife = "additionalLife";
};

// Bonus times in ms. speed serves both speed-up and slow-down; additionalLife is only how long the
// extra-life indicator shows, the life itself stays.
struct BonusDurations {
    int doubleScore = 10000;
    int frenzy = 8000;
    int speed = 8000;
    int additionalLife = 1000;
};

struct BonusManagerParams {
    float posX = 0, posY = 0;              // where the indicators are centred
    float imageWidth = 0, imageHeight = 0; // size of each indicator
};

// What startTimer needs; a missing field is refused.
struct BonusTimerParams {
    std::optional<std::string> type;     // one of bonusTypes; any other value shows no indicator
    std::optional<int> timer;            // ms until the bonus ends
    std::function<void()> resetCallback; // undoes the bonus when the time is up
};

// Five breathing indicator pictures stacked on the group's origin, all hidden but the one of the running
// bonus. The caller inserts the manager.
class BonusManager final : public engine::Group {
public:
    static constexpr BonusIndicatorTypes bonusTypes{};
    static constexpr BonusDurations bonusDurations{};

    static std::shared_ptr<BonusManager> create(const BonusManagerParams& params);

    // Throws std::invalid_argument "Invalid params" when type, timer or resetCallback is missing; nothing
    // is shown then. Otherwise shows only the indicator of `type` and starts a one-shot timer that nobody
    // can cancel or pause: it runs in real game time through pauses and past the manager's removal, then
    // hides the five indicators (if the manager is still there) and calls resetCallback.
    void startTimer(const BonusTimerParams& params);

    // In the order double score, frenzy, slow-down, speed-up, extra life; each named by its type.
    const std::vector<std::shared_ptr<engine::Image>>& indicatorImages() const { return m_indicatorImages; }

private:
    BonusManager() = default;
    void hideIndicators();

    std::vector<std::shared_ptr<engine::Image>> m_indicatorImages;
};
