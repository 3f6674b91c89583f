#pragma once

#include "dsp.hpp"

// The game's music: stereo, peak at -3 dBFS.
namespace synth::music {

// Light shop tune in C major at 126 beats a minute, sixteen bars (30.48 s). The last sample
// flows into the first: every tail, echo and reverb that rings past the end is wrapped into the
// start, so the track loops without a seam.
Sound shopTune();

// Bright jingle in D major at 150 beats a minute, eight beats and a ringing tail (3.6 s), played
// once while the bonus carousel turns; faded in and out.
Sound bonusJingle();

} // namespace synth::music
