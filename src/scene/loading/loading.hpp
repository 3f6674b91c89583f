#pragma once

#include "engine/scene.hpp"
#include "scene/navigation.hpp"

namespace loading {

inline constexpr const char* sceneName = navigation::loadingScene;

// The one road to a newly built play screen: shows the loading picture and, 500 ms after each
// arrival, removes "scene/game/game" (a play screen left hidden by pause, game over or level end) and
// fades in 250 ms to a new one. Built once and never removed; it takes no parameters.
class LoadingScene final : public engine::Scene {
public:
    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
};

// Registers "scene/loading/loading".
void registerScene();

} // namespace loading
