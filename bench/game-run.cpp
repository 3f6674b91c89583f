/*
 * Gives each benchmark run its own game and measures time and processor use around it. A run takes
 * a temporary data folder, builds a runtime on it from the game's options with some overridden,
 * then starts the game. The shared records are reset before the runtime is built and on both sides
 * of its teardown.
 */
#include "game-run.hpp"

#include "config.hpp"
#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/input.hpp"
#include "libs/level-select-config.hpp"
#include "scene/sfx.hpp"
#include "startup.hpp"

#include <algorithm>
#include <ctime>
#include <string>
#include <unistd.h>

namespace bench {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

DataFolder::DataFolder() {
    // mkdtemp fills in the X's in place, so it needs a mutable string; if it fails, m_path stays
    // empty and the destructor deletes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillbery-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

DataFolder::~DataFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

engine::RuntimeOptions gameOptions(int width, int height, const std::filesystem::path& dataDir,
                                   bool headless) {
    engine::RuntimeOptions options = config::runtimeOptions();
    options.headless = headless;
    options.windowWidth = width;
    options.windowHeight = height;
    options.resourceDir = QUILLBERY_BENCH_RESOURCES;
    options.dataDir = dataDir;
    options.captureConsole = true;
    options.clockSeconds = 1'700'000'000;
    options.language = "en";
    return options;
}

void resetGameRecords() {
    resetLevelSelectConfig();
    sfx::resetSoundTable();
    resetLevelConfig();
    resetGameConfig();
}

GameRun::GameRun(int width, int height, std::function<void(engine::RecordStore&)> prepareData,
                 bool headless) {
    resetGameRecords();
    m_runtime = std::make_unique<engine::Runtime>(gameOptions(width, height, m_data.path(), headless));
    // Runs after the runtime is built and before startup, so that startup finds the prepared
    // records.
    if (prepareData) prepareData(engine::recordStore());
    startup::run();
}

GameRun::~GameRun() {
    resetGameRecords();
    // Dropped by hand so that the second reset follows it; m_data is destroyed later still, so the
    // folder outlives the runtime.
    m_runtime.reset();
    resetGameRecords();
}

void GameRun::tap(float x, float y) {
    auto& input = m_runtime->input();
    const double now = m_runtime->now();
    input.pointer(engine::TouchPhase::began, x, y, 0, now);
    input.pointer(engine::TouchPhase::ended, x, y, 0, now);
}

double coresWhile(const std::function<void()>& run) {
    timespec cpuStart{}, cpuEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    const auto wallStart = Clock::now();
    run();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    // The nanosecond difference may be negative: 1.9 s to 3.1 s gives 2 - 0.8 = 1.2 s, or 2 cores
    // over 0.6 s of wall time.
    const double cpu = (cpuEnd.tv_sec - cpuStart.tv_sec) + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
    return cpu / std::max(1e-9, millisecondsSince(wallStart) / 1000);
}

} // namespace bench
