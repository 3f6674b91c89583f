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
    SDL_FreeSurface(m_surface);
}

int Screenshot::width() const {
    return m_surface->w;
}
int Screenshot::height() const {
    return m_surface->h;
}

Pixel Screenshot::at(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch;
    const Uint8* p = row + x * 4;
    return {p[0], p[1], p[2]};
}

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
