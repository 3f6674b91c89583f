#pragma once

#include "dsp.hpp"

// The game's sound effects: mono, peak at -3 dBFS, faded in and out.
namespace synth::effects {

Sound scannerBeep();
Sound scannerRescan();
Sound cashRegister();
Sound negativeBeep();
Sound gameOver();
Sound fanfare();
Sound carouselNegativeBeep();
Sound bombFuse();
Sound bombExplosion();
Sound buttonPressed();
Sound playButton();
Sound wrongAction();
Sound cashDrawerAndReceipt();
Sound levelComplete();
Sound levelSelect();
Sound changePage();

} // namespace synth::effects
