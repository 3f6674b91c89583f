#pragma once

#include "engine/scene.hpp"
#include "scene/navigation.hpp"

namespace gameOver {

inline constexpr const char* sceneName = navigation::gameOverScene;

// Scene parameter "score" (int): the arcade score of the game that ended; 0 when absent.
inline constexpr const char* scoreParam = "score";

// myName of the overlay's objects, for tests and screenshots that look them up.
inline constexpr const char* backdropName = "backdrop";
inline constexpr const char* windowName = "window";
inline constexpr const char* titleName = "title";
inline constexpr const char* receiptName = "receipt";
inline constexpr const char* scoreName = "score";
inline constexpr const char* leaderboardButtonName = "leaderboardButton";
inline constexpr const char* restartButtonName = "restartButton";
inline constexpr const char* exitButtonName = "exitButton";

// The end of an arcade game, opened by the play screen as a modal overlay over itself with "score".
// Everything it reports is reported once, when it is built: the "Game Over Score" event, the best score
// (kept only when the score beats the stored one) and, only while signed in, the leaderboard
// submission followed by the score achievements. It shows the score on a receipt and offers a restart
// through the loading screen, the leaderboard (signing in first when needed) and the way back to the
// menu, which removes the play screen. The ad banner shows while it is shown.
class GameOverScene final : public engine::Scene, public std::enable_shared_from_this<GameOverScene> {
public:
    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    void hide(engine::SceneEvent& event) override;

private:
    void onLeaderboardTapped();
    void onRestartTapped();
    void onExitTapped();
};

// Submits `score` to the leaderboard, then unlocks each score achievement whose test it passes:
// exactly 0, exactly 5, above 100, above 500, above 1000, tested in that order and independently. The
// caller asks gpgs::isConnected() first.
void submitScoreAndUnlockAchievements(int score);

// Registers "scene/game-over/game-over".
void registerScene();

} // namespace gameOver
