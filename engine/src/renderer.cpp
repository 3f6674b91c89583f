#include "engine/renderer.hpp"

#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/file.hpp"
#include "engine/runtime.hpp"
#include "frame-painter.hpp"
#include "pixel-loops.hpp"
#include "render-context.hpp"
#include "window.hpp"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

std::vector<std::uint64_t>& liveRenderers() {
    static std::vector<std::uint64_t> renderers;
    return renderers;
}

constexpr const char* systemFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Texture memory in use, as the device reports it to the frame-rate bar.
void trackTextureBytes(const ImageData& image, int sign) {
    if (Runtime::exists()) device().addTextureBytes(sign * static_cast<long long>(image.width) * image.height * 4);
}

// Pictures and fonts larger than this are not ours.
constexpr std::uintmax_t maximumPictureFileBytes = 64 * 1024 * 1024;
constexpr std::uintmax_t maximumFontFileBytes = 64 * 1024 * 1024;

// The bytes of a picture or font file; nothing, with one console line naming the file, when anything
// but a regular file of a sensible size stands there. A missing file is told only when `missingTold`.
std::optional<std::string> readResource(std::string_view what, const std::filesystem::path& file,
                                        std::uintmax_t maximumBytes, std::string_view consequence,
                                        bool missingTold = false) {
    FileText read = readRegularFile(file, maximumBytes);
    if (read.ok()) return std::move(read.text);
    if (!read.missing || missingTold) reportFileProblem(what, file, read.problem, consequence);
    return std::nullopt;
}

std::uint64_t bigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(const std::string& bytes) {
    return bytes.size() >= 8 &&
           std::equal(pngSignature, pngSignature + 8, reinterpret_cast<const unsigned char*>(bytes.data()));
}
bool isJpeg(const std::string& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
           static_cast<unsigned char>(bytes[1]) == 0xd8;
}

// Whether a PNG file's chunks run whole up to its end chunk, or a JPEG file ends with its end marker.
// SDL_image draws a JPEG cut short with its missing rows grey, and a PNG cut short makes libpng print
// lines of its own before it gives up.
bool wholePicture(const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = bytes.size();
    if (isJpeg(bytes)) return length >= 4 && b[length - 2] == 0xff && b[length - 1] == 0xd9;
    if (!isPng(bytes)) return true;
    std::size_t at = 8;
    while (length - at >= 12) {
        const std::uint64_t data = bigEndian(b + at, 4);
        if (data > length - at - 12) return false;
        const bool end = std::equal(b + at + 4, b + at + 8, "IEND");
        at += 12 + data;
        if (end) return true;
    }
    return false;
}

