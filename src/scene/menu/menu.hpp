#pragma once

#include "engine/display.hpp"
#include "engine/rate-prompt.hpp"
#include "engine/scene.hpp"
#include "scene/navigation.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace menu {

inline constexpr const char* sceneName = navigation::menuScene;

// Scene parameters the menu hands to its overlays.
// "musicChannel" (int) to mode selection: the menu's music channel; absent while the menu holds none.
inline constexpr const char* musicChannelParam = "musicChannel";
// "onMute" (MuteCallback) to the settings: called by the music switch after `musicOn` was stored.
inline constexpr const char* onMuteParam = "onMute";

// muted true: music was just switched off; false: it was just switched on.
using MuteCallback = std::function<void(bool muted)>;

// The first screen: title, play button and the exit, settings and info buttons over the background.
// It owns the background music of the screens around play (channel 1), shows the ad banner while it
// is shown and asks the rate prompt at every showing whether to prompt.
class MenuScene final : public engine::Scene, public std::enable_shared_from_this<MenuScene> {
public:
    // isTablet picks the title's width (450 instead of 500). ratePrompt may be empty: no prompt.
    MenuScene(bool isTablet, std::shared_ptr<engine::RatePrompt> ratePrompt)
        : m_isTablet(isTablet), m_ratePrompt(std::move(ratePrompt)) {}

    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    void hide(engine::SceneEvent& event) override;

    // The mute callback handed to the settings as "onMute".
    void onMute(bool muted);
    MuteCallback muteCallback();

    // The channel of the last start of the background music; nothing before the first start and
    // after a start that was refused. Stopping the music keeps it.
    std::optional<int> musicChannel() const { return m_musicChannel; }

private:
    void startMusic();
    void onPlayTapped();
    void onSettingsTapped();
    void onInfoTapped();
    void onExitTapped();

    bool m_isTablet;
    std::shared_ptr<engine::RatePrompt> m_ratePrompt;
    std::optional<int> m_musicChannel;
    std::shared_ptr<engine::Image> m_title;
};

// The rate prompt drawn as the game's other windows, with its wide buttons, for RatePrompt::create.
engine::RatePromptLook ratePromptLook();
// The rate prompt's texts in the player's language: the title "RateTitle", the message "RateApp" and
// the buttons "RateNow", "RateLater" and "RateNever".
engine::RatePromptTexts ratePromptTexts();

// Registers "scene/menu/menu". The tablet test is taken now, once, for every menu built later; every
// menu asks ratePrompt (when given) at each showing.
void registerScene(std::shared_ptr<engine::RatePrompt> ratePrompt);

} // namespace menu
