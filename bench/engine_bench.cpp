// Per-frame costs of the engine and of the game's screens, each against the floor: an empty frame of
// the software renderer (clear and one rectangle) at the same size, timed in the same benchmark. Every
// frame benchmark reports `ms` (its own frame), `floor_ms` and `x_floor` (their ratio).
//
// A screen is measured by a setup that leaves it on the stage of a headless runtime; stageFrame() then
// times whatever the stage holds, the update (one runtime step) or the draw (one software frame of the
// window) apart. A new screen needs only a setup and a line in the table at the bottom. The game in a
// real window is measured in window_bench.cpp.
#include "game-run.hpp"

#include "config/arcade-config.hpp"
#include "config/game-config.hpp"
#include "engine/display.hpp"
#include "engine/particles.hpp"
#include "engine/rate-prompt.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/timer.hpp"
#include "engine/transition.hpp"
#include "scene/game/game.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/endless-spawn-manager.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/game/lib/supermarket-basket.hpp"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::GameRun;
using bench::millisecondsSince;
using bench::resetGameRecords;

// The floor: what SDL's software renderer needs for a frame that draws next to nothing.
class FloorFrame {
public:
    FloorFrame(int width, int height)
        : m_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
          m_renderer(SDL_CreateSoftwareRenderer(m_surface)) {}
    ~FloorFrame() {
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
    }
    FloorFrame(const FloorFrame&) = delete;
    FloorFrame& operator=(const FloorFrame&) = delete;

    void draw() {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_SetRenderDrawColor(m_renderer, 200, 120, 40, 255);
        const SDL_Rect rect{m_surface->w / 4, m_surface->h / 4, m_surface->w / 2, m_surface->h / 2};
        SDL_RenderFillRect(m_renderer, &rect);
        SDL_RenderFlush(m_renderer);
    }

