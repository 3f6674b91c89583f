// The game played from a clean data folder through the real binary's headless runner, and pictures of
// the play screen in the middle of a game on the three window shapes.

#include "config/game-config.hpp"
#include "engine/record.hpp"
#include "engine/renderer.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bonus-box.hpp"
#include "scene/game/lib/bonus-carousel.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/game/lib/numpad.hpp"
#include "scene/storage-manager.hpp"
#include "support/game-binary.hpp"
#include "support/headless.hpp"
#include "support/play-screen.hpp"
#include "support/screenshot.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using testing_support::centreOf;
using testing_support::outputDir;
using testing_support::PlayMode;
using testing_support::PlayScreenTest;
using testing_support::readFile;
using testing_support::Screenshot;

namespace {

std::filesystem::path shotFolder() {
    const auto folder = outputDir() / "play-scenario";
    std::filesystem::create_directories(folder);
    return folder;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The lines of `all` that appear in `wanted`, in the order printed.
std::vector<std::string> linesAmong(const std::vector<std::string>& all,
                                    const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const auto& line : all)
        if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) out.push_back(line);
    return out;
}

// The screen names the analytics stand-in recorded in the data folder, in order.
std::vector<std::string> screensShown(const std::filesystem::path& dataDir) {
    std::vector<std::string> names;
    for (const auto& line : lines(readFile(dataDir / "analytics.jsonl"))) {
        const auto record = engine::Record::parse(line, nullptr, false);
        if (record.is_object() && record.value("type", "") == "screen")
            names.push_back(record.value("name", ""));
    }
    return names;
}

} // namespace

// Menu, the endless mode, the first-run tutorial turned page by page, the rebuilt screen counting down,
// a game left alone until its three lives are gone, a restart from the game-over overlay, the second
// game over and the exit button back to the menu: every step by a tap of the script, as a player taps.
TEST(PlayScenario, EndlessModeFromTheMenuThroughTheTutorialTwoGameOversAndBackToTheMenu) {
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    const std::filesystem::path shots = shotFolder();
    const std::vector<std::string> shotNames = {"run-tutorial", "run-countdown", "run-game-over", "run-menu"};
    for (const auto& name : shotNames)
        std::filesystem::remove(shots / (name + ".png"));
    const std::filesystem::path script = dir.path() / "play.script";
    std::ofstream(script) << "1600 tap 240 160   # the menu's play button\n"
                          << "2600 tap 240 200   # mode selection's endless button\n"
                          << "# the tutorial has faded in by about 4080\n"
                          << "4300 shot " << (shots / "run-tutorial.png").string() << "\n"
                          << "# five tutorial pages, a tap each; the last one closes it\n"
                          << "4500 tap 240 160\n5500 tap 240 160\n6500 tap 240 160\n"
                          << "7500 tap 240 160\n8500 tap 240 160\n"
                          << "10100 shot " << (shots / "run-countdown.png").string() << "\n"
                          << "# the game is left alone: three misses end it\n"
                          << "32000 shot " << (shots / "run-game-over.png").string() << "\n"
                          << "32500 tap 180 205  # game over's restart button\n"
                          << "58500 tap 300 205  # game over's exit button\n"
                          << "60000 shot " << (shots / "run-menu.png").string() << "\n";

    const testing_support::GameRun run =
        testing_support::runGame("--headless --language en --clock 1700000000 --until 61000 --data-dir " +
                                 data.string() + " --script " + script.string());
    EXPECT_EQ(run.exitCode, 0);
    const std::string start = testing_support::firstRunOutput("3");
    ASSERT_EQ(run.output.substr(0, start.size()), start);

    const std::vector<std::string> lifeLost(6, "Lost life"); // the bar prints one line per red icon
    std::vector<std::string> expected = {
        "Game Mode: Arcade / Endless",        // the first screen, under the tutorial
        "  \"firstTimeUseTutorial\": false,", // the tutorial's last page stores the setting off
        "Destroy scene",                      // the tutorial removes that screen
        "Game Mode: Arcade / Endless",
        "Start spawning", // rebuilt, counted down
    };
    auto gameOver = [&] {
        expected.insert(expected.end(), lifeLost.begin(), lifeLost.end());
        expected.insert(expected.end(), {"Game Over", "Send achievement increment", "Destroy scene"});
    };
    gameOver(); // removed by the restart
    expected.insert(expected.end(), {"Game Mode: Arcade / Endless", "Start spawning"});
    gameOver(); // removed by the exit
    EXPECT_EQ(
        linesAmong(lines(run.output.substr(start.size())),
                   {"Game Mode: Arcade / Endless", "Game Mode: Current level: 0",
                    "  \"firstTimeUseTutorial\": false,", "Destroy scene", "Start spawning", "Lost life",
                    "Game Over", "Send achievement increment", "Pause game", "Resume game"}),
        expected)
        << run.output;

    EXPECT_EQ(screensShown(data),
              (std::vector<std::string>{"Menu", "Mode Selection", "Game", "Tutorial", "Game", "Game Over",
                                        "Game", "Game Over", "Menu"}));
    const auto settings = engine::Record::parse(readFile(data / storage::settingsFileName));
    EXPECT_EQ(settings.value("firstTimeUseTutorial", true), false);
    EXPECT_EQ(settings.value("gameMode", ""), "arcade");
    EXPECT_FALSE(std::filesystem::exists(data / storage::highscoreFileName)) << "a score of 0 is not stored";

    for (const auto& name : shotNames) {
        Screenshot image(shots / (name + ".png"));
        ASSERT_TRUE(image.loaded()) << name;
        EXPECT_EQ(image.width(), 1440);
        EXPECT_EQ(image.height(), 960);
    }
}

