/*
 * Builds the pause overlay and decides, when it closes, whether the game beneath goes on. create
 * lays out the window, the two audio switches and three buttons. Resume does not wake the game
 * itself: it sets m_resumeRequested and asks for the overlay to be hidden, and hide then calls the
 * parent scene's resume. Restart and Back to menu leave the flag unset and hand over to the
 * navigation functions, so closing on those paths does not resume a game that is about to go.
 */
#include "scene/pause/pause.hpp"

#include "engine/ads.hpp"
#include "engine/console.hpp"
#include "engine/weak-bind.hpp"
#include "scene/analytics.hpp"
#include "scene/button-factory.hpp"
#include "scene/navigation.hpp"
#include "scene/screen-parts.hpp"
#include "scene/translations.hpp"

#include <functional>

namespace pauseScreen {

namespace {

constexpr const char* windowPath = "scene/menu/img/window_empty.png";
constexpr const char* titleFont = "kenvector_future.ttf";

constexpr float backdropAlpha = 0.4f;
constexpr float windowWidth = 200, windowHeight = 300;
// The window's edges lie 150 above and below its centre, so the title at -125 is 25 below the top
// edge. The switches sit 30 to either side of the middle, and the buttons follow in steps of 45:
// 0, 45 and 90.
constexpr float titleFontSize = 13;
// Offsets from the window's centre.
constexpr float titleOffsetY = -125;
constexpr float switchOffsetX = 30, switchOffsetY = -50;
constexpr float resumeOffsetY = 0, restartOffsetY = 45, menuOffsetY = 90;

constexpr double resumeFadeTime = 400; // ms

// A wide button without sound; `consumes` says whether its tap stops there.
void wideButton(engine::Group& parent, float x, float y, const char* textKey, const char* name,
                std::function<void()> onTap, bool consumes) {
    auto button = buttonFactory::createMenuButton({.x = x, .y = y, .text = translations::get(textKey)});
    button->setMyName(name);
    // The listener owns both the callback and the flag, since it runs after this function has
    // returned. The callback comes first, so the action is already under way when the tap is
    // stopped or let through.
    button->addTapListener([onTap = std::move(onTap), consumes](engine::TapEvent&) {
        onTap();
        return consumes;
    });
    parent.insert(button);
}

} // namespace

void PauseScene::create(engine::SceneEvent&) {
    const engine::VisibleArea area = engine::display().visibleArea();
    // The group starts without a parent and is filled first; the insert at the end of create puts
    // it into the scene's view with everything in it.
    auto group = engine::Group::create();

    // No tap listener: taps beside the window end here, since the overlay is modal.
    auto backdrop = screen::veil(group.get(), backdropAlpha, backdropName);

    auto window = engine::Image::create(group.get(), windowPath, windowWidth, windowHeight);
    window->setPosition(area.centerX(), area.height() / 2);
    window->setMyName(windowName);
    // Read after setPosition, since the offsets of the title, the switches and the buttons count
    // from the window's final centre.
    const float windowX = window->x(), windowY = window->y();

    // Limits the title's width and height, so that a longer translation of "Paused" stays in its
    // place on the window.
    const screen::Room titleRoom = screen::plateTitleRoom(windowWidth, windowHeight);
    auto title = engine::Text::create(group.get(), {.text = translations::get("Paused"),
                                                    .x = area.centerX(),
                                                    .y = windowY + titleOffsetY,
                                                    .font = titleFont,
                                                    .fontSize = titleFontSize,
                                                    .align = engine::TextAlign::center,
                                                    .maxWidth = titleRoom.width,
                                                    .maxHeight = titleRoom.height});
    title->setMyName(titleName);

    buttonFactory::createAudioButton({.posX = area.centerX() - switchOffsetX,
                                      .posY = windowY + switchOffsetY,
                                      .displayGroup = group.get()});
    buttonFactory::createMusicButton({.posX = area.centerX() + switchOffsetX,
                                      .posY = windowY + switchOffsetY,
                                      .displayGroup = group.get()});

    // Resume lets its tap go on; nothing beneath it in this modal overlay takes taps.
    wideButton(*group, windowX, windowY + resumeOffsetY, "Resume", resumeButtonName,
               engine::weakBind(this, &PauseScene::onResumeTapped), false);
    wideButton(*group, windowX, windowY + restartOffsetY, "Restart", restartButtonName,
               engine::weakBind(this, &PauseScene::onRestartTapped), true);
    wideButton(*group, windowX, windowY + menuOffsetY, "Back to menu", menuButtonName,
               engine::weakBind(this, &PauseScene::onMenuTapped), true);

    view()->insert(group);
}

void PauseScene::show(engine::SceneEvent& event) {
    // The banner and the screen log wait for the second phase, when the overlay has finished
    // appearing.
    if (event.phase != engine::ScenePhase::did) return;
    engine::adNetwork().showBanner();
    analytics::logScreenName("Pause");
}

void PauseScene::hide(engine::SceneEvent& event) {
    // Acting in the first phase lets the game resume as the fade begins instead of after its 400
    // ms.
    if (event.phase != engine::ScenePhase::will || !event.parent) return;
    engine::adNetwork().hideBanner();
    if (!m_resumeRequested) return;
    // Cleared before the call, so one tap on Resume leads to one resume and a later hide of the
    // same scene object starts from false.
    m_resumeRequested = false;
    // The parent arrives as a general scene, so the cast asks whether it is also a PausableGame.
    // For a parent that is not, the result is null and nothing is resumed.
    if (auto* game = dynamic_cast<PausableGame*>(event.parent)) game->resume();
}

void PauseScene::onResumeTapped() {
    analytics::logEvent("userAction", "Resume button pressed", "Resume game");
    engine::print("Resume button pressed");
    // Must be set before the overlay is asked to close, because hide reads it to tell Resume from
    // the other ways out.
    m_resumeRequested = true;
    engine::scenes().hideOverlay(engine::SceneEffect::fade, resumeFadeTime);
}

void PauseScene::onRestartTapped() {
    analytics::logEvent("userAction", "Restart button pressed", "Paused");
    engine::print("Restart button pressed");
    navigation::startGameThroughLoading();
}

void PauseScene::onMenuTapped() {
    analytics::logEvent("userAction", "Exit button pressed", "Paused");
    engine::print("Back to menu button pressed");
    // `rebuilt` drops the old menu as well, so the new one starts its music anew.
    navigation::leaveGameForMenu(navigation::MenuOnReturn::rebuilt);
}

void registerScene() {
    engine::scenes().registerScene(sceneName, [] { return std::make_shared<PauseScene>(); });
}

} // namespace pauseScreen
