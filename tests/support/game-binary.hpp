#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;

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

struct Pixel {
    int r, g, b;
};

// Reads the pixels of a PNG screenshot; loaded() is false when it does not load.
class Screenshot {
public:
    explicit Screenshot(const std::filesystem::path& file);
    ~Screenshot();
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool loaded() const { return m_surface != nullptr; }
    int width() const;
    int height() const;
    Pixel at(int x, int y) const;

private:
    SDL_Surface* m_surface = nullptr;
};

} // namespace testing_support
