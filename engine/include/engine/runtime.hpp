#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Console;
class Timers;
class Transitions;
class Display;
class Input;
class Scenes;
class Audio;
class Physics;
class Device;
class RecordStore;
class Renderer;
class Window;
class Translation;
class AdNetwork;
class GamesService;
class GamesServiceScreen;
class AnalyticsTracker;
class ModuleStates;

struct RuntimeOptions {
    bool headless = true;
    int windowWidth = 1440; // pixels
    int windowHeight = 960;
    std::string windowTitle = "engine";
    std::filesystem::path resourceDir{}; // read-only assets, below which the game's resource paths lie
    std::filesystem::path dataDir{};     // the writable folder; empty means the XDG data folder
    std::string dataFolderName = "engine-app"; // the app's subfolder of the XDG data folder
    std::optional<std::string> language{};       // device language override ("de")
    std::optional<std::int64_t> clockSeconds{};  // device time at start, in whole seconds since the epoch
    float contentWidth = 480;          // content units
    float contentHeight = 320;
    int framesPerSecond = 60;
    std::string imageSuffix = "@3x";   // used where pixels per content unit >= imageSuffixScale
    float imageSuffixScale = 3;
    std::string appVersion = "1.0";
    bool captureConsole = false;       // tests: keep console lines instead of printing them
};

// Owns every engine facility and the virtual clock. Exactly one runtime exists at a time; the free
// accessors (engine::timers(), engine::stage(), ...) reach the current one.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static bool exists();

    const RuntimeOptions& options() const { return m_options; }

    // Virtual time in milliseconds since the runtime started; advanced only by step(). Input, scripts
    // and the device's clock go by it.
    double now() const;
    // The app's clock: now() less the time the app was suspended. Timers, transitions, per-frame
    // listeners, system hooks, sprites, audio and scene effects go by it.
    double appTime() const;
    std::uint64_t frameCount() const { return m_frame; }
    double frameDuration() const { return 1000.0 / m_options.framesPerSecond; }

    // One frame: deferred calls, timers, per-frame listeners, transitions, physics, system hooks,
    // platform hooks, sprites, audio, the device's reports, the scene manager's pending switches, then
    // drawing when a window is open. While the app is suspended, only the platform hooks and drawing.
    void step();
    // Steps whole frames until at least `ms` more virtual time has passed.
    void advance(double ms);

    // Per-frame listeners, called every frame with the frame's virtual time.
    int addEnterFrame(std::function<void(double nowMs)> listener);
    void removeEnterFrame(int id);

    // Runs `fn` at the start of the next frame (asynchronous results of services arrive this way).
    void callLater(std::function<void()> fn);

    void requestQuit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }

    // Runs the frame loop until quit: against the wall clock with a window, as fast as possible
    // headless. `untilMs` stops after that much virtual time.
    void run(std::optional<double> untilMs = std::nullopt);

    Console& console();
    Timers& timers();
    Transitions& transitions();
    Display& display();
    Input& input();
    Scenes& scenes();
    Audio& audio();
    Physics& physics();
    Device& device();
    RecordStore& recordStore();
    Translation& translation();
    AdNetwork& adNetwork();
    GamesService& gamesService();
    AnalyticsTracker& analyticsTracker();
    Renderer& renderer();
    GamesServiceScreen& gamesServiceScreen();
    ModuleStates& moduleStates();

    // Frame hooks for engine facilities that need a slot in the frame (run after transitions), called
    // with appTime().
    int addSystemHook(std::function<void(double nowMs)> hook);
    void removeSystemHook(int id);
    // Frame hooks of the platform around the app (input scripts), called with now() every frame, while
    // the app is suspended too.
    int addPlatformHook(std::function<void(double nowMs)> hook);
    void removePlatformHook(int id);

    // While the system shows its own screen above the app, the app is suspended as a phone suspends
    // it: its clock stands still, deferred calls wait, and nothing of it runs (no timers, listeners,
    // transitions, physics, system hooks, sprites or scene switches; audio pauses). Frames still pass.
    void suspend();
    void resume();
    bool isSuspended() const { return m_suspended; }

private:
    struct Listener {
        int id;
        std::function<void(double)> fn;
        bool removed = false;
    };
    using ListenerList = std::vector<std::shared_ptr<Listener>>;
    void runListeners(ListenerList& listeners, double t);
    // Shows the frame in the window; whether any display object changed since the last one shown.
    bool presentFrame();
    int addListener(ListenerList& listeners, std::function<void(double nowMs)> listener);
    static void removeListener(ListenerList& listeners, int id);

    RuntimeOptions m_options;
    std::uint64_t m_frame = 0;
    std::uint64_t m_suspendedFrames = 0;
    bool m_suspended = false;
    bool m_quit = false;
    std::uint64_t m_shownChange = 0; // the display's change count when the window last showed a frame
    int m_nextListenerId = 1;
    ListenerList m_enterFrame;
    ListenerList m_systemHooks;
    ListenerList m_platformHooks;
    ListenerList m_snapshot; // reused each frame, so the loop allocates nothing
    std::vector<std::function<void()>> m_laterRunning;
    std::vector<std::function<void()>> m_later;

    std::unique_ptr<Console> m_console;
    std::unique_ptr<Timers> m_timers;
    std::unique_ptr<Transitions> m_transitions;
    std::unique_ptr<Display> m_display;
    std::unique_ptr<Input> m_input;
    std::unique_ptr<Scenes> m_scenes;
    std::unique_ptr<Audio> m_audio;
    std::unique_ptr<Physics> m_physics;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<RecordStore> m_recordStore;
    // The services below hold the record store: declared after it, destroyed before it.
    std::unique_ptr<Translation> m_translation;
    std::unique_ptr<AdNetwork> m_adNetwork;
    std::unique_ptr<GamesService> m_gamesService;
    std::unique_ptr<AnalyticsTracker> m_analytics;
    std::unique_ptr<Window> m_window; // engine/src/window.hpp; never opened when headless
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<GamesServiceScreen> m_gamesServiceScreen;
    std::unique_ptr<ModuleStates> m_moduleStates;
};

Runtime& runtime();
inline void callLater(std::function<void()> fn) { runtime().callLater(std::move(fn)); }

} // namespace engine
