#pragma once

#include "engine/display.hpp"
#include "engine/record.hpp"
#include "engine/scene.hpp"
#include "scene/navigation.hpp"

#include <array>
#include <memory>
#include <string>

namespace levelEnd {

inline constexpr const char* sceneName = navigation::levelEndScene;

// The result of one level, as the play screen hands it over when a game of level mode ends.
struct LevelProgress {
    int level = 0;            // the level played, from 1
    int levelItemCount = 0;   // pieces listed for the level
    int scoredCount = 0;      // settled pieces that counted as successes
    int missedCount = 0;      // settled pieces that counted as misses
    std::string gameplayTime; // the game clock at the end, "%02d:%02d" of minutes and seconds
    int stars = 0;            // 0 for a failed level, else 1 to 3
    int score = 0;            // the score display's total; 0 in level mode
};

// Scene parameter "levelProgress" (LevelProgress): required when the screen is built.
inline constexpr const char* levelProgressParam = "levelProgress";

// The record's fields in their order, for the console.
engine::Record toRecord(const LevelProgress& progress);

// The modal overlay the play screen opens over itself at the end of a level. Building it records the
// attempt with the level-select package: the star count replaces the stored one of level
// currentLevel (0 after a failure), and a completed level unlocks the next one. It shows the result,
// reveals the earned stars one after another once shown, and leads to the next level or the same
// level again (through the loading screen) or to the menu (removing the play screen first).
// A level counts as completed while its missedCount stays below maxLifesLevelMode.
class LevelEndScene final : public engine::Scene, public std::enable_shared_from_this<LevelEndScene> {
public:
    // Throws std::invalid_argument "No params available" without a "levelProgress" parameter.
    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;

private:
    void onNextTapped();
    void onRestartTapped();
    void onExitTapped();

    int m_stars = 0;
    bool m_completed = false;
    std::array<std::shared_ptr<engine::Image>, 3> m_starImages; // left, middle, right
};

// Registers "scene/level-end/level-end".
void registerScene();

} // namespace levelEnd
