/*
 * Runs callbacks at planned times. Scheduling appends a shared record, handles point at the same
 * record, and pausing or cancelling one changes only its fields; update() does the firing and then
 * drops what is done. The time given to update() must come from the same clock as m_clock, because
 * due times are compared with it.
 */
#include "engine/timer.hpp"

#include <algorithm>

namespace engine {

struct TimerRecord {
    double delay = 0;
    double due = 0;           // planned time of the next firing
    double remaining = 0;     // time left to the next firing while paused
    int iterations = 1;       // 0 endless
    int count = 0;
    bool paused = false;
    bool done = false;
    std::uint64_t sequence = 0; // creation order, breaks ties between equal due times
    std::function<void(const TimerEvent&)> fn;
};

int TimerHandle::count() const { return m_record ? m_record->count : 0; }
bool TimerHandle::active() const { return m_record && !m_record->done; }
bool TimerHandle::paused() const { return m_record && !m_record->done && m_record->paused; }

TimerHandle Timers::performWithDelay(double delayMs, std::function<void(const TimerEvent&)> fn, int iterations) {
    auto record = std::make_shared<TimerRecord>();
    record->delay = std::max(0.0, delayMs);
    record->due = m_clock() + record->delay;
    // A negative count becomes 0, which runs endlessly.
    record->iterations = iterations < 0 ? 0 : iterations;
    record->sequence = m_nextSequence++;
    record->fn = std::move(fn);
    m_timers.push_back(record);
    return TimerHandle(record);
}

TimerHandle Timers::performWithDelay(double delayMs, std::function<void()> fn, int iterations) {
    return performWithDelay(delayMs, [fn = std::move(fn)](const TimerEvent&) { fn(); }, iterations);
}

std::optional<double> Timers::pause(const TimerHandle& handle) {
    auto& record = handle.m_record;
    if (!record || record->done || record->paused) return std::nullopt;
    record->paused = true;
    // Due at 1500 and paused at 1200 leaves 300, so resuming at 5000 makes it due at 5300. An
    // overdue timer keeps 0.
    record->remaining = std::max(0.0, record->due - m_clock());
    return record->remaining;
}

std::optional<double> Timers::resume(const TimerHandle& handle) {
    auto& record = handle.m_record;
    if (!record || record->done || !record->paused) return std::nullopt;
    record->paused = false;
    record->due = m_clock() + record->remaining;
    return record->remaining;
}

void Timers::cancel(const TimerHandle& handle) {
    // Only marked here; update() erases it later, so a callback can cancel while the due timers
    // are being walked.
    if (handle.m_record) handle.m_record->done = true;
}

void Timers::cancelAll() {
    for (auto& record : m_timers) record->done = true;
    m_timers.clear();
}

void Timers::update(double nowMs) {
    // Fire in due order; timers made by a callback wait for the next frame.
    auto& due = m_due;
    due.clear();
    for (auto& record : m_timers)
        if (!record->done && !record->paused && record->due <= nowMs + 1e-9) due.push_back(record);
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
    });
    for (auto& record : due) {
        if (record->done || record->paused) continue; // cancelled or paused by an earlier callback
        ++record->count;
        // The next firing counts from the planned time, so lateness doesn't add up: delay 100, due
        // 1000, fired at 1016, next at 1100. All of this is settled before the call, so a callback
        // that pauses its own timer keeps the right remaining time, and in the last firing its
        // handle is already inactive.
        const bool last = record->iterations != 0 && record->count >= record->iterations;
        if (last) record->done = true;
        else record->due += record->delay > 0 ? record->delay : 1e-6;
        // Never fire twice in one frame, even when a delay is shorter than a frame.
        if (!last && record->due <= nowMs) record->due = nowMs + 1e-6;
        record->fn(TimerEvent{record->count, TimerHandle(record)});
    }
    due.clear();
    std::erase_if(m_timers, [](const auto& record) { return record->done; });
}

// Paused timers count as active.
std::size_t Timers::activeCount() const {
    return std::count_if(m_timers.begin(), m_timers.end(), [](const auto& r) { return !r->done; });
}

} // namespace engine