// Pixels decoded from a picture file's bytes; nothing when they are no picture.
SDL_Surface* decodePicture(const std::string& bytes) {
    return IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

// Why a picture file's bytes cannot be drawn, as far as can be told without decoding them; empty when
// nothing is wrong that far.
std::string pictureDamage(const std::string& bytes) {
    if (bytes.empty()) return "is empty";
    if (!wholePicture(bytes)) return "is truncated";
    return {};
}

std::string undecodable() {
    return std::string("cannot be decoded (") + IMG_GetError() + ")";
}

// The pixels of a picture file; nothing, with one console line naming the file, when it holds no
// whole picture.
SDL_Surface* readPicture(const std::filesystem::path& file, std::string_view consequence) {
    const auto bytes = readResource("Picture file", file, maximumPictureFileBytes, consequence, true);
    if (!bytes) return nullptr;
    std::string problem = pictureDamage(*bytes);
    SDL_Surface* pixels = problem.empty() ? decodePicture(*bytes) : nullptr;
    if (problem.empty() && !pixels) problem = undecodable();
    if (!problem.empty()) reportFileProblem("Picture file", file, problem, consequence);
    return pixels;
}

// The size of a PNG or JPEG picture as its file's header gives it, without decoding the picture;
// otherwise (another format, a damaged header) the size of the decoded picture. Nothing, with one
// console line naming the file, when the file is there but holds no whole picture.
std::optional<std::pair<int, int>> storedPictureSize(const std::filesystem::path& file,
                                                     std::string_view consequence, bool missingTold) {
    const auto bytes = readResource("Picture file", file, maximumPictureFileBytes, consequence, missingTold);
    if (!bytes) return std::nullopt;
    if (const std::string problem = pictureDamage(*bytes); !problem.empty()) {
        reportFileProblem("Picture file", file, problem, consequence);
        return std::nullopt;
    }
    const auto* head = reinterpret_cast<const unsigned char*>(bytes->data());
    const std::size_t length = bytes->size();
    if (length >= 24 && isPng(*bytes) && std::equal(head + 12, head + 16, "IHDR"))
        return std::pair{static_cast<int>(bigEndian(head + 16, 4)),
                         static_cast<int>(bigEndian(head + 20, 4))};
    if (isJpeg(*bytes)) {
        // JPEG: segments up to a start of frame (SOF0 to SOF15 but DHT, JPG and DAC), which holds
        // precision, height and width.
        std::size_t at = 2;
        while (at + 4 <= length && head[at] == 0xff) {
            const int type = head[at + 1];
            const std::uint64_t segment = bigEndian(head + at + 2, 2);
            if (type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc) {
                if (at + 9 > length) break;
                return std::pair{static_cast<int>(bigEndian(head + at + 7, 2)),
                                 static_cast<int>(bigEndian(head + at + 5, 2))};
            }
            if (segment < 2) break;
            at += 2 + segment;
        }
    }
    SDL_Surface* decoded = decodePicture(*bytes);
    if (!decoded) {
        reportFileProblem("Picture file", file, undecodable(), consequence);
        return std::nullopt;
    }
    const std::pair size{decoded->w, decoded->h};
    SDL_FreeSurface(decoded);
    return size;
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

namespace {

std::uint64_t nextImageSerial() {
    static std::uint64_t next = 1;
    return next++;
}

SDL_Color toSdl(const Color& color, float alpha) {
    auto channel = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a * alpha)};
}

SDL_BlendMode sdlBlend(BlendMode blend) { return blend == BlendMode::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// Where a transformed box lies on the target, when it is a rectangle (moved, turned, scaled, neither
// mirrored nor skewed): its centre, its size in pixels and its angle in degrees clockwise.
struct Placement {
    float centerX = 0, centerY = 0, width = 0, height = 0;
    double angle = 0;
};

std::optional<Placement> rectangular(const Point p[4]) {
    const Point u{p[3].x - p[0].x, p[3].y - p[0].y}, v{p[1].x - p[0].x, p[1].y - p[0].y};
    const float w = std::hypot(u.x, u.y), h = std::hypot(v.x, v.y);
    const bool rectangle = std::fabs(p[0].x + u.x + v.x - p[2].x) < 0.01f && std::fabs(p[0].y + u.y + v.y - p[2].y) < 0.01f &&
                           std::fabs(u.x * v.x + u.y * v.y) <= 0.001f * (w * h + 1) && u.x * v.y - u.y * v.x > 0;
    if (!rectangle) return std::nullopt;
    double angle = std::atan2(u.y, u.x) * 180.0 / 3.14159265358979323846;
    if (std::fabs(angle) < 0.001) angle = 0;
    return Placement{p[0].x + (u.x + v.x) / 2, p[0].y + (u.y + v.y) / 2, w, h, angle};
}

// Whole pixels of a drawn size: SDL cuts the fraction off, and a size that float arithmetic leaves a
// hair under a whole number keeps it.
int wholePixels(float size) { return static_cast<int>(size + 0.01f); }

// The frame rate of the turned copies: kept while an object's size, region and angle hold.
bool sameAngle(double a, double b) { return std::fabs(a - b) < 1e-4; }

// A picture's region scaled to width x height with linear filtering, in ARGB8888.
SDL_Surface* scaledRegion(ImageData& image, const SDL_Rect& region, int width, int height) {
    if (!image.argb) image.argb = SDL_ConvertSurfaceFormat(image.pixels(), SDL_PIXELFORMAT_ARGB8888, 0);
    if (!image.argb) return nullptr;
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!scaled) return nullptr;
    SDL_Rect from = region;
    if (SDL_SoftStretchLinear(image.argb, &from, scaled, nullptr) != 0) {
        SDL_FreeSurface(scaled);
        return nullptr;
    }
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

ImageData::ImageData() : serial(nextImageSerial()) {}

std::shared_ptr<ImageData> ImageData::fromSurface(SDL_Surface* pixels, float density) {
    auto image = std::make_shared<ImageData>();
    image->m_surface = pixels;
    image->m_decoded = true;
    image->width = pixels ? pixels->w : 0;
    image->height = pixels ? pixels->h : 0;
    image->density = density;
    return image;
}

SDL_Surface* ImageData::pixels() {
    if (m_decoded) return m_surface;
    m_decoded = true;
    m_surface = readPicture(file, plainFile.empty() ? "Not drawn" : "The plain picture is drawn instead");
    if (!m_surface && !plainFile.empty()) {
        file = std::exchange(plainFile, {});
        density = 1;
        m_surface = readPicture(file, "Not drawn");
    }
    // Where the header told another size than the pixels have, the pixels are right.
    if (m_surface) width = m_surface->w, height = m_surface->h;
    return m_surface;
}

ImageData::~ImageData() {
    for (auto& [renderer, texture] : textures)
        if (isLiveRenderer(renderer)) {
            SDL_DestroyTexture(texture);
            trackTextureBytes(*this, -1);
        }
    if (argb) SDL_FreeSurface(argb);
    if (m_surface) SDL_FreeSurface(m_surface);
}

bool ImageData::isOpaque(const SDL_Rect& region) {
    const std::array<int, 4> key{region.x, region.y, region.w, region.h};
    if (auto it = m_opaque.find(key); it != m_opaque.end()) return it->second;
    SDL_Surface* surface = pixels();
    bool opaque = surface && !surface->format->Amask;
    if (surface && !opaque) {
        if (!argb) argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        opaque = argb != nullptr;
        for (int y = region.y; opaque && y < region.y + region.h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
            for (int x = region.x; x < region.x + region.w; ++x)
                if ((row[x] >> 24) != 0xff) {
                    opaque = false;
                    break;
                }
        }
    }
    m_opaque[key] = opaque;
    return opaque;
}

OwnedTexture::OwnedTexture(SDL_Texture* texture, std::uint64_t rendererId, int width, int height)
    : m_texture(texture), m_rendererId(rendererId), m_width(width), m_height(height) {
    if (m_texture && Runtime::exists()) device().addTextureBytes(static_cast<long long>(width) * height * 4);
}

OwnedTexture::~OwnedTexture() { reset(); }

OwnedTexture& OwnedTexture::operator=(OwnedTexture&& other) noexcept {
    if (this == &other) return *this;
    reset();
    m_texture = std::exchange(other.m_texture, nullptr);
    m_rendererId = other.m_rendererId;
    m_width = other.m_width;
    m_height = other.m_height;
    return *this;
}

void OwnedTexture::reset() {
    if (!m_texture) return;
    // A texture of a renderer that is gone was freed with it.
    if (isLiveRenderer(m_rendererId)) SDL_DestroyTexture(m_texture);
    if (Runtime::exists()) device().addTextureBytes(-static_cast<long long>(m_width) * m_height * 4);
    m_texture = nullptr;
}

std::size_t ScaledCopies::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.serial);
    for (int v : k.source) h = h * 31 + static_cast<std::size_t>(v);
    return (h * 31 + static_cast<std::size_t>(k.width)) * 31 + static_cast<std::size_t>(k.height);
}

