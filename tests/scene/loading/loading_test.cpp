#include "scene/loading/loading.hpp"

#include "config/game-config.hpp"
#include "engine/audio.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/translation.hpp"
#include "scene/button-factory.hpp"
#include "scene/menu/menu.hpp"
#include "scene/mode-select/mode-select.hpp"
#include "support/game-test.hpp"

using testing_support::findByName;
using testing_support::GameTest;

namespace {

constexpr const char* gameName = "scene/game/game";
constexpr const char* elsewhereName = "probe/elsewhere";

// Every play screen the loading screen made, in order of building.
struct PlayScreens {
    int built = 0;
    int destroyed = 0;
    int parameterised = 0; // built with any parameters
    // Runtime clock at the latest end of a fade-in; -1 means that no play screen was fully shown
    // yet, so a check for at least 0 proves a showing.
    double lastShownAt = -1;
};

// Stands in for the play screen: counts buildings and destructions, and keeps state that a new
// screen must not inherit.
class ProbeGame : public engine::Scene {
public:
    explicit ProbeGame(PlayScreens& screens) : m_screens(screens) {}
    void create(engine::SceneEvent& event) override {
        ++m_screens.built;
        if (!event.params.empty()) ++m_screens.parameterised;
    }
    void show(engine::SceneEvent& event) override {
        // Only the did phase counts, because it comes when the fade has ended; recording an
        // earlier phase would make the measured fade too short.
        if (event.phase == engine::ScenePhase::did) m_screens.lastShownAt = engine::runtime().now();
    }
    void destroy(engine::SceneEvent&) override { ++m_screens.destroyed; }
    // Tests set this from outside to mark an instance: 40 read back means the old screen, 0 a
    // newly built one.
    int score = 0;

private:
    PlayScreens& m_screens;
};

} // namespace

class LoadingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The factories capture the fixture and run when a scene is built, not when it is
        // registered, so counting inside them counts builds.
        engine::scenes().registerScene(gameName, [this] { return std::make_shared<ProbeGame>(screens); });
        engine::scenes().registerScene(elsewhereName, [] { return std::make_shared<engine::Scene>(); });
        engine::scenes().registerScene(loading::sceneName, [this] {
            ++loadingBuilt;
            return std::make_shared<loading::LoadingScene>();
        });
    }
    // Null when no play screen is built. Ask again after each replacement instead of keeping the
    // pointer, since the loading screen destroys the old instance.
    ProbeGame* game() { return dynamic_cast<ProbeGame*>(engine::scenes().scene(gameName)); }
    // Goes to the loading screen the way pause, game over and level end do.
    void arrive(double fade = 250) {
        // The fade is still running when this returns, so callers advance by its length before
        // they count on the loading screen being fully shown.
        engine::scenes().gotoScene(loading::sceneName, {.effect = engine::SceneEffect::fade, .time = fade});
        step();
    }

    PlayScreens screens;
    int loadingBuilt = 0;
};

struct WindowCase {
    int width, height;
};

class LoadingLayoutTest : public testing_support::PerWindowShape<LoadingTest, WindowCase> {};

