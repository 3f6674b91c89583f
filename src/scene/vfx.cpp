/*
 * Builds the effects from engine transitions, and the shake from a per-frame listener. Callbacks
 * that outlast a call hold their object weakly and check it before use, so an effect does not
 * depend on the caller keeping the object. The endless effects go on by starting the next
 * transition from the onComplete of the last. Flashes and fades share veil() and remove their
 * rectangle when done. Shaking alone keeps data between calls, in a table by object.
 */
#include "scene/vfx.hpp"

#include "engine/console.hpp"
#include "engine/easing.hpp"
#include "engine/runtime.hpp"
#include "engine/transition.hpp"
#include "engine/utility-kit.hpp"
#include "engine/weak-bind.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace vfx {

namespace {

constexpr int maxShakeFrames = 180;
// The name is the only link between screenFlash() and removeScreenFlashes(), which finds the
// rectangles by it.
constexpr const char* screenFlashName = "screenFlash";

// A non-null pointer is not enough: a removed object may still be held by someone, and then it has
// no content bounds.
bool present(const std::shared_ptr<engine::DisplayObject>& object) {
    if (object && object->contentBounds()) return true;
    engine::print("WARNING: Object not found");
    return false;
}

// Groups and texts take their size from their content, so setting width or height does nothing.
bool sizeFollowsContent(const engine::DisplayObject& object) {
    return dynamic_cast<const engine::Group*>(&object) || dynamic_cast<const engine::Text*>(&object);
}

// Carries either a size or a pair of scales; breath() leaves the other pair empty.
struct BreathLeg {
    std::optional<float> width, height, xScale, yScale;
};

// The two legs swap places at each completion, so narrow and wide alternate. Their targets are
// fixed values worked out once in breath(), so rounding does not add up over many rounds.
void runBreathLeg(const std::weak_ptr<engine::DisplayObject>& weak, const BreathLeg& leg,
                  const BreathLeg& next, double time) {
    auto object = weak.lock();
    if (!object || object->isRemoved()) return;
    engine::transitions().to(
        object, {.xScale = leg.xScale,
                 .yScale = leg.yScale,
                 .width = leg.width,
                 .height = leg.height,
                 .time = time,
                 .easing = engine::easing::inOutQuad,
                 .onComplete = [weak, leg, next, time] { runBreathLeg(weak, next, leg, time); }});
}

// What a shaken object carries between frames; shared by every shake listener of the object.
struct ShakeState {
    int shakeFrames = 0;
    double iX = 0, iY = 0; // the offset last added on each axis
};

using ShakeStates =
    std::map<std::weak_ptr<engine::DisplayObject>, std::shared_ptr<ShakeState>, std::owner_less<>>;

// The shake values that belong to each shaken object, for as long as the object exists.
ShakeStates& shakeStates() {
    // The weak keys do not keep objects alive, and owner_less orders them by ownership, which
    // stays valid after an object has expired.
    static ShakeStates states;
    return states;
}

// The colour's alpha goes into the fill, while callers animate the alpha of the object itself.
std::shared_ptr<engine::Rect> veil(const engine::Color& colour) {
    const engine::VisibleArea area = engine::display().visibleArea();
    auto rect =
        engine::Rect::create(engine::stage(), area.centerX(), area.centerY(), area.width(), area.height());
    rect->setFillColor(colour);
    return rect;
}

void fade(float from, float to, std::function<void()> onComplete, double time, double delay) {
    auto rect = veil(engine::colors::black);
    // Set before the transition starts, so the starting alpha also holds during `delay`: fadeIn()
    // covers the screen in black from the moment of the call.
    rect->setAlpha(from);
    std::weak_ptr<engine::Rect> weak = rect;
    engine::transitions().to(rect, {.alpha = to,
                                    .time = time,
                                    .delay = delay,
                                    .easing = engine::easing::outQuad,
                                    .onComplete = [weak, onComplete = std::move(onComplete)] {
                                        // The callback runs before the rectangle goes, so after a
                                        // fadeOut() whatever it changes is still behind black.
                                        if (onComplete) onComplete();
                                        if (auto r = weak.lock()) r->removeSelf();
                                    }});
}

void runBounce(const std::weak_ptr<engine::DisplayObject>& weak, float restingY, float strength,
               double time) {
    auto object = weak.lock();
    if (!object || object->isRemoved()) return;
    // The width is read anew for each drop, but the resting y is passed along unchanged, so the
    // object does not drift. With width 100, strength 0.05 and resting y 200 it jumps to 195 and
    // falls back to 200.
    object->setY(restingY - object->width() * strength);
    engine::transitions().to(object, {.y = restingY,
                                      .time = time,
                                      .easing = engine::easing::outBounce,
                                      .onComplete = [weak, restingY, strength, time] {
                                          runBounce(weak, restingY, strength, time);
                                      }});
}

} // namespace

