#pragma once

#include "engine/scene.hpp"
#include "scene/navigation.hpp"

#include <memory>
#include <optional>

namespace modeSelect {

inline constexpr const char* sceneName = navigation::modeSelectScene;

// The overlay above the menu where the player picks level or arcade mode. It sets `gameMode` in the
// settings in memory only (it reaches the file with the next setting saved through the storage
// manager) and leads to level selection, handing on the menu's "musicChannel", or, for arcade mode,
// stops that music and goes to the loading screen. A tap anywhere but on the two buttons closes it.
// The ad banner shows while it is shown.
class ModeSelectScene final : public engine::Scene, public std::enable_shared_from_this<ModeSelectScene> {
public:
    // Reads "musicChannel" of the opening's parameters.
    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    void hide(engine::SceneEvent& event) override;

private:
    void onLevelModeTapped();
    void onEndlessModeTapped();

    std::optional<int> m_musicChannel;
};

// Registers "scene/mode-select/mode-select".
void registerScene();

} // namespace modeSelect
