/*
 * Drives the pause overlay with taps and virtual time on top of a small probe play screen, and
 * checks where its objects stand, when the banner and the screen name come, and what the buttons
 * and switches do. The fixture registers the menu, loading, pause and probe scenes; openPause
 * walks from the menu to a game and lets that game open the overlay. The scene factory appends a
 * GameRecord for the game it builds, the game writes into it, and the tests can still read it once
 * the scene is gone. Order matters: a tap comes first, a frame step lets scene changes begin, and
 * elapsed time is then compared with the fade lengths.
 */
#include "scene/pause/pause.hpp"

#include "config/game-config.hpp"
#include "engine/ads.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/translation.hpp"
#include "scene/button-factory.hpp"
#include "scene/loading/loading.hpp"
#include "scene/menu/menu.hpp"
#include "scene/sfx.hpp"
#include "support/layout.hpp"
#include "support/overlay-test.hpp"
#include "support/probe-scene.hpp"

#include <algorithm>
#include <deque>

using testing_support::centreOf;
using testing_support::findByName;
using testing_support::OverlayTest;

namespace {

constexpr const char* gameSceneName = "scene/game/game";
// The round brackets matter: they give 48 copies of 'a', while braces would make a two-character
// string from the codes 48 and 'a'.
const std::string validAdKey(48, 'a');

// What happened to one stand-in play screen.
struct GameRecord {
    // A count rather than a flag, so that a second resume of the same game shows up as 2.
    int resumed = 0;
    // Stays at -1 until the first resume; a later resume overwrites it.
    double resumedAt = -1; // virtual ms of the last resume
    // This and the banner flag are taken inside resume(), because after the frame the order of
    // hiding, resuming and closing can no longer be told.
    bool overlayOpenAtResume = false;
    bool bannerShownAtResume = false;
    int taps = 0; // taps that reached the play field
    bool destroyed = false;
};

// A play screen as the pause screen sees it: a full-screen field that counts taps, background music on
// channel 1, all audio stopped at its removal, and pauseGame as the real one opens the overlay.
class ProbeGame final : public engine::Scene, public pauseScreen::PausableGame {
public:
    // Keeps a reference, so the record must outlive the scene; even destroy() writes to it.
    explicit ProbeGame(GameRecord& record) : m_record(record) {}
    void create(engine::SceneEvent&) override {
        const engine::VisibleArea area = engine::display().visibleArea();
        auto field =
            engine::Rect::create(view(), area.centerX(), area.centerY(), area.width(), area.height());
        field->setFillColor({0.35f, 0.55f, 0.4f, 1});
        field->addTapListener([this](engine::TapEvent&) {
            ++m_record.taps;
            return true;
        });
    }
    void show(engine::SceneEvent& event) override {
        // The phase test keeps the other show phase from starting the track as well; the returned
        // channel is kept for pauseGame.
        if (event.phase == engine::ScenePhase::did)
            m_musicChannel = sfx::playMusic(sfx::soundTable().backgroundMusic, {.channel = 1, .loops = -1});
    }
    // Like the real play screen, stops all audio.
    void destroy(engine::SceneEvent&) override {
        // This silences channel 1 too, so music heard there after the game's removal must have
        // been started later.
        engine::audio().stopAll();
        m_record.destroyed = true;
    }

    void pauseGame() {
        // Pausing, unlike stopping, leaves the channel active but not playing, which is the state
        // the back-to-menu test looks for before its tap.
        sfx::pauseMusic(m_musicChannel);
        engine::scenes().showOverlay(pauseScreen::sceneName,
                                     {.isModal = true, .effect = engine::SceneEffect::fade, .time = 200});
    }
    // Takes a snapshot of the overlay and the banner at the moment of the call and leaves the
    // music alone, so channel 1 stays as pauseGame left it.
    void resume() override {
        ++m_record.resumed;
        m_record.resumedAt = engine::runtime().now();
        m_record.overlayOpenAtResume = engine::scenes().overlayName() == pauseScreen::sceneName;
        m_record.bannerShownAtResume = engine::adNetwork().isBannerShown();
    }

private:
    GameRecord& m_record;
    std::optional<int> m_musicChannel;
};

// Builds the whole expected record. The tests compare records with ==, so a missing, extra or
// differently spelled field fails them.
engine::Record event(const char* action, const char* label) {
    return {{"type", "event"}, {"category", "userAction"}, {"action", action}, {"label", label}};
}

using testing_support::anySoundChannelActive;

} // namespace

