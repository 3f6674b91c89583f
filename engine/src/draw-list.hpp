#pragma once

#include "picture.hpp"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// One drawing call on a target, with everything that decides the pixels it touches and how.
//
// A target that keeps its pixels from one frame to the next needs only the area where this frame's
// calls differ from the last frame's redrawn: the pixels elsewhere come out the same. Textures are
// told apart by a serial given when one is first drawn (see textureSerial), so a texture freed and
// another made at the same address are two textures. A texture's pixels must not change once it has
// been drawn on such a target; a texture that changes is a new texture.
struct DrawCommand {
    // blend and blendTurned: a picture blended by the engine's own loops straight into the pixels of
    // SDL's software renderer (see pixel-loops.hpp), upright band by band or turned.
    enum class Kind : std::uint8_t { copy, geometry, fill, blend, blendTurned };
    Kind kind = Kind::copy;
    // copy, geometry and the blends (the texture whose pixels they blend). The pointers are used only in
    // the frame the command was made in.
    SDL_Texture* texture = nullptr;
    std::uint64_t textureSerial = 0;
    // The blends: the texture's pixels in ARGB8888, and for blend its bands.
    SDL_Surface* pixels = nullptr;
    const Bands* bands = nullptr;
    // copy: the source rectangle in texture pixels (the whole texture when `wholeSource`), the box on
    // the target and the angle in degrees clockwise about the box's centre; the blends: the box, of the
    // picture's size for blendTurned, and its angle.
    SDL_Rect source{};
    bool wholeSource = false;
    SDL_FRect box{};
    double angle = 0;
    // geometry: a quad (corners in order, drawn as two triangles 0-1-2 and 0-2-3).
    std::array<SDL_Vertex, 4> vertices{};
    // copy and the blends: the texture's colour and alpha modulation; fill: the colour.
    SDL_Color color{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // The target pixels the call may touch.
    SDL_Rect bounds{};
    // Whether SDL's software renderer, drawing it inside a clip rectangle, surely gives the very pixels
    // it gives unclipped there. It samples a scaled copy from where the clip cuts it; turned copies and
    // free shapes are not counted on either. Those are drawn whole or not at all.
    bool clipsExactly = true;

    // Same call, same pixels: every field but the texture's address.
    bool sameAs(const DrawCommand& other) const;
    // Whether the call replaces every pixel of `area` whatever it held: an upright copy or fill that
    // does not blend and covers it whole.
    bool overwrites(const SDL_Rect& area) const;
};

using DrawList = std::vector<DrawCommand>;

// The serial of a texture, given the first time it is asked for; never 0, never reused.
std::uint64_t textureSerial(SDL_Texture* texture);
// Gives the texture a new serial, after its pixels were changed.
void renewTextureSerial(SDL_Texture* texture);

// Commands for a textured copy, a textured quad and a filled rectangle, with their bounds.
DrawCommand copyCommand(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& box, double angle,
                        SDL_Color color, SDL_BlendMode blend);
DrawCommand geometryCommand(SDL_Texture* texture, const std::array<SDL_Vertex, 4>& vertices,
                            SDL_BlendMode blend);
DrawCommand fillCommand(const SDL_FRect& box, SDL_Color color, SDL_BlendMode blend);

// A picture's pixels (ARGB8888, those of `texture`) blended by the engine's loops into the target's
// pixels: upright on `box` (of whole pixels, the picture scaled to it) band by band, or turned by
// `angle` degrees clockwise about the centre of `box` (of the picture's size).
DrawCommand blendCommand(SDL_Texture* texture, SDL_Surface* pixels, const Bands& bands, const SDL_FRect& box,
                         SDL_Color color, SDL_BlendMode blend);
DrawCommand blendTurnedCommand(SDL_Texture* texture, SDL_Surface* pixels, const SDL_FRect& box, double angle,
                               SDL_Color color, SDL_BlendMode blend);

// Where calls are issued: a renderer, and for the blends its own pixels (SDL's software renderer,
// ARGB8888 or RGB888). `clip`: the only pixels the blends may write, as the renderer's own clip
// rectangle keeps its calls to it; none when null.
struct DrawTarget {
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* pixels = nullptr;
    const SDL_Rect* clip = nullptr;
};

// Issues the call on the renderer's current target. A blend without the target's pixels is skipped.
void issue(const DrawTarget& target, const DrawCommand& command);

// The areas of a target that a frame draws again: at most `maxAreas` rectangles, each at least as
// costly to draw as a square of `areaCost` pixels whatever its size, so that two are drawn as one
// where that costs little more.
struct AreaBudget {
    SDL_Rect target{};
    int maxAreas = 8;
    int areaCost = 96 * 96;
};

// Rectangles inside `budget.target` holding every pixel that drawing `after` may leave different from
// drawing `before`, over the same starting pixels: the bounds of the calls of each list that are not
// matched, in order, by the same call in the other. None when the lists draw alike. `areas` is
// replaced; its room is kept from frame to frame.
void changedAreas(const DrawList& before, const DrawList& after, const AreaBudget& budget,
                  std::vector<SDL_Rect>& areas);

// Adds a rectangle to `areas`, joined with one that it adds little to and kept within the budget.
void addArea(std::vector<SDL_Rect>& areas, const SDL_Rect& area, const AreaBudget& budget);

// Widens each area to hold the whole bounds (within the target) of every call that does not clip
// exactly and crosses its edge, so that none is drawn in part.
void holdCutCalls(std::vector<SDL_Rect>& areas, const DrawList& calls, const AreaBudget& budget);

} // namespace engine
