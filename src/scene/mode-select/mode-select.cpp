/*
 * Builds the mode choice as an overlay and turns each tap into a setting and a scene move. create
 * reads the music channel and lays out the veil, the window and two buttons whose listeners lead
 * to the tap handlers. Each handler logs, plays the button sound and writes `gameMode` before it
 * asks for the next scene. The channel kept in m_musicChannel is the state they share: one handler
 * passes it on, the other stops its music.
 */
#include "scene/mode-select/mode-select.hpp"

#include "config/game-config.hpp"
#include "engine/ads.hpp"
#include "engine/weak-bind.hpp"
#include "scene/analytics.hpp"
#include "scene/button-factory.hpp"
#include "scene/menu/menu.hpp"
#include "scene/navigation.hpp"
#include "scene/screen-parts.hpp"
#include "scene/sfx.hpp"
#include "scene/translations.hpp"

#include <functional>

namespace modeSelect {

namespace {

constexpr float backdropAlpha = 0.4f;
constexpr float windowSize = 200;
// Offsets from the window's centre.
constexpr float titleOffsetY = -85;
// Window height 200 puts its edges at -100 and 100 from the centre, so the title at -85 sits 15
// below the top edge and the two buttons lie 60 apart, at -20 and 40.
constexpr float levelButtonOffsetY = -20;
constexpr float endlessButtonOffsetY = 40;
constexpr float titleFontSize = 10;

constexpr double closeFadeTime = 200; // ms
constexpr double nextSceneFadeTime = 500;

// The text is looked up once, while the button is built, so it keeps the language of that moment.
std::shared_ptr<engine::Group> modeButton(engine::Group& parent, float x, float y, const char* textKey,
                                          const char* name, std::function<void()> onTap) {
    auto button = buttonFactory::createMenuButton({.x = x, .y = y, .text = translations::get(textKey)});
    button->setMyName(name);
    // The listener takes over the callback by move and so can run long after this function has
    // returned. Returning true ends the tap at the button; otherwise it could go on to the
    // backdrop, which closes the overlay.
    button->addTapListener([onTap = std::move(onTap)](engine::TapEvent&) {
        onTap();
        return true;
    });
    parent.insert(button);
    return button;
}

} // namespace

void ModeSelectScene::create(engine::SceneEvent& event) {
    // Stays empty when the opener passed no channel; both tap handlers have to cope with that.
    m_musicChannel = event.params.get<int>(menu::musicChannelParam);

    const engine::VisibleArea area = engine::display().visibleArea();
    auto group = engine::Group::create(view());

    auto backdrop = screen::veil(group.get(), backdropAlpha);
    // The window has no listener of its own, so a tap on it also ends up here.
    backdrop->addTapListener([](engine::TapEvent&) {
        engine::scenes().hideOverlay(engine::SceneEffect::fade, closeFadeTime);
        return true;
    });

    auto window = engine::Image::create(group.get(), "scene/menu/img/window_empty_wide_with_banner.png",
                                        windowSize, windowSize);
    window->setPosition(area.centerX(), area.height() / 2);
    window->setMyName("window");

    // The title is held to this room, so that a long translation stays within its place on the
    // window.
    const screen::Room titleRoom = screen::bannerTitleRoom(windowSize, windowSize);
    auto title = engine::Text::create(group.get(), {.text = translations::get("SelectMode"),
                                                    .x = window->x(),
                                                    .y = window->y() + titleOffsetY,
                                                    .font = "kenvector_future.ttf",
                                                    .fontSize = titleFontSize,
                                                    .align = engine::TextAlign::center,
                                                    .maxWidth = titleRoom.width,
                                                    .maxHeight = titleRoom.height});
    title->setMyName("title");

    modeButton(*group, window->x(), window->y() + levelButtonOffsetY, "LevelMode", "levelButton",
               engine::weakBind(this, &ModeSelectScene::onLevelModeTapped));
    modeButton(*group, window->x(), window->y() + endlessButtonOffsetY, "EndlessMode", "endlessButton",
               engine::weakBind(this, &ModeSelectScene::onEndlessModeTapped));
}

void ModeSelectScene::show(engine::SceneEvent& event) {
    if (event.phase == engine::ScenePhase::will)
        engine::adNetwork().showBanner();
    else
        analytics::logScreenName("Mode Selection");
}

void ModeSelectScene::hide(engine::SceneEvent& event) {
    if (event.phase == engine::ScenePhase::will) engine::adNetwork().hideBanner();
}

void ModeSelectScene::onLevelModeTapped() {
    analytics::logEvent("userAction", "Level mode button pressed", "Level Mode Selected");
    sfx::playSound(sfx::soundTable().playButtonSound);
    gameConfig().settings["gameMode"] = "level";
    engine::SceneOptions options{.effect = engine::SceneEffect::fade, .time = nextSceneFadeTime};
    // The key is set only for a channel that exists, so level selection can tell "no music" by its
    // absence. With channel 1 held, it receives 1.
    if (m_musicChannel) options.params.set(menu::musicChannelParam, *m_musicChannel);
    engine::scenes().gotoScene(navigation::levelSelectScene, std::move(options));
}

void ModeSelectScene::onEndlessModeTapped() {
    analytics::logEvent("userAction", "Arcade mode button pressed", "Arcade Mode Selected");
    sfx::playSound(sfx::soundTable().playButtonSound);
    sfx::stopMusic(m_musicChannel);
    // The stored value is "arcade", although the button's text key and name say endless; code that
    // reads the mode has to compare with "arcade".
    gameConfig().settings["gameMode"] = "arcade";
    navigation::startGameThroughLoading({.fadeTime = nextSceneFadeTime});
}

void registerScene() {
    engine::scenes().registerScene(sceneName, [] { return std::make_shared<ModeSelectScene>(); });
}

} // namespace modeSelect
