#include "engine/games-service.hpp"

#include "engine/record-store.hpp"

#include <algorithm>
#include <climits>

namespace engine {

namespace {

// Steps are counted from 0 to the largest int; a stored value outside that range (or no whole number
// at all) is none.
int stepCount(const Record& stored) {
    if (!stored.is_number_integer()) return 0;
    // Unsigned values past the int64 range wrap to negative ones here, and are refused with them.
    const auto steps = stored.get<std::int64_t>();
    return steps >= 0 && steps <= INT_MAX ? static_cast<int>(steps) : 0;
}

// An increment that stops at the ends of the range instead of overflowing.
int addSteps(int steps, int more) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{steps} + more, 0, INT_MAX));
}

} // namespace

GamesService::GamesService(RecordStore& store, DeferredCall defer)
    : m_store(store), m_defer(std::move(defer)) {
    std::optional<Record> state = m_store.read(stateRecordName);
    if (!state) return;
    if (auto achievements = state->find("achievements");
        achievements != state->end() && achievements->is_object()) {
        for (const auto& [id, entry] : achievements->items()) {
            if (!entry.is_object()) continue;
            Achievement& achievement = m_achievements[id];
            if (auto steps = entry.find("steps"); steps != entry.end()) achievement.steps = stepCount(*steps);
            if (auto unlocked = entry.find("unlocked"); unlocked != entry.end() && unlocked->is_boolean()) {
                achievement.unlocked = unlocked->get<bool>();
            }
        }
    }
    if (auto scores = state->find("bestScores"); scores != state->end() && scores->is_object()) {
        for (const auto& [id, score] : scores->items()) {
            if (score.is_number_integer()) m_bestScores[id] = score.get<std::int64_t>();
        }
    }
}

GamesService::~GamesService() = default;

void GamesService::save() const {
    Record state = {{"achievements", Record::object()}, {"bestScores", Record::object()}};
    for (const auto& [id, achievement] : m_achievements) {
        state["achievements"][id] = {{"steps", achievement.steps}, {"unlocked", achievement.unlocked}};
    }
    for (const auto& [id, score] : m_bestScores)
        state["bestScores"][id] = score;
    m_store.write(stateRecordName, state);
}

