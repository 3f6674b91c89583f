// The engine's own blends into a software target's pixels, cut by a clip rectangle: inside it the
// pixels come out as the whole blend gives them, outside it nothing is written.
#include "pixel-loops.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::BlendMode;

// Owns one 32-bit SDL surface for as long as it is in scope. Copying is deleted because two owners
// would free the same surface twice.
struct Surface {
    explicit Surface(int w, int h)
        : pixels(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {}
    ~Surface() { SDL_FreeSurface(pixels); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    Uint32& at(int x, int y) {
        // The pitch counts bytes and may be more than four times the width, so the row is found
        // through a byte pointer before x steps in whole pixels.
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch)[x];
    }
    SDL_Surface* pixels;
};

// A picture of colours and alphas that differ from pixel to pixel, with a clear margin.
void paintPicture(Surface& picture) {
    for (int y = 0; y < picture.pixels->h; ++y)
        for (int x = 0; x < picture.pixels->w; ++x) {
            const bool margin = x < 2 || y < 1;
            // Outside the margin alpha runs from 90 to 255: at (2, 1) it is 90 + (74 + 11) % 166 =
            // 175. Margin pixels have alpha 0 but mostly keep colour bits, which must not show in
            // a blend.
            const Uint32 alpha = margin ? 0 : 90 + (x * 37 + y * 11) % 166;
            picture.at(x, y) =
                alpha << 24 | (x * 29 % 256) << 16 | (y * 53 % 256) << 8 | ((x + y) * 17 % 256);
        }
}

// The target is opaque, and its red and green follow the position, so a pixel written in the wrong
// place is likely to stand out.
void paintTarget(Surface& target) {
    for (int y = 0; y < target.pixels->h; ++y)
        for (int x = 0; x < target.pixels->w; ++x)
            target.at(x, y) = 0xff000000u | (x * 3 % 256) << 16 | (y * 5 % 256) << 8 | 0x40;
}

TEST(PixelLoops, BlendsCutByClipsGiveTheWholeBlendsPixelsAndWriteNothingOutside) {
    Surface picture(30, 20);
    paintPicture(picture);
    const engine::Bands bands = engine::transparentMargins(picture.pixels, {0, 0, 30, 20});
    struct Case {
        std::string name;
        double degrees; // 0: upright
        SDL_FRect box;
        SDL_Color tint;
        BlendMode blend;
    };
    const std::vector<Case> cases = {
        {"upright, scaled and tinted", 0, {13, 9, 45, 31}, {255, 200, 120, 180}, BlendMode::normal},
        {"upright, adding", 0, {20.6f, 15, 30, 20}, {255, 255, 255, 255}, BlendMode::add},
        {"turned", 27, {30, 25, 30, 20}, {255, 255, 255, 230}, BlendMode::normal},
        {"turned steeply, adding, over the edge",
         112,
         {-6, 40, 30, 20},
         {200, 255, 255, 255},
         BlendMode::add},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto blend = [&](Surface& target, const SDL_Rect* clip) {
            // The upright blend also takes the bands measured on the picture; the turned one takes
            // the angle instead.
            if (c.degrees == 0)
                engine::blendUpright(target.pixels, clip, picture.pixels, bands, c.box, c.tint, c.blend);
            else
                engine::blendTurned(target.pixels, clip, picture.pixels, c.box, c.degrees, c.tint, c.blend);
        };
        Surface whole(90, 70), tiled(90, 70), cut(90, 70);
        paintTarget(whole), paintTarget(tiled), paintTarget(cut);
        blend(whole, nullptr);
        // Tiles of odd sizes, each blended apart, make up the whole blend.
        for (int y = 0; y < 70; y += 23)
            for (int x = 0; x < 90; x += 17) {
                // The last column of tiles runs from x 85 to 101 and the last row from y 69 to 91,
                // so some clips also reach past the 90 by 70 target.
                const SDL_Rect tile{x, y, 17, 23};
                blend(tiled, &tile);
            }
        // Covers x 31 to 49 and y 28 to 41, with the right and lower bounds excluded, as the test
        // for inside below has it.
        const SDL_Rect clip{31, 28, 19, 14};
        blend(cut, &clip);
        Surface untouched(90, 70);
        paintTarget(untouched);
        int changed = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x) {
                ASSERT_EQ(tiled.at(x, y), whole.at(x, y)) << "at " << x << "," << y;
                const bool inside = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
                ASSERT_EQ(cut.at(x, y), inside ? whole.at(x, y) : untouched.at(x, y))
                    << "at " << x << "," << y;
                // Without this count a blend that drew nothing would pass both comparisons above.
                changed += whole.at(x, y) != untouched.at(x, y);
            }
        EXPECT_GT(changed, 200) << "the blend drew next to nothing";
    }
}

} // namespace
