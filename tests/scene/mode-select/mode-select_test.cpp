/*
 * Tests mode selection as an overlay opened by tapping the play button of the menu itself, while
 * level selection and loading are probes that record their builds, parameters and time of showing.
 * A choice is followed from the tap, through the log record, the button sound and the game mode
 * kept in memory, to the scene change that closes the overlay. The menu's music channel takes part
 * in this: the level path hands its number on, the endless path stops it. Both destinations fade
 * in for 500 ms, so tests that go on afterwards wait that long before the next change.
 */
#include "scene/mode-select/mode-select.hpp"

#include "config/game-config.hpp"
#include "engine/ads.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/translation.hpp"
#include "scene/button-factory.hpp"
#include "scene/loading/loading.hpp"
#include "scene/menu/menu.hpp"
#include "scene/storage-manager.hpp"
#include "support/layout.hpp"
#include "support/overlay-test.hpp"
#include "support/probe-scene.hpp"

#include <algorithm>

using testing_support::findByName;
using testing_support::OverlayTest;

namespace {

constexpr const char* levelSelectName = "scene/level-select/level-select";
const std::string validAdKey(48, 'a');

using testing_support::ProbeRecord;

using testing_support::anySoundChannelActive;

} // namespace

class ModeSelectTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        engine::translation().load("scene/translations.json");
        // Probes stand in for the two destinations, while the menu and mode selection registered
        // below run their own code.
        for (const char* name : {levelSelectName, loading::sceneName})
            testing_support::registerProbe(name, probes[name]);
        menu::registerScene(nullptr);
        modeSelect::registerScene();
    }

    // The menu, then the play button, then the overlay's 200 ms fade. menuTime: ms on the menu first.
    void openFromMenu(double menuTime = 0) {
        engine::scenes().gotoScene(menu::sceneName);
        step();
        advance(menuTime);
        auto play = findByName(*engine::scenes().currentScene()->view(), "playButton");
        tap(play->x(), play->y());
        // Returns only when the opening fade is over, so the callers can tap the overlay's buttons
        // at once.
        waitOutFade(modeSelect::sceneName, 200);
    }
    std::shared_ptr<engine::DisplayObject> object(const char* name) {
        return testing_support::overlayObject(name);
    }
    // A point on the button's picture, away from its label's centre.
    void tapButton(const char* name) {
        auto image =
            findByName(dynamic_cast<engine::Group&>(*object(name)), buttonFactory::menuButtonImageName);
        // The picture is 120 wide and so reaches 60 to each side; 45 to the left is still 15
        // inside its edge.
        tap(image->x() - 45, image->y());
    }
    std::size_t screenNamesLogged(const std::string& name) {
        // Compared as a whole record, so only screen entries with exactly this name are counted.
        const engine::Record screen{{"type", "screen"}, {"name", name}};
        const auto& sent = engine::analyticsTracker().sent();
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), screen));
    }

    std::map<std::string, ProbeRecord> probes;
};

struct WindowCase {
    int width, height;
};

class ModeSelectLayoutTest : public testing_support::PerWindowShape<ModeSelectTest, WindowCase> {};

TEST_P(ModeSelectLayoutTest, PlacesItsObjectsByTheVisibleAreaInStackingOrder) {
    openFromMenu(1600); // the title's impact has ended: the screenshot shows the menu at rest
    const engine::VisibleArea area = engine::display().visibleArea();
    // The window sits at half the visible area's height, which differs from its centre when the area
    // reaches above the content area.
    const float windowX = area.centerX(), windowY = area.height() / 2;
    // With a visible area 320 high the window's centre is at 160, the title at 75 and the buttons
    // at 140 and 200.
    const testing_support::LayoutRow expected[] = {
        {"backdrop", area.centerX(), area.centerY(), area.width(), area.height()},
        {"window", windowX, windowY, 200, 200},
        {"title", windowX, windowY - 85, -1, -1},
        {"levelButton", windowX, windowY - 20, 120, 40},
        {"endlessButton", windowX, windowY + 40, 120, 40},
    };
    testing_support::expectLayout(dynamic_cast<engine::Group&>(*engine::scenes().overlay()->view()->child(0)),
                                  expected, {.measure = testing_support::drawnBounds});
    EXPECT_EQ(object("backdrop")->fillColor(), (engine::Color{0, 0, 0, 0.4f}));
    auto window = std::dynamic_pointer_cast<engine::Image>(object("window"));
    EXPECT_EQ(window->path(), "scene/menu/img/window_empty_wide_with_banner.png");
    EXPECT_TRUE(window->loaded());

    auto title = std::dynamic_pointer_cast<engine::Text>(object("title"));
    EXPECT_EQ(title->text(), "Select Mode");
    EXPECT_EQ(title->font(), "kenvector_future.ttf");
    EXPECT_EQ(title->fontSize(), 10);
    auto label = [this](const char* button) {
        auto text =
            findByName(dynamic_cast<engine::Group&>(*object(button)), buttonFactory::menuButtonLabelName);
        return std::dynamic_pointer_cast<engine::Text>(text)->text();
    };
    EXPECT_EQ(label("levelButton"), "Level Mode");
    EXPECT_EQ(label("endlessButton"), "Endless Mode");

    const auto file = testing_support::outputDir() /
                      ("mode-select-" + testing_support::windowShapeName(GetParam()) + ".png");
    EXPECT_TRUE(engine::renderer().screenshot(file));
}