void GamesService::later(std::function<void()> fn) {
    // Answers still queued when the service is gone are dropped.
    std::weak_ptr<bool> alive = m_alive;
    m_defer([alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

void GamesService::failNext(GamesOperation operation, GamesServiceFailure failure) {
    m_failures.push_back({operation, std::move(failure)});
}

std::optional<GamesServiceFailure> GamesService::takeFailure(GamesOperation operation) {
    auto match = std::find_if(m_failures.begin(), m_failures.end(), [&](const Pending& pending) {
        return pending.operation == operation || pending.operation == GamesOperation::any;
    });
    if (match == m_failures.end()) return std::nullopt;
    GamesServiceFailure failure = std::move(match->failure);
    m_failures.erase(match);
    return failure;
}

int GamesService::requestCount(GamesOperation operation) const {
    if (operation != GamesOperation::any) {
        auto found = m_requests.find(operation);
        return found == m_requests.end() ? 0 : found->second;
    }
    int total = 0;
    for (const auto& [kind, count] : m_requests)
        total += count;
    return total;
}

void GamesService::request(GamesOperation operation, GamesServiceEvent event, GamesServiceListener listener,
                           bool needsSignIn, std::function<void(GamesServiceEvent&)> apply) {
    ++m_requests[operation];
    std::optional<GamesServiceFailure> failure = takeFailure(operation);
    later([this, event = std::move(event), listener = std::move(listener), needsSignIn,
           apply = std::move(apply), failure = std::move(failure)]() mutable {
        if (failure) {
            event.isError = true;
            event.errorMessage = failure->message;
            event.errorCode = failure->code;
        } else if (needsSignIn && !m_connected) {
            event.isError = true;
            event.errorMessage = "Sign-in required";
            event.errorCode = signInRequiredCode;
        } else if (apply) {
            apply(event);
        }
        if (listener) listener(event);
    });
}

void GamesService::init(GamesServiceListener listener) {
    request(GamesOperation::init, {.name = "init"}, std::move(listener), false, {});
}

void GamesService::login(GamesServiceListener listener, bool /*userInitiated*/) {
    ++m_requests[GamesOperation::login];
    std::optional<GamesServiceFailure> failure = takeFailure(GamesOperation::login);
    auto answer = [listener](std::string phase, const std::optional<GamesServiceFailure>& error) {
        GamesServiceEvent event{.name = "login", .phase = std::move(phase)};
        if (error) {
            event.isError = true;
            event.errorMessage = error->message;
            event.errorCode = error->code;
        }
        if (listener) listener(event);
    };
    if (failure && failure->phase != "logged in") {
        later([answer, failure] { answer(failure->phase, failure); });
        return;
    }
    later([this, answer, failure] {
        answer("signing in", std::nullopt);
        later([this, answer, failure] {
            if (!failure) m_connected = true;
            answer("logged in", failure);
        });
    });
}

void GamesService::logout() {
    m_connected = false;
    m_shownScreen.clear();
}

void GamesService::unlockAchievement(std::string achievementId, GamesServiceListener listener) {
    request(GamesOperation::unlockAchievement, {.name = "unlockAchievement", .achievementId = achievementId},
            std::move(listener), true, [this, achievementId](GamesServiceEvent&) {
                m_achievements[achievementId].unlocked = true;
                save();
            });
}

void GamesService::incrementAchievement(std::string achievementId, int steps, GamesServiceListener listener) {
    request(GamesOperation::incrementAchievement,
            {.name = "incrementAchievement", .achievementId = achievementId, .steps = steps},
            std::move(listener), true, [this, achievementId, steps](GamesServiceEvent&) {
                int& stored = m_achievements[achievementId].steps;
                stored = addSteps(stored, steps);
                save();
            });
}

void GamesService::setSteps(std::string achievementId, int steps, GamesServiceListener listener) {
    request(GamesOperation::setSteps, {.name = "setSteps", .achievementId = achievementId, .steps = steps},
            std::move(listener), true, [this, achievementId, steps](GamesServiceEvent&) {
                m_achievements[achievementId].steps = std::max(0, steps);
                save();
            });
}

void GamesService::submitScore(std::string leaderboardId, std::int64_t score, GamesServiceListener listener) {
    request(GamesOperation::submitScore,
            {.name = "submitScore", .leaderboardId = leaderboardId, .score = score}, std::move(listener),
            true, [this, leaderboardId, score](GamesServiceEvent&) {
                auto [entry, added] = m_bestScores.try_emplace(leaderboardId, score);
                if (!added && entry->second >= score) return;
                entry->second = score;
                save();
            });
}

void GamesService::showLeaderboard(std::string leaderboardId, GamesServiceListener listener) {
    request(GamesOperation::showLeaderboard, {.name = "showLeaderboard", .leaderboardId = leaderboardId},
            std::move(listener), true,
            [this, leaderboardId](GamesServiceEvent&) { m_shownScreen = "leaderboard " + leaderboardId; });
}

void GamesService::showAchievements(GamesServiceListener listener) {
    request(GamesOperation::showAchievements, {.name = "showAchievements"}, std::move(listener), true,
            [this](GamesServiceEvent&) { m_shownScreen = "achievements"; });
}

bool GamesService::isAchievementUnlocked(const std::string& achievementId) const {
    auto found = m_achievements.find(achievementId);
    return found != m_achievements.end() && found->second.unlocked;
}

int GamesService::achievementSteps(const std::string& achievementId) const {
    auto found = m_achievements.find(achievementId);
    return found == m_achievements.end() ? 0 : found->second.steps;
}

std::optional<std::int64_t> GamesService::bestScore(const std::string& leaderboardId) const {
    auto found = m_bestScores.find(leaderboardId);
    if (found == m_bestScores.end()) return std::nullopt;
    return found->second;
}

} // namespace engine
