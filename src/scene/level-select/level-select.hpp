#pragma once

#include "engine/display.hpp"
#include "engine/scene.hpp"
#include "scene/navigation.hpp"

#include <memory>
#include <optional>

namespace levelSelect {

inline constexpr const char* sceneName = navigation::levelSelectScene;

// The paged grid of level tiles drawn by the level-select package, with a back button to the menu.
// Built once per run and never removed: every showing clears the view and draws the grid anew from
// the stored progress. It holds the menu's music channel ("musicChannel" when built, for the rest of
// the run): resumed just before each showing, stopped just before each hiding.
class LevelSelectScene final : public engine::Scene, public std::enable_shared_from_this<LevelSelectScene> {
public:
    // isTablet moves the back button 20 lower.
    explicit LevelSelectScene(bool isTablet) : m_isTablet(isTablet) {}

    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    void hide(engine::SceneEvent& event) override;

    std::optional<int> musicChannel() const { return m_musicChannel; }

private:
    void addBackButton();
    void onBackTapped();

    bool m_isTablet;
    std::optional<int> m_musicChannel;
};

// Registers "scene/level-select/level-select". The tablet test is taken now, once, for the screen
// built later.
void registerScene();

} // namespace levelSelect
