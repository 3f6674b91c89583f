// The game in a real window, on each of the two renderers a player's machine may give it: OpenGL, and
// SDL's software renderer shown through X11 as on a machine without OpenGL. Run under a display
// (xvfb-run on a machine without one); every benchmark is skipped where no window opens.
//
// Each figure is set against a bare window run by the engine's own frame loop in the same benchmark:
// `floor_*` counters. Processor use is against a window that copies one full-window picture a frame;
// frame pacing and the loop's longest turn are against one that draws a clear and a rectangle.
#include "game-run.hpp"
#include "loop-record.hpp"

#include "config/game-config.hpp"
#include "engine/frame-loop.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/script.hpp"
#include "scene/game-over/game-over.hpp"
#include "scene/game/game.hpp"
#include "scene/storage-manager.hpp"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::GameRun;
using bench::IntervalFigures;
using bench::LoopRecord;

constexpr int windowWidth = 1440, windowHeight = 960;
constexpr double frameMs = 1000.0 / 60;

enum class WindowRenderer { opengl, software };

// Makes the windows opened while it lives get one renderer. Software: SDL's renderer drawing into a
// window surface that X11 shows, with no OpenGL anywhere, as the engine's fallback gets it where no
// accelerated renderer can be made (there the surface has no vsync either).
class RendererChoice {
public:
    explicit RendererChoice(WindowRenderer renderer) {
        if (renderer == WindowRenderer::software) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        } else {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        }
    }
    ~RendererChoice() {
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    RendererChoice(const RendererChoice&) = delete;
    RendererChoice& operator=(const RendererChoice&) = delete;
};

WindowRenderer rendererOf(const benchmark::State& state) {
    return state.range(0) == 0 ? WindowRenderer::opengl : WindowRenderer::software;
}

// What a stretch of a window's loop cost and how evenly it showed its frames.
struct LoopFigures {
    double cores = 0;
    IntervalFigures intervals;
    double longestTurnMs = 0;
    std::vector<LoopRecord::Stall> stalls;
};

LoopFigures recordLoop(const std::function<void()>& run) {
    LoopFigures figures;
    LoopRecord::start();
    figures.cores = bench::coresWhile(run);
    LoopRecord::stop();
    figures.intervals = bench::intervalFigures(LoopRecord::presents());
    figures.longestTurnMs = LoopRecord::longestTurnMs();
    figures.stalls = LoopRecord::stalls();
    return figures;
}

// --- the floor: a bare window, run by the engine's frame loop -------------------------------------

enum class FloorPicture { rectangle, wholeWindow };

struct Floor {
    std::string rendererName;
    LoopFigures figures;
};

// A window of the game's size and renderer that steps nothing and shows a frame every step: a clear
// and one rectangle, or one full-window picture copied.
class BareWindow {
public:
    explicit BareWindow(FloorPicture picture) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        m_ownsVideo = true;
        // Off a display SDL may open windows nobody sees, shown as fast as they are drawn.
        const std::string_view video = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (video != "x11" && video != "wayland") return;
        // Made as the engine makes its window and renderer.
        m_window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                                    windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) return;
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        if (m_renderer && picture == FloorPicture::wholeWindow) makePicture();
        m_ready = m_renderer && (m_picture || picture == FloorPicture::rectangle);
    }
    ~BareWindow() {
        if (m_picture) SDL_DestroyTexture(m_picture);
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        if (m_window) SDL_DestroyWindow(m_window);
        if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    bool ready() const { return m_ready; }
    std::string rendererName() const {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name ? info.name : "";
    }
    // Shows frames for that long, paced by the engine's loop.
    void run(double seconds) {
        std::int64_t steps = 0;
        const auto due = static_cast<std::int64_t>(seconds * 1000 / frameMs);
        engine::runFrameLoop(frameMs, {.pumpEvents = [this] { return pumpEvents(); },
                                       .step = [&steps] { ++steps; },
                                       .present = [this] { return present(); },
                                       .finished = [&] { return steps >= due; }});
    }

private:
    void makePicture() {
        m_picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                      windowWidth, windowHeight);
        if (!m_picture) return;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(windowWidth) * windowHeight);
        for (int y = 0; y < windowHeight; ++y)
            for (int x = 0; x < windowWidth; ++x)
                pixels[static_cast<std::size_t>(y) * windowWidth + x] =
                    0xff000000u | static_cast<std::uint32_t>(x * 255 / windowWidth) << 16 |
                    static_cast<std::uint32_t>(y * 255 / windowHeight) << 8 | 0x60u;
        SDL_UpdateTexture(m_picture, nullptr, pixels.data(), windowWidth * 4);
        SDL_SetTextureBlendMode(m_picture, SDL_BLENDMODE_NONE);
    }
    bool pumpEvents() {
        SDL_Event event;
        bool open = true;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) open = false;
        return open;
    }
    bool present() {
        if (m_picture) {
            SDL_RenderCopy(m_renderer, m_picture, nullptr, nullptr);
        } else {
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
            SDL_SetRenderDrawColor(m_renderer, 200, 120, 40, 255);
            const SDL_Rect rect{windowWidth / 4, windowHeight / 4, windowWidth / 2, windowHeight / 2};
            SDL_RenderFillRect(m_renderer, &rect);
        }
        SDL_RenderPresent(m_renderer);
        return true;
    }

    bool m_ownsVideo = false, m_ready = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_picture = nullptr;
};