struct ShotCase {
    const char* name;
    int width, height;
};

void PrintTo(const ShotCase& shape, std::ostream* out) {
    *out << shape.name;
}

// Games played by hand in process, stopped where a picture shows the most of the field.
class PlayPictures : public testing_support::PerWindowShape<PlayScreenTest, ShotCase> {
protected:
    std::filesystem::path shoot(const std::string& what) {
        const auto file = shotFolder() / (what + "-" + testing_support::windowShapeName(GetParam()) + ".png");
        std::filesystem::remove(file);
        EXPECT_TRUE(rt().renderer().screenshot(file)) << file;
        Screenshot image(file);
        EXPECT_TRUE(image.loaded()) << file;
        if (image.loaded()) {
            EXPECT_EQ(image.width(), GetParam().width);
            EXPECT_EQ(image.height(), GetParam().height);
        }
        return file;
    }

    // Types the first digit of the waiting item's code, as a player starts to.
    void startTypingCode(const Item& item) { typeOnNumpad(item.getBarcode().value().substr(0, 1)); }

    // Plays the piece a player takes next: plain items scanned and carried into the basket, bombs flung
    // off the screen; `leaveAlone` is not touched. Returns the barcode item it parked, if it parked one.
    std::shared_ptr<Item> playNextPiece(const std::shared_ptr<Item>& leaveAlone) {
        std::shared_ptr<engine::DisplayObject> next;
        for (const auto& child : playScreen().layer("content")->children()) {
            if (!isOnScreen(*child) || child == leaveAlone) continue;
            auto item = std::dynamic_pointer_cast<Item>(child);
            if ((item && !item->isScanned() && !item->isFocus()) || std::dynamic_pointer_cast<Bomb>(child))
                if (!next || child->x() > next->x()) next = child;
        }
        if (!next) {
            step();
            return nullptr;
        }
        if (auto bomb = std::dynamic_pointer_cast<Bomb>(next)) {
            flingOffScreen(*bomb);
            return nullptr;
        }
        auto item = std::dynamic_pointer_cast<Item>(next);
        if (!scanByHand(*item)) {
            fingerUp();
            return nullptr;
        }
        if (item->hasBarcode()) {
            fingerUp();
            return item;
        }
        carryIntoBasket(*item);
        return nullptr;
    }
};

// An arcade game: the first item left to cost a life, the others played until a barcode item waits at
// the register with its first digit typed; then a bonus box tapped. One picture while the carousel
// turns over the waiting register, one in the frenzy it gives, with the confetti falling.
TEST_P(PlayPictures, ArcadeGameWithTheCarouselTurningAndThenTheFrenzy) {
    gameConfig().debugSettings.fasterBonusBoxSpawn = true;
    gameConfig().debugSettings.testBonusMode = "frenzy";
    auto& game = openGame(PlayMode::arcade);
    finishCountdown();

    auto missed = waitForPiece<Item>([](const Item& item) { return !item.hasBarcode(); }, 10'000);
    ASSERT_TRUE(missed);
    std::shared_ptr<Item> waiting;
    const double giveUpAt = rt().now() + 60'000;
    while (!waiting) {
        ASSERT_LT(rt().now(), giveUpAt) << "no barcode item came";
        ASSERT_FALSE(game.isGameEnded());
        waiting = playNextPiece(missed);
    }
    startTypingCode(*waiting);
    ASSERT_TRUE(waitUntil([&] { return !game.lifesBar()->hasAllLifes(); }, 10'000))
        << "the first item's miss";
    auto box = waitForPiece<BonusBox>([](const BonusBox&) { return true; }, 6000);
    ASSERT_TRUE(box);
    ASSERT_TRUE(game.lifesBar()->hasLifes());
    const engine::Point at = centreOf(*box);
    tap(at.x, at.y);
    advance(700);
    ASSERT_TRUE(game.carousel() && game.carousel()->isRolling());
    ASSERT_TRUE(game.cashRegister()->isVisible());
    shoot("arcade-carousel");

    ASSERT_TRUE(waitUntil([] { return gameConfig().isFrenzyActive.value_or(false); }, 4000));
    advance(1200);
    shoot("arcade-frenzy");
}

// Level 2: the first three items scanned and let go on the belt, the fourth, a barcode item, parked
// with its first digit typed, while the clock runs in the score display.
TEST_P(PlayPictures, LevelGameWithABarcodeItemWaiting) {
    auto& game = openGame(PlayMode::level, 2);
    finishCountdown();
    std::shared_ptr<Item> waiting;
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(testing::Message() << "item " << n + 1);
        auto item = waitForPiece<Item>([](const Item& i) { return !i.isScanned() && !i.isFocus(); }, 4000);
        ASSERT_TRUE(item);
        ASSERT_TRUE(scanByHand(*item));
        if (item->hasBarcode()) {
            fingerUp();
            waiting = item;
        } else {
            letGoOnBelt(*item);
        }
    }
    ASSERT_TRUE(waiting) << "level 2's fourth item has a barcode";
    startTypingCode(*waiting);
    ASSERT_FALSE(game.isGameEnded());
    shoot("level-barcode");
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlayPictures,
                         ::testing::Values(ShotCase{"wide3to2", 1440, 960}, ShotCase{"wide16to9", 1920, 1080},
                                           ShotCase{"square4to3", 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });
