#include "render-context.hpp"

#include "pixel-loops.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace engine {

namespace {

SDL_Color toSdl(const Color& color, float alpha) {
    auto channel = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a * alpha)};
}

SDL_BlendMode sdlBlend(BlendMode blend) {
    return blend == BlendMode::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Where a transformed box lies on the target, when it is a rectangle (moved, turned, scaled, neither
// mirrored nor skewed): its centre, its size in pixels and its angle in degrees clockwise.
struct Placement {
    float centerX = 0, centerY = 0, width = 0, height = 0;
    double angle = 0;
};

std::optional<Placement> rectangular(const Point p[4]) {
    const Point u{p[3].x - p[0].x, p[3].y - p[0].y}, v{p[1].x - p[0].x, p[1].y - p[0].y};
    const float w = std::hypot(u.x, u.y), h = std::hypot(v.x, v.y);
    const bool rectangle =
        std::fabs(p[0].x + u.x + v.x - p[2].x) < 0.01f && std::fabs(p[0].y + u.y + v.y - p[2].y) < 0.01f &&
        std::fabs(u.x * v.x + u.y * v.y) <= 0.001f * (w * h + 1) && u.x * v.y - u.y * v.x > 0;
    if (!rectangle) return std::nullopt;
    double angle = std::atan2(u.y, u.x) * 180.0 / 3.14159265358979323846;
    if (std::fabs(angle) < 0.001) angle = 0;
    return Placement{p[0].x + (u.x + v.x) / 2, p[0].y + (u.y + v.y) / 2, w, h, angle};
}

// Whole pixels of a drawn size: SDL cuts the fraction off, and a size that float arithmetic leaves a
// hair under a whole number keeps it.
int wholePixels(float size) {
    return static_cast<int>(size + 0.01f);
}

// The frame rate of the turned copies: kept while an object's size, region and angle hold.
bool sameAngle(double a, double b) {
    return std::fabs(a - b) < 1e-4;
}

// A picture's region scaled to width x height with linear filtering, in ARGB8888.
OwnedSurface scaledRegion(ImageData& image, const SDL_Rect& region, int width, int height) {
    SDL_Surface* argb = image.argbPixels();
    if (!argb) return nullptr;
    OwnedSurface scaled(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!scaled) return nullptr;
    SDL_Rect from = region;
    if (SDL_SoftStretchLinear(argb, &from, scaled.get(), nullptr) != 0) return nullptr;
    return scaled;
}

// Smaller copies of a region for objects whose size changes from frame to frame: sizes a quarter
// octave apart, the nearest one at or above the drawn size sampled without filtering.
constexpr float levelStep = 0.8408964f; // 2^(-1/4)
// Pixels of the longer side up to which a picture counts as small.
constexpr int smallPicture = 64;

std::pair<int, int> levelSize(const SDL_Rect& region, int width, int height) {
    float w = static_cast<float>(region.w), h = static_cast<float>(region.h);
    while (std::ceil(w * levelStep) >= width && std::ceil(h * levelStep) >= height && w > 1 && h > 1)
        w *= levelStep, h *= levelStep;
    return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h))};
}

} // namespace

std::size_t ScaledCopies::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.serial);
    for (int v : k.source)
        h = h * 31 + static_cast<std::size_t>(v);
    return (h * 31 + static_cast<std::size_t>(k.width)) * 31 + static_cast<std::size_t>(k.height);
}

ScaledCopies::Found ScaledCopies::get(SDL_Renderer* sdl, std::uint64_t rendererId, ImageData& image,
                                      const SDL_Rect& region, int width, int height, std::uint64_t frame,
                                      bool keepPixels) {
    const Key key{image.serial, {region.x, region.y, region.w, region.h}, width, height};
    auto it = m_copies.find(key);
    if (it == m_copies.end() || (keepPixels && !it->second.pixels)) {
        OwnedSurface scaled = scaledRegion(image, region, width, height);
        if (!scaled) return {};
        if (it == m_copies.end()) {
            SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, scaled.get());
            if (!texture) return {};
            Bands bands = transparentMargins(scaled.get(), {0, 0, width, height});
            it = m_copies
                     .emplace(key,
                              Copy{OwnedTexture(texture, rendererId, width, height), std::move(bands), frame})
                     .first;
        }
        if (keepPixels) it->second.pixels = std::move(scaled);
    }
    it->second.lastFrame = frame;
    return {it->second.texture.get(), &it->second.bands, it->second.pixels.get()};
}

