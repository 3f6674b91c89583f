#pragma once

#include "engine/display.hpp"

#include <array>
#include <functional>
#include <memory>

// All three are required; the play screen gives them.
struct CountdownParams {
    float posX = 0, posY = 0; // where every picture is centred, in the receiving group
    double delay = 0;         // ms between two steps
};

// The pictures 3, 2, 1 and GO, shown one after another at one point, then a callback. The caller
// places the group.
class Countdown final : public engine::Group {
public:
    // Bottom to top; each is hidden until a step shows it.
    static constexpr std::array<const char*, 4> pictureFiles = {
        "scene/game/img/countdown_1.png",
        "scene/game/img/countdown_2.png",
        "scene/game/img/countdown_3.png",
        "scene/game/img/countdown_go.png",
    };

    static std::shared_ptr<Countdown> create(const CountdownParams& params);

    // Shows 3 at once, then 2, 1 and GO each `delay` ms after the one before; `delay` ms after GO
    // nothing is shown and finishedCallback runs, with no arguments, exactly once. Every call runs its
    // own sequence on its own timer, which nothing pauses or cancels, the group's removal included,
    // so the caller must still be there when the callback comes. Throws std::invalid_argument "No
    // finishedCallback function listed" when finishedCallback is empty.
    void show(std::function<void()> finishedCallback);

private:
    Countdown() = default;
    void step(int counter, const std::function<void()>& finishedCallback);

    double m_delay = 0;
    std::shared_ptr<engine::Image> m_one, m_two, m_three, m_go;
};
