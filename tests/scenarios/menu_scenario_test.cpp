// The whole game from a clean data folder to the menu, through the headless runner of the real binary.

#include "support/game-binary.hpp"
#include "support/headless.hpp"
#include "support/screenshot.hpp"

#include <fstream>
#include <gtest/gtest.h>

using testing_support::firstRunOutput;
using testing_support::GameRun;
using testing_support::Pixel;
using testing_support::runGame;
using testing_support::Screenshot;

namespace {

struct ScreenCase {
    const char* name;
    int width, height;
    const char* windowOption; // empty: the headless default
    const char* scaleFactor;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
    *out << screen.name;
}

class MenuScenario : public ::testing::TestWithParam<ScreenCase> {};

} // namespace

// Start-up on a clean data folder shows the menu; the exit button quits the app a second after its tap,
// so a shot planned after that is never taken.
TEST_P(MenuScenario, StartsToTheMenuAndTheExitButtonQuits) {
    const ScreenCase& screen = GetParam();
    testing_support::TempDir dir;
    const std::filesystem::path shot =
        testing_support::outputDir() / "menu-scenario" / (std::string(screen.name) + ".png");
    std::filesystem::create_directories(shot.parent_path());
    std::filesystem::remove(shot);
    const std::filesystem::path lateShot = dir.path() / "after-exit.png";
    const std::filesystem::path script = dir.path() / "menu.script";
    std::ofstream(script) << "# the menu once the title's impact has settled\n"
                          << "1600 shot " << shot.string() << "\n"
                          << "1700 tap 240 240\n"
                          << "3000 shot " << lateShot.string() << "\n";

    const GameRun run =
        runGame(std::string("--headless --language en --until 10000 ") + screen.windowOption +
                " --data-dir " + (dir.path() / "data").string() + " --script " + script.string());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, firstRunOutput(screen.scaleFactor));
    EXPECT_FALSE(std::filesystem::exists(lateShot)) << "the app should have quit 1000 ms after the exit tap";

    ASSERT_TRUE(std::filesystem::exists(shot));
    Screenshot image(shot);
    ASSERT_TRUE(image.loaded());
    EXPECT_EQ(image.width(), screen.width);
    EXPECT_EQ(image.height(), screen.height);

    // Content point to pixel: letter-box, centred.
    const double scale = std::min(screen.width / 480.0, screen.height / 320.0);
    auto pixel = [&](double x, double y) {
        return image.at(static_cast<int>((screen.width - 480 * scale) / 2 + x * scale),
                        static_cast<int>((screen.height - 320 * scale) / 2 + y * scale));
    };
    // The play button's green ring left of its centre; the exit button's red ring left of its centre.
    const Pixel play = pixel(240 - 32, 160);
    EXPECT_GT(play.g, play.r + 40);
    EXPECT_GT(play.g, play.b + 40);
    const Pixel exit = pixel(240 - 21, 240);
    EXPECT_GT(exit.r, exit.g + 80);
    EXPECT_GT(exit.r, exit.b + 80);
    // The background reaches the window's edges, past the content area on a wider screen.
    for (const Pixel edge : {image.at(0, screen.height / 2), image.at(screen.width - 1, screen.height / 2)})
        EXPECT_GT(edge.r + edge.g + edge.b, 120) << "no black bars beside the background";
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuScenario,
                         ::testing::Values(ScreenCase{"menu-1440x960", 1440, 960, "", "3"},
                                           ScreenCase{"menu-1920x1080", 1920, 1080, "--window 1920x1080",
                                                      "3.375"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase(name, '-');
                             return name;
                         });
