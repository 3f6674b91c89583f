/*
 * Synthesises short mono sounds, one per function, from constants alone. A function computes
 * samples in time order through render, mixes ready-made notes into a buffer with place, or does
 * both, rendering first because that creates the buffer. The result leaves through finish, so
 * gains inside a function set the balance of its layers, not the final level. Noise generators are
 * local and have constant seeds, so a repeated call gives the same samples, and the order of the
 * draws is part of the sound.
 */
#include "effects.hpp"

#include "instruments.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth::effects {
namespace {

using namespace instruments;

// Every effect starts after this much silence, in seconds, so that its attack never meets the
// first sample.
constexpr double onset = 0.004;
constexpr double peakDecibels = -3.0;

// The fades come before normalise so that the peak is measured on what they leave; the other way
// round, a fade over the loudest sample would put the sound below the target. A fade-in of 0.003 s
// ends inside the silent onset and spares the attack; bombFuse passes 0.05 s to swell in.
Sound finish(Signal signal, double fadeIn, double fadeOut) {
    Sound sound = monoSound(std::move(signal));
    fadeEdges(sound, fadeIn, fadeOut);
    normalise(sound, peakDecibels);
    return sound;
}

// Fills `seconds` of signal with `voice(t)`, t counted from the onset; the voice is called once
// per sample, in order, so it may keep oscillator and filter state.
template <typename Voice> Signal render(double seconds, Voice&& voice) {
    Signal signal(samplesFor(seconds));
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double t = timeOf(i) - onset;
        // The onset covers samples 0 to 176, which stay zero without a call; the voice first runs
        // for sample 177, at t = 0.0000136. A voice therefore never sees a negative t, and its
        // filters and noise start with the sound.
        signal[i] = t < 0.0 ? 0.0f : static_cast<float>(voice(t));
    }
    return signal;
}

// Adds the onset itself, so `at` shares the clock of render's t: a note at 0.08 meets a voice
// event at t = 0.08. What runs past the end of the target is dropped, and the fade-out in finish
// has to cover that cut.
void place(Signal& target, const Signal& note, double at, double gain) {
    mixInto(target, note, samplesFor(onset + at), gain, false);
}

double scannerTone(double t, double hz, double length) {
    return gate(t, length, 0.003, 0.015) * (std::sin(twoPi * hz * t) + 0.2 * std::sin(twoPi * 3.0 * hz * t));
}

} // namespace

Sound scannerBeep() {
    return finish(render(0.19, [](double t) { return scannerTone(t, 2400.0, 0.15); }), 0.003, 0.015);
}

Sound scannerRescan() {
    return finish(
        render(0.27,
               [](double t) { return scannerTone(t, 1800.0, 0.07) + scannerTone(t - 0.12, 1800.0, 0.07); }),
        0.003, 0.015);
}

Sound cashRegister() {
    Random random(0xC0FFEE01);
    StateVariableFilter latch(2500.0, 1.2), clack(1800.0, 1.0);
    Signal out = render(1.2, [&](double t) {
        // Both clicks draw from one generator in each sample, even while an envelope is 0, so
        // skipping or swapping a draw would also change the coins below.
        const double ka = 2.0 * latch.bandPass(random.bipolar()) * attackDecay(t, 0.001, 0.012) +
                          0.6 * std::sin(twoPi * 180.0 * t) * attackDecay(t, 0.001, 0.025);
        const double second = 1.6 * clack.bandPass(random.bipolar()) * attackDecay(t - 0.055, 0.001, 0.02);
        return ka + second;
    });
    place(out, bell(1975.5, 0.3), 0.08, 0.9);
    place(out, bell(2637.0, 0.25), 0.1, 0.55);
    for (int coin = 0; coin < 12; ++coin) {
        // Position and pitch are drawn into variables because C++ leaves the evaluation order of
        // function arguments open; the single draw left in the call keeps the sequence fixed.
        const double at = random.between(0.09, 0.5);
        const double hz = random.between(4000.0, 7000.0);
        place(out, glockenspiel(hz, 0.025), at, random.between(0.08, 0.2));
    }
    return finish(std::move(out), 0.003, 0.12);
}

