#pragma once

#include <SDL.h>
#include <cstdint>
#include <utility>

namespace engine {

// Ids of live renderers, never reused; a texture of a renderer that is gone was freed by SDL with it.
std::uint64_t registerRenderer();
void forgetRenderer(std::uint64_t id);
bool isLiveRenderer(std::uint64_t id);

// A texture of one renderer that frees itself (while its renderer lives) and counts as texture memory.
class OwnedTexture {
public:
    OwnedTexture() = default;
    OwnedTexture(SDL_Texture* texture, std::uint64_t rendererId, int width, int height);
    ~OwnedTexture();
    OwnedTexture(OwnedTexture&& other) noexcept { *this = std::move(other); }
    OwnedTexture& operator=(OwnedTexture&& other) noexcept;
    SDL_Texture* get() const { return m_texture; }
    std::uint64_t rendererId() const { return m_rendererId; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    explicit operator bool() const { return m_texture != nullptr; }
    void reset();

private:
    SDL_Texture* m_texture = nullptr;
    std::uint64_t m_rendererId = 0;
    int m_width = 0, m_height = 0;
};

} // namespace engine
