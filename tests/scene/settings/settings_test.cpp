/*
 * Drives the settings overlay with simulated taps and frame steps, then checks the outcome:
 * layout, console lines, analytics records, launched commands, stored settings and the state of
 * the games service. SettingsTest opens the overlay directly or through the menu, and its helpers
 * find objects by name and tap their centres; the layout and screenshot suites run on top of it in
 * several window shapes. Tests that loop over cases share one running engine, so they compare
 * against a mark or count taken just before the tap and remove the overlay before the next case. A
 * setting that should shape the built overlay has to be set before openSettings.
 */
#include "scene/settings/settings.hpp"

#include "config/game-config.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/checkbox.hpp"
#include "engine/device.hpp"
#include "engine/games-service-screen.hpp"
#include "engine/games-service.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "engine/translation.hpp"
#include "scene/button-factory.hpp"
#include "scene/menu/menu.hpp"
#include "scene/play-game-service.hpp"
#include "support/layout.hpp"
#include "support/overlay-test.hpp"
#include "support/probe-scene.hpp"

#include <algorithm>
#include <string>
#include <vector>

using testing_support::findByName;
using testing_support::OverlayTest;

namespace {

constexpr double fadeTime = 200; // ms, the overlay's fades both ways
constexpr const char* appVersion = "2.3.1";
// The achievement whose steps the games button test counts. The expected console lines there spell
// the same id out, so both places have to change together.
constexpr const char* competitorId = "CgkIw7ubl5ATEAIQDg";

// These lines are compared whole, so they must match the printed text to the letter. With sound
// switched off, soundRefused also serves as a marker: it shows that a button tried to click and at
// which point in the sequence.
const std::string soundRefused = "Tried to play sound but is disabled in settings";
const std::string eventRefused = "logEvent failed --> Google Analytics not enabled in settings";
const std::string screenRefused = "logScreenName failed --> Google Analytics not enabled in settings";

// Builds the complete record expected for a button press. The tests compare whole records, so a
// surplus field fails just as a wrong value does.
engine::Record event(const std::string& action, const std::string& label) {
    return {{"type", "event"}, {"category", "userAction"}, {"action", action}, {"label", label}};
}

// Leaves out the screen records: opening the overlay with analytics on sends one too, and it would
// upset the comparisons of what a single tap sent.
std::vector<engine::Record> sentEvents() {
    std::vector<engine::Record> events;
    for (const engine::Record& line : engine::analyticsTracker().sent())
        if (line["type"] == "event") events.push_back(line);
    return events;
}

} // namespace

// Base for the settings tests. Settings, analytics records, launches and console lines build up
// within a test, so a test that opens the overlay more than once has to put back or measure
// whatever it relies on.
class SettingsTest : public OverlayTest {
protected:
    // A fixed version makes the subject and body of the feedback mail predictable.
    void adjust(engine::RuntimeOptions& options) override { options.appVersion = appVersion; }

    // The translations are loaded before a test can open the overlay, because the layout test
    // compares its texts as finished words.
    void SetUp() override {
        OverlayTest::SetUp();
        engine::translation().load("scene/translations.json");
        // Mail and web pages are recorded, never handed to a real browser.
        engine::device().recordLaunches();
        settings::registerScene();
    }

    // Opens the overlay as the menu does and lets its fade end: it has been shown and takes input.
    void openSettings(engine::Params params = {}) {
        // A frame more than the fade: the fade ends at the first frame boundary at or past its time.
        openOverlay(settings::sceneName, fadeTime, std::move(params), fadeTime + 20);
    }
    // The menu, then the settings through its settings button, with the menu's own mute callback.
    void openFromMenu() {
        menu::registerScene(nullptr);
        engine::scenes().gotoScene(menu::sceneName);
        // The scene change needs a frame before the menu's view can be searched for its button.
        step();
        auto button = findByName(*engine::scenes().currentScene()->view(), "settingsButton");
        // A fatal assertion requires a function that returns void, and it ends only this helper:
        // the calling test runs on after a failure.
        ASSERT_NE(button, nullptr);
        tap(button->x(), button->y());
        waitOutFade(settings::sceneName, fadeTime + 20);
    }
    bool isOpen() { return engine::scenes().overlayName() == settings::sceneName; }
    // Lets a closing fade end.
    bool closesAfterFade() {
        // Waits a frame beyond the fade, as openSettings does. If the tap started no closing fade,
        // the overlay is still up after the wait and the result is false, so one call can prove
        // either outcome.
        advance(fadeTime + 20);
        return !isOpen();
    }

