/*
 * Joins two engine device checks and a debug flag into one answer.
 */
#include "scene/utils.hpp"

#include "config/game-config.hpp"
#include "engine/utility-kit.hpp"

namespace utils {

bool isiPad() {
    return engine::isiPad() || engine::isiPadPro() || gameConfig().debugSettings.isiPad;
}

} // namespace utils
