/*
 * Opens an SDL window, routes its events and puts finished frames on screen. open() sets up video,
 * window and renderer in that order, and the destructor undoes them in reverse. pumpEvents()
 * drains SDL's queue, turning mouse positions into content units and passing size changes to the
 * display. It also raises a flag when the picture may be gone, which takeContentLost() reads and
 * clears. Without a renderer the object is inert: show() does nothing and pumpEvents() returns
 * true.
 */
#include "window.hpp"

#include "engine/display.hpp"
#include "engine/input.hpp"
#include "texture.hpp"

#include <SDL_opengl.h>
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <string_view>

namespace engine {

namespace {

// Whether a window renderer's back buffer still holds the frame last shown when
// the next one begins. SDL promises nothing of the kind but for its software
// renderer, which draws into the window's own surface. Mesa's software
// rasterisers on X11 copy the back buffer to the window and leave it as it was;
// they are also where every pixel drawn costs the processor. Elsewhere (a
// graphics card, which may swap buffers) frames are drawn whole.
bool keepsBackBuffer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    const std::string_view name = info.name;
    if (name == "software") return true;
    const char* video = SDL_GetCurrentVideoDriver();
    if ((name != "opengl" && name != "opengles2") || !video || std::string_view(video) != "x11") return false;
    // The function's address is looked up at run time, so GL need not be linked for it. Its answer
    // counts only with a current context, hence the test below.
    const auto getString = reinterpret_cast<decltype(&glGetString)>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return false;
    const auto* rasteriser = reinterpret_cast<const char*>(getString(GL_RENDERER));
    if (!rasteriser) return false;
    const std::string_view mesa = rasteriser;
    // The renderer string goes on with version details after the name, so only its start is
    // compared.
    return mesa.starts_with("llvmpipe") || mesa.starts_with("softpipe");
}

// Window events after which the window may no longer show the last frame drawn.
bool windowContentLost(Uint8 event) {
    switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        return true;
    default:
        return false;
    }
}

std::string keyName(SDL_Keycode code) {
    std::string name = SDL_GetKeyName(code);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 may be as plain char.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // SDL calls Android's back button "AC Back", lower-cased by now.
    if (name == "ac back") return "back";
    return name;
}

} // namespace

void Window::open(const std::string& title, int width, int height) {
    // SDL reads this hint when a texture is made, so it has to be set before the first one; "1"
    // asks for linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::cerr << "Cannot open a window: " << SDL_GetError() << '\n';
        return;
    }
    // Set only after the subsystem has started, so the destructor quits just what was begun here,
    // even if a later step fails.
    m_ownsVideo = true;
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
        std::cerr << "Cannot open a window: " << SDL_GetError() << '\n';
        return;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) return;
    m_rendererId = registerRenderer();
    // The engine:: prefix reaches the free function, which the member of the same name would hide.
    m_keepsBackBuffer = engine::keepsBackBuffer(m_renderer);
    SDL_RendererInfo info{};
    m_software =
        SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name && std::string_view(info.name) == "software";
    int w = 0, h = 0;
    // On a high-DPI screen the output can hold more pixels than the width and height asked for.
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    m_display.setPixelSize(w, h);
}

void Window::show(const std::vector<SDL_Rect>& areas) {
    if (!m_renderer) return;
    if (!m_software || areas.empty()) {
        SDL_RenderPresent(m_renderer);
        return;
    }
    // SDL queues draw calls; they have to reach the surface before its areas are copied to the
    // window.
    SDL_RenderFlush(m_renderer);
    SDL_UpdateWindowSurfaceRects(m_window, areas.data(), static_cast<int>(areas.size()));
}

Window::~Window() {
    if (m_renderer) {
        forgetRenderer(m_rendererId);
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::pumpEvents(Input& input, double nowMs) {
    if (!isOpen()) return true;
    int windowW = 1, windowH = 1, outputW = 1, outputH = 1;
    SDL_GetWindowSize(m_window, &windowW, &windowH);
    SDL_GetRendererOutputSize(m_renderer, &outputW, &outputH);
    // Mouse positions come in window units: with a window 480 wide and an output of 960 the
    // density is 2, so x = 100 becomes pixel 200.
    const float density = static_cast<float>(outputW) / std::max(1, windowW);
    auto pointer = [&](TouchPhase phase, int x, int y) {
        const Point p = m_display.pixelToContent({x * density, y * density});
        input.pointer(phase, p.x, p.y, 0, nowMs);
    };

    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            // The loop goes on, so events queued behind the quit are still delivered.
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GetRendererOutputSize(m_renderer, &outputW, &outputH);
                m_display.setPixelSize(outputW, outputH);
            }
            if (windowContentLost(event.window.event)) m_contentLost = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                pointer(TouchPhase::began, event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK)
                pointer(TouchPhase::moved, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                pointer(TouchPhase::ended, event.button.x, event.button.y);
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is dropped, so a held key gives one "down".
            if (!event.key.repeat) input.key("down", keyName(event.key.keysym.sym));
            break;
        case SDL_KEYUP:
            input.key("up", keyName(event.key.keysym.sym));
            break;
        default:
            break;
        }
    }
    return open;
}

} // namespace engine
