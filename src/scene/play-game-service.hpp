#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's one way to the games service: sign-in and sign-out, the connection state, the sixteen
// achievements by display name, the one leaderboard and the service's achievements screen.
//
// Every request goes out at once and is answered on a later frame; the answer is printed. Only sign-in
// answers change anything in the game: they keep the setting `gpgsLogin` in step, storing it at each
// change. The client checks nothing before sending: callers that report achievements or scores ask
// isConnected() first.
namespace gpgs {

// The achievements' display names, in the game's order.
inline constexpr std::array<std::string_view, 16> achievementNames{
    "Supermarket Cashier",
    "Great Supermarket Cashier",
    "Ultimate Supermarket Cashier",
    "Scan Fight",
    "Scan Blitz",
    "Scan Frenzy",
    "Scan Rampage",
    "Scan Annihilation",
    "Wake Up",
    "Come on...",
    "The bomb has been fused!",
    "Be curious!",
    "Stop that noise!",
    "Competitor",
    "Barcode Master",
    "Addicted",
};

struct Achievement {
    std::string name;
    std::string id; // the service's identifier, a deployment setting; empty when the deployment has none
};

// The sixteen achievements in the order of achievementNames, with the ids of the game configuration.
std::vector<Achievement> achievements();

// The id of the achievement named exactly `name`, after printing "Found ID [<id>] for achievement
// [<name>]"; nothing, and nothing printed, for a name that is not listed.
std::optional<std::string> getAchievementId(std::string_view name);

// Start-up step: gives the service the achievements list and the look of its screens, asks it to
// initialise and returns at once. When the service reports success
// and `gpgsLogin` is set, signs in again without a sign-in screen; the sign-in may end after the menu
// is shown.
void init();

// Whether the player is signed in now, asked of the service at each call.
bool isConnected();

// Sends one sign-in request. `callback` (required: std::invalid_argument "No callback function listed"
// otherwise, and nothing is sent) is called with true when the service reports the player signed in and
// with false when it reports the sign-in failed at its "logged in" phase; other answers call nothing.
// `automatic` asks for a sign-in without the service's sign-in screen (the start-up's sign-in); a
// player's tap leaves it false.
void login(std::function<void(bool signedIn)> callback, bool automatic = false);

// While signed in: clears and stores `gpgsLogin`, then signs out. Otherwise only prints a line.
void logout();

struct AchievementRequest {
    std::optional<std::string> achievementId; // as getAchievementId gives it; when absent, sent as ""
    int steps = 1;                            // increment and set-step requests only
};

void unlockAchievement(const AchievementRequest& request);
void incrementAchievement(const AchievementRequest& request);
void setStepAchievement(const AchievementRequest& request);
void submitScore(const std::string& leaderboardId, std::int64_t score);
void showLeaderboard(const std::string& leaderboardId);
void showAchievements();

} // namespace gpgs
