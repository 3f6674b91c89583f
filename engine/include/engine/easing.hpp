#pragma once

#include <functional>
#include <string_view>

namespace engine::easing {

// Easing functions map progress t in [0, 1] to eased progress; e(0) = 0 and e(1) = 1.
using Function = float (*)(float t);

float linear(float t);
float inQuad(float t);
float outQuad(float t);
float inOutQuad(float t);
float inCubic(float t);
float outCubic(float t);
float inOutCubic(float t);
float inSine(float t);
float outSine(float t);
float inOutSine(float t);
float inExpo(float t);
float outExpo(float t);
float inOutExpo(float t);
float inBack(float t);
float outBack(float t);
float inOutBack(float t);
float inElastic(float t);
float outElastic(float t);
float inBounce(float t);
float outBounce(float t);
float inOutBounce(float t);
float continuousLoop(float t); // 0 -> 1 -> 0

// Lookup by name ("outQuad"); nullptr for an unknown name.
Function byName(std::string_view name);

} // namespace engine::easing
