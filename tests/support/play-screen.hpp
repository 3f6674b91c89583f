#pragma once

#include "engine/audio.hpp"
#include "scene/game/game.hpp"
#include "support/game-test.hpp"

#include <functional>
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

    // Drops every built screen and goes to a newly built play screen, and returns it once shown; the
    // countdown runs from there. Without withTutorial, arcade mode's first-use tutorial is off and a level's
    // tutorial counts as just shown, as on the screen rebuilt after it.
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
    // A plain item of the test's own in the content layer, at the origin.
    std::shared_ptr<Item> newItem();
    // An unscanned item straight into the basket: one miss.
    void missOnce();
    void throwOffScreen(engine::DisplayObject& piece);
    void moveIntoScanZone(engine::DisplayObject& piece);
    // Taps a button of the open overlay by its name: a wide labelled button on its picture, any other on
    // its centre.
    void tapOverlayButton(const std::string& name);
    // Types the digits on the register's numpad, a tap on each key, 400 ms apart and 400 ms after the
    // last; tapNumpadKey taps one key and steps no time.
    void typeOnNumpad(const std::string& digits);
    void tapNumpadKey(int digit);

    // One finger, as a player's mouse moves it, through the fixture's pointer: fingerDown puts it
    // down, slideTo moves it in a straight line over ms (a step every frame, at least one), fingerUp
    // lifts it where it is. A slide of more than the tap slop is never a tap.
    void fingerDown(engine::Point at);
    void slideTo(engine::Point to, double ms);
    void fingerUp();
    engine::Point fingerAt() const { return m_finger; }
    // Presses on the piece where it is drawn now (its centre).
    void grab(const engine::DisplayObject& piece);
    // Steps frames until the condition holds or ms have passed; whether it held.
    bool waitUntil(const std::function<bool()>& condition, double ms);
    // Whether the piece's centre is inside the visible area, far enough in for a finger to take it.
    static bool isOnScreen(const engine::DisplayObject& piece);
    // Steps frames until a piece of kind T for which `wanted` holds is on screen, at most ms; the first
    // such piece in the content layer, or nullptr.
    template <typename T>
    std::shared_ptr<T> waitForPiece(const std::function<bool(const T&)>& wanted, double ms) {
        std::shared_ptr<T> found;
        waitUntil(
            [&] {
                for (const auto& child : playScreen().layer("content")->children())
                    if (auto piece = std::dynamic_pointer_cast<T>(child))
                        if (isOnScreen(*piece) && wanted(*piece)) {
                            found = piece;
                            return true;
                        }
                return false;
            },
            ms);
        return found;
    }

    // A player's moves with a piece, made with the finger above. Each is false when the press missed
    // the piece (another lay on top) or the piece did not get where it was sent.
    // Presses on the item and slides it into the scan zone, held there until the scanner has taken
    // it: scanned, or (a barcode item) parked in the window to wait for its code. A rescan item is
    // slid out after its first pass, held out while the scanner is off, and slid through again. The
    // finger stays down: on the scanned item, or where the parked one left it.
    bool scanByHand(Item& item);
    // With the finger on a scanned item: slides it down into the basket, holds it there until the
    // basket has taken it, and lifts the finger.
    bool carryIntoBasket(Item& item);
    // With the finger on an item: lets go once it hangs still under the finger (a piece let go on the
    // move flies on), so that it drops back onto the belt and rides on.
    void letGoOnBelt(Item& item);
    // Presses on the bomb and flings it up past the right edge, clear of the basket, and waits until
    // the screen-bounds detector has taken it.
    bool flingOffScreen(Bomb& bomb);

    // How many channels play that sound (an entry of the sound table) now.
    static int playing(const engine::AudioHandle& sound);

    // Console lines printed since the mark, in order.
    void markConsole();
    std::vector<std::string> linesSinceMark();
    // The subsequence of the lines since the mark that appear in `wanted`, in the order printed.
    std::vector<std::string> linesAmong(const std::vector<std::string>& wanted);

private:
    std::size_t m_mark = 0;
    engine::Point m_finger{};
    bool m_isFingerDown = false;
};

} // namespace testing_support