TEST_P(LoadingLayoutTest, ShowsItsPictureAtTheCentreOfTheVisibleArea) {
    arrive(0);
    const engine::VisibleArea area = engine::display().visibleArea();
    auto picture = std::dynamic_pointer_cast<engine::Image>(
        findByName(*engine::scenes().currentScene()->view(), "loadingImage"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->path(), "scene/loading/img/Loading.png");
    EXPECT_TRUE(picture->loaded());
    const auto bounds = *picture->contentBounds();
    // The picture is 400 by 80, so its edges lie 200 and 40 from the centre: with centerX at 240
    // they are at 40 and 440.
    EXPECT_NEAR(bounds.xMin, area.centerX() - 200, 0.01);
    EXPECT_NEAR(bounds.xMax, area.centerX() + 200, 0.01);
    EXPECT_NEAR(bounds.yMin, area.centerY() - 40, 0.01);
    EXPECT_NEAR(bounds.yMax, area.centerY() + 40, 0.01);
    // The window shape is part of the file name, so the runs do not overwrite each other's
    // screenshots.
    const auto file =
        testing_support::outputDir() / ("loading-" + testing_support::windowShapeName(GetParam()) + ".png");
    EXPECT_TRUE(engine::renderer().screenshot(file));
}

INSTANTIATE_TEST_SUITE_P(Screens, LoadingLayoutTest,
                         ::testing::Values(WindowCase{1440, 960}, WindowCase{1920, 1080},
                                           WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

TEST_F(LoadingTest, HalfASecondAfterShowingItReplacesTheOldPlayScreenWithAQuarterSecondFade) {
    engine::scenes().gotoScene(gameName);
    step();
    game()->score = 40;
    ASSERT_EQ(screens.built, 1);

    arrive(250);
    advance(250);
    const double shownAt = rt().now(); // the fade into the loading screen has ended
    ASSERT_EQ(engine::scenes().currentName(), loading::sceneName);
    // 25 ms short of the half second, to show that the timer has not fired early.
    advance(475);
    EXPECT_EQ(screens.destroyed, 0) << "the left play screen waits, hidden, for the timer";
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->score, 40);

    advance(25);
    const double firedAt = rt().now();
    // The tolerance is about one frame at 60 frames a second, as a timer can only be noticed at a
    // frame.
    EXPECT_NEAR(firedAt - shownAt, 500, 17);
    EXPECT_EQ(screens.destroyed, 1);
    EXPECT_EQ(screens.built, 2);
    EXPECT_EQ(screens.parameterised, 0);
    EXPECT_EQ(engine::scenes().currentName(), gameName);
    EXPECT_EQ(game()->score, 0) << "a play screen from its initial state";
    EXPECT_LT(game()->view()->alpha(), 1);
    advance(260);
    EXPECT_NEAR(screens.lastShownAt - firedAt, 250, 17);
    EXPECT_EQ(game()->view()->alpha(), 1);
}

TEST_F(LoadingTest, WithoutAnEarlierPlayScreenItBuildsTheFirstOne) {
    // Starting from a plain scene means there is no play screen to remove, so the destruction
    // count must stay at 0.
    engine::scenes().gotoScene(elsewhereName);
    step();
    arrive(0);
    advance(500);
    EXPECT_EQ(screens.built, 1);
    EXPECT_EQ(screens.destroyed, 0);
    advance(250);
    EXPECT_EQ(engine::scenes().currentName(), gameName);
    EXPECT_GE(screens.lastShownAt, 0);
}

TEST_F(LoadingTest, EveryArrivalGivesANewPlayScreenFromTheOneLoadingScreen) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        arrive();
        // One full round: the fade in, the half-second wait and the fade to the play screen, 1000
        // ms together.
        advance(250 + 500 + 250);
        EXPECT_EQ(engine::scenes().currentName(), gameName);
        EXPECT_EQ(screens.built, round);
        // The first round finds nothing to destroy and each later one destroys its predecessor, so
        // after round 3 there are 3 built and 2 destroyed.
        EXPECT_EQ(screens.destroyed, round - 1);
        game()->score = round * 10;
    }
    EXPECT_EQ(loadingBuilt, 1) << "built once, never removed";
    EXPECT_NE(engine::scenes().scene(loading::sceneName), nullptr);
}

// The road of arcade mode: menu, mode selection's endless button, loading, play screen.
TEST_F(LoadingTest, EndlessModeReachesANewPlayScreenASecondAfterTheTap) {
    engine::translation().load("scene/translations.json");
    menu::registerScene(nullptr);
    modeSelect::registerScene();
    engine::scenes().gotoScene(menu::sceneName);
    step();
    auto play = findByName(*engine::scenes().currentScene()->view(), "playButton");
    tap(play->x(), play->y());
    step();
    advance(200);
    auto endless = findByName(*engine::scenes().overlay()->view(), "endlessButton");
    auto image = findByName(dynamic_cast<engine::Group&>(*endless), buttonFactory::menuButtonImageName);
    tap(image->x(), image->y());
    const double tappedAt = rt().now();
    EXPECT_FALSE(engine::audio().isChannelActive(1)) << "the menu music has stopped";
    EXPECT_EQ(settingText("gameMode"), "arcade");

    advance(500); // fade into the loading screen
    EXPECT_EQ(engine::scenes().currentName(), loading::sceneName);
    EXPECT_EQ(screens.built, 0);
    advance(450);
    EXPECT_EQ(screens.built, 0);
    advance(100); // the scene change and the timer each wait for a frame boundary
    EXPECT_EQ(screens.built, 1);
    advance(260);
    // The fade into loading, the timer and the fade into the play screen make 1250 ms; the wider
    // tolerance takes in the frames waited for at each handover.
    EXPECT_NEAR(screens.lastShownAt - tappedAt, 500 + 500 + 250, 50);
    EXPECT_EQ(engine::scenes().currentName(), gameName);
}
