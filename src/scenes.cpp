#include "scenes.hpp"

#include "scene/credits/credits.hpp"
#include "scene/level-select/level-select.hpp"
#include "scene/loading/loading.hpp"
#include "scene/menu/menu.hpp"
#include "scene/mode-select/mode-select.hpp"
#include "scene/settings/settings.hpp"

void registerScenes(std::shared_ptr<engine::RatePrompt> ratePrompt) {
    menu::registerScene(std::move(ratePrompt));
    modeSelect::registerScene();
    loading::registerScene();
    levelSelect::registerScene();
    settings::registerScene();
    credits::registerScene();
}
