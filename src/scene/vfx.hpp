#pragma once

#include "engine/color.hpp"
#include "engine/display.hpp"

#include <functional>
#include <memory>

// Feedback effects on display objects. Each call starts its own transitions or per-frame listener and
// returns at once; nothing is handed back. Random tilts and shakes draw from engine::random's standard
// generator. Times are milliseconds; strengths are fractions (below 1) of the object's size.
//
// breath, impact, shake and bounce act only on an object that still has content bounds: for a missing
// or removed one they print "WARNING: Object not found" and return false; otherwise they return true.
namespace vfx {

// Endless squash and stretch, each leg `time` long with in-out-quad easing: to width w*k and height
// h/k, then to w/k and h*k, and again, with k = 1 - strength and w, h the size at the call. Groups and
// texts, whose box follows their content, swing their scales by the same factors instead. Ends when the
// object's transitions are cancelled or the object is removed; runs on while it is hidden.
bool breath(const std::shared_ptr<engine::DisplayObject>& object, float strength = 0.05f, double time = 250);

// Tilts the object at once to 15 - r degrees (r a random whole number from 1 to 30) and divides its
// scales by k = 1 - strength, then bounces rotation and scales back to their values at the call within
// `time` (out-bounce easing). The position is not touched.
bool impact(const std::shared_ptr<engine::DisplayObject>& object, float strength = 0.25f, double time = 250);

// A jitter of x and y that dies down over `frames` frames on the per-frame event, unaffected by the
// pausing of transitions. On odd frame counts it moves the object by up to amplitude / 2 * count / 100
// on each axis, on even counts it takes the last move back. A shake started while one runs adds its
// frames to those left (at most 180) and steps the shared count as well.
bool shake(const std::shared_ptr<engine::DisplayObject>& object, int frames = 30, int amplitude = 128);

// Frames of shaking the object has left (0 when it never shook or has come to rest).
int shakeFrames(const engine::DisplayObject& object);

// A rectangle over the whole visible area on top of the stage, filled with `colour` (components on
// the 0..1 scale; above 1 counts as 1), whose alpha goes from 1 to 0 in `time` (out-quad easing); it
// is removed at the end.
void screenFlash(engine::Color colour = {1, 1, 1, 1}, engine::BlendMode blendMode = engine::BlendMode::add,
                 double time = 500);

// Removes every flash still on the stage: one held by a pause of all transitions stays there, nearly
// clear, until they are resumed.
void removeScreenFlashes();

// A black rectangle over the visible area fading from alpha 0 to 1 after `delay`, in `time` (out-quad
// easing); at the end `onComplete` runs (when given) and the rectangle is removed.
void fadeOut(std::function<void()> onComplete = {}, double time = 500, double delay = 0);

// As fadeOut, from alpha 1 to 0.
void fadeIn(std::function<void()> onComplete = {}, double time = 500, double delay = 1);

// Endless drops from the object's resting y (its y at the call) minus width * strength back to the
// resting y, each `time` long with out-bounce easing.
bool bounce(const std::shared_ptr<engine::DisplayObject>& object, float strength = 0.05f, double time = 500);

} // namespace vfx
