#include "pixel-loops.hpp"

#include <algorithm>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// x / 255 rounded down, exact for 0 <= x <= 255 * 255.
inline Uint32 over255(Uint32 x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// The four pixels around a point, weighed by its place between them in 256ths (fx across, fy down),
// each channel apart: rows first, then between the rows, rounded down.
inline Uint32 bilinear(Uint32 p00, Uint32 p01, Uint32 p10, Uint32 p11, Uint32 fx, Uint32 fy) {
#if defined(__SSE2__)
    // 16-bit lanes: the upper row's channels, then the lower row's, for the left and the right pixels.
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)),
                                                              _mm_cvtsi32_si128(static_cast<int>(p10))),
                                           zero);
    const __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p01)),
                                                               _mm_cvtsi32_si128(static_cast<int>(p11))),
                                            zero);
    // Across: at most 255 * 256, which a 16-bit lane holds unsigned.
    const __m128i across = _mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(static_cast<short>(256 - fx))),
                                         _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<short>(fx))));
    // Down: the rows weighed in 32 bits, from the low and high halves of the 16-bit products.
    const __m128i weights =
        _mm_setr_epi16(static_cast<short>(256 - fy), static_cast<short>(256 - fy),
                       static_cast<short>(256 - fy), static_cast<short>(256 - fy), static_cast<short>(fy),
                       static_cast<short>(fy), static_cast<short>(fy), static_cast<short>(fy));
    const __m128i low = _mm_mullo_epi16(across, weights), high = _mm_mulhi_epu16(across, weights);
    const __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(low, high), _mm_unpackhi_epi16(low, high));
    const __m128i channels = _mm_srli_epi32(sum, 16); // each at most 255
    const __m128i words = _mm_packs_epi32(channels, zero);
    return static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
#else
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 c00 = (p00 >> shift) & 0xff, c01 = (p01 >> shift) & 0xff;
        const Uint32 c10 = (p10 >> shift) & 0xff, c11 = (p11 >> shift) & 0xff;
        const Uint32 upper = c00 * (256 - fx) + c01 * fx, lower = c10 * (256 - fx) + c11 * fx;
        out |= ((upper * (256 - fy) + lower * fy) >> 16) << shift;
    }
    return out;
#endif
}

} // namespace

// Blends `count` ARGB8888 pixels into `to` as SDL's blitter does: colour times tint and alpha times the
// tint's alpha, colour times that alpha (each rounded down); then added (the target's alpha stays) or
// laid over the target (target times the rest of the alpha, rounded down, plus the pixel).
void blendTinted(const Uint32* from, Uint32* to, int count, const SDL_Color& tint, BlendMode blend) {
    const bool add = blend == BlendMode::add;
    const bool untinted = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    const __m128i tints = _mm_setr_epi16(tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r, tint.a);
    const __m128i colourOnly = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    auto divide = [one](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    // Two pixels in 16-bit lanes: the tinted colour times its alpha, and the tinted alpha.
    auto tinted = [&](__m128i pixels, __m128i& alpha) {
        const __m128i tone = divide(_mm_mullo_epi16(pixels, tints));
        alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(tone, 0xff), 0xff);
        return _mm_and_si128(divide(_mm_mullo_epi16(tone, alpha)), colourOnly);
    };
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000));
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        auto* target = reinterpret_cast<__m128i*>(to + i);
        // Four clear pixels change nothing; four opaque ones laid over untinted replace the target.
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(pixels, alphaBits), zero));
        if (clear == 0xffff) continue;
        if (!add && untinted &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(pixels, alphaBits), alphaBits)) == 0xffff) {
            _mm_storeu_si128(target, pixels);
            continue;
        }
        const __m128i below = _mm_loadu_si128(target);
        __m128i alphaLow, alphaHigh;
        const __m128i low = tinted(_mm_unpacklo_epi8(pixels, zero), alphaLow);
        const __m128i high = tinted(_mm_unpackhi_epi8(pixels, zero), alphaHigh);
        if (add) {
            _mm_storeu_si128(target, _mm_adds_epu8(below, _mm_packus_epi16(low, high)));
            continue;
        }
        // Over: the pixel with its alpha in the alpha lane, plus the target times the rest.
        auto over = [&](__m128i colour, __m128i alpha, __m128i under) {
            const __m128i pixel = _mm_or_si128(colour, _mm_andnot_si128(colourOnly, alpha));
            return _mm_add_epi16(pixel, divide(_mm_mullo_epi16(under, _mm_sub_epi16(full, alpha))));
        };
        _mm_storeu_si128(target, _mm_packus_epi16(over(low, alphaLow, _mm_unpacklo_epi8(below, zero)),
                                                  over(high, alphaHigh, _mm_unpackhi_epi8(below, zero))));
    }
