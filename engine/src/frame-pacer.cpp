#include "frame-pacer.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void FramePacer::start(double nowMs) {
    m_anchor = nowMs;
    m_taken = 0;
}

int FramePacer::framesDue(double nowMs) {
    const double next = nextDeadline();
    if (nowMs < next) return 0;
    const auto passed = static_cast<std::int64_t>(std::floor((nowMs - next) / m_frameMs)) + 1;
    if (passed > catchUpFrames) {
        m_anchor = nowMs;
        m_taken = 1;
        return 1;
    }
    m_taken += passed;
    return static_cast<int>(passed);
}

void FramePacer::woke(double askedMs, double nowMs) {
    // A sleep that ended past the margin raises it by much, one within it lowers it by little: the
    // margin settles where lateShare of the sleeps end past it. Waking earlier than that for the rare
    // long oversleep would cost every frame the processor time of waiting awake.
    constexpr double lateShare = 0.05, fallMs = 0.005, riseMs = fallMs * (1 - lateShare) / lateShare;
    const bool late = nowMs - askedMs > m_wakeMarginMs;
    m_wakeMarginMs =
        std::clamp(m_wakeMarginMs + (late ? riseMs : -fallMs), minimumWakeMarginMs, maximumWakeMarginMs);
}

} // namespace engine
