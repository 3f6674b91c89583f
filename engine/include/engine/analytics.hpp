#pragma once

#include "engine/record.hpp"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class RecordStore;

// Stand-in for the analytics service: each call appends one JSON line to a log in the writable folder:
//   {"type":"init","appName":"...","trackingKey":"given"}
//   {"type":"event","category":"...","action":"...","label":"..."}
//   {"type":"screen","name":"..."}
// The tracking key itself is never written. Events sent before init are written as well. Every line of
// the log is one JSON object (see appendLine); a log that cannot be written is named on the console
// once, until it can be written again, and loses its lines.
class AnalyticsTracker {
public:
    static constexpr std::string_view logName = "analytics.jsonl";
    // How many of the lines sent in this run stay in memory.
    static constexpr std::size_t keptLines = 256;

    // Writes into the store's folder; the store must outlive the tracker.
    explicit AnalyticsTracker(const RecordStore& store);

    void init(const std::string& appName, std::string_view trackingKey);
    bool isInitialized() const { return m_initialized; }
    void logEvent(const std::string& category, const std::string& action, const std::string& label);
    void logScreenName(const std::string& name);

    // The last keptLines lines sent in this run, in order.
    const std::deque<Record>& sent() const { return m_sent; }
    // How many lines were sent in this run.
    std::size_t sentCount() const { return m_sentCount; }
    std::filesystem::path logPath() const;

private:
    void append(Record line);
    void writeToLog(const std::string& text);

    const RecordStore& m_store;
    bool m_initialized = false;
    std::deque<Record> m_sent;
    std::size_t m_sentCount = 0;
    std::string m_logProblem; // what was last said of the log; empty while it is written
};

AnalyticsTracker& analyticsTracker();

} // namespace engine
