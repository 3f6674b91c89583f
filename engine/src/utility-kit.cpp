/*
 * Turns raw 32-bit draws into doubles in [0, 1) and whole numbers in an inclusive range. The free
 * functions share one generator, so a draw through them moves the sequence for the next caller.
 */
#include "engine/utility-kit.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

double MersenneTwister::random() {
    // Two draws: 27 high bits and 26 high bits make 53 random bits.
    std::uint32_t high = m_generator() >> 5;
    std::uint32_t low = m_generator() >> 6;
    return (high * 67108864.0 + low) * (1.0 / 9007199254740992.0);
}

int MersenneTwister::randomInt(int m, int n) {
    if (n <= m) return m;
    double span = static_cast<double>(n) - static_cast<double>(m) + 1.0;
    // For m = 1, n = 6 and a draw of 0.5, span is 6 and the result 1 + floor(3.0) = 4.
    int drawn = static_cast<int>(static_cast<double>(m) + std::floor(random() * span));
    return std::min(drawn, n);
}

std::uint32_t clockSeed() {
    return static_cast<std::uint32_t>(device().currentTimeSeconds());
}

MersenneTwister clockSeededTwister() {
    return MersenneTwister(clockSeed());
}

namespace {
MersenneTwister& standardGenerator() {
    static MersenneTwister generator;
    return generator;
}
} // namespace

void seedRandom(std::int64_t seed) {
    // Only the low 32 bits count: 4294967301 seeds like 5.
    standardGenerator().seed(static_cast<std::uint32_t>(seed));
}
double random() {
    return standardGenerator().random();
}
int randomInt(int m, int n) {
    return standardGenerator().randomInt(m, n);
}

} // namespace engine
