// A frame's drawing calls against the last frame's: the area they name must hold every pixel that can
// come out different, and should not be much more.
#include "draw-list.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::DrawCommand;
using engine::DrawList;

SDL_FRect box(float x, float y, float w, float h) {
    return {x, y, w, h};
}
constexpr SDL_Color white{255, 255, 255, 255};

DrawCommand copyAt(float x, float y, float w = 10, float h = 10, SDL_Color color = white, double angle = 0) {
    return engine::copyCommand(nullptr, nullptr, box(x, y, w, h), angle, color, SDL_BLENDMODE_BLEND);
}

// SDL's software renderer on a small surface of its own, for calls on real textures.
struct SoftwareRenderer {
    SoftwareRenderer()
        : surface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)),
          sdl(SDL_CreateSoftwareRenderer(surface)) {}
    ~SoftwareRenderer() {
        if (sdl) SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;
    SDL_Surface* surface;
    SDL_Renderer* sdl;
};

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The pixels a box covers, without the margin the bounds add.
SDL_Rect covered(float x, float y, float w, float h) {
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

TEST(DrawList, ChangedAreaHoldsTheCallsThatDifferAndNothingElse) {
    const DrawCommand background =
        engine::fillCommand(box(0, 0, 400, 300), {10, 20, 30, 255}, SDL_BLENDMODE_NONE);
    const DrawCommand left = copyAt(20, 20), right = copyAt(300, 200);
    struct Case {
        std::string name;
        DrawList before, after;
        std::vector<SDL_Rect> mustHold; // empty: nothing changed
    };
    const std::vector<Case> cases = {
        {"same calls", {background, left, right}, {background, left, right}, {}},
        {"both empty", {}, {}, {}},
        {"one moved",
         {background, left, right},
         {background, copyAt(40, 20), right},
         {covered(20, 20, 10, 10), covered(40, 20, 10, 10)}},
        {"one faded",
         {background, left, right},
         {background, copyAt(20, 20, 10, 10, {255, 255, 255, 128}), right},
         {covered(20, 20, 10, 10)}},
        {"one added between",
         {background, left, right},
         {background, left, copyAt(100, 100), right},
         {covered(100, 100, 10, 10)}},
        {"last removed", {background, left, right}, {background, left}, {covered(300, 200, 10, 10)}},
        {"first removed", {left, right}, {right}, {covered(20, 20, 10, 10)}},
        {"two swapped",
         {background, left, right},
         {background, right, left},
         {covered(20, 20, 10, 10), covered(300, 200, 10, 10)}},
        {"everything new", {}, {left, right}, {covered(20, 20, 10, 10), covered(300, 200, 10, 10)}},
        {"blend changed",
         {background, left},
         {background,
          engine::copyCommand(nullptr, nullptr, box(20, 20, 10, 10), 0, white, SDL_BLENDMODE_ADD)},
         {covered(20, 20, 10, 10)}},
    };
    const engine::AreaBudget budget{.target = {0, 0, 400, 300}};
    std::vector<SDL_Rect> areas;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::changedAreas(c.before, c.after, budget, areas);
        if (c.mustHold.empty()) {
            EXPECT_TRUE(areas.empty());
            continue;
        }
        ASSERT_FALSE(areas.empty());
        SDL_Rect expected = c.mustHold.front(), drawn = areas.front();
        for (const SDL_Rect& r : c.mustHold) {
            EXPECT_TRUE(
                std::any_of(areas.begin(), areas.end(), [&](const SDL_Rect& a) { return contains(a, r); }))
                << "nothing holds " << r.x << "," << r.y << " " << r.w << "x" << r.h;
            SDL_UnionRect(&expected, &r, &expected);
        }
        for (const SDL_Rect& a : areas)
            SDL_UnionRect(&drawn, &a, &drawn);
        // No more than the changed calls, each a pixel wider all round for rounding.
        EXPECT_LE(drawn.w, expected.w + 4);
        EXPECT_LE(drawn.h, expected.h + 4);
    }
}

