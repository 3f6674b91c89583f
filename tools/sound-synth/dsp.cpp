/*
 * Turns times, pitches and noise into audio samples: envelopes, oscillators, filters and a small
 * reverb work one sample per call, and the last functions mix, fade and scale whole buffers.
 * Seconds and hertz become per-sample quantities through the shared sampleRate. Oscillators,
 * filters, delay lines and the random source carry state between calls, so samples must be
 * computed in order and independent voices need their own instances.
 */
#include "dsp.hpp"

#include <algorithm>
#include <cmath>

namespace synth {

std::size_t samplesFor(double seconds) {
    return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * sampleRate));
}

double midiToHz(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

double Random::uniform() {
    // The sequence depends only on the starting state, so equal seeds replay equal noise.
    m_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // can be 0 but never reaches 1.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

double Random::bipolar() {
    return 2.0 * uniform() - 1.0;
}

double Random::exponential(double rate) {
    // Since uniform() stays below 1, the logarithm never sees zero.
    return -std::log(1.0 - uniform()) / rate;
}

double smoothStep(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * std::cos(pi * x);
}

double attackDecay(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    // With a zero attack this branch is never entered, so nothing divides by zero and the decay
    // starts at 1.
    if (t < attack) return smoothStep(t / attack);
    return std::exp(-(t - attack) / tau);
}

double gate(double t, double length, double attack, double release) {
    // This also keeps a zero release from reaching the division below.
    if (t < 0.0 || t >= length + release) return 0.0;
    const double rise = attack > 0.0 ? smoothStep(t / attack) : 1.0;
    const double fall = t > length ? 1.0 - smoothStep((t - length) / release) : 1.0;
    // Multiplying lets a release begin before the attack has finished without a jump in level.
    return rise * fall;
}

// Smooths a jump at the phase wrap over one sample on either side; step is the phase advance per
// sample. At phase 0 it returns -1, so saw() gives 0 there, the middle of its fall from 1 to -1.
double polyBlep(double phase, double step) {
    if (phase < step) {
        const double x = phase / step;
        return x + x - x * x - 1.0;
    }
    if (phase > 1.0 - step) {
        const double x = (phase - 1.0) / step;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

double Oscillator::advance(double hz) {
    const double phase = m_phase;
    m_phase += hz / sampleRate;
    m_phase -= std::floor(m_phase);
    return phase;
}

double Oscillator::sine(double hz) {
    return std::sin(twoPi * advance(hz));
}

double Oscillator::saw(double hz) {
    const double step = hz / sampleRate;
    const double phase = advance(hz);
    return 2.0 * phase - 1.0 - polyBlep(phase, step);
}

double Oscillator::square(double hz, double duty) {
    const double step = hz / sampleRate;
    const double phase = advance(hz);
    double value = phase < duty ? 1.0 : -1.0;
    value += polyBlep(phase, step);
    // Moves the falling edge to phase zero so the same correction fits it: with duty 0.25, phase
    // 0.30 becomes 0.05. It is subtracted because this edge goes down.
    double shifted = phase + 1.0 - duty;
    shifted -= std::floor(shifted);
    value -= polyBlep(shifted, step);
    return value;
}

double Oscillator::triangle(double hz) {
    const double phase = advance(hz);
    return 1.0 - 4.0 * std::abs(phase - 0.5);
}

void OnePoleLowPass::setCutoff(double cutoffHz) {
    m_coefficient = std::exp(-twoPi * cutoffHz / sampleRate);
}

double OnePoleLowPass::process(double x) {
    m_state = (1.0 - m_coefficient) * x + m_coefficient * m_state;
    return m_state;
}

void StateVariableFilter::set(double cutoffHz, double q) {
    // The upper limit keeps the tangent's argument below pi/2, where it would blow up.
    const double limited = std::clamp(cutoffHz, 10.0, 0.45 * sampleRate);
    const double g = std::tan(pi * limited / sampleRate);
    m_k = 1.0 / q;
    m_a1 = 1.0 / (1.0 + g * (g + m_k));
    m_a2 = g * m_a1;
    m_a3 = g * m_a2;
}

StateVariableFilter::Outputs StateVariableFilter::process(double x) {
    const double v3 = x - m_ic2;
    const double v1 = m_a1 * m_ic1 + m_a2 * v3;
    const double v2 = m_ic2 + m_a2 * m_ic1 + m_a3 * v3;
    // Both integrator states are updated only after v1 and v2 have been computed from the old
    // ones; the outputs are low, band and high pass.
    m_ic1 = 2.0 * v1 - m_ic1;
    m_ic2 = 2.0 * v2 - m_ic2;
    return {v2, v1, x - m_k * v1 - v2};
}

void DelayLine::write(double x) {
    m_buffer[m_position] = static_cast<float>(x);
    m_position = (m_position + 1) % m_buffer.size();
}

Room::Room(double sizeScale, double feedback, double dampingHz) : m_feedback(feedback) {
    for (double seconds : {0.0297, 0.0371, 0.0411, 0.0437})
        m_combs.push_back({DelayLine(samplesFor(seconds * sizeScale)), OnePoleLowPass(dampingHz)});
    for (double seconds : {0.0050, 0.0017})
        m_allpasses.push_back({DelayLine(samplesFor(seconds * sizeScale))});
}

double Room::process(double x) {
    double sum = 0.0;
    for (Comb& comb : m_combs) {
        const double delayed = comb.line.read();
        sum += delayed;
        // The low-pass sits inside the feedback loop, so high frequencies die away faster with
        // each pass.
        comb.line.write(x + m_feedback * comb.damping.process(delayed));
    }
    double y = sum * 0.25;
    for (Allpass& allpass : m_allpasses) {
        constexpr double gain = 0.7;
        const double delayed = allpass.line.read();
        const double input = y + gain * delayed;
        allpass.line.write(input);
        // Feedback and feedforward share one gain, so the stage smears echoes in time while
        // leaving the level of each frequency unchanged.
        y = delayed - gain * input;
    }
    return y;
}

void mixInto(Signal& target, const Signal& source, std::size_t start, double gain, bool wrap) {
    const std::size_t size = target.size();
    if (size == 0) return;
    for (std::size_t i = 0; i < source.size(); ++i) {
        std::size_t index = start + i;
        if (index >= size) {
            if (!wrap) return;
            // With size 10, start 8 and four source samples, wrapping adds to 8, 9, 0 and 1, so a
            // tail carries over into a loop's beginning.
            index %= size;
        }
        target[index] += static_cast<float>(gain * source[i]);
    }
}

Sound monoSound(Signal signal) {
    return Sound{1, std::move(signal)};
}

Sound stereoSound(const Signal& left, const Signal& right) {
    // The longer channel is cut to the length of the shorter.
    Sound sound{2, std::vector<float>(2 * std::min(left.size(), right.size()))};
    for (std::size_t i = 0; i < sound.frames(); ++i) {
        sound.samples[2 * i] = left[i];
        sound.samples[2 * i + 1] = right[i];
    }
    return sound;
}

void fadeEdges(Sound& sound, double fadeIn, double fadeOut) {
    const std::size_t frames = sound.frames();
    const std::size_t inFrames = std::min(frames, samplesFor(fadeIn));
    const std::size_t outFrames = std::min(frames, samplesFor(fadeOut));
    const auto channels = static_cast<std::size_t>(sound.channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        double gain = 1.0;
        if (frame < inFrames) gain *= smoothStep(static_cast<double>(frame) / static_cast<double>(inFrames));
        // For 10 frames and a 4-frame fade-out, frame 6 gets smoothStep(0.75) and frame 9 gets 0.
        // Overlapping fades multiply.
        if (frame + outFrames >= frames && outFrames > 0)
            gain *= smoothStep(static_cast<double>(frames - 1 - frame) / static_cast<double>(outFrames));
        for (std::size_t channel = 0; channel < channels; ++channel)
            sound.samples[frame * channels + channel] *= static_cast<float>(gain);
    }
}

void normalise(Sound& sound, double peakDecibels) {
    float peak = 0.0f;
    for (float x : sound.samples)
        peak = std::max(peak, std::abs(x));
    // Silence has no peak to scale from and would divide by zero.
    if (peak <= 0.0f) return;
    const double gain = std::pow(10.0, peakDecibels / 20.0) / peak;
    for (float& x : sound.samples)
        x = static_cast<float>(x * gain);
}

} // namespace synth