    std::shared_ptr<engine::DisplayObject> object(const std::string& name) {
        return testing_support::overlayObject(name);
    }
    // Uses the middle of the content bounds because x() and y() give the anchor, which need not be
    // the centre. Bounds from 600 to 650 give 625. The overlay must be open and hold an object of
    // this name that has bounds.
    engine::Point centreOf(const std::string& name) {
        const engine::Bounds bounds = *object(name)->contentBounds();
        return {(bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2};
    }
    // A press and release at the object's centre: the touch, then the tap it makes.
    void tapObject(const std::string& name) {
        const engine::Point centre = centreOf(name);
        tap(centre.x, centre.y);
    }
    bool shows(const std::string& name) { return object(name)->isVisible(); }
    // Reads the state the checkbox displays, which can differ from the setting behind it; the
    // checkbox test provokes exactly that.
    bool checkboxOn(const std::string& name) {
        return std::dynamic_pointer_cast<engine::Checkbox>(object(name))->isOn();
    }

    // Changes the setting in memory without saving it, so a test can put the setting and the built
    // overlay at odds and still see in storedSetting what the overlay itself saved.
    void setSetting(const char* key, bool value) { gameConfig().settings[key] = value; }
    // Reads what was actually saved. A missing record or key gives nullopt, which equals neither
    // true nor false, so an expectation of false cannot pass merely because nothing was stored.
    std::optional<bool> storedSetting(const char* key) {
        const auto stored = engine::recordStore().read("quillberySettings.json");
        if (!stored || !stored->contains(key)) return std::nullopt;
        return (*stored)[key].get<bool>();
    }

    // The console lines printed since the mark.
    std::size_t mark() { return consoleLines().size(); }
    // Returns a copy, so lines printed later do not alter a result already taken.
    std::vector<std::string> linesSince(std::size_t from) {
        const auto& lines = consoleLines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
    }
};

// One window shape to run in: of the sizes used below, 1440 x 960 is 3:2, 1920 x 1080 is 16:9 and
// 1024 x 768 is 4:3.
struct WindowCase {
    int width, height;
};

class SettingsLayoutTest : public testing_support::PerWindowShape<SettingsTest, WindowCase> {};

TEST_P(SettingsLayoutTest, PlacesEveryElementAroundTheWindowInStackingOrder) {
    openSettings();
    const engine::VisibleArea area = engine::display().visibleArea();
    // The window sits at half the visible height, which on a 4:3 screen lies below the area's centre.
    const float wx = area.centerX(), wy = area.height() / 2;
    // Centres; a size below zero: as the text.
    const testing_support::LayoutRow expected[] = {
        {settings::backdropName, area.centerX(), area.centerY(), area.width(), area.height()},
        {settings::windowName, wx, wy, 400, 300},
        {settings::titleName, wx, wy - 127, -1, -1},
        {settings::tutorialLabelName, wx - 25, wy - 60, 200, 20},
        {settings::tutorialCheckboxName, wx + 100, wy - 65, 25, 25},
        {settings::analyticsLabelName, wx - 25, wy - 30, 200, 20},
        {settings::analyticsCheckboxName, wx + 100, wy - 35, 25, 25},
        {settings::mailButtonName, wx, wy + 10, 50, 50},
        {buttonFactory::audioOffName, wx - 100, wy + 10, 50, 50},
        {buttonFactory::audioOnName, wx - 100, wy + 10, 50, 50},
        {buttonFactory::musicOffName, wx - 100, wy + 60, 50, 50},
        {buttonFactory::musicOnName, wx - 100, wy + 60, 50, 50},
        {settings::signOutButtonName, wx, wy + 60, 50, 50},
        {settings::signInButtonName, wx, wy + 60, 50, 50},
        {settings::leaderboardButtonName, wx + 90, wy + 10, 50, 50},
        {settings::leaderboardDisabledButtonName, wx + 90, wy + 10, 50, 50},
        {settings::achievementsButtonName, wx + 90, wy + 60, 50, 50},
        {settings::achievementsDisabledButtonName, wx + 90, wy + 60, 50, 50},
        {settings::policyLinkName, wx, wy + 95, -1, -1},
    };
    // Turns an object's anchor position into the centre of its box, so that one table of centres
    // fits objects with different anchors. A box 200 wide at x 500 has its centre at 500 + (0.5 -
    // 0) * 200 = 600 when anchored left, and at 500 when anchored in the middle.
    const auto inItsBox = [](const engine::DisplayObject& got, const testing_support::LayoutRow& want) {
        // A label's text sits at the top of its 200 x 20 box: its centre is the box's, not the glyphs'.
        const bool isText = dynamic_cast<const engine::Text*>(&got) != nullptr;
        // A negative size in the table means the text's own extent, which depends on the font and
        // so is not written down as a number.
        const float boxWidth = want.width < 0 ? got.width() : want.width;
        const float boxHeight = want.height < 0 ? got.height() : want.height;
        // The centre comes from the box but the size from the content. For a text the height is
        // left empty, since its glyphs do not fill the box.
        const engine::Bounds bounds = got.contentBounds().value();
        return testing_support::Placement{got.x() + (0.5f - got.anchorX()) * boxWidth,
                                          got.y() + (0.5f - got.anchorY()) * boxHeight, bounds.width(),
                                          isText ? std::nullopt : std::optional(bounds.height())};
    };
    // The elements sit in the first child of the overlay's view, and their order there is the
    // stacking order. The reference cast throws if that child is not a group, which also fails the
    // test.
    testing_support::expectLayout(dynamic_cast<engine::Group&>(*engine::scenes().overlay()->view()->child(0)),
                                  expected, {.measure = inItsBox});
    EXPECT_EQ(object(settings::backdropName)->fillColor(), (engine::Color{0, 0, 0, 0.4f}));

    struct TextCase {
        const char* name;
        std::string text, font;
        float size;
        engine::Color color;
        engine::TextAlign align;
    };
    const TextCase texts[] = {
        {settings::titleName,
         "Settings",
         "kenvector_future.ttf",
         20,
         {1, 1, 1, 1},
         engine::TextAlign::center},
        {settings::tutorialLabelName,
         "Show tutorial",
         "kenvector_future.ttf",
         10,
         {0, 0, 0, 1},
         engine::TextAlign::left},
        {settings::analyticsLabelName,
         "Analytics",
         "kenvector_future.ttf",
         10,
         {0, 0, 0, 1},
         engine::TextAlign::left},
        {settings::policyLinkName, "Privacy policy", "", 10, {0, 0, 1, 1}, engine::TextAlign::center},
    };
    for (const TextCase& want : texts) {
        SCOPED_TRACE(want.name);
        // The cast gives null both for a missing object and for one that is not a text; the
        // assertion after it stops the test before the pointer is used.
        auto text = std::dynamic_pointer_cast<engine::Text>(object(want.name));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), want.text);
        EXPECT_EQ(text->font(), want.font);
        EXPECT_EQ(text->fontSize(), want.size);
        EXPECT_EQ(text->fillColor(), want.color);
        EXPECT_EQ(text->align(), want.align);
    }
    // Position and size do not tell whether a picture was found, so the images are asked directly.
    // The buttons listed include the looks shown while signed out, and a failure prints the path.
    for (const char* name :
         {settings::windowName, settings::mailButtonName, settings::signInButtonName,
          settings::leaderboardDisabledButtonName, settings::achievementsDisabledButtonName}) {
        SCOPED_TRACE(name);
        auto image = std::dynamic_pointer_cast<engine::Image>(object(name));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->loaded()) << image->path();
    }
}

