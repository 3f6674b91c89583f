#pragma once

#include "config/level-config.hpp"
#include "engine/display.hpp"
#include "engine/timer.hpp"

#include <functional>
#include <memory>
#include <string>

class ConveyorBelt;

struct LevelSpawnManagerParams {
    std::shared_ptr<ConveyorBelt> conveyorBelt; // raised once, by the level's belt percentage, at building
    LevelRecord levelConfig;                    // the level being played; copied
};

// Hands out the level's spawn types in list order, the k-th one (k - 1) * spawnTime ms of running play
// after start. Draws nothing; lives on the stage and cancels its timer when removed.
class LevelSpawnManager final : public engine::Group {
public:
    using SpawnCallback = std::function<void(const std::string& spawnType)>;

    // Calls the belt's modifySpeed with the level's beltSpeed at once.
    static std::shared_ptr<LevelSpawnManager> create(const LevelSpawnManagerParams& params);

    // Prints "Start spawning", hands out the first type before returning, then one every spawnTime ms
    // until the list is done. Throws std::invalid_argument "No callback function listed" for an empty
    // callback; nothing is spawned then.
    void start(SpawnCallback callback);
    // The spawn timer keeps the time it has left; both do nothing before start and after the last item.
    void pause();
    void resume();
    // Cancels the spawn timer for good.
    void stop();

private:
    explicit LevelSpawnManager(const LevelSpawnManagerParams& params);
    void spawnNextFromList();

    std::weak_ptr<ConveyorBelt> m_belt;
    std::vector<std::string> m_items;
    int m_spawnTime = 0;
    int m_beltSpeed = 0;
    std::size_t m_nextIndex = 0; // 0-based position of the next type to hand out
    engine::TimerHandle m_spawnTimer;
    SpawnCallback m_callback;
};
