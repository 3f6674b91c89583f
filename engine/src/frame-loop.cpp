#include "engine/frame-loop.hpp"

#include "frame-pacer.hpp"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

class WallClock {
public:
    double nowMs() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - m_origin).count();
    }
    void sleepUntil(double ms) const {
        // Rounded up, so that the clock has reached `ms` when the sleep ends.
        std::this_thread::sleep_until(
            m_origin + std::chrono::ceil<Clock::duration>(std::chrono::duration<double, std::milli>(ms)));
    }

private:
    Clock::time_point m_origin = Clock::now();
};

void relaxWhileSpinning() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Waits for the pacer's next deadline. Precisely: sleeps until shortly before it and spends the rest
// awake, reading the clock; otherwise a sleep, which may end a little late, does.
void waitForNextFrame(FramePacer& pacer, const WallClock& clock, bool precisely) {
    const double deadline = pacer.nextDeadline();
    if (!precisely) {
        if (clock.nowMs() < deadline) clock.sleepUntil(deadline);
        return;
    }
    const double wake = pacer.wakeTime();
    if (clock.nowMs() < wake) {
        clock.sleepUntil(wake);
        pacer.woke(wake, clock.nowMs());
    }
    while (clock.nowMs() < deadline)
        relaxWhileSpinning();
}

} // namespace

void runFrameLoop(double frameMs, const FrameLoopHooks& hooks) {
    const WallClock clock;
    FramePacer pacer(frameMs);
    pacer.start(clock.nowMs());
    // Only a frame that shows something new needs its deadline kept to the fraction of a millisecond;
    // waiting that closely costs processor time.
    bool showedChange = true;
    while (!hooks.finished()) {
        waitForNextFrame(pacer, clock, showedChange);
        if (!hooks.pumpEvents()) break;
        bool stepped = false;
        for (int due = pacer.framesDue(clock.nowMs()); due > 0 && !hooks.finished(); --due) {
            hooks.step();
            stepped = true;
        }
        // A present that waits for the display's vertical blank (vsync) may end past the next deadline:
        // the next frame then starts at once, and the frames it missed are stepped by the deadlines.
        if (stepped) showedChange = hooks.present();
    }
}

} // namespace engine
