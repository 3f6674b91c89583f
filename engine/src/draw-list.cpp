#include "draw-list.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The whole pixels holding every point in [minX, maxX] x [minY, maxY], one pixel wider all round for
// the renderers' rounding.
SDL_Rect pixelsAround(float minX, float minY, float maxX, float maxY) {
    auto whole = [](float v, bool up) {
        constexpr float limit = 1 << 24; // far outside any target, and exact in a float
        const float kept = std::clamp(std::isfinite(v) ? v : 0.0f, -limit, limit);
        return static_cast<int>(up ? std::ceil(kept) : std::floor(kept));
    };
    const int left = whole(minX, false) - 1, top = whole(minY, false) - 1;
    const int right = whole(maxX, true) + 1, bottom = whole(maxY, true) + 1;
    return {left, top, right - left, bottom - top};
}

SDL_Rect pointsAround(const SDL_FPoint* points, int count) {
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (int i = 0; i < count; ++i) {
        minX = std::min(minX, points[i].x), maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
    }
    return pixelsAround(minX, minY, maxX, maxY);
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool sameRect(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool sameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && sameColor(a.color, b.color) &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

void unite(SDL_Rect& area, const SDL_Rect& more) {
    if (more.w <= 0 || more.h <= 0) return;
    if (area.w <= 0 || area.h <= 0) {
        area = more;
        return;
    }
    SDL_UnionRect(&area, &more, &area);
}

} // namespace

bool DrawCommand::sameAs(const DrawCommand& other) const {
    if (kind != other.kind || textureSerial != other.textureSerial || blend != other.blend ||
        !sameColor(color, other.color))
        return false;
    switch (kind) {
    case Kind::copy:
        return wholeSource == other.wholeSource && (wholeSource || sameRect(source, other.source)) &&
               sameRect(box, other.box) && angle == other.angle;
    case Kind::geometry:
        return std::equal(vertices.begin(), vertices.end(), other.vertices.begin(), sameVertex);
    case Kind::fill:
        return sameRect(box, other.box);
    }
    return false;
}

namespace {
std::uint64_t lastSerial = 0;
}

std::uint64_t textureSerial(SDL_Texture* texture) {
    if (!texture) return 0;
    if (void* given = SDL_GetTextureUserData(texture)) return reinterpret_cast<std::uintptr_t>(given);
    renewTextureSerial(texture);
    return lastSerial;
}

void renewTextureSerial(SDL_Texture* texture) {
    if (texture)
        SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<std::uintptr_t>(++lastSerial)));
}

DrawCommand copyCommand(SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect& box, double angle,
                        SDL_Color color, SDL_BlendMode blend) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::copy;
    command.texture = texture;
    command.textureSerial = textureSerial(texture);
    command.wholeSource = source == nullptr;
    if (source) command.source = *source;
    command.box = box;
    command.angle = angle;
    command.color = color;
    command.blend = blend;
    if (angle == 0) {
        command.bounds = pixelsAround(box.x, box.y, box.x + box.w, box.y + box.h);
    } else {
        const double radians = angle * 3.14159265358979323846 / 180.0;
        const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
        const float centerX = box.x + box.w / 2, centerY = box.y + box.h / 2;
        SDL_FPoint corners[4];
        const float dx[4] = {-box.w / 2, -box.w / 2, box.w / 2, box.w / 2};
        const float dy[4] = {-box.h / 2, box.h / 2, box.h / 2, -box.h / 2};
        for (int i = 0; i < 4; ++i)
            corners[i] = {centerX + dx[i] * c - dy[i] * s, centerY + dx[i] * s + dy[i] * c};
        command.bounds = pointsAround(corners, 4);
    }
    return command;
}

DrawCommand geometryCommand(SDL_Texture* texture, const std::array<SDL_Vertex, 4>& vertices,
                            SDL_BlendMode blend) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::geometry;
    command.texture = texture;
    command.textureSerial = textureSerial(texture);
    command.vertices = vertices;
    command.blend = blend;
    SDL_FPoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = vertices[i].position;
    command.bounds = pointsAround(corners, 4);
    return command;
}

DrawCommand fillCommand(const SDL_FRect& box, SDL_Color color, SDL_BlendMode blend) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::fill;
    command.box = box;
    command.color = color;
    command.blend = blend;
    command.bounds = pixelsAround(box.x, box.y, box.x + box.w, box.y + box.h);
    return command;
}

void issue(SDL_Renderer* sdl, const DrawCommand& command) {
    switch (command.kind) {
    case DrawCommand::Kind::copy: {
        SDL_SetTextureBlendMode(command.texture, command.blend);
        SDL_SetTextureColorMod(command.texture, command.color.r, command.color.g, command.color.b);
        SDL_SetTextureAlphaMod(command.texture, command.color.a);
        const SDL_Rect* source = command.wholeSource ? nullptr : &command.source;
        if (command.angle == 0)
            SDL_RenderCopyF(sdl, command.texture, source, &command.box);
        else
            SDL_RenderCopyExF(sdl, command.texture, source, &command.box, command.angle, nullptr,
                              SDL_FLIP_NONE);
        return;
    }
    case DrawCommand::Kind::geometry: {
        SDL_SetTextureBlendMode(command.texture, command.blend);
        SDL_SetTextureColorMod(command.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(command.texture, 255);
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl, command.texture, command.vertices.data(), 4, indices, 6);
        return;
    }
    case DrawCommand::Kind::fill:
        SDL_SetRenderDrawBlendMode(sdl, command.blend);
        SDL_SetRenderDrawColor(sdl, command.color.r, command.color.g, command.color.b, command.color.a);
        SDL_RenderFillRectF(sdl, &command.box);
        return;
    }
}

SDL_Rect changedArea(const DrawList& before, const DrawList& after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t common = 0;
    while (common < shorter && before[common].sameAs(after[common]))
        ++common;
    std::size_t tail = 0;
    while (tail < shorter - common && before[before.size() - 1 - tail].sameAs(after[after.size() - 1 - tail]))
        ++tail;
    SDL_Rect area{0, 0, 0, 0};
    for (std::size_t i = common; i < before.size() - tail; ++i)
        unite(area, before[i].bounds);
    for (std::size_t i = common; i < after.size() - tail; ++i)
        unite(area, after[i].bounds);
    return area;
}

} // namespace engine