ScaledCopies::Found ScaledCopies::get(SDL_Renderer* sdl, std::uint64_t rendererId, ImageData& image,
                                      const SDL_Rect& region, int width, int height, std::uint64_t frame,
                                      bool keepPixels) {
    const Key key{image.serial, {region.x, region.y, region.w, region.h}, width, height};
    auto it = m_copies.find(key);
    if (it == m_copies.end() || (keepPixels && !it->second.pixels)) {
        std::unique_ptr<SDL_Surface, SurfaceDeleter> scaled(scaledRegion(image, region, width, height));
        if (!scaled) return {};
        if (it == m_copies.end()) {
            SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, scaled.get());
            if (!texture) return {};
            Bands bands = transparentMargins(scaled.get(), {0, 0, width, height});
            it = m_copies.emplace(key, Copy{OwnedTexture(texture, rendererId, width, height), std::move(bands), frame})
                     .first;
        }
        if (keepPixels) it->second.pixels = std::move(scaled);
    }
    it->second.lastFrame = frame;
    return {it->second.texture.get(), &it->second.bands, it->second.pixels.get()};
}

Bands transparentMargins(SDL_Surface* argb, const SDL_Rect& region) {
    constexpr int bandCount = 8;
    Bands bands;
    if (!argb || region.w <= 0 || region.h <= 0) return bands;
    for (int band = 0; band < bandCount; ++band) {
        const int top = region.h * band / bandCount, bottom = region.h * (band + 1) / bandCount;
        int left = region.w, right = 0;
        for (int y = top; y < bottom; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                              (region.y + y) * argb->pitch) + region.x;
            for (int x = 0; x < left; ++x)
                if (row[x] >> 24) {
                    left = x;
                    break;
                }
            for (int x = region.w - 1; x >= right; --x)
                if (row[x] >> 24) {
                    right = x + 1;
                    break;
                }
        }
        if (top < bottom && left < right) bands.push_back({top, bottom, left, right});
    }
    return bands;
}

