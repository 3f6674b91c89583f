#pragma once

#include "scene/game/game.hpp"
#include "support/game-test.hpp"

#include <memory>
#include <string>
#include <vector>

class Item;
class Bomb;
class BonusBox;

namespace testing_support {

enum class PlayMode { level, arcade };

// A headless runtime with every screen of the game registered and a play screen opened the way the
// game opens one: the mode and level set as mode and level selection set them, then the scene.
class PlayScreenTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Drops every built screen and goes to a newly built play screen, and returns it once shown; the countdown runs from there.
    // Without withTutorial, arcade mode's first-use tutorial is off and a level's tutorial counts as
    // just shown, as on the screen rebuilt after it.
    game::GameScene& openGame(PlayMode mode, int level = 1, bool withTutorial = false);
    // Runs the countdown out: the game clock and the spawn manager run afterwards.
    void finishCountdown();
    game::GameScene& playScreen();
    bool hasPlayScreen() const;

    // The pieces in the content layer, in the order they were put there.
    std::vector<std::shared_ptr<Item>> items();
    std::vector<std::shared_ptr<Bomb>> bombs();
    std::vector<std::shared_ptr<BonusBox>> bonusBoxes();

    // Places a piece where the objects report it, as the belt, the player or the frenzy would bring
    // it there, and steps until the report has come.
    void dropIntoBasket(engine::DisplayObject& piece);
    void throwOffScreen(engine::DisplayObject& piece);
    void moveIntoScanZone(engine::DisplayObject& piece);
    // Taps a button of the open overlay by its name: a wide labelled button on its picture, any other on
    // its centre.
    void tapOverlayButton(const std::string& name);
    // Types the digits on the register's numpad, a tap on each key.
    void typeOnNumpad(const std::string& digits);

    // Console lines printed since the mark, in order.
    void markConsole();
    std::vector<std::string> linesSinceMark();
    // The subsequence of the lines since the mark that appear in `wanted`, in the order printed.
    std::vector<std::string> linesAmong(const std::vector<std::string>& wanted);

private:
    std::size_t m_mark = 0;
};

} // namespace testing_support
