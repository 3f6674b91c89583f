#include "config.hpp"
#include "engine/runtime.hpp"
#include "engine/script.hpp"
#include "startup.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    engine::LaunchOptions launch;
    try {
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

    std::vector<engine::ScriptStep> steps;
    if (launch.script) {
        std::ifstream file(*launch.script);
        if (!file) {
            std::cerr << "quillbery: cannot read script " << launch.script->string() << '\n';
            return 2;
        }
        std::stringstream text;
        text << file.rdbuf();
        try {
            steps = engine::parseScript(text.str());
        } catch (const std::invalid_argument& error) {
            std::cerr << "quillbery: " << error.what() << '\n';
            return 2;
        }
    }

    engine::Runtime runtime(launch.runtime);
    startup::run();
    engine::ScriptPlayer player(runtime, std::move(steps));
    runtime.run(launch.untilMs);
    return player.failedShots() == 0 ? 0 : 1;
}