    // Milliseconds a frame, the median of a few timed batches.
    double milliseconds() {
        constexpr int batches = 7, framesPerBatch = 20;
        std::vector<double> times;
        for (int b = 0; b < batches; ++b) {
            const auto start = Clock::now();
            for (int i = 0; i < framesPerBatch; ++i)
                draw();
            times.push_back(millisecondsSince(start) / framesPerBatch);
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    SDL_Surface* m_surface;
    SDL_Renderer* m_renderer;
};

void reportAgainstFloor(benchmark::State& state, double totalMs, int width, int height) {
    const double frameMs =
        totalMs / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double floorMs = FloorFrame(width, height).milliseconds();
    state.counters["ms"] = frameMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["x_floor"] = floorMs > 0 ? frameMs / floorMs : 0;
}

// --- screens ------------------------------------------------------------------

// The menu after its opening animations (the title's impact) have ended.
std::unique_ptr<GameRun> menuScreen(int width, int height) {
    auto run = std::make_unique<GameRun>(width, height);
    run->runtime().advance(1700);
    return run;
}

// The third launch: the rate prompt opens over the menu.
std::unique_ptr<GameRun> ratePromptScreen(int width, int height) {
    auto run = std::make_unique<GameRun>(width, height, [](engine::RecordStore& store) {
        store.write(engine::RatePromptSettings{}.recordName,
                    {{"launches", 2}, {"nextPrompt", 3}, {"answer", "none"}});
    });
    run->runtime().advance(1700);
    return run;
}

// The settings window over the menu, behind its veil.
std::unique_ptr<GameRun> settingsScreen(int width, int height) {
    auto run = menuScreen(width, height);
    run->tap(110, 160);
    run->runtime().advance(600);
    return run;
}

// From the menu to an arcade game counted down and running, with misses switched off (the debug switch
// endlessMode), so that it never ends.
void openArcadeGame(engine::Runtime& runtime) {
    gameConfig().settings["gameMode"] = "arcade";
    gameConfig().settings["firstTimeUseTutorial"] = false;
    gameConfig().debugSettings.endlessMode = true;
    engine::scenes().gotoScene(game::sceneName);
    runtime.advance(1500); // shown, counted down, playing
}

// An arcade game nobody plays: the belt brings pieces at the first difficulty and carries them off.
std::unique_ptr<GameRun> unplayedArcadeScreen(int width, int height) {
    auto run = menuScreen(width, height);
    openArcadeGame(run->runtime());
    run->runtime().advance(4000);
    return run;
}

// A busy field built from engine objects and the game's pictures: a background and a belt (a cached
// layer), 40 pieces at angles (a few spinning), 50 additive glows, 50 coins and 40 confetti rectangles
// alive at any time, and a score counting up every frame.
class BusyField {
public:
    BusyField(int width, int height) {
        resetGameRecords();
        m_runtime = std::make_unique<engine::Runtime>(bench::gameOptions(width, height, m_data.path()));
        build();
        m_runtime->advance(1500); // the emitters reach their steady number of particles
    }
    ~BusyField() {
        m_runtime.reset();
        resetGameRecords();
    }
    engine::Runtime& runtime() { return *m_runtime; }

private:
    void build() {
        const engine::VisibleArea area = engine::display().visibleArea();
        auto underlay = engine::Group::create(engine::stage());
        underlay->setCached(true); // as the play screen's layers that hold still
        auto background = engine::Image::create(underlay.get(), "scene/menu/img/background.jpg", area.width(),
                                                area.height());
        background->setAnchor(0, 0);
        background->setPosition(area.left, area.top);
        auto belt =
            engine::Image::create(underlay.get(), "scene/game/img/conveyor_belt.png", area.width(), 60);
        belt->setPosition(area.centerX(), area.bottom - 40);

        auto pieces = engine::Group::create(engine::stage());
        const char* const pictures[] = {"beer", "cheese", "cheese_round", "bakery_1"};
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 40; ++i) {
            auto piece = engine::Image::create(
                pieces.get(), std::string("scene/game/img/items/") + pictures[i % 4] + ".png", 45, 45);
            piece->setPosition(area.left + unit(random) * area.width(), 40 + unit(random) * 240);
            piece->setRotation(unit(random) * 360);
            const bool spinning = i % 8 == 0;
            engine::transitions().to(
                piece, {.x = piece->x() + 200,
                        .rotation = spinning ? std::optional<float>(piece->rotation() + 36000) : std::nullopt,
                        .time = 1e6});
        }

        auto effects = engine::Group::create(engine::stage());
        engine::Emitter::create(effects.get(), {.kind = engine::ParticleKind::image,
                                                .imagePath = "scene/game/img/textures/glow.png",
                                                .width = 100,
                                                .height = 100,
                                                .colors = {{1, 1, 0.1f, 1}, {1, 0, 0, 1}},
                                                .additive = true,
                                                .x = 240,
                                                .y = 200,
                                                .areaWidth = 300,
                                                .areaHeight = 100,
                                                .angleMin = 0,
                                                .angleMax = 359,
                                                .speed = 1,
                                                .velocityKept = 0.97f,
                                                .gravity = -0.15f,
                                                .fadeInTime = 100,
                                                .fadeOutTime = 1000,
                                                .startAlpha = 0,
                                                .startScale = 1,
                                                .endScale = 0.3f,
                                                .emitCount = 1,
                                                .emitInterval = 22})
            ->startEmitTimer();
        engine::Emitter::create(effects.get(), {.kind = engine::ParticleKind::image,
                                                .imagePath = "scene/game/img/Coin.png",
                                                .width = 24,
                                                .height = 24,
                                                .x = 240,
                                                .y = 150,
                                                .areaWidth = 200,
                                                .areaHeight = 60,
                                                .angleMin = 30,
                                                .angleMax = 150,
                                                .speed = 4,
                                                .gravity = 0.2f,
                                                .holdTime = 600,
                                                .fadeOutTime = 400,
                                                .emitCount = 1,
                                                .emitInterval = 20})
            ->startEmitTimer();
        engine::Emitter::create(effects.get(),
                                {.kind = engine::ParticleKind::rect,
                                 .width = 8,
                                 .height = 4,
                                 .colors = {{1, 0.2f, 0.2f, 1}, {0.2f, 0.8f, 1, 1}, {1, 0.9f, 0.2f, 1}},
                                 .x = 240,
                                 .y = 40,
                                 .areaWidth = 440,
                                 .angleMin = 240,
                                 .angleMax = 300,
                                 .speed = 2,
                                 .gravity = 0.05f,
                                 .holdTime = 500,
                                 .fadeOutTime = 300,
                                 .emitCount = 1,
                                 .emitInterval = 20})
            ->startEmitTimer();

        auto score = engine::Text::create(engine::stage(), {.text = "0", .x = 420, .y = 20, .fontSize = 24});
        std::weak_ptr<engine::Text> weak = score;
        auto counted = std::make_shared<int>(0);
        m_runtime->addEnterFrame([weak, counted](double) {
            if (auto text = weak.lock()) text->setText(std::to_string(*counted += 7));
        });
    }

    bench::DataFolder m_data;
    std::unique_ptr<engine::Runtime> m_runtime;
};

// The busiest arcade frame: the play screen at difficulty 11, the belt kept full of pieces with bodies
// (about 15 items and bombs), both basket emitters bursting twice a second, the frenzy's confetti running and
// the score counting up. Misses are switched off (the debug switch endlessMode), so the game never ends.
class BusiestPlayFrame {
public:
    static constexpr std::size_t piecesOnBelt = 15;

