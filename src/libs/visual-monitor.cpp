/*
 * Draws a bar of live figures at the top of the stage and counts the game's objects for it.
 * create() replaces the earlier bar, stores the new Monitor in current() and registers a per-frame
 * handler, which keeps the bar in front and rewrites the text every few frames. Figures come
 * through the functions in Readings, so a caller can supply its own. group(), the key handler and
 * the object count find the bar through current().
 */
#include "libs/visual-monitor.hpp"

#include "engine/console.hpp"
#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/physics.hpp"
#include "engine/runtime.hpp"
#include "engine/utility-kit.hpp"

#include <algorithm>
#include <cmath>

namespace visualMonitor {

namespace {

struct Monitor {
    Readings readings;
    int updateFreq = 0;  // frames between refreshes, less one
    int updateCount = 0; // frames since the last refresh
    // Updated each frame, so the FPS figure spans one frame, not the time since the last refresh.
    double previousFrameTime = 0;
    // Weak, so this record does not keep a removed bar alive; the handler checks both pointers
    // before use.
    std::weak_ptr<engine::Group> group;
    std::weak_ptr<engine::Text> text;
};

// The bar of the latest create(); an earlier bar's per-frame handler ends when it sees it replaced.
std::shared_ptr<Monitor>& current() {
    static std::shared_ptr<Monitor> monitor;
    return monitor;
}

// With 60 configured, 20 ms gives 50, and 10 ms gives 100, cut to 60. Zero or negative elapsed
// time returns the configured rate and avoids the division.
int measuredFrameRate(double elapsedMs, int configured) {
    if (elapsedMs <= 0) return configured;
    // Frame times are not whole milliseconds; the addend keeps 1000 / 16.666... from coming out as 59.
    const int measured = static_cast<int>(std::floor(1000.0 / elapsedMs + 1e-6));
    return std::min(configured, measured);
}

// Megabytes cut (never raised) to two decimals.
double cutToHundredths(double value) {
    // The callers scale first: 1234567 bytes / 10000 = 123.4567, floored to 123, shown as 1.23.
    return std::floor(value) * 0.01;
}

void refresh(Monitor& monitor, engine::Text& text, double nowMs) {
    const Readings& readings = monitor.readings;
    const int fps = measuredFrameRate(nowMs - monitor.previousFrameTime, readings.frameRate);
    const double textureMb = cutToHundredths(static_cast<double>(readings.textureBytes()) / 10000.0);
    const double memoryMb = cutToHundredths(readings.memoryKilobytes() / 10.0);
    text.setText(engine::concat("FPS: ", fps, " ", " Texture Memory: ", textureMb, "mb ", " System Memory: ",
                                memoryMb, "mb ", " Stage Objects: ", countStageObjects()));
    // The line is wider than a phone-shaped screen at this size: shrink it to fit the bar, never grow it.
    const float room = engine::display().visibleArea().width() - 8;
    const float scale = text.width() > room ? room / text.width() : 1.0f;
    text.setScale(scale, scale);
}

void onEnterFrame(const std::shared_ptr<Monitor>& monitor) {
    const double now = monitor->readings.milliseconds();
    auto group = monitor->group.lock();
    auto text = monitor->text.lock();
    // With updateFreq 6 (60 frames per second) the first refresh comes on the eighth frame and
    // then every seventh, as the count restarts at 0 and is raised to 1 in the same frame.
    if (monitor->updateCount > monitor->updateFreq) {
        monitor->updateCount = 0;
        if (text) refresh(*monitor, *text, now);
    }
    // Objects added since the last frame could otherwise cover the bar.
    if (group) group->toFront();
    ++monitor->updateCount;
    monitor->previousFrameTime = now;
}

} // namespace

Readings deviceReadings() {
    return {.frameRate = engine::device().frameRate(),
            .milliseconds = [] { return engine::device().milliseconds(); },
            .textureBytes = [] { return engine::device().textureMemoryBytes(); },
            .memoryKilobytes = [] { return engine::device().heapMemoryKilobytes(); }};
}

std::shared_ptr<engine::Group> create(Readings readings) {
    // Has to come before current() changes, since group() looks the old bar up there.
    if (auto previous = group()) previous->removeSelf();

    auto monitor = std::make_shared<Monitor>();
    monitor->updateFreq = readings.frameRate / 10;
    monitor->readings = std::move(readings);

    const engine::VisibleArea area = engine::display().visibleArea();
    const float centerX = engine::display().contentWidth() / 2;
    auto bar = engine::Group::create(engine::stage());
    const float barHeight = 1.75f * fontSize;
    auto background =
        engine::Rect::create(bar.get(), centerX, area.top + barHeight / 2, area.width(), barHeight);
    background->setFillColor(engine::colors::black);
    background->setAlpha(0.65f);
    auto text = engine::Text::create(bar.get(), {.text = "",
                                                 .x = centerX,
                                                 .y = area.top + fontSize - 0.15f * fontSize,
                                                 .fontSize = fontSize,
                                                 .align = engine::TextAlign::center});
    text->setFillColor(engine::colors::white);
    monitor->group = bar;
    monitor->text = text;
    current() = monitor;

    // The handler needs its own id to remove itself, but the id exists only once addEnterFrame
    // returns; the shared int is filled in then.
    auto listenerId = std::make_shared<int>(0);
    std::weak_ptr<Monitor> weak = monitor;
    *listenerId = engine::runtime().addEnterFrame([weak, listenerId](double) {
        auto self = weak.lock();
        if (!self || self != current()) {
            engine::runtime().removeEnterFrame(*listenerId);
            return;
        }
        onEnterFrame(self);
    });
    return bar;
}

// Null before the first create() and once the bar is removed or destroyed.
std::shared_ptr<engine::Group> group() {
    const auto& monitor = current();
    if (!monitor) return nullptr;
    auto bar = monitor->group.lock();
    return bar && !bar->isRemoved() ? bar : nullptr;
}

int countStageObjects() {
    const auto& stage = engine::display().stage();
    int count = stage.root()->countObjects();
    // The engine's layer for scenes is part of the stage, not an object of the game's.
    if (stage.sceneLayer() && stage.sceneLayer()->parent() == stage.group()) --count;
    // All but one of the bar's own count is taken off, so a count of 3 lowers the total by 2.
    if (auto bar = group(); bar && bar->parent() == stage.group()) count -= bar->countObjects() - 1;
    return count;
}

// Acts on release, so holding a key toggles once. From any draw mode but normal, p goes back to
// normal. A bar hidden with f goes on being refreshed.
bool onKey(const engine::KeyEvent& event) {
    if (event.phase != "up") return false;
    if (event.keyName == "p") {
        auto& physics = engine::physics();
        physics.setDrawMode(physics.drawMode() == engine::DrawMode::normal ? "hybrid" : "normal");
    } else if (event.keyName == "f") {
        if (auto bar = group()) bar->setVisible(!bar->isVisible());
    }
    return false;
}

int installDebugKeys() {
    return engine::input().addKeyListener(onKey);
}

} // namespace visualMonitor
