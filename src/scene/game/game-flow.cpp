// The play screen's game flow: tutorial or countdown when shown, the game clock, pause and resume, the
// end of a game with its statistics and result overlay, and what goes when the screen is removed.
#include "scene/game/game.hpp"

#include "config/game-config.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/physics.hpp"
#include "engine/weak-bind.hpp"
#include "scene/analytics.hpp"
#include "scene/game-over/game-over.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bonus-carousel.hpp"
#include "scene/game/lib/bounds-collision-detector.hpp"
#include "scene/game/lib/conveyor-belt.hpp"
#include "scene/game/lib/countdown.hpp"
#include "scene/game/lib/endless-spawn-manager.hpp"
#include "scene/game/lib/level-spawn-manager.hpp"
#include "scene/game/lib/scanner.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/play-game-service.hpp"
#include "scene/sfx.hpp"
#include "scene/tutorial/tutorial.hpp"
#include "scene/vfx.hpp"

#include <cstdio>
#include <initializer_list>

namespace game {

namespace {

constexpr double overlayFadeTime = 200;   // ms, every overlay the play screen opens
constexpr double scannerPauseDelay = 500; // ms after a game over until every transition is paused

std::string formatClock(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

} // namespace

void GameScene::show(engine::SceneEvent& event) {
    if (event.phase != engine::ScenePhase::did) return;
    analytics::logScreenName("Game");
    m_backgroundMusicChannel = sfx::playMusic(sfx::soundTable().backgroundMusic, {.channel = 1, .loops = -1});
    showTutorialOrCountdown();
}

void GameScene::showTutorialOrCountdown() {
    if (!m_isLevelMode) {
        if (settingFlag("firstTimeUseTutorial").value_or(false))
            showOverlay(tutorial::sceneName, {});
        else
            startCountdown();
        return;
    }
    auto& tutorialRecord = level(m_currentLevel).tutorial;
    if (!tutorialRecord) {
        startCountdown();
    } else if (!tutorialRecord->shown) {
        showOverlay(tutorial::sceneName,
                    engine::Params().set(tutorial::tutorialsToShowParam, &*tutorialRecord));
    } else {
        tutorialRecord->shown = false;
        startCountdown();
    }
}

void GameScene::startCountdown() {
    m_countdown->show(engine::weakBind(this, &GameScene::onCountdownFinished));
}

void GameScene::onCountdownFinished() {
    engine::physics().start();
    startGame();
    incrementAchievement("Addicted");
}

void GameScene::startGame() {
    m_clockTimer =
        engine::timers().performWithDelay(1000, engine::weakBind(this, &GameScene::onClockTick), 0);
    withSpawnManager(
        [this](auto& manager) { manager.start(engine::weakBind(this, &GameScene::spawnObject)); });
    m_pauseButton->setVisible(true);
}

void GameScene::onClockTick() {
    ++m_elapsedSeconds;
    m_clockText = formatClock(m_elapsedSeconds);
    const std::string levelPart = m_isLevelMode ? engine::concat(m_currentLevel)
                                                : engine::concat(m_endlessSpawnManager->getDifficultyLevel());
    const std::string spawnTimePart =
        m_isLevelMode ? "" : engine::concat(m_endlessSpawnManager->getSpawnTime());
    m_debugText->setText(engine::concat("Level: ", levelPart, ", Spawn Time: ", spawnTimePart,
                                        ", Time: ", m_clockText, ", Speed:", m_belt->getSpeed()));
    if (m_isLevelMode) m_score->set(m_clockText);

    const bool boxesInThisGame = !m_isLevelMode || currentLevelRecord().spawnBonusBoxes;
    if ((m_elapsedSeconds % 60) % m_scoreValues.bonusBoxSpawnInterval == 0 && boxesInThisGame)
        spawnBonusBox();
}

void GameScene::pauseBombFuses() {
    engine::print("Active bomb timers: ", m_activeBombs.size());
    for (auto& bomb : m_activeBombs)
        bomb->pauseBombTimer();
}

void GameScene::pause() {
    sfx::pauseMusic(m_backgroundMusicChannel);
    engine::physics().pause();
    pauseBombFuses();
    engine::timers().pause(m_clockTimer);
    withSpawnManager([](auto& manager) { manager.pause(); });
    m_belt->pause();
    m_scanner->pause();
}

void GameScene::pauseGame() {
    engine::print("Pause game");
    m_isPauseScreenOpen = true;
    pause();
    showOverlay(pauseScreen::sceneName, {});
}

void GameScene::resume() {
    // The pause screen's Resume and a carousel's result each release their own hold; the game goes on
    // only when neither holds it any more.
    m_isPauseScreenOpen = false;
    if (m_isCarouselTurning) return;
    engine::print("Resume game");
    if (m_backgroundMusicChannel)
        sfx::resumeMusic(m_backgroundMusicChannel);
    else
        m_backgroundMusicChannel =
            sfx::playMusic(sfx::soundTable().backgroundMusic, {.channel = 1, .loops = -1});
    engine::physics().start();
    for (auto& bomb : m_activeBombs)
        bomb->resumeBombTimer();
    engine::timers().resume(m_clockTimer);
    withSpawnManager([](auto& manager) { manager.resume(); });
    m_belt->resume();
    m_scanner->resume();
}

void GameScene::gameOver() {
    if (m_isGameEnded) return;
    m_isGameEnded = true;
    engine::print("Game Over");
    sendGameOverStats();
    sfx::pauseMusic(m_backgroundMusicChannel);
    engine::physics().pause();
    engine::timers().cancel(m_clockTimer);
    pauseBombFuses();
    withSpawnManager([](auto& manager) { manager.pause(); });
    m_belt->pause();
    // The scanner's pause holds every running transition of the app, not only this screen's: a player
    // who leaves the result screen within these 500 ms finds the menu's breathing buttons frozen until
    // a later game resumes them. That is the game's rule; the hold is not to be narrowed to the scanner.
    engine::timers().performWithDelay(scannerPauseDelay, [scanner = m_scanner] { scanner->pause(); });

    const int total = m_score->get();
    if (m_isLevelMode) {
        m_levelProgress.level = m_currentLevel;
        m_levelProgress.score = total;
        m_levelProgress.gameplayTime = m_clockText;
        showOverlay(levelEnd::sceneName, engine::Params().set(levelEnd::levelProgressParam, m_levelProgress));
    } else {
        showOverlay(gameOver::sceneName, engine::Params().set(gameOver::scoreParam, total));
    }
}

// Achievements are reported only while the player is signed in.
void GameScene::incrementAchievement(std::string_view name, int steps) {
    if (gpgs::isConnected())
        gpgs::incrementAchievement({.achievementId = gpgs::getAchievementId(name), .steps = steps});
}

void GameScene::sendScanAchievements() {
    engine::print("Send achievement increment");
    if (!gpgs::isConnected() || m_scannedItemCount <= 0) return;
    for (const char* name : {"Scan Fight", "Scan Blitz", "Scan Frenzy", "Scan Rampage", "Scan Annihilation"})
        gpgs::incrementAchievement(
            {.achievementId = gpgs::getAchievementId(name), .steps = m_scannedItemCount});
    m_scannedItemCount = 0;
}

void GameScene::sendGameOverStats() {
    sendScanAchievements();
    if (m_defusedBombCount > 10) incrementAchievement("The bomb has been fused!", 10);
    if (settingFlag("enableGoogleAnalytics").value_or(false)) {
        analytics::logEvent("gameAction", "Game Over Play Time", "Play time: " + m_clockText);
        if (!m_isLevelMode)
            analytics::logEvent(
                "gameAction", "Game Over Spawned Items",
                engine::concat("Spawned items: ", m_endlessSpawnManager->getNumberOfSpawnedItems()));
    }
}

void GameScene::showOverlay(const char* name, engine::Params params) {
    engine::scenes().showOverlay(name, {.isModal = true,
                                        .effect = engine::SceneEffect::fade,
                                        .time = overlayFadeTime,
                                        .params = std::move(params)});
}

void GameScene::hide(engine::SceneEvent& event) {
    if (event.phase == engine::ScenePhase::will) engine::physics().stop();
}

void GameScene::destroy(engine::SceneEvent&) {
    engine::print("Destroy scene");
    engine::audio().stopAll();
    if (auto* content = layer("content")) content->removeSelf();
    removeStageObjects();
}

// The countdown, the spawn manager, the screen-bounds detector and the screen flashes stand on the
// top-level stage: they go with the screen, so that no timer, body or held transition of this game is
// left to the next one (the game over holds a flash of the last life lost). The confetti emitter stays
// while a frenzy of this game runs; its end removes it.
void GameScene::removeStageObjects() {
    const std::initializer_list<engine::DisplayObject*> stageObjects = {
        m_countdown.get(), m_levelSpawnManager.get(), m_endlessSpawnManager.get(), m_boundsDetector.get()};
    for (engine::DisplayObject* object : stageObjects)
        if (object) object->removeSelf();
    vfx::removeScreenFlashes();
    if (m_frenzyEmitter && !m_frenzyEmitter->isEmitting()) m_frenzyEmitter->removeSelf();
}

} // namespace game