#endif
    for (; i < count; ++i) {
        const Uint32 s = from[i], d = to[i], alpha = over255((s >> 24) * tint.a);
        auto colour = [&](int shift, Uint32 tone) {
            return over255(over255(((s >> shift) & 0xff) * tone) * alpha);
        };
        auto under = [&](int shift) { return (d >> shift) & 0xff; };
        auto channel = [&](int shift, Uint32 tone) {
            const Uint32 value = add ? std::min<Uint32>(255, under(shift) + colour(shift, tone))
                                     : colour(shift, tone) + over255(under(shift) * (255 - alpha));
            return value << shift;
        };
        const Uint32 top = add ? d & 0xff000000 : (alpha + over255(under(24) * (255 - alpha))) << 24;
        to[i] = top | channel(16, tint.r) | channel(8, tint.g) | channel(0, tint.b);
    }
}

std::pair<int, int> TurnedPicture::sample(int y, int boxLeft, int boxRight, int from, int to,
                                          Uint32* out) const {
    const int w = m_source->w, h = m_source->h;
    // Source position (texel centres at whole numbers) of a target pixel's centre: u0 + x * du, ...
    const double ry = y + 0.5 - m_centerY, du = m_cos, dv = -m_sin;
    const double u0 = (0.5 - m_centerX) * m_cos + ry * m_sin + w / 2.0 - 0.5;
    const double v0 = -(0.5 - m_centerX) * m_sin + ry * m_cos + h / 2.0 - 0.5;
    double first = boxLeft, last = boxRight;
    auto within = [&first, &last](double start, double step, double limit) {
        if (std::fabs(step) < 1e-12) {
            if (start < 0 || start > limit) first = last;
            return;
        }
        const double a = (0 - start) / step, b = (limit - start) / step;
        first = std::max(first, std::min(a, b)), last = std::min(last, std::max(a, b));
    };
    within(u0, du, w - 1.0);
    within(v0, dv, h - 1.0);
    // Stepped from the first column the row covers, whichever columns are asked for.
    const int covered = std::max(boxLeft, static_cast<int>(std::ceil(first)));
    const int left = std::max(covered, from);
    const int right = std::min({boxRight, to, static_cast<int>(std::floor(last)) + 1});
    auto fixed = [](double value) { return static_cast<long long>(std::llround(value * 65536)); };
    const long long stepU = fixed(du), stepV = fixed(dv);
    long long u = fixed(u0 + covered * du), v = fixed(v0 + covered * dv);
    if (left > covered) u += (left - covered) * stepU, v += (left - covered) * stepV;
    const long long maxU = static_cast<long long>(w - 1) << 16, maxV = static_cast<long long>(h - 1) << 16;
    for (int x = left; x < right; ++x, u += stepU, v += stepV) {
        const long long cu = std::clamp(u, 0LL, maxU), cv = std::clamp(v, 0LL, maxV);
        const int sx = static_cast<int>(cu >> 16), sy = static_cast<int>(cv >> 16);
        const Uint32 fx = static_cast<Uint32>(cu & 0xffff) >> 8, fy = static_cast<Uint32>(cv & 0xffff) >> 8;
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_source->pixels) +
                                                          sy * m_source->pitch);
        const int nextX = sx + 1 < w ? 1 : 0, nextY = sy + 1 < h ? m_source->pitch / 4 : 0;
        const Uint32 p00 = row[sx], p01 = row[sx + nextX], p10 = row[sx + nextY],
                     p11 = row[sx + nextY + nextX];
        out[x - boxLeft] = (p00 | p01 | p10 | p11) >> 24 ? bilinear(p00, p01, p10, p11, fx, fy) : 0;
    }
    return {left, std::max(left, right)};
}

