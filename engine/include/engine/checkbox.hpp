#pragma once

#include "engine/display.hpp"

#include <functional>
#include <memory>

namespace engine {

struct CheckboxOptions {
    float x = 0, y = 0; // centre, in the parent's coordinates
    // Drawn at this size; 0 takes the frame's own size.
    float width = 0, height = 0;
    std::shared_ptr<ImageSheet> sheet;
    int frameOn = 1, frameOff = 2; // frames of the sheet, from 1
    bool initialSwitchState = false;
    // Runs when the player presses the switch, after its state has flipped; told the new state.
    std::function<void(bool isOn)> onPress;
};

// An on/off switch in checkbox style: one of two frames of an image sheet shows its state. A touch
// that begins on it flips the state and calls onPress. It takes touches only, so taps go on to the
// objects beneath.
class Checkbox : public Group {
public:
    // parent may be null; the caller then inserts the switch itself.
    static std::shared_ptr<Checkbox> create(Group* parent, const CheckboxOptions& options);

    bool isOn() const { return m_on; }
    // Shows the given state without calling onPress.
    void setState(bool on);

protected:
    Checkbox() = default;

private:
    bool onTouch(const TouchEvent& event);

    std::shared_ptr<Image> m_onImage, m_offImage;
    std::function<void(bool)> m_onPress;
    bool m_on = false;
};

} // namespace engine