bool breath(const std::shared_ptr<engine::DisplayObject>& object, float strength, double time) {
    if (!present(object)) return false;
    // Strength must stay below 1, since k is also a divisor. At 0.05 an object of 100 by 100 goes
    // to 95 by about 105.3, then to about 105.3 by 95, which keeps its area the same at both ends.
    const float k = 1 - strength;
    BreathLeg narrow, wide;
    if (sizeFollowsContent(*object)) {
        const float sx = object->xScale(), sy = object->yScale();
        narrow = {.xScale = sx * k, .yScale = sy / k};
        wide = {.xScale = sx / k, .yScale = sy * k};
    } else {
        const float w = object->width(), h = object->height();
        narrow = {.width = w * k, .height = h / k};
        wide = {.width = w / k, .height = h * k};
    }
    runBreathLeg(object, narrow, wide, time);
    return true;
}

bool impact(const std::shared_ptr<engine::DisplayObject>& object, float strength, double time) {
    if (!present(object)) return false;
    const float k = 1 - strength;
    // Read before the tilt and the scaling, because these are the values the transition returns
    // to.
    const float rotation = object->rotation(), xScale = object->xScale(), yScale = object->yScale();
    // Gives whole degrees from -15 to 14. With strength 0.25, k is 0.75 and a scale of 1 jumps to
    // about 1.33.
    object->setRotation(static_cast<float>(15 - engine::randomInt(1, 30)));
    object->setScale(xScale / k, yScale / k);
    engine::transitions().to(object, {.xScale = xScale,
                                      .yScale = yScale,
                                      .rotation = rotation,
                                      .time = time,
                                      .easing = engine::easing::outBounce});
    return true;
}

bool shake(const std::shared_ptr<engine::DisplayObject>& object, int frames, int amplitude) {
    if (!present(object)) return false;
    auto& states = shakeStates();
    // Entries of objects that no longer exist are dropped at each new shake, so the table does not
    // grow with them.
    std::erase_if(states, [](const auto& entry) { return entry.first.expired(); });
    auto& state = states[object];
    if (!state) state = std::make_shared<ShakeState>();
    // Frames left over are added and then capped: 10 left and 30 new give 40, while 170 left and
    // 30 new give 180.
    state->shakeFrames = std::min(maxShakeFrames, frames + state->shakeFrames);
    state->iX = 0;
    state->iY = 0;

    // The id is known only once addEnterFrame() has returned, so the listener shares this holder
    // and reads the id from it when it removes itself.
    auto listenerId = std::make_shared<int>(0);
    std::weak_ptr<engine::DisplayObject> weak = object;
    *listenerId = engine::runtime().addEnterFrame([weak, state, amplitude, listenerId](double) {
        auto shaken = weak.lock();
        // The listener ends itself on the first frame that finds the count used up or the object
        // gone or removed.
        if (state->shakeFrames <= 0 || !shaken || !shaken->contentBounds()) {
            engine::runtime().removeEnterFrame(*listenerId);
            return;
        }
        if (state->shakeFrames % 2 == 1) {
            const double half = amplitude / 2.0;
            // The count also scales the strength, so the jitter fades as it falls. With amplitude
            // 128 at count 29, the random part runs from -63 to 64 and the offset from about -18.3
            // to 18.6.
            state->iX = (engine::randomInt(1, amplitude) - half) * state->shakeFrames / 100.0;
            state->iY = (engine::randomInt(1, amplitude) - half) * state->shakeFrames / 100.0;
            shaken->setPosition(static_cast<float>(shaken->x() + state->iX),
                                static_cast<float>(shaken->y() + state->iY));
        } else {
            shaken->setPosition(static_cast<float>(shaken->x() - state->iX),
                                static_cast<float>(shaken->y() - state->iY));
        }
        --state->shakeFrames;
    });
    return true;
}

// Uses find() rather than operator[], so asking about an object that never shook adds no entry.
int shakeFrames(const engine::DisplayObject& object) {
    const auto& states = shakeStates();
    auto found = states.find(object.weak_from_this());
    return found == states.end() ? 0 : found->second->shakeFrames;
}

void screenFlash(engine::Color colour, engine::BlendMode blendMode, double time) {
    // Clamps at both ends: {2, -1, 0.5, 1} becomes {1, 0, 0.5, 1}.
    auto unit = [](float c) { return std::clamp(c, 0.0f, 1.0f); };
    auto rect = veil({unit(colour.r), unit(colour.g), unit(colour.b), unit(colour.a)});
    rect->setMyName(screenFlashName);
    rect->setBlendMode(blendMode);
    engine::transitions().to(rect, {.alpha = 0,
                                    .time = time,
                                    .easing = engine::easing::outQuad,
                                    .onComplete = engine::weakBind(rect, &engine::Rect::removeSelf)});
}

void removeScreenFlashes() {
    // Flashes are gathered first and removed afterwards, because removing a child changes the
    // stage's list while it is being walked.
    std::vector<std::shared_ptr<engine::DisplayObject>> flashes;
    for (const auto& child : engine::stage()->children())
        if (child->myName() == screenFlashName) flashes.push_back(child);
    for (const auto& flash : flashes)
        flash->removeSelf();
}

void fadeOut(std::function<void()> onComplete, double time, double delay) {
    fade(0, 1, std::move(onComplete), time, delay);
}

void fadeIn(std::function<void()> onComplete, double time, double delay) {
    fade(1, 0, std::move(onComplete), time, delay);
}

bool bounce(const std::shared_ptr<engine::DisplayObject>& object, float strength, double time) {
    if (!present(object)) return false;
    runBounce(object, object->y(), strength, time);
    return true;
}

} // namespace vfx
