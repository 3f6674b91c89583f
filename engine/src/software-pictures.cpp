#include "software-pictures.hpp"

#include "pixel-loops.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace engine {

namespace {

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

// What of an object's last picture holds in this frame: its size (and region), and with it its angle.
struct Held {
    bool size = false, angle = false;
};

// Compares the picture drawn now with what the state remembers, and remembers it instead. The turned
// copy is dropped once the angle no longer holds.
Held hold(PictureState& state, std::uint64_t rendererId, const ImageData& image, const SDL_Rect& region,
          int width, int height, double angle) {
    const std::array<int, 4> source{region.x, region.y, region.w, region.h};
    const bool first = state.rendererId != rendererId || state.serial != image.serial || state.width < 0;
    Held held;
    held.size = first || (state.width == width && state.height == height && state.source == source);
    held.angle = held.size && (first || sameAngle(state.angle, angle));
    if (first || !held.angle) state.turned.reset();
    state.width = width, state.height = height, state.angle = angle, state.source = source;
    state.rendererId = rendererId, state.serial = image.serial;
    return held;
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

void SoftwarePictures::picture(RenderContext& context, ImageData& image, const SDL_Rect& source,
                               const Placement& place, const SDL_Color& color, BlendMode blend,
                               PictureState& state) {
    const int width = wholePixels(place.width), height = wholePixels(place.height);
    if (width <= 0 || height <= 0) return;
    const Held held = hold(state, context.rendererId, image, source, width, height, place.angle);
    // Blended by the engine's own loops, straight into the target where it can be written: upright
    // pictures that add, or are tinted or faded (SDL's generic blitter would take them pixel by pixel),
    // and turned pictures whose size holds (SDL would turn them through temporary surfaces).
    const bool tintedOrFaded = color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255;
    const bool straight =
        context.targetPixels && (place.angle == 0 ? blend == BlendMode::add || tintedOrFaded : held.size);
    const Copy copy = copyFor(context, image, source, width, height, held.size, straight, blend, state);
    if (!copy.texture) return;
    const SDL_FRect box{place.centerX - place.width / 2, place.centerY - place.height / 2,
                        static_cast<float>(width), static_cast<float>(height)};
    if (place.angle == 0)
        drawUpright(context, image, source, copy, box, color, blend, straight);
    else
        drawTurned(context, copy, box, place.angle, color, blend, straight, held.angle, state);
}

// A copy of the region at the pixel size it is drawn at, shared by every object that draws it so. An
// object whose size changed since its last frame is drawn from the next larger of a few fixed sizes
// instead, so that a breathing or shrinking object makes no new copy each frame.
SoftwarePictures::Copy SoftwarePictures::copyFor(RenderContext& context, ImageData& image,
                                                 const SDL_Rect& source, int width, int height, bool sizeHeld,
                                                 bool keepPixels, BlendMode blend, PictureState& state) {
    Copy copy{.width = width, .height = height};
    auto take = [&copy](const ScaledCopies::Found& found) {
        copy.texture = found.texture, copy.bands = found.bands, copy.pixels = found.pixels;
    };
    const SDL_Surface* pixels = image.pixels();
    if (width == source.w && height == source.h && source.w == pixels->w && source.h == pixels->h) {
        copy.texture = context.texture(image);
        if (blend == BlendMode::add || keepPixels) copy.bands = &image.bands(source);
        if (keepPixels) copy.pixels = image.argbPixels();
    } else if (sizeHeld) {
        take(m_copies.get(context.sdl, context.rendererId, image, source, width, height, context.frame,
                          keepPixels));
    } else if (blend == BlendMode::add || std::max(width, height) <= smallPicture) {
        // Soft light and small pictures show no difference between the sampling qualities.
        std::tie(copy.width, copy.height) = levelSize(source, width, height);
        take(m_copies.get(context.sdl, context.rendererId, image, source, copy.width, copy.height,
                          context.frame, keepPixels));
        if (copy.texture) SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeNearest);
    } else {
        // The rescaled texture may be larger than the picture it holds.
        copy.texture = rescale(context, image, source, width, height, state);
        copy.part = SDL_Rect{0, 0, width, height};
    }
    return copy;
}

void SoftwarePictures::drawUpright(RenderContext& context, ImageData& image, const SDL_Rect& source,
                                   const Copy& copy, const SDL_FRect& box, const SDL_Color& color,
                                   BlendMode blend, bool straight) {
    const bool whole = !copy.part && copy.bands;
    if (straight && whole && copy.pixels)
        return context.draw(
            blendCommand(copy.texture, copy.pixels, *copy.bands, box, color, sdlBlend(blend)));
    if (blend == BlendMode::add && whole) return drawBands(context, copy, box, color);
    const bool opaque = blend == BlendMode::normal && color.r == 255 && color.g == 255 && color.b == 255 &&
                        color.a == 255 && image.isOpaque(source);
    context.draw(copyCommand(copy.texture, copy.part ? &*copy.part : nullptr, box, 0, color,
                             opaque ? SDL_BLENDMODE_NONE : sdlBlend(blend)));
}

// While size and angle hold, the turned picture is kept and drawn pixel for pixel. SDL places a turned
// copy by the whole-pixel corner of its box, so the kept one, turned about the same box at a
// whole-pixel offset, lands on the very same pixels.
void SoftwarePictures::drawTurned(RenderContext& context, const Copy& copy, const SDL_FRect& box,
                                  double degrees, const SDL_Color& color, BlendMode blend, bool straight,
                                  bool angleHeld, PictureState& state) {
    const SDL_Rect* part = copy.part ? &*copy.part : nullptr;
    const int width = static_cast<int>(box.w), height = static_cast<int>(box.h);
    const bool turnOwn =
        straight && copy.pixels && !part && copy.pixels->w == width && copy.pixels->h == height;
    if (turnOwn && !angleHeld)
        return context.draw(
            blendTurnedCommand(copy.texture, copy.pixels, box, degrees, color, sdlBlend(blend)));

    if (angleHeld && !state.turned) keepTurned(context, copy, degrees, width, height, turnOwn, state);
    if (state.turned) {
        const SDL_FRect at{static_cast<float>(static_cast<int>(box.x) - state.turnedX),
                           static_cast<float>(static_cast<int>(box.y) - state.turnedY),
                           static_cast<float>(state.turned.width()),
                           static_cast<float>(state.turned.height())};
        context.draw(copyCommand(state.turned.get(), nullptr, at, 0, color, sdlBlend(blend)));
    } else {
        context.draw(copyCommand(copy.texture, part, box, degrees, color, sdlBlend(blend)));
    }
}

// The turned picture kept while the object's size and angle hold: turned by the engine's own sampling
// where it draws turned pictures itself (`own`), otherwise by SDL into a texture of its own.
void SoftwarePictures::keepTurned(RenderContext& context, const Copy& copy, double degrees, int width,
                                  int height, bool own, PictureState& state) {
    const SDL_Rect* part = copy.part ? &*copy.part : nullptr;
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double cs = std::fabs(std::cos(radians)), sn = std::fabs(std::sin(radians));
    const int turnedW = static_cast<int>(std::ceil(width * cs + height * sn)) + 4;
    const int turnedH = static_cast<int>(std::ceil(width * sn + height * cs)) + 4;
    const int offsetX = (turnedW - width) / 2, offsetY = (turnedH - height) / 2;
    state.turnedX = offsetX, state.turnedY = offsetY;
    if (own) {
        // Turned as a picture turned anew on this target is, so that both land on the same pixels.
        state.turned = turnedCopy(context, copy.pixels, degrees, turnedW, turnedH, offsetX, offsetY);
    } else {
        bool opaque = false;
        state.turned = context.compose(
            {0, 0, turnedW, turnedH},
            [&](RenderContext& inside) {
                const SDL_FRect turnedBox{static_cast<float>(offsetX), static_cast<float>(offsetY),
                                          static_cast<float>(width), static_cast<float>(height)};
                inside.draw(copyCommand(copy.texture, part, turnedBox, degrees, {255, 255, 255, 255},
                                        SDL_BLENDMODE_BLEND));
            },
            opaque);
    }
}

// An additive picture adds nothing where it is clear: drawn band by band, each band from its first to
// its last pixel that is not, mapped onto the same rows and columns as the whole picture would be.
void SoftwarePictures::drawBands(RenderContext& context, const Copy& copy, const SDL_FRect& box,
                                 const SDL_Color& color) {
    const int x = static_cast<int>(box.x), y = static_cast<int>(box.y);
    const int width = static_cast<int>(box.w), height = static_cast<int>(box.h);
    const int textureWidth = copy.width, textureHeight = copy.height;
    for (const Band& band : *copy.bands) {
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
        context.draw(copyCommand(copy.texture, &from, to, 0, color, SDL_BLENDMODE_ADD));
    }
}

OwnedTexture SoftwarePictures::turnedCopy(RenderContext& context, SDL_Surface* source, double degrees,
                                          int width, int height, int boxX, int boxY) {
    const OwnedSurface pixels(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!pixels) return {};
    SDL_FillRect(pixels.get(), nullptr, 0);
    if (source->w >= 2 && source->h >= 2) {
        const TurnedPicture turned(source, degrees, boxX + source->w / 2.0, boxY + source->h / 2.0);
        const auto [top, bottom] = turned.rows(height);
        for (int y = top; y < bottom; ++y)
            turned.sample(y, 0, width,
                          reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch));
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(context.sdl, pixels.get());
    if (!texture) return {};
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return OwnedTexture(texture, context.rendererId, width, height);
}

SDL_Texture* SoftwarePictures::rescale(RenderContext& context, ImageData& image, const SDL_Rect& region,
                                       int width, int height, PictureState& state) {
    SDL_Surface* argb = image.argbPixels();
    if (!argb) return nullptr;
    if (!state.rescaled || state.rescaled.rendererId() != context.rendererId ||
        state.rescaled.width() < width || state.rescaled.height() < height) {
        // Room for a little growth, so that a breathing picture keeps its texture.
        const int roomW = width + width / 8 + 1, roomH = height + height / 8 + 1;
        state.rescaled = OwnedTexture(SDL_CreateTexture(context.sdl, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, roomW, roomH),
                                      context.rendererId, roomW, roomH);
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

} // namespace engine
