#pragma once

#include "engine/rate-prompt.hpp"

#include <memory>

// Registers every screen of the game with the scene manager of the current runtime. The start-up
// calls it once, after the device flags are in place and before the first scene is shown.
// ratePrompt: the prompt the menu asks at every showing; without one the menu never prompts.
void registerScenes(std::shared_ptr<engine::RatePrompt> ratePrompt);
