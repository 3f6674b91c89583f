/*
 * Reads the command line and the input script, and plays the script against a running engine. Both
 * parsers refuse bad input with std::invalid_argument, whose text names the option or script line.
 * parseScript() gives steps sorted by time, and ScriptPlayer relies on that: on each frame it
 * moves the drags under way, then runs the steps that have come due, going through the list once.
 */
#include "engine/script.hpp"

#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace {

// Window sides in pixels: a screenshot of the largest window is 1 GiB.
constexpr int smallestWindowSide = 16, largestWindowSide = 16384;
// The last second of the year 9999.
constexpr double latestClockSeconds = 253402300799;
// Script positions are content units (the content area is a few hundred wide); taps come a few at once.
constexpr double farthestPosition = 1e6;
constexpr int mostTaps = 100;

// Moves `i` onto the value, so the caller's loop goes on behind it. Whatever comes next is the
// value, even another option: "--script --headless" names a script called "--headless".
std::string need(int& i, int argc, const char* const* argv) {
    if (i + 1 >= argc) throw std::invalid_argument(std::string(argv[i]) + " needs a value");
    return argv[++i];
}

// A finite number written in full: "12", "0.5", "1e3". The error names `what` (an option, a script line).
double number(const std::string& text, const std::string& what) {
    double value = 0;
    try {
        std::size_t used = 0;
        // stod stops at the first character it can't use: for "12px" it reads 2 of 4, and the rest
        // makes the text no number. It also accepts "inf" and "nan", which the check after the
        // block refuses.
        value = std::stod(text, &used);
        if (used != text.size()) throw std::invalid_argument(text);
    } catch (const std::out_of_range&) {
        throw std::invalid_argument(what + ": out of range: \"" + text + "\"");
    } catch (const std::exception&) {
        throw std::invalid_argument(what + ": not a number: \"" + text + "\"");
    }
    if (!std::isfinite(value)) throw std::invalid_argument(what + ": not a finite number: \"" + text + "\"");
    return value;
}

// A number from low to high; `range` says which in the error ("at least 0 ms").
double numberIn(const std::string& text, const std::string& what, double low, double high,
                const std::string& range) {
    // A NaN would pass both comparisons below; number() has already refused it. HUGE_VAL as `high`
    // means no upper limit.
    const double value = number(text, what);
    if (value < low || value > high)
        throw std::invalid_argument(what + " must be " + range + ", not \"" + text + "\"");
    return value;
}

// A whole number from low to high.
int wholeNumberIn(const std::string& text, const std::string& what, int low, int high, const std::string& range) {
    // The range is checked before the conversion, because turning a double too big for an int into
    // one is undefined. "1e3" and "16.0" count as whole, "16.5" does not.
    const double value = numberIn(text, what, low, high, range);
    if (value != std::trunc(value))
        throw std::invalid_argument(what + " must be " + range + ", not \"" + text + "\"");
    return static_cast<int>(value);
}

// A folder named on the command line; an empty name would silently mean the default folder.
std::filesystem::path folder(int& i, int argc, const char* const* argv) {
    // Copied before need() moves `i`, so the error names the option and not its value.
    const std::string option = argv[i];
    std::string value = need(i, argc, argv);
    if (value.empty()) throw std::invalid_argument(option + " needs a folder, not an empty text");
    return value;
}

} // namespace