// The bare window's figures over that many seconds, after one to settle. Nothing when no window opens.
std::optional<Floor> windowFloor(FloorPicture picture, double seconds) {
    BareWindow window(picture);
    if (!window.ready()) return std::nullopt;
    window.run(1);
    return Floor{window.rendererName(), recordLoop([&] { window.run(seconds); })};
}

// The floor of the benchmark, or a skipped benchmark.
std::optional<Floor> floorOrSkip(benchmark::State& state, FloorPicture picture, double seconds) {
    auto floor = windowFloor(picture, seconds);
    if (!floor) state.SkipWithError("no window can be opened here (run under a display, such as xvfb-run)");
    return floor;
}

double ratio(double value, double floor) {
    return floor > 0 ? value / floor : 0;
}

// --- the game in a window -------------------------------------------------------------------------

// The game in a window, from a data folder where the arcade tutorial has been seen, so that the
// endless mode's button opens the play screen. `script`: taps at virtual times, as --script gives them.
class WindowGame {
public:
    explicit WindowGame(const std::string& script = {})
        : m_run(windowWidth, windowHeight, tutorialSeen, false),
          m_player(m_run.runtime(), engine::parseScript(script)) {}
    virtual ~WindowGame() = default;
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;
    engine::Runtime& runtime() { return m_run.runtime(); }
    // Runs the window's loop until that much virtual time has passed since the start.
    void runUntil(double virtualMs) { m_run.runtime().run(virtualMs); }

private:
    static void tutorialSeen(engine::RecordStore& store) {
        engine::Record settings = defaultSettings();
        settings["firstTimeUseTutorial"] = false;
        store.write(storage::settingsFileName, settings);
    }
    GameRun m_run;
    engine::ScriptPlayer m_player;
};

// The menu's play button, then mode selection's endless button.
constexpr const char* toEndlessMode = "1600 tap 240 160\n2600 tap 240 200\n";
// By then the play screen has been built and counted down: the belt runs.
constexpr double playingByMs = 10000;

// An arcade game nobody plays, kept going (the debug switch endlessMode lets no piece cost a life).
class UnplayedArcade : public WindowGame {
public:
    UnplayedArcade() : WindowGame(toEndlessMode) {
        gameConfig().debugSettings.endlessMode = true;
        runUntil(playingByMs);
    }
    game::GameScene* playScreen() {
        return dynamic_cast<game::GameScene*>(engine::scenes().scene(game::sceneName));
    }
};

constexpr double coresSeconds = 5, pacingSeconds = 10;

// Processor use against the floor's, and the renderer both had.
void reportCores(benchmark::State& state, const Floor& floor, const LoopFigures& figures) {
    state.SetLabel(floor.rendererName);
    state.counters["cores"] = figures.cores;
    state.counters["floor_cores"] = floor.figures.cores;
    state.counters["x_floor"] = ratio(figures.cores, floor.figures.cores);
}

// Processor use while the window shows one screen: `open` makes a game and brings it to that screen.
void screenCores(benchmark::State& state, const std::function<std::unique_ptr<WindowGame>()>& open) {
    const RendererChoice choice(rendererOf(state));
    const auto floor = floorOrSkip(state, FloorPicture::wholeWindow, coresSeconds);
    if (!floor) return;
    LoopFigures figures;
    for (auto _ : state) {
        const auto game = open();
        const double from = game->runtime().now();
        figures = recordLoop([&] { game->runUntil(from + coresSeconds * 1000); });
    }
    reportCores(state, *floor, figures);
}

// The menu left open after its opening animations.
void windowMenuCores(benchmark::State& state) {
    screenCores(state, [] {
        auto game = std::make_unique<WindowGame>();
        game->runUntil(2000);
        return game;
    });
}

// Arcade play nobody plays: processor use, and how evenly its frames are shown.
void windowPlay(benchmark::State& state) {
    const RendererChoice choice(rendererOf(state));
    const auto pacingFloor = floorOrSkip(state, FloorPicture::rectangle, pacingSeconds);
    if (!pacingFloor) return;
    const auto coresFloor = floorOrSkip(state, FloorPicture::wholeWindow, coresSeconds);
    if (!coresFloor) return;
    LoopFigures play;
    for (auto _ : state) {
        UnplayedArcade game;
        play = recordLoop([&] { game.runUntil(playingByMs + pacingSeconds * 1000); });
    }
    reportCores(state, *coresFloor, play);
    state.counters["within_2ms"] = play.intervals.withinTwoMs;
    state.counters["floor_within_2ms"] = pacingFloor->figures.intervals.withinTwoMs;
    state.counters["longest_ms"] = play.intervals.longestMs;
    state.counters["floor_longest_ms"] = pacingFloor->figures.intervals.longestMs;
}

