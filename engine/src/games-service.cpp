/*
 * Keeps achievements and leaderboard scores in a record store and offers them through calls that
 * answer later. Most operations pass through one path: the call is counted and takes a prepared
 * failure at once, then a deferred step checks for failure and sign-in, applies the change, saves
 * it and tells the listener. Login has its own path because it answers in phases. Screens are
 * handed as finished views to a host, which reports their closing. Deferred answers and closing
 * reports hold a weak pointer to a token of the service, so they do nothing once it is gone.
 */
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
    // A value out of range becomes 0 rather than the nearest limit: 3000000000 is read as 0 steps,
    // not as INT_MAX.
    return steps >= 0 && steps <= INT_MAX ? static_cast<int>(steps) : 0;
}

// An increment that stops at the ends of the range instead of overflowing.
int addSteps(int steps, int more) {
    // The sum is made in 64 bits, where two ints cannot overflow: INT_MAX + 5 stays INT_MAX, and 3
    // - 5 gives 0.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{steps} + more, 0, INT_MAX));
}

// Puts a score among a leaderboard's best, after those equal to it; false when it is not among them.
bool addScore(std::vector<std::int64_t>& best, std::int64_t score) {
    // Needs the list sorted from highest to lowest. For 70 in 90, 70, 70, 50 it finds the 50, so
    // the new score goes in before it as the fourth.
    const auto at = std::upper_bound(best.begin(), best.end(), score, std::greater<>());
    if (at == best.end() && best.size() >= GamesService::leaderboardLength) return false;
    best.insert(at, score);
    // One score was added to a list within the limit, so dropping the last one restores it.
    if (best.size() > GamesService::leaderboardLength) best.pop_back();
    return true;
}

} // namespace

