/*
 * Builds the settings overlay and carries out its taps. create() must run first: show() and
 * setSignedInLook() dereference the checkboxes and pictures that it stores in the members. The
 * handlers read the stored settings anew at each press instead of keeping a copy, so the scene's
 * own state is little more than those pointers and one flag that decides whether a tap on the
 * backdrop closes the overlay. Handlers of the scene are bound weakly, so a late tap, timer or
 * sign-in answer does not keep a closed scene alive.
 */
#include "scene/settings/settings.hpp"

#include "config/game-config.hpp"
#include "engine/device.hpp"
#include "engine/timer.hpp"
#include "engine/weak-bind.hpp"
#include "scene/analytics.hpp"
#include "scene/button-factory.hpp"
#include "scene/play-game-service.hpp"
#include "scene/screen-parts.hpp"
#include "scene/sfx.hpp"
#include "scene/storage-manager.hpp"
#include "scene/translations.hpp"

#include <functional>
#include <string>

namespace settings {

namespace {

// Ends in a slash because file names are appended to it directly.
constexpr const char* imageFolder = "scene/menu/img/";
constexpr const char* checkboxSheetPath = "scene/settings/img/checkbox_spritesheet.png";
constexpr int checkboxFrameSize = 50; // 1x pixels of one frame of the sheet
constexpr int checkboxOnFrame = 1, checkboxOffFrame = 2;
constexpr const char* windowFont = "kenvector_future.ttf";

constexpr float backdropAlpha = 0.4f;
// The offsets below count from the window's centre, y growing downwards. The window's top edge is
// thus at -150, and the title at -127 sits 23 below it.
constexpr float windowWidth = 400, windowHeight = 300;
constexpr float titleFontSize = 20, titleOffsetY = -127;
constexpr float labelWidth = 200, labelHeight = 20, labelFontSize = 10;
constexpr float labelOffsetX = -25;
constexpr float checkboxSize = 25, checkboxOffsetX = 100;
// The checkbox sits 5 above its label's centre.
constexpr float checkboxAboveLabel = 5;
constexpr float tutorialLabelOffsetY = -60, analyticsLabelOffsetY = -30;
constexpr float buttonSize = 50;
// The rows lie exactly one buttonSize apart: pictures in the upper row span -15 to 35 and in the
// lower row 35 to 85. A larger buttonSize would make them overlap unless the rows move too.
constexpr float upperRowOffsetY = 10, lowerRowOffsetY = 60;
constexpr float switchColumnOffsetX = -100, gamesColumnOffsetX = 90;
constexpr float policyFontSize = 10, policyOffsetY = 95;
// Gives the link 300 of the window's 400 units.
constexpr float policyWidthShare = 0.75f; // of the window: its panel, less a margin
constexpr double closeFadeTime = 200; // ms

void playButtonSound() {
    sfx::playSound(sfx::soundTable().playButtonSound);
}

// The flag is optional, and comparing it with true makes an unset setting count as off. A plain
// test of the optional would only tell whether a value is stored, so a stored false would pass as
// on.
bool settingOn(const char* setting) {
    return settingFlag(setting) == true;
}

// Passes no tap function, so the picture comes without a listener; the callers attach one bound to
// the scene.
std::shared_ptr<engine::Image> button(engine::Group* parent, const std::string& file, float x, float y,
                                      const char* name) {
    return screen::imageButton(parent, imageFolder + file, buttonSize, buttonSize, x, y, name);
}

// A one-line label whose text sits at the top of a left-aligned box of labelWidth x labelHeight
// centred at (x, y); a text too long for one line is shrunk to fit, not wrapped.
void label(engine::Group* parent, const std::string& key, float x, float y, const char* name) {
    auto text = engine::Text::create(parent, {.text = translations::get(key),
                                              .x = x,
                                              .y = y - labelHeight / 2,
                                              .width = labelWidth,
                                              .font = windowFont,
                                              .fontSize = labelFontSize,
                                              .align = engine::TextAlign::left,
                                              .maxHeight = labelHeight});
    // With the anchor on the top edge, the y given above is the top of the box, not its centre: a
    // label centred at -60 starts at -70 and ends at -50. The anchor and the half-height
    // subtracted above must change together.
    text->setAnchor(0.5f, 0);
    text->setFillColor({0, 0, 0, 1});
    text->setMyName(name);
}

// A tap handler that runs `onTap` and consumes the tap.
engine::TapListener consumeTap(std::function<void()> onTap) {
    // The listener owns its copy of the function, so the caller's may go out of scope. Returning
    // true is what stops the tap here; with false it would travel on to the backdrop and close the
    // overlay.
    return [onTap = std::move(onTap)](engine::TapEvent&) {
        onTap();
        return true;
    };
}

} // namespace

// Adds the objects from back to front: the veil comes first so that everything else lies over it
// and it receives the taps that nothing above consumes.
void SettingsScene::create(engine::SceneEvent& event) {
    // The music switch hands its flag on to the menu unchanged; without the parameter it only stores.
    const menu::MuteCallback onMute =
        event.params.get<menu::MuteCallback>(menu::onMuteParam).value_or(nullptr);
    // The member starts as false, so without this line the backdrop would ignore taps until a
    // checkbox had been pressed and its guard had run out.
    m_backdropTapEnabled = true;

    const engine::VisibleArea area = engine::display().visibleArea();
    auto group = engine::Group::create(view());
    group->setCached(true);

    auto backdrop = screen::veil(group.get(), backdropAlpha, backdropName);
    // The window, the title, the labels, the checkboxes (touches only) and the policy link consume no
    // taps: a tap on them reaches the backdrop.
    backdrop->addTapListener(consumeTap(engine::weakBind(this, &SettingsScene::onBackdropTapped)));

    const float centerX = area.centerX(), centerY = area.height() / 2;
    auto window =
        engine::Image::create(group.get(), std::string(imageFolder) + "window_empty_wide_with_banner.png",
                              windowWidth, windowHeight);
    window->setPosition(centerX, centerY);
    window->setMyName(windowName);

    const screen::Room titleRoom = screen::bannerTitleRoom(windowWidth, windowHeight);
    auto title = engine::Text::create(group.get(), {.text = translations::get("Settings"),
                                                    .x = centerX,
                                                    .y = centerY + titleOffsetY,
                                                    .font = windowFont,
                                                    .fontSize = titleFontSize,
                                                    .align = engine::TextAlign::center,
                                                    .maxWidth = titleRoom.width,
                                                    .maxHeight = titleRoom.height});
    title->setMyName(titleName);

    buildCheckboxes(group.get(), centerX, centerY);

    auto mail = button(group.get(), "button_mail.png", centerX, centerY + upperRowOffsetY, mailButtonName);
    mail->addTapListener(consumeTap(engine::weakBind(this, &SettingsScene::onMailTapped)));

    buttonFactory::createAudioButton({.posX = centerX + switchColumnOffsetX,
                                      .posY = centerY + upperRowOffsetY,
                                      .displayGroup = group.get()});
    buttonFactory::createMusicButton({.posX = centerX + switchColumnOffsetX,
                                      .posY = centerY + lowerRowOffsetY,
                                      .displayGroup = group.get(),
                                      .callback = onMute});

    buildSignInGroup(group.get(), centerX, centerY);
    // Has to follow buildSignInGroup(), which fills the six pointers used here. The two pictures
    // of each pair lie on the same spot, and this call settles which one is seen when the overlay
    // opens.
    setSignedInLook(gpgs::isConnected());

    auto policy = engine::Text::create(group.get(), {.text = translations::get("Policy URL"),
                                                     .x = centerX,
                                                     .y = centerY + policyOffsetY,
                                                     .fontSize = policyFontSize,
                                                     .align = engine::TextAlign::center,
                                                     .maxWidth = windowWidth * policyWidthShare});
    policy->setFillColor({0, 0, 1, 1});
    policy->setMyName(policyLinkName);
    // Not consumed: the tap goes on to the backdrop, which closes the overlay.
    policy->addTapListener([](engine::TapEvent&) {
        engine::device().openURL(gameConfig().policyUrl);
        // During the guard time after a checkbox press the page still opens, but the backdrop
        // ignores the tap and the overlay stays.
        return false;
    });
}

// Both rows come from one local helper and differ only in position, text key, setting, handler and
// names; they share one sheet. The helper captures by reference, so it must not outlive this call.
// What remains afterwards, the press handler, is captured by value.
void SettingsScene::buildCheckboxes(engine::Group* group, float centerX, float centerY) {
    auto sheet = engine::ImageSheet::create(checkboxSheetPath, checkboxFrameSize, checkboxFrameSize, 2);
    auto checkbox = [&](float labelY, const char* setting, void (SettingsScene::*onPress)(),
                        const char* name) {
        // The scene owns the checkbox and the checkbox owns this handler. A shared pointer to the
        // scene in here would close that circle, and none of the three would ever be freed.
        auto press = engine::weakBind(this, onPress);
        // For a label centred at -60 the box is centred at -65 and spans -77.5 to -52.5.
        auto box = engine::Checkbox::create(group, {.x = centerX + checkboxOffsetX,
                                                    .y = labelY - checkboxAboveLabel,
                                                    .width = checkboxSize,
                                                    .height = checkboxSize,
                                                    .sheet = sheet,
                                                    .frameOn = checkboxOnFrame,
                                                    .frameOff = checkboxOffFrame,
                                                    .initialSwitchState = settingOn(setting),
                                                    .onPress = [press](bool) { press(); }});
        box->setMyName(name);
        return box;
    };

    const float tutorialY = centerY + tutorialLabelOffsetY, analyticsY = centerY + analyticsLabelOffsetY;
    label(group, "ShowTutorial", centerX + labelOffsetX, tutorialY, tutorialLabelName);
    m_tutorialCheckbox =
        checkbox(tutorialY, "firstTimeUseTutorial", &SettingsScene::onTutorialPressed, tutorialCheckboxName);
    label(group, "Analytics", centerX + labelOffsetX, analyticsY, analyticsLabelName);
    m_analyticsCheckbox = checkbox(analyticsY, "enableGoogleAnalytics", &SettingsScene::onAnalyticsPressed,
                                   analyticsCheckboxName);
}

// The helper puts two pictures on one spot and hands them back through its last two reference
// parameters, straight into the members. Names, handlers and members are all passed enabled first,
// disabled second; swapping one of them would tie a picture to the opposite state.
void SettingsScene::buildSignInGroup(engine::Group* group, float centerX, float centerY) {
    auto pair = [&](const std::string& file, float x, float y, const char* enabledName,
                    const char* disabledName, void (SettingsScene::*onEnabled)(),
                    void (SettingsScene::*onDisabled)(), std::shared_ptr<engine::Image>& enabled,
                    std::shared_ptr<engine::Image>& disabled) {
        // "button_gpgs" becomes "button_gpgs.png" and "button_gpgs_disabled.png", so a new pair
        // needs both files in the image folder.
        enabled = button(group, file + ".png", x, y, enabledName);
        disabled = button(group, file + "_disabled.png", x, y, disabledName);
        enabled->addTapListener(consumeTap(engine::weakBind(this, onEnabled)));
        disabled->addTapListener(consumeTap(engine::weakBind(this, onDisabled)));
    };

    // The enabled picture stands for being signed in, so a tap on it signs out; the disabled one
    // signs in.
    pair("button_gpgs", centerX, centerY + lowerRowOffsetY, signOutButtonName, signInButtonName,
         &SettingsScene::onSignOutTapped, &SettingsScene::onSignInTapped, m_signOut, m_signIn);
    // While signed out the leaderboard and achievements only click: the sign-in button beside them signs in.
    pair("button_leaderboard", centerX + gamesColumnOffsetX, centerY + upperRowOffsetY, leaderboardButtonName,
         leaderboardDisabledButtonName, &SettingsScene::onLeaderboardTapped,
         &SettingsScene::onGamesButtonTappedSignedOut, m_leaderboard, m_leaderboardDisabled);
    pair("button_achievement", centerX + gamesColumnOffsetX, centerY + lowerRowOffsetY,
         achievementsButtonName, achievementsDisabledButtonName, &SettingsScene::onAchievementsTapped,
         &SettingsScene::onGamesButtonTappedSignedOut, m_achievements, m_achievementsDisabled);
}

// Called with more than one phase; acting on `did` alone logs the screen name once per showing.
// The boxes got their state in create() already, and setting it again takes up a change stored
// since then.
void SettingsScene::show(engine::SceneEvent& event) {
    if (event.phase != engine::ScenePhase::did) return;
    analytics::logScreenName("Settings");
    m_tutorialCheckbox->setState(settingOn("firstTimeUseTutorial"));
    m_analyticsCheckbox->setState(settingOn("enableGoogleAnalytics"));
}

// Changes visibility only, so repeating it with the same value does no harm. It runs at creation,
// after a sign-out and with the answer to a sign-in; a connection that ends in another way leaves
// the pictures as they are.
void SettingsScene::setSignedInLook(bool signedIn) {
    for (auto* enabled : {m_signOut.get(), m_leaderboard.get(), m_achievements.get()})
        enabled->setVisible(signedIn);
    for (auto* disabled : {m_signIn.get(), m_leaderboardDisabled.get(), m_achievementsDisabled.get()})
        disabled->setVisible(!signedIn);
}

void SettingsScene::guardBackdrop() {
    m_backdropTapEnabled = false;
    // Each press has its own timer: the first to fire lets the backdrop close the overlay again.
    engine::timers().performWithDelay(backdropGuardTime, [self = weak_from_this()] {
        if (auto scene = self.lock()) scene->m_backdropTapEnabled = true;
    });
}

// Also receives the taps that pass through the window, the labels and the policy link. A tap
// during the guard time is dropped, not carried out later.
void SettingsScene::onBackdropTapped() {
    if (m_backdropTapEnabled) engine::scenes().hideOverlay(engine::SceneEffect::fade, closeFadeTime);
}

// The checkboxes go by the stored setting before the press, not by the state they now show. The event
// is logged before the setting is saved, so switching analytics off still sends it.
void SettingsScene::onTutorialPressed() {
    playButtonSound();
    // Read before saving, because both the logged label and the new value derive from it: on logs
    // "Do not show" and stores false, off or unset logs "Show" and stores true.
    const bool wasOn = settingOn("firstTimeUseTutorial");
    analytics::logEvent("userAction", "Show tutorial checkmark pressed", wasOn ? "Do not show" : "Show");
    storage::saveFirstTimeUseTutorial(!wasOn);
    guardBackdrop();
}

void SettingsScene::onAnalyticsPressed() {
    playButtonSound();
    // An unset setting counts as off here and in the box's initial state, so the first press then
    // logs "Activated" and stores true, in step with the box.
    const bool wasOn = settingOn("enableGoogleAnalytics");
    analytics::logEvent("userAction", "Analytics checkmark pressed", wasOn ? "Deactivated" : "Activated");
    storage::saveGoogleAnalyticsEnabled(!wasOn);
    guardBackdrop();
}

void SettingsScene::onMailTapped() {
    if (settingOn("enableGoogleAnalytics"))
        analytics::logEvent("userAction", "Feedback button pressed", "Send Mail");
    playButtonSound();
    engine::Device& device = engine::device();
    // The version in the subject comes from the game configuration, the one in the body from the
    // device, so a mail can show two different values.
    device.openMail({.to = gameConfig().contactMail,
                     .subject = "Feedback Quillbery V" + gameConfig().versionNumber,
                     .body = "App version: " + device.appVersion() + ", Model: " + device.model() +
                             ", Platform: " + device.platformName()});
}

// logout() reports no result, so the pictures switch at once instead of waiting for an answer.
void SettingsScene::onSignOutTapped() {
    playButtonSound();
    gpgs::logout();
    setSignedInLook(false);
}

// The pictures stay unchanged until the service answers: true brings up the enabled ones, false
// keeps the signed-out look. The request is not marked automatic, so the service may show its
// sign-in screen.
void SettingsScene::onSignInTapped() {
    playButtonSound();
    // The answer may come after the overlay has closed; the discarded scene then no longer listens.
    gpgs::login(engine::weakBind(this, &SettingsScene::setSignedInLook));
}

void SettingsScene::onLeaderboardTapped() {
    playButtonSound();
    gpgs::showLeaderboard(gameConfig().leaderboardId);
    // The request functions do not check the connection themselves, and the enabled picture can
    // outlast it, so it is asked here. `steps` keeps its default, and each tap while connected
    // adds 1.
    if (gpgs::isConnected())
        gpgs::incrementAchievement({.achievementId = gpgs::getAchievementId("Competitor")});
}

void SettingsScene::onAchievementsTapped() {
    playButtonSound();
    gpgs::showAchievements();
}

void SettingsScene::onGamesButtonTappedSignedOut() {
    playButtonSound();
}

// The scene must be owned by a shared pointer: otherwise weak_from_this() in guardBackdrop() would
// be empty, and the first checkbox press would block the backdrop for good.
void registerScene() {
    engine::scenes().registerScene(sceneName, [] { return std::make_shared<SettingsScene>(); });
}

} // namespace settings