// The 4:3 shape matters most here: it is the one where half the visible height and the centre of
// the visible area differ, so a window placed by the wrong one of the two would show.
INSTANTIATE_TEST_SUITE_P(Screens, SettingsLayoutTest,
                         ::testing::Values(WindowCase{1440, 960}, WindowCase{1920, 1080},
                                           WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

// A suite of its own can be instantiated with fewer shapes and does not repeat the layout test.
class SettingsScreenshotTest : public SettingsLayoutTest {};

// For a person to look at: the settings over the menu, signed out and signed in.
TEST_P(SettingsScreenshotTest, OverTheMenu) {
    openFromMenu();
    // The shape goes into the file name, so the runs do not overwrite each other's pictures.
    const std::string size = testing_support::windowShapeName(GetParam());
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / ("settings-" + size + ".png")));
    tapObject(settings::signInButtonName);
    // The service answers on the two frames after the tap; the third leaves the new look in place
    // before the picture is taken.
    step(3);
    ASSERT_TRUE(shows(settings::signOutButtonName));
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() /
                                              ("settings-signed-in-" + size + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsScreenshotTest,
                         ::testing::Values(WindowCase{1440, 960}, WindowCase{1920, 1080}),
                         testing_support::WindowShapeName());

// The console lines show the order within one press: click sound, then event, then save. The new
// value is the opposite of the setting at the time of the press, not of what the checkbox
// displays.
TEST_F(SettingsTest, CheckboxPressGoesByTheStoredSettingLogsThenStores) {
    // Ties a checkbox to the setting it switches and to the action named in its event.
    struct Box {
        const char* name;
        const char* setting;
        const char* action;
    };
    const Box tutorial{settings::tutorialCheckboxName, "firstTimeUseTutorial",
                       "Show tutorial checkmark pressed"};
    const Box analytics{settings::analyticsCheckboxName, "enableGoogleAnalytics",
                        "Analytics checkmark pressed"};
    struct Case {
        const char* what;
        Box box;
        bool before;
        bool analyticsOn; // before the press
        // Set behind the built checkbox's back, so that its shown state disagrees with the setting.
        std::optional<bool> changedAfterBuild;
        const char* sentLabel; // nullptr: nothing sent
    };
    const Case cases[] = {
        {"tutorial on", tutorial, true, true, {}, "Do not show"},
        {"tutorial off", tutorial, false, true, {}, "Show"},
        {"tutorial on, analytics off", tutorial, true, false, {}, nullptr},
        // Logged before the save: switching analytics off still sends, switching it on cannot.
        {"analytics on", analytics, true, true, {}, "Deactivated"},
        {"analytics off", analytics, false, false, {}, nullptr},
        {"tutorial shown on, stored off", tutorial, true, true, false, "Show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the analytics checkbox this line and the next write the same key, so analyticsOn and
        // before have to agree in its cases.
        setSetting("enableGoogleAnalytics", c.analyticsOn);
        setSetting(c.box.setting, c.before);
        setSetting("soundOn", false); // the refused button sound marks the first step
        openSettings();
        ASSERT_EQ(checkboxOn(c.box.name), c.before);
        if (c.changedAfterBuild) setSetting(c.box.setting, *c.changedAfterBuild);
        // In the last case the checkbox is built on and the setting is then turned off. The press
        // stores the opposite of false, which is true, and sends "Show", while the picture flips
        // from on to off.
        const bool expectedAfter = !c.changedAfterBuild.value_or(c.before);
        const std::size_t sentBefore = sentEvents().size();
        // Taken after opening, because with analytics off the opening itself prints a line about
        // the refused screen name.
        const std::size_t from = mark();

        tapObject(c.box.name);

        std::vector<std::string> lines = linesSince(from);
        ASSERT_FALSE(lines.empty());
        // The save has to be the last thing printed. Only the start of its line is checked, and it
        // is then removed so that the remaining lines can be compared exactly.
        EXPECT_TRUE(lines.back().starts_with("saveSettings: ")) << lines.back();
        lines.pop_back();
        std::vector<std::string> expectedLines{soundRefused};
        // The refused event stands between the sound and the save. For "analytics off" the whole
        // sequence is soundRefused, eventRefused, save line, although the press itself turns
        // analytics on.
        if (!c.analyticsOn) expectedLines.push_back(eventRefused);
        EXPECT_EQ(lines, expectedLines);
        // Kept in a variable because sentEvents returns a new vector on each call, and both
        // iterators below must belong to the same one.
        const std::vector<engine::Record> all = sentEvents();
        const std::vector<engine::Record> sent(all.begin() + static_cast<std::ptrdiff_t>(sentBefore),
                                               all.end());
        std::vector<engine::Record> expectedSent;
        if (c.sentLabel) expectedSent.push_back(event(c.box.action, c.sentLabel));
        EXPECT_EQ(sent, expectedSent);
        EXPECT_EQ(settingFlag(c.box.setting), expectedAfter);
        EXPECT_EQ(storedSetting(c.box.setting), expectedAfter);
        EXPECT_EQ(checkboxOn(c.box.name), !c.before) << "the switch flips its own picture";
        EXPECT_TRUE(isOpen()) << "the tap that ends the press reaches the guarded backdrop";
        EXPECT_FALSE(engine::analyticsTracker().isInitialized()) << "the checkbox does not start analytics";

        // Lets the guard started by this press run out, so it cannot reach into the next case.
        advance(settings::backdropGuardTime);
        engine::scenes().hideOverlay();
        step();
    }
}

TEST_F(SettingsTest, CheckboxPressKeepsTheBackdropFromClosingForAHundredMilliseconds) {
    openSettings();
    // A point just inside the corner of the visible area, clear of the window in the middle.
    const engine::Point backdrop = {engine::display().visibleArea().left + 5,
                                    engine::display().visibleArea().top + 5};

    tapObject(settings::tutorialCheckboxName);
    // Ends 20 ms short of the guard time, so the tap on the backdrop falls within it.
    advance(settings::backdropGuardTime - 20);
    tap(backdrop.x, backdrop.y);
    // This wait of 220 ms also outlasts the guard, so the second half of the test begins
    // unguarded.
    EXPECT_FALSE(closesAfterFade()) << "still guarded";

    // Each press has its own timer: a second press does not put off the first one's end.
    tapObject(settings::analyticsCheckboxName);
    advance(60);
    tapObject(settings::tutorialCheckboxName);
    // Counted from the first press, this reaches 60 + 60 = 120 ms: past its own end at 100 ms but
    // before the second press's at 160 ms. The backdrop tap closes only if the first timer lifts
    // the guard by itself.
    advance(settings::backdropGuardTime - 60 + 20);
    tap(backdrop.x, backdrop.y);
    EXPECT_TRUE(closesAfterFade());
}

TEST_F(SettingsTest, TapsThatNothingConsumesReachTheBackdropAndClose) {
    struct Case {
        const char* what;
        const char* name; // tapped at this object's centre, moved by dx, dy
        float dx, dy;
        bool closes;
    };
    // The offsets are measured from the centre of a window 400 wide and 300 high: -220 lands 20
    // beyond its left edge, on the backdrop, while -150, 100 lies inside it on a spot without a
    // button.
    const Case cases[] = {
        {"backdrop", settings::windowName, -220, 0, true},
        {"window", settings::windowName, -150, 100, true},
        {"title", settings::titleName, 0, 0, true},
        {"label", settings::analyticsLabelName, 0, 0, true},
        {"policy link", settings::policyLinkName, 0, 0, true},
        {"mail button", settings::mailButtonName, 0, 0, false},
        {"sound switch", buttonFactory::audioOnName, 0, 0, false},
        {"music switch", buttonFactory::musicOnName, 0, 0, false},
        {"sign-in button", settings::signInButtonName, 0, 0, false},
        {"disabled leaderboard", settings::leaderboardDisabledButtonName, 0, 0, false},
        {"disabled achievements", settings::achievementsDisabledButtonName, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openSettings();
        const engine::Point centre = centreOf(c.name);
        tap(centre.x + c.dx, centre.y + c.dy);
        EXPECT_EQ(closesAfterFade(), c.closes);
        // A tap that was consumed leaves the overlay up, so it is removed by hand before the next
        // case opens a new one.
        if (isOpen()) {
            engine::scenes().hideOverlay();
            step();
        }
    }
}

TEST_F(SettingsTest, PolicyLinkOpensThePageAsOneArgumentAndCloses) {
    openSettings();
    const std::size_t from = mark();
    tapObject(settings::policyLinkName);
    // Fatal, because the next check reads the first launch and needs it to exist.
    ASSERT_EQ(engine::device().launches().size(), 1u);
    EXPECT_EQ(engine::device().launches()[0],
              (std::vector<std::string>{"xdg-open", "https://quillbery.example.org/privacy-policy"}));
    // The link does not consume its tap, so the same tap goes on to the backdrop and closes the
    // overlay.
    EXPECT_TRUE(closesAfterFade());
    EXPECT_TRUE(linesSince(from).empty()) << "no sound, no event";
    EXPECT_TRUE(sentEvents().empty());
}

TEST_F(SettingsTest, MailButtonAddressesTheFeedbackAndLogsOnlyWhileAnalyticsIsOn) {
    engine::device().setProfile({.platformName = "android", .model = "Pixel 7", .apiLevel = 34});
    // Built with the engine's own function, so the test pins down recipient, subject and body but
    // leaves their escaping to that function. The model and platform come from the profile set
    // above.
    const std::string mailto = engine::mailtoUrl(
        {.to = "feedback@quillbery.example.org",
         .subject = std::string("Feedback Quillbery V") + appVersion,
         .body = std::string("App version: ") + appVersion + ", Model: Pixel 7, Platform: android"});
    struct Case {
        bool analyticsOn;
        std::vector<engine::Record> sent;
    };
    // The mail is launched in both cases; only the event depends on the setting.
    const Case cases[] = {
        {true, {event("Feedback button pressed", "Send Mail")}},
        {false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analyticsOn ? "analytics on" : "analytics off");
        setSetting("enableGoogleAnalytics", c.analyticsOn);
        openSettings();
        const std::size_t launched = engine::device().launches().size();
        const std::size_t sent = sentEvents().size();
        const std::size_t from = mark();

        tapObject(settings::mailButtonName);

        // The checkboxes print eventRefused when analytics is off, whereas this button must stay
        // silent.
        EXPECT_TRUE(linesSince(from).empty()) << "no failure line while analytics is off";
        const std::vector<engine::Record> all = sentEvents();
        EXPECT_EQ(std::vector<engine::Record>(all.begin() + static_cast<std::ptrdiff_t>(sent), all.end()),
                  c.sent);
        ASSERT_EQ(engine::device().launches().size(), launched + 1);
        EXPECT_EQ(engine::device().launches().back(), (std::vector<std::string>{"xdg-open", mailto}));
        EXPECT_FALSE(closesAfterFade()) << "the tap is consumed";
        engine::scenes().hideOverlay();
        step();
    }
}

TEST_F(SettingsTest, OnceShownLogsTheScreenAndSetsTheCheckboxesAgain) {
    setSetting("enableGoogleAnalytics", false);
    // Starts the fade without waiting for its end, so the settings can be changed between building
    // the overlay and its being shown.
    beginOverlay(settings::sceneName, fadeTime);
    ASSERT_TRUE(checkboxOn(settings::tutorialCheckboxName));
    const std::size_t from = mark();
    setSetting("firstTimeUseTutorial", false);
    setSetting("enableGoogleAnalytics", true);
    // Stops 20 ms before the end of the fade: nothing may be logged yet, although analytics is
    // already on.
    advance(fadeTime - 20);
    EXPECT_TRUE(linesSince(from).empty());

    // The remaining 20 ms complete the fade. Both checkboxes now follow the settings changed
    // meanwhile, and the screen name goes out because analytics is judged at this moment, not when
    // the overlay was built.
    advance(20);
    EXPECT_FALSE(checkboxOn(settings::tutorialCheckboxName));
    EXPECT_TRUE(checkboxOn(settings::analyticsCheckboxName));
    const auto& sent = engine::analyticsTracker().sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (engine::Record{{"type", "screen"}, {"name", "Settings"}}));

    // With analytics off the screen name is refused with the service's line.
    engine::scenes().hideOverlay();
    step();
    setSetting("enableGoogleAnalytics", false);
    // The mark is set before opening, since the line expected here comes from the opening itself.
    const std::size_t again = mark();
    openSettings();
    EXPECT_EQ(linesSince(again), std::vector<std::string>{screenRefused});
}

TEST_F(SettingsTest, MusicSwitchStoresThenHandsItsFlagToTheMenu) {
    openFromMenu();
    // Makes sure the menu's music is running, as otherwise the check that it stops would prove
    // nothing.
    ASSERT_TRUE(engine::audio().isChannelPlaying(1));

    // The "on" button is the one displayed while music is on, so tapping it switches music off and
    // brings up the "off" button in the same place.
    tapObject(buttonFactory::musicOnName);
    EXPECT_EQ(storedSetting("musicOn"), false);
    EXPECT_FALSE(engine::audio().isChannelActive(1)) << "the menu's music stops at once";
    EXPECT_TRUE(shows(buttonFactory::musicOffName));

    tapObject(buttonFactory::musicOffName);
    EXPECT_EQ(storedSetting("musicOn"), true);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1)) << "the menu starts its music anew";
    EXPECT_TRUE(isOpen());
}

