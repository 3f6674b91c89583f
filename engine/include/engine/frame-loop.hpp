#pragma once

#include <functional>

namespace engine {

// What a windowed frame loop does each turn, supplied by its owner: the runtime, or a benchmark's
// bare window that measures the loop alone.
struct FrameLoopHooks {
    std::function<bool()> pumpEvents; // handles the window's events; false once it was closed
    std::function<void()> step;       // one fixed step of frameMs
    // Draws and shows the frame the steps left; whether it showed anything new (a loop may wait less
    // closely for the next frame after one that did not).
    std::function<bool()> present;
    std::function<bool()> finished; // asked before every step: true ends the loop
};

// Runs fixed steps of `frameMs` against the wall clock until the window closes or `finished` says so.
// Each frame has its own deadline, one frame after the one before: the loop waits for it, handles the
// events, steps the frames due and shows the result once. After a stall of a few frames the missed
// steps are caught up with; after a longer one the game goes on from where it stopped.
void runFrameLoop(double frameMs, const FrameLoopHooks& hooks);

} // namespace engine