    BusiestPlayFrame(int width, int height) : m_run(width, height) {
        auto& runtime = m_run.runtime();
        runtime.advance(1700); // the menu
        openArcadeGame(runtime);
        runtime.advance(10 * arcadeConfig().difficultyIncreasementTime + 500);
        m_game = dynamic_cast<game::GameScene*>(engine::scenes().scene(game::sceneName));
        m_game->frenzyEmitter()->startEmitTimer();
        keepBusy();
        runtime.advance(2000); // the emitters reach their steady number of particles
    }
    engine::Runtime& runtime() { return m_run.runtime(); }
    int difficultyLevel() const { return m_game->endlessSpawnManager()->getDifficultyLevel(); }

    // Between timed frames: tops the belt up, bursts the basket's emitters and adds to the score.
    void keepBusy() {
        engine::Group* content = m_game->layer("content");
        std::size_t pieces = 0;
        for (const auto& child : content->children())
            if (dynamic_cast<Piece*>(child.get())) ++pieces;
        const engine::VisibleArea area = engine::visibleArea();
        for (; pieces < piecesOnBelt; ++pieces) {
            const float x = area.left + static_cast<float>(m_random() % 320), y = area.bottom - 110;
            if (pieces % 4 == 0) {
                auto bomb =
                    Bomb::create({.x = x, .y = y, .width = 50, .height = 50, .frenzyCallback = [](Bomb&) {}});
                content->insert(bomb);
            } else {
                content->insert(Item::create({.x = x,
                                              .y = y,
                                              .barcodeSetId = m_game->cashRegister()->getId(),
                                              .isBarcodeItem = pieces % 3 == 0,
                                              .frenzyCallback = [](Item&) {}}));
            }
        }
        // A scored piece every half second: faster than the belt brings them at difficulty 11, as a
        // frenzy sends them.
        if (++m_frames % 30 == 0) {
            m_game->basket()->glowEmitter()->burst();
            m_game->basket()->coinEmitter()->burst();
        }
        if (!m_game->score()->isCounting()) m_game->score()->add(500);
    }

private:
    GameRun m_run;
    game::GameScene* m_game = nullptr;
    std::minstd_rand m_random{7};
    int m_frames = 0;
};

// --- timing ----------------------------------------------------------------------

enum class FramePart { update, draw };

// Times update or draw of whatever the runtime's stage holds. A draw benchmark steps the runtime before
// each timed draw, so that the drawn frame moves on as in play.
void stageFrame(benchmark::State& state, engine::Runtime& runtime, FramePart part, int width, int height,
                const std::function<void()>& between = {}) {
    engine::renderer().renderOffscreen(); // pictures, textures and texts are made once
    double totalMs = 0;
    for (auto _ : state) {
        if (between) between();
        if (part == FramePart::draw) runtime.step();
        const auto start = Clock::now();
        if (part == FramePart::update)
            runtime.step();
        else
            engine::renderer().renderOffscreen();
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
    }
    reportAgainstFloor(state, totalMs, width, height);
    state.counters["objects"] = engine::display().countObjects();
}

template <typename Screen> void screenFrame(benchmark::State& state, Screen make, FramePart part) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    auto screen = make(width, height);
    stageFrame(state, screen->runtime(), part, width, height);
}

void menuUpdate(benchmark::State& s) {
    screenFrame(s, menuScreen, FramePart::update);
}
void menuDraw(benchmark::State& s) {
    screenFrame(s, menuScreen, FramePart::draw);
}
void ratePromptUpdate(benchmark::State& s) {
    screenFrame(s, ratePromptScreen, FramePart::update);
}
void ratePromptDraw(benchmark::State& s) {
    screenFrame(s, ratePromptScreen, FramePart::draw);
}
void settingsUpdate(benchmark::State& s) {
    screenFrame(s, settingsScreen, FramePart::update);
}
void settingsDraw(benchmark::State& s) {
    screenFrame(s, settingsScreen, FramePart::draw);
}
void unplayedArcadeUpdate(benchmark::State& s) {
    screenFrame(s, unplayedArcadeScreen, FramePart::update);
}
void unplayedArcadeDraw(benchmark::State& s) {
    screenFrame(s, unplayedArcadeScreen, FramePart::draw);
}
std::unique_ptr<BusyField> busyField(int width, int height) {
    return std::make_unique<BusyField>(width, height);
}
void busyFieldUpdate(benchmark::State& s) {
    screenFrame(s, busyField, FramePart::update);
}
void busyFieldDraw(benchmark::State& s) {
    screenFrame(s, busyField, FramePart::draw);
}
void busiestPlayFrame(benchmark::State& state, FramePart part) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    BusiestPlayFrame frame(width, height);
    stageFrame(state, frame.runtime(), part, width, height, [&frame] { frame.keepBusy(); });
    state.counters["difficulty"] = frame.difficultyLevel();
}
void playUpdate(benchmark::State& s) {
    busiestPlayFrame(s, FramePart::update);
}
void playDraw(benchmark::State& s) {
    busiestPlayFrame(s, FramePart::draw);
}

