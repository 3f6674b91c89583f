/*
 * Runs a function in a forked copy of the test process under a time limit, then reports how that
 * copy ended and what it printed. runInChild forks, waits and sorts the wait status into a
 * ChildOutcome; runGame hands it a body that replaces the child with the game's binary. The output
 * goes to a temporary file and not a pipe, so the parent can wait first and read afterwards
 * without the child blocking on a full pipe.
 */
#include "support/child-process.hpp"

#include "support/headless.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

std::string ChildOutcome::describe() const {
    if (timedOut) return "timed out";
    if (signal != 0) return "signal " + std::to_string(signal);
    return "exit " + std::to_string(exitCode);
}

ChildOutcome runInChild(const std::function<int()>& body, int seconds) {
    std::string outputName = (std::filesystem::temp_directory_path() / "quillbery-child-XXXXXX").string();
    // mkstemp overwrites the X's in place, so from here on outputName holds the real name.
    const int output = ::mkstemp(outputName.data());
    if (output < 0) return {.exitCode = -1, .output = "cannot make the output file"};
    // Text still buffered at the fork would be copied into the child and flushed there into the
    // captured output.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        // The default action of SIGALRM ends the process; an exec keeps the alarm.
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(static_cast<unsigned>(seconds));
        const int code = body();
        // _exit does not flush stdio, so without these two calls the body's buffered output would
        // be lost.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }
    ChildOutcome outcome;
    int status = 0;
    // The pid is tested first because waitpid with -1 would wait for any child of the process.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        outcome.output = "cannot start or wait for the child";
    } else if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // Death by the alarm counts as a timeout and leaves signal at 0; an abort leaves timedOut
        // false and sets signal.
        outcome.timedOut = WTERMSIG(status) == SIGALRM;
        if (!outcome.timedOut) outcome.signal = WTERMSIG(status);
    }
    ::close(output);
    if (outcome.output.empty()) outcome.output = readFile(outputName);
    std::filesystem::remove(outputName);
    return outcome;
}

ChildOutcome runGame(const std::vector<std::string>& arguments, int seconds, bool systemAudio) {
    return runInChild(
        [&] {
            std::vector<std::string> words{QUILLBERY_BINARY};
            words.insert(words.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            // The pointers lead into the strings of words, so words must be complete before this
            // loop and stay unchanged until execv.
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            if (systemAudio)
                ::unsetenv("SDL_AUDIODRIVER");
            else
                ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::execv(argv[0], argv.data());
            // Reached only when execv fails, since a successful one does not return; shells use
            // the same code for a command not found.
            return 127;
        },
        seconds);
}

void linkResources(const std::filesystem::path& to) {
    // Made absolute because a relative link target is resolved from the link's own folder.
    const std::filesystem::path from = std::filesystem::absolute(QUILLBERY_TEST_RESOURCES);
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
        const std::filesystem::path target = to / entry.path().lexically_relative(from);
        if (entry.is_directory())
            std::filesystem::create_directories(target);
        else
            std::filesystem::create_symlink(entry.path(), target);
    }
}

} // namespace testing_support