// Holds the scene set-up, the way to an open pause screen, and the helpers that tap, read stored
// settings and cut out console lines.
class PauseTest : public OverlayTest {
protected:
    void SetUp() override {
        // The base set-up runs first, since the lines below already use the engine's global
        // services.
        OverlayTest::SetUp();
        engine::translation().load("scene/translations.json");
        engine::adNetwork().init(validAdKey, false, {});
        engine::scenes().registerScene(gameSceneName, [this] {
            // The record is appended before the game is made, so games.back() is the new game's
            // own record. A restart therefore leaves the paused game at games[0] and its successor
            // at games[1].
            games.emplace_back();
            return std::make_shared<ProbeGame>(games.back());
        });
        menu::registerScene(nullptr);
        loading::registerScene();
        pauseScreen::registerScene();
    }

    // The menu, then a game of that mode, then the pause button and the overlay's 200 ms fade.
    void openPause(const char* gameMode = "arcade") {
        engine::scenes().gotoScene(menu::sceneName);
        step();
        gameConfig().settings["gameMode"] = gameMode;
        sfx::stopMusic(1); // as mode selection does on the way to a game
        engine::scenes().gotoScene(gameSceneName);
        step(2);
        pauseAgain();
    }
    // The pause button of the game already shown.
    void pauseAgain() {
        auto* game = dynamic_cast<ProbeGame*>(engine::scenes().currentScene());
        // A fatal assertion in a helper leaves just this helper: the calling test goes on, with
        // the failure recorded. Without the check a wrong current scene would be a null
        // dereference.
        ASSERT_NE(game, nullptr);
        game->pauseGame();
        // Must match the name and the 200 ms that pauseGame gives to showOverlay, or the callers
        // start in the middle of the fade.
        waitOutFade(pauseScreen::sceneName, 200);
    }
    // Looks in the overlay, not in the game below. The callers dereference the result at once, so
    // the overlay must be open and hold that name.
    std::shared_ptr<engine::DisplayObject> object(const char* name) {
        return testing_support::overlayObject(name);
    }
    // A point on the button's picture, away from its label.
    void tapButton(const char* name) {
        // The cast to a reference throws std::bad_cast if the named object is no group, so a
        // changed button structure ends the test instead of tapping somewhere wrong.
        auto image =
            findByName(dynamic_cast<engine::Group&>(*object(name)), buttonFactory::menuButtonImageName);
        // The layout test gives buttons a width of 120, or 60 to either side of the middle, so 50
        // to the left is still 10 inside the edge.
        tap(image->x() - 50, image->y());
    }
    void tapObject(const char* name) {
        const engine::Point centre = centreOf(*object(name));
        tap(centre.x, centre.y);
    }
    bool shows(const char* name) { return object(name)->isVisible(); }
    // Reads the record store and not gameConfig(), so a change made just in memory is not seen. A
    // missing file and a missing key both give nullopt, which equals neither true nor false and so
    // fails a comparison with either.
    std::optional<bool> storedSetting(const char* key) {
        const auto stored = engine::recordStore().read("quillberySettings.json");
        if (!stored || !stored->contains(key)) return std::nullopt;
        return (*stored)[key].get<bool>();
    }
    // Counts records equal to the whole screen record; one with a further field would not count.
    // The cast turns the signed result of std::count into the type of the 0u and 1u it is compared
    // with.
    std::size_t screenNamesLogged(const std::string& name) {
        const engine::Record screen{{"type", "screen"}, {"name", name}};
        const auto& sent = engine::analyticsTracker().sent();
        return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), screen));
    }
    // Take the mark before the action and pass it to linesSince afterwards. Clearing the console
    // in between would leave the mark beyond the end of the lines.
    std::size_t mark() { return consoleLines().size(); }
    std::vector<std::string> linesSince(std::size_t from) {
        const auto& lines = consoleLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
    }

    // A deque, because emplace_back at its end leaves references to older elements valid; a vector
    // could move them while a ProbeGame still refers to one. Clear it only once the games that
    // refer to it have been removed.
    std::deque<GameRecord> games; // one per play screen built, oldest first
};

struct WindowCase {
    int width, height;
};

class PauseLayoutTest : public testing_support::PerWindowShape<PauseTest, WindowCase> {};

