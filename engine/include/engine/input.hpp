#pragma once

#include "engine/display.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { began, moved, ended, cancelled };

struct TouchEvent {
    TouchPhase phase = TouchPhase::began;
    float x = 0, y = 0;           // content coordinates
    float xStart = 0, yStart = 0; // where the touch began
    int id = 0;                   // one id per finger (the mouse is 0)
    double time = 0;              // virtual ms
    std::shared_ptr<DisplayObject> target;
};

struct TapEvent {
    float x = 0, y = 0;
    int numTaps = 1;
    double time = 0;
    std::shared_ptr<DisplayObject> target;
};

struct KeyEvent {
    std::string phase;   // "down" or "up"
    std::string keyName; // "p", "f", "escape", "back", ...
};

// Routes pointer and key input. Touches go to the topmost visible object under the point whose
// listener takes them, down the stack until one handles the event; an object with the focus gets every
// later phase of its touch. A modal root limits touches and taps to its subtree.
class Input {
public:
    explicit Input(Display& display) : m_display(display) {}

    // Raw input in content coordinates (the backends and the script runner feed these).
    void touch(TouchPhase phase, float x, float y, int id, double nowMs);
    // A pointer (mouse or finger) as a device reports it: the touch phases, and a tap after a short
    // press that stayed in place (a second one soon after at the same place counts as a double tap).
    void pointer(TouchPhase phase, float x, float y, int id, double nowMs);
    // A tap as the platform reports it after a short touch.
    void tap(float x, float y, int numTaps, double nowMs);
    void key(const std::string& phase, const std::string& keyName);

    void setFocus(const std::shared_ptr<DisplayObject>& object, int touchId = 0);
    void clearFocus(int touchId = 0) { setFocus(nullptr, touchId); }

    // While set, only objects under this group take touches and taps.
    void setModalRoot(std::weak_ptr<Group> root) { m_modalRoot = std::move(root); }
    void clearModalRoot() { m_modalRoot.reset(); }
    // While blocked (scene effects run), touches and taps go nowhere.
    void setBlocked(bool blocked) { m_blocked = blocked; }

    // The system's own screen above the app: while it is set, touches and taps reach only objects
    // under `root`, whatever the modal root and the block say, and keys go to `onKey` alone. Setting
    // it ends the touches under way: objects holding their focus get the cancelled phase, and their
    // later phases go nowhere. Taps on the app count from one again once it is cleared.
    void setSystemScreen(std::weak_ptr<Group> root, std::function<void(const KeyEvent&)> onKey);
    void clearSystemScreen();

    int addKeyListener(std::function<bool(const KeyEvent&)> listener);
    void removeKeyListener(int id);

    // Mouse gestures turn into taps when the pointer stayed within this many content units.
    static constexpr float tapSlop = 10;
    static constexpr double doubleTapMs = 350;

private:
    std::vector<std::shared_ptr<DisplayObject>> hitStack(Point content, bool forTaps) const;
    struct Focus {
        int touchId;
        std::weak_ptr<DisplayObject> object;
    };
    struct ActiveTouch {
        int id;
        float xStart, yStart;
        double startTime;
        float maxDistance;
        float x, y; // the latest phase's
        double time;
    };
    Display& m_display;
    std::vector<Focus> m_focus;
    std::vector<ActiveTouch> m_active;
    std::weak_ptr<Group> m_modalRoot;
    bool m_blocked = false;
    std::weak_ptr<Group> m_systemRoot;
    std::function<void(const KeyEvent&)> m_systemKeys;
    struct KeyEntry {
        int id;
        std::function<bool(const KeyEvent&)> fn;
    };
    std::vector<KeyEntry> m_keyListeners;
    int m_nextKeyId = 1;
    double m_lastTapTime = -1e9;
    Point m_lastTap;
    int m_tapCount = 0;
};

Input& input();

} // namespace engine
