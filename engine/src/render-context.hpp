#pragma once

#include "draw-list.hpp"
#include "engine/display.hpp"
#include "picture.hpp"
#include "texture.hpp"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// What one display object remembers of its last draw on the software renderer: the pixel size and
// angle it was drawn at, and, while these hold, its picture already turned to that angle.
struct PictureState {
    int width = -1, height = -1;
    double angle = 0;
    std::array<int, 4> source{};
    std::uint64_t rendererId = 0, serial = 0;
    OwnedTexture turned;          // the turned picture, straight alpha
    int turnedX = 0, turnedY = 0; // where the box's top left lies in it
    // While a large picture's size changes: the picture scaled anew each frame into this texture.
    OwnedTexture rescaled;
};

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
    void clear() { m_copies.clear(); }

private:
    struct Copy {
        OwnedTexture texture;
        Bands bands;
        std::uint64_t lastFrame = 0;
        OwnedSurface pixels;
    };
    std::unordered_map<Key, Copy, KeyHash> m_copies;
};

// State handed down the tree while drawing. `transform` maps the current local space to pixels.
class RenderContext {
public:
    SDL_Renderer* sdl = nullptr;
    std::uint64_t rendererId = 0;
    float scale = 1; // pixels per content unit
    Affine transform;
    float alpha = 1;
    // SDL's software renderer: pictures are pre-scaled and turned ones kept, since its blitters scale
    // and turn through temporary surfaces.
    bool software = false;
    std::uint64_t frame = 0;               // counts the frames drawn on this target
    int outputWidth = 0, outputHeight = 0; // pixels of the target
    Affine contentToPixels;                // the stage's transform
    ScaledCopies* scaledCopies = nullptr;
    // The software renderer's own target, ARGB8888 or RGB888, into which additive pictures are added
    // straight; null while drawing into a texture.
    SDL_Surface* targetPixels = nullptr;
    // While a frame is recorded, its calls are kept here instead of issued (see draw-list.hpp); never
    // while targetPixels is written to.
    DrawList* recording = nullptr;

    // Every drawing call on the target goes through here.
    void draw(const DrawCommand& command);
    SDL_Texture* texture(ImageData& image);
    // A textured or plain quad; corners in local units (top left, bottom left, bottom right, top
    // right), uv in 0..1 of the texture in the same order.
    void quad(SDL_Texture* texture, const Point corners[4], const Point uv[4], const Color& color,
              float alpha, BlendMode blend, const Affine& transform);
    // A region of a picture (in its pixels; the whole picture when null) on the quad of `corners`.
    void picture(ImageData& image, const SDL_Rect* region, const Point corners[4], const Color& color,
                 float alpha, BlendMode blend, const Affine& transform, PictureState& state);
    void solidQuad(const Point corners[4], const Color& color, float alpha, BlendMode blend,
                   const Affine& transform);
    void drawBands(SDL_Texture* texture, const Bands& bands, int textureWidth, int textureHeight,
                   const SDL_FRect& dst, const SDL_Color& color);
    // What drawBands draws, without SDL: `source` (ARGB8888) tinted by `color` and blended into
    // targetPixels.
    void blendBands(SDL_Surface* source, const Bands& bands, const SDL_Color& color, BlendMode blend,
                    const SDL_FRect& dst);
    // `source`, of the box's size, turned by `degrees` clockwise about the box's centre and blended into
    // targetPixels.
    void blendTurned(SDL_Surface* source, const SDL_Color& color, BlendMode blend, const SDL_FRect& dst,
                     double degrees);
    // A texture of width x height pixels, clear but for `source` turned by `degrees` about the centre
    // of its box, whose top left lies at (boxX, boxY); straight alpha.
    OwnedTexture turnedCopy(SDL_Surface* source, double degrees, int width, int height, int boxX, int boxY);
    // The region scaled to width x height into the state's own texture (its top left part).
    SDL_Texture* rescale(ImageData& image, const SDL_Rect& region, int width, int height,
                         PictureState& state);

    // Draws `draw` into a new texture of the pixel rectangle `area` of the target, with the context's
    // transform moved so that `area` starts at the texture's origin. The texture holds straight alpha,
    // transparent where nothing was drawn; `opaque` tells whether every pixel came out opaque.
    OwnedTexture compose(const SDL_Rect& area, const std::function<void(RenderContext&)>& draw, bool& opaque);
};

} // namespace engine
