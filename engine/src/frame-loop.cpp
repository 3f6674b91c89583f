#include "engine/frame-loop.hpp"

#include <SDL.h>
#include <algorithm>

namespace engine {

void runFrameLoop(double frameMs, const FrameLoopHooks& hooks) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    double owed = 0;
    while (!hooks.finished()) {
        if (!hooks.pumpEvents()) break;
        const Uint64 counter = SDL_GetPerformanceCounter();
        owed += static_cast<double>(counter - last) * 1000.0 / static_cast<double>(frequency);
        last = counter;
        // Catch up at most a few frames after a stall, so the game slows down instead of jumping.
        owed = std::min(owed, frameMs * 4);
        bool stepped = false;
        while (owed >= frameMs && !hooks.finished()) {
            hooks.step();
            owed -= frameMs;
            stepped = true;
        }
        // A frame left unchanged is not shown again, so nothing waits for the display: the loop sleeps
        // until the next frame is due.
        if (stepped)
            hooks.present();
        else
            SDL_Delay(static_cast<Uint32>(std::max(1.0, frameMs - owed)));
    }
}

} // namespace engine
