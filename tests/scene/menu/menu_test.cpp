/*
 * Exercises the menu screen: its layout, its looping music on channel 1, what each button logs,
 * plays and opens, and the rate prompt that can appear over it. The fixture registers probe scenes
 * in place of the overlays, plus a neutral scene to leave for, and the probes record what they
 * were handed in a map keyed by scene name. Helpers show, leave and return to the menu, each with
 * one step so that the requested change is carried out. Audio, device, settings and analytics are
 * reached through shared accessors, so it matters whether a test prepares them before or after the
 * menu is registered and built.
 */
#include "scene/menu/menu.hpp"

#include "config/game-config.hpp"
#include "engine/ads.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/device.hpp"
#include "engine/rate-prompt.hpp"
#include "engine/record-store.hpp"
#include "engine/scene.hpp"
#include "engine/translation.hpp"
#include "scene/sfx.hpp"
#include "scene/translations.hpp"
#include "support/game-test.hpp"
#include "support/layout.hpp"
#include "support/probe-scene.hpp"

#include <gmock/gmock.h>

using testing_support::GameTest;

namespace {

constexpr const char* modeSelectName = "scene/mode-select/mode-select";
constexpr const char* settingsName = "scene/settings/settings";
constexpr const char* creditsName = "scene/credits/credits";
constexpr const char* elsewhereName = "probe/elsewhere";
const std::string validAdKey(48, 'a');

using testing_support::findByName;

// Keeps what the scene manager handed it when it was built.
using testing_support::ProbeRecord;

using testing_support::anySoundChannelActive;

} // namespace

class MenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::translation().load("scene/translations.json");
        registerProbe(elsewhereName);
        // This virtual call works because GoogleTest calls SetUp on the finished object; made from
        // a constructor, it would reach the base version and ignore the override.
        if (overlaysExist())
            for (const char* name : {modeSelectName, settingsName, creditsName})
                registerProbe(name);
    }
    virtual bool overlaysExist() const { return true; }
    // The index creates the record on first use. A std::map keeps its elements in place while
    // others are added, so a probe can go on filling its record as more are registered.
    void registerProbe(const char* name) { testing_support::registerProbe(name, probes[name]); }

    // Without a prompt the menu is registered with null and asks for no rating. To get a menu
    // built from a new registration, remove the built one first, as the looping tests do.
    void showMenu(std::shared_ptr<engine::RatePrompt> prompt = nullptr) {
        menu::registerScene(std::move(prompt));
        engine::scenes().gotoScene(menu::sceneName);
        step();
    }
    void leaveMenu() {
        engine::scenes().gotoScene(elsewhereName);
        step();
    }
    void returnToMenu() {
        engine::scenes().gotoScene(menu::sceneName);
        step();
    }
    // Lets the opening fade end first: requests wait for a running effect.
    void closeOverlay() {
        advance(250);
        engine::scenes().hideOverlay();
        step();
    }

    menu::MenuScene& menuScene() {
        auto* scene = dynamic_cast<menu::MenuScene*>(engine::scenes().scene(menu::sceneName));
        // GoogleTest reports an uncaught exception as a failure by default, so a missing menu ends
        // the test with this text instead of a null dereference.
        if (!scene) throw std::logic_error("the menu is not built");
        return *scene;
    }
    std::shared_ptr<engine::DisplayObject> object(const std::string& name) {
        // Searches the menu's view only, so an object of the same name in an open overlay is not
        // found here.
        auto found = findByName(*menuScene().view(), name);
        if (!found) throw std::logic_error("no menu object " + name);
        return found;
    }
    // The tap goes to a position, not to the object itself, so whatever lies on top can take it.
    // The test of modal overlays relies on that.
    void tapObject(const std::string& name) {
        auto target = object(name);
        tap(target->x(), target->y());
    }
    // Writes the value in memory without telling the menu; music that already plays goes on until
    // the menu's callback is called.
    void setSetting(const char* key, bool value) { gameConfig().settings[key] = value; }

    std::map<std::string, ProbeRecord> probes;
};

struct WindowCase {
    int width, height;
};

