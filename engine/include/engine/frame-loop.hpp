#pragma once

#include <functional>

namespace engine {

// What a windowed frame loop does each turn, supplied by its owner: the runtime, or a benchmark's
// bare window that measures the loop alone.
struct FrameLoopHooks {
    std::function<bool()> pumpEvents; // handles the window's events; false once it was closed
    std::function<void()> step;       // one fixed step of frameMs
    std::function<void()> present;    // draws and shows the frame the steps left
    std::function<bool()> finished;   // asked before every step: true ends the loop
};

// Runs fixed steps of `frameMs` against the wall clock until the window closes or `finished` says so.
void runFrameLoop(double frameMs, const FrameLoopHooks& hooks);

} // namespace engine
