/*
 * Lays out the main menu and runs what surrounds it: music, ad banner, rate prompt and the
 * overlays its buttons open. create builds the picture, then show and hide switch the banner and
 * the music at each visit, sharing the channel in m_musicChannel. That channel is passed on to
 * mode select, while settings receives a callback through which it can stop or restart the music.
 * The free functions supply the rate prompt's look and texts and register the scene.
 */
#include "scene/menu/menu.hpp"

#include "engine/ads.hpp"
#include "engine/device.hpp"
#include "engine/timer.hpp"
#include "engine/utility-kit.hpp"
#include "engine/weak-bind.hpp"
#include "scene/analytics.hpp"
#include "scene/button-factory.hpp"
#include "scene/navigation.hpp"
#include "scene/screen-parts.hpp"
#include "scene/sfx.hpp"
#include "scene/translations.hpp"
#include "scene/utils.hpp"
#include "scene/vfx.hpp"

namespace menu {

namespace {

constexpr const char* imageFolder = "scene/menu/img/";

constexpr float titleWidth = 500, tabletTitleWidth = 450, titleHeight = 60;
constexpr float titleOffsetFromTop = 60;
// The play button reaches 40 from its centre. A side button 130 away starts at 105, leaving a gap
// of 65; the exit button, 80 below, starts at 55, leaving 15.
constexpr float playButtonSize = 80;
constexpr float smallButtonSize = 50;
// The settings and info buttons sit a play button's width plus a small button's size beside it.
constexpr float sideButtonOffset = playButtonSize + smallButtonSize;

constexpr float dimmingAlpha = 0.2f;
constexpr float breathStrength = 0.05f;
constexpr double breathTime = 800; // ms each leg
constexpr float impactStrength = 0.25f;
constexpr double impactTime = 1500;     // ms
constexpr double overlayFadeTime = 200; // ms
constexpr double quitDelay = 1000;      // ms
constexpr int musicChannelNumber = 1;

// The rate prompt: a wide window with its title on the banner, the message on the panel and the three
// wide buttons in a row near its bottom. Offsets from the window's centre.
constexpr const char* promptWindow = "scene/menu/img/window_empty_wide_with_banner.png";
constexpr float promptWidth = 380, promptHeight = 230;
constexpr float promptTitleY = -95, promptTitleSize = 14;
constexpr float promptMessageY = -20, promptMessageWidth = 300, promptMessageHeight = 96;
constexpr float promptMessageSize = 12;
constexpr engine::Color promptMessageColor{0x1F / 255.0f, 0x24 / 255.0f, 0x30 / 255.0f, 1};
// Spacing is centre to centre: 104 leaves 8 between buttons 96 wide, and the row of three takes 2
// * 104 + 96 = 304 of the window's 380.
constexpr float promptButtonWidth = 96, promptButtonHeight = 33, promptButtonSpacing = 104;
constexpr float promptButtonsY = 50;

std::shared_ptr<engine::Image> button(engine::Group* parent, const char* file, float size, float x, float y,
                                      const char* name, std::function<void()> onTap) {
    return screen::imageButton(parent, std::string(imageFolder) + file, size, size, x, y, name,
                               std::move(onTap));
}

// Returns a fresh object at each call, so a caller can add its own parameters before moving it
// into showOverlay without affecting other overlays.
engine::OverlayOptions modalFade() {
    return {.isModal = true, .effect = engine::SceneEffect::fade, .time = overlayFadeTime};
}

} // namespace

void MenuScene::create(engine::SceneEvent&) {
    // Comes before show, which plays the music.
    sfx::init();

    const engine::VisibleArea area = engine::display().visibleArea();
    auto group = engine::Group::create(view());
    // The background, the dimming and the title hold still: drawn from one composed picture.
    group->setCached(true);

    auto background = engine::Image::create(group.get(), std::string(imageFolder) + "background.jpg",
                                            area.width(), area.height());
    // With the anchor at the top left corner, the position below is that corner, and the picture
    // covers exactly the visible area.
    background->setAnchor(0, 0);
    background->setPosition(area.left, area.top);
    background->setMyName("background");

    screen::veil(group.get(), dimmingAlpha, "dimming");

    // Kept in a member because show replays the impact effect on it at every visit.
    m_title = engine::Image::create(group.get(), std::string(imageFolder) + "titleLogo.png",
                                    m_isTablet ? tabletTitleWidth : titleWidth, titleHeight);
    m_title->setPosition(area.centerX(), area.top + titleOffsetFromTop);
    m_title->setMyName("title");

    // The handlers are bound weakly, so a button does not keep the scene alive.
    auto play = button(group.get(), "button_play.png", playButtonSize, area.centerX(), area.centerY(),
                       "playButton", engine::weakBind(this, &MenuScene::onPlayTapped));
    vfx::breath(play, breathStrength, breathTime);

    auto exit = button(group.get(), "button_exit.png", smallButtonSize, area.centerX(),
                       area.centerY() + playButtonSize, "exitButton",
                       engine::weakBind(this, &MenuScene::onExitTapped));
    button(group.get(), "button_settings.png", smallButtonSize, area.centerX() - sideButtonOffset,
           area.centerY(), "settingsButton", engine::weakBind(this, &MenuScene::onSettingsTapped));
    button(group.get(), "button_info.png", smallButtonSize, area.centerX() + sideButtonOffset, area.centerY(),
           "infoButton", engine::weakBind(this, &MenuScene::onInfoTapped));

    // Hidden objects take no taps, so on iOS the exit button is gone for good.
    if (engine::device().isiOS()) exit->setVisible(false);
}

void MenuScene::show(engine::SceneEvent& event) {
    // The banner is requested before the menu appears; the rest waits until it has arrived.
    if (event.phase == engine::ScenePhase::will) {
        engine::adNetwork().showBanner();
        return;
    }
    analytics::logScreenName("Menu");
    // The prompt may be null, in which case the menu runs without one. The texts are fetched only
    // when it is really due.
    if (m_ratePrompt && m_ratePrompt->shouldPrompt())
        m_ratePrompt->show(ratePromptTexts(), engine::SceneEffect::fade, overlayFadeTime);
    // hide pauses instead of stopping, so a return can resume the same channel. If that channel is
    // not active, for instance before any music has been started, a new playback begins.
    if (sfx::isChannelActive(m_musicChannel))
        sfx::resumeMusic(m_musicChannel);
    else
        startMusic();
    vfx::impact(m_title, impactStrength, impactTime);
}

void MenuScene::hide(engine::SceneEvent& event) {
    if (event.phase != engine::ScenePhase::will) return;
    sfx::pauseMusic(m_musicChannel);
    engine::adNetwork().hideBanner();
}

void MenuScene::startMusic() {
    // The channel returned here replaces the stored one; later calls to resume, pause or stop, and
    // the parameter for mode select, all go by it.
    m_musicChannel =
        sfx::playMusic(sfx::soundTable().backgroundMusic, {.channel = musicChannelNumber, .loops = -1});
}

// Muting stops the music instead of pausing it, so unmuting has to start it afresh and store the
// channel again.
void MenuScene::onMute(bool muted) {
    if (!muted) {
        startMusic();
        return;
    }
    sfx::stopMusic(m_musicChannel);
}

MuteCallback MenuScene::muteCallback() {
    // Bound weakly: whoever holds the callback does not prolong the scene's life.
    return engine::weakBind(this, &MenuScene::onMute);
}

void MenuScene::onPlayTapped() {
    analytics::logEvent("userAction", "Button pressed", "Play");
    sfx::playSound(sfx::soundTable().playButtonSound);
    auto options = modalFade();
    // Set only if there is a channel, so a receiver has to cope with its absence, as the level
    // select screen does by reading it into an optional.
    if (m_musicChannel) options.params.set(musicChannelParam, *m_musicChannel);
    engine::scenes().showOverlay(navigation::modeSelectScene, std::move(options));
}

void MenuScene::onSettingsTapped() {
    analytics::logEvent("userAction", "Button pressed", "Settings");
    sfx::playSound(sfx::soundTable().playButtonSound);
    auto options = modalFade();
    // The settings overlay gets the callback, not the channel, so the scene itself keeps
    // m_musicChannel up to date when muting changes.
    options.params.set(onMuteParam, muteCallback());
    engine::scenes().showOverlay(navigation::settingsScene, std::move(options));
}

void MenuScene::onInfoTapped() {
    analytics::logEvent("userAction", "Button pressed", "Credits");
    sfx::playSound(sfx::soundTable().playButtonSound);
    engine::scenes().showOverlay(navigation::creditsScene, modalFade());
}

void MenuScene::onExitTapped() {
    // The timer's function captures nothing of the scene, so the quit request is made after 1000
    // ms even if the menu has gone by then.
    engine::timers().performWithDelay(quitDelay, [] { engine::device().requestQuit(); });
}

engine::RatePromptLook ratePromptLook() {
    // Computed from the same width and height that are returned as the window's size, so the
    // title's room follows when the prompt is resized.
    const screen::Room titleRoom = screen::bannerTitleRoom(promptWidth, promptHeight);
    return {.windowImage = promptWindow,
            .windowWidth = promptWidth,
            .windowHeight = promptHeight,
            .buttonImage = buttonFactory::menuButtonImage,
            .buttonWidth = promptButtonWidth,
            .buttonHeight = promptButtonHeight,
            .buttonSpacing = promptButtonSpacing,
            .buttonsY = promptButtonsY,
            .labelWidthShare = buttonFactory::labelWidthShare,
            .labelHeightShare = buttonFactory::labelHeightShare,
            .font = buttonFactory::labelFont,
            .titleY = promptTitleY,
            .titleWidth = titleRoom.width,
            .titleHeight = titleRoom.height,
            .titleSize = promptTitleSize,
            .messageY = promptMessageY,
            .messageWidth = promptMessageWidth,
            .messageHeight = promptMessageHeight,
            .messageSize = promptMessageSize,
            .labelSize = buttonFactory::labelFontSize,
            .titleColor = engine::colors::white,
            .messageColor = promptMessageColor,
            .labelColor = engine::colors::white};
}

// Looked up anew at each call instead of being stored, so the prompt shows what translations
// returns at that moment.
engine::RatePromptTexts ratePromptTexts() {
    return {.title = translations::get("RateTitle"),
            .message = translations::get("RateApp"),
            .rate = translations::get("RateNow"),
            .later = translations::get("RateLater"),
            .never = translations::get("RateNever")};
}

void registerScene(std::shared_ptr<engine::RatePrompt> ratePrompt) {
    // Tested once at registration and captured by value. The factory also holds a share of the
    // rate prompt and gives each scene it makes another, so the prompt outlives any single menu
    // scene.
    const bool isTablet = utils::isiPad();
    engine::scenes().registerScene(sceneName, [isTablet, ratePrompt = std::move(ratePrompt)] {
        return std::make_shared<MenuScene>(isTablet, ratePrompt);
    });
}

} // namespace menu
