#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// How a child process ended.
struct ChildOutcome {
    bool timedOut = false; // still running at the time limit, and killed
    int signal = 0;        // killed by this signal (a crash or an abort), when it did not time out
    int exitCode = -1;     // when it exited by itself
    std::string output;    // what it wrote to stdout and stderr

    bool exitedWith(int code) const { return !timedOut && signal == 0 && exitCode == code; }
    // "exit 2", "signal 6", "timed out": for failure messages.
    std::string describe() const;
};

// Runs `body` in a forked child, whose exit code is body's result, and waits at most `seconds` for it.
// For code that may hang (reading a FIFO) or crash (a stack overflow): the test process survives both.
// The child shares nothing with the test afterwards; assertions must be made on the outcome.
ChildOutcome runInChild(const std::function<int()>& body, int seconds);

// Runs the game's binary with these arguments, the same way, on SDL's dummy video and audio drivers;
// with systemAudio, SDL picks the audio driver as it does on a player's machine.
ChildOutcome runGame(const std::vector<std::string>& arguments, int seconds, bool systemAudio = false);

// A copy of the build's resource folder made of links to its files, so that a test can replace one
// file without touching the others.
void linkResources(const std::filesystem::path& to);

} // namespace testing_support
