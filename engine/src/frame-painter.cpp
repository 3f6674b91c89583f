/*
 * Draws the stage through an SDL renderer, either whole and directly, or by recording the frame's
 * calls and issuing again those that touch changed areas. Both ways build a context under a new
 * frame number, draw the stage group with it and then sweep the pictures with that same number.
 * The recorded list of one drawn frame becomes the base of comparison for the next, so a whole
 * draw, which records nothing, makes the next comparison impossible.
 */
#include "frame-painter.hpp"

#include "engine/display.hpp"

#include <algorithm>
#include <string_view>

namespace engine {

FramePainter::FramePainter(SDL_Renderer* sdl, std::uint64_t rendererId, bool keepsPixels)
    : m_sdl(sdl), m_rendererId(rendererId), m_keepsPixels(keepsPixels) {
    SDL_RendererInfo info{};
    // A failed query counts as not software, which turns off the picture cache and direct pixel
    // writes.
    m_software =
        SDL_GetRendererInfo(sdl, &info) == 0 && info.name && std::string_view(info.name) == "software";
}

RenderContext FramePainter::context(const Display& display, float pixelScale) {
    ++m_frames;
    RenderContext context;
    context.sdl = m_sdl;
    context.rendererId = m_rendererId;
    context.scale = display.scale() * pixelScale;
    // Offsets are scaled to output pixels too: with a pixelScale of 2, a display scale of 1.5
    // becomes 3 and an offset of 10 becomes 20.
    context.transform = {
        context.scale, 0, 0, context.scale, display.offsetX() * pixelScale, display.offsetY() * pixelScale};
    context.contentToPixels = context.transform;
    context.pictures = m_software ? &m_pictures : nullptr;
    context.frame = m_frames;
    SDL_GetRendererOutputSize(m_sdl, &context.outputWidth, &context.outputHeight);
    return context;
}

void FramePainter::clear(const SDL_Rect* area) {
    // Without blending, the fill replaces the old pixels outright.
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 255);
    // Clearing ignores the clip rectangle.
    if (area)
        SDL_RenderFillRect(m_sdl, area);
    else
        SDL_RenderClear(m_sdl);
}

void FramePainter::drawWhole(const Display& display, float pixelScale, SDL_Surface* targetPixels) {
    RenderContext frame = context(display, pixelScale);
    frame.targetPixels = m_software ? targetPixels : nullptr;
    clear(nullptr);
    display.stageGroup()->draw(frame);
    m_pictures.sweep(m_frames);
    m_lastKnown = false;
    m_areas.assign(1, {0, 0, frame.outputWidth, frame.outputHeight});
}

bool FramePainter::drawChanges(const Display& display, float pixelScale, SDL_Surface* targetPixels) {
    RenderContext frame = context(display, pixelScale);
    frame.targetPixels = m_software ? targetPixels : nullptr;
    m_current.clear();
    frame.recording = &m_current;
    display.stageGroup()->draw(frame);

    const SDL_Rect whole{0, 0, frame.outputWidth, frame.outputHeight};
    const AreaBudget budget{.target = whole};
    // Lists recorded for different output sizes are not compared, as the old pixels do not fit the
    // new target.
    const bool comparable = m_lastKnown && m_lastWidth == whole.w && m_lastHeight == whole.h;
    if (comparable && m_keepsPixels) {
        changedAreas(m_last, m_current, budget, m_changed);
        // Calls that SDL's software renderer may not clip exactly are drawn whole (see clipsExactly).
        if (m_software) holdCutCalls(m_changed, m_current, budget);
    } else if (comparable) {
        changedAreas(m_last, m_current, budget, m_changed);
        // The target has lost its old pixels, so one difference anywhere means drawing everything.
        if (!m_changed.empty()) m_changed.assign(1, whole);
    } else {
        m_changed.assign(1, whole);
    }
    if (m_changed.empty()) {
        m_pictures.sweep(m_frames);
        return false;
    }
    // A single area equal to the whole target needs no clip.
    const bool partial = m_changed.size() > 1 || !SDL_RectEquals(&m_changed.front(), &whole);
    for (const SDL_Rect& area : m_changed) {
        const DrawTarget target{m_sdl, frame.targetPixels, partial ? &area : nullptr};
        if (partial) SDL_RenderSetClipRect(m_sdl, &area);
        // Not cleared where the first call to touch it (a background) replaces it all.
        const auto first = std::find_if(m_current.begin(), m_current.end(), [&](const DrawCommand& command) {
            return SDL_HasIntersection(&command.bounds, &area);
        });
        // The end test must come first, as there may be no call touching the area, which is then
        // just cleared.
        if (first == m_current.end() || !first->overwrites(area)) clear(partial ? &area : nullptr);
        // Calls go out in recorded order, so later ones still land on top where they overlap.
        for (auto command = first; command != m_current.end(); ++command)
            if (!partial || SDL_HasIntersection(&command->bounds, &area)) issue(target, *command);
    }
    // The clip stays set on the renderer, and would confine later drawing to the last area.
    if (partial) SDL_RenderSetClipRect(m_sdl, nullptr);
    m_pictures.sweep(m_frames);

    // Swapping keeps both lists' memory for reuse; the older calls now in m_current are cleared
    // when the next recording begins.
    std::swap(m_last, m_current);
    std::swap(m_areas, m_changed);
    m_lastKnown = true;
    m_lastWidth = whole.w, m_lastHeight = whole.h;
    return true;
}

} // namespace engine