namespace {

// One row of a picture as it lands on the target; grows only.
std::vector<Uint32>& sampledRow(int width) {
    thread_local std::vector<Uint32> row;
    if (row.size() < static_cast<std::size_t>(width)) row.resize(width);
    return row;
}

// The part of the target that may be written.
SDL_Rect writable(SDL_Surface* target, const SDL_Rect* clip) {
    const SDL_Rect whole{0, 0, target->w, target->h};
    SDL_Rect within{0, 0, 0, 0};
    if (!clip) return whole;
    return SDL_IntersectRect(clip, &whole, &within) ? within : SDL_Rect{0, 0, 0, 0};
}

Uint32* targetRow(SDL_Surface* target, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch);
}

} // namespace

// SDL's own blit, pixel for pixel (the tint and the alpha applied as it does, each rounded down), four
// pixels at a time: a picture sampled nearest onto the box, band by band.
void blendUpright(SDL_Surface* target, const SDL_Rect* clip, SDL_Surface* source, const Bands& bands,
                  const SDL_FRect& box, const SDL_Color& tint, BlendMode blend) {
    const int x = static_cast<int>(box.x), y = static_cast<int>(box.y);
    const int width = static_cast<int>(box.w), height = static_cast<int>(box.h);
    const SDL_Rect open = writable(target, clip);
    if (width <= 0 || height <= 0 || open.w <= 0) return;
    // Source column and row of a destination one, sampled at the pixel centre in 16.16 fixed point.
    const Uint64 stepX = (static_cast<Uint64>(source->w) << 16) / width;
    const Uint64 stepY = (static_cast<Uint64>(source->h) << 16) / height;
    for (const Band& band : bands) {
        // The band's rows and columns on the box, within the writable part.
        const int top = std::max(across(band.top, height, source->h), open.y - y);
        const int bottom = std::min(across(band.bottom, height, source->h), open.y + open.h - y);
        const int left = std::max(across(band.left, width, source->w), open.x - x);
        const int right = std::min({width, across(band.right, width, source->w) + 1, open.x + open.w - x});
        if (left >= right) continue;
        Uint32* sampled = sampledRow(right - left).data();
        for (int row = top; row < bottom; ++row) {
            const int sourceRow = std::min(source->h - 1, static_cast<int>((stepY / 2 + row * stepY) >> 16));
            const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) +
                                                               sourceRow * source->pitch);
            const Uint32* line = from + left; // at the picture's own size
            if (stepX != 1 << 16) {
                Uint64 at = stepX / 2 + left * stepX;
                for (int column = left; column < right; ++column, at += stepX)
                    sampled[column - left] = from[at >> 16];
                line = sampled;
            }
            blendTinted(line, targetRow(target, y + row) + x + left, right - left, tint, blend);
        }
    }
}

void blendTurned(SDL_Surface* target, const SDL_Rect* clip, SDL_Surface* source, const SDL_FRect& box,
                 double degrees, const SDL_Color& tint, BlendMode blend) {
    if (source->w < 2 || source->h < 2) return;
    const SDL_Rect open = writable(target, clip);
    if (open.w <= 0) return;
    const TurnedPicture turned(source, degrees, static_cast<int>(box.x) + source->w / 2.0,
                               static_cast<int>(box.y) + source->h / 2.0);
    // The columns and rows as on the whole target, so that each row is stepped as it is there.
    const auto [boxLeft, boxRight] = turned.columns(target->w);
    const auto [rowsFrom, rowsTo] = turned.rows(target->h);
    const int top = std::max(rowsFrom, open.y), bottom = std::min(rowsTo, open.y + open.h);
    if (boxLeft >= boxRight) return;
    Uint32* sampled = sampledRow(boxRight - boxLeft).data();
    for (int y = top; y < bottom; ++y) {
        const auto [left, right] = turned.sample(y, boxLeft, boxRight, open.x, open.x + open.w, sampled);
        blendTinted(sampled + (left - boxLeft), targetRow(target, y) + left, right - left, tint, blend);
    }
}

} // namespace engine
