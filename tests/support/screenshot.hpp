#pragma once

#include <filesystem>

struct SDL_Surface;

namespace testing_support {

struct Pixel {
    int r, g, b;
};

// Writes a PNG picture of one opaque colour.
void writePicture(const std::filesystem::path& file, int width, int height, Pixel colour);

// Reads the pixels of a screenshot file; nothing when it does not load.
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
    // The largest difference of a colour channel from another screenshot of the same size.
    int largestDifference(const Screenshot& other) const;

private:
    SDL_Surface* m_surface = nullptr;
};

} // namespace testing_support