void screenSizes(benchmark::internal::Benchmark* b) {
    b->Args({1440, 960})
        ->Args({1920, 1080})
        ->ArgNames({"w", "h"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(menuUpdate)->Apply(screenSizes);
BENCHMARK(menuDraw)->Apply(screenSizes);
BENCHMARK(ratePromptUpdate)->Apply(screenSizes);
BENCHMARK(ratePromptDraw)->Apply(screenSizes);
BENCHMARK(settingsUpdate)->Apply(screenSizes);
BENCHMARK(settingsDraw)->Apply(screenSizes);
BENCHMARK(unplayedArcadeUpdate)->Apply(screenSizes);
BENCHMARK(unplayedArcadeDraw)->Apply(screenSizes);
BENCHMARK(busyFieldUpdate)->Apply(screenSizes);
BENCHMARK(busyFieldDraw)->Apply(screenSizes);
BENCHMARK(playUpdate)->Apply(screenSizes);
BENCHMARK(playDraw)->Apply(screenSizes);

// --- start-up ----------------------------------------------------------------------

// From nothing to the first drawn frame of the menu, headless at 1440 x 960.
void startupToFirstMenuFrame(benchmark::State& state) {
    for (auto _ : state) {
        GameRun run(1440, 960);
        while (engine::scenes().currentName().empty())
            run.runtime().step();
        engine::renderer().renderOffscreen();
    }
}
BENCHMARK(startupToFirstMenuFrame)->Unit(benchmark::kMillisecond);

// SDL started with nothing in it: a software renderer of the same size and one frame.
void emptySdlStartup(benchmark::State& state) {
    for (auto _ : state) {
        SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
        FloorFrame(1440, 960).draw();
        SDL_Quit();
    }
}
BENCHMARK(emptySdlStartup)->Unit(benchmark::kMillisecond);

// --- engine --------------------------------------------------------------------------

engine::RuntimeOptions engineOptions(int width, int height) {
    engine::RuntimeOptions o;
    o.headless = true;
    o.windowWidth = width;
    o.windowHeight = height;
    o.resourceDir = QUILLBERY_BENCH_RESOURCES;
    o.captureConsole = true;
    return o;
}

std::shared_ptr<engine::ImageSheet> sheet() {
    return engine::ImageSheet::create("test/checker.png", 16, 16, 4);
}

void spriteTreeUpdate(benchmark::State& state) {
    engine::Runtime runtime(engineOptions(1440, 960));
    const int n = static_cast<int>(state.range(0));
    auto frames = sheet();
    auto layer = engine::Group::create(engine::stage());
    int ticks = 0;
    for (int i = 0; i < n; ++i) {
        auto group = engine::Group::create(layer.get());
        auto sprite = engine::Sprite::create(group.get(), frames, {{"spin", 1, 4, {}, 400, 0}});
        sprite->play();
        group->setPosition(static_cast<float>(i % 480), static_cast<float>(i % 320));
        engine::transitions().to(group, {.x = 480, .rotation = 360, .time = 1e9});
        engine::timers().performWithDelay(
            10, [&ticks] { ++ticks; }, 0);
    }
    for (auto _ : state)
        runtime.step();
    state.counters["objects"] = engine::display().countObjects();
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(spriteTreeUpdate)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void softwareRender(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    engine::Runtime runtime(engineOptions(480 * scale, 320 * scale));
    auto frames = sheet();
    for (int i = 0; i < 60; ++i) {
        auto sprite = engine::Sprite::create(engine::stage(), frames, {});
        sprite->setPosition(static_cast<float>(20 + (i % 10) * 45), static_cast<float>(30 + (i / 10) * 50));
        sprite->setRotation(static_cast<float>(i * 17));
        sprite->setScale(2, 2);
    }
    for (int i = 0; i < 10; ++i)
        engine::Text::create(engine::stage(),
                             {.text = "Score 1234", .x = 60.0f + i * 40, .y = 300, .fontSize = 16});
    engine::renderer().renderOffscreen(); // textures and text pictures are made once
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine::renderer().renderOffscreen();
        totalMs += millisecondsSince(start);
    }
    reportAgainstFloor(state, totalMs, 480 * scale, 320 * scale);
}
BENCHMARK(softwareRender)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
