/*
 * Maps a time fraction t to a progress fraction: the curves start at 0 and, except for
 * continuousLoop, end at 1. The functions keep no state, and the in-out and in-bounce forms are
 * mostly built by scaling or mirroring a simpler curve. Most do not clamp t, so keeping it within
 * 0 to 1 is up to the caller. byName turns a curve's name into its function.
 */
#include "engine/easing.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace engine::easing {

namespace {
constexpr float pi = std::numbers::pi_v<float>;
constexpr float backOvershoot = 1.70158f;
} // namespace

float linear(float t) { return t; }
float inQuad(float t) { return t * t; }
float outQuad(float t) { return t * (2 - t); }
float inOutQuad(float t) { return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }
float inCubic(float t) { return t * t * t; }
float outCubic(float t) {
    const float u = t - 1;
    return u * u * u + 1;
}
float inOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }
float inSine(float t) { return 1 - std::cos(t * pi / 2); }
float outSine(float t) { return std::sin(t * pi / 2); }
float inOutSine(float t) { return -(std::cos(pi * t) - 1) / 2; }
// The power alone would give 1/1024 at t = 0, so the start is pinned to exactly 0.
float inExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
float outExpo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float inOutExpo(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}
// Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088. Users of the
// result must accept values outside 0 to 1.
float inBack(float t) { return t * t * ((backOvershoot + 1) * t - backOvershoot); }
float outBack(float t) {
    const float u = t - 1;
    return u * u * ((backOvershoot + 1) * u + backOvershoot) + 1;
}
float inOutBack(float t) { return t < 0.5f ? inBack(2 * t) / 2 : 0.5f + outBack(2 * t - 1) / 2; }
float inElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * pi / 3));
}
float outElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * pi / 3)) + 1;
}
// Four parabolas that meet at height 1, since n is d squared. At t = 2 / d the second gives n *
// (0.5 / d)^2 + 0.75 = 0.25 + 0.75 = 1.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float inBounce(float t) { return 1 - outBounce(1 - t); }
float inOutBounce(float t) { return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2; }
// Goes up and comes back, ending at 0: 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5 again.
float continuousLoop(float t) { return t < 0.5f ? 2 * t : 2 - 2 * t; }

Function byName(std::string_view name) {
    static constexpr std::pair<std::string_view, Function> table[] = {
        {"linear", linear},       {"inQuad", inQuad},         {"outQuad", outQuad},
        {"inOutQuad", inOutQuad}, {"inCubic", inCubic},       {"outCubic", outCubic},
        {"inOutCubic", inOutCubic}, {"inSine", inSine},       {"outSine", outSine},
        {"inOutSine", inOutSine}, {"inExpo", inExpo},         {"outExpo", outExpo},
        {"inOutExpo", inOutExpo}, {"inBack", inBack},         {"outBack", outBack},
        {"inOutBack", inOutBack}, {"inElastic", inElastic},   {"outElastic", outElastic},
        {"inBounce", inBounce},   {"outBounce", outBounce},   {"inOutBounce", inOutBounce},
        {"continuousLoop", continuousLoop},
    };
    for (const auto& [key, fn] : table)
        if (key == name) return fn;
    // Names match exactly, case included; an unknown or empty one gives null, to be checked before
    // calling.
    return nullptr;
}

} // namespace engine::easing
