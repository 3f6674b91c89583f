#pragma once

#include "engine/runtime.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Command-line options shared by the windowed and the headless app.
struct LaunchOptions {
    RuntimeOptions runtime;
    std::optional<std::filesystem::path> script;
    std::optional<double> untilMs;
    bool showHelp = false;
    bool windowGiven = false; // --window was on the command line
};

// Parses --headless, --script FILE, --window WxH, --data-dir DIR, --resources DIR, --language CODE,
// --clock SECONDS, --until MS. Throws std::invalid_argument with a readable text on a bad option.
LaunchOptions parseLaunchOptions(int argc, const char* const* argv, RuntimeOptions defaults);
std::string launchUsage(const std::string& program);

// One line of an input script.
struct ScriptStep {
    enum class Kind { tap, down, move, up, drag, key, shot, quit } kind;
    double at = 0; // virtual ms
    float x = 0, y = 0, x2 = 0, y2 = 0;
    double duration = 0;
    int count = 1;
    std::string text; // key name or screenshot file
};

// Parses a script; throws std::invalid_argument naming the line of a malformed one.
std::vector<ScriptStep> parseScript(const std::string& text);

// Plays a script into the runtime's pointer input at the virtual times it names, as the window feeds
// the mouse. Shots are drawn at the end of the frame they fall in.
class ScriptPlayer {
public:
    ScriptPlayer(Runtime& runtime, std::vector<ScriptStep> steps);
    ~ScriptPlayer();
    bool finished() const { return m_next >= m_steps.size() && m_drags.empty(); }
    // Screenshots that could not be written.
    int failedShots() const { return m_failedShots; }

private:
    void onFrame(double nowMs);
    struct ActiveDrag {
        std::size_t step; // into m_steps
    };
    Runtime& m_runtime;
    std::vector<ScriptStep> m_steps;
    std::size_t m_next = 0;
    std::vector<ActiveDrag> m_drags;
    int m_hook = 0;
    int m_failedShots = 0;
};

} // namespace engine