TEST(DrawList, TurnedAndFreeShapedCallsAreBoundedByTheirCorners) {
    // A 100-pixel square turned by 45 degrees about its centre (150, 150) reaches 70.7 pixels out.
    const DrawCommand turned = copyAt(100, 100, 100, 100, white, 45);
    EXPECT_TRUE(contains(turned.bounds, covered(80, 80, 140, 140)));
    EXPECT_LE(turned.bounds.w, 146);

    std::array<SDL_Vertex, 4> corners{};
    const SDL_FPoint at[4] = {{10.5f, 40}, {30, 90.25f}, {70, 60}, {50, 5}};
    for (int i = 0; i < 4; ++i)
        corners[i].position = at[i];
    const DrawCommand quad = engine::geometryCommand(nullptr, corners, SDL_BLENDMODE_BLEND);
    EXPECT_TRUE(contains(quad.bounds, {10, 5, 60, 86}));

    // A moved corner is a different call.
    std::array<SDL_Vertex, 4> moved = corners;
    moved[2].position.x += 0.5f;
    EXPECT_FALSE(quad.sameAs(engine::geometryCommand(nullptr, moved, SDL_BLENDMODE_BLEND)));
    EXPECT_TRUE(quad.sameAs(engine::geometryCommand(nullptr, corners, SDL_BLENDMODE_BLEND)));
}

// Two textures are two pictures even where one takes the other's place, and a texture whose pixels
// were written anew is a new picture.
TEST(DrawList, TexturesAreToldApartBySerialNotByAddress) {
    const SoftwareRenderer renderer;
    SDL_Renderer* sdl = renderer.sdl;
    ASSERT_NE(sdl, nullptr);
    SDL_Texture* first = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 8, 8);
    SDL_Texture* second = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 8, 8);
    const std::uint64_t firstSerial = engine::textureSerial(first);
    EXPECT_NE(firstSerial, 0u);
    EXPECT_EQ(engine::textureSerial(first), firstSerial);
    EXPECT_NE(engine::textureSerial(second), firstSerial);

    const DrawCommand drawn =
        engine::copyCommand(first, nullptr, box(0, 0, 8, 8), 0, white, SDL_BLENDMODE_BLEND);
    EXPECT_FALSE(
        drawn.sameAs(engine::copyCommand(second, nullptr, box(0, 0, 8, 8), 0, white, SDL_BLENDMODE_BLEND)));
    engine::renewTextureSerial(first);
    EXPECT_FALSE(
        drawn.sameAs(engine::copyCommand(first, nullptr, box(0, 0, 8, 8), 0, white, SDL_BLENDMODE_BLEND)));

    // Freed, and a texture made in its place: whatever address it gets, it has a serial of its own.
    SDL_DestroyTexture(first);
    SDL_Texture* third = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 8, 8);
    EXPECT_NE(engine::textureSerial(third), drawn.textureSerial);
}

bool touches(const std::vector<SDL_Rect>& areas, const SDL_Rect& r) {
    return std::any_of(areas.begin(), areas.end(),
                       [&](const SDL_Rect& a) { return SDL_HasIntersection(&a, &r); });
}
bool holds(const std::vector<SDL_Rect>& areas, const SDL_Rect& r) {
    return std::any_of(areas.begin(), areas.end(), [&](const SDL_Rect& a) { return contains(a, r); });
}

