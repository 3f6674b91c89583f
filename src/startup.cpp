/*
 * Brings the game from a bare runtime to the request for its first scene, and judges whether a
 * folder can serve as the resource folder. run() carries out the steps in order, partly through
 * the small helpers in the unnamed namespace, which keep no state of their own and work on the
 * engine's and the configuration's shared objects. Failures of the self-check or the ad network
 * are printed and do not stop the sequence. resourceFolderProblem() stands apart from run() and
 * looks at the file system alone.
 */
#include "startup.hpp"

#include "config/game-config.hpp"
#include "config/startup-self-check.hpp"
#include "engine/ads.hpp"
#include "engine/assertion-runner.hpp"
#include "engine/console.hpp"
#include "engine/display.hpp"
#include "engine/pretty-print.hpp"
#include "engine/rate-prompt.hpp"
#include "engine/record-store.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/translation.hpp"
#include "engine/utility-kit.hpp"
#include "libs/visual-monitor.hpp"
#include "scene/analytics.hpp"
#include "scene/menu/menu.hpp"
#include "scene/play-game-service.hpp"
#include "scene/storage-manager.hpp"
#include "scenes.hpp"

#include <algorithm>

namespace startup {

namespace {

// Android below this API level has no immersive mode.
constexpr int immersiveApiLevel = 19;

// The results that run() returns are dropped, so a failed check shows on the console and the
// start-up goes on.
void runSelfCheck() {
    engine::AssertionRunner runner(engine::console());
    runner.addSuite(startupSelfCheck());
    runner.run();
}

// Screen pixels per content unit of the visible area's width. The visible width is worked out at
// double precision by the letter-box rule, so that the line shows 3.375 for a 1920 x 1080 screen and
// not the single-precision 3.3749998 of the display's own figures.
double scaleFactor() {
    const engine::Display& display = engine::display();
    const double pixelWidth = display.pixelWidth(), pixelHeight = display.pixelHeight();
    // The smaller ratio lets the whole content area fit on the screen. With a content area of 480
    // x 320 and a screen of 1920 x 1080 the ratios are 4 and 3.375; 3.375 is taken, and the
    // visible width grows to 1920 / 3.375, about 569 units.
    const double scale = std::min(pixelWidth / display.contentWidth(), pixelHeight / display.contentHeight());
    const double visibleWidth = pixelWidth / scale;
    return pixelWidth / visibleWidth;
}

void setSystemBars() {
    const std::optional<int> apiLevel = engine::device().androidApiLevel();
    // An absent API level takes the immersive mode too; it needs a known level below the limit,
    // such as 18, to get low profile.
    engine::device().setSystemBarMode(apiLevel && *apiLevel < immersiveApiLevel
                                          ? engine::SystemBarMode::lowProfile
                                          : engine::SystemBarMode::immersiveSticky);
}

// The launch is reported to the prompt before automatic prompting is turned on. run() holds the
// returned pointer until the scenes are registered.
std::shared_ptr<engine::RatePrompt> startRatePrompt() {
    const GameConfig& config = gameConfig();
    auto prompt = engine::RatePrompt::create({.iOSAppId = config.storeId.appStoreId,
                                              .androidPackage = config.storeId.androidPackageName,
                                              .look = menu::ratePromptLook()});
    prompt->appLaunched();
    prompt->setAutomaticPrompting(true);
    return prompt;
}

void loadTranslations() {
    engine::Translation& translation = engine::translation();
    translation.addLanguage("English", "en");
    translation.addLanguage("Deutsch", "de");
    translation.load("scene/translations.json");
    engine::print("Device language: ", translation.deviceLanguage());
    // Made an array from the start, so that it is a list even before a language is added.
    engine::Record languages = engine::Record::array();
    for (const engine::Language& language : translation.languages())
        languages.push_back({{"code", language.code}, {"name", language.name}});
    engine::print("Available translation languages: ", engine::prettyPrint(languages));
}

void initAdNetwork() {
    const AppodealKeys& keys = gameConfig().appodeal;
    // A pointer tells "no key for this platform" (null) apart from an empty key, which would still
    // go to init(). On a device that is neither Android nor iOS the network is left uninitialised.
    const std::string* key = engine::device().isAndroid() ? &keys.appodeal
                             : engine::device().isiOS()   ? &keys.ios
                                                          : nullptr;
    if (!key) return;
    // The outcome comes through this callback, so run() does not wait for it. Phases other than
    // these two are ignored.
    engine::adNetwork().init(*key, false, [](const engine::AdEvent& event) {
        if (event.phase == "init") {
            engine::print("Successfully initialized appodeal");
        } else if (event.phase == "failed") {
            engine::print(event.type);
            engine::print(event.isError);
            engine::print(event.response);
        }
    });
}

} // namespace

std::optional<std::string> resourceFolderProblem(const std::filesystem::path& folder) {
    std::error_code error;
    // The overload with an error code reports a missing path through the status instead of
    // throwing.
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (!std::filesystem::exists(status)) return "does not exist";
    if (!std::filesystem::is_directory(status)) return "is not a folder";
    // The scene name doubles as a relative path: a name such as "scene/menu/menu" makes
    // "scene/menu" the folder to look for.
    const std::filesystem::path menuFolder = std::filesystem::path(menu::sceneName).parent_path();
    if (!std::filesystem::is_directory(folder / menuFolder, error))
        return "is no resource folder of this game: it has no " + menuFolder.string() + " folder";
    return std::nullopt;
}

void run(std::optional<engine::DeviceProfile> device) {
    if (device) engine::device().setProfile(std::move(*device));

    // The configuration record is built on first use: now, so the self-check sees the defaults.
    gameConfig();
    // Has to stay ahead of loadSettings(), since the self-check expects the defaults.
    runSelfCheck();
    // The kit's device flags, colours and visible area are the engine's and need no set-up.
    engine::print("Utility kit version: ", engine::utilityKitVersion);
    engine::seedRandom(engine::clockSeed());
    engine::device().setStatusBarHidden(true);
    engine::print("Scale factor: ", scaleFactor());
    setSystemBars();
    auto ratePrompt = startRatePrompt();
    loadTranslations();
    storage::loadSettings();
    engine::print("gameConfig: ", engine::prettyPrint(gameConfig().settings));
    analytics::init();
    initAdNetwork();
    gpgs::init();
    // Off the device the monitor is created but hidden at once, and the debug keys are installed;
    // on a device neither happens.
    if (!engine::device().isOnDevice()) {
        engine::print("SIMULATOR!!!");
        visualMonitor::create()->setVisible(false);
        visualMonitor::installDebugKeys();
    }
    // Comes before the request below, which asks for the menu by name. The local pointer is empty
    // afterwards.
    registerScenes(std::move(ratePrompt));
    engine::scenes().gotoScene(menu::sceneName);
}

} // namespace startup