// Starts from the defaults and changes only what is named; of options that contradict each other
// the last one holds, so "--headless --windowed" opens a window. Help is only noted: the options
// after it are still read, and a bad one still throws.
LaunchOptions parseLaunchOptions(int argc, const char* const* argv, RuntimeOptions defaults) {
    LaunchOptions out;
    out.runtime = std::move(defaults);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") out.runtime.headless = true;
        else if (arg == "--windowed") out.runtime.headless = false;
        else if (arg == "--script") out.script = need(i, argc, argv);
        else if (arg == "--data-dir") out.runtime.dataDir = folder(i, argc, argv);
        else if (arg == "--resources") out.runtime.resourceDir = folder(i, argc, argv);
        else if (arg == "--language") out.runtime.language = need(i, argc, argv);
        else if (arg == "--clock")
            out.runtime.clockSeconds = static_cast<std::int64_t>(
                numberIn(need(i, argc, argv), arg, 0, latestClockSeconds, "from 0 to 253402300799 seconds"));
        else if (arg == "--until") out.untilMs = numberIn(need(i, argc, argv), arg, 0, HUGE_VAL, "at least 0 ms");
        else if (arg == "--window") {
            const std::string value = need(i, argc, argv);
            // "800x600" splits at 3 into "800" and "600". With "800x" the height is an empty text,
            // which is refused as not a number.
            const auto x = value.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--window takes WIDTHxHEIGHT, not \"" + value + "\"");
            const std::string range = "whole pixels from 16 to 16384";
            out.runtime.windowWidth =
                wholeNumberIn(value.substr(0, x), "--window width", smallestWindowSide, largestWindowSide, range);
            out.runtime.windowHeight =
                wholeNumberIn(value.substr(x + 1), "--window height", smallestWindowSide, largestWindowSide, range);
            out.windowGiven = true;
        } else if (arg == "--help" || arg == "-h") out.showHelp = true;
        else throw std::invalid_argument("unknown option \"" + arg + "\"");
    }
    return out;
}

std::string launchUsage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--script FILE] [--window WxH] [--data-dir DIR] [--resources DIR]\n"
           "       [--language CODE] [--clock SECONDS] [--until MS]\n";
}

// Each line holds a time in ms, a command and its values, as in "500 tap 100 200 2": two clicks at
// (100, 200), half a second in. One bad line refuses the whole script.
std::vector<ScriptStep> parseScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        // Blank lines and comments count too, so the number in an error matches the line in the
        // file.
        ++lineNumber;
        // A '#' starts a comment anywhere in a line, and words split at white space, so a
        // screenshot name can hold neither.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            throw std::invalid_argument("script line " + std::to_string(lineNumber) + ": " + why);
        };
        // From here on there are at least two words, so the subtraction in `args` can't wrap below
        // zero.
        if (w.size() < 2) fail("needs a time and a command");
        ScriptStep step{};
        const std::string where = "script line " + std::to_string(lineNumber);
        step.at = numberIn(w[0], where + ": the time", 0, HUGE_VAL, "at least 0 ms");
        const std::string& command = w[1];
        // Has to be called before a value is read, as `f` and w[...] don't check that the word
        // exists.
        auto args = [&](std::size_t min, std::size_t max) {
            if (w.size() - 2 < min || w.size() - 2 > max) fail("wrong number of values for \"" + command + "\"");
        };
        // Takes the index among all the words of the line: 2 is the first value after the command.
        auto f = [&](std::size_t i) {
            return static_cast<float>(
                numberIn(w[i], where + ": a position", -farthestPosition, farthestPosition, "from -1e6 to 1e6"));
        };
        if (command == "tap") {
            args(2, 3);
            step.kind = ScriptStep::Kind::tap;
            step.x = f(2), step.y = f(3);
            step.count = w.size() > 4 ? wholeNumberIn(w[4], where + ": the tap count", 1, mostTaps,
                                                      "a whole number from 1 to 100")
                                      : 1;
        } else if (command == "down" || command == "move" || command == "up") {
            args(2, 2);
            step.kind = command == "down" ? ScriptStep::Kind::down
                        : command == "move" ? ScriptStep::Kind::move
                                            : ScriptStep::Kind::up;
            step.x = f(2), step.y = f(3);
        } else if (command == "drag") {
            args(5, 5);
            step.kind = ScriptStep::Kind::drag;
            step.x = f(2), step.y = f(3), step.x2 = f(4), step.y2 = f(5);
            step.duration = numberIn(w[6], where + ": the duration", 0, HUGE_VAL, "at least 0 ms");
        } else if (command == "key") {
            args(1, 1);
            step.kind = ScriptStep::Kind::key;
            step.text = w[2];
        } else if (command == "shot") {
            args(1, 1);
            step.kind = ScriptStep::Kind::shot;
            step.text = w[2];
        } else if (command == "quit") {
            args(0, 0);
            step.kind = ScriptStep::Kind::quit;
        } else {
            fail("unknown command \"" + command + "\"");
        }
        steps.push_back(step);
    }
    // Stable, so steps of the same time keep the order they were written in: a "down" and an "up"
    // both at 500 must not change places.
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    return steps;
}

