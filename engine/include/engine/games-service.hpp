#pragma once

#include "engine/deferred-call.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RecordStore;

enum class GamesOperation {
    any, // failNext: whatever is asked next
    init,
    login,
    unlockAchievement,
    incrementAchievement,
    setSteps,
    submitScore,
    showLeaderboard,
    showAchievements,
};

struct GamesServiceEvent {
    std::string name{};  // the request: "init", "login", "unlockAchievement", "incrementAchievement",
                         // "setSteps", "submitScore", "showLeaderboard", "showAchievements"
    std::string phase{}; // sign-in: "signing in", then "logged in"
    bool isError = false;
    std::string errorMessage{};
    int errorCode = 0;
    std::string achievementId{};
    std::string leaderboardId{};
    std::int64_t score = 0;
    int steps = 0;
};

using GamesServiceListener = std::function<void(const GamesServiceEvent&)>;

struct GamesServiceFailure {
    std::string message = "Simulated failure";
    int code = 8;
    std::string phase = "logged in"; // sign-in only: the phase that reports the error
};

// Error code of requests that need a signed-in player.
inline constexpr int signInRequiredCode = 4;

// An achievement as the game has it with the service: the service's id and the name shown to players.
struct GamesServiceAchievementEntry {
    std::string id;
    std::string name;
};

// What one of the service's own screens shows: the service's state when the screen opens.
struct GamesServiceView {
    enum class Kind { leaderboard, achievements };
    struct Achievement {
        std::string name;
        bool unlocked = false;
        int steps = 0;
    };
    Kind kind = Kind::leaderboard;
    std::string leaderboardId;             // leaderboard: the one shown
    std::vector<std::int64_t> scores;      // leaderboard: the scores submitted on this machine, best first
    std::vector<Achievement> achievements; // achievements: in the service's order
};

// Draws one of the service's screens until the player closes it, then calls `closed`.
using GamesServiceScreenHost =
    std::function<void(const GamesServiceView& view, std::function<void()> closed)>;

// Stand-in for the games service. Every request answers on a later frame through its listener; the
// service's side of a request (sign-in, unlocks, steps, scores, its screens) takes effect when it
// answers. Achievements and scores persist in the writable folder; being signed in lasts for one run.
// A show request that succeeds opens the service's screen through the screen host, if there is one;
// the screen stays the shown one until the host reports it closed.
class GamesService {
public:
    static constexpr std::string_view stateRecordName = "games-service.json";
    // Each leaderboard keeps this many of the best scores submitted to it.
    static constexpr std::size_t leaderboardLength = 10;

    // Reads the stored state. Both arguments must outlive the service.
    GamesService(RecordStore& store, DeferredCall defer);
    ~GamesService();
    GamesService(const GamesService&) = delete;
    GamesService& operator=(const GamesService&) = delete;

    void init(GamesServiceListener listener);
    // Two events: "signing in" on the next frame, "logged in" on the one after. A sign-in that is not
    // user-initiated would show no sign-in screen; the stand-in treats both alike.
    void login(GamesServiceListener listener, bool userInitiated = true);
    // Signs out at once; nothing answers.
    void logout();
    bool isConnected() const { return m_connected; }

    // These fail with signInRequiredCode while signed out. Listeners may be empty.
    void unlockAchievement(std::string achievementId, GamesServiceListener listener = {});
    void incrementAchievement(std::string achievementId, int steps, GamesServiceListener listener = {});
    void setSteps(std::string achievementId, int steps, GamesServiceListener listener = {});
    void submitScore(std::string leaderboardId, std::int64_t score, GamesServiceListener listener = {});
    void showLeaderboard(std::string leaderboardId, GamesServiceListener listener = {});
    void showAchievements(GamesServiceListener listener = {});

    // Tests: the next request of that kind (of any kind with `any`) answers with an error. Several
    // failures queue up in order.
    void failNext(GamesOperation operation, GamesServiceFailure failure = {});

    // Requests made so far in this run.
    int requestCount(GamesOperation operation = GamesOperation::any) const;
    bool isAchievementUnlocked(const std::string& achievementId) const;
    int achievementSteps(const std::string& achievementId) const;
    std::optional<std::int64_t> bestScore(const std::string& leaderboardId) const;
    // The scores submitted to the leaderboard, best first: its leaderboardLength best ones.
    std::vector<std::int64_t> scores(const std::string& leaderboardId) const;
    // What the service's own screen shows now: "leaderboard <id>", "achievements", or empty.
    const std::string& shownScreen() const { return m_shownScreen; }

    // The game's achievements in its order, as the service's console holds them: the achievements
    // screen lists these by name. Until they are given it lists those its state holds, by id.
    void setAchievementList(std::vector<GamesServiceAchievementEntry> achievements);
    // Where the screens are drawn; without a host they are only recorded in shownScreen.
    void setScreenHost(GamesServiceScreenHost host) { m_screenHost = std::move(host); }

private:
    struct Achievement {
        int steps = 0;
        bool unlocked = false;
    };
    struct Pending {
        GamesOperation operation;
        GamesServiceFailure failure;
    };

    std::optional<GamesServiceFailure> takeFailure(GamesOperation operation);
    // Counts the request and answers it on the next frame: `apply` runs then, on the service, and
    // fills the event unless the request failed or needs a sign-in that is missing.
    void request(GamesOperation operation, GamesServiceEvent event, GamesServiceListener listener,
                 bool needsSignIn, std::function<void(GamesServiceEvent&)> apply);
    void later(std::function<void()> fn);
    void save() const;
    void showScreen(std::string shown, GamesServiceView view);
    GamesServiceView achievementsView() const;

    RecordStore& m_store;
    DeferredCall m_defer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_connected = false;
    std::string m_shownScreen;
    std::map<std::string, Achievement> m_achievements;
    std::map<std::string, std::int64_t> m_bestScores;
    std::map<std::string, std::vector<std::int64_t>> m_scores; // best first
    std::vector<GamesServiceAchievementEntry> m_achievementList;
    GamesServiceScreenHost m_screenHost;
    int m_screensOpened = 0;
    std::vector<Pending> m_failures;
    std::map<GamesOperation, int> m_requests;
};

GamesService& gamesService();

} // namespace engine
