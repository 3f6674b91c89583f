#pragma once

#include "engine/display.hpp"
#include "engine/scene.hpp"
#include "scene/navigation.hpp"

#include <memory>

namespace credits {

inline constexpr const char* sceneName = navigation::creditsScene;

// The receipt's size in content units and the time of its slide, each way.
inline constexpr float receiptWidth = 300;
// The receipt leaves this much of the visible height free: half above it, half below.
inline constexpr float receiptMargin = 50;
inline constexpr double slideTime = 1500; // ms

// The credits over the menu: the game's version and a receipt that carries the credits and slides up
// into view with the sound of a cash drawer. A touch anywhere closes it. Opened as a modal overlay; it
// takes no parameters.
class CreditsScene final : public engine::Scene {
public:
    // receiptHeight: the receipt's height in content units, fixed when the scene is registered.
    explicit CreditsScene(float receiptHeight) : m_receiptHeight(receiptHeight) {}

    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    void hide(engine::SceneEvent& event) override;

private:
    float m_receiptHeight;
    // Where the receipt waits below the visible area, and where it rests once shown.
    float m_receiptHiddenY = 0, m_receiptShownY = 0;
    std::shared_ptr<engine::Image> m_receipt;
};

// Registers "scene/credits/credits". The receipt's height follows the visible area as it is now:
// its full height less the margin.
void registerScene();

} // namespace credits
