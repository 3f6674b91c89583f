#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// What a window's frame loop did, as seen from outside it: when each frame was shown and how long the
// loop went between two looks at its events. The link wraps SDL_RenderPresent and SDL_PollEvent (see
// CMakeLists.txt), so every caller in the program is seen, the engine's renderer as much as a bare
// window. Nothing is noted until start(); one loop is recorded at a time.
class LoopRecord {
public:
    // A turn of the loop that took long: the time between two polls of the window's events. Only turns
    // begun after the first frame shown since start() count: until then the window is starting.
    struct Stall {
        double ms = 0;
        double virtualMs = -1; // the runtime's clock at its end; -1 without a runtime
    };
    // Turns longer than this are kept as stalls.
    static constexpr double stallMs = 20;

    // Drops what was noted and begins noting.
    static void start();
    static void stop();

    // Steady-clock milliseconds at which each shown frame's present returned, in order.
    static const std::vector<double>& presents();
    static const std::vector<Stall>& stalls();
    // The longest turn of the loop since start().
    static double longestTurnMs();
};

// The intervals between shown frames, against the 60 Hz frame of 16.7 ms.
struct IntervalFigures {
    std::size_t intervals = 0;
    double withinTwoMs = 0; // share of intervals within 16.7 +- 2 ms
    double longestMs = 0;
};
IntervalFigures intervalFigures(const std::vector<double>& presents);

} // namespace bench
