/*
 * Describes drawing as lists of commands that can be compared, so that only the parts of the
 * target that differ need drawing again. The builder functions store what a call draws together
 * with the pixels it may touch. changedAreas() compares two lists and gathers the bounds of
 * differing calls through addArea(), which limits the number of rectangles, while holdCutCalls()
 * widens areas around calls that cannot be clipped exactly. issue() carries a command out through
 * SDL or the engine's own blending loops. Textures are compared by serial number, so new contents
 * behind the same pointer count as a change.
 */
#include "draw-list.hpp"

#include "pixel-loops.hpp"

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
        // Converting a float beyond the range of int is undefined, so values are limited first;
        // infinities and NaN become 0.
        const float kept = std::clamp(std::isfinite(v) ? v : 0.0f, -limit, limit);
        return static_cast<int>(up ? std::ceil(kept) : std::floor(kept));
    };
    // A span from 10.2 to 19.5 is held by the pixels 10 to 20 and widened to 9 to 21, which gives
    // a width of 12.
    const int left = whole(minX, false) - 1, top = whole(minY, false) - 1;
    const int right = whole(maxX, true) + 1, bottom = whole(maxY, true) + 1;
    return {left, top, right - left, bottom - top};
}

SDL_Rect pointsAround(const SDL_FPoint* points, int count) {
    // The limits start out reversed so that the first point sets all four. At least one point is
    // needed, or the size comes out negative.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (int i = 0; i < count; ++i) {
        minX = std::min(minX, points[i].x), maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
    }
    return pixelsAround(minX, minY, maxX, maxY);
}

// The pixels a box turned by `angle` degrees clockwise about its centre may touch.
SDL_Rect boxAround(const SDL_FRect& box, double angle) {
    // Upright boxes skip the sine and cosine and their rounding.
    if (angle == 0) return pixelsAround(box.x, box.y, box.x + box.w, box.y + box.h);
    const double radians = angle * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    const float centerX = box.x + box.w / 2, centerY = box.y + box.h / 2;
    SDL_FPoint corners[4];
    const float dx[4] = {-box.w / 2, -box.w / 2, box.w / 2, box.w / 2};
    const float dy[4] = {-box.h / 2, box.h / 2, box.h / 2, -box.h / 2};
    for (int i = 0; i < 4; ++i)
        corners[i] = {centerX + dx[i] * c - dy[i] * s, centerY + dx[i] * s + dy[i] * c};
    return pointsAround(corners, 4);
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

} // namespace

// Compares exactly, so the smallest difference in position counts as a change. Only the fields
// that the kind uses are looked at, and `source` matters only when a part of the texture is drawn.
bool DrawCommand::sameAs(const DrawCommand& other) const {
    if (kind != other.kind || textureSerial != other.textureSerial || blend != other.blend ||
        !sameColor(color, other.color))
        return false;
    switch (kind) {
    case Kind::copy:
    case Kind::blend:
    case Kind::blendTurned:
        return wholeSource == other.wholeSource && (wholeSource || sameRect(source, other.source)) &&
               sameRect(box, other.box) && angle == other.angle;
    case Kind::geometry:
        return std::equal(vertices.begin(), vertices.end(), other.vertices.begin(), sameVertex);
    case Kind::fill:
        return sameRect(box, other.box);
    }
    return false;
}

bool DrawCommand::overwrites(const SDL_Rect& area) const {
    // True only if the command surely replaces every pixel of the area, so that nothing drawn
    // before it can show there. Blending, turning or inexact clipping rules that out, and so does
    // a copy without a texture.
    if ((kind != Kind::copy && kind != Kind::fill) || blend != SDL_BLENDMODE_NONE || angle != 0 ||
        !clipsExactly || (kind == Kind::copy && !texture))
        return false;
    // The whole pixels inside the box.
    const float left = std::ceil(box.x), top = std::ceil(box.y);
    // Rounded inwards, as partly covered pixels do not count: a box from 10.5 to 20.5 covers 11 to
    // 20, so an area starting at 10 is not overwritten.
    const float right = std::floor(box.x + box.w), bottom = std::floor(box.y + box.h);
    return left <= static_cast<float>(area.x) && top <= static_cast<float>(area.y) &&
           right >= static_cast<float>(area.x + area.w) && bottom >= static_cast<float>(area.y + area.h);
}

namespace {
std::uint64_t lastSerial = 0;
}

std::uint64_t textureSerial(SDL_Texture* texture) {
    if (!texture) return 0;
    // The texture's user data holds the serial itself, cast to a pointer; it is never followed.
    // Nothing else may use that field. Null means that no serial was given yet.
    if (void* given = SDL_GetTextureUserData(texture)) return reinterpret_cast<std::uintptr_t>(given);
    renewTextureSerial(texture);
    return lastSerial;
}