const Bands& ImageData::bands(const SDL_Rect& region) {
    const std::array<int, 4> key{region.x, region.y, region.w, region.h};
    if (auto it = m_bands.find(key); it != m_bands.end()) return it->second;
    if (!argb && pixels()) argb = SDL_ConvertSurfaceFormat(pixels(), SDL_PIXELFORMAT_ARGB8888, 0);
    return m_bands[key] = transparentMargins(argb, region);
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
    if (it != image.textures.end()) return it->second;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, pixels);
    if (texture) {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        image.textures[rendererId] = texture;
        trackTextureBytes(image, +1);
    }
    return texture;
}

void RenderContext::quad(SDL_Texture* tex, const Point corners[4], const Point uv[4], const Color& color, float a,
                         BlendMode blend, const Affine& t) {
    const SDL_Color c = toSdl(color, a);
    if (c.a == 0 || !tex) return;
    Point p[4];
    for (int i = 0; i < 4; ++i) p[i] = t.apply(corners[i]);

    // A plain rectangle goes through RenderCopy, which every renderer blends correctly; other shapes
    // through RenderGeometry.
    if (const auto place = rectangular(p)) {
        int texW = 0, texH = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &texW, &texH);
        const SDL_Rect src{static_cast<int>(std::lround(uv[0].x * texW)), static_cast<int>(std::lround(uv[0].y * texH)),
                           std::max(1, static_cast<int>(std::lround((uv[2].x - uv[0].x) * texW))),
                           std::max(1, static_cast<int>(std::lround((uv[2].y - uv[0].y) * texH)))};
        const SDL_FRect dst{place->centerX - place->width / 2, place->centerY - place->height / 2, place->width,
                            place->height};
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

void RenderContext::picture(ImageData& image, const SDL_Rect* region, const Point corners[4], const Color& color,
                            float a, BlendMode blend, const Affine& t, PictureState& state) {
    SDL_Surface* pixels = image.pixels();
    if (!pixels) return;
    const SDL_Rect src = region ? *region : SDL_Rect{0, 0, pixels->w, pixels->h};
    const SDL_Color c = toSdl(color, a);
    if (c.a == 0 || src.w <= 0 || src.h <= 0) return;
    Point p[4];
    for (int i = 0; i < 4; ++i) p[i] = t.apply(corners[i]);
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
        if (keepPixels) texPixels = image.argb;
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

    const bool turnOwn = turnStraight && texPixels && !part && texPixels->w == width && texPixels->h == height;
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
                    inside.draw(copyCommand(tex, part, box, place->angle, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND));
                },
                opaque);
        }
    }
    if (state.turned) {
        const SDL_FRect at{static_cast<float>(static_cast<int>(dst.x) - state.turnedX),
                           static_cast<float>(static_cast<int>(dst.y) - state.turnedY),
                           static_cast<float>(state.turned.width()), static_cast<float>(state.turned.height())};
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
    auto across = [](int at, int to, int from) { return static_cast<int>((static_cast<long long>(at) * to) / from); };
    for (const Band& band : bands) {
        const int top = across(band.top, height, textureHeight), bottom = across(band.bottom, height, textureHeight);
        const int left = across(band.left, width, textureWidth);
        const int right = std::min(width, across(band.right, width, textureWidth) + 1);
        if (top >= bottom || left >= right) continue;
        const int sourceLeft = across(left, textureWidth, width);
        const int sourceRight = std::min(textureWidth, std::max(sourceLeft + 1, across(right, textureWidth, width)));
        const SDL_Rect from{sourceLeft, band.top, sourceRight - sourceLeft, band.bottom - band.top};
        const SDL_FRect to{static_cast<float>(x + left), static_cast<float>(y + top), static_cast<float>(right - left),
                           static_cast<float>(bottom - top)};
        draw(copyCommand(texture, &from, to, 0, color, SDL_BLENDMODE_ADD));
    }
}

