/*
 * Writes tracked calls as one-line JSON objects to a log in the record store's folder and keeps
 * the latest of them in memory. append tries the file first and keeps the line whatever came of
 * it, so m_sent and m_sentCount also cover lines the log lost.
 */
#include "engine/analytics.hpp"

#include "engine/file.hpp"
#include "engine/record-store.hpp"

namespace engine {

AnalyticsTracker::AnalyticsTracker(const RecordStore& store) : m_store(store) {}

std::filesystem::path AnalyticsTracker::logPath() const {
    return m_store.path(logName);
}

void AnalyticsTracker::init(const std::string& appName, std::string_view trackingKey) {
    m_initialized = true;
    // Only whether a key was given is logged, so the key itself stays out of the file.
    append({{"type", "init"}, {"appName", appName}, {"trackingKey", trackingKey.empty() ? "none" : "given"}});
}

void AnalyticsTracker::logEvent(const std::string& category, const std::string& action,
                                const std::string& label) {
    append({{"type", "event"}, {"category", category}, {"action", action}, {"label", label}});
}

void AnalyticsTracker::logScreenName(const std::string& name) {
    append({{"type", "screen"}, {"name", name}});
}

void AnalyticsTracker::append(Record line) {
    // Replacing broken UTF-8 keeps dump from throwing on it.
    writeToLog(line.dump(-1, ' ', false, Record::error_handler_t::replace) + '\n');
    m_sent.push_back(std::move(line));
    if (m_sent.size() > keptLines) m_sent.pop_front();
    ++m_sentCount;
}

void AnalyticsTracker::writeToLog(const std::string& text) {
    // A log that cannot be written loses the line; the caller is never told.
    std::error_code error;
    std::filesystem::create_directories(m_store.folder(), error);
    const std::filesystem::path log = logPath();
    const AppendOutcome outcome = appendLine(log, text);
    if (outcome.cutTornLine) reportFileProblem("Analytics log", log, "ended in a torn line", "Cut off");
    // A lasting problem is reported once; an outcome without one empties m_logProblem, so a later
    // failure is reported again.
    if (outcome.problem == m_logProblem) return;
    m_logProblem = outcome.problem;
    if (!outcome.problem.empty())
        reportFileProblem("Analytics log", log, outcome.problem, "Events are not kept");
}

} // namespace engine
