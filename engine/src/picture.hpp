#pragma once

#include "picture-decoder.hpp"
#include "resource-files.hpp"
#include "texture.hpp"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Rows of a picture and the columns between its first and last pixel that is not fully transparent,
// in pixels of the picture; an additive picture is drawn band by band, leaving its clear corners out.
struct Band {
    int top = 0, bottom = 0, left = 0, right = 0;
};
using Bands = std::vector<Band>;
// The bands of a region of ARGB8888 pixels.
Bands transparentMargins(SDL_Surface* argb, const SDL_Rect& region);

// A picture: its size, its pixels (decoded from its file ahead or when first drawn), what is worked out from
// them once, and the textures made from them, one per SDL renderer.
struct ImageData {
    ImageData();
    // A picture of these pixels, which it owns from now on.
    static std::shared_ptr<ImageData> fromSurface(SDL_Surface* pixels, float density);
    std::filesystem::path file; // where the pixels are read from when first needed
    // For an "@3x" twin, its plain picture, whose pixels are read instead when the twin's cannot be
    // decoded; empty otherwise.
    std::filesystem::path plainFile;
    int width = 0, height = 0; // pixels
    float density = 1;         // pixels per content unit at its natural size (3 for an "@3x" file)
    std::map<std::uint64_t, OwnedTexture> textures; // by renderer id
    float naturalWidth() const { return width / density; }
    float naturalHeight() const { return height / density; }
    // Has `decoder` decode the pixels ahead of their first use, unless they are known or asked for.
    void decodeAhead(PictureDecoder& decoder);
    // The pixels, decoded now (or waited for, when decoded ahead) if they were not; nothing when the
    // file cannot be read.
    SDL_Surface* pixels();
    // Takes the outcome of decoding `file`, the first time the pixels are known: the pixels, or (once
    // told why there are none) those of the plain picture of a twin. Decoding is kept apart from this
    // step, which prints and must run on the frame loop's thread.
    void takePixels(DecodedPicture decoded);
    // The pixels as ARGB8888, converted when first asked for.
    SDL_Surface* argbPixels();
    // Names this picture in the draw caches, which outlive it; never reused.
    const std::uint64_t serial;
    // Whether the region has no pixel that is not fully opaque; worked out once per region.
    bool isOpaque(const SDL_Rect& region);
    // The region's bands; worked out once per region.
    const Bands& bands(const SDL_Rect& region);
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

private:
    OwnedSurface m_surface;
    OwnedSurface m_argb;
    bool m_decoded = false;
    std::shared_ptr<PictureDecoder::Pending> m_pending; // the pixels of `file`, decoded ahead
    std::map<std::array<int, 4>, bool> m_opaque;
    std::map<std::array<int, 4>, Bands> m_bands;
};

} // namespace engine
