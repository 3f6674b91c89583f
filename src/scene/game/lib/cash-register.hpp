#pragma once

#include "engine/display.hpp"
#include "scene/game/lib/numpad.hpp"

#include <array>
#include <functional>
#include <memory>
#include <string>

struct CashRegisterParams {
    float x = 0, y = 0;          // centre of the device picture, content coordinates
    float width = 0, height = 0; // size of the device picture
    float textFieldHeight = 0;
    std::string textFont;
    float textSize = 0;
    // Required. Called with the digits typed so far, and with "" whenever the entry is cleared.
    std::function<void(const std::string& enteredNumber)> enteredNumberCallback;
};

// The device on which the player types a barcode: one of three device pictures, drawn at random when
// it is built, a text field showing the entry and a numpad it owns. The picture's number is the game's
// barcode set, and the picture shows that set's codes. Built at the origin of the group it is later
// inserted into; all positions are in that group's coordinates.
class CashRegister final : public engine::Group {
public:
    static constexpr std::array<const char*, 3> deviceImages = {
        "scene/game/img/numpad_device_1.png",
        "scene/game/img/numpad_device_2.png",
        "scene/game/img/numpad_device_3.png",
    };
    // How long a wrong entry stays on the field, ms.
    static constexpr double wrongInputTime = 250;

    // Picks the picture with a Mersenne twister seeded with the device time in whole seconds and
    // prints "random image ID: <n>". Throws std::invalid_argument "No enteredNumberCallback function
    // listed" before anything is built when the callback is empty.
    static std::shared_ptr<CashRegister> create(const CashRegisterParams& params);

    // The picture number, 1 to 3, of the register built last in this runtime: the number belongs to the
    // module, since there is one register at a time.
    int getId() const;

    // Plays the wrong-barcode sound and shows the translated "WrongInput" in red; wrongInputTime later
    // the field is emptied and white again, the numpad cleared and the callback told "". Digits typed
    // meanwhile show in red and are dropped with it. A register removed before then does nothing more.
    void wrongInput();
    // Empties the field and the numpad's entry and calls the callback with "", also when nothing was
    // typed. Leaves the field's colour as it is.
    void clear();

    const std::shared_ptr<engine::Image>& deviceImage() const { return m_deviceImage; }
    const std::shared_ptr<engine::Text>& textField() const { return m_textField; }
    const std::shared_ptr<Numpad>& numpad() const { return m_numpad; }

private:
    CashRegister() = default;
    void onDigitsChanged(const std::string& enteredDigits);

    std::shared_ptr<engine::Image> m_deviceImage;
    std::shared_ptr<engine::Text> m_textField;
    std::shared_ptr<Numpad> m_numpad;
    std::function<void(const std::string&)> m_enteredNumberCallback;
};
