#pragma once

#include "engine/display.hpp"

#include <SDL.h>
#include <cstdint>
#include <map>
#include <string>

namespace engine {

class Renderer;

// A decoded picture: its pixels and the textures made from them, one per SDL renderer.
struct ImageData {
    std::string path;
    SDL_Surface* surface = nullptr;
    float density = 1; // pixels per content unit at its natural size (3 for an "@3x" file)
    std::map<std::uint64_t, SDL_Texture*> textures; // by renderer id
    float naturalWidth() const { return surface ? surface->w / density : 0; }
    float naturalHeight() const { return surface ? surface->h / density : 0; }
    ~ImageData();
};

// Ids of live renderers; a texture of a renderer that is gone was freed by SDL with it.
std::uint64_t registerRenderer();
void forgetRenderer(std::uint64_t id);
bool isLiveRenderer(std::uint64_t id);

// State handed down the tree while drawing. `transform` maps the current local space to pixels.
class RenderContext {
public:
    SDL_Renderer* sdl = nullptr;
    std::uint64_t rendererId = 0;
    Renderer* renderer = nullptr;
    float scale = 1; // pixels per content unit
    Affine transform;
    float alpha = 1;

    SDL_Texture* texture(ImageData& image);
    // A textured or plain quad; corners in local units (top left, bottom left, bottom right, top
    // right), uv in 0..1 of the texture in the same order.
    void quad(SDL_Texture* texture, const Point corners[4], const Point uv[4], const Color& color, float alpha,
              BlendMode blend, const Affine& transform);
    void solidQuad(const Point corners[4], const Color& color, float alpha, BlendMode blend, const Affine& transform);
};

} // namespace engine
