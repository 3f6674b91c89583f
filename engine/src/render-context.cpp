/*
 * Turns quads, picture regions and solid boxes given in local units into draw commands in target
 * pixels, and composes parts of a scene into textures of their own. Corners are mapped through the
 * transform first; rectangular() then decides whether a shape can go out as a turned copy or needs
 * free geometry. picture() and solidQuad() handle their special cases and otherwise fall back on
 * quad(), and the resulting commands end in draw(), which records or issues them. compose() works
 * on a changed copy of the context and reads its pixels back at once.
 */
#include "render-context.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// `alpha` scales the alpha channel alone, so colours stay straight. Clamping comes before the
// cast, which would otherwise overflow a byte; adding 0.5 rounds, so 0.5 becomes 128.
SDL_Color toSdl(const Color& color, float alpha) {
    auto channel = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a * alpha)};
}

} // namespace

std::optional<Placement> rectangular(const Point p[4]) {
    // u runs along the top edge, v down the left edge.
    const Point u{p[3].x - p[0].x, p[3].y - p[0].y}, v{p[1].x - p[0].x, p[1].y - p[0].y};
    const float w = std::hypot(u.x, u.y), h = std::hypot(v.x, v.y);
    // The first two tests ask that the edges close a parallelogram at the third corner, the next
    // that they meet at a right angle, with the + 1 keeping some tolerance for tiny boxes. The
    // cross product rejects mirrored and empty boxes: u (10, 0) and v (0, 5) give 50, while u
    // (-10, 0) gives -50.
    const bool rectangle =
        std::fabs(p[0].x + u.x + v.x - p[2].x) < 0.01f && std::fabs(p[0].y + u.y + v.y - p[2].y) < 0.01f &&
        std::fabs(u.x * v.x + u.y * v.y) <= 0.001f * (w * h + 1) && u.x * v.y - u.y * v.x > 0;
    if (!rectangle) return std::nullopt;
    double angle = std::atan2(u.y, u.x) * 180.0 / 3.14159265358979323846;
    // Rounding noise from the transform must not turn an upright box into a slightly rotated one.
    if (std::fabs(angle) < 0.001) angle = 0;
    return Placement{p[0].x + (u.x + v.x) / 2, p[0].y + (u.y + v.y) / 2, w, h, angle};
}

void RenderContext::draw(const DrawCommand& command) {
    if (recording)
        recording->push_back(command);
    else
        issue({sdl, targetPixels, nullptr}, command);
}

// The image owns the texture under this renderer's id, so callers only borrow the pointer. A
// failed creation is not stored, and the next call tries again.
SDL_Texture* RenderContext::texture(ImageData& image) {
    SDL_Surface* pixels = image.pixels();
    if (!pixels) return nullptr;
    auto it = image.textures.find(rendererId);
    if (it != image.textures.end()) return it->second.get();
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, pixels);
    if (texture) {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        image.textures.emplace(rendererId, OwnedTexture(texture, rendererId, image.width, image.height));
    }
    return texture;
}

void RenderContext::quad(SDL_Texture* tex, const Point corners[4], const Point uv[4], const Color& color,
                         float a, BlendMode blend, const Affine& t) {
    const SDL_Color c = toSdl(color, a);
    // Tested after rounding to a byte, so an alpha below about 0.002 also draws nothing.
    if (c.a == 0 || !tex) return;
    Point p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = t.apply(corners[i]);

    // A plain rectangle goes through RenderCopy, which every renderer blends correctly; other shapes
    // through RenderGeometry.
    if (const auto place = rectangular(p)) {
        int texW = 0, texH = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
        // Back from uv to whole texels: 0.25 to 0.75 of a texture 64 wide gives x 16 and width 32.
        // Only uv[0] and uv[2] are read, so uv must be an upright region here. A region that
        // rounds to nothing still takes one texel.
        const SDL_Rect src{static_cast<int>(std::lround(uv[0].x * texW)),
                           static_cast<int>(std::lround(uv[0].y * texH)),
                           std::max(1, static_cast<int>(std::lround((uv[2].x - uv[0].x) * texW))),
                           std::max(1, static_cast<int>(std::lround((uv[2].y - uv[0].y) * texH)))};
        // The box as it lies before turning, around the same centre; the angle travels separately.
        const SDL_FRect dst{place->centerX - place->width / 2, place->centerY - place->height / 2,
                            place->width, place->height};
        draw(copyCommand(tex, &src, dst, place->angle, c, sdlBlend(blend)));
        return;
    }
    std::array<SDL_Vertex, 4> vertices;
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = {p[i].x, p[i].y};
        vertices[i].color = c;
        vertices[i].tex_coord = {uv[i].x, uv[i].y};
    }
    draw(geometryCommand(tex, vertices, sdlBlend(blend)));
}

void RenderContext::picture(ImageData& image, const SDL_Rect* region, const Point corners[4],
                            const Color& color, float a, BlendMode blend, const Affine& t,
                            PictureState& state) {
    SDL_Surface* pixels = image.pixels();
    if (!pixels) return;
    const SDL_Rect src = region ? *region : SDL_Rect{0, 0, pixels->w, pixels->h};
    const SDL_Color c = toSdl(color, a);
    if (c.a == 0 || src.w <= 0 || src.h <= 0) return;
    Point p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = t.apply(corners[i]);
    // Only this path uses `state`; the fallback below leaves it untouched.
    if (const auto place = rectangular(p); pictures && place)
        return pictures->picture(*this, image, src, *place, c, blend, state);

    const float w = static_cast<float>(pixels->w), h = static_cast<float>(pixels->h);
    const float u0 = src.x / w, v0 = src.y / h, u1 = (src.x + src.w) / w, v1 = (src.y + src.h) / h;
    const Point uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    // The local corners are passed on, not p, because quad() applies the transform itself.
    quad(texture(image), corners, uv, color, a, blend, t);
}

