#pragma once

#include <SDL.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Display;
class Input;

// The game's window, once opened (never in a headless run): SDL's video, the window (resizable,
// high-DPI), its renderer (accelerated where available, else SDL's software one), and the events it
// receives, which it feeds to Input in content units. It draws nothing: the renderer draws into it.
class Window {
public:
    explicit Window(Display& display) : m_display(display) {}
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window at a size in pixels, and gives the display the pixel size of what it shows.
    // Prints why when it cannot; the window stays closed then.
    void open(const std::string& title, int width, int height);
    // Whether there is a window to draw into.
    bool isOpen() const { return m_renderer != nullptr; }
    SDL_Renderer* renderer() const { return m_renderer; }
    std::uint64_t rendererId() const { return m_rendererId; }
    // Whether the renderer's back buffer still holds the last frame once it has been shown.
    bool keepsBackBuffer() const { return m_keepsBackBuffer; }
    // Shows what was drawn: on SDL's software renderer only these areas of the window's surface (all
    // of it when none are given), elsewhere the whole back buffer.
    void show(const std::vector<SDL_Rect>& areas);
    // The window's own pixels, which SDL's software renderer draws into; null without a window.
    SDL_Surface* surface() const { return m_window ? SDL_GetWindowSurface(m_window) : nullptr; }

    // Feeds the window's mouse and key events to `input` and its new pixel size to the display;
    // returns false once the window was closed.
    bool pumpEvents(Input& input, double nowMs);
    // Whether the window may no longer show the last frame drawn (shown again, resized, ...) since this
    // was last asked.
    bool takeContentLost() { return std::exchange(m_contentLost, false); }

private:
    Display& m_display;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::uint64_t m_rendererId = 0;
    bool m_ownsVideo = false;
    bool m_keepsBackBuffer = false;
    bool m_software = false;
    bool m_contentLost = false;
};

} // namespace engine