class MenuLayoutTest : public testing_support::PerWindowShape<MenuTest, WindowCase> {};

TEST_P(MenuLayoutTest, PlacesEveryObjectByTheVisibleAreaInStackingOrder) {
    showMenu();
    const engine::VisibleArea area = engine::display().visibleArea();
    // Centres.
    const testing_support::LayoutRow expected[] = {
        {"background", area.centerX(), area.centerY(), area.width(), area.height()},
        {"dimming", area.centerX(), area.centerY(), area.width(), area.height()},
        {"title", area.centerX(), area.top + 60, 500, 60},
        {"playButton", area.centerX(), area.centerY(), 80, 80},
        {"exitButton", area.centerX(), area.centerY() + 80, 50, 50},
        {"settingsButton", area.centerX() - 130, area.centerY(), 50, 50},
        {"infoButton", area.centerX() + 130, area.centerY(), 50, 50},
    };
    // Measured without scales and rotation: the title's impact and the play button's breath run.
    testing_support::expectLayout(dynamic_cast<engine::Group&>(*menuScene().view()->child(0)), expected,
                                  {.measure = testing_support::unscaledBox});
    EXPECT_EQ(object("dimming")->fillColor(), (engine::Color{0, 0, 0, 0.2f}));
    // The expected rows compare centres and do not show where an object is anchored, so the
    // background's top left anchor is checked separately.
    EXPECT_EQ(object("background")->anchorX(), 0);
    EXPECT_EQ(object("background")->anchorY(), 0);
}

// The windows are 3:2, 16:9 and 4:3, so the visible area changes its proportions from run to run
// and the offsets must hold in each.
INSTANTIATE_TEST_SUITE_P(Screens, MenuLayoutTest,
                         ::testing::Values(WindowCase{1440, 960}, WindowCase{1920, 1080},
                                           WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

TEST_F(MenuTest, TitleIsNarrowerOnlyWithTheTabletLayout) {
    struct Case {
        const char* what;
        engine::DeviceProfile profile;
        bool debugIsiPad;
        float titleWidth;
    };
    // The narrow title belongs to iPad models and to the debug switch. The Android tablet keeps
    // 500, so being a tablet is not enough.
    const Case cases[] = {
        {"desktop", engine::DeviceProfile::host(), false, 500},
        {"iPad", {.platformName = "ios", .model = "iPad (10th generation)"}, false, 450},
        {"iPad Pro", {.platformName = "ios", .model = "iPad Pro (12.9-inch)"}, false, 450},
        {"iPhone", {.platformName = "ios", .model = "iPhone 14"}, false, 500},
        {"Android tablet", {.platformName = "android", .model = "Galaxy Tab S8", .apiLevel = 31}, false, 500},
        {"forced tablet layout", engine::DeviceProfile::host(), true, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::device().setProfile(c.profile);
        gameConfig().debugSettings.isiPad = c.debugIsiPad;
        // The tablet test is taken at registration and used when the menu is built, so each case
        // needs a new menu. In the first round there is none to remove yet.
        engine::scenes().removeScene(menu::sceneName);
        showMenu();
        EXPECT_EQ(object("title")->width(), c.titleWidth);
    }
}

TEST_F(MenuTest, TabletTestIsTakenWhenTheSceneIsRegistered) {
    gameConfig().debugSettings.isiPad = true;
    menu::registerScene(nullptr);
    // Switched off again before the menu is built: a test made at building would see false and
    // give the title a width of 500.
    gameConfig().debugSettings.isiPad = false;
    engine::scenes().gotoScene(menu::sceneName);
    step();
    EXPECT_EQ(object("title")->width(), 450);
}

TEST_F(MenuTest, BuildingSetsTheChannelsUpAndStartsTheEffects) {
    // Values that differ from the expected ones, so that 3 reserved channels and a volume of 0.9
    // can only come from building the menu.
    engine::audio().reserveChannels(0);
    engine::audio().setVolume(3, 0.2f);
    showMenu();
    EXPECT_EQ(engine::audio().reservedChannels(), 3);
    EXPECT_FLOAT_EQ(engine::audio().volume(3), 0.9f);

    // The title's impact: at once 4/3 of its scale and tilted, back within 1500 ms.
    auto title = object("title");
    EXPECT_FLOAT_EQ(title->xScale(), 4.0f / 3);
    EXPECT_FLOAT_EQ(title->yScale(), 4.0f / 3);
    // Only the range of the tilt is pinned, both ends included, not a particular angle.
    EXPECT_GE(title->rotation(), -15);
    EXPECT_LE(title->rotation(), 14);
    // The play button breathes in 800 ms legs from its built size: narrow and tall, then wide and low.
    auto play = object("playButton");
    advance(800);
    // 80 * 0.95 gives 76 wide and 80 / 0.95 about 84.2 high; the second leg swaps the two numbers.
    EXPECT_NEAR(play->width(), 80 * 0.95f, 0.5);
    EXPECT_NEAR(play->height(), 80 / 0.95f, 0.5);
    EXPECT_GT(title->xScale(), 1) << "the impact takes 1500 ms, not the default 250";
    // Now 1600 ms have passed since the first reading, beyond the 1500 ms of the impact, so the
    // title must be exactly at rest.
    advance(800);
    EXPECT_NEAR(play->width(), 80 / 0.95f, 0.5);
    EXPECT_NEAR(play->height(), 80 * 0.95f, 0.5);
    EXPECT_FLOAT_EQ(title->xScale(), 1);
    EXPECT_FLOAT_EQ(title->rotation(), 0);
}

TEST_F(MenuTest, MusicPlaysOnChannelOnePausesOnHideAndResumesOnShow) {
    showMenu();
    EXPECT_EQ(menuScene().musicChannel(), 1);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));

    // Looping: it plays on past the length of one pass.
    advance(sfx::soundTable().backgroundMusic.durationMs() + 500);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));

    leaveMenu();
    // Paused, not stopped: the channel stays taken, so returning can resume the same music.
    EXPECT_TRUE(engine::audio().isChannelPaused(1));
    returnToMenu();
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
    EXPECT_EQ(menuScene().musicChannel(), 1);

    // The play screen's destruction stops every channel: the next showing starts the music anew.
    leaveMenu();
    // Clears the channel while the menu is hidden, which leaves nothing to resume. The menu has to
    // notice this and play from the start.
    engine::audio().stopAll();
    returnToMenu();
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
    EXPECT_FALSE(sawLine("Tried to play music but is disabled in settings"));
}

