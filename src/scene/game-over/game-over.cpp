/*
 * Takes a finished game's score from the scene parameters, records it and shows it in a window
 * with three buttons. create does the bookkeeping first, sending the score to analytics, storage
 * and, when signed in, the game service, and builds the window afterwards. show and hide put the
 * ad banner up and take it down, and the tap handlers lead to the leaderboard, a new game or the
 * menu. Each handler plays the click and logs the press before it acts.
 */
#include "scene/game-over/game-over.hpp"

#include "config/game-config.hpp"
#include "engine/ads.hpp"
#include "engine/display.hpp"
#include "engine/weak-bind.hpp"
#include "scene/analytics.hpp"
#include "scene/navigation.hpp"
#include "scene/play-game-service.hpp"
#include "scene/screen-parts.hpp"
#include "scene/sfx.hpp"
#include "scene/storage-manager.hpp"
#include "scene/translations.hpp"

#include <functional>
#include <memory>
#include <string>

namespace gameOver {

namespace {

constexpr const char* analyticsLabel = "Gameover";

constexpr float backdropAlpha = 0.4f;
constexpr float windowWidth = 300, windowHeight = 250;
// Offsets from the window's centre.
constexpr float titleOffsetY = -105;
constexpr float receiptOffsetY = -25;
// The 50-unit buttons reach from 20 to 70 below the centre. The receipt, 50 high and centred 25
// above, ends at the centre, which leaves 20 units between them.
constexpr float buttonRowOffsetY = 45;
// Restart sits this far left of the leaderboard button, exit this far right.
constexpr float buttonSpacing = 60;
constexpr float receiptWidth = 250, receiptHeight = 50;
constexpr float receiptTextShare = 0.85f; // of the receipt, for the score: the paper inside its torn edges
constexpr float buttonSize = 50;
constexpr float titleFontSize = 13, scoreFontSize = 20;

struct ScoreAchievement {
    const char* name;
    // A plain function pointer is enough because the tests capture nothing, and it lets the table
    // be constexpr.
    bool (*unlocks)(int score);
};

// In the order they are tested.
constexpr ScoreAchievement scoreAchievements[] = {
    {"Wake Up", [](int score) { return score == 0; }},
    {"Come on...", [](int score) { return score == 5; }},
    {"Supermarket Cashier", [](int score) { return score > 100; }},
    {"Great Supermarket Cashier", [](int score) { return score > 500; }},
    {"Ultimate Supermarket Cashier", [](int score) { return score > 1000; }},
};

void playButtonSound() {
    sfx::playSound(sfx::soundTable().playButtonSound);
}

std::shared_ptr<engine::Image> button(engine::Group* parent, const char* path, float x, float y,
                                      const char* name, std::function<void()> onTap) {
    return screen::imageButton(parent, path, buttonSize, buttonSize, x, y, name, std::move(onTap));
}

} // namespace

// The tests are independent, not a ladder with one winner: 600 unlocks both "Supermarket Cashier"
// and "Great Supermarket Cashier", 1200 adds "Ultimate Supermarket Cashier", and 100 unlocks none.
// The sign-in check is left to the caller.
void submitScoreAndUnlockAchievements(int score) {
    gpgs::submitScore(gameConfig().leaderboardId, score);
    for (const ScoreAchievement& achievement : scoreAchievements)
        if (achievement.unlocks(score))
            gpgs::unlockAchievement({.achievementId = gpgs::getAchievementId(achievement.name)});
}

void GameOverScene::create(engine::SceneEvent& event) {
    // A missing score counts as 0, which also meets the test for "Wake Up".
    const int score = event.params.get<int>(scoreParam).value_or(0);
    const std::string scoreText = std::to_string(score);
    analytics::logEvent("gameAction", "Game Over Score", "Score: " + scoreText);
    // Handed to storage whether or not the player is signed in; no comparison with an earlier
    // highscore is made here.
    storage::saveHighscore(score);
    // The one place here that submits: a sign-in made later from this overlay opens the
    // leaderboard without sending the score.
    if (gpgs::isConnected()) submitScoreAndUnlockAchievements(score);

    const engine::VisibleArea area = engine::display().visibleArea();
    auto group = engine::Group::create(view());

    // Nothing on the overlay but its three buttons handles taps; the modal overlay keeps them all.
    auto backdrop = screen::veil(group.get(), backdropAlpha, backdropName);

    const float centerX = area.centerX(), centerY = area.height() / 2;
    auto window = engine::Image::create(group.get(), "scene/menu/img/window_empty_wide_with_banner.png",
                                        windowWidth, windowHeight);
    window->setPosition(centerX, centerY);
    window->setMyName(windowName);

    // The title's limits come from the banner part of the window picture, so that a long
    // translation stays inside it.
    const screen::Room titleRoom = screen::bannerTitleRoom(windowWidth, windowHeight);
    auto title = engine::Text::create(group.get(), {.text = translations::get("Game Over"),
                                                    .x = centerX,
                                                    .y = centerY + titleOffsetY,
                                                    .font = "kenvector_future.ttf",
                                                    .fontSize = titleFontSize,
                                                    .align = engine::TextAlign::center,
                                                    .maxWidth = titleRoom.width,
                                                    .maxHeight = titleRoom.height});
    title->setFillColor({1, 1, 1, 1});
    title->setMyName(titleName);

    auto receipt = engine::Image::create(group.get(), "scene/game-over/img/receipt_score.png", receiptWidth,
                                         receiptHeight);
    receipt->setPosition(centerX, centerY + receiptOffsetY);
    receipt->setMyName(receiptName);

    // Placed by the receipt's own position, so the score follows when the receipt's offset
    // changes. Its limits work out at 212.5 x 42.5 units.
    auto scoreLabel = engine::Text::create(group.get(), {.text = "SCORE: " + scoreText,
                                                         .x = receipt->x(),
                                                         .y = receipt->y(),
                                                         .font = "Open_24_Display_St.ttf",
                                                         .fontSize = scoreFontSize,
                                                         .align = engine::TextAlign::center,
                                                         .maxWidth = receiptWidth * receiptTextShare,
                                                         .maxHeight = receiptHeight * receiptTextShare});
    scoreLabel->setFillColor({0, 0, 0, 1});
    scoreLabel->setMyName(scoreName);

    const float rowY = centerY + buttonRowOffsetY;
    button(group.get(), "scene/menu/img/button_leaderboard.png", centerX, rowY, leaderboardButtonName,
           engine::weakBind(this, &GameOverScene::onLeaderboardTapped));
    button(group.get(), "scene/game-over/img/button_restart.png", centerX - buttonSpacing, rowY,
           restartButtonName, engine::weakBind(this, &GameOverScene::onRestartTapped));
    button(group.get(), "scene/game-over/img/button_exit.png", centerX + buttonSpacing, rowY, exitButtonName,
           engine::weakBind(this, &GameOverScene::onExitTapped));
}

void GameOverScene::show(engine::SceneEvent& event) {
    if (event.phase == engine::ScenePhase::will) {
        engine::adNetwork().showBanner();
        return;
    }
    sfx::playSound(sfx::soundTable().gameOverSound);
    analytics::logScreenName("Game Over");
}

void GameOverScene::hide(engine::SceneEvent& event) {
    // Pairs with showBanner in show. The tap handlers need no banner call of their own, since
    // hiding the scene takes care of it.
    if (event.phase == engine::ScenePhase::will) engine::adNetwork().hideBanner();
}

void GameOverScene::onLeaderboardTapped() {
    playButtonSound();
    // The state picks both the event's wording and the path; the early return keeps a signed-in
    // player out of the sign-in below.
    if (gpgs::isConnected()) {
        analytics::logEvent("userAction", "Leaderboard button with active login pressed", analyticsLabel);
        gpgs::showLeaderboard(gameConfig().leaderboardId);
        return;
    }
    analytics::logEvent("userAction", "Leaderboard button without active login pressed", analyticsLabel);
    // The answer may come after the overlay is gone; it needs nothing of the overlay.
    gpgs::login([](bool signedIn) {
        // A sign-in that fails ends quietly, with no leaderboard and no achievement.
        if (!signedIn) return;
        gpgs::showLeaderboard(gameConfig().leaderboardId);
        // Asked anew after the leaderboard call instead of relying on signedIn, which describes
        // the moment of the answer.
        if (gpgs::isConnected())
            gpgs::incrementAchievement({.achievementId = gpgs::getAchievementId("Competitor")});
    });
}

void GameOverScene::onRestartTapped() {
    playButtonSound();
    analytics::logEvent("userAction", "Restart button pressed", analyticsLabel);
    navigation::startGameThroughLoading();
}

void GameOverScene::onExitTapped() {
    playButtonSound();
    analytics::logEvent("userAction", "Exit button pressed", analyticsLabel);
    // Nothing is saved on the way out: create has already stored the score.
    navigation::leaveGameForMenu();
}

void registerScene() {
    // Registers a factory, so each creation starts from a fresh scene object with nothing carried
    // over from the last game.
    engine::scenes().registerScene(sceneName, [] { return std::make_shared<GameOverScene>(); });
}

} // namespace gameOver
