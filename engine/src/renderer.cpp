#include "engine/renderer.hpp"

#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "render-context.hpp"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <unordered_map>

namespace engine {

namespace {

std::vector<std::uint64_t>& liveRenderers() {
    static std::vector<std::uint64_t> renderers;
    return renderers;
}

constexpr const char* systemFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Texture memory in use, as the device reports it to the frame-rate bar.
void trackTextureBytes(const SDL_Surface* surface, int sign) {
    if (surface && Runtime::exists())
        device().addTextureBytes(sign * static_cast<long long>(surface->w) * surface->h * 4);
}

} // namespace

std::uint64_t registerRenderer() {
    static std::uint64_t next = 1;
    liveRenderers().push_back(next);
    return next++;
}
void forgetRenderer(std::uint64_t id) { std::erase(liveRenderers(), id); }
bool isLiveRenderer(std::uint64_t id) {
    auto& live = liveRenderers();
    return std::find(live.begin(), live.end(), id) != live.end();
}

ImageData::~ImageData() {
    for (auto& [renderer, texture] : textures)
        if (isLiveRenderer(renderer)) {
            SDL_DestroyTexture(texture);
            trackTextureBytes(surface, -1);
        }
    if (surface) SDL_FreeSurface(surface);
}

SDL_Texture* RenderContext::texture(ImageData& image) {
    if (!image.surface) return nullptr;
    auto it = image.textures.find(rendererId);
    if (it != image.textures.end()) return it->second;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, image.surface);
    if (texture) {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        image.textures[rendererId] = texture;
        trackTextureBytes(image.surface, +1);
    }
    return texture;
}

static SDL_Color toSdl(const Color& color, float alpha) {
    auto channel = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a * alpha)};
}

void RenderContext::quad(SDL_Texture* tex, const Point corners[4], const Point uv[4], const Color& color, float a,
                         BlendMode blend, const Affine& t) {
    const SDL_Color c = toSdl(color, a);
    if (c.a == 0 || !tex) return;
    Point p[4];
    for (int i = 0; i < 4; ++i) p[i] = t.apply(corners[i]);
    const SDL_BlendMode mode = blend == BlendMode::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(tex, mode);

    // A plain rectangle (moved, rotated, scaled, not mirrored or skewed) goes through RenderCopyEx,
    // which every renderer blends correctly; other shapes through RenderGeometry.
    const Point u{p[3].x - p[0].x, p[3].y - p[0].y}, v{p[1].x - p[0].x, p[1].y - p[0].y};
    const float w = std::hypot(u.x, u.y), h = std::hypot(v.x, v.y);
    const bool rectangular = std::fabs(p[0].x + u.x + v.x - p[2].x) < 0.01f && std::fabs(p[0].y + u.y + v.y - p[2].y) < 0.01f &&
                             std::fabs(u.x * v.x + u.y * v.y) <= 0.001f * (w * h + 1) && u.x * v.y - u.y * v.x > 0;
    if (rectangular) {
        int texW = 0, texH = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
        const SDL_Rect src{static_cast<int>(std::lround(uv[0].x * texW)), static_cast<int>(std::lround(uv[0].y * texH)),
                           std::max(1, static_cast<int>(std::lround((uv[2].x - uv[0].x) * texW))),
                           std::max(1, static_cast<int>(std::lround((uv[2].y - uv[0].y) * texH)))};
        const float cx = p[0].x + (u.x + v.x) / 2, cy = p[0].y + (u.y + v.y) / 2;
        const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
        const double angle = std::atan2(u.y, u.x) * 180.0 / 3.14159265358979323846;
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyExF(sdl, tex, &src, &dst, angle, nullptr, SDL_FLIP_NONE);
        return;
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = {p[i].x, p[i].y};
        vertices[i].color = c;
        vertices[i].tex_coord = {uv[i].x, uv[i].y};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl, tex, vertices, 4, indices, 6);
}

// Plain shapes are drawn with a white texture: SDL's software renderer ignores additive blending
// on untextured geometry.
void RenderContext::solidQuad(const Point corners[4], const Color& color, float a, BlendMode blend, const Affine& t) {
    static ImageData* const white = [] {
        auto* data = new ImageData();
        data->surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(data->surface, nullptr, SDL_MapRGBA(data->surface->format, 255, 255, 255, 255));
        return data;
    }();
    static const Point uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    quad(texture(*white), corners, uv, color, a, blend, t);
}

