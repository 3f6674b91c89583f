#include "engine/script.hpp"

#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/renderer.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace {

std::string need(int& i, int argc, const char* const* argv) {
    if (i + 1 >= argc) throw std::invalid_argument(std::string(argv[i]) + " needs a value");
    return argv[++i];
}

double number(const std::string& text, const std::string& what) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size()) throw std::invalid_argument(text);
        return value;
    } catch (const std::exception&) {
        throw std::invalid_argument(what + ": not a number: \"" + text + "\"");
    }
}

} // namespace

LaunchOptions parseLaunchOptions(int argc, const char* const* argv, RuntimeOptions defaults) {
    LaunchOptions out;
    out.runtime = std::move(defaults);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") out.runtime.headless = true;
        else if (arg == "--windowed") out.runtime.headless = false;
        else if (arg == "--script") out.script = need(i, argc, argv);
        else if (arg == "--data-dir") out.runtime.dataDir = need(i, argc, argv);
        else if (arg == "--resources") out.runtime.resourceDir = need(i, argc, argv);
        else if (arg == "--language") out.runtime.language = need(i, argc, argv);
        else if (arg == "--clock") out.runtime.clockSeconds = static_cast<std::int64_t>(number(need(i, argc, argv), arg));
        else if (arg == "--until") out.untilMs = number(need(i, argc, argv), arg);
        else if (arg == "--window") {
            const std::string value = need(i, argc, argv);
            const auto x = value.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--window takes WIDTHxHEIGHT, not \"" + value + "\"");
            out.runtime.windowWidth = static_cast<int>(number(value.substr(0, x), arg));
            out.runtime.windowHeight = static_cast<int>(number(value.substr(x + 1), arg));
            if (out.runtime.windowWidth < 16 || out.runtime.windowHeight < 16)
                throw std::invalid_argument("--window is too small: " + value);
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

std::vector<ScriptStep> parseScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            throw std::invalid_argument("script line " + std::to_string(lineNumber) + ": " + why);
        };
        if (w.size() < 2) fail("needs a time and a command");
        ScriptStep step{};
        const std::string where = "script line " + std::to_string(lineNumber);
        step.at = number(w[0], where);
        const std::string& command = w[1];
        auto args = [&](std::size_t min, std::size_t max) {
            if (w.size() - 2 < min || w.size() - 2 > max) fail("wrong number of values for \"" + command + "\"");
        };
        auto f = [&](std::size_t i) { return static_cast<float>(number(w[i], where)); };
        if (command == "tap") {
            args(2, 3);
            step.kind = ScriptStep::Kind::tap;
            step.x = f(2), step.y = f(3);
            step.count = w.size() > 4 ? static_cast<int>(f(4)) : 1;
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
            step.duration = f(6);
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
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    return steps;
}

ScriptPlayer::ScriptPlayer(Runtime& runtime, std::vector<ScriptStep> steps)
    : m_runtime(runtime), m_steps(std::move(steps)) {
    m_hook = m_runtime.addSystemHook([this](double now) { onFrame(now); });
}

ScriptPlayer::~ScriptPlayer() { m_runtime.removeSystemHook(m_hook); }

void ScriptPlayer::onFrame(double now) {
    // Everything goes through the pointer, as the window's mouse does: the tap slop and the double-tap
    // rule apply to scripted taps and drags alike.
    Input& in = m_runtime.input();
    // Drags under way move every frame and end at their time.
    for (auto it = m_drags.begin(); it != m_drags.end();) {
        const ScriptStep& d = m_steps[it->step];
        const double t = d.duration <= 0 ? 1.0 : std::min(1.0, (now - d.at) / d.duration);
        const float x = d.x + (d.x2 - d.x) * static_cast<float>(t), y = d.y + (d.y2 - d.y) * static_cast<float>(t);
        in.pointer(TouchPhase::moved, x, y, 0, now);
        if (t >= 1) {
            in.pointer(TouchPhase::ended, x, y, 0, now);
            it = m_drags.erase(it);
        } else {
            ++it;
        }
    }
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
            m_drags.push_back({index});
            break;
        case ScriptStep::Kind::key:
            in.key("down", s.text);
            in.key("up", s.text);
            break;
        case ScriptStep::Kind::shot:
            if (!m_runtime.renderer().screenshot(s.text)) {
                ++m_failedShots;
                print("Screenshot failed: ", s.text);
            }
            break;
        case ScriptStep::Kind::quit: m_runtime.requestQuit(); break;
        }
    }
}

} // namespace engine
