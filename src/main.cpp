/*
 * Starts the game from the command line and turns the outcome into an exit code. Options, the
 * resource folder and the optional script are checked in that order before the runtime is built,
 * so a refused one ends in a message on standard error and code 2. Control then passes through the
 * start-up to the runtime's loop, and the script player's count of failed shots decides the final
 * code.
 */
#include "config.hpp"
#include "engine/file.hpp"
#include "engine/runtime.hpp"
#include "engine/script.hpp"
#include "startup.hpp"

#include <iostream>

namespace {

// A script is typed or generated text; anything larger is not one.
constexpr std::uintmax_t maximumScriptBytes = 64 * 1024 * 1024;

} // namespace

int main(int argc, char** argv) {
    engine::LaunchOptions launch;
    try {
        // The configured options with a windowed 960 x 640 run on top; the parser takes them as
        // its starting point.
        engine::RuntimeOptions defaults = config::runtimeOptions();
        defaults.headless = false;
        defaults.windowWidth = 960;
        defaults.windowHeight = 640;
        launch = engine::parseLaunchOptions(argc, argv, defaults);
        // Headless runs default to a 3x screen, so screenshots show the high-resolution pictures.
        if (launch.runtime.headless && !launch.windowGiven)
            launch.runtime.windowWidth = 1440, launch.runtime.windowHeight = 960;
    } catch (const std::invalid_argument& error) {
        std::cerr << "quillbery: " << error.what() << '\n' << engine::launchUsage("quillbery");
        return 2;
    }
    if (launch.showHelp) {
        std::cout << engine::launchUsage("quillbery");
        return 0;
    }
    if (const auto problem = startup::resourceFolderProblem(launch.runtime.resourceDir)) {
        std::cerr << "quillbery: --resources " << launch.runtime.resourceDir.string() << ' ' << *problem
                  << '\n';
        return 2;
    }

    std::vector<engine::ScriptStep> steps;
    if (launch.script) {
        const engine::FileText file = engine::readRegularFile(*launch.script, maximumScriptBytes);
        if (!file.ok()) {
            std::cerr << "quillbery: --script " << launch.script->string() << ' ' << file.problem << '\n';
            return 2;
        }
        try {
            steps = engine::parseScript(file.text);
        } catch (const std::invalid_argument& error) {
            std::cerr << "quillbery: " << error.what() << '\n';
            return 2;
        }
    }

    engine::Runtime runtime(launch.runtime);
    startup::run();
    // Built after the runtime it refers to, and so destroyed before it. Without a script the list
    // of steps is empty.
    engine::ScriptPlayer player(runtime, std::move(steps));
    runtime.run(launch.untilMs);
    return player.failedShots() == 0 ? 0 : 1;
}
