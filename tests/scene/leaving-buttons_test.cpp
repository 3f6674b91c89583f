// Every button that leaves its screen, clicked twice in one frame (as a double click queued behind a
// slow frame reaches the game): it acts once, and the screen it leads to is built once.
#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/analytics.hpp"
#include "engine/scene.hpp"
#include "libs/level-select-config.hpp"
#include "scene/button-factory.hpp"
#include "scene/game-over/game-over.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/menu/menu.hpp"
#include "scene/pause/pause.hpp"
#include "support/play-screen.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using testing_support::centreOf;
using testing_support::findByName;
using testing_support::PlayMode;
using testing_support::PlayScreenTest;

namespace {

class LeavingButtonTest : public PlayScreenTest {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        gameConfig().debugSettings.spawnNoItems = true;
        gameConfig().settings["firstTimeUseTutorial"] = false;
    }

    // The screens as a player reaches them.
    void openMenu() {
        engine::scenes().destroyAll();
        engine::scenes().gotoScene(menu::sceneName);
        advance(100);
    }
    void openModeSelect() {
        openMenu();
        click("playButton");
        advance(300);
    }
    void openLevelSelect() {
        openModeSelect();
        click("levelButton");
        advance(700);
    }
    void openPause() {
        openGame(PlayMode::arcade);
        finishCountdown();
        click(game::pauseButtonName);
        advance(300);
    }
    void openGameOver() {
        openGame(PlayMode::arcade);
        finishCountdown();
        for (int miss = 0; miss < 3; ++miss)
            missOnce();
        advance(300);
    }
    void openFailedLevelEnd() {
        openGame(PlayMode::level, 1);
        finishCountdown();
        missOnce();
        advance(300);
    }
    // Level 2 has a tutorial of one page: its first touch is its last.
    void openLevelTutorial() {
        openGame(PlayMode::level, 2, true);
        advance(300);
    }

    // Clicks at once on the named object of the open overlay, or else of the full scene: on the
    // picture of a wide labelled button, on the centre of anything else.
    void click(const std::string& name, int count = 1) {
        std::shared_ptr<engine::DisplayObject> object;
        for (const engine::Scene* screen : {engine::scenes().overlay(), engine::scenes().currentScene()})
            if (!object && screen) object = findByName(*screen->view(), name);
        ASSERT_TRUE(object) << "no " << name << " on screen";
        if (auto group = std::dynamic_pointer_cast<engine::Group>(object))
            if (auto picture = findByName(*group, buttonFactory::menuButtonImageName)) object = picture;
        const engine::Point centre = centreOf(*object);
        tap(centre.x, centre.y, count);
    }

    // The screen names logged since `from` entries of the analytics stand-in.
    static std::vector<std::string> screensSince(std::size_t from) {
        std::vector<std::string> names;
        const auto& sent = engine::analyticsTracker().sent();
        for (std::size_t i = from; i < sent.size(); ++i)
            if (sent[i].value("type", "") == "screen") names.push_back(sent[i].value("name", ""));
        return names;
    }
    std::size_t linesSinceMarkStartingWith(const std::string& prefix) {
        const auto lines = linesSinceMark();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
    }
};

TEST_F(LeavingButtonTest, EachButtonActsOnceOnTwoClicksInOneFrame) {
    struct Case {
        const char* button;
        std::function<void()> open;
        std::function<void()> clicks;
        std::vector<std::string> screensAfter; // as logged once shown
        int playScreensBuilt;
        const char* lineOfTheTap = nullptr; // printed once per act
    };
    auto twice = [this](const char* name) { return [this, name] { click(name, 2); }; };
    auto menu = [this] { openMenu(); };
    auto modeSelect = [this] { openModeSelect(); };
    auto levelSelect = [this] { openLevelSelect(); };
    auto pause = [this] { openPause(); };
    auto over = [this] { openGameOver(); };
    auto levelEnd = [this] { openFailedLevelEnd(); };
    auto tutorial = [this] { openLevelTutorial(); };
    const Case cases[] = {
        {"menu: play", menu, twice("playButton"), {"Mode Selection"}, 0},
        {"mode selection: level", modeSelect, twice("levelButton"), {"Level Select"}, 0},
        {"mode selection: endless", modeSelect, twice("endlessButton"), {"Game"}, 1},
        {"level selection: a tile", levelSelect, twice("level1"), {"Game", "Tutorial"}, 1},
        {"level selection: a tile, then back",
         levelSelect,
         [this] {
             click("level1");
             click("backButton");
         },
         {"Game", "Tutorial"},
         1},
        {"level selection: back", levelSelect, twice("backButton"), {"Menu"}, 0},
        {"pause: resume", pause, twice(pauseScreen::resumeButtonName), {}, 0, "Resume button pressed"},
        {"pause: restart",
         pause,
         twice(pauseScreen::restartButtonName),
         {"Game"},
         1,
         "Restart button pressed"},
        {"pause: back to menu",
         pause,
         twice(pauseScreen::menuButtonName),
         {"Menu"},
         0,
         "Back to menu button pressed"},
        {"game over: restart", over, twice(gameOver::restartButtonName), {"Game"}, 1},
        {"game over: exit", over, twice(gameOver::exitButtonName), {"Menu"}, 0},
        // A level's pages come again at every start of it but the rebuild after them.
        {"level end: next", levelEnd, twice("nextButton"), {"Game", "Tutorial"}, 1},
        {"level end: restart", levelEnd, twice("restartButton"), {"Game", "Tutorial"}, 1},
        {"level end: exit", levelEnd, twice("exitButton"), {"Menu"}, 0},
        {"tutorial: the last page", tutorial, twice("backdrop"), {"Game"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        c.open();
        markConsole();
        const std::size_t sentBefore = engine::analyticsTracker().sent().size();
        c.clicks();
        advance(2500);
        EXPECT_EQ(screensSince(sentBefore), c.screensAfter);
        EXPECT_EQ(linesSinceMarkStartingWith("Game Mode: "), static_cast<std::size_t>(c.playScreensBuilt));
        if (c.lineOfTheTap) {
            EXPECT_EQ(linesSinceMarkStartingWith(c.lineOfTheTap), 1u);
        }
    }
}

// Twelve clicks that reach the game in one frame on the next button of a failed first level.
TEST_F(LeavingButtonTest, TwelveClicksOnNextOpenTheSecondLevelOnce) {
    openFailedLevelEnd();
    markConsole();
    click("nextButton", 12);
    advance(2500);
    EXPECT_EQ(levelSelectConfig().currentLevel, 2);
    const auto lines = linesSinceMark();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Game Mode: Current level: 2"), 1);
    EXPECT_EQ(linesSinceMarkStartingWith("Game Mode: "), 1u);
}

// The play screen under the pause screen is not left: once the game resumes, its pause button pauses
// it again.
TEST_F(LeavingButtonTest, ThePlayScreenTakesTapsAgainOnceResumed) {
    openPause();
    click(pauseScreen::resumeButtonName, 2);
    advance(500);
    ASSERT_EQ(engine::scenes().overlay(), nullptr);
    const std::size_t sentBefore = engine::analyticsTracker().sent().size();
    click(game::pauseButtonName);
    advance(300);
    EXPECT_EQ(engine::scenes().overlayName(), pauseScreen::sceneName);
    EXPECT_EQ(screensSince(sentBefore), std::vector<std::string>{"Pause"});
}

} // namespace
