/*
 * Times a frame loop by standing between the program and three SDL calls. Each present adds a
 * timestamp, and each event poll measures the gap since the previous poll; both go into one
 * process-wide set of notes, filled only between start() and stop(). The figures are read from
 * those notes afterwards, and the real SDL call is made whether or not recording is on.
 */
#include "loop-record.hpp"

#include "engine/runtime.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>

extern "C" {
// With the linker's wrap option, calls to SDL_X arrive at __wrap_SDL_X, and __real_SDL_X reaches
// SDL itself. C linkage keeps these names unmangled so that they match.
void __real_SDL_RenderPresent(SDL_Renderer* renderer);
int __real_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count);
int __real_SDL_PollEvent(SDL_Event* event);
void __wrap_SDL_RenderPresent(SDL_Renderer* renderer);
int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count);
int __wrap_SDL_PollEvent(SDL_Event* event);
}

namespace bench {

namespace {

struct Notes {
    bool recording = false;
    std::vector<double> presents;
    std::vector<LoopRecord::Stall> stalls;
    double lastPollMs = -1;
    double longestTurnMs = 0;
};

Notes& notes() {
    static Notes instance;
    return instance;
}

double steadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void LoopRecord::start() {
    Notes& n = notes();
    n.presents.clear();
    n.presents.reserve(1 << 16); // a loop's notes allocate nothing while it runs
    n.stalls.clear();
    n.stalls.reserve(1 << 12);
    n.lastPollMs = -1;
    n.longestTurnMs = 0;
    n.recording = true;
}

void LoopRecord::stop() {
    notes().recording = false;
}

// The reference points into the shared notes, which the next start() clears; copy what must last
// longer.
const std::vector<double>& LoopRecord::presents() {
    return notes().presents;
}
const std::vector<LoopRecord::Stall>& LoopRecord::stalls() {
    return notes().stalls;
}
double LoopRecord::longestTurnMs() {
    return notes().longestTurnMs;
}

IntervalFigures intervalFigures(const std::vector<double>& presents) {
    constexpr double frameMs = 1000.0 / 60, toleranceMs = 2;
    IntervalFigures figures;
    std::size_t within = 0;
    // Presents at 0, 17 and 50 ms give intervals of 17 and 33: one of two is within tolerance, so
    // the share is 0.5 and the longest 33. Fewer than two presents leave all figures zero.
    for (std::size_t i = 1; i < presents.size(); ++i) {
        const double interval = presents[i] - presents[i - 1];
        ++figures.intervals;
        if (std::abs(interval - frameMs) <= toleranceMs) ++within;
        figures.longestMs = std::max(figures.longestMs, interval);
    }
    if (figures.intervals) figures.withinTwoMs = static_cast<double>(within) / figures.intervals;
    return figures;
}

} // namespace bench

namespace bench {
namespace {
void notePresent() {
    Notes& n = notes();
    // Once the reserved room is full, further presents are dropped rather than reallocating in the
    // middle of a measured loop.
    if (n.recording && n.presents.size() < n.presents.capacity()) n.presents.push_back(steadyMs());
}
} // namespace
} // namespace bench

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
    __real_SDL_RenderPresent(renderer);
    bench::notePresent();
}

// The software window shows only the areas that changed: that is its present.
int __wrap_SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    const int result = __real_SDL_UpdateWindowSurfaceRects(window, rects, count);
    bench::notePresent();
    return result;
}

int __wrap_SDL_PollEvent(SDL_Event* event) {
    bench::Notes& n = bench::notes();
    if (n.recording) {
        const double now = bench::steadyMs();
        // The turn must have begun at or after the first present. With that present at 100 ms and
        // polls at 95, 130 and 155, the 35 ms turn is ignored and the 25 ms one counts, as a stall
        // too.
        if (n.lastPollMs >= 0 && !n.presents.empty() && n.lastPollMs >= n.presents.front()) {
            const double turn = now - n.lastPollMs;
            n.longestTurnMs = std::max(n.longestTurnMs, turn);
            if (turn > bench::LoopRecord::stallMs && n.stalls.size() < n.stalls.capacity())
                n.stalls.push_back(
                    {turn, engine::Runtime::exists() ? engine::Runtime::current().now() : -1.0});
        }
        n.lastPollMs = now;
    }
    return __real_SDL_PollEvent(event);
}
