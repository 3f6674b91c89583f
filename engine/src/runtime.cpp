/*
 * Owns the engine's subsystems and drives them one frame at a time. Time is a count of frames, not
 * a reading of the wall clock: step() raises the counter and now() and appTime() are worked out
 * from it, so a run without a window can go at full speed and still see the same times. Subsystems
 * find one another through the free functions at the end, which look up the single live Runtime.
 * That makes the order of building, stepping and tearing down part of the contract.
 */
#include "engine/runtime.hpp"

#include "engine/ads.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/games-service-screen.hpp"
#include "engine/frame-loop.hpp"
#include "engine/games-service.hpp"
#include "engine/input.hpp"
#include "engine/module-state.hpp"
#include "engine/physics.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "engine/timer.hpp"
#include "engine/transition.hpp"
#include "engine/translation.hpp"
#include "window.hpp"

#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
// Set before the first subsystem is built and emptied after the last is gone, so that the free
// functions below still work from clean-up handlers.
Runtime* currentRuntime = nullptr;
} // namespace

// The order of building follows what each part takes a reference to: the record store comes before
// the games service and analytics, the display before input, window, renderer and scenes.
Runtime::Runtime(RuntimeOptions options) : m_options(std::move(options)) {
    if (currentRuntime) throw std::logic_error("only one engine::Runtime may exist at a time");
    currentRuntime = this;
    m_console = std::make_unique<Console>();
    if (m_options.captureConsole) m_console->startCapture();
    // The hooks read the members when they are called, so the console has to exist before the
    // device can print.
    m_device = std::make_unique<Device>(
        m_options, DeviceHooks{.clockMs = [this] { return now(); },
                               .requestQuit = [this] { requestQuit(); },
                               .print = [this](const std::string& line) { m_console->print(line); }});
    m_recordStore = std::make_unique<RecordStore>(m_options.dataDir, m_options.dataFolderName);
    // Lets a service answer through callLater(), on a later frame instead of inside the call that
    // asked.
    auto later = [this](std::function<void()> fn) { callLater(std::move(fn)); };
    m_translation = std::make_unique<Translation>(m_options.resourceDir);
    m_adNetwork = std::make_unique<AdNetwork>(later);
    m_gamesService = std::make_unique<GamesService>(*m_recordStore, later);
    m_analytics = std::make_unique<AnalyticsTracker>(*m_recordStore);
    // App time stands still while suspended, so timers, transitions and delayed scene changes all
    // pause together.
    auto clock = [this] { return appTime(); };
    m_timers = std::make_unique<Timers>(clock);
    m_transitions = std::make_unique<Transitions>(clock);
    m_display = std::make_unique<Display>(m_options.contentWidth, m_options.contentHeight, m_options.windowWidth,
                                          m_options.windowHeight, m_options.imageSuffix, m_options.imageSuffixScale);
    m_input = std::make_unique<Input>(*m_display);
    m_physics = std::make_unique<Physics>();
    m_window = std::make_unique<Window>(*m_display);
    // A headless run has a Window too, but one that is not opened; run() tells the two cases apart
    // by isOpen().
    if (!m_options.headless)
        m_window->open(m_options.windowTitle, m_options.windowWidth, m_options.windowHeight);
    m_renderer = std::make_unique<Renderer>(*m_display, *m_window, m_options.resourceDir);
    m_scenes = std::make_unique<Scenes>(m_display->stage(), clock);
    m_audio = std::make_unique<Audio>(m_options.headless);
    m_gamesServiceScreen = std::make_unique<GamesServiceScreen>(*this);
    // The handler keeps a plain pointer to the screen, so it has to be taken back before the
    // screen is destroyed, as the destructor does first.
    m_gamesService->setScreenHost(
        [screen = m_gamesServiceScreen.get()](const GamesServiceView& view, std::function<void()> closed) {
            screen->open(view, std::move(closed));
        });
    m_moduleStates = std::make_unique<ModuleStates>();
}