TEST_F(MenuTest, WithMusicOffTheMenuHoldsNoChannelAndLeavesOthersAlone) {
    setSetting("musicOn", false);
    showMenu();
    EXPECT_TRUE(sawLine("Tried to play music but is disabled in settings"));
    EXPECT_EQ(menuScene().musicChannel(), std::nullopt);
    EXPECT_FALSE(engine::audio().isChannelActive(1));

    // Someone else's music on channel 1 is not the menu's to pause.
    engine::audio().play(sfx::soundTable().backgroundMusic, {.channel = 1, .loops = -1});
    leaveMenu();
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
    engine::audio().stopAll();

    returnToMenu();
    tapObject("playButton");
    step();
    EXPECT_EQ(probes[modeSelectName].built, 1);
    EXPECT_FALSE(probes[modeSelectName].params.has(menu::musicChannelParam));
}

TEST_F(MenuTest, MuteCallbackStopsAndStartsTheMusicAnew) {
    setSetting("musicOn", false);
    showMenu();
    tapObject("settingsButton");
    step();
    // Taken from what the settings overlay was handed, the same way a settings screen gets hold of
    // it.
    auto onMute = probes[settingsName].params.get<menu::MuteCallback>(menu::onMuteParam);
    ASSERT_TRUE(onMute.has_value());

    // The setting is written first and the callback called after it, here and below. The argument
    // is the mute state, so it is the opposite of musicOn.
    setSetting("musicOn", true);
    (*onMute)(false);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
    EXPECT_EQ(menuScene().musicChannel(), 1);

    setSetting("musicOn", false);
    (*onMute)(true);
    EXPECT_FALSE(engine::audio().isChannelActive(1));
    EXPECT_EQ(menuScene().musicChannel(), 1) << "stopping keeps the channel number";

    setSetting("musicOn", true);
    (*onMute)(false);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));

    // Once the menu is gone the callback does nothing.
    closeOverlay();
    // The menu is left before it is removed, and the step lets both requests be carried out; the
    // null check then makes sure that the callback really outlives its menu.
    engine::scenes().gotoScene(elsewhereName);
    engine::scenes().removeScene(menu::sceneName);
    step();
    ASSERT_EQ(engine::scenes().scene(menu::sceneName), nullptr);
    // With every channel silent beforehand, an active channel 1 afterwards could only have been
    // started by the callback.
    engine::audio().stopAll();
    (*onMute)(false);
    EXPECT_FALSE(engine::audio().isChannelActive(1));
}

