#pragma once

#include "engine/display.hpp"
#include "engine/input.hpp"

#include <functional>
#include <memory>

// The frame-rate bar for runs off a device: a dark bar across the top of the visible area showing the
// frame rate, the memory in use and the number of display objects on the stage, and the debug keys
// "p" (physics outlines) and "f" (bar on or off).
namespace visualMonitor {

inline constexpr float fontSize = 16;

// Where the bar's figures come from; the device's by default.
struct Readings {
    int frameRate = 60;                      // the configured frames per second
    std::function<double()> milliseconds;    // the millisecond clock
    std::function<long long()> textureBytes; // texture memory in use, bytes
    std::function<double()> memoryKilobytes; // memory the game has in use, kilobytes
};

Readings deviceReadings();

// Builds the bar on the stage, visible (the caller hides it), starts refreshing it from the per-frame
// event for the rest of the run, also while hidden, and gives it back: a group holding the background
// and the text, which stays empty until the first refresh. The text is refreshed every
// (frameRate / 10 + 1)-th frame, the first time on the (frameRate / 10 + 2)-th after building; every
// frame the bar is brought to the front of the stage. A later call replaces the bar.
std::shared_ptr<engine::Group> create(Readings readings = deviceReadings());

// The bar once built, otherwise nothing.
std::shared_ptr<engine::Group> group();

// Display objects on the stage, the stage itself included and the bar counted as one object.
int countStageObjects();

// Acts on key releases only: "p" turns the physics debug drawing (outlines over the pictures) on or
// off, "f" shows or hides the bar. Never marks the event handled.
bool onKey(const engine::KeyEvent& event);

// Adds onKey to the key listeners; returns the listener's id.
int installDebugKeys();

} // namespace visualMonitor