// SDL's own blit, pixel for pixel (the tint and the alpha applied as it does, each rounded down), four
// pixels at a time: a picture sampled nearest onto the box `dst`, band by band.
void RenderContext::blendBands(SDL_Surface* source, const Bands& bands, const SDL_Color& color, BlendMode blend,
                               const SDL_FRect& dst) {
    SDL_RenderFlush(sdl); // what was drawn before lies beneath
    const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
    const int width = static_cast<int>(dst.w), height = static_cast<int>(dst.h);
    if (width <= 0 || height <= 0) return;
    const int targetW = targetPixels->w, targetH = targetPixels->h;
    // Source column and row of a destination one, sampled at the pixel centre in 16.16 fixed point.
    const Uint64 stepX = (static_cast<Uint64>(source->w) << 16) / width;
    const Uint64 stepY = (static_cast<Uint64>(source->h) << 16) / height;
    static std::vector<Uint32> sampled; // one row of the source as it lands on the target; grows only
    auto across = [](int at, int to, int from) { return static_cast<int>((static_cast<long long>(at) * to) / from); };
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
                                                 (y + row) * targetPixels->pitch) + x + left;
            blendTinted(line, to, right - left, color, blend);
        }
    }
}

// Placed as SDL places a turned picture: by the box's whole-pixel corner.
void RenderContext::blendTurned(SDL_Surface* source, const SDL_Color& color, BlendMode blend, const SDL_FRect& dst,
                                double degrees) {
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
        auto* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(targetPixels->pixels) + y * targetPixels->pitch) + left;
        blendTinted(sampled.data() + (left - boxLeft), line, right - left, color, blend);
    }
}