struct Renderer::Impl {
    Display& display;
    std::filesystem::path resourceDir;
    SDL_Window* window = nullptr;
    SDL_Renderer* windowRenderer = nullptr;
    std::uint64_t windowRendererId = 0;
    SDL_Surface* shotSurface = nullptr;
    SDL_Renderer* shotRenderer = nullptr;
    std::uint64_t shotRendererId = 0;
    std::unordered_map<std::string, std::shared_ptr<ImageData>> images;
    std::unordered_map<std::string, TTF_Font*> fonts;
    bool ownsVideo = false;

    explicit Impl(Display& d) : display(d) {}

    void draw(SDL_Renderer* target, std::uint64_t id, float pixelScale) {
        SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
        SDL_RenderClear(target);
        RenderContext context;
        context.sdl = target;
        context.rendererId = id;
        context.scale = display.scale() * pixelScale;
        context.transform = {context.scale, 0, 0, context.scale, display.offsetX() * pixelScale,
                             display.offsetY() * pixelScale};
        display.stageGroup()->draw(context);
    }

    bool ensureShotRenderer() {
        const int w = display.pixelWidth(), h = display.pixelHeight();
        if (shotSurface && shotSurface->w == w && shotSurface->h == h) return true;
        dropShotRenderer();
        shotSurface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!shotSurface) return false;
        shotRenderer = SDL_CreateSoftwareRenderer(shotSurface);
        if (!shotRenderer) return false;
        shotRendererId = registerRenderer();
        return true;
    }

    void dropRenderer(SDL_Renderer* renderer, std::uint64_t id) {
        if (!renderer) return;
        forgetRenderer(id);
        for (auto& [path, image] : images)
            if (image->textures.erase(id)) trackTextureBytes(image->surface, -1);
        SDL_DestroyRenderer(renderer);
    }

    void dropShotRenderer() {
        dropRenderer(shotRenderer, shotRendererId);
        shotRenderer = nullptr;
        if (shotSurface) SDL_FreeSurface(shotSurface);
        shotSurface = nullptr;
    }
};

Renderer::Renderer(Display& display, const RuntimeOptions& options) : m_impl(std::make_unique<Impl>(display)) {
    m_impl->resourceDir = options.resourceDir;
    if (!TTF_WasInit()) TTF_Init();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (options.headless) return;

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::cerr << "Cannot open a window: " << SDL_GetError() << '\n';
        return;
    }
    m_impl->ownsVideo = true;
    m_impl->window = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.windowWidth, options.windowHeight,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_impl->window) {
        std::cerr << "Cannot open a window: " << SDL_GetError() << '\n';
        return;
    }
    m_impl->windowRenderer =
        SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_impl->windowRenderer) m_impl->windowRenderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (m_impl->windowRenderer) {
        m_impl->windowRendererId = registerRenderer();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_impl->windowRenderer, &w, &h);
        display.setPixelSize(w, h);
    }
}

Renderer::~Renderer() {
    m_impl->dropShotRenderer();
    m_impl->dropRenderer(m_impl->windowRenderer, m_impl->windowRendererId);
    if (m_impl->window) SDL_DestroyWindow(m_impl->window);
    for (auto& [key, font] : m_impl->fonts) TTF_CloseFont(font);
    m_impl->images.clear();
    if (m_impl->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Renderer::hasWindow() const { return m_impl->windowRenderer != nullptr; }

namespace {

std::string keyName(SDL_Keycode code) {
    std::string name = SDL_GetKeyName(code);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "ac back") return "back";
    return name;
}

} // namespace

bool Renderer::pumpEvents(Input& input, double nowMs) {
    if (!hasWindow()) return true;
    int windowW = 1, windowH = 1, outputW = 1, outputH = 1;
    SDL_GetWindowSize(m_impl->window, &windowW, &windowH);
    SDL_GetRendererOutputSize(m_impl->windowRenderer, &outputW, &outputH);
    const float density = static_cast<float>(outputW) / std::max(1, windowW);
    auto content = [&](int x, int y) { return m_impl->display.pixelToContent({x * density, y * density}); };

    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GetRendererOutputSize(m_impl->windowRenderer, &outputW, &outputH);
                m_impl->display.setPixelSize(outputW, outputH);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                const Point p = content(event.button.x, event.button.y);
                input.pointer(TouchPhase::began, p.x, p.y, 0, nowMs);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK) {
                const Point p = content(event.motion.x, event.motion.y);
                input.pointer(TouchPhase::moved, p.x, p.y, 0, nowMs);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                const Point p = content(event.button.x, event.button.y);
                input.pointer(TouchPhase::ended, p.x, p.y, 0, nowMs);
            }
            break;
        case SDL_KEYDOWN:
            if (!event.key.repeat) input.key("down", keyName(event.key.keysym.sym));
            break;
        case SDL_KEYUP: input.key("up", keyName(event.key.keysym.sym)); break;
        default: break;
        }
    }
    return open;
}

