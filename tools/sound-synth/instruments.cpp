/*
 * Renders single notes and drum hits, each into a new buffer sized from its held length or ring
 * time, with t = 0 at the first sample. Struck bars and bells are sums of decaying sines built by
 * struck; the other pitched voices run an oscillator or FM formula under a gate. Voices without a
 * release pass through closeTail last. The noise-based drums draw from the caller's Random, one
 * value per sample, so the order in which they are rendered affects what each sounds like.
 */
#include "instruments.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace synth::instruments {
namespace {

struct Partial {
    double ratio;     // to the fundamental
    double amplitude; // relative to the fundamental
    double ringShare; // its decay time as a share of the note's ring time
};

// Fades the last `share` of a rendered note to zero so that no note ends on a step.
void closeTail(Signal& note, double share) {
    // i counts back from the end, so the last sample is multiplied by 0: with 1000 samples and a
    // share of 0.2, the last 200 fade and the one at i = 100 is halved. A tail of 0 skips the loop
    // and its division.
    const std::size_t tail = static_cast<std::size_t>(static_cast<double>(note.size()) * share);
    for (std::size_t i = 0; i < tail && i < note.size(); ++i)
        note[note.size() - 1 - i] *= static_cast<float>(smoothStep(static_cast<double>(i) / tail));
}

Signal struck(double hz, std::initializer_list<Partial> partials, double ringSeconds, double attack,
              double length, double release) {
    Signal note(samplesFor(length + release));
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        double value = 0.0;
        for (const Partial& partial : partials) {
            const double frequency = hz * partial.ratio;
            // Partials near or above half the sample rate, 22050 Hz, would fold back as false
            // lower tones. A glockenspiel at 7000 Hz loses even its second partial, 2.76 * 7000 =
            // 19320 Hz, and sounds as a plain sine.
            if (frequency > 18000.0) continue;
            value += partial.amplitude * std::exp(-t / (ringSeconds * partial.ringShare)) *
                     std::sin(twoPi * frequency * t);
        }
        note[i] = static_cast<float>(value * gate(t, length, attack, release));
    }
    return note;
}

} // namespace

Signal mallet(double hz, double length, double ringSeconds) {
    // The held length is capped at four ring times, when the fundamental is down to exp(-4), about
    // 2 %, so a long note doesn't render near silence.
    return struck(hz, {{1.0, 1.0, 1.0}, {3.93, 0.22, 0.25}, {9.2, 0.05, 0.04}}, ringSeconds, 0.0015,
                  std::min(length, 4.0 * ringSeconds), 0.12);
}

Signal glockenspiel(double hz, double ringSeconds) {
    // With no release the note stops after four ring times at about 2 % of its level, so closeTail
    // has to remove that last step.
    Signal note = struck(hz, {{1.0, 1.0, 1.0}, {2.76, 0.45, 0.35}, {5.40, 0.22, 0.15}, {8.93, 0.1, 0.08}},
                         ringSeconds, 0.001, 4.0 * ringSeconds, 0.0);
    closeTail(note, 0.2);
    return note;
}

Signal bell(double hz, double ringSeconds) {
    // The partials at 1.0 and 1.0035 beat against each other: at 1975.5 Hz they lie about 6.9 Hz
    // apart, which makes the ring shimmer.
    Signal note = struck(hz,
                         {{1.0, 1.0, 1.0},
                          {1.0035, 0.6, 0.9},
                          {2.03, 0.5, 0.6},
                          {2.76, 0.35, 0.45},
                          {4.07, 0.25, 0.3},
                          {5.40, 0.15, 0.2}},
                         ringSeconds, 0.0008, 4.0 * ringSeconds, 0.0);
    closeTail(note, 0.2);
    return note;
}

Signal electricPiano(double hz, double length) {
    constexpr double release = 0.09;
    Signal note(samplesFor(length + release));
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        // The modulation index falls from 2.05 toward 0.25, so the note starts bright and mellows.
        // Modulator and carrier share one frequency, which keeps the overtones harmonic.
        const double index = 0.25 + 1.8 * std::exp(-t / 0.12);
        const double body = std::sin(twoPi * hz * t + index * std::sin(twoPi * hz * t));
        const double tine = 0.12 * std::exp(-t / 0.015) * std::sin(twoPi * 7.1 * hz * t);
        note[i] = static_cast<float>((body * std::exp(-t / 0.8) + tine) * gate(t, length, 0.002, release));
    }
    return note;
}

