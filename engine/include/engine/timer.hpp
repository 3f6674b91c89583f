#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct TimerRecord;

// A handle to a timer; empty handles are safe to pause, resume or cancel.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<TimerRecord> record) : m_record(std::move(record)) {}
    bool valid() const { return m_record != nullptr; }
    // Firings so far.
    int count() const;
    // Running, paused or pending: not cancelled and not finished.
    bool active() const;
    bool paused() const;
    explicit operator bool() const { return active(); }

private:
    friend class Timers;
    std::shared_ptr<TimerRecord> m_record;
};

struct TimerEvent {
    int count = 0; // 1 on the first firing
    TimerHandle source;
};

// Timers on the virtual clock. A timer fires at the first frame boundary at or after its due time,
// at most once a frame; the next due time counts from the planned one, so an endless 1000 ms timer
// fires exactly 60 times in 60 s.
class Timers {
public:
    explicit Timers(std::function<double()> clock) : m_clock(std::move(clock)) {}

    // iterations: 1 once, n times, 0 or -1 endless.
    TimerHandle performWithDelay(double delayMs, std::function<void(const TimerEvent&)> fn, int iterations = 1);
    TimerHandle performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1);

    // Pause keeps the time left to the next firing; returns it (ms), or nothing for a handle that is not
    // running.
    std::optional<double> pause(const TimerHandle& handle);
    // Resume goes on with the time that was left; returns it, or nothing.
    std::optional<double> resume(const TimerHandle& handle);
    void cancel(const TimerHandle& handle);
    void cancelAll();

    // Called by the runtime once a frame.
    void update(double nowMs);
    std::size_t activeCount() const;

private:
    std::function<double()> m_clock;
    std::vector<std::shared_ptr<TimerRecord>> m_timers;
    std::vector<std::shared_ptr<TimerRecord>> m_due; // reused each frame
    std::uint64_t m_nextSequence = 0;
};

Timers& timers();

} // namespace engine