void ScaledCopies::sweep(std::uint64_t frame) {
    std::erase_if(m_copies, [frame](const auto& entry) { return entry.second.lastFrame + 2 < frame; });
}

void RenderContext::draw(const DrawCommand& command) {
    if (recording)
        recording->push_back(command);
    else
        issue(sdl, command);
}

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
    if (c.a == 0 || !tex) return;
    Point p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = t.apply(corners[i]);

    // A plain rectangle goes through RenderCopy, which every renderer blends correctly; other shapes
    // through RenderGeometry.
    if (const auto place = rectangular(p)) {
        int texW = 0, texH = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
        const SDL_Rect src{static_cast<int>(std::lround(uv[0].x * texW)),
                           static_cast<int>(std::lround(uv[0].y * texH)),
                           std::max(1, static_cast<int>(std::lround((uv[2].x - uv[0].x) * texW))),
                           std::max(1, static_cast<int>(std::lround((uv[2].y - uv[0].y) * texH)))};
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
    const auto place = rectangular(p);
    if (!software || !scaledCopies || !place) {
        const float w = static_cast<float>(pixels->w), h = static_cast<float>(pixels->h);
        const float u0 = src.x / w, v0 = src.y / h, u1 = (src.x + src.w) / w, v1 = (src.y + src.h) / h;
        const Point uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
        quad(texture(image), corners, uv, color, a, blend, t);
        return;
    }

    // The software renderer: a copy of the region at the pixel size it is drawn at, shared by every
    // object that draws it so. An object whose size changed since its last frame is drawn from the
    // next larger of a few fixed sizes instead, so that a breathing or shrinking object makes no new
    // copy each frame.
    const int width = wholePixels(place->width), height = wholePixels(place->height);
    if (width <= 0 || height <= 0) return;
    const std::array<int, 4> source{src.x, src.y, src.w, src.h};
    const bool first = state.rendererId != rendererId || state.serial != image.serial || state.width < 0;
    const bool sizeHeld = first || (state.width == width && state.height == height && state.source == source);
    const bool angleHeld = sizeHeld && (first || sameAngle(state.angle, place->angle));
    if (first || !angleHeld) state.turned.reset();
    state.width = width, state.height = height, state.angle = place->angle, state.source = source;
    state.rendererId = rendererId, state.serial = image.serial;

    SDL_Texture* tex = nullptr;
    const Bands* bands = nullptr;
    SDL_Surface* texPixels = nullptr; // tex's pixels, for a picture blended straight into the target
    const bool opaque = blend == BlendMode::normal && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255 &&
                        image.isOpaque(src);
    // Upright pictures that add, or are tinted or faded, go through SDL's generic blitter, pixel by
    // pixel: the engine's own loop gives the same where it can write the target.
    const bool tintedOrFaded = c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255;
    const bool straight = targetPixels && place->angle == 0 && (blend == BlendMode::add || tintedOrFaded);
    // A picture turned anew this frame: SDL would turn it through temporary surfaces; the engine samples
    // it straight onto the target.
    const bool turnStraight = targetPixels && place->angle != 0 && sizeHeld;
    const bool keepPixels = straight || turnStraight;
    int texW = width, texH = height;
    if (width == src.w && height == src.h && src.w == pixels->w && src.h == pixels->h) {
        tex = texture(image);
        if (blend == BlendMode::add || keepPixels) bands = &image.bands(src);
        if (keepPixels) texPixels = image.argbPixels();
    } else if (sizeHeld) {
        const auto found = scaledCopies->get(sdl, rendererId, image, src, width, height, frame, keepPixels);
        tex = found.texture, bands = found.bands, texPixels = found.pixels;
    } else if (blend == BlendMode::add || std::max(width, height) <= smallPicture) {
        // Soft light and small pictures show no difference between the sampling qualities.
        std::tie(texW, texH) = levelSize(src, width, height);
        const auto found = scaledCopies->get(sdl, rendererId, image, src, texW, texH, frame, keepPixels);
        tex = found.texture, bands = found.bands, texPixels = found.pixels;
        if (tex) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    } else {
        tex = rescale(image, src, width, height, state);
    }
    if (!tex) return;
    const SDL_FRect dst{place->centerX - place->width / 2, place->centerY - place->height / 2,
                        static_cast<float>(width), static_cast<float>(height)};
    // The rescaled texture may be larger than the picture it holds.
    const SDL_Rect held{0, 0, width, height};
    const SDL_Rect* part = tex == state.rescaled.get() ? &held : nullptr;

    if (place->angle == 0) {
        if (straight && bands && !part && texPixels) return blendBands(texPixels, *bands, c, blend, dst);
        if (blend == BlendMode::add && bands && !part)
            drawBands(tex, *bands, texW, texH, dst, c);
        else
            draw(copyCommand(tex, part, dst, 0, c, opaque ? SDL_BLENDMODE_NONE : sdlBlend(blend)));
        return;
    }

    const bool turnOwn =
        turnStraight && texPixels && !part && texPixels->w == width && texPixels->h == height;
    if (turnOwn && !angleHeld) return blendTurned(texPixels, c, blend, dst, place->angle);

    // Turned: while size and angle hold, the turned picture is kept and drawn pixel for pixel. SDL
    // places a turned copy by the whole-pixel corner of its box, so the kept one, turned about the same
    // box at a whole-pixel offset, lands on the very same pixels.
    if (angleHeld && !state.turned) {
        const double radians = place->angle * 3.14159265358979323846 / 180.0;
        const double cs = std::fabs(std::cos(radians)), sn = std::fabs(std::sin(radians));
        const int turnedW = static_cast<int>(std::ceil(width * cs + height * sn)) + 4;
        const int turnedH = static_cast<int>(std::ceil(width * sn + height * cs)) + 4;
        const int offsetX = (turnedW - width) / 2, offsetY = (turnedH - height) / 2;
        state.turnedX = offsetX, state.turnedY = offsetY;
        if (turnOwn) {
            // Turned as a picture turned anew on this target is, so that both land on the same pixels.
            state.turned = turnedCopy(texPixels, place->angle, turnedW, turnedH, offsetX, offsetY);
        } else {
            bool opaque = false;
            state.turned = compose(
                {0, 0, turnedW, turnedH},
                [&](RenderContext& inside) {
                    const SDL_FRect box{static_cast<float>(offsetX), static_cast<float>(offsetY),
                                        static_cast<float>(width), static_cast<float>(height)};
                    inside.draw(
                        copyCommand(tex, part, box, place->angle, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND));
                },
                opaque);
        }
    }
    if (state.turned) {
        const SDL_FRect at{static_cast<float>(static_cast<int>(dst.x) - state.turnedX),
                           static_cast<float>(static_cast<int>(dst.y) - state.turnedY),
                           static_cast<float>(state.turned.width()),
                           static_cast<float>(state.turned.height())};
        draw(copyCommand(state.turned.get(), nullptr, at, 0, c, sdlBlend(blend)));
    } else {
        draw(copyCommand(tex, part, dst, place->angle, c, sdlBlend(blend)));
    }
}