// A game paused as its pause button pauses it, the pause screen shown over it.
void windowPausedCores(benchmark::State& state) {
    screenCores(state, []() -> std::unique_ptr<WindowGame> {
        auto game = std::make_unique<UnplayedArcade>();
        if (auto* screen = game->playScreen()) screen->pauseGame();
        game->runUntil(playingByMs + 1000); // the pause screen has faded in
        return game;
    });
}

// The screens a player's virtual time goes through, to name where the loop stalled.
class SceneLog {
public:
    explicit SceneLog(engine::Runtime& runtime) : m_runtime(runtime) {
        m_listener = runtime.addEnterFrame([this](double nowMs) { note(nowMs); });
    }
    ~SceneLog() { m_runtime.removeEnterFrame(m_listener); }
    SceneLog(const SceneLog&) = delete;
    SceneLog& operator=(const SceneLog&) = delete;

    // The screen (and overlay) shown at that virtual time.
    std::string at(double virtualMs) const {
        std::string name = "start";
        for (const auto& [from, shown] : m_shown)
            if (from <= virtualMs) name = shown;
        return name;
    }
    std::optional<double> gameOverAt() const { return m_gameOverAt; }

private:
    static std::string shortName(const engine::Scene* scene) {
        if (!scene) return {};
        const std::string& name = scene->name();
        return name.substr(name.rfind('/') + 1);
    }
    void note(double nowMs) {
        const engine::Scenes& scenes = engine::scenes();
        if (scenes.currentScene() == m_current && scenes.overlay() == m_overlay) return;
        m_current = scenes.currentScene(), m_overlay = scenes.overlay();
        std::string shown = shortName(m_current);
        if (m_overlay) shown += "+" + shortName(m_overlay);
        m_shown.emplace_back(nowMs, shown);
        if (m_overlay && m_overlay->name() == gameOver::sceneName && !m_gameOverAt) m_gameOverAt = nowMs;
    }

    engine::Runtime& m_runtime;
    int m_listener = 0;
    const engine::Scene* m_current = nullptr;
    const engine::Scene* m_overlay = nullptr;
    std::vector<std::pair<double, std::string>> m_shown;
    std::optional<double> m_gameOverAt;
};

// One whole game nobody plays: the menu, mode selection, the loading screen, the play screen's
// building and countdown, three lives lost and the game over's fade. The loop's longest turn, and the
// longest three named by virtual time and screen.
void windowRunLongestTurn(benchmark::State& state) {
    const RendererChoice choice(rendererOf(state));
    const auto floor = floorOrSkip(state, FloorPicture::rectangle, pacingSeconds);
    if (!floor) return;
    constexpr double fadedAfterMs = 2500, lastMs = 60000;
    LoopFigures run;
    std::string worst;
    for (auto _ : state) {
        WindowGame game(toEndlessMode);
        SceneLog log(game.runtime());
        const int stopper = game.runtime().addEnterFrame([&](double nowMs) {
            if (log.gameOverAt() && nowMs >= *log.gameOverAt() + fadedAfterMs) game.runtime().requestQuit();
        });
        run = recordLoop([&] { game.runUntil(lastMs); });
        game.runtime().removeEnterFrame(stopper);
        auto stalls = run.stalls;
        std::sort(stalls.begin(), stalls.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
        worst.clear();
        for (std::size_t i = 0; i < std::min<std::size_t>(3, stalls.size()); ++i) {
            const auto& stall = stalls[i];
            char text[48];
            std::snprintf(text, sizeof text, "%s%.0fms@%.1fs:", i ? ", " : "", stall.ms,
                          stall.virtualMs / 1000);
            worst += text + log.at(stall.virtualMs);
        }
        state.counters["run_s"] = game.runtime().now() / 1000;
    }
    const auto overTwoFrames = std::count_if(run.stalls.begin(), run.stalls.end(),
                                             [](const auto& stall) { return stall.ms > 2 * frameMs; });
    state.SetLabel(floor->rendererName + " " + worst);
    state.counters["longest_ms"] = run.longestTurnMs;
    state.counters["floor_longest_ms"] = floor->figures.longestTurnMs;
    state.counters["x_floor"] = ratio(run.longestTurnMs, floor->figures.longestTurnMs);
    state.counters["over_33ms"] = static_cast<double>(overTwoFrames);
}

void bothRenderers(benchmark::internal::Benchmark* b) {
    b->ArgName("software")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
}
BENCHMARK(windowMenuCores)->Apply(bothRenderers);
BENCHMARK(windowPlay)->Apply(bothRenderers);
BENCHMARK(windowPausedCores)->Apply(bothRenderers);
BENCHMARK(windowRunLongestTurn)->Apply(bothRenderers);

} // namespace
