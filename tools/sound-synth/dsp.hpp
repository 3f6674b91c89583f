#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Building blocks of the synthesiser: signals, a seeded noise source, envelopes, oscillators and
// filters. Time is in seconds, frequencies in Hz, amplitudes linear (1 = full scale).
namespace synth {

inline constexpr int sampleRate = 44100;
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;

// One channel of samples at sampleRate.
using Signal = std::vector<float>;

// A finished sound: interleaved samples, `channels` per frame.
struct Sound {
    int channels = 1;
    std::vector<float> samples;

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

std::size_t samplesFor(double seconds);
inline double timeOf(std::size_t sample) {
    return static_cast<double>(sample) / sampleRate;
}
double midiToHz(double midiNote);

// Deterministic noise: the same seed gives the same sequence on every machine (SplitMix64).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    double uniform(); // [0, 1)
    double bipolar(); // [-1, 1)
    double between(double low, double high) { return low + (high - low) * uniform(); }
    // Waiting time to the next event of a process with `rate` events a second.
    double exponential(double rate);

private:
    std::uint64_t m_state;
};

// Raised-cosine rise from 0 at x <= 0 to 1 at x >= 1.
double smoothStep(double x);
// Rises over `attack`, then decays exponentially with time constant `tau`; 0 before t = 0.
double attackDecay(double t, double attack, double tau);
// Rises over `attack`, holds until `length`, then falls to 0 over `release`; 0 outside.
double gate(double t, double length, double attack, double release);

double polyBlep(double phase, double step);

// Phase accumulator; each call advances one sample at the given frequency.
class Oscillator {
public:
    explicit Oscillator(double phase = 0.0) : m_phase(phase) {}
    double sine(double hz);
    double saw(double hz);                       // band-limited
    double square(double hz, double duty = 0.5); // band-limited pulse
    double triangle(double hz);

private:
    double advance(double hz);
    double m_phase;
};

class OnePoleLowPass {
public:
    explicit OnePoleLowPass(double cutoffHz) { setCutoff(cutoffHz); }
    void setCutoff(double cutoffHz);
    double process(double x);

private:
    double m_coefficient = 0.0;
    double m_state = 0.0;
};

class OnePoleHighPass {
public:
    explicit OnePoleHighPass(double cutoffHz) : m_lowPass(cutoffHz) {}
    double process(double x) { return x - m_lowPass.process(x); }

private:
    OnePoleLowPass m_lowPass;
};

// Trapezoidal state-variable filter: stays stable while its cutoff moves every sample.
class StateVariableFilter {
public:
    struct Outputs {
        double lowPass, bandPass, highPass;
    };
    StateVariableFilter(double cutoffHz, double q) { set(cutoffHz, q); }
    void set(double cutoffHz, double q);
    Outputs process(double x);
    double lowPass(double x) { return process(x).lowPass; }
    double bandPass(double x) { return process(x).bandPass; }
    double highPass(double x) { return process(x).highPass; }

private:
    double m_a1 = 0, m_a2 = 0, m_a3 = 0, m_k = 1;
    double m_ic1 = 0, m_ic2 = 0;
};

// Fixed delay line of whole samples.
class DelayLine {
public:
    explicit DelayLine(std::size_t length) : m_buffer(length, 0.0f) {}
    double read() const { return m_buffer[m_position]; }
    void write(double x);

private:
    std::vector<float> m_buffer;
    std::size_t m_position = 0;
};

// Small Schroeder room: four damped combs into two allpasses. `sizeScale` stretches the delay
// lengths (1 = a small shop), so that the two channels of a stereo room can differ.
class Room {
public:
    Room(double sizeScale, double feedback, double dampingHz);
    double process(double x);

private:
    struct Comb {
        DelayLine line;
        OnePoleLowPass damping;
    };
    struct Allpass {
        DelayLine line;
    };
    std::vector<Comb> m_combs;
    std::vector<Allpass> m_allpasses;
    double m_feedback;
};

// Mixes `source` into `target` from `start`; with `wrap` the part past the end continues at the
// beginning (for loops), otherwise it is dropped.
void mixInto(Signal& target, const Signal& source, std::size_t start, double gain, bool wrap);

// Runs a causal processor over a signal that repeats forever: one pass settles its state on the
// loop's tail, the second pass gives the output, so the result joins its own start seamlessly.
template <typename Processor> Signal processLooped(const Signal& input, Processor& processor) {
    for (float x : input)
        processor.process(x);
    Signal output(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        output[i] = static_cast<float>(processor.process(input[i]));
    return output;
}

Sound monoSound(Signal signal);
Sound stereoSound(const Signal& left, const Signal& right);

// Multiplies the first `fadeIn` and last `fadeOut` seconds by raised-cosine ramps.
void fadeEdges(Sound& sound, double fadeIn, double fadeOut);
// Scales the sound so that its largest sample sits at `peakDecibels` below full scale.
void normalise(Sound& sound, double peakDecibels);

} // namespace synth