// An additive picture adds nothing where it is clear: drawn band by band, each band from its first to
// its last pixel that is not, mapped onto the same rows and columns as the whole picture would be.
void RenderContext::drawBands(SDL_Texture* texture, const Bands& bands, int textureWidth, int textureHeight,
                              const SDL_FRect& dst, const SDL_Color& color) {
    const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
    const int width = static_cast<int>(dst.w), height = static_cast<int>(dst.h);
    auto across = [](int at, int to, int from) {
        return static_cast<int>((static_cast<long long>(at) * to) / from);
    };
    for (const Band& band : bands) {
        const int top = across(band.top, height, textureHeight),
                  bottom = across(band.bottom, height, textureHeight);
        const int left = across(band.left, width, textureWidth);
        const int right = std::min(width, across(band.right, width, textureWidth) + 1);
        if (top >= bottom || left >= right) continue;
        const int sourceLeft = across(left, textureWidth, width);
        const int sourceRight =
            std::min(textureWidth, std::max(sourceLeft + 1, across(right, textureWidth, width)));
        const SDL_Rect from{sourceLeft, band.top, sourceRight - sourceLeft, band.bottom - band.top};
        const SDL_FRect to{static_cast<float>(x + left), static_cast<float>(y + top),
                           static_cast<float>(right - left), static_cast<float>(bottom - top)};
        draw(copyCommand(texture, &from, to, 0, color, SDL_BLENDMODE_ADD));
    }
}

