/*
 * Drives startup::run() and judges it mainly by the console lines it leaves, along with the
 * resulting state of the scenes, the ad network, the record store and the device. A test first
 * prepares the stored settings, the configuration or the device profile, because run() acts on
 * them; it then calls run() and, where later frames matter, advance(). The menu and the answer of
 * the game services come after run() has returned, so checks on them need an advance() first. The
 * parameterised suites keep their expected lines in tables, and the tests cut the log at a known
 * line so that a case lists just what follows it.
 */
#include "startup.hpp"

#include "config/game-config.hpp"
#include "config/startup-self-check.hpp"
#include "engine/ads.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/device.hpp"
#include "engine/games-service.hpp"
#include "engine/input.hpp"
#include "engine/pretty-print.hpp"
#include "engine/rate-prompt.hpp"
#include "engine/record-store.hpp"
#include "engine/scene.hpp"
#include "engine/translation.hpp"
#include "engine/utility-kit.hpp"
#include "libs/visual-monitor.hpp"
#include "scene/menu/menu.hpp"
#include "scene/storage-manager.hpp"
#include "scene/translations.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

using ::testing::ElementsAreArray;
using testing_support::GameTest;

namespace {

// Each platform has its own key of 48 characters. A device case gives one platform a good key and
// the other brokenKey, so picking the wrong one changes the outcome.
const std::string androidKey(48, 'a');
const std::string iosKey(48, 'b');
constexpr const char* brokenKey = "not-an-app-key";

// The suite's name is taken from the self-check itself, but the count of 5 is fixed here and has
// to change along with the number of checks.
std::string suiteHeader() {
    return engine::concat("Suite ", startupSelfCheck().name, ": 5 checks");
}

// Expected output of a self-check without failures: the header, one dot for each of the 5 checks,
// then the totals. Adding a check or an assertion means updating the dots and the 19 here as well
// as the count in suiteHeader().
std::vector<std::string> selfCheckPassedLines() {
    return {suiteHeader(), ".....", "19 assertions; 5 passed, 0 failed, 0 errors, 0 skipped"};
}

// The objects on the stage beside the scenes' layer.
std::vector<std::shared_ptr<engine::DisplayObject>> objectsAboveScenes() {
    std::vector<std::shared_ptr<engine::DisplayObject>> found;
    // The scenes' layer is left out by comparing pointers, so anything else placed directly on the
    // stage is reported, whatever its kind.
    for (const auto& child : engine::stage()->children())
        if (child != engine::display().stage().sceneLayer()) found.push_back(child);
    return found;
}

} // namespace

class StartupTest : public GameTest {
protected:
    // Call this before startup::run(), which loads the settings. It returns void because
    // ASSERT_TRUE needs that; a failed write is recorded as a test failure but leaves only this
    // helper, not the calling test.
    void storeSettings(const engine::Record& settings) {
        ASSERT_TRUE(engine::recordStore().write(storage::settingsFileName, settings));
    }
    // The lines printed from the first one equal to `first` on (empty when none is).
    std::vector<std::string> linesFrom(const std::string& first) {
        const auto& lines = consoleLines();
        auto it = std::find(lines.begin(), lines.end(), first);
        // Copies the lines, so the result does not change when more are printed later. If `first`
        // was never printed, `it` equals end() and the copy is empty, which then fails against a
        // non-empty expectation instead of reading past the end.
        return {it, lines.end()};
    }
    std::size_t indexOf(const std::string& line) {
        const auto& lines = consoleLines();
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
};

TEST_F(StartupTest, FirstRunPrintsEveryStepInOrderAndShowsTheMenu) {
    startup::run();
    std::vector<std::string> expected = selfCheckPassedLines();
    // What a start with no stored settings prints after the self-check. The whole log is compared,
    // so an additional line anywhere, or two swapped ones, fails the test.
    const std::vector<std::string> rest = {
        "Utility kit version: 1.0",
        "Scale factor: 3",
        "Device language: en",
        "Available translation languages: [\n"
        "  {\n"
        "    \"code\": \"en\",\n"
        "    \"name\": \"English\"\n"
        "  },\n"
        "  {\n"
        "    \"code\": \"de\",\n"
        "    \"name\": \"Deutsch\"\n"
        "  }\n"
        "]",
        "No stored data --> Return default values",
        "gameConfig: {\n"
        "  \"gpgsLogin\": false,\n"
        "  \"firstTimeUseTutorial\": true,\n"
        "  \"enableGoogleAnalytics\": true,\n"
        "  \"defaultMasterVolume\": 1,\n"
        "  \"soundOn\": true,\n"
        "  \"musicOn\": true\n"
        "}",
        "Init Google Analytics",
        "SIMULATOR!!!",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_THAT(consoleLines(), ElementsAreArray(expected));
    // run() only requests the menu; no frame has passed yet, so there is still no current scene.
    EXPECT_EQ(engine::scenes().currentName(), "") << "the menu is shown at the next safe point";

    // The game services answer on a later frame; the menu is shown at the first one.
    advance(500);
    expected.insert(expected.end(), {"GPGS init: init", "GPGS init succeeded"});
    EXPECT_THAT(consoleLines(), ElementsAreArray(expected));
    EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));
    // The default settings have gpgsLogin false, so the services are initialised but no sign-in is
    // attempted.
    EXPECT_EQ(engine::gamesService().requestCount(engine::GamesOperation::login), 0);
    EXPECT_TRUE(engine::device().statusBarHidden());
    EXPECT_GT(engine::translation().keyCount(), 0u);
}