Sound negativeBeep() {
    Oscillator oscillator;
    StateVariableFilter filter(2500.0, 0.8);
    return finish(render(0.5,
                         [&](double t) {
                             const double droop = 1.0 - 0.03 * smoothStep((t - 0.17) / 0.25);
                             // One oscillator plays both notes, so its phase runs on across the
                             // switch. The first gate closes at 0.15 + 0.02 = 0.17 s, just as the
                             // pitch jumps; the second note then sags by 3 %, from 349 to about
                             // 338.5 Hz.
                             const double hz = t < 0.17 ? 494.0 : 349.0 * droop;
                             const double level =
                                 gate(t, 0.15, 0.004, 0.02) + gate(t - 0.17, 0.25, 0.004, 0.04);
                             return filter.lowPass(oscillator.square(hz)) * level;
                         }),
                  0.003, 0.015);
}

Sound gameOver() {
    struct Step {
        double at, length, hz;
    };
    // A sinking trombone line: G, F sharp, F, then a long wavering E.
    constexpr std::array<Step, 4> steps{
        {{0.0, 0.24, 196.0}, {0.27, 0.24, 185.0}, {0.54, 0.24, 174.6}, {0.81, 0.55, 164.8}}};
    Oscillator first, second(0.5);
    StateVariableFilter filter(800.0, 1.2);
    return finish(render(1.45,
                         [&](double t) {
                             std::size_t index = 0;
                             while (index + 1 < steps.size() && t >= steps[index + 1].at)
                                 ++index;
                             const Step& step = steps[index];
                             const double local = t - step.at;
                             double hz = step.hz;
                             // Only the last note wavers and sinks: the vibrato fades in from 0.12
                             // to 0.27 s into the note, while the pitch slides from 164.8 to about
                             // 158.2 Hz.
                             if (index + 1 == steps.size())
                                 hz *= (1.0 + 0.012 * std::sin(twoPi * 5.5 * local) *
                                                  smoothStep((local - 0.12) / 0.15)) *
                                       (1.0 - 0.04 * smoothStep(local / step.length));
                             filter.set(250.0 + 1800.0 * attackDecay(local, 0.06, 0.25), 1.2);
                             const double tone = first.saw(hz) + 0.5 * second.saw(hz * 1.003);
                             // The gate reaches 0 at 0.24 + 0.03 = 0.27 s, the spacing of the
                             // steps, so the pitch changes in silence.
                             return filter.lowPass(tone) * gate(local, step.length, 0.015, 0.03);
                         }),
                  0.003, 0.03);
}

Sound fanfare() {
    struct Step {
        double at, length;
        int midi;
        double gain;
    };
    // Three quick calls, a leap to the tonic, a pickup and the held C major chord.
    constexpr std::array<Step, 9> steps{{{0.0, 0.11, 67, 0.8},
                                         {0.13, 0.11, 67, 0.8},
                                         {0.26, 0.11, 67, 0.8},
                                         {0.39, 0.5, 72, 0.9},
                                         {0.93, 0.14, 67, 0.8},
                                         {1.1, 1.3, 72, 0.6},
                                         {1.1, 1.3, 76, 0.5},
                                         {1.1, 1.3, 79, 0.5},
                                         {1.1, 1.3, 60, 0.5}}};
    Random random(0xFA7FA2E);
    Signal out(samplesFor(2.6));
    for (const Step& step : steps)
        place(out, brass(midiToHz(step.midi), step.length), step.at, step.gain);
    // One timpani note is rendered from its own t = 0 and placed twice; place adds the onset.
    Signal timpani(samplesFor(1.2));
    for (std::size_t i = 0; i < timpani.size(); ++i) {
        const double t = timeOf(i);
        timpani[i] = static_cast<float>((std::sin(twoPi * 98.0 * t) + 0.3 * std::sin(twoPi * 147.0 * t)) *
                                        attackDecay(t, 0.002, 0.3));
    }
    place(out, timpani, 0.39, 0.4);
    place(out, timpani, 1.1, 0.6);
    // The cymbal lasts 5 * 0.35 = 1.75 s and overruns the 2.6 s buffer; the 0.15 s fade-out closes
    // it.
    place(out, cymbal(random, 0.35), 1.1, 0.25);
    return finish(std::move(out), 0.003, 0.15);
}