TEST_F(MenuTest, ButtonTapsLogPlayTheButtonSoundAndOpenTheirOverlay) {
    struct Case {
        const char* button;
        const char* label;
        const char* overlay;
        const char* param; // the one parameter the overlay receives, or none
    };
    const Case cases[] = {
        {"playButton", "Play", modeSelectName, menu::musicChannelParam},
        {"settingsButton", "Settings", settingsName, menu::onMuteParam},
        {"infoButton", "Credits", creditsName, nullptr},
    };
    showMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        engine::audio().stop(0);
        const std::size_t sentBefore = engine::analyticsTracker().sent().size();

        tapObject(c.button);
        const auto& sent = engine::analyticsTracker().sent();
        ASSERT_EQ(sent.size(), sentBefore + 1);
        // The whole record is compared, so a missing or an additional field fails as well as a
        // wrong label.
        EXPECT_EQ(sent.back(), (engine::Record{{"type", "event"},
                                               {"category", "userAction"},
                                               {"action", "Button pressed"},
                                               {"label", c.label}}));
        EXPECT_TRUE(anySoundChannelActive()) << "the button sound plays on a free channel";

        step();
        EXPECT_EQ(engine::scenes().overlayName(), c.overlay);
        // Each overlay is opened once in this test, so a second build would mean that one tap had
        // opened it twice.
        EXPECT_EQ(probes[c.overlay].built, 1);
        const engine::Params& params = probes[c.overlay].params;
        if (c.param == menu::musicChannelParam)
            EXPECT_EQ(params.get<int>(c.param), 1);
        else if (c.param == menu::onMuteParam)
            EXPECT_TRUE(params.get<menu::MuteCallback>(c.param).has_value());
        else
            EXPECT_TRUE(params.empty());

        // Modal: once it has faded in, a tap on the menu reaches nothing beneath the overlay.
        advance(250);
        tapObject(c.button);
        // Still only the record of the first tap: the second one, made at the same place, did not
        // reach the button.
        EXPECT_EQ(engine::analyticsTracker().sent().size(), sentBefore + 1);
        // The overlay has to go before the next round, or it would catch the tap meant for the
        // next button.
        closeOverlay();
    }
}

TEST_F(MenuTest, OverlaysOpenWithAModalFadeOf200Milliseconds) {
    showMenu();
    tapObject("infoButton");
    step();
    const engine::Scene* overlay = engine::scenes().overlay();
    ASSERT_NE(overlay, nullptr);
    // After a single step the fade has begun but not ended. Reaching exactly 1 after 200 ms more
    // rules out a longer one.
    EXPECT_LT(overlay->view()->alpha(), 1);
    advance(200);
    EXPECT_EQ(overlay->view()->alpha(), 1);
}

TEST_F(MenuTest, TapWithSoundOffIsSilentButDoesEverythingElse) {
    setSetting("soundOn", false);
    showMenu();
    tapObject("infoButton");
    // The refusal is logged, which proves that the tap reached the button; silence alone would
    // also follow from a missed tap.
    EXPECT_TRUE(sawLine("Tried to play sound but is disabled in settings"));
    EXPECT_FALSE(anySoundChannelActive());
    step();
    EXPECT_EQ(engine::scenes().overlayName(), creditsName);
}