Signal pluckBass(double hz, double length) {
    constexpr double release = 0.05;
    Signal note(samplesFor(length + release));
    Oscillator saw;
    StateVariableFilter filter(hz * 8.0, 0.8);
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        // The cutoff follows the pitch, from 9.2 times hz toward 1.2 times, so low and high notes
        // close alike. The sine added below bypasses the filter and holds up the fundamental.
        filter.set(hz * (1.2 + 8.0 * std::exp(-t / 0.07)), 0.8);
        const double tone = filter.lowPass(saw.saw(hz)) + 0.6 * std::sin(twoPi * hz * t);
        const double level = (0.6 + 0.4 * std::exp(-t / 0.25)) * gate(t, length, 0.003, release);
        note[i] = static_cast<float>(tone * level);
    }
    return note;
}

Signal brass(double hz, double length) {
    constexpr double release = 0.08;
    Signal note(samplesFor(length + release));
    Oscillator first, second(0.37);
    StateVariableFilter filter(hz * 3.0, 0.9);
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        // Vibrato sets in between 0.15 and 0.35 s, so short notes stay nearly straight. Both
        // sawtooths share it, which keeps their detuning constant.
        const double vibrato = 1.0 + 0.005 * std::sin(twoPi * 5.5 * t) * smoothStep((t - 0.15) / 0.2);
        const double tone = first.saw(hz * vibrato) + second.saw(hz * 1.004 * vibrato);
        filter.set(hz * (3.0 + 6.0 * attackDecay(t, 0.035, 0.18)), 0.9);
        note[i] = static_cast<float>(0.5 * filter.lowPass(tone) * gate(t, length, 0.025, release));
    }
    return note;
}

Signal kick() {
    Signal note(samplesFor(0.35));
    double phase = 0.0;
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        // Summing the phase lets the pitch drop smoothly from 158 Hz toward 48 Hz.
        phase += (48.0 + 110.0 * std::exp(-t / 0.03)) / sampleRate;
        const double body = std::sin(twoPi * phase) * attackDecay(t, 0.001, 0.14);
        const double click = 0.15 * std::sin(twoPi * 3000.0 * t) * attackDecay(t, 0.0005, 0.002);
        note[i] = static_cast<float>(body + click);
    }
    closeTail(note, 0.15);
    return note;
}

Signal snare(Random& random) {
    Signal note(samplesFor(0.25));
    StateVariableFilter filter(3500.0, 0.6);
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        const double tone = 0.6 * std::sin(twoPi * 185.0 * t) * std::exp(-t / 0.05) +
                            0.3 * std::sin(twoPi * 330.0 * t) * std::exp(-t / 0.03);
        const double rattle = filter.bandPass(random.bipolar()) * std::exp(-t / 0.09);
        // The decays start at full level, so this 0.8 ms ramp supplies the attack and prevents a
        // step.
        note[i] = static_cast<float>((0.5 * tone + 1.4 * rattle) * smoothStep(t / 0.0008));
    }
    closeTail(note, 0.2);
    return note;
}

Signal hiHat(Random& random, double ringSeconds) {
    // ringSeconds sets both decay and length; after six time constants about 0.25 % is left.
    Signal note(samplesFor(6.0 * ringSeconds));
    StateVariableFilter filter(7500.0, 0.7);
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        note[i] = static_cast<float>(filter.highPass(random.bipolar()) * attackDecay(t, 0.0005, ringSeconds));
    }
    closeTail(note, 0.2);
    return note;
}

Signal shaker(Random& random) {
    Signal note(samplesFor(0.1));
    StateVariableFilter filter(6500.0, 1.0);
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        note[i] = static_cast<float>(1.5 * filter.bandPass(random.bipolar()) * attackDecay(t, 0.008, 0.03));
    }
    closeTail(note, 0.2);
    return note;
}

Signal cymbal(Random& random, double ringSeconds) {
    Signal note(samplesFor(5.0 * ringSeconds));
    StateVariableFilter filter(5000.0, 0.5);
    for (std::size_t i = 0; i < note.size(); ++i) {
        const double t = timeOf(i);
        const double shimmer = 1.0 + 0.2 * std::sin(twoPi * 7.0 * t);
        note[i] = static_cast<float>(filter.highPass(random.bipolar()) * shimmer *
                                     attackDecay(t, 0.001, ringSeconds));
    }
    closeTail(note, 0.2);
    return note;
}

} // namespace synth::instruments
