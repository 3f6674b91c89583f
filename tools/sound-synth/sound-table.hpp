#pragma once

#include "dsp.hpp"

#include <span>
#include <string_view>

namespace synth {

struct SoundRecipe {
    std::string_view path; // in the resource tree; ".ogg" is written as Ogg Vorbis, ".wav" as PCM WAVE
    Sound (*render)();
};

// Every sound the game loads, by resource path.
std::span<const SoundRecipe> soundTable();
// The recipe for `path`, or nullptr when the table has none.
const SoundRecipe* findSound(std::string_view path);

} // namespace synth
