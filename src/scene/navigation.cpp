/*
 * Carries out the shared scene moves: scenes that must be built anew are removed first, and only
 * then is the fade requested, with both ways back to the menu ending in goToMenu.
 */
#include "scene/navigation.hpp"

#include "engine/scene.hpp"

namespace navigation {

void goToMenu() {
    engine::scenes().gotoScene(menuScene, {.effect = engine::SceneEffect::fade, .time = menuFadeTime});
}

void leaveGameForMenu(MenuOnReturn menu) {
    engine::scenes().removeScene(gameScene);
    if (menu == MenuOnReturn::rebuilt) engine::scenes().removeScene(menuScene);
    goToMenu();
}

void startGameThroughLoading(const NewGameOptions& options) {
    if (options.removeGameFirst) engine::scenes().removeScene(gameScene);
    engine::scenes().gotoScene(loadingScene, {.effect = engine::SceneEffect::fade, .time = options.fadeTime});
}

} // namespace navigation
