/*
 * Writes one-colour PNG files, loads pictures and measures their pixels. Surfaces are held as
 * RGBA32, whose bytes lie in the order r, g, b, a on every platform, so the pixel loops can index
 * bytes directly. Check loaded() after construction: the size and pixel methods use the surface
 * without testing it.
 */
#include "support/screenshot.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdlib>

namespace testing_support {

void writePicture(const std::filesystem::path& file, int width, int height, Pixel colour) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGBA(surface->format, static_cast<Uint8>(colour.r), static_cast<Uint8>(colour.g),
                             static_cast<Uint8>(colour.b), 255));
    IMG_SavePNG(surface, file.string().c_str());
    SDL_FreeSurface(surface);
}

Screenshot::Screenshot(const std::filesystem::path& file) {
    if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
        m_surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
}

Screenshot::~Screenshot() {
    // SDL_FreeSurface ignores null, so a picture that did not load needs no test here.
    SDL_FreeSurface(m_surface);
}

int Screenshot::width() const {
    return m_surface->w;
}
int Screenshot::height() const {
    return m_surface->h;
}

Pixel Screenshot::at(int x, int y) const {
    // Rows are pitch bytes apart, which can be more than width * 4. The coordinates are not
    // checked against the size.
    const auto* row = static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch;
    const Uint8* p = row + x * 4;
    return {p[0], p[1], p[2]};
}

PickedPixels Screenshot::pick(const engine::Bounds& content,
                              const std::function<bool(const Pixel&)>& pick) const {
    const engine::Point from = engine::display().contentToPixel({content.xMin, content.yMin});
    const engine::Point to = engine::display().contentToPixel({content.xMax, content.yMax});
    PickedPixels picked;
    // The limits start inside out, so the first picked pixel sets all four.
    int left = m_surface->w, right = -1, top = m_surface->h, bottom = -1;
    for (int y = std::max(0, static_cast<int>(from.y)); y < std::min(m_surface->h, static_cast<int>(to.y));
         ++y)
        for (int x = std::max(0, static_cast<int>(from.x));
             x < std::min(m_surface->w, static_cast<int>(to.x)); ++x)
            if (pick(at(x, y))) {
                ++picked.count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (picked.count > 0) {
        const engine::Point topLeft = engine::display().pixelToContent({float(left), float(top)});
        // A pixel covers the space up to the next index, hence the + 1. At 2 pixels a unit and no
        // offset, a lone pixel at x = 10 gives a box from 5 to 5.5, not one of zero width.
        const engine::Point bottomRight =
            engine::display().pixelToContent({float(right + 1), float(bottom + 1)});
        picked.box = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    return picked;
}

// The loops run over this picture's size, so the other must be no smaller. Every fourth byte is
// alpha and is left out.
int Screenshot::largestDifference(const Screenshot& other) const {
    int largest = 0;
    for (int y = 0; y < m_surface->h; ++y) {
        const auto* a = static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch;
        const auto* b = static_cast<const Uint8*>(other.m_surface->pixels) + y * other.m_surface->pitch;
        for (int i = 0; i < m_surface->w * 4; ++i)
            if (i % 4 != 3) largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

} // namespace testing_support
