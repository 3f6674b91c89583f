#pragma once

#include "engine/display.hpp"
#include "engine/input.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct NumpadParams {
    float x = 0, y = 0;          // centre of the top-left key (7), in the receiving group's coordinates
    float width = 0, height = 0; // accepted for symmetry with the other objects; the keys decide the size
    float buttonWidth = 50, buttonHeight = 30;
    float buttonOffset = 5;    // gap between two keys, across and down
    std::size_t maxLength = 3; // most digits of one entry
    // Required. Called with the digits typed so far after each digit that is taken.
    std::function<void(const std::string& enteredDigits)> returnHandler;
};

// Ten key pictures in the rows 7 8 9, 4 5 6, 1 2 3 and a wide 0 under the middle column. A key types
// its digit when a touch that began on it ends (wherever the finger is lifted), or at every move, end
// or cancel of a touch that reaches it without having begun on a key. Every touch event a key receives
// plays the key sound.
class Numpad final : public engine::Group {
public:
    static constexpr std::size_t keyCount = 10;

    // Throws std::invalid_argument "No callback function listed" when returnHandler is empty.
    static std::shared_ptr<Numpad> create(const NumpadParams& params);

    // Empties the entry; calls nothing.
    void clear() { m_enteredDigits.clear(); }

    // The digits typed so far, as text: leading zeros count ("043" is not "43").
    const std::string& enteredDigits() const { return m_enteredDigits; }

    // Keys in layout order (7 8 9 4 5 6 1 2 3 0).
    const std::shared_ptr<engine::Image>& key(std::size_t index) const { return m_keys.at(index).image; }
    int digit(std::size_t index) const { return m_keys.at(index).digit; }
    bool isFocused(std::size_t index) const { return m_keys.at(index).isFocused; }

private:
    struct Key {
        std::shared_ptr<engine::Image> image;
        int digit = 0;
        bool isFocused = false;
    };

    Numpad() = default;
    bool onButtonTouch(Key& key, const engine::TouchEvent& event);
    void typeDigit(int digit);

    std::array<Key, keyCount> m_keys;
    std::string m_enteredDigits;
    std::size_t m_maxLength = 3;
    std::function<void(const std::string&)> m_returnHandler;
};