void Renderer::present() {
    if (!hasWindow()) return;
    m_impl->draw(m_impl->windowRenderer, m_impl->windowRendererId, 1);
    SDL_RenderPresent(m_impl->windowRenderer);
}

void Renderer::renderOffscreen() {
    if (m_impl->ensureShotRenderer()) m_impl->draw(m_impl->shotRenderer, m_impl->shotRendererId, 1);
}

bool Renderer::screenshot(const std::filesystem::path& file) {
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (hasWindow()) {
        // What the window shows, margins included: read with an explicit rectangle of the whole output.
        m_impl->draw(m_impl->windowRenderer, m_impl->windowRendererId, 1);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_impl->windowRenderer, &w, &h);
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!pixels) return false;
        const SDL_Rect whole{0, 0, w, h};
        bool ok = SDL_RenderReadPixels(m_impl->windowRenderer, &whole, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                       pixels->pitch) == 0 &&
                  IMG_SavePNG(pixels, file.string().c_str()) == 0;
        SDL_FreeSurface(pixels);
        return ok;
    }
    if (!m_impl->ensureShotRenderer()) return false;
    m_impl->draw(m_impl->shotRenderer, m_impl->shotRendererId, 1);
    SDL_RenderFlush(m_impl->shotRenderer);
    return IMG_SavePNG(m_impl->shotSurface, file.string().c_str()) == 0;
}

std::filesystem::path Renderer::resolve(const std::string& path) const {
    std::filesystem::path p(path);
    if (p.is_absolute()) return p;
    return m_impl->resourceDir / p;
}

std::shared_ptr<ImageData> Renderer::image(const std::string& path) {
    const bool high = m_impl->display.useHighResolution();
    const std::string key = (high ? "3x:" : "1x:") + path;
    if (auto it = m_impl->images.find(key); it != m_impl->images.end()) return it->second;

    auto data = std::make_shared<ImageData>();
    data->path = path;
    const std::filesystem::path plain = resolve(path);
    if (high) {
        std::filesystem::path twin = plain;
        twin.replace_filename(plain.stem().string() + m_impl->display.imageSuffix() + plain.extension().string());
        if (std::filesystem::exists(twin)) {
            data->surface = IMG_Load(twin.string().c_str());
            data->density = 3;
            // The twin's natural size is that of the plain picture.
            if (data->surface) {
                if (SDL_Surface* base = IMG_Load(plain.string().c_str())) {
                    data->density = static_cast<float>(data->surface->w) / std::max(1, base->w);
                    SDL_FreeSurface(base);
                }
            }
        }
    }
    if (!data->surface) {
        data->surface = IMG_Load(plain.string().c_str());
        data->density = 1;
    }
    if (!data->surface) {
        std::cerr << "WARNING: cannot load image \"" << path << "\": " << IMG_GetError() << '\n';
        return nullptr;
    }
    m_impl->images[key] = data;
    return data;
}

void* Renderer::font(const std::string& name, int pixelSize) {
    const std::string key = name + "#" + std::to_string(pixelSize);
    if (auto it = m_impl->fonts.find(key); it != m_impl->fonts.end()) return it->second;
    std::filesystem::path file = name.empty() ? resolve("system.ttf") : resolve(name);
    if (!std::filesystem::exists(file)) file = systemFontFallback;
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), std::max(1, pixelSize));
    if (!font && file != systemFontFallback) font = TTF_OpenFont(systemFontFallback, std::max(1, pixelSize));
    if (font) m_impl->fonts[key] = font;
    return font;
}

} // namespace engine
