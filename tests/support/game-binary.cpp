/*
 * Starts the built game through the shell, collects its standard output and exit code, and spells
 * out the console text of a first start to compare with it.
 */
#include "support/game-binary.hpp"

#include "config/startup-self-check.hpp"
#include "engine/console.hpp"

#include <cstdio>
#include <sys/wait.h>

namespace testing_support {

GameRun runGame(const std::string& arguments) {
    // The shell splits the arguments at spaces, so one string can carry several; stderr is dropped
    // and does not mix with the console lines.
    const std::string command = std::string(QUILLBERY_BINARY) + " " + arguments + " 2>/dev/null";
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    // Without a pipe the result keeps its defaults: empty output and exit code -1.
    if (!pipe) return run;
    char buffer[4096];
    // fread gives 0 at the end of the output, which ends the loop. Reading to the end before
    // pclose matters, as a child blocked on a full pipe would not finish.
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, read);
    const int status = ::pclose(pipe);
    // The status is that of the shell which popen starts; -1 stands for one that did not exit by
    // itself.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string firstRunOutput(const std::string& scaleFactor) {
    // Only the suite's name and the scale factor vary. The rest is fixed text, so a change to a
    // default setting, a language or the JSON indentation in the game's output has to be repeated
    // here.
    return engine::concat("Suite ", startupSelfCheck().name, ": 5 checks\n",
                          ".....\n"
                          "19 assertions; 5 passed, 0 failed, 0 errors, 0 skipped\n"
                          "Utility kit version: 1.0\n"
                          "Scale factor: ",
                          scaleFactor,
                          "\n"
                          "Device language: en\n"
                          "Available translation languages: [\n"
                          "  {\n"
                          "    \"code\": \"en\",\n"
                          "    \"name\": \"English\"\n"
                          "  },\n"
                          "  {\n"
                          "    \"code\": \"de\",\n"
                          "    \"name\": \"Deutsch\"\n"
                          "  }\n"
                          "]\n"
                          "No stored data --> Return default values\n"
                          "gameConfig: {\n"
                          "  \"gpgsLogin\": false,\n"
                          "  \"firstTimeUseTutorial\": true,\n"
                          "  \"enableGoogleAnalytics\": true,\n"
                          "  \"defaultMasterVolume\": 1,\n"
                          "  \"soundOn\": true,\n"
                          "  \"musicOn\": true\n"
                          "}\n"
                          "Init Google Analytics\n"
                          "SIMULATOR!!!\n"
                          "GPGS init: init\n"
                          "GPGS init succeeded\n");
}

} // namespace testing_support
