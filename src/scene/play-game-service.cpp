/*
 * Wraps the engine's games service for the game: it looks up achievement ids in the configuration,
 * sends requests and prints their results. init hands over the achievement list and the screen
 * look, then starts the service; once that succeeds, it logs in again if the stored `gpgsLogin`
 * flag says the player was logged in. login and logout keep that flag up to date, which links one
 * run of the game to the next. The achievement, score and display calls report their outcome to
 * the console only, through listeners built by two helpers.
 */
#include "scene/play-game-service.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/games-service-screen.hpp"
#include "engine/games-service.hpp"
#include "scene/games-service-look.hpp"
#include "scene/storage-manager.hpp"

#include <stdexcept>

namespace gpgs {

namespace {

// Compared with the event's phase as text; login treats this phase as the one that settles a
// login.
constexpr const char* loggedInPhase = "logged in";

// Gives an empty string when the configuration holds no object of ids, lacks the name or has
// something other than a string there. A number is not converted: it counts as no id.
std::string idOf(std::string_view name) {
    const engine::Record& ids = gameConfig().achievementIds;
    if (!ids.is_object()) return {};
    auto it = ids.find(std::string(name));
    return it != ids.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The three lines of a failed result: the failure and, after their texts, the message and the code.
void printFailure(const std::string& failure, const std::string& context,
                  const engine::GamesServiceEvent& event) {
    engine::print(failure);
    engine::print(context, " error message: ", event.errorMessage);
    engine::print(context, " error code: ", event.errorCode);
}

// Prints the result of an achievement request: `failed` and `succeeded` start the lines that the
// achievement id follows, `context` the message and code lines.
engine::GamesServiceListener achievementListener(std::string failed, std::string context,
                                                 std::string succeeded) {
    // The texts are moved into the listener, which therefore does not depend on this call's
    // arguments when the result arrives. The id is appended directly, so `failed` needs its
    // trailing space: "Failed unlocking achievement " and id "a1" give "Failed unlocking
    // achievement a1".
    return [failed = std::move(failed), context = std::move(context),
            succeeded = std::move(succeeded)](const engine::GamesServiceEvent& event) {
        if (event.isError)
            printFailure(failed + event.achievementId, context, event);
        else
            engine::print(succeeded, event.achievementId);
    };
}

// The counterpart for requests without an achievement id: the texts are printed as they are and
// need no trailing space.
engine::GamesServiceListener resultListener(std::string failed, std::string context, std::string succeeded) {
    return [failed = std::move(failed), context = std::move(context),
            succeeded = std::move(succeeded)](const engine::GamesServiceEvent& event) {
        if (event.isError)
            printFailure(failed, context, event);
        else
            engine::print(succeeded);
    };
}

} // namespace

// Follows the order of achievementNames, with one entry per name. A name without a configured id
// stays in the list with an empty id.
std::vector<Achievement> achievements() {
    std::vector<Achievement> list;
    list.reserve(achievementNames.size());
    for (std::string_view name : achievementNames)
        list.push_back({std::string(name), idOf(name)});
    return list;
}

// The name must match a listed one exactly, upper and lower case included. Nothing is returned
// only for an unlisted name; a listed name without a configured id gives an empty string, so
// callers that need a real id must test for both.
std::optional<std::string> getAchievementId(std::string_view name) {
    for (std::string_view listed : achievementNames) {
        if (listed != name) continue;
        std::string id = idOf(listed);
        engine::print("Found ID [", id, "] for achievement [", listed, "]");
        return id;
    }
    return std::nullopt;
}

void init() {
    // What the service's console holds for the game, and the look of its screens in the stand-in.
    std::vector<engine::GamesServiceAchievementEntry> listed;
    // The loop keeps the temporary list alive until it ends, so the strings can be moved out of
    // it. Mind the order: an entry takes the id first, while an Achievement is built with the name
    // first.
    for (Achievement& achievement : achievements())
        listed.push_back({std::move(achievement.id), std::move(achievement.name)});
    engine::gamesService().setAchievementList(std::move(listed));
    engine::gamesServiceScreen().setLook(screenLook());
    engine::gamesService().init([](const engine::GamesServiceEvent& event) {
        engine::print("GPGS init: ", event.name);
        if (event.isError) {
            engine::print("GPGS init error message: ", event.errorMessage);
            engine::print("GPGS init error code: ", event.errorCode);
            return;
        }
        engine::print("GPGS init succeeded");
        // A flag that was never stored counts as false, so the first start does not log in by
        // itself.
        if (!settingFlag("gpgsLogin").value_or(false)) return;
        engine::print("GPGS: User was logged in before --> Trigger auto login");
        // Asked for only after the service reported a successful start; the error branch above
        // returns before it.
        login([](bool signedIn) { engine::print(signedIn ? "GPGS login success" : "GPGS login failed"); },
              true);
    });
}

bool isConnected() {
    return engine::gamesService().isConnected();
}

void login(std::function<void(bool signedIn)> callback, bool automatic) {
    // Checked before the request goes out, so a missing callback fails here at the caller and not
    // later inside the listener.
    if (!callback) throw std::invalid_argument("No callback function listed");
    engine::gamesService().login(
        [callback = std::move(callback)](const engine::GamesServiceEvent& event) {
            // The callback runs only for events of this phase, with or without an error. Events of
            // other phases leave both the callback and the stored flag alone; their errors are
            // just printed.
            const bool loggedIn = event.phase == loggedInPhase;
            if (event.isError) {
                engine::print("GPGS login error message: ", event.errorMessage);
                engine::print("GPGS login error code: ", event.errorCode);
                if (!loggedIn) return;
                // Saved before the callback, which can therefore rely on the new value. With false
                // stored, the next init skips the automatic login; after a success the same step
                // stores true and the next init tries again.
                storage::saveGpgsLogin(false);
                callback(false);
            } else if (loggedIn) {
                engine::print("Successfully logged in to Google");
                storage::saveGpgsLogin(true);
                callback(true);
            }
        },
        !automatic);
}

void logout() {
    // Without a connection the stored flag is left as it is, so a login remembered from an earlier
    // run survives this call.
    if (!isConnected()) {
        engine::print("GPGS cannot logout if not connected");
        return;
    }
    engine::print("GPGS logout");
    // Forgets the login, so that the next init does not sign the player in again after a
    // deliberate logout.
    storage::saveGpgsLogin(false);
    engine::gamesService().logout();
}

// A request without an id is still sent, with an empty id, and the listener prints whatever the
// service reports. `steps` is not read here; the increment and set-step calls pass it on
// unchanged.
void unlockAchievement(const AchievementRequest& request) {
    engine::gamesService().unlockAchievement(request.achievementId.value_or(""),
                                             achievementListener("Failed unlocking achievement ",
                                                                 "GPGS failed unlocking achievement",
                                                                 "Successfully unlocked achievement "));
}

void incrementAchievement(const AchievementRequest& request) {
    engine::gamesService().incrementAchievement(request.achievementId.value_or(""), request.steps,
                                                achievementListener("Failed incrementing achievement ",
                                                                    "GPGS failed incrementing achievement",
                                                                    "Successfully incremented achievement "));
}

void setStepAchievement(const AchievementRequest& request) {
    engine::gamesService().setSteps(request.achievementId.value_or(""), request.steps,
                                    achievementListener("Failed setting step for achievement ",
                                                        "GPGS failed setting step for achievement",
                                                        "Successfully set step for achievement "));
}

// The outcome goes to the console only: a caller is not told whether the score arrived, and
// nothing here repeats a failed submission.
void submitScore(const std::string& leaderboardId, std::int64_t score) {
    engine::gamesService().submitScore(leaderboardId, score,
                                       resultListener("Failed submitting score to leaderboards",
                                                      "GPGS submitting score to leaderboards",
                                                      "Successfully submitted score to leaderboards"));
}

void showLeaderboard(const std::string& leaderboardId) {
    engine::print("GPGS show leaderboard");
    engine::gamesService().showLeaderboard(leaderboardId, resultListener("Failed showing leaderboards",
                                                                         "GPGS showing leaderboards",
                                                                         "Successfully showed leaderboards"));
}

void showAchievements() {
    engine::print("GPGS show achievements");
    engine::gamesService().showAchievements(resultListener(
        "Failed showing achievements", "GPGS showing achievements", "Successfully showed achievements"));
}

} // namespace gpgs