OwnedTexture RenderContext::turnedCopy(SDL_Surface* source, double degrees, int width, int height, int boxX, int boxY) {
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!pixels) return {};
    SDL_FillRect(pixels, nullptr, 0);
    if (source->w >= 2 && source->h >= 2) {
        const TurnedPicture turned(source, degrees, boxX + source->w / 2.0, boxY + source->h / 2.0);
        const auto [top, bottom] = turned.rows(height);
        for (int y = top; y < bottom; ++y)
            turned.sample(y, 0, width, reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch));
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, pixels);
    SDL_FreeSurface(pixels);
    if (!texture) return {};
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return OwnedTexture(texture, rendererId, width, height);
}

SDL_Texture* RenderContext::rescale(ImageData& image, const SDL_Rect& region, int width, int height,
                                    PictureState& state) {
    if (!image.argb) image.argb = SDL_ConvertSurfaceFormat(image.pixels(), SDL_PIXELFORMAT_ARGB8888, 0);
    if (!image.argb) return nullptr;
    if (!state.rescaled || state.rescaled.rendererId() != rendererId || state.rescaled.width() < width ||
        state.rescaled.height() < height) {
        // Room for a little growth, so that a breathing picture keeps its texture.
        const int roomW = width + width / 8 + 1, roomH = height + height / 8 + 1;
        state.rescaled = OwnedTexture(
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, roomW, roomH), rendererId,
            roomW, roomH);
    }
    SDL_Texture* texture = state.rescaled.get();
    if (!texture) return nullptr;
    const SDL_Rect area{0, 0, width, height};
    SDL_Surface* pixels = nullptr;
    if (SDL_LockTextureToSurface(texture, &area, &pixels) != 0) return nullptr;
    SDL_Rect from = region;
    const bool scaled = SDL_SoftStretchLinear(image.argb, &from, pixels, nullptr) == 0;
    SDL_UnlockTexture(texture);
    renewTextureSerial(texture);
    return scaled ? texture : nullptr;
}

// Axis-aligned rectangles of normal blending are filled; other plain shapes are drawn with a white
// texture: SDL's software renderer ignores additive blending on untextured geometry.
void RenderContext::solidQuad(const Point corners[4], const Color& color, float a, BlendMode blend, const Affine& t) {
    if (blend == BlendMode::normal) {
        Point p[4];
        for (int i = 0; i < 4; ++i) p[i] = t.apply(corners[i]);
        constexpr float tolerance = 0.001f;
        const bool upright = std::fabs(p[0].x - p[1].x) < tolerance && std::fabs(p[3].x - p[2].x) < tolerance &&
                             std::fabs(p[0].y - p[3].y) < tolerance && std::fabs(p[1].y - p[2].y) < tolerance &&
                             p[3].x > p[0].x && p[1].y > p[0].y;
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
    inside.transform = Affine{1, 0, 0, 1, static_cast<float>(-area.x), static_cast<float>(-area.y)} * transform;
    inside.contentToPixels = Affine{1, 0, 0, 1, static_cast<float>(-area.x), static_cast<float>(-area.y)} * contentToPixels;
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
            auto straight = [alpha](Uint32 channel) { return std::min<Uint32>(255, (channel * 255 + alpha / 2) / alpha); };
            row[x] = (alpha << 24) | (straight((row[x] >> 16) & 0xff) << 16) | (straight((row[x] >> 8) & 0xff) << 8) |
                     straight(row[x] & 0xff);
        }
    }
    SDL_Texture* composed = SDL_CreateTextureFromSurface(sdl, pixels);
    SDL_FreeSurface(pixels);
    if (!composed) return {};
    SDL_SetTextureScaleMode(composed, SDL_ScaleModeNearest);
    return OwnedTexture(composed, rendererId, area.w, area.h);
}

