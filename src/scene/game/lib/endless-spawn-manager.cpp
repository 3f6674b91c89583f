/*
 * Feeds spawn types to a callback at an interval that shrinks as the difficulty rises. start
 * stores the callback, spawns once and sets up two timers: one leads to spawnNext, the other to
 * increaseDifficulty, which replaces the first with a faster one. Both timers are reached through
 * their handles, so pause, resume and stop act on whichever spawn timer is the current one.
 */
#include "scene/game/lib/endless-spawn-manager.hpp"

#include "config/arcade-config.hpp"
#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/utility-kit.hpp"
#include "engine/weak-bind.hpp"
#include "scene/game/lib/conveyor-belt.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// The type forced by the first spawnOnly switch that is on, in their order of precedence.
std::optional<std::string> forcedSpawnType() {
    const auto& debug = gameConfig().debugSettings;
    const auto& types = gameConfig().spawnTypes;
    if (debug.spawnOnlyBombs) return types.bomb;
    if (debug.spawnOnlyBarcodes) return types.barcode;
    if (debug.spawnOnlyNormalItems) return types.basic;
    if (debug.spawnOnlyRescanItems) return types.rescan;
    return std::nullopt;
}

} // namespace

EndlessSpawnManager::EndlessSpawnManager(const EndlessSpawnManagerParams& params)
    : m_belt(params.conveyorBelt), m_spawnTime(arcadeConfig().startSpawnTime) {}

std::shared_ptr<EndlessSpawnManager> EndlessSpawnManager::create(const EndlessSpawnManagerParams& params) {
    auto manager = std::shared_ptr<EndlessSpawnManager>(new EndlessSpawnManager(params));
    engine::stage()->insert(manager);
    manager->addCleanup(engine::weakBind(manager, &EndlessSpawnManager::stop));
    return manager;
}

void EndlessSpawnManager::start(SpawnCallback callback) {
    if (!callback) throw std::invalid_argument("No callback function listed");
    m_callback = std::move(callback);
    engine::print("Start spawning");
    spawnNext();
    startSpawnTimer();
    // The level starts at 1 and goes up once per tick, so 5 difficultyLevels end at level 6.
    m_difficultyTimer = engine::timers().performWithDelay(
        arcadeConfig().difficultyIncreasementTime,
        engine::weakBind(this, &EndlessSpawnManager::increaseDifficulty), arcadeConfig().difficultyLevels);
}

void EndlessSpawnManager::startSpawnTimer() {
    m_spawnTimer = engine::timers().performWithDelay(
        m_spawnTime, engine::weakBind(this, &EndlessSpawnManager::spawnNext), 0);
}

void EndlessSpawnManager::spawnNext() {
    auto type = forcedSpawnType();
    if (!type) type = chooseSpawnType();
    // Tested after the choice, so a type picked by the arcade rule still counts in m_spawnCount
    // even though no item is asked for.
    if (gameConfig().debugSettings.spawnNoItems) return;
    m_callback(*type);
}

std::string EndlessSpawnManager::chooseSpawnType() {
    const auto& types = gameConfig().spawnTypes;
    auto random = engine::clockSeededTwister();
    const int n = ++m_spawnCount;
    if (n == 1) return random.randomInt(1, 2) == 1 ? types.barcode : types.basic;
    // The order of the tests decides ties. Spawns 8, 15 and 22 are barcodes and 11, 21 and 31 are
    // bombs; 71 fits both rules and becomes a barcode.
    if (n % 7 == 1) return types.barcode;
    if (n % 10 == 1) return types.bomb;
    // True when the drawn number is at least 2 and divides n - 1. For n = 13 the draws 2, 3, 4, 6
    // and 12 give a rescan item; for n = 2 no draw does.
    if (n % random.randomInt(1, 100) == 1) return types.rescan;
    return types.basic;
}

void EndlessSpawnManager::increaseDifficulty() {
    const auto& tuning = arcadeConfig();
    // The old timer has to go before startSpawnTimer overwrites its handle, or both would spawn
    // and the old one could no longer be paused or cancelled.
    engine::timers().cancel(m_spawnTimer);
    ++m_difficultyLevel;
    engine::print("New difficultyLevel: ", m_difficultyLevel);
    // The belt is held weakly; once it is gone, only the spawn interval changes.
    if (auto belt = m_belt.lock()) belt->modifySpeed(tuning.speedIncreasmentInPercent);
    // Never drops below the minimum: 1000 less 300 with a minimum of 800 gives 800, not 700.
    m_spawnTime = std::max(m_spawnTime - tuning.decreaseSpawnTime, tuning.minSpawnTime);
    startSpawnTimer();
}

void EndlessSpawnManager::pause() {
    engine::timers().pause(m_spawnTimer);
    engine::timers().pause(m_difficultyTimer);
}

void EndlessSpawnManager::resume() {
    engine::timers().resume(m_spawnTimer);
    engine::timers().resume(m_difficultyTimer);
}

void EndlessSpawnManager::stop() {
    engine::timers().cancel(m_spawnTimer);
    engine::timers().cancel(m_difficultyTimer);
}