Sound carouselNegativeBeep() {
    Oscillator oscillator;
    StateVariableFilter filter(2000.0, 0.9);
    return finish(render(0.65,
                         [&](double t) {
                             const double slide = std::min(t / 0.55, 1.0);
                             // The exponent makes the fall even in octaves, not in Hz: 700 Hz at
                             // the start, about 416 Hz at 0.275 s and about 247 Hz from 0.55 s on,
                             // where slide stops at 1.
                             const double hz = 700.0 * std::pow(2.0, -1.5 * slide) *
                                               (1.0 + 0.03 * std::sin(twoPi * 11.0 * t));
                             return filter.lowPass(oscillator.square(hz, 0.35)) * gate(t, 0.5, 0.005, 0.08);
                         }),
                  0.003, 0.02);
}

Sound bombFuse() {
    Random random(0xF05E);
    StateVariableFilter hissHigh(3000.0, 0.7), hissBand(6000.0, 0.7), crackleHigh(1200.0, 0.7),
        flame(300.0, 0.7);
    OnePoleLowPass flutter(8.0);
    double nextCrackle = 0.0, crackleAt = 0.0, crackleLevel = 0.0, crackleTau = 0.002;
    // Burns for the whole fuse, ten seconds of ticks plus the moment before the blast.
    Signal out = render(10.1, [&](double t) {
        // The first call starts a crackle at once, so the initial level and tau are replaced
        // before use. Later gaps average 1/28 s, about 36 ms; only one crackle is tracked, so a
        // new one cuts off the last.
        if (t >= nextCrackle) {
            crackleAt = t;
            crackleLevel = random.between(0.3, 1.0);
            crackleTau = random.between(0.0008, 0.003);
            nextCrackle = t + random.exponential(28.0);
        }
        const double noise = random.bipolar();
        const double hiss = 0.5 * hissHigh.highPass(noise) + 0.5 * hissBand.bandPass(noise);
        // Noise behind an 8 Hz low-pass is very small, hence the factor of 40; the clamp then
        // keeps the hiss level between 0.4 and 1.0.
        const double level = 0.7 + 0.3 * std::clamp(40.0 * flutter.process(random.bipolar()), -1.0, 1.0);
        const double crackle =
            crackleHigh.highPass(crackleLevel * std::exp(-(t - crackleAt) / crackleTau) * random.bipolar());
        return 0.35 * hiss * level + crackle + 1.5 * flame.lowPass(noise);
    });
    return finish(std::move(out), 0.05, 0.08);
}

Sound bombExplosion() {
    Random random(0xB00B);
    StateVariableFilter crackHigh(1000.0, 0.7), body(5000.0, 0.8), rumble(120.0, 0.7),
        debrisHigh(2000.0, 0.7);
    double phase = 0.0;
    double nextDebris = 0.08, debrisAt = -1.0, debrisLevel = 0.0;
    return finish(
        render(1.4,
               [&](double t) {
                   const double noise = random.bipolar();
                   const double crack = 0.8 * crackHigh.highPass(noise) * attackDecay(t, 0.0015, 0.03);
                   // The phase is summed in cycles because the pitch moves; multiplying a changing
                   // frequency by t would bend the phase already passed. The boom falls from 120
                   // Hz toward 35 Hz, with about 66 Hz at t = 0.08.
                   phase += (35.0 + 85.0 * std::exp(-t / 0.08)) / sampleRate;
                   const double boom = std::sin(twoPi * phase) * attackDecay(t, 0.002, 0.35);
                   body.set(150.0 + 5000.0 * std::exp(-t / 0.12), 0.8);
                   const double roar = 1.2 * body.lowPass(noise) * attackDecay(t, 0.002, 0.4);
                   const double tail = 6.0 * rumble.lowPass(random.bipolar()) * attackDecay(t, 0.02, 0.6);
                   if (t >= nextDebris && t < 0.9) {
                       debrisAt = t;
                       debrisLevel = random.between(0.1, 0.4) * (1.0 - t);
                       nextDebris = t + random.exponential(20.0);
                   }
                   const double debris = debrisAt < 0.0
                                             ? 0.0
                                             : debrisHigh.highPass(debrisLevel * random.bipolar() *
                                                                   std::exp(-(t - debrisAt) / 0.004));
                   // tanh squeezes the sum softly into -1 to 1: 0.1 becomes 0.09, but 2 becomes
                   // 0.95. A layer's gain therefore also decides how hard the whole saturates, and
                   // changing it alters the tone.
                   return std::tanh(0.9 * (crack + boom + roar + tail + debris));
               }),
        0.003, 0.25);
}

