/*
 * Lays out ten touchable keys and collects their digits into a short text entry. Each key's
 * listener finds the numpad and passes its key to onButtonTouch, which decides from the touch
 * phase and the key's focus whether the event types. typeDigit then extends or restarts the entry
 * and reports it to the handler.
 */
#include "scene/game/lib/numpad.hpp"

#include "scene/sfx.hpp"

#include <stdexcept>

namespace {

struct KeyLayout {
    int digit;
    const char* picture;
};

// The order sets the place on screen: create derives column and row from the index, and the last
// entry becomes the wide key.
constexpr KeyLayout keyLayout[Numpad::keyCount] = {
    {7, "scene/game/img/button7.png"}, {8, "scene/game/img/button8.png"}, {9, "scene/game/img/button9.png"},
    {4, "scene/game/img/button4.png"}, {5, "scene/game/img/button5.png"}, {6, "scene/game/img/button6.png"},
    {1, "scene/game/img/button1.png"}, {2, "scene/game/img/button2.png"}, {3, "scene/game/img/button3.png"},
    {0, "scene/game/img/button0.png"},
};

// The wide 0 sits this far right of the first column's centre plus one key width, whatever the gap.
constexpr float wideKeyShift = 5;

} // namespace

std::shared_ptr<Numpad> Numpad::create(const NumpadParams& params) {
    if (!params.returnHandler) throw std::invalid_argument("No callback function listed");

    std::shared_ptr<Numpad> numpad(new Numpad());
    numpad->m_maxLength = params.maxLength;
    numpad->m_returnHandler = params.returnHandler;

    const float stepX = params.buttonWidth + params.buttonOffset;
    const float stepY = params.buttonHeight + params.buttonOffset;
    // Weak because the numpad owns the images that hold the listeners; a shared pointer there
    // would keep it alive for ever.
    std::weak_ptr<Numpad> self = numpad;
    for (std::size_t index = 0; index < keyCount; ++index) {
        Key& key = numpad->m_keys[index];
        key.digit = keyLayout[index].digit;
        if (index < 9) {
            // Index 5, the 6, gives column 2 and row 1, so with the default sizes it sits 110
            // right of and 35 below the 7.
            const float column = static_cast<float>(index % 3), row = static_cast<float>(index / 3);
            key.image = engine::Image::create(numpad.get(), keyLayout[index].picture, params.buttonWidth,
                                              params.buttonHeight);
            key.image->setPosition(params.x + column * stepX, params.y + row * stepY);
        } else {
            key.image = engine::Image::create(numpad.get(), keyLayout[index].picture, 3 * params.buttonWidth,
                                              params.buttonHeight);
            key.image->setPosition(params.x + params.buttonWidth + wideKeyShift,
                                   params.y + 3 * params.buttonHeight + 3 * params.buttonOffset);
        }
        key.image->addTouchListener([self, index](engine::TouchEvent& event) {
            auto owner = self.lock();
            return owner && owner->onButtonTouch(owner->m_keys[index], event);
        });
    }
    return numpad;
}

bool Numpad::onButtonTouch(Key& key, const engine::TouchEvent& event) {
    sfx::playSound(sfx::soundTable().buttonPressedSound);
    switch (event.phase) {
    case engine::TouchPhase::began:
        engine::input().setFocus(key.image, event.id);
        key.isFocused = true;
        // Returning here skips typeDigit, so a press types nothing until the touch ends.
        return true;
    case engine::TouchPhase::moved:
        // A finger sliding after pressing a key must not type at each move; a move without focus
        // leaves the switch and does type.
        if (key.isFocused) return true;
        break;
    case engine::TouchPhase::ended:
    case engine::TouchPhase::cancelled:
        // Focus is released only by the key that took it. Either way the digit is typed below.
        if (key.isFocused) {
            engine::input().clearFocus(event.id);
            key.isFocused = false;
        }
        break;
    }
    typeDigit(key.digit);
    return true;
}

void Numpad::typeDigit(int digit) {
    // A full entry starts afresh: with maxLength 3, "043" followed by 7 becomes "7".
    if (m_enteredDigits.size() + 1 > m_maxLength) m_enteredDigits.clear();
    // Fails only when maxLength is 0; then no digit is taken and the handler is not called.
    if (m_enteredDigits.size() < m_maxLength) {
        m_enteredDigits += static_cast<char>('0' + digit);
        const std::string entry = m_enteredDigits; // the handler may clear the numpad while it runs
        m_returnHandler(entry);
    }
}
