// Per-frame costs of the engine: updating a tree of animated sprites with running transitions and
// timers, and drawing a busy screen in software at 1x and 3x.
#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/timer.hpp"
#include "engine/transition.hpp"

#include <benchmark/benchmark.h>

namespace {

engine::RuntimeOptions options(int width, int height) {
    engine::RuntimeOptions o;
    o.headless = true;
    o.windowWidth = width;
    o.windowHeight = height;
    o.resourceDir = QUILLBERY_BENCH_RESOURCES;
    o.captureConsole = true;
    return o;
}

std::shared_ptr<engine::ImageSheet> sheet() { return engine::ImageSheet::create("test/checker.png", 16, 16, 4); }

void spriteTreeUpdate(benchmark::State& state) {
    engine::Runtime runtime(options(1440, 960));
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
        engine::timers().performWithDelay(10, [&ticks] { ++ticks; }, 0);
    }
    for (auto _ : state) runtime.step();
    state.counters["objects"] = engine::display().countObjects();
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(spriteTreeUpdate)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void softwareRender(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    engine::Runtime runtime(options(480 * scale, 320 * scale));
    auto frames = sheet();
    for (int i = 0; i < 60; ++i) {
        auto sprite = engine::Sprite::create(engine::stage(), frames, {});
        sprite->setPosition(static_cast<float>(20 + (i % 10) * 45), static_cast<float>(30 + (i / 10) * 50));
        sprite->setRotation(static_cast<float>(i * 17));
        sprite->setScale(2, 2);
    }
    for (int i = 0; i < 10; ++i)
        engine::Text::create(engine::stage(), {.text = "Score 1234", .x = 60.0f + i * 40, .y = 300, .fontSize = 16});
    engine::renderer().renderOffscreen(); // textures and text pictures are made once
    for (auto _ : state) engine::renderer().renderOffscreen();
}
BENCHMARK(softwareRender)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
