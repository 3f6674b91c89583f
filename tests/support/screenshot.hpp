#pragma once

#include "engine/display.hpp"

#include <filesystem>
#include <functional>

struct SDL_Surface;

namespace testing_support {

struct Pixel {
    int r, g, b;
};

// The pixels of a region that a test picked out: how many, and the box around them in content units.
struct PickedPixels {
    int count = 0;
    engine::Bounds box{}; // meaningless when count is 0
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
    // The pixels within a box of content units (as the display maps them to the window now) for which
    // `pick` holds.
    PickedPixels pick(const engine::Bounds& content, const std::function<bool(const Pixel&)>& pick) const;
    // The largest difference of a colour channel from another screenshot of the same size.
    int largestDifference(const Screenshot& other) const;

private:
    SDL_Surface* m_surface = nullptr;
};

} // namespace testing_support
