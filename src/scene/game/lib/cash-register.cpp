/*
 * Builds the barcode entry device and keeps its three parts in step: the numpad collects digits,
 * the text field shows them and the callback passes them to the game. Typing flows from the numpad
 * through onDigitsChanged to the other two. Clearing goes the other way, emptying field and numpad
 * before the callback hears the empty string.
 */
#include "scene/game/lib/cash-register.hpp"

#include "engine/console.hpp"
#include "engine/module-state.hpp"
#include "engine/timer.hpp"
#include "engine/utility-kit.hpp"
#include "engine/weak-bind.hpp"
#include "scene/sfx.hpp"
#include "scene/translations.hpp"

#include <stdexcept>

namespace {

// The picture number of the register built last in the runtime: it belongs to the module, since one
// register exists at a time.
struct RegisterNumber {
    int imageId = 1;
};

// Where the text field's box and the numpad's top-left key lie from the picture's centre.
constexpr float textFieldOffsetX = 205, textFieldOffsetY = -80;
constexpr float numpadOffsetX = 5, numpadOffsetY = -30;

} // namespace

std::shared_ptr<CashRegister> CashRegister::create(const CashRegisterParams& params) {
    if (!params.enteredNumberCallback)
        throw std::invalid_argument("No enteredNumberCallback function listed");

    auto generator = engine::clockSeededTwister();
    // Numbers start at 1 while the array starts at 0, hence the subtraction when the picture is
    // chosen: number 2 takes index 1, numpad_device_2.png.
    const int imageId = generator.randomInt(1, static_cast<int>(deviceImages.size()));
    engine::print("random image ID: ", imageId);
    engine::moduleState<RegisterNumber>().imageId = imageId;

    std::shared_ptr<CashRegister> reg(new CashRegister());
    reg->m_enteredNumberCallback = params.enteredNumberCallback;
    reg->m_deviceImage = engine::Image::create(reg.get(), deviceImages[static_cast<std::size_t>(imageId - 1)],
                                               params.width, params.height);
    reg->m_deviceImage->setPosition(params.x, params.y);

    // A box as wide as the picture; the text starts at its left edge and hangs from its top.
    reg->m_textField = engine::Text::create(reg.get(), {.text = "",
                                                        .width = params.width,
                                                        .font = params.textFont,
                                                        .fontSize = params.textSize,
                                                        .align = engine::TextAlign::left});
    // The anchor makes y the top of the text, so half the field height is taken off below. With
    // params.y 300 and a height of 40, the text starts at 300 - 80 - 20 = 200.
    reg->m_textField->setAnchor(0.5f, 0);
    reg->m_textField->setPosition(params.x + textFieldOffsetX,
                                  params.y + textFieldOffsetY - params.textFieldHeight / 2);
    reg->m_textField->setFillColor(engine::colors::white);

    reg->m_numpad = Numpad::create({.x = params.x + numpadOffsetX,
                                    .y = params.y + numpadOffsetY,
                                    .width = 200,
                                    .height = 200,
                                    .buttonWidth = 50,
                                    .buttonHeight = 30,
                                    .buttonOffset = 5,
                                    .maxLength = 3,
                                    .returnHandler = engine::weakBind(reg, &CashRegister::onDigitsChanged)});
    reg->insert(reg->m_numpad);
    return reg;
}

// The number is read from the module state, not from this object, so an older register would
// answer with the number of a newer one.
int CashRegister::getId() const {
    return engine::moduleState<RegisterNumber>().imageId;
}

void CashRegister::onDigitsChanged(const std::string& enteredDigits) {
    m_textField->setText(enteredDigits);
    m_enteredNumberCallback(enteredDigits);
}

void CashRegister::wrongInput() {
    sfx::playSound(sfx::soundTable().wrongBarcodeSound);
    m_textField->setText(translations::get("WrongInput"));
    m_textField->setFillColor(engine::colors::red);

    // The delayed call must not assume the register still exists. The weak pointer covers
    // destruction, and isRemoved covers a register that was removed but is still held somewhere.
    std::weak_ptr<CashRegister> self = std::static_pointer_cast<CashRegister>(shared_from_this());
    engine::timers().performWithDelay(wrongInputTime, [self] {
        auto owner = self.lock();
        if (!owner || owner->isRemoved()) return;
        owner->m_textField->setText("");
        owner->m_textField->setFillColor(engine::colors::white);
        // The numpad keeps an entry of its own. Emptying only the text field would leave the
        // rejected digits in front of the next key typed.
        owner->m_numpad->clear();
        owner->m_enteredNumberCallback("");
    });
}

void CashRegister::clear() {
    m_textField->setText("");
    m_numpad->clear();
    // The callback comes last, so the field and the numpad are already empty if the game reacts by
    // using the register at once.
    m_enteredNumberCallback("");
}
