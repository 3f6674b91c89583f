#pragma once

#include "engine/display.hpp"
#include "engine/timer.hpp"

#include <functional>
#include <memory>
#include <string>

class ConveyorBelt;

struct EndlessSpawnManagerParams {
    std::shared_ptr<ConveyorBelt> conveyorBelt; // raised by speedIncreasmentInPercent at each difficulty step
};

// Picks the arcade spawn types and raises the difficulty every difficultyIncreasementTime ms of running
// play, difficultyLevels times (tuning from arcadeConfig()). Draws nothing; lives on the stage and
// cancels its timers when removed.
class EndlessSpawnManager final : public engine::Group {
public:
    using SpawnCallback = std::function<void(const std::string& spawnType)>;

    static std::shared_ptr<EndlessSpawnManager> create(const EndlessSpawnManagerParams& params);

    // Prints "Start spawning", spawns once before returning and starts the spawn and difficulty timers
    // together. Throws std::invalid_argument "No callback function listed" for an empty callback; nothing
    // is spawned then.
    void start(SpawnCallback callback);
    // Both timers keep the time they have left; nothing happens before start.
    void pause();
    void resume();
    // Cancels both timers for good.
    void stop();

    int getDifficultyLevel() const { return m_difficultyLevel; }
    // Types chosen by the arcade rule so far; types forced by a spawnOnly switch are not counted.
    int getNumberOfSpawnedItems() const { return m_spawnCount; }
    // Current interval between two spawns, in ms.
    int getSpawnTime() const { return m_spawnTime; }

private:
    explicit EndlessSpawnManager(const EndlessSpawnManagerParams& params);
    void spawnNext();
    std::string chooseSpawnType();
    void increaseDifficulty();
    void startSpawnTimer();

    std::weak_ptr<ConveyorBelt> m_belt;
    engine::TimerHandle m_spawnTimer;
    engine::TimerHandle m_difficultyTimer;
    int m_spawnCount = 0;
    int m_difficultyLevel = 1;
    int m_spawnTime;
    SpawnCallback m_callback;
};
