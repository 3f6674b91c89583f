#pragma once

#include "engine/display.hpp"
#include "engine/easing.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The properties a transition may drive, and how.
struct TransitionParams {
    std::optional<float> x, y, alpha, xScale, yScale, rotation, width, height;
    std::optional<PathOffsets> path; // the four corner offsets, each value eased alike
    double time = 500;  // ms
    double delay = 0;   // ms before it starts
    easing::Function easing = easing::linear;
    std::function<void()> onComplete; // after the last value was set
    std::string tag;
};

struct TransitionRecord;

class TransitionHandle {
public:
    TransitionHandle() = default;
    explicit TransitionHandle(std::weak_ptr<TransitionRecord> record) : m_record(std::move(record)) {}
    // Not yet finished nor cancelled.
    bool active() const;
    bool paused() const;

private:
    friend class Transitions;
    std::weak_ptr<TransitionRecord> m_record;
};

// Value transitions on the virtual clock. A transition of a removed object ends without completing, at
// the next update, whether it runs, waits for its delay or is paused.
class Transitions {
public:
    explicit Transitions(std::function<double()> clock) : m_clock(std::move(clock)) {}

    // From the values at the start (after the delay) to the given ones.
    TransitionHandle to(const std::shared_ptr<DisplayObject>& object, TransitionParams params);
    // Sets the given values now and goes from them back to the object's current ones.
    TransitionHandle from(const std::shared_ptr<DisplayObject>& object, TransitionParams params);
    TransitionHandle moveTo(const std::shared_ptr<DisplayObject>& object, float x, float y, TransitionParams params = {});
    TransitionHandle moveBy(const std::shared_ptr<DisplayObject>& object, float dx, float dy, TransitionParams params = {});
    TransitionHandle fadeIn(const std::shared_ptr<DisplayObject>& object, TransitionParams params = {});
    TransitionHandle fadeOut(const std::shared_ptr<DisplayObject>& object, TransitionParams params = {});

    void cancel(const TransitionHandle& handle);
    void cancel(const DisplayObject* object);
    void cancelTag(const std::string& tag);
    void cancelAll();

    void pause(const TransitionHandle& handle);
    void resume(const TransitionHandle& handle);
    // Holds every transition that exists now; those started later run.
    void pauseAll();
    // Goes on with every paused transition.
    void resumeAll();

    // Called by the runtime once a frame.
    void update(double nowMs);
    std::size_t activeCount() const { return m_records.size(); }

private:
    std::function<double()> m_clock;
    std::vector<std::shared_ptr<TransitionRecord>> m_records;
    std::vector<std::shared_ptr<TransitionRecord>> m_running; // reused each frame
};

Transitions& transitions();

} // namespace engine