// Before the overlays' screens exist, a tap is reported by the scene manager and the menu goes on.
class MenuWithoutOverlaysTest : public MenuTest {
protected:
    // Read by the base SetUp, which then registers only the neutral scene and leaves the three
    // overlay names unknown.
    bool overlaysExist() const override { return false; }
};

TEST_F(MenuWithoutOverlaysTest, MissingOverlayIsReportedAndTheMenuGoesOn) {
    showMenu();
    for (const char* button : {"playButton", "settingsButton", "infoButton"}) {
        SCOPED_TRACE(button);
        tapObject(button);
        step();
        EXPECT_EQ(engine::scenes().overlay(), nullptr);
        EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
    }
    EXPECT_TRUE(sawLine("ERROR: scene \"scene/mode-select/mode-select\" does not exist; staying on "
                        "\"scene/menu/menu\""));
    // A refused overlay must not hide the menu, and so must not pause its music either.
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
    // One more tap after the refusals shows that the menu still takes input and still logs.
    tapObject("infoButton");
    EXPECT_EQ(engine::analyticsTracker().sent().back()["label"], "Credits");
}

TEST_F(MenuTest, ExitQuitsSilentlyOneSecondLater) {
    showMenu();
    engine::audio().stop(0);
    const std::size_t sentBefore = engine::analyticsTracker().sent().size();
    tapObject("exitButton");
    // Checked straight after the tap, when the other buttons would already have started their
    // sound and logged their record.
    EXPECT_FALSE(anySoundChannelActive());
    EXPECT_EQ(engine::analyticsTracker().sent().size(), sentBefore);
    // 975 ms and then 25 ms more: the quit must not come before the full second, and must be there
    // once it is reached.
    advance(975);
    EXPECT_FALSE(engine::device().quitRequested());
    EXPECT_FALSE(rt().quitRequested());
    advance(25);
    EXPECT_TRUE(engine::device().quitRequested());
    EXPECT_TRUE(rt().quitRequested());
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
}

TEST_F(MenuTest, OnIOSTheExitButtonIsHiddenAndTakesNoTap) {
    // Set before the menu is registered and built, so that the button is hidden from the start.
    engine::device().setProfile({.platformName = "ios", .model = "iPhone 14"});
    showMenu();
    auto exit = object("exitButton");
    EXPECT_FALSE(exit->isVisible());
    // The hidden button still has its place in the layout, so the tap lands exactly where it would
    // be.
    tap(exit->x(), exit->y());
    // Longer than the one-second delay before quitting, so a quit started by the tap would have
    // shown by now.
    advance(1500);
    EXPECT_FALSE(engine::device().quitRequested());
}

TEST_F(MenuTest, EachShowingShowsTheBannerAndLogsTheScreenName) {
    engine::adNetwork().init(validAdKey, false, {});
    step();
    showMenu();
    EXPECT_TRUE(engine::adNetwork().isBannerShown());
    leaveMenu();
    EXPECT_FALSE(engine::adNetwork().isBannerShown());
    returnToMenu();
    EXPECT_TRUE(engine::adNetwork().isBannerShown());

    int menuScreens = 0;
    // Counts only records equal to the menu's screen record, whatever else was logged: the first
    // showing and the return make 2.
    for (const auto& line : engine::analyticsTracker().sent())
        if (line == engine::Record{{"type", "screen"}, {"name", "Menu"}}) ++menuScreens;
    EXPECT_EQ(menuScreens, 2);
}

