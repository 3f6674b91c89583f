/*
 * Draws the stage into the window or, when none is open, onto a surface through a software
 * renderer, and saves either as a PNG. present() draws only what changed and shows it, while
 * renderOffscreen() and screenshot() draw the whole stage. Painters and picture textures are kept
 * by renderer id, so both have to be dropped before their renderer is destroyed. Pictures and
 * fonts are passed on from the resource cache.
 */
#include "engine/renderer.hpp"

#include "engine/display.hpp"
#include "frame-painter.hpp"
#include "resource-cache.hpp"
#include "texture.hpp"
#include "window.hpp"

#include <SDL_image.h>
#include <unordered_map>
#include <utility>

namespace engine {

// Display and window are held by reference and must outlive the renderer, whose destructor still
// asks the window for its state.
struct Renderer::Impl {
    Display& display;
    Window& window;
    ResourceCache resources;
    // Headless, screenshots are drawn by SDL's software renderer on a surface of the display's size.
    SDL_Surface* shotSurface = nullptr;
    SDL_Renderer* shotRenderer = nullptr;
    // Means something only while shotRenderer is set.
    std::uint64_t shotRendererId = 0;
    // One painter per target renderer, by renderer id.
    std::unordered_map<std::uint64_t, FramePainter> painters;

    Impl(Display& d, Window& w, std::filesystem::path resourceDir)
        : display(d), window(w), resources(std::move(resourceDir)) {}

    FramePainter& painter(SDL_Renderer* target, std::uint64_t id) {
        const bool keepsPixels = target != window.renderer() || window.keepsBackBuffer();
        // The painter is built on the first call for an id; later calls return it unchanged, even
        // if keepsPixels would now differ.
        return painters.try_emplace(id, target, id, keepsPixels).first->second;
    }

    // The whole stage, drawn anew.
    void draw(SDL_Renderer* target, std::uint64_t id, float pixelScale) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(target, &width, &height);
        painter(target, id).drawWhole(display, pixelScale, softwareTarget(target, width, height));
    }

    // The pixels a software renderer draws into, when they are of a layout written to straight.
    SDL_Surface* softwareTarget(SDL_Renderer* target, int width, int height) {
        SDL_Surface* surface = target == shotRenderer        ? shotSurface
                               : target == window.renderer() ? window.surface()
                                                             : nullptr;
        // The size must equal the renderer's output, since callers work in output pixels, and a
        // surface that needs locking cannot be written to directly.
        if (!surface || surface->w != width || surface->h != height || SDL_MUSTLOCK(surface)) return nullptr;
        const Uint32 format = surface->format->format;
        // Both layouts hold 32 bits a pixel with red, green and blue in the same places.
        return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ? surface : nullptr;
    }

    bool ensureShotRenderer() {
        const int w = display.pixelWidth(), h = display.pixelHeight();
        if (shotSurface && shotSurface->w == w && shotSurface->h == h) return true;
        // A changed display size needs a new surface, and with it a new renderer, painter and
        // textures.
        dropShotRenderer();
        shotSurface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!shotSurface) return false;
        shotRenderer = SDL_CreateSoftwareRenderer(shotSurface);
        if (!shotRenderer) return false;
        shotRendererId = registerRenderer();
        return true;
    }

    // What was drawn with a renderer, before it goes.
    void forgetTarget(std::uint64_t id) {
        // An id that never drew anything has no entry, and erasing it does nothing.
        painters.erase(id);
        resources.forgetTextures(id);
    }

    void dropShotRenderer() {
        if (shotRenderer) {
            // The order matters: painter and textures go while their renderer still exists, and
            // the surface is freed last because the renderer draws into it. Clearing the pointers
            // makes a second call harmless.
            forgetTarget(shotRendererId);
            forgetRenderer(shotRendererId);
            SDL_DestroyRenderer(shotRenderer);
        }
        shotRenderer = nullptr;
        if (shotSurface) SDL_FreeSurface(shotSurface);
        shotSurface = nullptr;
    }
};

Renderer::Renderer(Display& display, Window& window, std::filesystem::path resourceDir)
    : m_impl(std::make_unique<Impl>(display, window, std::move(resourceDir))) {}

Renderer::~Renderer() {
    m_impl->dropShotRenderer();
    // The window's renderer is not destroyed here; only what was drawn with it is let go.
    if (hasWindow()) m_impl->forgetTarget(m_impl->window.rendererId());
}

bool Renderer::hasWindow() const {
    return m_impl->window.isOpen();
}

void Renderer::present() {
    if (!hasWindow()) return;
    SDL_Renderer* window = m_impl->window.renderer();
    FramePainter& painter = m_impl->painter(window, m_impl->window.rendererId());
    // Has to come before drawChanges(), which would otherwise build on a frame whose content is
    // gone.
    if (m_impl->window.takeContentLost()) painter.forgetLastFrame();
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(window, &width, &height);
    SDL_Surface* pixels = painter.isSoftware() ? m_impl->softwareTarget(window, width, height) : nullptr;
    // With nothing drawn there is nothing to show, so the window is left as it is.
    if (!painter.drawChanges(m_impl->display, 1, pixels)) return;
    m_impl->window.show(painter.lastDrawnAreas());
}

void Renderer::renderOffscreen() {
    // The result stays in shotSurface; no file is written.
    if (m_impl->ensureShotRenderer()) m_impl->draw(m_impl->shotRenderer, m_impl->shotRendererId, 1);
}

bool Renderer::screenshot(const std::filesystem::path& file) {
    std::error_code ignored;
    // An error here is passed over, as a folder that is still absent makes the save below fail and
    // return false.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (hasWindow()) {
        // What the window shows, margins included: read with an explicit rectangle of the whole output.
        SDL_Renderer* window = m_impl->window.renderer();
        // Drawn whole and read back before any show(), since the back buffer may not keep its
        // content once shown.
        m_impl->draw(window, m_impl->window.rendererId(), 1);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(window, &w, &h);
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!pixels) return false;
        const SDL_Rect whole{0, 0, w, h};
        // A failed read skips the save; the surface is freed either way.
        bool ok = SDL_RenderReadPixels(window, &whole, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                       pixels->pitch) == 0 &&
                  IMG_SavePNG(pixels, file.string().c_str()) == 0;
        SDL_FreeSurface(pixels);
        return ok;
    }
    if (!m_impl->ensureShotRenderer()) return false;
    m_impl->draw(m_impl->shotRenderer, m_impl->shotRendererId, 1);
    // SDL may still hold drawing calls in a batch; they must reach the surface before it is saved
    // directly.
    SDL_RenderFlush(m_impl->shotRenderer);
    return IMG_SavePNG(m_impl->shotSurface, file.string().c_str()) == 0;
}

std::filesystem::path Renderer::resolve(const std::string& path) const {
    return m_impl->resources.resolve(path);
}

std::shared_ptr<ImageData> Renderer::image(const std::string& path) {
    const Display& display = m_impl->display;
    return m_impl->resources.picture(path,
                                     display.useHighResolution() ? display.imageSuffix() : std::string());
}

TTF_Font* Renderer::font(const std::string& name, int pixelSize) {
    // The cache closes its fonts when it is destroyed, so callers must not close them or keep them
    // longer than this renderer.
    return m_impl->resources.font(name, pixelSize);
}

} // namespace engine