// SDL's own blit, pixel for pixel (the tint and the alpha applied as it does, each rounded down), four
// pixels at a time: a picture sampled nearest onto the box `dst`, band by band.
void RenderContext::blendBands(SDL_Surface* source, const Bands& bands, const SDL_Color& color,
                               BlendMode blend, const SDL_FRect& dst) {
    SDL_RenderFlush(sdl); // what was drawn before lies beneath
    const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
    const int width = static_cast<int>(dst.w), height = static_cast<int>(dst.h);
    if (width <= 0 || height <= 0) return;
    const int targetW = targetPixels->w, targetH = targetPixels->h;
    // Source column and row of a destination one, sampled at the pixel centre in 16.16 fixed point.
    const Uint64 stepX = (static_cast<Uint64>(source->w) << 16) / width;
    const Uint64 stepY = (static_cast<Uint64>(source->h) << 16) / height;
    static std::vector<Uint32> sampled; // one row of the source as it lands on the target; grows only
    auto across = [](int at, int to, int from) {
        return static_cast<int>((static_cast<long long>(at) * to) / from);
    };
    for (const Band& band : bands) {
        // The band's rows and columns on the box, clipped to the target.
        const int top = std::max(across(band.top, height, source->h), -y);
        const int bottom = std::min(across(band.bottom, height, source->h), targetH - y);
        const int left = std::max(across(band.left, width, source->w), -x);
        const int right = std::min({width, across(band.right, width, source->w) + 1, targetW - x});
        if (left >= right) continue;
        if (sampled.size() < static_cast<std::size_t>(right - left)) sampled.resize(right - left);
        for (int row = top; row < bottom; ++row) {
            const int sourceRow = std::min(source->h - 1, static_cast<int>((stepY / 2 + row * stepY) >> 16));
            const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) +
                                                               sourceRow * source->pitch);
            const Uint32* line = from + left; // at the picture's own size
            if (stepX != 1 << 16) {
                Uint64 at = stepX / 2 + left * stepX;
                for (int column = left; column < right; ++column, at += stepX)
                    sampled[column - left] = from[at >> 16];
                line = sampled.data();
            }
            auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(targetPixels->pixels) +
                                                 (y + row) * targetPixels->pitch) +
                       x + left;
            blendTinted(line, to, right - left, color, blend);
        }
    }
}

// Placed as SDL places a turned picture: by the box's whole-pixel corner.
void RenderContext::blendTurned(SDL_Surface* source, const SDL_Color& color, BlendMode blend,
                                const SDL_FRect& dst, double degrees) {
    if (source->w < 2 || source->h < 2) return;
    SDL_RenderFlush(sdl); // what was drawn before lies beneath
    const TurnedPicture turned(source, degrees, static_cast<int>(dst.x) + source->w / 2.0,
                               static_cast<int>(dst.y) + source->h / 2.0);
    const auto [top, bottom] = turned.rows(targetPixels->h);
    const auto [boxLeft, boxRight] = turned.columns(targetPixels->w);
    if (boxLeft >= boxRight) return;
    static std::vector<Uint32> sampled; // one row of the turned picture; grows only
    if (sampled.size() < static_cast<std::size_t>(boxRight - boxLeft)) sampled.resize(boxRight - boxLeft);
    for (int y = top; y < bottom; ++y) {
        const auto [left, right] = turned.sample(y, boxLeft, boxRight, sampled.data());
        auto* line =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(targetPixels->pixels) + y * targetPixels->pitch) +
            left;
        blendTinted(sampled.data() + (left - boxLeft), line, right - left, color, blend);
    }
}

