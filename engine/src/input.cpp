/*
 * Turns raw pointer and key events into calls on the listeners of display objects. A pointer event
 * first goes through touch, which keeps one record per finger and sends the event to the focused
 * object or down the hit stack; a release that was quick and still enough then goes on to tap.
 * While its root is alive, a system screen takes the place of the stage in hit tests and lifts the
 * block on input; a modal root comes next. Touch records and focuses are both keyed by touch id.
 */
#include "engine/input.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Collects, top-down, every object under the point that has a listener of the wanted kind. A group
// comes after the children it holds, since they are drawn above it.
void collect(const std::shared_ptr<DisplayObject>& object, Point p, bool forTaps,
             std::vector<std::shared_ptr<DisplayObject>>& out) {
    // An object that takes no touches shuts out its whole subtree, not just itself.
    if (!object->takesTouches()) return;
    if (auto group = std::dynamic_pointer_cast<Group>(object)) {
        const auto& children = group->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) collect(*it, p, forTaps, out);
    }
    const bool listens = forTaps ? object->hasTapListeners() : object->hasTouchListeners();
    if (listens && object->hitTest(p)) out.push_back(object);
}

} // namespace

// The list owns what it holds, so an object that a listener removes during a dispatch is not
// destroyed under the loop. Neither the system root nor the modal one falls through to the stage:
// a point that misses everything in them gives an empty list.
std::vector<std::shared_ptr<DisplayObject>> Input::hitStack(Point content, bool forTaps) const {
    std::vector<std::shared_ptr<DisplayObject>> out;
    if (auto system = m_systemRoot.lock()) {
        collect(system, content, forTaps, out);
        return out;
    }
    if (auto modal = m_modalRoot.lock()) {
        collect(modal, content, forTaps, out);
        return out;
    }
    collect(m_display.stageGroup(), content, forTaps, out);
    return out;
}

void Input::touch(TouchPhase phase, float x, float y, int id, double nowMs) {
    auto active = std::find_if(m_active.begin(), m_active.end(), [id](const auto& a) { return a.id == id; });
    if (phase == TouchPhase::began) {
        // A second press with the same id starts a new record, with its own start point and
        // distance.
        if (active != m_active.end()) m_active.erase(active);
        m_active.push_back({id, x, y, nowMs, 0, x, y, nowMs});
        active = m_active.end() - 1;
    }
    if (active == m_active.end()) return; // a move or release without a press
    active->maxDistance = std::max(active->maxDistance, std::hypot(x - active->xStart, y - active->yStart));
    active->x = x, active->y = y, active->time = nowMs;
    // Filled from the record now, because the erase below makes the iterator invalid.
    TouchEvent event{phase, x, y, active->xStart, active->yStart, id, nowMs, nullptr};
    const bool last = phase == TouchPhase::ended || phase == TouchPhase::cancelled;
    if (last) m_active.erase(active);

    auto focus = std::find_if(m_focus.begin(), m_focus.end(), [id](const auto& f) { return f.touchId == id; });
    // A focused touch goes to its object alone, wherever the point is and even while input is
    // blocked. If that object is gone, the event is dropped, not passed to what lies under the
    // point.
    if (focus != m_focus.end()) {
        auto object = focus->object.lock();
        // Erased before the call, since the listener may itself change m_focus.
        if (last) m_focus.erase(focus);
        if (object && !object->isRemoved()) object->dispatchTouch(event);
        return;
    }
    if (m_blocked && !m_systemRoot.lock()) return;
    for (auto& object : hitStack({x, y}, false))
        if (object->dispatchTouch(event)) break;
}

void Input::pointer(TouchPhase phase, float x, float y, int id, double nowMs) {
    // A copy taken before touch runs, since a release erases the record there.
    std::optional<ActiveTouch> before;
    for (const auto& a : m_active)
        if (a.id == id) before = a;
    touch(phase, x, y, id, nowMs);
    if (phase != TouchPhase::ended || !before) return;
    // The copy does not know the release point yet, so its distance is added here.
    const float moved = std::max(before->maxDistance, std::hypot(x - before->xStart, y - before->yStart));
    if (moved > tapSlop || nowMs - before->startTime > 1000) return;
    // A tap counts on from the last one when it is close to it in both time and place; a third in
    // the same rhythm gives a count of 3.
    const bool again = nowMs - m_lastTapTime <= doubleTapMs && std::hypot(x - m_lastTap.x, y - m_lastTap.y) <= 2 * tapSlop;
    m_tapCount = again ? m_tapCount + 1 : 1;
    m_lastTapTime = nowMs;
    m_lastTap = {x, y};
    tap(x, y, m_tapCount, nowMs);
}

void Input::tap(float x, float y, int numTaps, double nowMs) {
    if (m_blocked && !m_systemRoot.lock()) return;
    TapEvent event{x, y, numTaps, nowMs, nullptr};
    for (auto& object : hitStack({x, y}, true))
        if (object->dispatchTap(event)) break;
}

void Input::key(const std::string& phase, const std::string& keyName) {
    KeyEvent event{phase, keyName};
    if (m_systemKeys) {
        auto onKey = m_systemKeys; // it may clear the system screen
        onKey(event);
        return;
    }
    // A copy, so that listeners may be added or removed while the loop runs. One that is removed
    // by an earlier listener still gets this key.
    auto listeners = m_keyListeners;
    for (auto& entry : listeners)
        if (entry.fn(event)) break;
}

void Input::setSystemScreen(std::weak_ptr<Group> root, std::function<void(const KeyEvent&)> onKey) {
    m_systemRoot = std::move(root);
    m_systemKeys = std::move(onKey);
    // Both lists are emptied before any listener is told, so a focus set by a listener now is
    // kept. Later moves and releases of the old fingers find no record and are ignored until a new
    // press.
    auto focused = std::move(m_focus);
    m_focus.clear();
    std::vector<ActiveTouch> active = std::move(m_active);
    m_active.clear();
    for (const Focus& focus : focused) {
        auto object = focus.object.lock();
        auto touch = std::find_if(active.begin(), active.end(),
                                  [&focus](const ActiveTouch& a) { return a.id == focus.touchId; });
        if (!object || object->isRemoved() || touch == active.end()) continue;
        TouchEvent event{TouchPhase::cancelled, touch->x,  touch->y,    touch->xStart,
                         touch->yStart,         touch->id, touch->time, nullptr};
        object->dispatchTouch(event);
    }
}

void Input::clearSystemScreen() {
    m_systemRoot.reset();
    m_systemKeys = nullptr;
    // A tap on the app just after one on the system's screen is the app's first.
    m_tapCount = 0;
    m_lastTapTime = -1e9;
}

void Input::setFocus(const std::shared_ptr<DisplayObject>& object, int touchId) {
    // A touch id has at most one focus, so the old one goes first; a null object just releases it.
    std::erase_if(m_focus, [touchId](const auto& f) { return f.touchId == touchId; });
    if (object) m_focus.push_back({touchId, object});
}

int Input::addKeyListener(std::function<bool(const KeyEvent&)> listener) {
    m_keyListeners.push_back({m_nextKeyId, std::move(listener)});
    return m_nextKeyId++;
}

void Input::removeKeyListener(int id) {
    std::erase_if(m_keyListeners, [id](const auto& e) { return e.id == id; });
}

} // namespace engine
