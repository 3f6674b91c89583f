#pragma once

#include <string>

// The real game binary run as a player's machine runs it, and what it leaves behind.
namespace testing_support {

struct GameRun {
    std::string output; // stdout: the console lines
    int exitCode = -1;
};

// Runs the built binary with these command-line arguments and waits for it to end.
GameRun runGame(const std::string& arguments);

// The console of a start on a clean data folder, up to the menu, at that scale factor.
std::string firstRunOutput(const std::string& scaleFactor);

} // namespace testing_support