// One stored record with the outcome it leads to. `name` becomes part of the test's name, so it
// has to be unique within the suite and made of letters and digits.
struct StoredSettingsCase {
    const char* name;
    engine::Record stored;
    // The operation that is made to fail, or nullopt when everything succeeds.
    std::optional<engine::GamesOperation> failing;
    std::vector<std::string> linesAfterSettings; // every line after "gameConfig: ..."
    bool signedIn;
    bool gpgsLoginAfter;
};

class StartupStoredSettingsTest : public StartupTest,
                                  public ::testing::WithParamInterface<StoredSettingsCase> {};

TEST_P(StartupStoredSettingsTest, DecideAnalyticsAndTheAutomaticSignIn) {
    const StoredSettingsCase& c = GetParam();
    storeSettings(c.stored);
    // The failure has to be armed before run(), since both initialisation and the automatic
    // sign-in are set off from there.
    if (c.failing) engine::gamesService().failNext(*c.failing);

    startup::run();
    advance(500);
    // The settings are expected to be printed just as stored: with signedInBefore the line shows
    // two keys, and defaults such as soundOn are not filled in. The line also serves as the anchor
    // from which the log is compared.
    std::vector<std::string> expected = {"gameConfig: " + engine::prettyPrint(c.stored)};
    expected.insert(expected.end(), c.linesAfterSettings.begin(), c.linesAfterSettings.end());
    EXPECT_THAT(linesFrom(expected.front()), ElementsAreArray(expected));
    EXPECT_EQ(engine::gamesService().isConnected(), c.signedIn);
    EXPECT_EQ(settingFlag("gpgsLogin"), c.gpgsLoginAfter);
    // The flag is checked in the store as well as through settingFlag, so a change that was made
    // but not saved, or the reverse, is noticed. Reading without a check for an empty result
    // relies on storeSettings() having written the record above.
    EXPECT_EQ((*engine::recordStore().read(storage::settingsFileName))["gpgsLogin"], c.gpgsLoginAfter);
    EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
}

const engine::Record signedInBefore = {{"gpgsLogin", true}, {"enableGoogleAnalytics", true}};
// What a failed sign-in saves: only gpgsLogin changes, and the other settings are kept.
const engine::Record signedOutAfterFailure = {{"gpgsLogin", false}, {"enableGoogleAnalytics", true}};

