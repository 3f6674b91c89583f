/*
 * Passes the registration of the screens on to their own namespaces, in a fixed sequence of calls.
 */
#include "scenes.hpp"

#include "scene/credits/credits.hpp"
#include "scene/game-over/game-over.hpp"
#include "scene/game/game.hpp"
#include "scene/level-end/level-end.hpp"
#include "scene/level-select/level-select.hpp"
#include "scene/loading/loading.hpp"
#include "scene/menu/menu.hpp"
#include "scene/mode-select/mode-select.hpp"
#include "scene/pause/pause.hpp"
#include "scene/settings/settings.hpp"
#include "scene/tutorial/tutorial.hpp"

void registerScenes(std::shared_ptr<engine::RatePrompt> ratePrompt) {
    // ratePrompt has no later use in this function, so its ownership is passed on; a second screen
    // that needs the prompt must get a copy before this line.
    menu::registerScene(std::move(ratePrompt));
    modeSelect::registerScene();
    loading::registerScene();
    game::registerScene();
    levelSelect::registerScene();
    settings::registerScene();
    credits::registerScene();
    pauseScreen::registerScene();
    tutorial::registerScene();
    levelEnd::registerScene();
    gameOver::registerScene();
}
