#pragma once

#include "render-context.hpp"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

// Copies of pictures scaled to the pixel sizes they are drawn at, shared by the objects that draw the
// same region of the same picture at the same size. A copy not drawn for two frames is dropped, so a
// copy lives while its size holds: a window resize or an object's new size leaves the old one unused.
class ScaledCopies {
public:
    struct Key {
        std::uint64_t serial;
        std::array<int, 4> source;
        int width, height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Found {
        SDL_Texture* texture = nullptr;
        const Bands* bands = nullptr;
        SDL_Surface* pixels = nullptr; // the texture's pixels in ARGB8888, when asked for
    };
    // A texture of `width` x `height` pixels showing the region, or nothing when SDL fails; with
    // `keepPixels`, its pixels too, kept as long as the copy.
    Found get(SDL_Renderer* sdl, std::uint64_t rendererId, ImageData& image, const SDL_Rect& region,
              int width, int height, std::uint64_t frame, bool keepPixels = false);
    // Drops the copies not drawn in the last two frames.
    void sweep(std::uint64_t frame);

private:
    struct Copy {
        OwnedTexture texture;
        Bands bands;
        std::uint64_t lastFrame = 0;
        OwnedSurface pixels;
    };
    std::unordered_map<Key, Copy, KeyHash> m_copies;
};

// Pictures on SDL's software renderer, whose blitters scale and turn through temporary surfaces and
// blend tinted pictures pixel by pixel: each picture is drawn from a copy at the pixel size it is
// drawn at, a turned one is kept turned while its size and angle hold, and where the target's own
// pixels can be written to (RenderContext::targetPixels) pictures that add, are tinted or are turned
// anew are blended into them by the engine's own loops (pixel-loops.hpp), to the same pixels.
class SoftwarePictures final : public PicturePath {
public:
    void picture(RenderContext& context, ImageData& image, const SDL_Rect& source, const Placement& place,
                 const SDL_Color& color, BlendMode blend, PictureState& state) override;
    // Drops the scaled copies not drawn in the last two frames.
    void sweep(std::uint64_t frame) { m_copies.sweep(frame); }

private:
    // A texture of the picture's region as it is drawn, and what the ways of drawing it need.
    struct Copy {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0; // the texture's pixels
        std::optional<SDL_Rect>
            part{};                    // the part of the texture that shows the picture; all of it when unset
        const Bands* bands = nullptr;  // the texture's bands, where known
        SDL_Surface* pixels = nullptr; // the texture's pixels in ARGB8888, where kept
    };
    Copy copyFor(RenderContext& context, ImageData& image, const SDL_Rect& source, int width, int height,
                 bool sizeHeld, bool keepPixels, BlendMode blend, PictureState& state);
    void drawUpright(RenderContext& context, ImageData& image, const SDL_Rect& source, const Copy& copy,
                     const SDL_FRect& box, const SDL_Color& color, BlendMode blend, bool straight);
    void drawTurned(RenderContext& context, const Copy& copy, const SDL_FRect& box, double degrees,
                    const SDL_Color& color, BlendMode blend, bool straight, bool angleHeld,
                    PictureState& state);

    void keepTurned(RenderContext& context, const Copy& copy, double degrees, int width, int height, bool own,
                    PictureState& state);

    // An additive texture drawn band by band onto the box.
    void drawBands(RenderContext& context, const Copy& copy, const SDL_FRect& box, const SDL_Color& color);
    // A texture of width x height pixels, clear but for `source` turned by `degrees` about the centre of
    // its box, whose top left lies at (boxX, boxY); straight alpha.
    OwnedTexture turnedCopy(RenderContext& context, SDL_Surface* source, double degrees, int width,
                            int height, int boxX, int boxY);
    // The region scaled to width x height into the state's own texture (its top left part).
    SDL_Texture* rescale(RenderContext& context, ImageData& image, const SDL_Rect& region, int width,
                         int height, PictureState& state);

    ScaledCopies m_copies;
};

} // namespace engine