// Must be called whenever a texture's pixels change: commands recorded earlier keep the old serial
// and then differ from new ones. Counting starts at 1, which leaves 0 for "no texture".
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
    command.bounds = boxAround(box, angle);
    // Drawn pixel for pixel: SDL's software renderer cuts the box to whole pixels, each side apart.
    int width = source ? source->w : 0, height = source ? source->h : 0;
    // Without a source rectangle the whole texture is drawn, so its full size is what the box is
    // compared with.
    if (!source && texture) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    // A source 64 wide in a box 64.6 wide passes, as the box is cut to 64. In a box 65 wide it
    // would be stretched and does not pass.
    command.clipsExactly =
        !texture || (angle == 0 && width == static_cast<int>(box.w) && height == static_cast<int>(box.h));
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
    // Makes holdCutCalls() take in the whole quad wherever an area touches it.
    command.clipsExactly = false;
    return command;
}

namespace {

// A picture blended by the engine's own loops straight into the target's pixels.
DrawCommand straightBlend(DrawCommand::Kind kind, SDL_Texture* texture, SDL_Surface* pixels,
                          const Bands* bands, const SDL_FRect& box, SDL_Color color, SDL_BlendMode blend) {
    DrawCommand command;
    command.kind = kind;
    command.texture = texture;
    command.textureSerial = textureSerial(texture);
    command.pixels = pixels;
    // Only pointers are kept: the bands, the surface and the texture must live until the command
    // has been issued.
    command.bands = bands;
    command.wholeSource = true;
    command.box = box;
    command.color = color;
    command.blend = blend;
    command.bounds = boxAround(box, 0);
    return command;
}

} // namespace

DrawCommand blendCommand(SDL_Texture* texture, SDL_Surface* pixels, const Bands& bands, const SDL_FRect& box,
                         SDL_Color color, SDL_BlendMode blend) {
    return straightBlend(DrawCommand::Kind::blend, texture, pixels, &bands, box, color, blend);
}

DrawCommand blendTurnedCommand(SDL_Texture* texture, SDL_Surface* pixels, const SDL_FRect& box, double angle,
                               SDL_Color color, SDL_BlendMode blend) {
    DrawCommand command =
        straightBlend(DrawCommand::Kind::blendTurned, texture, pixels, nullptr, box, color, blend);
    // The bounds made by straightBlend() are those of the upright box, so they are replaced below.
    command.angle = angle;
    // Turned about the centre of the box placed by its whole-pixel corner: up to a pixel off the box.
    const SDL_Rect around = boxAround(box, angle);
    command.bounds = {around.x - 1, around.y - 1, around.w + 2, around.h + 2};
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

void issue(const DrawTarget& target, const DrawCommand& command) {
    SDL_Renderer* sdl = target.sdl;
    switch (command.kind) {
    case DrawCommand::Kind::copy: {
        // Blend mode, colour and alpha stay on the texture after a call, so they are set each time
        // and do not carry over from an earlier command.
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
        // Clears the tint a copy may have left on the texture; here the colours come from the
        // vertices.
        SDL_SetTextureColorMod(command.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(command.texture, 255);
        // Two triangles sharing the diagonal from vertex 0 to vertex 2, so the vertices must go
        // round the quad in order.
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl, command.texture, command.vertices.data(), 4, indices, 6);
        return;
    }
    case DrawCommand::Kind::fill:
        SDL_SetRenderDrawBlendMode(sdl, command.blend);
        SDL_SetRenderDrawColor(sdl, command.color.r, command.color.g, command.color.b, command.color.a);
        SDL_RenderFillRectF(sdl, &command.box);
        return;
    case DrawCommand::Kind::blend:
    case DrawCommand::Kind::blendTurned: {
        // These kinds write to the target's memory directly and draw nothing when either surface
        // is absent.
        if (!target.pixels || !command.pixels) return;
        SDL_RenderFlush(sdl); // what was drawn before lies beneath
        // Any mode other than add is drawn as normal blending.
        const BlendMode mode = command.blend == SDL_BLENDMODE_ADD ? BlendMode::add : BlendMode::normal;
        if (command.kind == DrawCommand::Kind::blend)
            blendUpright(target.pixels, target.clip, command.pixels, *command.bands, command.box,
                         command.color, mode);
        else
            blendTurned(target.pixels, target.clip, command.pixels, command.box, command.angle, command.color,
                        mode);
        return;
    }
    }
}

namespace {

long long areaOf(const SDL_Rect& r) {
    // Widened before multiplying: sides can reach about 2^25 pixels, and the product would
    // overflow an int.
    return static_cast<long long>(r.w) * r.h;
}

SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both;
    SDL_UnionRect(&a, &b, &both);
    return both;
}

// What drawing the union costs over drawing the two apart; overlapping ones count their shared part
// once.
long long joinCost(const SDL_Rect& a, const SDL_Rect& b, const AreaBudget& budget) {
    SDL_Rect shared;
    const long long overlap = SDL_IntersectRect(&a, &b, &shared) ? areaOf(shared) : 0;
    // A result of zero or less means that joining pays. Two 10 by 10 areas in a row with a gap of
    // 5 have a union of 250 pixels against 200 apart; with an areaCost of 60 the result is -10,
    // and they are joined.
    return areaOf(unionOf(a, b)) - (areaOf(a) + areaOf(b) - overlap) - budget.areaCost;
}

// Joins the area at `index` with every other one it costs nothing to join, over and again.
void joinFrom(std::vector<SDL_Rect>& areas, std::size_t index, const AreaBudget& budget) {
    for (std::size_t other = 0; other < areas.size();) {
        if (other == index || joinCost(areas[index], areas[other], budget) > 0) {
            ++other;
            continue;
        }
        areas[index] = unionOf(areas[index], areas[other]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(other));
        // Erasing an earlier entry moved the joined area down by one place.
        if (other < index) --index;
        // The joined area is larger and may now be worth joining with areas already passed over,
        // so the search starts again. It ends because every join leaves one area fewer.
        other = 0;
    }
}

} // namespace

