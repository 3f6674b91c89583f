#pragma once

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
    enum class Kind : std::uint8_t { copy, geometry, fill };
    Kind kind = Kind::copy;
    // copy and geometry. The pointer is used only in the frame the command was made in.
    SDL_Texture* texture = nullptr;
    std::uint64_t textureSerial = 0;
    // copy: the source rectangle in texture pixels (the whole texture when `wholeSource`), the box on
    // the target and the angle in degrees clockwise about the box's centre.
    SDL_Rect source{};
    bool wholeSource = false;
    SDL_FRect box{};
    double angle = 0;
    // geometry: a quad (corners in order, drawn as two triangles 0-1-2 and 0-2-3).
    std::array<SDL_Vertex, 4> vertices{};
    // copy: the texture's colour and alpha modulation; fill: the colour.
    SDL_Color color{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // The target pixels the call may touch.
    SDL_Rect bounds{};

    // Same call, same pixels: every field but the texture's address.
    bool sameAs(const DrawCommand& other) const;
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

// Issues the call on the renderer's current target.
void issue(SDL_Renderer* sdl, const DrawCommand& command);

// The smallest rectangle holding every pixel that drawing `after` may leave different from drawing
// `before`, over the same starting pixels: the bounds of the calls that are not the same in both
// lists once their common beginning and common end are set aside. Empty (w == 0) when the lists draw
// alike.
SDL_Rect changedArea(const DrawList& before, const DrawList& after);

} // namespace engine