// Works in two rounds. Scenes, timers, transitions and module states are emptied first, while all
// but the games service screen still exist for their handlers to use; then the subsystems go one
// by one. Scenes have to be destroyed before the display, because each takes its view off the
// stage.
Runtime::~Runtime() {
    m_gamesService->setScreenHost({});
    m_gamesServiceScreen.reset();
    m_scenes->destroyAll();
    m_timers->cancelAll();
    m_transitions->cancelAll();
    m_moduleStates->clear();
    m_physics.reset();
    m_display.reset(); // clean-up handlers of what is left on the stage
    m_audio.reset();
    m_scenes.reset();
    m_renderer.reset();
    m_window.reset();
    m_input.reset();
    m_analytics.reset();
    m_gamesService.reset();
    m_adNetwork.reset();
    m_translation.reset();
    m_recordStore.reset();
    m_device.reset();
    m_transitions.reset();
    m_timers.reset();
    m_moduleStates.reset(); // and what a clean-up handler built anew since it was cleared
    m_console.reset();
    currentRuntime = nullptr;
}

Runtime& Runtime::current() {
    if (!currentRuntime) throw std::logic_error("no engine::Runtime exists");
    return *currentRuntime;
}

bool Runtime::exists() { return currentRuntime != nullptr; }

// Worked out from the count instead of summed, so rounding errors don't pile up. At 60 frames per
// second, frame 90 gives 1500 ms.
double Runtime::now() const { return static_cast<double>(m_frame) * 1000.0 / m_options.framesPerSecond; }

// Leaves out the suspended frames: at 60 frames per second, frame 90 with 30 of them suspended
// gives 1000 ms where now() gives 1500.
double Runtime::appTime() const {
    return static_cast<double>(m_frame - m_suspendedFrames) * 1000.0 / m_options.framesPerSecond;
}

// The snapshot shares ownership of its entries, so a listener that removes itself stays alive
// until it returns. It is one member used for all the lists, so a listener must not call step().
void Runtime::runListeners(ListenerList& listeners, double t) {
    // Listeners may add or remove listeners: run those there were at the start, unless removed since.
    m_snapshot.assign(listeners.begin(), listeners.end());
    for (auto& entry : m_snapshot)
        if (!entry->removed) entry->fn(t);
    m_snapshot.clear();
}

// The three lists draw ids from one counter, so an id is unique across them. A listener added
// during a round first runs in the next one.
int Runtime::addListener(ListenerList& listeners, std::function<void(double)> listener) {
    listeners.push_back(std::make_shared<Listener>(Listener{m_nextListenerId, std::move(listener)}));
    return m_nextListenerId++;
}

void Runtime::removeListener(ListenerList& listeners, int id) {
    // The mark reaches the snapshot being run, which erasing from the list alone would not: a
    // listener removed by an earlier one is skipped in the same frame.
    for (auto& entry : listeners)
        if (entry->id == id) entry->removed = true;
    std::erase_if(listeners, [id](const auto& l) { return l->id == id; });
}

void Runtime::step() {
    ++m_frame;
    // Both counters rise here, which holds appTime() still. Platform hooks go on running on now(),
    // and postponed calls wait for resume().
    if (m_suspended) {
        ++m_suspendedFrames;
        runListeners(m_platformHooks, now());
        return;
    }
    const double t = appTime();
    std::swap(m_later, m_laterRunning); // calls made now wait for the next frame
    for (auto& fn : m_laterRunning) fn();
    // The next swap makes this list m_later again, so calls left in it would run a second time.
    m_laterRunning.clear();
    m_timers->update(t);
    runListeners(m_enterFrame, t);
    m_transitions->update(t);
    m_physics->update(t);
    runListeners(m_systemHooks, t);
    runListeners(m_platformHooks, now());
    m_display->update(t);
    m_audio->update(t);
    m_device->update();
    m_scenes->update(t);
}

// Rounds up to whole frames: at 50 frames per second, advance(40) takes two steps and advance(50)
// three. The small allowance keeps a rounding error in now() from adding a frame.
void Runtime::advance(double ms) {
    const double end = now() + ms - 1e-9;
    while (now() < end && !m_quit) step();
}

int Runtime::addEnterFrame(std::function<void(double)> listener) {
    return addListener(m_enterFrame, std::move(listener));
}

void Runtime::removeEnterFrame(int id) {
    removeListener(m_enterFrame, id);
}

