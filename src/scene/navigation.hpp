#pragma once

// The screens of the game by scene name, and the moves that leave a game. Screens reach each other
// through these names, so that no screen includes another only to name it; each screen's own header
// hands its name on as its `sceneName`.
namespace navigation {

inline constexpr const char* menuScene = "scene/menu/menu";
inline constexpr const char* modeSelectScene = "scene/mode-select/mode-select";
inline constexpr const char* levelSelectScene = "scene/level-select/level-select";
inline constexpr const char* loadingScene = "scene/loading/loading";
inline constexpr const char* gameScene = "scene/game/game";
inline constexpr const char* pauseScene = "scene/pause/pause";
inline constexpr const char* tutorialScene = "scene/tutorial/tutorial";
inline constexpr const char* levelEndScene = "scene/level-end/level-end";
inline constexpr const char* gameOverScene = "scene/game-over/game-over";
inline constexpr const char* settingsScene = "scene/settings/settings";
inline constexpr const char* creditsScene = "scene/credits/credits";

// Every move back to the menu fades this long, in ms.
inline constexpr double menuFadeTime = 500;
// The move into the loading screen from the overlays over play (pause, game over, level end,
// tutorial), in ms.
inline constexpr double restartFadeTime = 250;

// Fades to the menu in menuFadeTime. A menu that was left and not removed is shown as it was built.
void goToMenu();

// What leaving play does to the menu: `kept` shows the menu built before the game; `rebuilt` removes it
// too, so that it is built anew and starts its music anew.
enum class MenuOnReturn { kept, rebuilt };

// Leaves play for the menu: removes the play screen first (its layers, objects and audio), then the
// menu when it is to be rebuilt, then fades to the menu. Asked for inside a handler, the moves run in
// this order at the frame's safe point.
void leaveGameForMenu(MenuOnReturn menu = MenuOnReturn::kept);

struct NewGameOptions {
    double fadeTime = restartFadeTime; // ms, the fade into the loading screen
    // Removes the play screen now. Otherwise the loading screen removes it 500 ms after it shows, and
    // until then the play screen stays built, hidden and halted.
    bool removeGameFirst = false;
};

// A new game of the chosen mode on a newly built play screen, through the loading screen.
void startGameThroughLoading(const NewGameOptions& options = {});

} // namespace navigation
