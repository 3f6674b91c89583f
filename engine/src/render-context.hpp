#pragma once

#include "draw-list.hpp"
#include "engine/display.hpp"
#include "picture.hpp"
#include "texture.hpp"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

class RenderContext;

// Where a transformed box lies on the target, when it is a rectangle (moved, turned, scaled, neither
// mirrored nor skewed): its centre, its size in pixels and its angle in degrees clockwise.
struct Placement {
    float centerX = 0, centerY = 0, width = 0, height = 0;
    double angle = 0;
};

// The placement of the box whose corners lie at these target pixels (top left, bottom left, bottom
// right, top right); nothing when they are no such rectangle.
std::optional<Placement> rectangular(const Point p[4]);

inline SDL_BlendMode sdlBlend(BlendMode blend) {
    return blend == BlendMode::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// What one display object remembers of its last picture drawn on SDL's software renderer (see
// software-pictures.hpp): the pixel size and angle it was drawn at, and, while these hold, its picture
// already turned to that angle.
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

// The way pictures placed as rectangles take on a target whose renderer draws them better with help
// than from their textures as they are (SDL's software renderer); the other targets have none.
class PicturePath {
public:
    // The region `source` of a picture, of the tint and alpha `color`, on the box `place`.
    virtual void picture(RenderContext& context, ImageData& image, const SDL_Rect& source,
                         const Placement& place, const SDL_Color& color, BlendMode blend,
                         PictureState& state) = 0;

protected:
    ~PicturePath() = default;
};

// State handed down the tree while drawing. `transform` maps the current local space to pixels.
class RenderContext {
public:
    SDL_Renderer* sdl = nullptr;
    std::uint64_t rendererId = 0;
    float scale = 1; // pixels per content unit
    Affine transform;
    float alpha = 1;
    // How pictures are drawn on this target when not straight from their textures; null on most.
    PicturePath* pictures = nullptr;
    std::uint64_t frame = 0;               // counts the frames drawn on this target
    int outputWidth = 0, outputHeight = 0; // pixels of the target
    Affine contentToPixels;                // the stage's transform
    // The software renderer's own target, ARGB8888 or RGB888, into which pictures may be blended
    // straight; null while drawing into a texture.
    SDL_Surface* targetPixels = nullptr;
    // While a frame is recorded, its calls are kept here instead of issued (see draw-list.hpp), the
    // blends into targetPixels among them.
    DrawList* recording = nullptr;

    // Every drawing call on the target goes through here.
    void draw(const DrawCommand& command);
    // The picture's texture on this target, made when first asked for.
    SDL_Texture* texture(ImageData& image);
    // A textured or plain quad; corners in local units (top left, bottom left, bottom right, top
    // right), uv in 0..1 of the texture in the same order.
    void quad(SDL_Texture* texture, const Point corners[4], const Point uv[4], const Color& color,
              float alpha, BlendMode blend, const Affine& transform);
    // A region of a picture (in its pixels; the whole picture when null) on the quad of `corners`:
    // through the target's picture path where it has one and the quad is a rectangle, otherwise from
    // the picture's texture.
    void picture(ImageData& image, const SDL_Rect* region, const Point corners[4], const Color& color,
                 float alpha, BlendMode blend, const Affine& transform, PictureState& state);
    void solidQuad(const Point corners[4], const Color& color, float alpha, BlendMode blend,
                   const Affine& transform);

    // Draws `draw` into a new texture of the pixel rectangle `area` of the target, with the context's
    // transform moved so that `area` starts at the texture's origin. The texture holds straight alpha,
    // transparent where nothing was drawn; `opaque` tells whether every pixel came out opaque.
    // `opaqueAreas` (target pixels) are known to come out opaque: something opaque is drawn there first,
    // and blending over an opaque pixel leaves it opaque. Their pixels are kept as drawn, of alpha 255,
    // not as the target's blend rounding leaves their alpha (SDL's software blend takes 255 to 254).
    OwnedTexture compose(const SDL_Rect& area, const std::function<void(RenderContext&)>& draw, bool& opaque,
                         const std::vector<SDL_Rect>& opaqueAreas = {});
};

} // namespace engine