// Calls that are the same in both frames are left out wherever they stand, also between changed ones
// and after calls added or removed ahead of them.
TEST(DrawList, ChangedAreasLeaveOutTheCallsThatStayTheSame) {
    const engine::AreaBudget budget{.target = {0, 0, 1440, 960}};
    const DrawCommand floor =
        engine::fillCommand(box(0, 0, 1440, 960), {10, 20, 30, 255}, SDL_BLENDMODE_NONE);
    // Still calls at the middle of the target, and calls that change at its far corners.
    const DrawCommand still1 = copyAt(600, 400, 40, 40), still2 = copyAt(700, 450, 40, 40);
    const DrawCommand moving = copyAt(20, 20), moved = copyAt(24, 20), added = copyAt(1400, 900);
    const DrawCommand last = copyAt(1420, 940), lastMoved = copyAt(1420, 944);
    struct Case {
        std::string name;
        DrawList before, after;
        std::vector<SDL_Rect> mustHold;
    };
    const std::vector<Case> cases = {
        {"moved at one end, added at the other",
         {floor, moving, still1, still2},
         {floor, moved, still1, still2, added},
         {covered(20, 20, 14, 10), covered(1400, 900, 10, 10)}},
        {"added ahead of the still calls, a change after them",
         {floor, moving, still1, still2, last},
         {floor, moved, added, still1, still2, lastMoved},
         {covered(20, 20, 14, 10), covered(1400, 900, 10, 10), covered(1420, 940, 10, 14)}},
        {"removed ahead of the still calls, a change after them",
         {floor, moving, added, still1, still2, last},
         {floor, moved, still1, still2, lastMoved},
         {covered(20, 20, 14, 10), covered(1400, 900, 10, 10), covered(1420, 940, 10, 14)}},
        {"changed on both sides of the still calls",
         {floor, moving, still1, still2, added},
         {floor, moved, still1, still2, copyAt(1400, 904)},
         {covered(20, 20, 14, 10), covered(1400, 900, 10, 14)}},
    };
    std::vector<SDL_Rect> areas;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::changedAreas(c.before, c.after, budget, areas);
        for (const SDL_Rect& r : c.mustHold)
            EXPECT_TRUE(holds(areas, r)) << "nothing holds " << r.x << "," << r.y;
        EXPECT_FALSE(touches(areas, covered(600, 400, 140, 90))) << "a still call was drawn again";
        EXPECT_EQ(areas.size(), 2u);
    }
}