OwnedTexture RenderContext::turnedCopy(SDL_Surface* source, double degrees, int width, int height, int boxX,
                                       int boxY) {
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!pixels) return {};
    SDL_FillRect(pixels, nullptr, 0);
    if (source->w >= 2 && source->h >= 2) {
        const TurnedPicture turned(source, degrees, boxX + source->w / 2.0, boxY + source->h / 2.0);
        const auto [top, bottom] = turned.rows(height);
        for (int y = top; y < bottom; ++y)
            turned.sample(y, 0, width,
                          reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch));
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, pixels);
    SDL_FreeSurface(pixels);
    if (!texture) return {};
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return OwnedTexture(texture, rendererId, width, height);
}

SDL_Texture* RenderContext::rescale(ImageData& image, const SDL_Rect& region, int width, int height,
                                    PictureState& state) {
    SDL_Surface* argb = image.argbPixels();
    if (!argb) return nullptr;
    if (!state.rescaled || state.rescaled.rendererId() != rendererId || state.rescaled.width() < width ||
        state.rescaled.height() < height) {
        // Room for a little growth, so that a breathing picture keeps its texture.
        const int roomW = width + width / 8 + 1, roomH = height + height / 8 + 1;
        state.rescaled = OwnedTexture(
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, roomW, roomH),
            rendererId, roomW, roomH);
    }
    SDL_Texture* texture = state.rescaled.get();
    if (!texture) return nullptr;
    const SDL_Rect area{0, 0, width, height};
    SDL_Surface* pixels = nullptr;
    if (SDL_LockTextureToSurface(texture, &area, &pixels) != 0) return nullptr;
    SDL_Rect from = region;
    const bool scaled = SDL_SoftStretchLinear(argb, &from, pixels, nullptr) == 0;
    SDL_UnlockTexture(texture);
    renewTextureSerial(texture);
    return scaled ? texture : nullptr;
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
        const bool upright = std::fabs(p[0].x - p[1].x) < tolerance &&
                             std::fabs(p[3].x - p[2].x) < tolerance &&
                             std::fabs(p[0].y - p[3].y) < tolerance &&
                             std::fabs(p[1].y - p[2].y) < tolerance && p[3].x > p[0].x && p[1].y > p[0].y;
        if (upright) {
            const SDL_Color c = toSdl(color, a);
            if (c.a == 0) return;
            const SDL_FRect rect{p[0].x, p[0].y, p[3].x - p[0].x, p[1].y - p[0].y};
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
    quad(texture(*white), corners, uv, color, a, blend, t);
}

OwnedTexture RenderContext::compose(const SDL_Rect& area, const std::function<void(RenderContext&)>& draw,
                                    bool& opaque) {
    opaque = false;
    if (area.w <= 0 || area.h <= 0) return {};
    SDL_Texture* target =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, area.w, area.h);
    if (!target) return {};
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    if (SDL_SetRenderTarget(sdl, target) != 0) {
        SDL_DestroyTexture(target);
        return {};
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    RenderContext inside = *this;
    inside.recording = nullptr;
    inside.transform =
        Affine{1, 0, 0, 1, static_cast<float>(-area.x), static_cast<float>(-area.y)} * transform;
    inside.contentToPixels =
        Affine{1, 0, 0, 1, static_cast<float>(-area.x), static_cast<float>(-area.y)} * contentToPixels;
    inside.outputWidth = area.w, inside.outputHeight = area.h;
    inside.targetPixels = nullptr;
    draw(inside);

    // Drawn over transparent black, the pixels hold colours already multiplied by their alpha.
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
    const bool read = pixels && SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                                     pixels->pitch) == 0;
    SDL_SetRenderTarget(sdl, previous);
    SDL_DestroyTexture(target);
    if (!read) {
        if (pixels) SDL_FreeSurface(pixels);
        return {};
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