// 480x320 and 1440x960 have the same proportions at different sizes; the other two change the
// shape of the visible area.
INSTANTIATE_TEST_SUITE_P(Screens, ModeSelectLayoutTest,
                         ::testing::Values(WindowCase{480, 320}, WindowCase{1440, 960},
                                           WindowCase{1920, 1080}, WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

TEST_F(ModeSelectTest, TapOutsideTheButtonsClosesWithAFadeAndTheMenuPlaysOn) {
    engine::adNetwork().init(validAdKey, false, {});
    step();
    struct Case {
        const char* what;
        float dx, dy; // from the window's centre
    };
    // The window reaches 100 from its centre and the buttons 60 to each side, covering -40 to 0
    // and 20 to 60 in height. So 10 falls in the gap between them, 150 lies outside the window,
    // and -85 lies on the window but left of the button.
    const Case cases[] = {
        {"on the window between the buttons", 0, 10},
        {"on the title", 0, -85},
        {"beside the window", 150, 0},
        {"on the window beside a button", -85, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openFromMenu();
        EXPECT_TRUE(engine::adNetwork().isBannerShown());
        // Kept to recognise the same overlay halfway through its fade. It must not be dereferenced
        // once the overlay has gone, and the later checks do not use it.
        const auto* overlay = engine::scenes().overlay();
        auto window = object("window");
        tap(window->x() + c.dx, window->y() + c.dy);
        step();
        // Half of the 200 ms fade: the overlay must still be there, but already partly
        // transparent.
        advance(100);
        ASSERT_EQ(engine::scenes().overlay(), overlay) << "still fading out";
        EXPECT_LT(overlay->view()->alpha(), 1);
        advance(100);
        EXPECT_EQ(engine::scenes().overlay(), nullptr);
        EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
        EXPECT_TRUE(engine::audio().isChannelPlaying(1)) << "the menu music plays on";
        EXPECT_FALSE(engine::adNetwork().isBannerShown());
        // Closing without a choice must leave no mode behind, not even a default one.
        EXPECT_FALSE(gameConfig().settings.contains("gameMode"));
    }
    // Checked once after all the cases: none of the four taps may have led to a destination.
    EXPECT_EQ(probes[levelSelectName].built + probes[loading::sceneName].built, 0);
}

TEST_F(ModeSelectTest, ButtonsLogPlayTheSoundSetTheModeAndMoveOnWithAHalfSecondFade) {
    struct Case {
        const char* button;
        const char* action;
        const char* label;
        const char* gameMode;
        const char* destination;
    };
    const Case cases[] = {
        {"levelButton", "Level mode button pressed", "Level Mode Selected", "level", levelSelectName},
        {"endlessButton", "Arcade mode button pressed", "Arcade Mode Selected", "arcade", loading::sceneName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        openFromMenu();
        // The menu reserves the first 3 channels, so button sounds use those from 4 on. Clearing
        // just these removes the click of the play button and leaves the menu music on channel 1
        // running.
        for (int channel = 4; channel <= engine::Audio::channelCount; ++channel)
            engine::audio().stop(channel);
        const std::size_t sentBefore = engine::analyticsTracker().sent().size();

        tapButton(c.button);
        const auto& sent = engine::analyticsTracker().sent();
        ASSERT_EQ(sent.size(), sentBefore + 1);
        EXPECT_EQ(
            sent.back(),
            (engine::Record{
                {"type", "event"}, {"category", "userAction"}, {"action", c.action}, {"label", c.label}}));
        EXPECT_TRUE(anySoundChannelActive()) << "the button sound";
        EXPECT_EQ(settingText("gameMode"), c.gameMode);

        const double tappedAt = rt().now();
        step();
        EXPECT_EQ(engine::scenes().overlay(), nullptr) << "the move closes the overlay";
        EXPECT_EQ(engine::scenes().currentName(), c.destination);
        advance(450);
        // A negative time means that the destination has not been fully shown. It is built by now,
        // but at 450 ms its fade is still running.
        EXPECT_LT(probes[c.destination].shownAt, 0) << "a fade of 500 ms";
        advance(100);
        EXPECT_NEAR(probes[c.destination].shownAt - tappedAt, 500, 20);
        EXPECT_EQ(probes[c.destination].built, 1);

        // Back to the menu, so that the next case starts from the same place.
        engine::scenes().gotoScene(menu::sceneName);
        step();
    }
}

TEST_F(ModeSelectTest, GameModeIsSetInMemoryAndReachesTheFileWithTheNextSave) {
    openFromMenu();
    tapButton("endlessButton");
    step();
    EXPECT_EQ(settingText("gameMode"), "arcade");
    const auto stored = storage::loadStoredSettings();
    // Either there is no settings file yet, or there is one without the key; both show that the
    // tap wrote nothing.
    EXPECT_TRUE(!stored || !stored->contains("gameMode")) << "nothing is written by the choice itself";

    // Saving the sound setting writes the other settings along with it, which is how the mode gets
    // into the file.
    storage::saveSoundOn(true);
    EXPECT_EQ(storage::loadStoredSettings()->at("gameMode"), "arcade");

    // A new choice replaces it.
    advance(600);
    engine::scenes().gotoScene(menu::sceneName);
    step();
    advance(600);
    openFromMenu();
    tapButton("levelButton");
    EXPECT_EQ(settingText("gameMode"), "level");
}

TEST_F(ModeSelectTest, LevelModeHandsTheMusicChannelOnAndLeavesTheMusicToLevelSelection) {
    openFromMenu();
    tapButton("levelButton");
    // Checked before the step, because the scene change carried out there hides the menu, and the
    // menu then pauses its own music.
    EXPECT_TRUE(engine::audio().isChannelPlaying(1)) << "mode selection does not stop the menu music";
    step();
    EXPECT_EQ(probes[levelSelectName].params.get<int>(menu::musicChannelParam), 1);
    // The menu pauses its music as it hides; level selection resumes it.
    EXPECT_TRUE(engine::audio().isChannelActive(1));
}

TEST_F(ModeSelectTest, EndlessModeStopsTheMenuMusicAtOnceAndGoesToLoadingWithoutParameters) {
    openFromMenu();
    ASSERT_TRUE(engine::audio().isChannelPlaying(1));
    tapButton("endlessButton");
    EXPECT_FALSE(engine::audio().isChannelActive(1)) << "stopped before the scene change";
    step();
    EXPECT_EQ(probes[loading::sceneName].built, 1);
    // The endless path has stopped the music, so there is no channel number to pass on.
    EXPECT_TRUE(probes[loading::sceneName].params.empty());
}

TEST_F(ModeSelectTest, WithoutAMusicChannelNothingIsStoppedOrHandedOn) {
    gameConfig().settings["musicOn"] = false;
    // The endless button comes first, when level selection is not built yet and its record is
    // still empty; the check of the parameter gains its meaning in the second round.
    for (const char* button : {"endlessButton", "levelButton"}) {
        SCOPED_TRACE(button);
        openFromMenu();
        tapButton(button);
        // The click that this tap started still plays: no channel means no stop of every channel.
        EXPECT_TRUE(anySoundChannelActive());
        step();
        EXPECT_FALSE(probes[levelSelectName].params.has(menu::musicChannelParam));
        advance(600);
        engine::scenes().gotoScene(menu::sceneName);
        step();
    }
    // Each button led to its own destination once, so the missing channel did not keep either of
    // them from moving on.
    EXPECT_EQ(probes[levelSelectName].built, 1);
    EXPECT_EQ(probes[loading::sceneName].built, 1);
}

TEST_F(ModeSelectTest, BannerShowsWhileOpenAndTheScreenNameIsLoggedOnceShown) {
    engine::adNetwork().init(validAdKey, false, {});
    step();
    engine::scenes().gotoScene(menu::sceneName);
    step();
    // The menu has put up the banner itself, so it is taken down here; a banner seen after the tap
    // must then come from mode selection.
    engine::adNetwork().hideBanner();
    auto play = findByName(*engine::scenes().currentScene()->view(), "playButton");
    tap(play->x(), play->y());
    // A single step instead of openFromMenu, which would wait out the fade and skip the moment
    // examined here.
    step();
    EXPECT_TRUE(engine::adNetwork().isBannerShown()) << "just before it is shown";
    EXPECT_EQ(screenNamesLogged("Mode Selection"), 0u) << "not before the fade has ended";
    advance(200);
    EXPECT_EQ(screenNamesLogged("Mode Selection"), 1u);

    tapButton("levelButton");
    step();
    // Moving on takes the banner down together with the overlay, without waiting for the
    // destination's fade.
    EXPECT_FALSE(engine::adNetwork().isBannerShown());
}

TEST_F(ModeSelectTest, WithSoundAndAnalyticsOffTheButtonsStillMoveOn) {
    gameConfig().settings["soundOn"] = false;
    gameConfig().settings["enableGoogleAnalytics"] = false;
    openFromMenu();
    tapButton("endlessButton");
    EXPECT_TRUE(sawLine("Tried to play sound but is disabled in settings"));
    EXPECT_FALSE(anySoundChannelActive());
    // Effects and music have separate settings, so with sound off the menu music still played and
    // the endless button still has to stop it.
    EXPECT_FALSE(engine::audio().isChannelActive(1));
    step();
    EXPECT_EQ(engine::scenes().currentName(), loading::sceneName);
    EXPECT_EQ(settingText("gameMode"), "arcade");
}