struct Renderer::Impl {
    Display& display;
    Window& window;
    std::filesystem::path resourceDir;
    SDL_Surface* shotSurface = nullptr;
    SDL_Renderer* shotRenderer = nullptr;
    std::uint64_t shotRendererId = 0;
    std::unordered_map<std::string, std::shared_ptr<ImageData>> images;
    std::unordered_map<std::string, TTF_Font*> fonts;
    // The font files, by path: their bytes (nothing for a file that cannot be read), which the fonts
    // opened from them read as long as they live, and whether SDL_ttf could open them.
    struct FontFile {
        std::optional<std::string> bytes;
        bool usable = true;
    };
    std::unordered_map<std::string, FontFile> fontFiles;
    // One painter per target renderer, by renderer id.
    std::unordered_map<std::uint64_t, FramePainter> painters;

    Impl(Display& d, Window& w, std::filesystem::path resources)
        : display(d), window(w), resourceDir(std::move(resources)) {}

    FramePainter& painter(SDL_Renderer* target, std::uint64_t id) {
        const bool keepsPixels = target != window.renderer() || window.keepsBackBuffer();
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
        if (!surface || surface->w != width || surface->h != height || SDL_MUSTLOCK(surface)) return nullptr;
        const Uint32 format = surface->format->format;
        return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ? surface : nullptr;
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

    // What was drawn with a renderer, before it goes.
    void forgetTarget(std::uint64_t id) {
        painters.erase(id);
        for (auto& [path, image] : images)
            if (image && image->textures.erase(id)) trackTextureBytes(*image, -1);
    }

    void dropShotRenderer() {
        if (shotRenderer) {
            forgetRenderer(shotRendererId);
            forgetTarget(shotRendererId);
            SDL_DestroyRenderer(shotRenderer);
        }
        shotRenderer = nullptr;
        if (shotSurface) SDL_FreeSurface(shotSurface);
        shotSurface = nullptr;
    }
};

Renderer::Renderer(Display& display, Window& window, std::filesystem::path resourceDir)
    : m_impl(std::make_unique<Impl>(display, window, std::move(resourceDir))) {
    if (!TTF_WasInit()) TTF_Init();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

Renderer::~Renderer() {
    m_impl->dropShotRenderer();
    if (hasWindow()) m_impl->forgetTarget(m_impl->window.rendererId());
    for (auto& [key, font] : m_impl->fonts) TTF_CloseFont(font);
    m_impl->images.clear();
}

bool Renderer::hasWindow() const { return m_impl->window.isOpen(); }

void Renderer::present() {
    if (!hasWindow()) return;
    SDL_Renderer* window = m_impl->window.renderer();
    FramePainter& painter = m_impl->painter(window, m_impl->window.rendererId());
    if (m_impl->window.takeContentLost()) painter.forgetLastFrame();
    // SDL's software renderer draws faster through the engine's own loops, which write its pixels
    // straight and so cannot be recorded: its frames are drawn whole.
    if (painter.isSoftware())
        m_impl->draw(window, m_impl->window.rendererId(), 1);
    else if (!painter.drawChanges(m_impl->display, 1))
        return;
    SDL_RenderPresent(window);
}

void Renderer::renderOffscreen() {
    if (m_impl->ensureShotRenderer()) m_impl->draw(m_impl->shotRenderer, m_impl->shotRendererId, 1);
}

bool Renderer::screenshot(const std::filesystem::path& file) {
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (hasWindow()) {
        // What the window shows, margins included: read with an explicit rectangle of the whole output.
        SDL_Renderer* window = m_impl->window.renderer();
        m_impl->draw(window, m_impl->window.rendererId(), 1);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(window, &w, &h);
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!pixels) return false;
        const SDL_Rect whole{0, 0, w, h};
        bool ok = SDL_RenderReadPixels(window, &whole, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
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
    // A picture that cannot be read is remembered as such: it is told of once and read no more.
    std::shared_ptr<ImageData>& cached = m_impl->images[key];

    auto data = std::make_shared<ImageData>();
    data->path = path;
    // Sized from the file's header; the pixels are decoded when the picture is first drawn.
    const std::filesystem::path plain = resolve(path);
    auto use = [&data](const std::filesystem::path& file, std::pair<int, int> size, float density) {
        data->file = file;
        std::tie(data->width, data->height) = size;
        data->density = density;
    };
    if (high) {
        std::filesystem::path twin = plain;
        twin.replace_filename(plain.stem().string() + m_impl->display.imageSuffix() + plain.extension().string());
        std::error_code ignored;
        if (std::filesystem::exists(twin, ignored))
            if (const auto size = storedPictureSize(twin, "The plain picture is drawn instead", false)) {
                // The twin's natural size is that of the plain picture.
                const auto plainSize =
                    storedPictureSize(plain, "Its twin is drawn at three times its size", false);
                use(twin, *size, plainSize ? static_cast<float>(size->first) / std::max(1, plainSize->first) : 3);
                if (plainSize) data->plainFile = plain;
            }
    }
    if (data->file.empty())
        if (const auto size = storedPictureSize(plain, "Not drawn", true)) use(plain, *size, 1);
    if (!data->file.empty()) cached = data;
    return cached;
}

namespace {

// Why a font file's bytes cannot be used, as far as its table directory tells: empty, or a table that
// reaches past the end of the file (FreeType opens some such fonts and draws their glyphs wrong or not
// at all). Empty when nothing is wrong that far; FreeType judges the rest.
std::string fontDamage(const std::string& bytes) {
    if (bytes.empty()) return "is empty";
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = bytes.size();
    const std::string_view version(bytes.data(), std::min<std::size_t>(length, 4));
    const bool sfnt = version == std::string_view("\0\1\0\0", 4) || version == "true" || version == "OTTO";
    if (!sfnt) return {};
    if (length < 12) return "is truncated";
    const std::uint64_t tables = bigEndian(b + 4, 2);
    if (length < 12 + 16 * tables) return "is truncated";
    for (std::uint64_t table = 0; table < tables; ++table) {
        const unsigned char* record = b + 12 + 16 * table;
        if (bigEndian(record + 8, 4) + bigEndian(record + 12, 4) > length) return "is truncated";
    }
    return {};
}

} // namespace

void* Renderer::font(const std::string& name, int pixelSize) {
    const std::string key = name + "#" + std::to_string(pixelSize);
    if (auto it = m_impl->fonts.find(key); it != m_impl->fonts.end()) return it->second;
    const std::filesystem::path file = name.empty() ? resolve("system.ttf") : resolve(name);
    // SDL_ttf reads the font's bytes as it renders, so they are kept as long as the renderer. A file that
    // is not a usable font is told of once and opened no more.
    auto open = [this, pixelSize](const std::filesystem::path& from) -> TTF_Font* {
        const std::string_view consequence =
            from == systemFontFallback ? "No text is drawn" : "The system font is used";
        auto [entry, added] = m_impl->fontFiles.try_emplace(from.string());
        Impl::FontFile& stored = entry->second;
        if (added) {
            stored.bytes = readResource("Font file", from, maximumFontFileBytes, consequence);
            if (const std::string problem = stored.bytes ? fontDamage(*stored.bytes) : ""; !problem.empty()) {
                reportFileProblem("Font file", from, problem, consequence);
                stored.bytes.reset();
            }
        }
        if (!stored.bytes || !stored.usable) return nullptr;
        TTF_Font* font =
            TTF_OpenFontRW(SDL_RWFromConstMem(stored.bytes->data(), static_cast<int>(stored.bytes->size())),
                           1, std::max(1, pixelSize));
        if (!font) {
            reportFileProblem("Font file", from, std::string("is not a font (") + TTF_GetError() + ")",
                              consequence);
            stored.usable = false;
        }
        return font;
    };
    TTF_Font* font = open(file);
    if (!font && file != systemFontFallback) font = open(systemFontFallback);
    if (font) m_impl->fonts[key] = font;
    return font;
}

} // namespace engine
