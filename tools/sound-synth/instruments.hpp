#pragma once

#include "dsp.hpp"

// Voices shared by the effects and the music. Each returns one note from its onset with its tail;
// `length` is how long the note is held, in seconds, frequencies are in Hz and the level is about
// full scale at the loudest moment (the mix sets the final level).
namespace synth::instruments {

// Wooden bar: the fundamental and its overtone near four times it, damped when released.
Signal mallet(double hz, double length, double ringSeconds = 0.35);
// Metal bar: bright inharmonic overtones and a long ring.
Signal glockenspiel(double hz, double ringSeconds = 0.6);
// Small struck bell, the kind on a shop counter.
Signal bell(double hz, double ringSeconds);
// Tine piano by two-operator FM.
Signal electricPiano(double hz, double length);
// Plucked bass: sawtooth through a closing low-pass.
Signal pluckBass(double hz, double length);
// Brass: two detuned sawtooths through a low-pass that opens on the attack, light vibrato.
Signal brass(double hz, double length);

Signal kick();
Signal snare(Random& random);
Signal hiHat(Random& random, double ringSeconds);
Signal shaker(Random& random);
Signal cymbal(Random& random, double ringSeconds);

} // namespace synth::instruments
