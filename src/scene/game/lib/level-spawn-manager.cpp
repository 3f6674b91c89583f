/*
 * Walks through a level's list of spawn types, one per timer tick. create applies the level's belt
 * speed, start hands out the first type directly, and the timer covers the rest through
 * spawnNextFromList. m_nextIndex is the only record of progress.
 */
#include "scene/game/lib/level-spawn-manager.hpp"

#include "engine/console.hpp"
#include "engine/weak-bind.hpp"
#include "scene/game/lib/conveyor-belt.hpp"

#include <stdexcept>

LevelSpawnManager::LevelSpawnManager(const LevelSpawnManagerParams& params)
    : m_belt(params.conveyorBelt), m_items(params.levelConfig.items),
      m_spawnTime(params.levelConfig.spawnTime), m_beltSpeed(params.levelConfig.beltSpeed) {}

std::shared_ptr<LevelSpawnManager> LevelSpawnManager::create(const LevelSpawnManagerParams& params) {
    auto manager = std::shared_ptr<LevelSpawnManager>(new LevelSpawnManager(params));
    engine::stage()->insert(manager);
    if (params.conveyorBelt) params.conveyorBelt->modifySpeed(manager->m_beltSpeed);
    manager->addCleanup(engine::weakBind(manager, &LevelSpawnManager::stop));
    return manager;
}

void LevelSpawnManager::start(SpawnCallback callback) {
    if (!callback) throw std::invalid_argument("No callback function listed");
    m_callback = std::move(callback);
    engine::print("Start spawning");
    spawnNextFromList();
    // The first type is already out, so 5 items need 4 ticks. The test also keeps an empty list
    // away from size() - 1, which would wrap round to a huge unsigned value.
    if (m_items.size() > 1) {
        m_spawnTimer = engine::timers().performWithDelay(
            m_spawnTime, engine::weakBind(this, &LevelSpawnManager::spawnNextFromList),
            static_cast<int>(m_items.size() - 1));
    }
}

void LevelSpawnManager::spawnNextFromList() {
    if (m_nextIndex >= m_items.size()) return;
    // The index moves on before the callback runs, so the callback already sees this type as
    // handed out.
    const std::string type = m_items[m_nextIndex++];
    m_callback(type);
}

void LevelSpawnManager::pause() {
    engine::timers().pause(m_spawnTimer);
}

void LevelSpawnManager::resume() {
    engine::timers().resume(m_spawnTimer);
}

void LevelSpawnManager::stop() {
    engine::timers().cancel(m_spawnTimer);
}
