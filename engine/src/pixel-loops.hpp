#pragma once

// The engine's own pixel loops for SDL's software renderer, where it draws into the target's pixels
// itself: each gives what SDL's own blitters give, pixel for pixel, with less work.
#include "engine/display.hpp"
#include "picture.hpp"

#include <SDL.h>
#include <cmath>
#include <utility>

namespace engine {

// A position `at` along a length `from` carried to a length `to`, rounded down.
inline int across(int at, int to, int from) {
    return static_cast<int>((static_cast<long long>(at) * to) / from);
}

// Blends `count` ARGB8888 pixels into `to` as SDL's blitter does: colour times tint and alpha times the
// tint's alpha, colour times that alpha (each rounded down); then added (the target's alpha stays) or
// laid over the target (target times the rest of the alpha, rounded down, plus the pixel).
void blendTinted(const Uint32* from, Uint32* to, int count, const SDL_Color& tint, BlendMode blend);

// A picture turned by `degrees` clockwise about the point (centerX, centerY) of a target, sampled
// bilinearly from its straight colours and alpha alike (as SDL's smooth turn does), row by row.
class TurnedPicture {
public:
    TurnedPicture(SDL_Surface* source, double degrees, double centerX, double centerY)
        : m_source(source), m_centerX(centerX), m_centerY(centerY) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        m_cos = std::cos(radians), m_sin = std::sin(radians);
    }
    // The target rows it covers, within 0..height.
    std::pair<int, int> rows(int height) const { return span(m_centerY, halfHeight(), height); }
    // Samples the row's pixels from column `boxLeft` up to `boxRight` into out[0...], and tells which
    // of them the picture covers (as columns); those outside it are left as they are.
    std::pair<int, int> sample(int y, int boxLeft, int boxRight, Uint32* out) const {
        return sample(y, boxLeft, boxRight, boxLeft, boxRight, out);
    }
    // The same samples, of only the columns from `from` up to `to`, still into out[0...] by column
    // from `boxLeft`: the pixels come out as they do in the whole row.
    std::pair<int, int> sample(int y, int boxLeft, int boxRight, int from, int to, Uint32* out) const;
    std::pair<int, int> columns(int width) const { return span(m_centerX, halfWidth(), width); }

private:
    double halfWidth() const { return (m_source->w * std::fabs(m_cos) + m_source->h * std::fabs(m_sin)) / 2; }
    double halfHeight() const {
        return (m_source->w * std::fabs(m_sin) + m_source->h * std::fabs(m_cos)) / 2;
    }
    static std::pair<int, int> span(double center, double half, int limit) {
        return {std::max(0, static_cast<int>(std::floor(center - half))),
                std::min(limit, static_cast<int>(std::ceil(center + half)) + 1)};
    }
    SDL_Surface* m_source;
    double m_centerX, m_centerY, m_cos = 1, m_sin = 0;
};

// A picture's ARGB8888 pixels tinted and blended into a target's (ARGB8888 or RGB888) with
// blendTinted, only inside `clip` (the whole target when null): sampled nearest onto the upright box
// (whole pixels) band by band, or turned by `degrees` clockwise about the centre of a box of the
// picture's size placed by its whole-pixel corner, as SDL places a turned picture.
void blendUpright(SDL_Surface* target, const SDL_Rect* clip, SDL_Surface* source, const Bands& bands,
                  const SDL_FRect& box, const SDL_Color& tint, BlendMode blend);
void blendTurned(SDL_Surface* target, const SDL_Rect* clip, SDL_Surface* source, const SDL_FRect& box,
                 double degrees, const SDL_Color& tint, BlendMode blend);

} // namespace engine