TEST_P(PauseLayoutTest, PlacesItsObjectsByTheVisibleAreaInStackingOrder) {
    openPause();
    const engine::VisibleArea area = engine::display().visibleArea();
    // Half the visible area's height differs from its centre when the area reaches above the content.
    const float wx = area.centerX(), wy = area.height() / 2;
    // The rows run from back to front. The window spans wy - 150 to wy + 150. The buttons are 40
    // high at a spacing of 45, so resume covers wy - 20 to wy + 20 and restart begins at wy + 25,
    // a gap of 5. The on and off pictures of a switch share one place, and visibility decides
    // which is seen.
    const testing_support::LayoutRow expected[] = {
        {pauseScreen::backdropName, area.centerX(), area.centerY(), area.width(), area.height()},
        {pauseScreen::windowName, wx, wy, 200, 300},
        {pauseScreen::titleName, wx, wy - 125, -1, -1},
        {buttonFactory::audioOffName, wx - 30, wy - 50, 50, 50},
        {buttonFactory::audioOnName, wx - 30, wy - 50, 50, 50},
        {buttonFactory::musicOffName, wx + 30, wy - 50, 50, 50},
        {buttonFactory::musicOnName, wx + 30, wy - 50, 50, 50},
        {pauseScreen::resumeButtonName, wx, wy, 120, 40},
        {pauseScreen::restartButtonName, wx, wy + 45, 120, 40},
        {pauseScreen::menuButtonName, wx, wy + 90, 120, 40},
    };
    const auto& view = *engine::scenes().overlay()->view();
    // Fatal, because the next statement takes child(0), which needs at least one child.
    ASSERT_EQ(view.numChildren(), 1u) << "one group in the overlay's view";
    testing_support::expectLayout(dynamic_cast<engine::Group&>(*view.child(0)), expected,
                                  {.measure = testing_support::drawnBounds});
    EXPECT_EQ(object(pauseScreen::backdropName)->fillColor(), (engine::Color{0, 0, 0, 0.4f}));
    auto window = std::dynamic_pointer_cast<engine::Image>(object(pauseScreen::windowName));
    EXPECT_EQ(window->path(), "scene/menu/img/window_empty.png");
    EXPECT_TRUE(window->loaded());
    auto title = std::dynamic_pointer_cast<engine::Text>(object(pauseScreen::titleName));
    EXPECT_EQ(title->text(), "Paused");
    EXPECT_EQ(title->font(), "kenvector_future.ttf");
    EXPECT_EQ(title->fontSize(), 13);
    const std::pair<const char*, const char*> labels[] = {
        {pauseScreen::resumeButtonName, "Resume"},
        {pauseScreen::restartButtonName, "Restart"},
        {pauseScreen::menuButtonName, "Back to menu"},
    };
    for (const auto& [button, text] : labels) {
        auto label =
            findByName(dynamic_cast<engine::Group&>(*object(button)), buttonFactory::menuButtonLabelName);
        EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(label)->text(), text);
    }

    // The window shape is part of the name, so the pictures of the different cases stand side by
    // side in the output directory.
    const auto file =
        testing_support::outputDir() / ("pause-" + testing_support::windowShapeName(GetParam()) + ".png");
    EXPECT_TRUE(engine::renderer().screenshot(file));
}

