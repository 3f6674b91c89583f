#pragma once

#include <cstdint>

namespace engine {

// When a windowed loop's frames fall due, on a wall clock in milliseconds. Frame n after the anchor is
// due at anchor + n * frameMs, each at its own deadline, so that a frame begun late does not put off the
// ones after it. The pacer reads no clock: the loop tells it the time.
class FramePacer {
public:
    // At most this many frames are caught up with in one turn; further behind, the schedule starts anew.
    static constexpr int catchUpFrames = 4;

    explicit FramePacer(double frameMs) : m_frameMs(frameMs) {}

    // Starts the schedule: the first frame is due at nowMs.
    void start(double nowMs);
    // The frames to step at nowMs: none before the next deadline, else one for every deadline passed.
    // A loop further behind than catchUpFrames (a stall: a screen built, the window dragged, the
    // machine busy) steps one frame and is anchored anew at nowMs: the game takes up where it stopped,
    // as after a pause, instead of racing through the time it missed.
    int framesDue(double nowMs);
    double nextDeadline() const { return m_anchor + static_cast<double>(m_taken) * m_frameMs; }

    // When a sleep meant to end at the next deadline should end: early enough that most sleeps, as
    // late as recent ones ended, still end before the deadline, so that the loop waits out the rest
    // precisely, awake.
    double wakeTime() const { return nextDeadline() - m_wakeMarginMs; }
    // Tells that a sleep asked to end at askedMs ended at nowMs.
    void woke(double askedMs, double nowMs);
    double wakeMarginMs() const { return m_wakeMarginMs; }

    static constexpr double minimumWakeMarginMs = 0.25, maximumWakeMarginMs = 2;

private:
    double m_frameMs;
    double m_anchor = 0;      // the deadline of the first frame of the schedule
    std::int64_t m_taken = 0; // frames stepped since the anchor
    double m_wakeMarginMs = minimumWakeMarginMs;
};

} // namespace engine
