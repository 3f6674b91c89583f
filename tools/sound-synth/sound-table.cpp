/*
 * Maps resource paths to the functions that render them. The table is a compile-time constant; one
 * function exposes all of it and the other searches it by path, and neither renders a sound until
 * the caller invokes the recipe's function.
 */
#include "sound-table.hpp"

#include "effects.hpp"
#include "music.hpp"

#include <algorithm>
#include <array>

namespace synth {
namespace {

// The count must follow the list: too small does not compile, while too large leaves entries with
// an empty path and a null function.
constexpr std::array<SoundRecipe, 18> recipes{{
    {"scene/game/sounds/Busy Day At The Market-LOOP.ogg", music::shopTune},
    {"scene/game/sounds/bonusMusic.ogg", music::bonusJingle},
    {"scene/game/sounds/negativebeep.ogg", effects::negativeBeep},
    {"scene/game/sounds/gameOver.ogg", effects::gameOver},
    {"scene/game/sounds/fanfare.ogg", effects::fanfare},
    {"scene/game/sounds/carouselNegativeBeep.ogg", effects::carouselNegativeBeep},
    {"scene/game/sounds/cash_register.ogg", effects::cashRegister},
    {"scene/game/sounds/scanner_beep.ogg", effects::scannerBeep},
    {"scene/game/sounds/scanner_rescan.ogg", effects::scannerRescan},
    {"scene/game/sounds/bomb_fuse.ogg", effects::bombFuse},
    {"scene/game/sounds/bomb_explosion.ogg", effects::bombExplosion},
    {"scene/game/sounds/button_pressed.ogg", effects::buttonPressed},
    {"scene/game/sounds/playButtonSound.ogg", effects::playButton},
    {"scene/game/sounds/failure-wrong-action.ogg", effects::wrongAction},
    {"scene/credits/sounds/cash-drawer-and-receipt.ogg", effects::cashDrawerAndReceipt},
    {"scene/game/sounds/level_complete.ogg", effects::levelComplete},
    {"scene/level-select/sounds/levelselect.wav", effects::levelSelect},
    {"scene/level-select/sounds/changepage.wav", effects::changePage},
}};

} // namespace

// The view refers to static storage, so it stays valid for the whole run.
std::span<const SoundRecipe> soundTable() {
    return recipes;
}

// A linear search for an exact, case-sensitive match. The pointer leads into the table and must
// not be freed.
const SoundRecipe* findSound(std::string_view path) {
    const auto found = std::find_if(recipes.begin(), recipes.end(),
                                    [path](const SoundRecipe& recipe) { return recipe.path == path; });
    return found == recipes.end() ? nullptr : &*found;
}

} // namespace synth
