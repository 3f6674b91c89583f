#pragma once

#include "engine/checkbox.hpp"
#include "engine/display.hpp"
#include "engine/scene.hpp"
#include "scene/menu/menu.hpp"
#include "scene/navigation.hpp"

#include <memory>

namespace settings {

inline constexpr const char* sceneName = navigation::settingsScene;

// myName of the overlay's objects, for tests and screenshots that look them up. The sound and music
// switches carry the button factory's names.
inline constexpr const char* backdropName = "backdrop";
inline constexpr const char* windowName = "window";
inline constexpr const char* titleName = "title";
inline constexpr const char* tutorialLabelName = "tutorialLabel";
inline constexpr const char* tutorialCheckboxName = "tutorialCheckbox";
inline constexpr const char* analyticsLabelName = "analyticsLabel";
inline constexpr const char* analyticsCheckboxName = "analyticsCheckbox";
inline constexpr const char* mailButtonName = "mailButton";
inline constexpr const char* signOutButtonName = "signOutButton"; // enabled sign-in picture
inline constexpr const char* signInButtonName = "signInButton";   // disabled sign-in picture
inline constexpr const char* leaderboardButtonName = "leaderboardButton";
inline constexpr const char* leaderboardDisabledButtonName = "leaderboardDisabledButton";
inline constexpr const char* achievementsButtonName = "achievementsButton";
inline constexpr const char* achievementsDisabledButtonName = "achievementsDisabledButton";
inline constexpr const char* policyLinkName = "policyLink";

// How long a checkbox press keeps the backdrop from closing the overlay, in ms: the tap that ends the
// press reaches the backdrop too.
inline constexpr double backdropGuardTime = 100;

// The settings over the menu: the tutorial and analytics checkboxes, the sound and music switches, the
// game-services sign-in with its leaderboard and achievements, the feedback mail and the privacy-policy
// link, on one window. Every choice is stored at once. A tap that reaches the backdrop closes it.
//
// Opened by the menu as a modal overlay with the parameter menu::onMuteParam (a menu::MuteCallback),
// which the music switch calls after `musicOn` was stored; without it the switch only stores. Built
// anew at every opening from the current settings and sign-in state.
class SettingsScene final : public engine::Scene, public std::enable_shared_from_this<SettingsScene> {
public:
    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;

private:
    void buildCheckboxes(engine::Group* group, float centerX, float centerY);
    void buildSignInGroup(engine::Group* group, float centerX, float centerY);
    // Signed in: the three enabled pictures show, the disabled ones hide; signed out the reverse.
    void setSignedInLook(bool signedIn);
    void guardBackdrop();

    void onBackdropTapped();
    void onTutorialPressed();
    void onAnalyticsPressed();
    void onMailTapped();
    void onSignOutTapped();
    void onSignInTapped();
    void onLeaderboardTapped();
    void onAchievementsTapped();
    // The disabled leaderboard and achievements pictures.
    void onGamesButtonTappedSignedOut();

    bool m_backdropTapEnabled = false;
    std::shared_ptr<engine::Checkbox> m_tutorialCheckbox, m_analyticsCheckbox;
    // Each pair: the enabled picture first, then the disabled one.
    std::shared_ptr<engine::Image> m_signOut, m_signIn;
    std::shared_ptr<engine::Image> m_leaderboard, m_leaderboardDisabled;
    std::shared_ptr<engine::Image> m_achievements, m_achievementsDisabled;
};

// Registers "scene/settings/settings".
void registerScene();

} // namespace settings
