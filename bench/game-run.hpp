#pragma once

#include "engine/record-store.hpp"
#include "engine/runtime.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);

// A writable folder of its own for one game run, removed with the object.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

engine::RuntimeOptions gameOptions(int width, int height, const std::filesystem::path& dataDir,
                                   bool headless = true);

// The game's shared records hold engine objects: each run builds them anew and drops them before its
// runtime goes.
void resetGameRecords();

// A whole game in a headless runtime (or a window), started as main() starts it.
class GameRun {
public:
    GameRun(int width, int height, std::function<void(engine::RecordStore&)> prepareData = {},
            bool headless = true);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    engine::Runtime& runtime() { return *m_runtime; }
    // A click, as the window's mouse gives it.
    void tap(float x, float y);

private:
    DataFolder m_data;
    std::unique_ptr<engine::Runtime> m_runtime;
};

// Processor time the whole process (every thread, a GL rasteriser's too) spent while `run` ran, in
// cores: seconds of processor per second of wall clock.
double coresWhile(const std::function<void()>& run);

} // namespace bench
