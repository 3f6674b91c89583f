#include "scenes.hpp"

#include "scene/menu/menu.hpp"

void registerScenes(std::shared_ptr<engine::RatePrompt> ratePrompt) {
    menu::registerScene(std::move(ratePrompt));
}
