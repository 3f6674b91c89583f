#pragma once

#include "draw-list.hpp"
#include "render-context.hpp"
#include "software-pictures.hpp"

#include <SDL.h>
#include <cstdint>
#include <vector>

namespace engine {

class Display;

// Draws the stage on one SDL renderer's target, frame after frame, and keeps what it needs from one
// frame to the next: on SDL's software renderer its way with pictures (their scaled copies) and, for a
// target that keeps its pixels between frames, the calls of the last frame, so that only what changed
// is drawn again.
class FramePainter {
public:
    // `keepsPixels`: the target still holds the last frame drawn when the next one begins (a surface,
    // or a window whose back buffer survives being shown).
    FramePainter(SDL_Renderer* sdl, std::uint64_t rendererId, bool keepsPixels);

    // Clears the target and draws the whole stage. `targetPixels`: the software renderer's own pixels,
    // written to straight where that is faster (see RenderContext).
    void drawWhole(const Display& display, float pixelScale, SDL_Surface* targetPixels = nullptr);
    // Draws the stage where it differs from the last frame drawn: the frame is recorded, compared with
    // the last one and drawn again only inside the few rectangles where they differ (each cleared, then
    // given the calls that touch it), or whole where the target keeps no pixels or the last frame is
    // not known. False when nothing differs: nothing was drawn and the target's pixels (or the
    // window's shown frame) are still right.
    bool drawChanges(const Display& display, float pixelScale, SDL_Surface* targetPixels = nullptr);
    // What the target holds is no longer the last frame drawn (a window shown again or resized).
    void forgetLastFrame() { m_lastKnown = false; }

    // SDL's software renderer.
    bool isSoftware() const { return m_software; }
    // The areas drawn by the latest drawChanges that drew; the whole target after a whole frame.
    const std::vector<SDL_Rect>& lastDrawnAreas() const { return m_areas; }

private:
    RenderContext context(const Display& display, float pixelScale);
    void clear(const SDL_Rect* area);

    SDL_Renderer* m_sdl;
    std::uint64_t m_rendererId;
    bool m_keepsPixels;
    bool m_software = false;
    std::uint64_t m_frames = 0;
    SoftwarePictures m_pictures;
    DrawList m_last, m_current;
    bool m_lastKnown = false;
    int m_lastWidth = 0, m_lastHeight = 0;
    std::vector<SDL_Rect> m_areas, m_changed;
};

} // namespace engine
