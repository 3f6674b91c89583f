/*
 * Ties the life of a texture to the renderer that made it. Renderer ids are kept in one shared
 * list, and a wrapper looks its id up there before it destroys its texture. The wrapper also adds
 * the texture's bytes to the device's total when it takes one and subtracts them on release.
 */
#include "texture.hpp"

#include "engine/device.hpp"
#include "engine/runtime.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

namespace {

std::vector<std::uint64_t>& liveRenderers() {
    static std::vector<std::uint64_t> renderers;
    return renderers;
}

// Texture memory in use, as the device reports it to the frame-rate bar.
void trackTextureBytes(int width, int height, int sign) {
    // Widened before multiplying so that large sizes don't overflow int: 1024 x 512 counts
    // 2,097,152 bytes.
    if (Runtime::exists()) device().addTextureBytes(sign * static_cast<long long>(width) * height * 4);
}

} // namespace

std::uint64_t registerRenderer() {
    // Starting at 1 keeps 0, the id of an empty wrapper, from ever being live.
    static std::uint64_t next = 1;
    liveRenderers().push_back(next);
    return next++;
}

void forgetRenderer(std::uint64_t id) {
    std::erase(liveRenderers(), id);
}

bool isLiveRenderer(std::uint64_t id) {
    auto& live = liveRenderers();
    return std::find(live.begin(), live.end(), id) != live.end();
}

OwnedTexture::OwnedTexture(SDL_Texture* texture, std::uint64_t rendererId, int width, int height)
    : m_texture(texture), m_rendererId(rendererId), m_width(width), m_height(height) {
    if (m_texture) trackTextureBytes(width, height, +1);
}

OwnedTexture::~OwnedTexture() {
    reset();
}

OwnedTexture& OwnedTexture::operator=(OwnedTexture&& other) noexcept {
    if (this == &other) return *this;
    reset();
    m_texture = std::exchange(other.m_texture, nullptr);
    m_rendererId = other.m_rendererId;
    m_width = other.m_width;
    m_height = other.m_height;
    return *this;
}

void OwnedTexture::reset() {
    if (!m_texture) return;
    // A texture of a renderer that is gone was freed with it.
    if (isLiveRenderer(m_rendererId)) SDL_DestroyTexture(m_texture);
    // Counted off even when the renderer is gone, since the constructor had counted it in.
    trackTextureBytes(m_width, m_height, -1);
    m_texture = nullptr;
}

} // namespace engine