int Runtime::addSystemHook(std::function<void(double)> hook) {
    return addListener(m_systemHooks, std::move(hook));
}

void Runtime::removeSystemHook(int id) {
    removeListener(m_systemHooks, id);
}

int Runtime::addPlatformHook(std::function<void(double)> hook) {
    return addListener(m_platformHooks, std::move(hook));
}

void Runtime::removePlatformHook(int id) {
    removeListener(m_platformHooks, id);
}

// Calls don't nest: one resume() undoes any number of these. Called from inside a step, it lets
// the rest of that step run and holds from the next.
void Runtime::suspend() {
    if (m_suspended) return;
    m_suspended = true;
    m_audio->setDevicePaused(true);
}

void Runtime::resume() {
    if (!m_suspended) return;
    m_suspended = false;
    m_audio->setDevicePaused(false);
}

void Runtime::callLater(std::function<void()> fn) { m_later.push_back(std::move(fn)); }

void Runtime::run(std::optional<double> untilMs) {
    // Tested before the first step, and against now(), so suspended frames count towards the limit
    // too.
    auto finished = [&] { return m_quit || (untilMs && now() >= *untilMs); };
    // Headless: as fast as the machine allows. With a window: frames follow the wall clock.
    if (!m_window->isOpen()) {
        while (!finished())
            step();
        return;
    }
    runFrameLoop(frameDuration(), {.pumpEvents = [this] { return m_window->pumpEvents(*m_input, now()); },
                                   .step = [this] { step(); },
                                   .present = [this] { return presentFrame(); },
                                   .finished = finished});
}

// Draws in either case and tells whether anything changed since the last drawing. The count is
// read again after drawing, so changes made by the drawing itself don't pass for new ones.
bool Runtime::presentFrame() {
    const bool changed = DisplayObject::changeCount() != m_shownChange;
    m_renderer->present();
    m_shownChange = DisplayObject::changeCount();
    return changed;
}

Console& Runtime::console() { return *m_console; }
Timers& Runtime::timers() { return *m_timers; }
Transitions& Runtime::transitions() { return *m_transitions; }
Display& Runtime::display() { return *m_display; }
Input& Runtime::input() { return *m_input; }
Scenes& Runtime::scenes() { return *m_scenes; }
Audio& Runtime::audio() { return *m_audio; }
Physics& Runtime::physics() { return *m_physics; }
Device& Runtime::device() { return *m_device; }
RecordStore& Runtime::recordStore() { return *m_recordStore; }
Translation& Runtime::translation() { return *m_translation; }
AdNetwork& Runtime::adNetwork() { return *m_adNetwork; }
GamesService& Runtime::gamesService() { return *m_gamesService; }
AnalyticsTracker& Runtime::analyticsTracker() { return *m_analytics; }
Renderer& Runtime::renderer() { return *m_renderer; }
GamesServiceScreen& Runtime::gamesServiceScreen() {
    return *m_gamesServiceScreen;
}
ModuleStates& Runtime::moduleStates() { return *m_moduleStates; }

Runtime& runtime() { return Runtime::current(); }

// Outside a runtime (tools, early start-up) console lines still reach stdout.
Console& console() {
    static Console fallback;
    return Runtime::exists() ? Runtime::current().console() : fallback;
}
Timers& timers() { return runtime().timers(); }
Transitions& transitions() { return runtime().transitions(); }
Display& display() { return runtime().display(); }
Group* stage() { return runtime().display().stage().group(); }
Input& input() { return runtime().input(); }
Scenes& scenes() { return runtime().scenes(); }
Audio& audio() { return runtime().audio(); }
Physics& physics() { return runtime().physics(); }
Device& device() { return runtime().device(); }
RecordStore& recordStore() { return runtime().recordStore(); }
Translation& translation() { return runtime().translation(); }
AdNetwork& adNetwork() { return runtime().adNetwork(); }
GamesService& gamesService() { return runtime().gamesService(); }
AnalyticsTracker& analyticsTracker() { return runtime().analyticsTracker(); }
Renderer& renderer() { return runtime().renderer(); }
GamesServiceScreen& gamesServiceScreen() {
    return runtime().gamesServiceScreen();
}
ModuleStates& moduleStates() { return runtime().moduleStates(); }

} // namespace engine
