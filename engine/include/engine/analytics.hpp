#pragma once

#include "engine/record.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

    // Writes into the store's folder; the store must outlive the tracker.
    explicit AnalyticsTracker(const RecordStore& store);

    void init(const std::string& appName, std::string_view trackingKey);
    bool isInitialized() const { return m_initialized; }
    void logEvent(const std::string& category, const std::string& action, const std::string& label);
    void logScreenName(const std::string& name);

    // The lines sent in this run, in order.
    const std::vector<Record>& sent() const { return m_sent; }
    std::filesystem::path logPath() const;

private:
    void append(Record line);
    void writeToLog(const std::string& text);

    const RecordStore& m_store;
    bool m_initialized = false;
    std::vector<Record> m_sent;
    std::string m_logProblem; // what was last said of the log; empty while it is written
};

AnalyticsTracker& analyticsTracker();

} // namespace engine