// Restores what save() wrote. Parts that are absent or of the wrong type are skipped one by one,
// so one bad entry does not cost the others.
GamesService::GamesService(RecordStore& store, DeferredCall defer)
    : m_store(store), m_defer(std::move(defer)) {
    std::optional<Record> state = m_store.read(stateRecordName);
    if (!state) return;
    if (auto achievements = state->find("achievements");
        achievements != state->end() && achievements->is_object()) {
        for (const auto& [id, entry] : achievements->items()) {
            if (!entry.is_object()) continue;
            // The entry is made before its fields are read, so an id with neither field is still
            // known, with the default values.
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
    if (auto boards = state->find("scores"); boards != state->end() && boards->is_object()) {
        for (const auto& [id, scores] : boards->items()) {
            if (!scores.is_array()) continue;
            std::vector<std::int64_t>& best = m_scores[id];
            // Adding one by one sorts and shortens the stored list, whatever its order and length.
            for (const Record& score : scores)
                if (score.is_number_integer()) addScore(best, score.get<std::int64_t>());
        }
    }
    // A state from before the service kept its scores lists only the best one.
    for (const auto& [id, score] : m_bestScores)
        if (m_scores[id].empty()) m_scores[id].push_back(score);
}

// Destroying m_alive is what makes the weak pointers in queued answers expire.
GamesService::~GamesService() = default;

// Writes the whole state each time, with empty objects for empty parts. The key names must stay
// the same as those the constructor looks for.
void GamesService::save() const {
    Record state = {
        {"achievements", Record::object()}, {"bestScores", Record::object()}, {"scores", Record::object()}};
    for (const auto& [id, achievement] : m_achievements) {
        state["achievements"][id] = {{"steps", achievement.steps}, {"unlocked", achievement.unlocked}};
    }
    for (const auto& [id, score] : m_bestScores)
        state["bestScores"][id] = score;
    for (const auto& [id, scores] : m_scores)
        state["scores"][id] = scores;
    m_store.write(stateRecordName, state);
}

void GamesService::later(std::function<void()> fn) {
    // Answers still queued when the service is gone are dropped.
    std::weak_ptr<bool> alive = m_alive;
    // The functions passed here capture the service itself, so they may only run after this check.
    m_defer([alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

// Failures wait in order and each is used once, by the first later request it matches.
void GamesService::failNext(GamesOperation operation, GamesServiceFailure failure) {
    m_failures.push_back({operation, std::move(failure)});
}

std::optional<GamesServiceFailure> GamesService::takeFailure(GamesOperation operation) {
    // The oldest match wins, not simply the oldest entry: with login and then any queued, a
    // submitScore takes the second and leaves the first for a login.
    auto match = std::find_if(m_failures.begin(), m_failures.end(), [&](const Pending& pending) {
        return pending.operation == operation || pending.operation == GamesOperation::any;
    });
    if (match == m_failures.end()) return std::nullopt;
    // Moved out before the erase, which destroys the entry.
    GamesServiceFailure failure = std::move(match->failure);
    m_failures.erase(match);
    return failure;
}

int GamesService::requestCount(GamesOperation operation) const {
    // Asking for any gives the sum over all kinds. Requests count from the moment they are made,
    // including those that fail or are not answered yet.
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
    // Taken at the call and not at the answer, so failures go to requests in the order these were
    // made.
    std::optional<GamesServiceFailure> failure = takeFailure(operation);
    later([this, event = std::move(event), listener = std::move(listener), needsSignIn,
           apply = std::move(apply), failure = std::move(failure)]() mutable {
        // A prepared failure comes before the sign-in check, and either one skips apply, so a
        // failed request changes nothing in the stored state.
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
        // Called after apply, so a listener that asks the service already sees the new state.
        if (listener) listener(event);
    });
}

void GamesService::init(GamesServiceListener listener) {
    // Needs no sign-in and has nothing to apply; it only answers.
    request(GamesOperation::init, {.name = "init"}, std::move(listener), false, {});
}

void GamesService::login(GamesServiceListener listener, bool /*userInitiated*/) {
    ++m_requests[GamesOperation::login];
    std::optional<GamesServiceFailure> failure = takeFailure(GamesOperation::login);
    // Holds a copy of the listener, as a login may answer twice.
    auto answer = [listener](std::string phase, const std::optional<GamesServiceFailure>& error) {
        GamesServiceEvent event{.name = "login", .phase = std::move(phase)};
        if (error) {
            event.isError = true;
            event.errorMessage = error->message;
            event.errorCode = error->code;
        }
        if (listener) listener(event);
    };
    // A failure meant for an earlier phase is the only answer, without "signing in" before it. One
    // for "logged in" takes the longer way below and replaces the success at its end.
    if (failure && failure->phase != "logged in") {
        later([answer, failure] { answer(failure->phase, failure); });
        return;
    }
    later([this, answer, failure] {
        answer("signing in", std::nullopt);
        // Queued from inside the first step, so the second phase cannot overtake the first.
        later([this, answer, failure] {
            // Set before the answer, so the listener finds the player signed in. A failed login
            // leaves the flag as it was, even if it was already true.
            if (!failure) m_connected = true;
            answer("logged in", failure);
        });
    });
}

// Works at once instead of being deferred, and is not counted as a request. Achievements and
// scores stay.
void GamesService::logout() {
    m_connected = false;
    m_shownScreen.clear();
}

void GamesService::unlockAchievement(std::string achievementId, GamesServiceListener listener) {
    request(GamesOperation::unlockAchievement, {.name = "unlockAchievement", .achievementId = achievementId},
            std::move(listener), true, [this, achievementId](GamesServiceEvent&) {
                // Creates the entry for an id not seen before; steps already counted are kept.
                m_achievements[achievementId].unlocked = true;
                save();
            });
}

void GamesService::incrementAchievement(std::string achievementId, int steps, GamesServiceListener listener) {
    request(GamesOperation::incrementAchievement,
            {.name = "incrementAchievement", .achievementId = achievementId, .steps = steps},
            std::move(listener), true, [this, achievementId, steps](GamesServiceEvent&) {
                // The count is read when the answer is due, so several increments queued together
                // add up. The event reports the increment, not the new total.
                int& stored = m_achievements[achievementId].steps;
                stored = addSteps(stored, steps);
                save();
            });
}

void GamesService::setSteps(std::string achievementId, int steps, GamesServiceListener listener) {
    request(GamesOperation::setSteps, {.name = "setSteps", .achievementId = achievementId, .steps = steps},
            std::move(listener), true, [this, achievementId, steps](GamesServiceEvent&) {
                // Replaces the count and may lower it, unlike an increment by a positive number;
                // negative values become 0.
                m_achievements[achievementId].steps = std::max(0, steps);
                save();
            });
}

void GamesService::submitScore(std::string leaderboardId, std::int64_t score, GamesServiceListener listener) {
    request(GamesOperation::submitScore,
            {.name = "submitScore", .leaderboardId = leaderboardId, .score = score}, std::move(listener),
            true, [this, leaderboardId, score](GamesServiceEvent&) {
                // Leaves an existing best untouched and returns it for comparison.
                auto [entry, added] = m_bestScores.try_emplace(leaderboardId, score);
                // A fresh entry already equals the score, so the comparison alone would miss it;
                // added covers that case.
                const bool better = added || entry->second < score;
                if (better) entry->second = score;
                // addScore must stand first: after a true better, || would skip it and the list
                // would miss the score. With a best of 100, an 80 is not better but may still
                // enter the list and be saved; a score that does neither is not written.
                if (addScore(m_scores[leaderboardId], score) || better) save();
            });
}

void GamesService::showLeaderboard(std::string leaderboardId, GamesServiceListener listener) {
    request(GamesOperation::showLeaderboard, {.name = "showLeaderboard", .leaderboardId = leaderboardId},
            std::move(listener), true, [this, leaderboardId](GamesServiceEvent&) {
                // The scores are collected when the answer is due, so those submitted and answered
                // before it are included.
                showScreen("leaderboard " + leaderboardId, {.kind = GamesServiceView::Kind::leaderboard,
                                                            .leaderboardId = leaderboardId,
                                                            .scores = scores(leaderboardId)});
            });
}

void GamesService::showAchievements(GamesServiceListener listener) {
    request(GamesOperation::showAchievements, {.name = "showAchievements"}, std::move(listener), true,
            [this](GamesServiceEvent&) { showScreen("achievements", achievementsView()); });
}

void GamesService::showScreen(std::string shown, GamesServiceView view) {
    // Recorded even without a host, so the shown screen can be asked for when nothing is drawn.
    m_shownScreen = std::move(shown);
    if (!m_screenHost) return;
    // A screen that a later one replaced reports its closing too late to matter.
    const int opened = ++m_screensOpened;
    std::weak_ptr<bool> alive = m_alive;
    m_screenHost(view, [this, alive, opened] {
        if (alive.lock() && m_screensOpened == opened) m_shownScreen.clear();
    });
}

GamesServiceView GamesService::achievementsView() const {
    GamesServiceView view{.kind = GamesServiceView::Kind::achievements};
    auto shown = [this](const std::string& id, std::string name) {
        auto found = m_achievements.find(id);
        // An achievement without stored progress is shown as locked, with 0 steps.
        const Achievement state = found == m_achievements.end() ? Achievement{} : found->second;
        return GamesServiceView::Achievement{std::move(name), state.unlocked, state.steps};
    };
    // A list that was set decides order, names and selection; stored achievements missing from it
    // are not shown.
    for (const auto& entry : m_achievementList)
        view.achievements.push_back(shown(entry.id, entry.name));
    // Without a list, whatever has stored progress is shown, with its id as the name.
    if (m_achievementList.empty())
        for (const auto& entry : m_achievements)
            view.achievements.push_back(shown(entry.first, entry.first));
    return view;
}

void GamesService::setAchievementList(std::vector<GamesServiceAchievementEntry> achievements) {
    // Replaces the earlier list as a whole. It is not part of the saved state, so it has to be set
    // again for each new service.
    m_achievementList = std::move(achievements);
}

std::vector<std::int64_t> GamesService::scores(const std::string& leaderboardId) const {
    // Looks up with find, so that asking for an unknown leaderboard does not add an entry; the
    // result is a copy, highest score first.
    auto found = m_scores.find(leaderboardId);
    return found == m_scores.end() ? std::vector<std::int64_t>{} : found->second;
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
    // No score is told apart from a score of 0, which a plain number could not do.
    if (found == m_bestScores.end()) return std::nullopt;
    return found->second;
}

} // namespace engine
