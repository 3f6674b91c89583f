#pragma once

#include <filesystem>
#include <memory>
#include <string>

// The renderer draws the stage: into the window (engine/src/window.hpp) when one is open, or, headless,
// onto a software surface only when a screenshot is asked for. It also hands out the pictures and fonts
// of the resource folder that the display objects draw with.

struct _TTF_Font; // SDL_ttf's font, as its header names it
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Display;
class Window;
struct ImageData;

class Renderer {
public:
    Renderer(Display& display, Window& window, std::filesystem::path resourceDir);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool hasWindow() const;
    // Window: draws the stage and shows it. Headless: nothing.
    void present();
    // Draws the whole window (letter-box margins included) into a PNG file.
    bool screenshot(const std::filesystem::path& file);
    // Draws the stage offscreen without saving (benchmarks).
    void renderOffscreen();

    // A picture of the resource folder ("scene/menu/img/titleLogo.png"); its "@3x" twin is used when
    // the display's scale calls for it and the twin exists. Cached; nothing when it cannot be read.
    std::shared_ptr<ImageData> image(const std::string& path);
    // A font file of the resource folder (empty: the system font) at a pixel size. Cached.
    TTF_Font* font(const std::string& name, int pixelSize);
    std::filesystem::path resolve(const std::string& path) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

Renderer& renderer();

} // namespace engine
