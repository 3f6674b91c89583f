/*
 * Works out a picture's pixels, opacity and visible bands on demand and keeps the results.
 * Requests lead to pixels(), which takes the decode asked for ahead or decodes on the spot, and
 * takePixels() then settles the outcome. A first request can therefore change the file, size and
 * density. No lock guards this state.
 */
#include "picture.hpp"

#include "engine/file.hpp"

#include <utility>

namespace engine {

namespace {

std::uint64_t nextImageSerial() {
    static std::uint64_t next = 1;
    return next++;
}

} // namespace

ImageData::ImageData() : serial(nextImageSerial()) {}

std::shared_ptr<ImageData> ImageData::fromSurface(SDL_Surface* pixels, float density) {
    auto image = std::make_shared<ImageData>();
    image->m_surface.reset(pixels);
    // Set even for null pixels, so pixels() never tries to read the empty file path.
    image->m_decoded = true;
    image->width = pixels ? pixels->w : 0;
    image->height = pixels ? pixels->h : 0;
    image->density = density;
    return image;
}

void ImageData::decodeAhead(PictureDecoder& decoder) {
    if (!m_decoded && !m_pending && !file.empty()) m_pending = decoder.request(file);
}

SDL_Surface* ImageData::pixels() {
    if (!m_decoded) takePixels(m_pending ? std::exchange(m_pending, {})->take() : decodePicture(file));
    return m_surface.get();
}

void ImageData::takePixels(DecodedPicture decoded) {
    // Set before the outcome is looked at, so a failed file is neither decoded nor reported again.
    m_decoded = true;
    if (!decoded.ok()) {
        reportFileProblem("Picture file", file, decoded.problem,
                          plainFile.empty() ? "Not drawn" : "The plain picture is drawn instead");
        if (plainFile.empty()) return;
        // Emptying plainFile ends the recursion: if the plain picture fails too, the next call
        // returns above.
        file = std::exchange(plainFile, {});
        // Keeps the natural size: 300 pixels at density 3 and 100 pixels at density 1 both give
        // 100.
        density = 1;
        return takePixels(decodePicture(file));
    }
    m_surface = std::move(decoded.pixels);
    // Where the header told another size than the pixels have, the pixels are right.
    width = m_surface->w, height = m_surface->h;
}

SDL_Surface* ImageData::argbPixels() {
    if (!m_argb)
        if (SDL_Surface* surface = pixels())
            m_argb.reset(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
    return m_argb.get();
}

bool ImageData::isOpaque(const SDL_Rect& region) {
    const std::array<int, 4> key{region.x, region.y, region.w, region.h};
    if (auto it = m_opaque.find(key); it != m_opaque.end()) return it->second;
    SDL_Surface* surface = pixels();
    bool opaque = surface && !surface->format->Amask;
    if (surface && !opaque) {
        SDL_Surface* argb = argbPixels();
        // A failed conversion counts as not opaque, and that answer is kept too.
        opaque = argb != nullptr;
        for (int y = region.y; opaque && y < region.y + region.h; ++y) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
            for (int x = region.x; x < region.x + region.w; ++x)
                if ((row[x] >> 24) != 0xff) {
                    opaque = false;
                    break;
                }
        }
    }
    m_opaque[key] = opaque;
    return opaque;
}

const Bands& ImageData::bands(const SDL_Rect& region) {
    const std::array<int, 4> key{region.x, region.y, region.w, region.h};
    if (auto it = m_bands.find(key); it != m_bands.end()) return it->second;
    // Map elements stay put when others are added, so references given out earlier remain good.
    return m_bands[key] = transparentMargins(argbPixels(), region);
}

Bands transparentMargins(SDL_Surface* argb, const SDL_Rect& region) {
    constexpr int bandCount = 8;
    Bands bands;
    if (!argb || region.w <= 0 || region.h <= 0) return bands;
    for (int band = 0; band < bandCount; ++band) {
        // Rounding spreads the rows without gaps: 20 rows split at 0, 2, 5, 7, 10 and so on. Under
        // 8 rows, some bands are empty.
        const int top = region.h * band / bandCount, bottom = region.h * (band + 1) / bandCount;
        // Starts inside out, so a band with no visible pixel keeps left above right and is dropped
        // below.
        int left = region.w, right = 0;
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                              (region.y + y) * argb->pitch) +
                              region.x;
            // Only columns that could widen the span are read: with left 3 and right 9, later rows
            // check columns 0 to 2 and 9 onward.
            for (int x = 0; x < left; ++x)
                if (row[x] >> 24) {
                    left = x;
                    break;
                }
            for (int x = region.w - 1; x >= right; --x)
                if (row[x] >> 24) {
                    right = x + 1;
                    break;
                }
        }
        if (top < bottom && left < right) bands.push_back({top, bottom, left, right});
    }
    return bands;
}

} // namespace engine