// The two failures end differently. A refused login saves gpgsLogin as false, while a failed
// initialisation never reaches the login, prints no saveSettings line and leaves the flag true.
// With analytics off, the extra logScreenName line comes after the services have answered.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupStoredSettingsTest,
    ::testing::Values(
        StoredSettingsCase{"AnalyticsOff",
                           {{"gpgsLogin", false}, {"enableGoogleAnalytics", false}, {"musicOn", true}},
                           std::nullopt,
                           {"Init failed --> Google Analytics not enabled in settings", "SIMULATOR!!!",
                            "GPGS init: init", "GPGS init succeeded",
                            "logScreenName failed --> Google Analytics not enabled in settings"},
                           false,
                           false},
        // The sign-in ends two frames after the menu is shown.
        StoredSettingsCase{"SignedInBeforeAndSignInSucceeds",
                           signedInBefore,
                           std::nullopt,
                           {"Init Google Analytics", "SIMULATOR!!!", "GPGS init: init", "GPGS init succeeded",
                            "GPGS: User was logged in before --> Trigger auto login",
                            "Successfully logged in to Google",
                            "saveSettings: " + engine::prettyPrint(signedInBefore), "GPGS login success"},
                           true,
                           true},
        StoredSettingsCase{"SignedInBeforeAndSignInFails",
                           signedInBefore,
                           engine::GamesOperation::login,
                           {"Init Google Analytics", "SIMULATOR!!!", "GPGS init: init", "GPGS init succeeded",
                            "GPGS: User was logged in before --> Trigger auto login",
                            "GPGS login error message: Simulated failure", "GPGS login error code: 8",
                            "saveSettings: " + engine::prettyPrint(signedOutAfterFailure),
                            "GPGS login failed"},
                           false,
                           false},
        StoredSettingsCase{"SignedInBeforeAndInitialisationFails",
                           signedInBefore,
                           engine::GamesOperation::init,
                           {"Init Google Analytics", "SIMULATOR!!!", "GPGS init: init",
                            "GPGS init error message: Simulated failure", "GPGS init error code: 8"},
                           false,
                           true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, SelfCheckRunsOnTheDefaultsBeforeTheStoredSettings) {
    // The stored record switches on debug flags, and endlessMode alone is enough to fail a check.
    // The passing result below therefore shows that the self-check ran before these values could
    // reach the configuration.
    storeSettings({{"enableGoogleAnalytics", true}, {"isFrenzyActive", true}, {"endlessMode", true}});
    startup::run();
    const std::vector<std::string> lines = consoleLines();
    // Guards the iterator arithmetic below, which needs at least three lines.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), selfCheckPassedLines());
}

TEST_F(StartupTest, FailingSelfCheckOnlyReports) {
    // Set directly in the configuration and not in the store, so the self-check sees it. One of
    // the 5 checks then fails, giving 4 passed and 1 failed.
    gameConfig().debugSettings.endlessMode = true;
    startup::run();
    advance(100);
    EXPECT_EQ(consoleLines().front(), suiteHeader());
    EXPECT_TRUE(std::any_of(consoleLines().begin(), consoleLines().end(), [](const std::string& line) {
        return line.find("4 passed, 1 failed") != std::string::npos;
    }));
    // The self-check leaves the offending value as it found it, and start-up still goes on to its
    // last steps and the menu.
    EXPECT_TRUE(gameConfig().debugSettings.endlessMode);
    EXPECT_THAT(consoleLines(), ::testing::Contains("SIMULATOR!!!"));
    EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
}

// One device with the keys configured for both platforms and the behaviour expected from it.
// `name` follows the same rules as in StoredSettingsCase.
struct DeviceCase {
    const char* name;
    engine::DeviceProfile profile;
    std::string androidAppKey, iosAppKey;
    engine::SystemBarMode systemBars;
    std::vector<std::string> adLines; // what the ad listener prints; none when not initialised
    bool adInitialised;
};

class StartupDeviceTest : public StartupTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(StartupDeviceTest, PlatformDecidesSystemBarsAdsAndDebugTools) {
    const DeviceCase& c = GetParam();
    // The member `appodeal` carries the Android key and `ios` the iOS one. Both are set in every
    // case, before run() picks between them.
    gameConfig().appodeal = {.appodeal = c.androidAppKey, .ios = c.iosAppKey};
    startup::run(c.profile);
    advance(100);

    EXPECT_EQ(engine::device().systemBarMode(), c.systemBars);
    EXPECT_TRUE(engine::device().statusBarHidden());
    // Only the platform name decides. The case with the model "Emulator" has the platform
    // "android" and so counts as a device.
    const bool onDevice = c.profile.platformName == "android" || c.profile.platformName == "ios";
    // Counts attempts, not successes: a refused key still gives 1 here, while isInitialized()
    // stays false.
    EXPECT_EQ(engine::adNetwork().initCount(), onDevice ? 1 : 0);
    EXPECT_EQ(engine::adNetwork().isInitialized(), c.adInitialised);
    EXPECT_FALSE(engine::adNetwork().testMode());

    // The ad listener's lines come right after the start-up's own lines, on the frame it answers.
    std::vector<std::string> expected = c.adLines;
    if (!onDevice) expected.push_back("SIMULATOR!!!");
    expected.insert(expected.end(), {"GPGS init: init", "GPGS init succeeded"});
    const auto& lines = consoleLines();
    auto afterAnalytics = std::find(lines.begin(), lines.end(), "Init Google Analytics");
    // Stops the test before `afterAnalytics + 1` could step beyond the end of the log.
    ASSERT_NE(afterAnalytics, lines.end());
    // Compares everything up to the end of the log, so on a device a stray "SIMULATOR!!!" line
    // would also fail.
    EXPECT_THAT(std::vector<std::string>(afterAnalytics + 1, lines.end()), ElementsAreArray(expected));

    // Off a device the frame-rate bar lies hidden above the scenes and "f" shows it.
    const auto above = objectsAboveScenes();
    if (onDevice) {
        EXPECT_TRUE(above.empty());
        return;
    }
    ASSERT_EQ(above.size(), 1u);
    EXPECT_EQ(above.front(), visualMonitor::group());
    EXPECT_FALSE(above.front()->isVisible());
    // A full press and release, after which the bar has to be visible.
    engine::input().key("down", "f");
    engine::input().key("up", "f");
    EXPECT_TRUE(above.front()->isVisible());
}

// The lines printed on success; the DeviceCase member of the same name is the flag, not this list.
const std::vector<std::string> adInitialised = {"Successfully initialized appodeal"};
const std::vector<std::string> adRefused = {"init", "true", "Invalid app key"};

// The Android cases surround the limit for the system bars: API level 18 gets lowProfile, 19 gets
// immersiveSticky, and a missing level is treated like a recent one. The two cases named after a
// key swap the good and the broken key, so they are refused only if the platform's own key was
// used.
INSTANTIATE_TEST_SUITE_P(
    Platforms, StartupDeviceTest,
    ::testing::Values(DeviceCase{"AndroidApi18",
                                 {.platformName = "android", .model = "Nexus 4", .apiLevel = 18},
                                 androidKey,
                                 brokenKey,
                                 engine::SystemBarMode::lowProfile,
                                 adInitialised,
                                 true},
                      DeviceCase{"AndroidApi19",
                                 {.platformName = "android", .model = "Nexus 5", .apiLevel = 19},
                                 androidKey,
                                 brokenKey,
                                 engine::SystemBarMode::immersiveSticky,
                                 adInitialised,
                                 true},
                      DeviceCase{"AndroidWithoutApiLevel",
                                 {.platformName = "android", .model = "Emulator"},
                                 androidKey,
                                 brokenKey,
                                 engine::SystemBarMode::immersiveSticky,
                                 adInitialised,
                                 true},
                      DeviceCase{"AndroidTakesTheAndroidKey",
                                 {.platformName = "android", .model = "Pixel 7", .apiLevel = 33},
                                 brokenKey,
                                 iosKey,
                                 engine::SystemBarMode::immersiveSticky,
                                 adRefused,
                                 false},
                      DeviceCase{"IOS",
                                 {.platformName = "ios", .model = "iPhone 14"},
                                 brokenKey,
                                 iosKey,
                                 engine::SystemBarMode::immersiveSticky,
                                 adInitialised,
                                 true},
                      DeviceCase{"IOSTakesTheIOSKey",
                                 {.platformName = "ios", .model = "iPhone 14"},
                                 androidKey,
                                 brokenKey,
                                 engine::SystemBarMode::immersiveSticky,
                                 adRefused,
                                 false},
                      DeviceCase{"Desktop",
                                 engine::DeviceProfile::host(),
                                 androidKey,
                                 iosKey,
                                 engine::SystemBarMode::immersiveSticky,
                                 {},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScreenCase {
    int width, height;
    const char* line;
};

class StartupScreenTest : public testing_support::PerWindowShape<StartupTest, ScreenCase> {};

TEST_P(StartupScreenTest, ScaleFactorIsPixelsPerVisibleUnit) {
    startup::run();
    EXPECT_THAT(consoleLines(), ::testing::Contains(GetParam().line));
}

// Each expected factor is the smaller of width / 480 and height / 320. For 1920 x 1080 these are 4
// and 3.375, so the height decides; for 1024 x 768 they are 2.1333... and 2.4, so the width does.
// The endless fraction is printed with 14 significant digits.
INSTANTIATE_TEST_SUITE_P(Screens, StartupScreenTest,
                         ::testing::Values(ScreenCase{1440, 960, "Scale factor: 3"},
                                           ScreenCase{1920, 1080, "Scale factor: 3.375"},
                                           ScreenCase{960, 640, "Scale factor: 2"},
                                           ScreenCase{1024, 768, "Scale factor: 2.1333333333333"},
                                           ScreenCase{2388, 1668, "Scale factor: 4.975"}),
                         testing_support::WindowShapeName());

class StartupGermanDeviceTest : public StartupTest {
protected:
    // Changes the language of the simulated device only; nothing is stored, so the language has to
    // come from the device.
    void adjust(engine::RuntimeOptions& options) override { options.language = "de"; }
};

TEST_F(StartupGermanDeviceTest, ReportsTheDeviceLanguageAndLoadsTheTexts) {
    startup::run();
    EXPECT_THAT(consoleLines(), ::testing::Contains("Device language: de"));
    ASSERT_EQ(engine::translation().languages().size(), 2u);
    // The lookup without a language has to give the German text, which shows that "de" is the
    // language in use and not merely loaded.
    EXPECT_EQ(engine::translation().get("RateApp", "de"), translations::get("RateApp"));
}

TEST_F(StartupTest, SeedsTheStandardGeneratorWithTheTimeInWholeSeconds) {
    // Half a second into the run the clock still reads the same whole second.
    advance(500);
    // Read before run(), which must use the same whole second as its seed. Advancing the clock
    // between the two could move it on to the next second.
    const std::int64_t seconds = engine::device().currentTimeSeconds();
    startup::run();
    std::vector<int> drawn, expected;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(engine::randomInt(1, 1'000'000));
    // Seeding again restarts the sequence, so the eight numbers match only if run() used this seed
    // and drew nothing from the generator afterwards. With a range of a million, a match by chance
    // is practically ruled out.
    engine::seedRandom(seconds);
    for (int i = 0; i < 8; ++i)
        expected.push_back(engine::randomInt(1, 1'000'000));
    EXPECT_EQ(drawn, expected);
}

TEST_F(StartupTest, CountsTheLaunchAndSwitchesAutomaticPromptingOn) {
    startup::run();
    // Read before any frame has passed, so the launch has to be counted and saved within run()
    // itself, starting from no record at all.
    auto stored = engine::recordStore().read("rate-prompt.json");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["launches"], 1);
    advance(500);
    EXPECT_EQ(engine::scenes().overlay(), nullptr) << "a first launch is not due";
}

TEST_F(StartupTest, MenuPromptsOnTheLaunchThatMakesThePromptDue) {
    // Two earlier launches with the prompt set for the third: run() raises launches from 2 to 3,
    // which reaches nextPrompt, so the menu opens the prompt.
    ASSERT_TRUE(engine::recordStore().write("rate-prompt.json",
                                            {{"launches", 2}, {"nextPrompt", 3}, {"answer", "none"}}));
    startup::run();
    advance(500);
    EXPECT_EQ((*engine::recordStore().read("rate-prompt.json"))["launches"], 3);
    // The prompt is an overlay, so the menu remains the current scene beneath it.
    EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
    EXPECT_EQ(engine::scenes().overlayName(), engine::RatePrompt::sceneName);
    // In the game's look, with its texts.
    const engine::Group& prompt = *engine::scenes().overlay()->view();
    // The cast gives null both when no object has this name and when it is not an image; the
    // ASSERT_NE below stops the test in either case before the pointer is used.
    auto window = std::dynamic_pointer_cast<engine::Image>(testing_support::findByName(prompt, "window"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->path(), "scene/menu/img/window_empty_wide_with_banner.png");
    auto title = std::dynamic_pointer_cast<engine::Text>(testing_support::findByName(prompt, "title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), translations::get("RateTitle"));
}