// Adds the part of the area that lies inside the target, or nothing if they do not meet.
// Afterwards the list holds at most `maxAreas` entries, and never has to go below one.
void addArea(std::vector<SDL_Rect>& areas, const SDL_Rect& area, const AreaBudget& budget) {
    SDL_Rect within;
    if (!SDL_IntersectRect(&area, &budget.target, &within)) return;
    areas.push_back(within);
    joinFrom(areas, areas.size() - 1, budget);
    // At least two areas are left whenever this runs, so the pair below always exists.
    while (static_cast<int>(areas.size()) > std::max(1, budget.maxAreas)) {
        // The two that cost least to join.
        std::size_t first = 0, second = 1;
        long long cheapest = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j)
                if (const long long cost = joinCost(areas[i], areas[j], budget); cost < cheapest)
                    cheapest = cost, first = i, second = j;
        areas[first] = unionOf(areas[first], areas[second]);
        // `second` always lies after `first`, so this erase leaves `first` in its place.
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(second));
        joinFrom(areas, first, budget);
    }
}

void changedAreas(const DrawList& before, const DrawList& after, const AreaBudget& budget,
                  std::vector<SDL_Rect>& areas) {
    areas.clear();
    // Calls are matched in order: where the two lists part, a call of the longer list that the other
    // has a little further on is taken as added there; otherwise the calls at the same place are taken
    // as one changed into the other. Any such matching names every pixel that may change.
    constexpr std::size_t lookAhead = 16;
    std::size_t i = 0, j = 0;
    std::size_t endBefore = before.size(), endAfter = after.size();
    // The common end is cut off first, which leaves less to search. From [A, B, C] to [A, X, B,
    // C], C and B go here, A is matched in the loop below, and only X is marked.
    while (endBefore > 0 && endAfter > 0 && before[endBefore - 1].sameAs(after[endAfter - 1]))
        --endBefore, --endAfter;
    auto changed = [&](const DrawCommand& command) { addArea(areas, command.bounds, budget); };
    while (i < endBefore && j < endAfter) {
        if (before[i].sameAs(after[j])) {
            ++i, ++j;
            continue;
        }
        const std::size_t leftBefore = endBefore - i, leftAfter = endAfter - j;
        std::size_t added = 0, removed = 0;
        // Only the list with more calls left is searched, and the nearest match wins. From [A, B]
        // to [X, A, Y], X is taken as added, A is matched, and B and Y are both marked as one
        // changed call.
        for (std::size_t k = 1; k <= lookAhead && !added && !removed; ++k) {
            if (leftAfter > leftBefore && k < leftAfter && after[j + k].sameAs(before[i])) added = k;
            if (leftBefore > leftAfter && k < leftBefore && before[i + k].sameAs(after[j])) removed = k;
        }
        if (added) {
            for (; added > 0; --added)
                changed(after[j++]);
        } else if (removed) {
            for (; removed > 0; --removed)
                changed(before[i++]);
        } else {
            // Both are needed: the old bounds to clear what was there, the new ones to draw what
            // comes instead.
            changed(before[i++]);
            changed(after[j++]);
        }
    }
    // At most one of these two loops has work, since the loop above ends when either list runs
    // out.
    for (; i < endBefore; ++i)
        changed(before[i]);
    for (; j < endAfter; ++j)
        changed(after[j]);
}

// A call that does not clip exactly may look different when only a part of it is drawn, so an area
// that touches one is widened to hold all of it within the target. A wider area may touch further
// calls, hence the repeated passes. They end because areas only grow or join and never leave the
// target.
void holdCutCalls(std::vector<SDL_Rect>& areas, const DrawList& calls, const AreaBudget& budget) {
    for (bool widened = true; widened;) {
        widened = false;
        for (std::size_t index = 0; index < areas.size(); ++index) {
            for (const DrawCommand& call : calls) {
                SDL_Rect bounds;
                if (call.clipsExactly || !SDL_IntersectRect(&call.bounds, &budget.target, &bounds) ||
                    !SDL_HasIntersection(&bounds, &areas[index]))
                    continue;
                const SDL_Rect wider = unionOf(areas[index], bounds);
                // The area already holds the whole call. Without this check `widened` would be set
                // in every pass and the loop would not end.
                if (SDL_RectEquals(&wider, &areas[index])) continue;
                areas[index] = wider;
                widened = true;
            }
        }
        // Widened areas may now cost little more joined.
        for (std::size_t index = 0; widened && index < areas.size(); ++index)
            joinFrom(areas, index, budget);
    }
}

} // namespace engine
