#pragma once

#include "engine/scene.hpp"
#include "scene/navigation.hpp"

#include <memory>

namespace pauseScreen {

inline constexpr const char* sceneName = navigation::pauseScene;

// myName of the overlay's objects, for tests and screenshots that look them up. The sound and music
// switches carry the button factory's names.
inline constexpr const char* backdropName = "backdrop";
inline constexpr const char* windowName = "window";
inline constexpr const char* titleName = "title";
inline constexpr const char* resumeButtonName = "resumeButton";
inline constexpr const char* restartButtonName = "restartButton";
inline constexpr const char* menuButtonName = "menuButton";

// What the pause screen needs of the scene beneath it: the play screen implements it next to
// engine::Scene, and the pause screen finds it through the parent scene of its hide event. `resume`
// hands the game back: it resumes whatever the play screen paused before opening the pause screen.
class PausableGame {
public:
    virtual ~PausableGame() = default;
    virtual void resume() = 0;
};

// The modal overlay over a paused play screen: the sound and music switches and the buttons Resume
// (closes in 400 ms and resumes the play screen as the fade begins), Restart (a new game of the same
// mode through the loading screen) and Back to menu (removes the play screen and the menu and fades
// to a newly built menu). Taps elsewhere do nothing. The ad banner shows while it is open. It takes no
// scene parameters.
class PauseScene final : public engine::Scene, public std::enable_shared_from_this<PauseScene> {
public:
    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    // Acts only when the event names the scene beneath; calls its PausableGame::resume when Resume
    // closed the overlay.
    void hide(engine::SceneEvent& event) override;

private:
    void onResumeTapped();
    void onRestartTapped();
    void onMenuTapped();

    bool m_resumeRequested = false;
};

// Registers "scene/pause/pause".
void registerScene();

} // namespace pauseScreen
