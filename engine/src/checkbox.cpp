/*
 * A switch made of two images, of which one is visible at a time, flipped when a touch begins on
 * it. create() builds the images and registers onTouch(), which changes the state through
 * setState() and reports the new value.
 */
#include "engine/checkbox.hpp"

#include "engine/input.hpp"
#include "engine/weak-bind.hpp"

#include <stdexcept>

namespace engine {

std::shared_ptr<Checkbox> Checkbox::create(Group* parent, const CheckboxOptions& options) {
    if (!options.sheet) throw std::invalid_argument("Checkbox needs an image sheet");
    std::shared_ptr<Checkbox> box(new Checkbox());
    box->setPosition(options.x, options.y);
    box->m_offImage = Image::create(box.get(), options.sheet, options.frameOff);
    box->m_onImage = Image::create(box.get(), options.sheet, options.frameOn);
    for (const auto& image : {box->m_offImage, box->m_onImage}) {
        // A size of zero or less leaves the image as created.
        if (options.width > 0) image->setWidth(options.width);
        if (options.height > 0) image->setHeight(options.height);
    }
    box->m_onPress = options.onPress;
    // Needs both images to exist; onPress is not called for this initial state.
    box->setState(options.initialSwitchState);
    box->addTouchListener(weakBind(box, &Checkbox::onTouch));
    if (parent) parent->insert(box);
    return box;
}

void Checkbox::setState(bool on) {
    m_on = on;
    m_onImage->setVisible(on);
    m_offImage->setVisible(!on);
}

bool Checkbox::onTouch(const TouchEvent& event) {
    // Later phases of a press reach the switch through the focus; others pass by.
    if (event.phase != TouchPhase::began) return false;
    input().setFocus(shared_from_this(), event.id);
    setState(!m_on);
    // Called last, so the callback already sees the new state.
    if (m_onPress) m_onPress(m_on);
    return true;
}

} // namespace engine