Sound buttonPressed() {
    Random random(0xB7);
    StateVariableFilter click(4000.0, 1.5);
    return finish(render(0.09,
                         [&](double t) {
                             const double tick =
                                 1.5 * click.bandPass(random.bipolar()) * attackDecay(t, 0.0003, 0.002);
                             const double tone = (std::sin(twoPi * 1000.0 * t) +
                                                  0.3 * std::sin(twoPi * 2000.0 * t) * std::exp(-t / 0.01)) *
                                                 attackDecay(t, 0.001, 0.02);
                             return tick + tone;
                         }),
                  0.003, 0.02);
}

Sound playButton() {
    double phase = 0.0;
    return finish(render(0.16,
                         [&](double t) {
                             // The power makes the glide symmetrical in pitch: halfway, at 0.025
                             // s, hz is 420 * sqrt(980 / 420), about 642 Hz. From 0.05 s it stays
                             // at 980 Hz.
                             const double hz = 420.0 * std::pow(980.0 / 420.0, smoothStep(t / 0.05));
                             phase += hz / sampleRate;
                             return (std::sin(twoPi * phase) + 0.25 * std::sin(2.0 * twoPi * phase)) *
                                    attackDecay(t, 0.002, 0.045);
                         }),
                  0.003, 0.03);
}

Sound wrongAction() {
    // Two oscillators are needed because each call advances a phase by one sample. Tuned to 140
    // and 141.5 Hz, they drift slowly against each other.
    Oscillator saw, square;
    StateVariableFilter filter(1800.0, 1.5);
    return finish(render(0.5,
                         [&](double t) {
                             const double level =
                                 gate(t, 0.15, 0.005, 0.025) + gate(t - 0.23, 0.15, 0.005, 0.025);
                             return filter.lowPass(0.6 * saw.saw(140.0) + 0.6 * square.square(141.5)) * level;
                         }),
                  0.003, 0.02);
}

Sound cashDrawerAndReceipt() {
    Random random(0xCA5D);
    StateVariableFilter roll(350.0, 0.7), ratchet(3000.0, 2.0), thunkNoise(1200.0, 0.7),
        printHead(2500.0, 1.5), feed(800.0, 1.2), tear(1500.0, 1.2);
    Oscillator motor;
    double nextTooth = 0.0, toothAt = -1.0;
    double nextDot = 0.0, dotAt = -1.0, dotLevel = 0.0;
    // The drawer rolls out over a ratchet and stops with a thunk; the receipt printer then prints
    // three lines, feeding the paper after each, and the receipt is torn off.
    constexpr double stopAt = 0.22, printAt = 0.45, lineTime = 0.16, feedTime = 0.06, tearAt = 1.18;
    Signal out = render(1.45, [&](double t) {
        const double noise = random.bipolar();
        double drawer = 3.0 * roll.lowPass(noise) * gate(t, 0.2, 0.02, 0.03);
        // Teeth click 18 ms apart, 13 in all up to about 0.216 s; after stopAt the last one is
        // left to decay.
        if (t < stopAt && t >= nextTooth) {
            toothAt = t;
            nextTooth = t + 0.018;
        }
        if (toothAt >= 0.0) drawer += 1.2 * ratchet.bandPass(noise) * attackDecay(t - toothAt, 0.0003, 0.002);
        const double sinceStop = t - stopAt;
        const double thunk = std::sin(twoPi * 90.0 * sinceStop) * attackDecay(sinceStop, 0.002, 0.06) +
                             2.0 * thunkNoise.lowPass(noise) * attackDecay(sinceStop, 0.001, 0.03);

        double feedLevel = 0.0;
        bool printing = false;
        for (int line = 0; line < 3; ++line) {
            // Lines start at 0.45, 0.67 and 0.89 s, each printing for 0.16 s and feeding for 0.05
            // + 0.01 = 0.06 s. The motor's gate of 0.66 s below is 3 * (0.16 + 0.06), so it must
            // change along with these times or the line count.
            const double lineStart = printAt + line * (lineTime + feedTime);
            printing = printing || (t >= lineStart && t < lineStart + lineTime);
            feedLevel += gate(t - lineStart - lineTime, 0.05, 0.005, 0.01);
        }
        if (printing && t >= nextDot) {
            dotAt = t;
            dotLevel = random.between(0.5, 1.0);
            nextDot = t + 1.0 / 320.0;
        }
        const double dots =
            dotAt < 0.0 ? 0.0
                        : 3.0 * printHead.bandPass(noise) * dotLevel * attackDecay(t - dotAt, 0.0002, 0.0008);
        const double motorHum = 0.08 * motor.saw(150.0) * gate(t - printAt, 0.66, 0.01, 0.02);
        const double paperFeed = 1.2 * feed.bandPass(noise) * feedLevel;

        const double sinceTear = t - tearAt;
        tear.set(1500.0 + 3500.0 * smoothStep(sinceTear / 0.16), 1.2);
        const double rip =
            2.0 * tear.bandPass(noise) * gate(sinceTear, 0.14, 0.01, 0.03) * (0.4 + 0.6 * random.uniform());
        return drawer + thunk + dots + motorHum + paperFeed + rip;
    });
    place(out, bell(2349.3, 0.18), stopAt + 0.015, 0.35);
    return finish(std::move(out), 0.003, 0.04);
}