// The first two windows have the same 3:2 shape at one and three times the size, 1920 by 1080 is
// wider (16:9) and 1024 by 768 is squarer (4:3). Layout tied to window pixels or to one shape
// would fail in some of them.
INSTANTIATE_TEST_SUITE_P(Screens, PauseLayoutTest,
                         ::testing::Values(WindowCase{480, 320}, WindowCase{1440, 960},
                                           WindowCase{1920, 1080}, WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

TEST_F(PauseTest, BannerAndScreenNameComeOnceTheFadeHasEnded) {
    engine::scenes().gotoScene(menu::sceneName);
    step();
    engine::scenes().gotoScene(gameSceneName);
    step(2);
    ASSERT_FALSE(engine::adNetwork().isBannerShown()) << "the menu hid its banner";
    // Opens the overlay by hand: openPause would wait out the fade, and the state in the middle of
    // it is what counts here.
    dynamic_cast<ProbeGame&>(*engine::scenes().currentScene()).pauseGame();
    step();
    advance(100);
    EXPECT_FALSE(engine::adNetwork().isBannerShown()) << "nothing happens before it is shown";
    EXPECT_EQ(screenNamesLogged("Pause"), 0u);
    // One frame and 100 ms were about half of the 200 ms fade; with these further 100 ms it is
    // over.
    advance(100);
    EXPECT_TRUE(engine::adNetwork().isBannerShown());
    EXPECT_EQ(screenNamesLogged("Pause"), 1u);
    const auto& sent = engine::analyticsTracker().sent();
    EXPECT_EQ(sent.back(), (engine::Record{{"type", "screen"}, {"name", "Pause"}}));
}

TEST_F(PauseTest, EachButtonLogsAndPrintsItsLineAndPlaysNoSound) {
    struct Case {
        const char* button;
        engine::Record sent;
        const char* line;
    };
    // The printed line and the logged action are separate texts: the menu button logs "Exit button
    // pressed" but prints "Back to menu button pressed".
    const Case cases[] = {
        {pauseScreen::resumeButtonName, event("Resume button pressed", "Resume game"),
         "Resume button pressed"},
        {pauseScreen::restartButtonName, event("Restart button pressed", "Paused"), "Restart button pressed"},
        {pauseScreen::menuButtonName, event("Exit button pressed", "Paused"), "Back to menu button pressed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        openPause();
        // Taken after openPause, whose own screen records would otherwise be counted. The checks
        // follow the tap without a step, so the record and the line must come from the tap itself.
        const std::size_t sentBefore = engine::analyticsTracker().sent().size();
        const std::size_t from = mark();
        tapButton(c.button);
        const auto& sent = engine::analyticsTracker().sent();
        ASSERT_EQ(sent.size(), sentBefore + 1);
        EXPECT_EQ(sent.back(), c.sent);
        EXPECT_EQ(linesSince(from), std::vector<std::string>{c.line});
        EXPECT_FALSE(anySoundChannelActive());
        advance(1000);
    }
}

TEST_F(PauseTest, ResumeResumesTheGameAsTheFourHundredMillisecondFadeBeginsAndHidesTheBanner) {
    openPause();
    ASSERT_TRUE(engine::adNetwork().isBannerShown());
    tapButton(pauseScreen::resumeButtonName);
    EXPECT_EQ(games[0].resumed, 0) << "not inside the tap";
    const double tappedAt = rt().now();
    step();
    EXPECT_EQ(games[0].resumed, 1);
    // One frame at 60 per second lasts 16.67 ms; the added 0.01 absorbs rounding.
    EXPECT_LE(games[0].resumedAt - tappedAt, 1000.0 / 60 + 0.01);
    EXPECT_TRUE(games[0].overlayOpenAtResume) << "the fade-out has only begun";
    EXPECT_FALSE(games[0].bannerShownAtResume) << "the banner goes first";

    // About 17 + 350 = 367 ms into the fade, so a 400 ms fade is still running but nearly
    // transparent. The next 70 ms bring it to about 437 ms, past its end.
    advance(350);
    ASSERT_EQ(engine::scenes().overlayName(), pauseScreen::sceneName) << "a fade of 400 ms";
    EXPECT_LT(engine::scenes().overlay()->view()->alpha(), 0.3f);
    advance(70);
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
    EXPECT_EQ(engine::scenes().currentName(), gameSceneName);
    EXPECT_EQ(games[0].resumed, 1) << "once";
    EXPECT_FALSE(engine::adNetwork().isBannerShown());
    EXPECT_EQ(games.size(), 1u);

    // The flag went with that closing: a later pause closed another way resumes nothing.
    pauseAgain();
    tapButton(pauseScreen::restartButtonName);
    step();
    EXPECT_EQ(games[0].resumed, 1);
}

TEST_F(PauseTest, RestartBuildsANewGameOfTheSameModeThroughLoadingAndNeverResumesThePausedOne) {
    for (const char* mode : {"arcade", "level"}) {
        SCOPED_TRACE(mode);
        // Allowed because the previous pass removed its last game; a living one would be left with
        // a reference to a deleted record.
        games.clear();
        openPause(mode);
        tapButton(pauseScreen::restartButtonName);
        step();
        EXPECT_EQ(engine::scenes().overlay(), nullptr) << "the move closes the overlay";
        EXPECT_FALSE(engine::adNetwork().isBannerShown());
        EXPECT_EQ(engine::scenes().currentName(), loading::sceneName);
        // About 217 ms after the move began, so a 250 ms fade must still be running; the next 100
        // ms carry it past its end, to about 317 ms.
        advance(200);
        EXPECT_TRUE(engine::scenes().isBusy()) << "a fade of 250 ms";
        advance(100);
        EXPECT_FALSE(games[0].destroyed) << "the paused game stays until loading removes it";
        advance(500 + 260);
        // Fatal, since games[1] is read below and exists only if the restart built a second game.
        ASSERT_EQ(games.size(), 2u);
        EXPECT_TRUE(games[0].destroyed);
        EXPECT_FALSE(games[1].destroyed);
        EXPECT_EQ(engine::scenes().currentName(), gameSceneName);
        // Counts cannot be negative, so a sum of 0 means that neither game was resumed.
        EXPECT_EQ(games[0].resumed + games[1].resumed, 0);
        EXPECT_EQ(settingText("gameMode"), mode);
        // Takes the second game away before the next pass clears the records it refers to.
        engine::scenes().removeScene(gameSceneName);
        step();
    }
}

TEST_F(PauseTest, BackToMenuRemovesTheGameAtOnceAndFadesToANewlyBuiltMenuWithItsMusicAndBanner) {
    engine::scenes().gotoScene(menu::sceneName);
    step();
    // A weak pointer watches the menu without keeping it alive; a shared one would itself stop it
    // from ever expiring.
    const std::weak_ptr<engine::Scene> oldMenu =
        dynamic_cast<menu::MenuScene&>(*engine::scenes().currentScene()).weak_from_this();
    openPause();
    // Both checks are needed: a stopped channel is not playing either, and only an active one that
    // is silent is paused.
    ASSERT_TRUE(engine::audio().isChannelActive(1));
    ASSERT_FALSE(engine::audio().isChannelPlaying(1)) << "the game's music is paused";

    tapButton(pauseScreen::menuButtonName);
    step();
    EXPECT_TRUE(games[0].destroyed) << "at once, before the fade";
    EXPECT_EQ(engine::scenes().scene(gameSceneName), nullptr);
    EXPECT_TRUE(oldMenu.expired()) << "the old menu is removed";
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
    EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
    // About 17 + 450 = 467 ms, just short of 500; the next 70 ms bring it to about 537 ms.
    advance(450);
    EXPECT_TRUE(engine::scenes().isBusy()) << "a fade of 500 ms";
    advance(70);
    EXPECT_FALSE(engine::scenes().isBusy());
    EXPECT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].resumed, 0);
    auto& newMenu = dynamic_cast<menu::MenuScene&>(*engine::scenes().currentScene());
    // The game used channel 1 too and stops all audio when destroyed, so the new menu's track can
    // only be playing if it was started after that removal.
    EXPECT_EQ(newMenu.musicChannel(), 1) << "started anew";
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
    EXPECT_TRUE(engine::adNetwork().isBannerShown());
    EXPECT_NE(findByName(*newMenu.view(), "playButton"), nullptr);
}

TEST_F(PauseTest, SwitchesShowTheSettingsAndAChangeIsStoredAndHoldsForTheRestOfTheGameAndBeyond) {
    struct Case {
        bool soundOn, musicOn;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sound " << c.soundOn << ", music " << c.musicOn);
        gameConfig().settings["soundOn"] = c.soundOn;
        gameConfig().settings["musicOn"] = c.musicOn;
        openPause();
        EXPECT_EQ(shows(buttonFactory::audioOnName), c.soundOn);
        EXPECT_EQ(shows(buttonFactory::audioOffName), !c.soundOn);
        EXPECT_EQ(shows(buttonFactory::musicOnName), c.musicOn);
        EXPECT_EQ(shows(buttonFactory::musicOffName), !c.musicOn);
        // Measured with the overlay already open, so the comparison below isolates what the
        // switches do to channel 1.
        const bool musicPlaying = engine::audio().isChannelPlaying(1);
        const bool musicActive = engine::audio().isChannelActive(1);

        // Taps the picture that is showing now, which stands for the present value; the tap should
        // turn it round.
        tapObject(c.soundOn ? buttonFactory::audioOnName : buttonFactory::audioOffName);
        tapObject(c.musicOn ? buttonFactory::musicOnName : buttonFactory::musicOffName);
        EXPECT_EQ(storedSetting("soundOn"), !c.soundOn);
        EXPECT_EQ(storedSetting("musicOn"), !c.musicOn);
        EXPECT_EQ(engine::audio().isChannelPlaying(1), musicPlaying) << "the music switch only stores";
        EXPECT_EQ(engine::audio().isChannelActive(1), musicActive);
        EXPECT_EQ(engine::scenes().overlayName(), pauseScreen::sceneName) << "the switches do not close it";
        // The records are not cleared between passes and a pass builds two games, so the current
        // one is at the back.
        EXPECT_EQ(games.back().resumed, 0);

        // The next pause of this game shows the change, and so does the next game's.
        tapButton(pauseScreen::resumeButtonName);
        // Longer than the 400 ms closing fade, so the same game is free to be paused again.
        advance(500);
        pauseAgain();
        EXPECT_EQ(shows(buttonFactory::audioOnName), !c.soundOn);
        EXPECT_EQ(shows(buttonFactory::musicOnName), !c.musicOn);
        tapButton(pauseScreen::restartButtonName);
        // The restart test sees its new game after about 1077 ms, so 2000 ms is ample, and
        // pauseAgain then finds that new game.
        advance(2000);
        pauseAgain();
        EXPECT_EQ(shows(buttonFactory::audioOnName), !c.soundOn);
        EXPECT_EQ(shows(buttonFactory::musicOnName), !c.musicOn);
        EXPECT_EQ(settingFlag("soundOn"), !c.soundOn);
        EXPECT_EQ(settingFlag("musicOn"), !c.musicOn);
        engine::scenes().hideOverlay();
        engine::scenes().removeScene(gameSceneName);
        step();
    }
}

TEST_F(PauseTest, TapsBesideTheButtonsChangeNothingAndNeverReachTheGame) {
    struct Case {
        const char* what;
        float dx, dy; // from the window's centre
    };
    // Offsets chosen from the layout. The window reaches 100 to the side, so 150 is outside it.
    // The switches end 5 from the middle, so 0 lies between them; resume ends at 20 and restart
    // begins at 25, so 22.5 hits the gap. A button reaches 60 to the side, so -85 is on the window
    // but off the button, and 130 lies between the last button's end at 110 and the window's at
    // 150.
    const Case cases[] = {
        {"beside the window", 150, 0},
        {"in a corner of the backdrop", -230, 150},
        {"on the title", 0, -125},
        {"on the window between the switches", 0, -50},
        {"on the window between two buttons", 0, 22.5f},
        {"on the window beside a button", -85, 45},
        {"on the window below the last button", 0, 130},
    };
    openPause();
    // Plain auto makes an object of its own, not a reference; a reference would be compared with
    // itself below.
    const auto settingsBefore = gameConfig().settings;
    const std::size_t sentBefore = engine::analyticsTracker().sent().size();
    const std::size_t from = mark();
    const engine::Point window = centreOf(*object(pauseScreen::windowName));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tap(window.x + c.dx, window.y + c.dy);
        // Longer than the 400 ms closing fade, so a close wrongly set off by the tap would be seen
        // as finished.
        advance(500);
        EXPECT_EQ(engine::scenes().overlayName(), pauseScreen::sceneName);
        EXPECT_EQ(engine::scenes().overlay()->view()->alpha(), 1);
    }
    EXPECT_EQ(games[0].taps, 0);
    EXPECT_EQ(games[0].resumed, 0);
    EXPECT_EQ(engine::analyticsTracker().sent().size(), sentBefore);
    EXPECT_TRUE(linesSince(from).empty());
    EXPECT_EQ(gameConfig().settings, settingsBefore);
    EXPECT_EQ(engine::scenes().currentName(), gameSceneName);
    EXPECT_TRUE(engine::adNetwork().isBannerShown());
}

TEST_F(PauseTest, WithSoundAndAnalyticsOffTheButtonsStillAct) {
    gameConfig().settings["soundOn"] = false;
    gameConfig().settings["enableGoogleAnalytics"] = false;
    struct Case {
        const char* button;
        const char* destination;
        int resumed;
        std::size_t gamesBuilt;
    };
    // Resume and restart both end on the game scene, so the counts tell them apart: one game
    // resumed once, or two games built and the first never resumed.
    const Case cases[] = {
        {pauseScreen::resumeButtonName, gameSceneName, 1, 1},
        {pauseScreen::restartButtonName, gameSceneName, 0, 2},
        {pauseScreen::menuButtonName, menu::sceneName, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        games.clear();
        openPause();
        tapButton(c.button);
        advance(2000);
        EXPECT_EQ(engine::scenes().overlay(), nullptr);
        EXPECT_EQ(engine::scenes().currentName(), c.destination);
        ASSERT_EQ(games.size(), c.gamesBuilt);
        EXPECT_EQ(games[0].resumed, c.resumed);
        // Covers the whole run so far, so screen records must be missing as well as button events.
        EXPECT_TRUE(engine::analyticsTracker().sent().empty());
        engine::scenes().removeScene(gameSceneName);
        step();
    }
}
