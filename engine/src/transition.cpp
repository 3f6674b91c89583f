/*
 * Moves properties of display objects towards target values over time. Each way of starting a
 * transition ends in to(), which stores a record; update() then takes the starting values, writes
 * the eased ones, calls the completion callback and drops finished records. Handles hold records
 * weakly and records hold objects weakly, so neither keeps its target alive. Cancelling marks a
 * record as done, which update() checks before touching the object.
 */
#include "engine/transition.hpp"

#include <algorithm>

namespace engine {

namespace {

// These values index both fields and TransitionRecord::start, so their order must match the table
// below, with propertyCount last.
enum Property { px, py, palpha, pxScale, pyScale, protation, pwidth, pheight, propertyCount };

// Lets the loops reach a parameter by index. An optional that is set marks its property as
// animated; the others are left alone.
std::optional<float> TransitionParams::*const fields[propertyCount] = {
    &TransitionParams::x,      &TransitionParams::y,        &TransitionParams::alpha, &TransitionParams::xScale,
    &TransitionParams::yScale, &TransitionParams::rotation, &TransitionParams::width, &TransitionParams::height};

float read(const DisplayObject& o, int p) {
    switch (p) {
    case px: return o.x();
    case py: return o.y();
    case palpha: return o.alpha();
    case pxScale: return o.xScale();
    case pyScale: return o.yScale();
    case protation: return o.rotation();
    case pwidth: return o.width();
    default: return o.height();
    }
}

// Height is the default case here and in read(), so a new property needs a case in both.
void write(DisplayObject& o, int p, float v) {
    switch (p) {
    case px: o.setX(v); break;
    case py: o.setY(v); break;
    case palpha: o.setAlpha(v); break;
    case pxScale: o.setXScale(v); break;
    case pyScale: o.setYScale(v); break;
    case protation: o.setRotation(v); break;
    case pwidth: o.setWidth(v); break;
    default: o.setHeight(v); break;
    }
}

} // namespace

struct TransitionRecord {
    std::weak_ptr<DisplayObject> object;
    // Only compared by address in cancel(), never dereferenced, so it may outlive the object.
    const DisplayObject* raw = nullptr;
    TransitionParams params;
    double created = 0;
    double begin = 0;           // when the values start moving (created + delay)
    bool started = false;
    bool paused = false;
    double pausedAt = 0;
    bool done = false;
    std::optional<float> start[propertyCount];
    std::optional<PathOffsets> startPath;
};

bool TransitionHandle::active() const {
    // An erased record fails to lock, so a finished transition reads as inactive.
    auto r = m_record.lock();
    return r && !r->done;
}

bool TransitionHandle::paused() const {
    auto r = m_record.lock();
    return r && !r->done && r->paused;
}

TransitionHandle Transitions::to(const std::shared_ptr<DisplayObject>& object, TransitionParams params) {
    auto record = std::make_shared<TransitionRecord>();
    record->object = object;
    record->raw = object.get();
    record->created = m_clock();
    record->begin = record->created + std::max(0.0, params.delay);
    record->params = std::move(params);
    // update() calls the easing without checking it, so one has to be set here.
    if (!record->params.easing) record->params.easing = easing::linear;
    m_records.push_back(record);
    return TransitionHandle(record);
}

// Swaps the current and given values: an object at alpha 1 with params.alpha 0 is set to 0 at
// once, even when there is a delay, and then moves back to 1. Each value must be read before it is
// overwritten. The object must not be null.
TransitionHandle Transitions::from(const std::shared_ptr<DisplayObject>& object, TransitionParams params) {
    TransitionParams reversed = params;
    for (int p = 0; p < propertyCount; ++p) {
        if (!(params.*fields[p])) continue;
        reversed.*fields[p] = read(*object, p);
        write(*object, p, *(params.*fields[p]));
    }
    if (params.path) {
        reversed.path = object->pathOffsets();
        object->pathOffsets() = *params.path;
    }
    return to(object, std::move(reversed));
}

TransitionHandle Transitions::moveTo(const std::shared_ptr<DisplayObject>& object, float x, float y,
                                     TransitionParams params) {
    params.x = x;
    params.y = y;
    return to(object, std::move(params));
}

TransitionHandle Transitions::moveBy(const std::shared_ptr<DisplayObject>& object, float dx, float dy,
                                     TransitionParams params) {
    // The target is fixed now: from x 100 with dx 50 it is 150, even if the object moves during
    // the delay.
    return moveTo(object, object->x() + dx, object->y() + dy, std::move(params));
}

TransitionHandle Transitions::fadeIn(const std::shared_ptr<DisplayObject>& object, TransitionParams params) {
    params.alpha = 1;
    return to(object, std::move(params));
}

TransitionHandle Transitions::fadeOut(const std::shared_ptr<DisplayObject>& object, TransitionParams params) {
    params.alpha = 0;
    return to(object, std::move(params));
}

void Transitions::cancel(const TransitionHandle& handle) {
    if (auto r = handle.m_record.lock()) r->done = true;
}

void Transitions::cancel(const DisplayObject* object) {
    for (auto& r : m_records)
        if (r->raw == object) r->done = true;
}

void Transitions::cancelTag(const std::string& tag) {
    for (auto& r : m_records)
        if (r->params.tag == tag) r->done = true;
}

void Transitions::cancelAll() {
    // Marking matters as well as clearing: when a callback calls this, update() still holds the
    // records in m_running.
    for (auto& r : m_records) r->done = true;
    m_records.clear();
}

void Transitions::pause(const TransitionHandle& handle) {
    auto r = handle.m_record.lock();
    if (!r || r->done || r->paused) return;
    r->paused = true;
    r->pausedAt = m_clock();
}

void Transitions::resume(const TransitionHandle& handle) {
    auto r = handle.m_record.lock();
    if (!r || r->done || !r->paused) return;
    r->paused = false;
    // Shifts the start by the length of the pause: begin 1000, paused at 1200 and resumed at 1700
    // gives 1500, so 200 ms have still elapsed. A pause during the delay extends it likewise.
    r->begin += m_clock() - r->pausedAt;
}

void Transitions::pauseAll() {
    for (auto& r : m_records) pause(TransitionHandle(r));
}

void Transitions::resumeAll() {
    // Also resumes transitions that were paused one by one.
    for (auto& r : m_records) resume(TransitionHandle(r));
}

void Transitions::update(double nowMs) {
    m_running.assign(m_records.begin(), m_records.end()); // callbacks may start or cancel transitions
    for (auto& r : m_running) {
        if (r->done) continue;
        // A removed object's transition ends here, held or waiting for its delay as well.
        auto object = r->object.lock();
        if (!object || object->isRemoved()) {
            // Ends without calling onComplete.
            r->done = true;
            continue;
        }
        if (r->paused || nowMs < r->begin) continue;
        if (!r->started) {
            // Starting values are taken after the delay, not in to(), so the motion begins from
            // wherever the object is by then.
            r->started = true;
            for (int p = 0; p < propertyCount; ++p)
                if (r->params.*fields[p]) r->start[p] = read(*object, p);
            if (r->params.path) r->startPath = object->pathOffsets();
        }
        const double time = r->params.time;
        // A time of zero or less jumps straight to the target and avoids the division.
        const float t = time <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (nowMs - r->begin) / time));
        // At the end the factor is exactly 1, whatever the easing would return.
        const float eased = t >= 1 ? 1.0f : r->params.easing(t);
        for (int p = 0; p < propertyCount; ++p) {
            if (!r->start[p]) continue;
            const float target = *(r->params.*fields[p]);
            // From 10 to 30 with eased 0.25 gives 15.
            write(*object, p, *r->start[p] + (target - *r->start[p]) * eased);
        }
        if (r->startPath) {
            const PathOffsets& a = *r->startPath;
            const PathOffsets& b = *r->params.path;
            auto mix = [eased](float from, float to) { return from + (to - from) * eased; };
            object->pathOffsets() = {mix(a.x1, b.x1), mix(a.y1, b.y1), mix(a.x2, b.x2), mix(a.y2, b.y2),
                                     mix(a.x3, b.x3), mix(a.y3, b.y3), mix(a.x4, b.x4), mix(a.y4, b.y4)};
        }
        if (t >= 1) {
            // Set before the callback, which therefore sees its own transition as inactive.
            r->done = true;
            if (r->params.onComplete) r->params.onComplete();
        }
    }
    m_running.clear();
    std::erase_if(m_records, [](const auto& r) { return r->done; });
}

} // namespace engine