Sound levelComplete() {
    Random random(0x1EE7);
    Signal out(samplesFor(1.45));
    constexpr std::array<int, 3> arpeggio{72, 76, 79};
    for (std::size_t i = 0; i < arpeggio.size(); ++i) {
        const double hz = midiToHz(arpeggio[i]);
        place(out, mallet(hz, 0.12, 0.3), 0.08 * static_cast<double>(i), 0.6);
        place(out, glockenspiel(2.0 * hz, 0.25), 0.08 * static_cast<double>(i), 0.15);
    }
    for (int midi : {72, 76, 79, 84}) {
        const double hz = midiToHz(midi);
        place(out, glockenspiel(hz, 0.3), 0.26, 0.35);
        place(out, mallet(hz, 1.0, 0.45), 0.26, 0.45);
    }
    constexpr std::array<int, 5> sparkle{96, 98, 100, 103, 105};
    for (int ping = 0; ping < 8; ++ping) {
        // uniform stays below 1, so the index can't reach 5: a draw of 0.99 gives 4.95, cut to 4.
        const int midi = sparkle[static_cast<std::size_t>(random.uniform() * sparkle.size())];
        place(out, glockenspiel(midiToHz(midi), 0.05), random.between(0.3, 0.9), 0.12);
    }
    return finish(std::move(out), 0.003, 0.2);
}

Sound levelSelect() {
    Signal out(samplesFor(0.22));
    place(out, mallet(midiToHz(88), 0.05, 0.06), 0.0, 0.8);
    // With the mallet's 0.12 s release this note would end at 0.259 s; the buffer cuts it and the
    // fade-out closes it.
    place(out, mallet(midiToHz(93), 0.08, 0.07), 0.055, 1.0);
    return finish(std::move(out), 0.003, 0.03);
}

Sound changePage() {
    Random random(0x9A6E);
    StateVariableFilter band(700.0, 1.5);
    return finish(render(0.35,
                         [&](double t) {
                             // Without the clamp the sine would turn negative after 0.33 s and its
                             // square would bring the noise back. The band rises from 700 to 4200
                             // Hz at 0.165 s, where it is also loudest, and returns.
                             const double x = std::clamp(t / 0.33, 0.0, 1.0);
                             band.set(700.0 + 3500.0 * std::sin(pi * x), 1.5);
                             const double level = std::pow(std::sin(pi * x), 2.0);
                             return band.bandPass(random.bipolar()) * level;
                         }),
                  0.003, 0.015);
}

} // namespace synth::effects