TEST_F(MenuTest, RatePromptIsAskedAtEveryShowing) {
    // One launch is enough here, so the single appLaunched call below makes the prompt due.
    auto prompt = engine::RatePrompt::create({.launchesUntilPrompt = 1});
    prompt->appLaunched();
    prompt->setAutomaticPrompting(true);
    showMenu(prompt);
    // The step in showMenu brings up the menu; this further one lets the prompt it asked for open
    // as an overlay.
    step();
    ASSERT_EQ(engine::scenes().overlayName(), engine::RatePrompt::sceneName);
    auto text =
        std::dynamic_pointer_cast<engine::Text>(findByName(*engine::scenes().overlay()->view(), "text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), translations::get("RateApp"));
    // Were the translation missing, both sides of the check above could be the same placeholder
    // and pass, so the placeholder is ruled out as well.
    EXPECT_NE(text->text(), translations::missingText);

    // Closed without an answer: the next showing of the menu asks again and prompts again.
    closeOverlay();
    leaveMenu();
    returnToMenu();
    step();
    EXPECT_EQ(engine::scenes().overlayName(), engine::RatePrompt::sceneName);

    // Once the player said never, showings no longer prompt.
    prompt->never();
    closeOverlay();
    leaveMenu();
    returnToMenu();
    step();
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
}

TEST_F(MenuTest, RatePromptSpeaksThePlayersLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> texts; // title, message start, rate, later, never
    };
    const Case cases[] = {
        {"en", {"Rate Quillbery", "Enjoying Quillbery?", "Rate now", "Later", "Never"}},
        {"de", {"Quillbery bewerten", "Macht dir Quillbery Spaß?", "Bewerten", "Später", "Nie"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        engine::device().setLanguage(c.language);
        // The look carries the translated texts, so it is made after the language is set, and anew
        // for each language.
        auto prompt = engine::RatePrompt::create({.launchesUntilPrompt = 1, .look = menu::ratePromptLook()});
        prompt->appLaunched();
        prompt->setAutomaticPrompting(true);
        showMenu(prompt);
        step();
        ASSERT_EQ(engine::scenes().overlayName(), engine::RatePrompt::sceneName);
        const engine::Group& view = *engine::scenes().overlay()->view();
        // The three buttons each hold a text called "label", so the name of the button narrows the
        // search to one of them. A text that is not found gives "(none)", which fails the
        // comparison readably instead of dereferencing null.
        auto textOf = [&](const std::string& name, const std::string& inside = "") {
            auto holder =
                inside.empty() ? nullptr : std::dynamic_pointer_cast<engine::Group>(findByName(view, inside));
            auto text = std::dynamic_pointer_cast<engine::Text>(findByName(holder ? *holder : view, name));
            return text ? text->text() : std::string("(none)");
        };
        EXPECT_EQ(textOf("title"), c.texts[0]);
        // Only the beginning is compared, so the rest of the message can change without touching
        // this test.
        EXPECT_TRUE(textOf("text").starts_with(c.texts[1])) << textOf("text");
        EXPECT_EQ(textOf("label", "rate"), c.texts[2]);
        EXPECT_EQ(textOf("label", "later"), c.texts[3]);
        EXPECT_EQ(textOf("label", "never"), c.texts[4]);
        // In the look of the game's windows and wide buttons.
        auto window = std::dynamic_pointer_cast<engine::Image>(findByName(view, "window"));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->path(), "scene/menu/img/window_empty_wide_with_banner.png");
        auto rate = std::dynamic_pointer_cast<engine::Group>(findByName(view, "rate"));
        ASSERT_NE(rate, nullptr);
        // The first child of a group is drawn first, so this is the picture that lies beneath the
        // label.
        auto picture = std::dynamic_pointer_cast<engine::Image>(rate->child(0));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->path(), "scene/menu/img/button_wide.png");
        EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(findByName(view, "text"))->font(),
                  "kenvector_future.ttf");
        closeOverlay();
        leaveMenu();
        // A menu left built would keep the prompt of the first language, so it is removed before
        // the next round registers one with a new prompt.
        engine::scenes().removeScene(menu::sceneName);
        step();
    }
}

TEST_F(MenuTest, RatePromptThatIsNotDueOpensNothing) {
    // Three launches are needed and only one is counted below, so the prompt is asked but has no
    // reason to open.
    auto prompt = engine::RatePrompt::create({.launchesUntilPrompt = 3});
    prompt->appLaunched();
    prompt->setAutomaticPrompting(true);
    showMenu(prompt);
    step();
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
}