TEST_F(SettingsTest, MusicSwitchPassesTheFlagUnchangedAndWorksWithoutACallback) {
    // The second value is the setting as the callback finds it, which shows whether the new state
    // was already in place when the callback ran. The callback refers to this vector, so the
    // vector has to outlive the overlay.
    std::vector<std::pair<bool, std::optional<bool>>> calls; // muted, musicOn at the call
    engine::Params params;
    params.set(menu::onMuteParam, menu::MuteCallback([&calls](bool muted) {
                   calls.emplace_back(muted, settingFlag("musicOn"));
               }));
    openSettings(std::move(params));
    tapObject(buttonFactory::musicOnName);
    tapObject(buttonFactory::musicOffName);
    // Muting arrives as true with musicOn already false, and unmuting as false with musicOn
    // already true.
    EXPECT_EQ(calls, (std::vector<std::pair<bool, std::optional<bool>>>{{true, false}, {false, true}}));

    engine::scenes().hideOverlay();
    step();
    openSettings();
    // Opened without parameters, the switch must still store its state. The count of two below
    // shows that the callback from the earlier opening is not called again.
    tapObject(buttonFactory::musicOnName);
    EXPECT_EQ(storedSetting("musicOn"), false);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SettingsTest, SignInGroupShowsTheLookOfTheSignInState) {
    const char* enabled[] = {settings::signOutButtonName, settings::leaderboardButtonName,
                             settings::achievementsButtonName};
    const char* disabled[] = {settings::signInButtonName, settings::leaderboardDisabledButtonName,
                              settings::achievementsDisabledButtonName};
    // Checks both sets of buttons each time, so a state in which a button and its grey twin are
    // both visible, or both hidden, fails too.
    auto expectLook = [&](bool signedIn) {
        for (const char* name : enabled)
            EXPECT_EQ(shows(name), signedIn) << name;
        for (const char* name : disabled)
            EXPECT_EQ(shows(name), !signedIn) << name;
    };

    struct Case {
        const char* what;
        std::optional<engine::GamesServiceFailure> failure;
        bool gpgsLoginBefore;
        bool signedIn;
        bool gpgsLogin;
    };
    // Each starting value makes the outcome visible: success turns gpgsLogin from false to true, a
    // failure at the end turns it from true to false, and an error on the way leaves it true
    // although nobody is signed in.
    const Case cases[] = {
        {"sign-in succeeds", std::nullopt, false, true, true},
        {"fails at the end", engine::GamesServiceFailure{}, true, false, false},
        // An error on the way brings no answer: the look and the setting stay.
        {"fails on the way", engine::GamesServiceFailure{.phase = "signing in"}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have left the player signed in. The setting is written after the
        // logout, so the case's starting value stands whatever the logout does to it.
        if (gpgs::isConnected()) gpgs::logout();
        setSetting("gpgsLogin", c.gpgsLoginBefore);
        openSettings();
        expectLook(false);
        // Set up just before the tap, so that the login this tap starts is the one that fails.
        if (c.failure) engine::gamesService().failNext(engine::GamesOperation::login, *c.failure);
        tapObject(settings::signInButtonName);
        EXPECT_TRUE(isOpen());
        step(3);
        expectLook(c.signedIn);
        EXPECT_EQ(settingFlag("gpgsLogin"), c.gpgsLogin);
        engine::scenes().hideOverlay();
        step();
    }

    // Opened while signed in; the sign-out tap turns all three grey.
    signIn();
    openSettings();
    expectLook(true);
    const std::size_t from = mark();
    tapObject(settings::signOutButtonName);
    // Checked without stepping a frame: signing out changes the look within the tap, unlike
    // signing in, which waits for the service.
    expectLook(false);
    EXPECT_FALSE(gpgs::isConnected());
    EXPECT_EQ(storedSetting("gpgsLogin"), false);
    const std::vector<std::string> lines = linesSince(from);
    ASSERT_FALSE(lines.empty());
    // Only the first line is fixed; what follows it is left open.
    EXPECT_EQ(lines.front(), "GPGS logout");
    EXPECT_TRUE(isOpen());
}

// The answer arrives when the overlay and its buttons are gone. It must still update the
// connection and the stored setting, which the next opening then builds on.
TEST_F(SettingsTest, SignInAnswerAfterTheOverlayClosedIsHarmless) {
    openSettings();
    tapObject(settings::signInButtonName);
    // Closed at once: the service answers on the two frames after the tap.
    engine::scenes().hideOverlay();
    step();
    ASSERT_FALSE(isOpen());
    // Gives the outstanding answers time to arrive with no overlay open.
    step(3);
    EXPECT_TRUE(gpgs::isConnected());
    EXPECT_EQ(storedSetting("gpgsLogin"), true);

    openSettings();
    EXPECT_TRUE(shows(settings::signOutButtonName)) << "the next opening builds the signed-in look";
}

TEST_F(SettingsTest, GamesButtonsAskTheServiceWhileSignedInAndOnlyClickWhileSignedOut) {
    struct Case {
        const char* button;
        bool signedIn;
        std::vector<std::string> lines; // after the tap and the service's answers, sound off
        std::string shownScreen;
        int competitorSteps;
    };
    const Case cases[] = {
        {settings::leaderboardButtonName,
         true,
         {soundRefused, "GPGS show leaderboard", "Found ID [CgkIw7ubl5ATEAIQDg] for achievement [Competitor]",
          "Successfully showed leaderboards", "Successfully incremented achievement CgkIw7ubl5ATEAIQDg"},
         "leaderboard CgkIw7ubl5ATEAIQEQ",
         1},
        {settings::achievementsButtonName,
         true,
         {soundRefused, "GPGS show achievements", "Successfully showed achievements"},
         "achievements",
         0},
        {settings::leaderboardDisabledButtonName, false, {soundRefused}, "", 0},
        {settings::achievementsDisabledButtonName, false, {soundRefused}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The sign-in state has to be settled before openSettings, which builds the matching set
        // of buttons.
        if (c.signedIn && !gpgs::isConnected()) signIn();
        if (!c.signedIn && gpgs::isConnected()) gpgs::logout();
        setSetting("soundOn", false);
        openSettings();
        const int requests = engine::gamesService().requestCount();
        // Steps add up over the whole test, so only the difference made by this tap is compared.
        const int stepsBefore = engine::gamesService().achievementSteps(competitorId);
        const std::string screenBefore = engine::gamesService().shownScreen();
        const std::size_t from = mark();

        tapObject(c.button);
        // Covers the two frames on which the service answers, so the success lines are printed
        // before they are compared.
        step(2);

        EXPECT_EQ(linesSince(from), c.lines);
        // An empty name in the table means that no screen was asked for: the service must then
        // still report the screen it reported before the tap.
        EXPECT_EQ(engine::gamesService().shownScreen(), c.shownScreen.empty() ? screenBefore : c.shownScreen);
        EXPECT_EQ(engine::gamesServiceScreen().isOpen(), !c.shownScreen.empty());
        EXPECT_EQ(engine::gamesService().achievementSteps(competitorId) - stepsBefore, c.competitorSteps);
        if (!c.signedIn) {
            // The grey buttons make their click but send the service no request at all.
            EXPECT_EQ(engine::gamesService().requestCount(), requests);
        }
        // Escape closes the service's screen and leaves the settings open beneath it.
        rt().input().key("down", "escape");
        rt().input().key("up", "escape");
        step(20);
        EXPECT_FALSE(engine::gamesServiceScreen().isOpen());
        // This also covers the signed-out cases, where no service screen is open: Escape by itself
        // does not close the settings.
        EXPECT_TRUE(isOpen());
        engine::scenes().hideOverlay();
        step();
    }
}
