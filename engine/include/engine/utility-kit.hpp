#pragma once

#include "engine/color.hpp"
#include "engine/device.hpp"

#include <cstdint>
#include <random>
#include <string_view>

namespace engine {

inline constexpr std::string_view utilityKitVersion = "1.0";

// A Mersenne twister (MT19937) whose draws are the same on every platform for the same seed.
class MersenneTwister {
public:
    explicit MersenneTwister(std::uint32_t seed = 5489u) : m_generator(seed) {}
    void seed(std::uint32_t seed) { m_generator.seed(seed); }

    // [0, 1), 53 bits.
    double random();
    // A whole number from m to n, both included; m when n < m.
    int randomInt(int m, int n);

    std::mt19937& generator() { return m_generator; }

private:
    std::mt19937 m_generator;
};

// The seed of the game's own twisters: the current device's clock in whole seconds, cut to its low
// 32 bits, so that a test or a script that sets the clock sets every draw.
std::uint32_t clockSeed();
// A twister seeded with clockSeed() at the moment of the call.
MersenneTwister clockSeededTwister();

// The engine's standard generator, which effects and particle emitters draw from. Seed it once at start.
void seedRandom(std::int64_t seed);
double random();
int randomInt(int m, int n);

namespace colors {
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color blue{0, 0, 1, 1};
inline constexpr Color transparent{0, 0, 0, 0};
} // namespace colors

// Device-kind flags of the current runtime's device.
inline bool isAndroid() {
    return device().isAndroid();
}
inline bool isiOS() {
    return device().isiOS();
}
inline bool isOnDevice() {
    return device().isOnDevice();
}
inline bool isiPad() {
    return device().isiPad();
}
inline bool isiPadPro() {
    return device().isiPadPro();
}

} // namespace engine