// Areas near each other are joined when that costs little more than drawing them apart; far ones are
// kept apart up to the budget's count, past which the cheapest to join are joined. Every pixel named
// stays held, and nothing reaches past the target.
TEST(DrawList, AreasAreJoinedWhereThatCostsLittleAndKeptWithinTheBudget) {
    const engine::AreaBudget budget{.target = {0, 0, 1000, 800}, .maxAreas = 4, .areaCost = 32 * 32};
    struct Case {
        std::string name;
        std::vector<SDL_Rect> added;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {"overlapping", {{100, 100, 50, 50}, {120, 120, 50, 50}}, 1},
        {"side by side", {{100, 100, 50, 50}, {152, 100, 50, 50}}, 1},
        {"far apart", {{100, 100, 50, 50}, {800, 600, 50, 50}}, 2},
        {"a thin bar across another", {{0, 400, 1000, 10}, {500, 0, 10, 800}}, 2},
        {"a third joins two that were apart",
         {{100, 100, 50, 50}, {300, 100, 50, 50}, {100, 100, 250, 50}},
         1},
        {"more than the budget",
         {{0, 0, 10, 10},
          {200, 0, 10, 10},
          {400, 0, 10, 10},
          {600, 0, 10, 10},
          {800, 0, 10, 10},
          {0, 700, 10, 10},
          {990, 790, 10, 10}},
         4},
        {"reaching past the target", {{-20, -20, 40, 40}, {990, 790, 40, 40}}, 2},
        {"outside the target", {{-100, -100, 50, 50}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SDL_Rect> areas;
        for (const SDL_Rect& r : c.added)
            engine::addArea(areas, r, budget);
        EXPECT_EQ(areas.size(), c.count);
        for (const SDL_Rect& r : c.added) {
            SDL_Rect within;
            if (SDL_IntersectRect(&r, &budget.target, &within)) {
                EXPECT_TRUE(holds(areas, within));
            }
        }
        for (const SDL_Rect& a : areas)
            EXPECT_TRUE(contains(budget.target, a));
    }
}

// A copy that SDL's software renderer cannot clip exactly is drawn whole wherever an area reaches it:
// the area grows to its bounds, and may then reach another such copy. Copies drawn pixel for pixel are
// cut where the area ends.
TEST(DrawList, AreasGrowToHoldTheCallsThatCannotBeCut) {
    const SoftwareRenderer renderer;
    SDL_Renderer* sdl = renderer.sdl;
    ASSERT_NE(sdl, nullptr);
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 20, 20);
    auto copy = [&](float x, float y, float size, double angle = 0) {
        return engine::copyCommand(texture, nullptr, box(x, y, size, size), angle, white,
                                   SDL_BLENDMODE_BLEND);
    };
    const engine::AreaBudget budget{.target = {0, 0, 1000, 800}, .areaCost = 0};
    const DrawCommand exact = copy(100, 100, 20), scaled = copy(150, 100, 40), next = copy(185, 100, 40);
    const DrawCommand turned = copy(600, 400, 20, 30), far = copy(900, 700, 40);
    EXPECT_TRUE(exact.clipsExactly);
    EXPECT_FALSE(scaled.clipsExactly);
    EXPECT_FALSE(turned.clipsExactly);
    const DrawList calls{exact, scaled, next, turned, far};

    std::vector<SDL_Rect> areas = {{110, 110, 50, 5}, {605, 405, 4, 4}};
    engine::holdCutCalls(areas, calls, budget);
    EXPECT_TRUE(holds(areas, scaled.bounds));
    EXPECT_TRUE(holds(areas, next.bounds)) << "the grown area reaches the next scaled copy";
    EXPECT_TRUE(holds(areas, turned.bounds));
    EXPECT_FALSE(holds(areas, exact.bounds)) << "an exact copy is cut";
    EXPECT_FALSE(touches(areas, far.bounds));
}

// A background that replaces every pixel of an area spares clearing it first; anything that blends,
// turns, or leaves a pixel of the area's edge partly uncovered does not.
TEST(DrawList, OnlyAnUprightCallThatDoesNotBlendAndCoversTheAreaOverwritesIt) {
    const SoftwareRenderer renderer;
    SDL_Renderer* sdl = renderer.sdl;
    ASSERT_NE(sdl, nullptr);
    SDL_Texture* texture =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 100, 80);
    const SDL_Rect area{10, 10, 50, 40};
    struct Case {
        std::string name;
        DrawCommand call;
        bool overwrites;
    };
    const std::vector<Case> cases = {
        {"an opaque copy",
         engine::copyCommand(texture, nullptr, box(0, 0, 100, 80), 0, white, SDL_BLENDMODE_NONE), true},
        {"a copy ending on the area's edge",
         engine::copyCommand(texture, nullptr, box(10, 10, 100, 80), 0, white, SDL_BLENDMODE_NONE), true},
        {"a copy half a pixel short of it",
         engine::copyCommand(texture, nullptr, box(10.5f, 10, 100, 80), 0, white, SDL_BLENDMODE_NONE), false},
        {"a blended copy",
         engine::copyCommand(texture, nullptr, box(0, 0, 100, 80), 0, white, SDL_BLENDMODE_BLEND), false},
        {"a turned copy",
         engine::copyCommand(texture, nullptr, box(0, 0, 100, 80), 3, white, SDL_BLENDMODE_NONE), false},
        {"a copy too small",
         engine::copyCommand(texture, nullptr, box(20, 0, 100, 80), 0, white, SDL_BLENDMODE_NONE), false},
        {"an opaque fill", engine::fillCommand(box(0, 0, 70, 60), {1, 2, 3, 255}, SDL_BLENDMODE_NONE), true},
        {"a blended fill", engine::fillCommand(box(0, 0, 70, 60), {1, 2, 3, 128}, SDL_BLENDMODE_BLEND),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call.overwrites(area), c.overwrites) << c.name;
}

} // namespace