ScriptPlayer::ScriptPlayer(Runtime& runtime, std::vector<ScriptStep> steps)
    : m_runtime(runtime), m_steps(std::move(steps)) {
    // A platform hook runs while the engine is suspended too, and is given now(), so the script
    // keeps its own time. The hook holds `this`, so the player must stay where it is in memory,
    // and the destructor takes the hook back.
    m_hook = m_runtime.addPlatformHook([this](double now) { onFrame(now); });
}

ScriptPlayer::~ScriptPlayer() {
    m_runtime.removePlatformHook(m_hook);
}

void ScriptPlayer::onFrame(double now) {
    // Everything goes through the pointer, as the window's mouse does: the tap slop and the double-tap
    // rule apply to scripted taps and drags alike.
    Input& in = m_runtime.input();
    // Drags under way move every frame and end at their time.
    for (auto it = m_drags.begin(); it != m_drags.end();) {
        const ScriptStep& d = m_steps[it->step];
        // For a drag from x 10 to 110 begun at 1000 and lasting 400 ms, t is 0.25 at 1100 and x is
        // 35. The cap at 1 makes the last point the target itself, however late the frame. A
        // duration of 0 counts as done, which avoids dividing by it.
        const double t = d.duration <= 0 ? 1.0 : std::min(1.0, (now - d.at) / d.duration);
        const float x = d.x + (d.x2 - d.x) * static_cast<float>(t), y = d.y + (d.y2 - d.y) * static_cast<float>(t);
        in.pointer(TouchPhase::moved, x, y, 0, now);
        if (t >= 1) {
            // The last frame sends the move to the end point before the release, so the release
            // adds no movement of its own.
            in.pointer(TouchPhase::ended, x, y, 0, now);
            it = m_drags.erase(it);
        } else {
            ++it;
        }
    }
    // Runs all that has come due, at the first frame at or after its time: at 60 frames per
    // second, a step at 110 runs at about 116.7. The small allowance keeps a rounding error from
    // putting a step off by a frame.
    while (m_next < m_steps.size() && m_steps[m_next].at <= now + 1e-9) {
        const std::size_t index = m_next++;
        const ScriptStep& s = m_steps[index];
        switch (s.kind) {
        case ScriptStep::Kind::tap:
            // A tap of count n is n clicks in a row, which the pointer counts up to one tap of count n.
            for (int i = 0; i < s.count; ++i) {
                in.pointer(TouchPhase::began, s.x, s.y, 0, now);
                in.pointer(TouchPhase::ended, s.x, s.y, 0, now);
            }
            break;
        case ScriptStep::Kind::down: in.pointer(TouchPhase::began, s.x, s.y, 0, now); break;
        case ScriptStep::Kind::move: in.pointer(TouchPhase::moved, s.x, s.y, 0, now); break;
        case ScriptStep::Kind::up: in.pointer(TouchPhase::ended, s.x, s.y, 0, now); break;
        case ScriptStep::Kind::drag:
            in.pointer(TouchPhase::began, s.x, s.y, 0, now);
            // The drags were moved earlier in this call, so this one makes its first move on the
            // next frame, even with a duration of 0. Its progress still counts from the time in
            // the script.
            m_drags.push_back({index});
            break;
        case ScriptStep::Kind::key:
            in.key("down", s.text);
            in.key("up", s.text);
            break;
        case ScriptStep::Kind::shot:
            // A failed screenshot is counted and printed, and the script goes on.
            if (!m_runtime.renderer().screenshot(s.text)) {
                ++m_failedShots;
                print("Screenshot failed: ", s.text);
            }
            break;
        // The loop isn't left here, so later steps due in this same frame still run.
        case ScriptStep::Kind::quit: m_runtime.requestQuit(); break;
        }
    }
}

} // namespace engine