// Axis-aligned rectangles of normal blending are filled; other plain shapes are drawn with a white
// texture: SDL's software renderer ignores additive blending on untextured geometry.
void RenderContext::solidQuad(const Point corners[4], const Color& color, float a, BlendMode blend,
                              const Affine& t) {
    if (blend == BlendMode::normal) {
        Point p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = t.apply(corners[i]);
        constexpr float tolerance = 0.001f;
        // Strict comparisons at the end leave mirrored and empty boxes to quad(), as they do a box
        // turned by 90 degrees, whose left edge is no longer vertical.
        const bool upright = std::fabs(p[0].x - p[1].x) < tolerance &&
                             std::fabs(p[3].x - p[2].x) < tolerance &&
                             std::fabs(p[0].y - p[3].y) < tolerance &&
                             std::fabs(p[1].y - p[2].y) < tolerance && p[3].x > p[0].x && p[1].y > p[0].y;
        if (upright) {
            const SDL_Color c = toSdl(color, a);
            if (c.a == 0) return;
            const SDL_FRect rect{p[0].x, p[0].y, p[3].x - p[0].x, p[1].y - p[0].y};
            // At full alpha the fill replaces what is below, so no blending is needed.
            draw(fillCommand(rect, c, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND));
            return;
        }
    }
    // Kept to the end of the process: no static destructor runs after SDL has gone.
    static const std::shared_ptr<ImageData>* const whitePixel = [] {
        SDL_Surface* pixel = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(pixel, nullptr, SDL_MapRGBA(pixel->format, 255, 255, 255, 255));
        return new std::shared_ptr<ImageData>(ImageData::fromSurface(pixel, 1));
    }();
    ImageData* const white = whitePixel->get();
    static const Point uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The tint multiplies the white texel, which yields exactly `color`.
    quad(texture(*white), corners, uv, color, a, blend, t);
}

OwnedTexture RenderContext::compose(const SDL_Rect& area, const std::function<void(RenderContext&)>& draw,
                                    bool& opaque, const std::vector<SDL_Rect>& opaqueAreas) {
    opaque = false;
    if (area.w <= 0 || area.h <= 0) return {};
    SDL_Texture* target =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, area.w, area.h);
    if (!target) return {};
    // Restored before returning, so that compose() can be called again from within `draw`.
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    if (SDL_SetRenderTarget(sdl, target) != 0) {
        SDL_DestroyTexture(target);
        return {};
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    // Recording is switched off in the copy because the pixels are read right after drawing;
    // commands kept for later would miss the texture.
    RenderContext inside = *this;
    inside.recording = nullptr;
    // The shift is applied after the old transform, in pixels: with area.x 100, a point at pixel
    // 130 lands at 30.
    inside.transform =
        Affine{1, 0, 0, 1, static_cast<float>(-area.x), static_cast<float>(-area.y)} * transform;
    inside.contentToPixels =
        Affine{1, 0, 0, 1, static_cast<float>(-area.x), static_cast<float>(-area.y)} * contentToPixels;
    inside.outputWidth = area.w, inside.outputHeight = area.h;
    // Otherwise pictures could be blended into the outer target instead of this texture.
    inside.targetPixels = nullptr;
    draw(inside);

    // Drawn over transparent black, the pixels hold colours already multiplied by their alpha.
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Reads the current target, so it must come before the previous one is set again.
    const bool read = pixels && SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                                     pixels->pitch) == 0;
    SDL_SetRenderTarget(sdl, previous);
    SDL_DestroyTexture(target);
    if (!read) {
        if (pixels) SDL_FreeSurface(pixels);
        return {};
    }
    // Done before the alpha pass below, so that a pixel left at 254 here is neither divided nor
    // counted as translucent. Areas are clipped first: with area.x 100, one from 90 to 120 covers
    // columns 0 to 19.
    for (const SDL_Rect& known : opaqueAreas) {
        SDL_Rect inside{};
        if (!SDL_IntersectRect(&known, &area, &inside)) continue;
        for (int y = inside.y; y < inside.y + inside.h; ++y) {
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + (y - area.y) * pixels->pitch);
            for (int x = inside.x - area.x; x < inside.x - area.x + inside.w; ++x)
                row[x] |= 0xff000000u;
        }
    }
    opaque = true;
    for (int y = 0; y < area.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
        for (int x = 0; x < area.w; ++x) {
            const Uint32 alpha = row[x] >> 24;
            if (alpha == 255) continue;
            opaque = false;
            if (alpha == 0) {
                row[x] = 0;
                continue;
            }
            // Divides the alpha back out, rounded: channel 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128. A channel above its alpha would pass 255, hence the cap. Alpha 0 has been
            // dealt with above, so the division is defined.
            auto straight = [alpha](Uint32 channel) {
                return std::min<Uint32>(255, (channel * 255 + alpha / 2) / alpha);
            };
            row[x] = (alpha << 24) | (straight((row[x] >> 16) & 0xff) << 16) |
                     (straight((row[x] >> 8) & 0xff) << 8) | straight(row[x] & 0xff);
        }
    }
    SDL_Texture* composed = SDL_CreateTextureFromSurface(sdl, pixels);
    SDL_FreeSurface(pixels);
    if (!composed) return {};
    SDL_SetTextureScaleMode(composed, SDL_ScaleModeNearest);
    return OwnedTexture(composed, rendererId, area.w, area.h);
}

} // namespace engine
