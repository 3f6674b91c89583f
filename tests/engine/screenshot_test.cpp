/*
 * Builds small scenes on the engine's stage, has the renderer save them to a PNG, and reads the
 * file back to compare its pixels with known colours or with SDL's own blit. The fixture sets the
 * window shape: 1920 x 1080 for layout, scaling and natural sizes, 480 x 320 where one content
 * unit must be one pixel. Objects are drawn in the order they are created, so a floor is made
 * before what lies on it.
 */
#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "support/headless.hpp"
#include "support/screenshot.hpp"

#include <SDL_image.h>

using testing_support::HeadlessTest;

namespace {

struct Pixel {
    int r, g, b;
};

// Converts to RGBA32 first because its bytes lie as r, g, b, a in memory on either byte order,
// whatever format the file was loaded in. Rows are stepped by pitch, in bytes, since SDL may pad
// them. x and y are not checked and must lie inside the picture.
Pixel pixelAt(SDL_Surface* surface, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    Pixel out{p[0], p[1], p[2]};
    SDL_FreeSurface(rgba);
    return out;
}

void expectNear(Pixel actual, Pixel expected, const char* where, int tolerance = 12) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

} // namespace

// A 16:9 window: 1920 x 1080 pixels show 568.9 x 320 content units at scale 3.375, the content area
// centred with 156 pixels of visible area on either side.
class ScreenshotTest : public testing_support::AtWindowShape<HeadlessTest, 1920, 1080> {};

TEST_F(ScreenshotTest, LetterBoxedSceneWithImageTintAdditiveAndText) {
    auto* stage = engine::stage();
    auto floor = engine::Rect::create(stage, 240, 160, 480, 320); // the content area only
    floor->setFillColor({0.2f, 0.2f, 0.2f, 1});
    // Positions are centres by default, so this box spans 48 to 112 both ways and its quadrants
    // meet at (80, 80). The samples at 64 and 96 below are the quadrants' middles, far from the
    // filtered seams.
    auto image = engine::Image::create(stage, "test/checker.png", 64, 64);
    ASSERT_TRUE(image->loaded());
    image->setPosition(80, 80);
    auto tinted = engine::Rect::create(stage, 240, 80, 60, 60);
    tinted->setFillColor({1, 1, 1, 1});
    auto tint = engine::Rect::create(stage, 400, 80, 60, 60);
    tint->setFillImage("test/checker.png");
    tint->setFillColor({1, 0, 0, 1}); // white quadrant shows red
    auto base = engine::Rect::create(stage, 240, 240, 80, 60);
    base->setFillColor({0, 0, 0.6f, 1});
    // Same box as the blue one and made after it, so red is added to opaque blue: 0.6 x 255 = 153
    // in each, which gives (153, 0, 153). Plain blending would leave (153, 0, 0).
    auto glow = engine::Rect::create(stage, 240, 240, 80, 60);
    glow->setFillColor({0.6f, 0, 0, 1});
    glow->setBlendMode(engine::BlendMode::add);
    auto text = engine::Text::create(stage, {.text = "SCAN", .x = 400, .y = 240, .fontSize = 40});
    text->setFillColor({1, 1, 0, 1});

    const auto file = testing_support::outputDir() / "screenshot-letterbox.png";
    ASSERT_TRUE(engine::renderer().screenshot(file));
    SDL_Surface* shot = IMG_Load(file.string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1920);
    EXPECT_EQ(shot->h, 1080);
    const float s = 3.375f, ox = 156;
    auto px = [&](float x, float y) { return pixelAt(shot, static_cast<int>(ox + x * s), static_cast<int>(y * s)); };

    expectNear(pixelAt(shot, 50, 540), {0, 0, 0}, "left margin beyond the content area");
    expectNear(pixelAt(shot, 1870, 540), {0, 0, 0}, "right margin");
    expectNear(px(20, 300), {51, 51, 51}, "content floor");
    expectNear(px(64, 64), {255, 0, 0}, "checker top left");
    expectNear(px(96, 64), {0, 255, 0}, "checker top right");
    expectNear(px(64, 96), {0, 0, 255}, "checker bottom left");
    expectNear(px(96, 96), {255, 255, 255}, "checker bottom right");
    expectNear(px(415, 95), {255, 0, 0}, "tinted image fill");
    expectNear(px(240, 240), {153, 0, 153}, "additive red over blue");
    // The text is yellow somewhere inside its box and the floor around it.
    bool yellow = false;
    // Where the strokes fall depends on the font, so one clearly yellow pixel near the text's
    // centre is enough. The low blue limit keeps white from passing.
    for (int x = 370; x < 430 && !yellow; ++x)
        for (int y = 230; y < 250 && !yellow; ++y) {
            const Pixel p = px(static_cast<float>(x), static_cast<float>(y));
            yellow = p.r > 200 && p.g > 200 && p.b < 80;
        }
    EXPECT_TRUE(yellow) << "text pixels";
    SDL_FreeSurface(shot);
}

// An additive picture is drawn band by band: at its own size, at a size it holds and at one that
// changes every frame, its bands leave no row or column of its box out.
TEST_F(ScreenshotTest, AdditivePictureCoversItsWholeBox) {
    const struct {
        const char* name;
        float width, height;
    } cases[] = {{"own size", 32, 32}, {"held size", 50, 37}, {"changing size", 47, 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts 3 units too large each way and is rendered twice, so the setSize below is a real
        // change of size. The first two cases then get a frame at the new size before the shot;
        // for the last one the shot itself is the first frame at that size.
        auto image = engine::Image::create(engine::stage(), "test/checker.png", c.width + 3, c.height + 3);
        image->setBlendMode(engine::BlendMode::add);
        image->setAnchor(0, 0);
        image->setPosition(100, 100);
        engine::renderer().renderOffscreen();
        engine::renderer().renderOffscreen();
        image->setSize(c.width, c.height);
        const bool changing = std::string(c.name) == "changing size";
        if (!changing) engine::renderer().renderOffscreen();
        const auto file = testing_support::outputDir() / "screenshot-additive.png";
        ASSERT_TRUE(engine::renderer().screenshot(file));
        const testing_support::Screenshot shot(file);
        ASSERT_TRUE(shot.loaded());
        // The anchor at (0, 0) makes the position the box's top left corner. The loops stay about
        // a pixel inside the box, as its edge pixels may be only partly covered.
        const engine::Point topLeft = engine::display().contentToPixel({100, 100});
        const engine::Point bottomRight = engine::display().contentToPixel({100 + c.width, 100 + c.height});
        int dark = 0;
        for (int y = static_cast<int>(topLeft.y) + 1; y < static_cast<int>(bottomRight.y) - 1; ++y)
            for (int x = static_cast<int>(topLeft.x) + 1; x < static_cast<int>(bottomRight.x) - 1; ++x) {
                const testing_support::Pixel p = shot.at(x, y);
                // The picture is added to a black background, and its red, green, blue and white
                // quadrants sum to at least 255, as does a mix of two at a seam. A pixel no band
                // touched sums to 0, so 200 separates the two.
                if (p.r + p.g + p.b < 200) ++dark;
            }
        EXPECT_EQ(dark, 0) << "pixels of the box left out";
        const testing_support::Pixel beyond = shot.at(static_cast<int>(bottomRight.x) + 3, static_cast<int>(topLeft.y) + 5);
        EXPECT_EQ(beyond.r + beyond.g + beyond.b, 0) << "right of the box";
        // Without this the 50 x 37 picture would stay under the 47 x 29 one, filling its gaps and
        // lighting the spot to its right that must be black.
        image->removeSelf();
    }
}

// On the software target an upright picture that blends is blended by the engine's own loop: tinted,
// faded and soft-edged, at its own size, added or laid over, it gives SDL's blit pixel for pixel, and
// where it reaches past the window's edges it is cut off there.
class BlendAtScaleOneTest : public testing_support::AtWindowShape<HeadlessTest, 480, 320> {};

TEST_F(BlendAtScaleOneTest, TintedSoftPictureBlendsAsSdlBlendsIt) {
    ASSERT_FLOAT_EQ(engine::display().scale(), 1);
    auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    floor->setFillColor({0.8f, 0.6f, 0.4f, 1}); // bright enough for sums past 255
    // The second, third and fifth places hang over an edge: at (470, 310) only 10 x 10 of the 30 x
    // 30 pixels are inside the 480 x 320 window.
    const struct {
        float x, y;
        engine::BlendMode blend;
    } places[] = {{100, 100, engine::BlendMode::add},
                  {-12, -9, engine::BlendMode::add},
                  {470, 310, engine::BlendMode::add},
                  {200, 100, engine::BlendMode::normal},
                  {-13, 300, engine::BlendMode::normal},
                  {205, 110, engine::BlendMode::normal}}; // over the one before
    for (const auto& place : places) {
        auto dot = engine::Image::create(engine::stage(), "test/soft-dot.png", 30, 30);
        ASSERT_TRUE(dot->loaded());
        dot->setAnchor(0, 0);
        dot->setPosition(place.x, place.y);
        dot->setBlendMode(place.blend);
        dot->setFillColor({1, 0.6f, 0.2f, 1});
        dot->setAlpha(0.6f);
    }
    const auto file = testing_support::outputDir() / "screenshot-additive-exact.png";
    ASSERT_TRUE(engine::renderer().screenshot(file));
    const testing_support::Screenshot shot(file);
    ASSERT_TRUE(shot.loaded());

    // The reference is built by SDL alone from the scene's numbers times 255: floor 0.8, 0.6, 0.4
    // is 204, 153, 102, tint 1, 0.6, 0.2 is 255, 153, 51, and alpha 0.6 is 153. A change to the
    // scene above has to be repeated here.
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 480, 320, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(expected, nullptr, SDL_MapRGB(expected->format, 204, 153, 102));
    SDL_Surface* loaded = IMG_Load((engine::renderer().resolve("test/soft-dot.png")).string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* dot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    SDL_SetSurfaceColorMod(dot, 255, 153, 51);
    SDL_SetSurfaceAlphaMod(dot, 153);
    // Same order as in the scene, since the last picture overlaps the one before and blending
    // depends on what is already there.
    for (const auto& place : places) {
        SDL_SetSurfaceBlendMode(dot, place.blend == engine::BlendMode::add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        // Made anew for each blit, because SDL_BlitSurface writes the clipped rectangle back into
        // it.
        SDL_Rect at{static_cast<int>(place.x), static_cast<int>(place.y), 30, 30};
        SDL_BlitSurface(dot, nullptr, expected, &at);
    }
    // (115, 115) is the middle of the first dot. It must clearly beat the floor's green of 153, or
    // two equally empty pictures could pass the comparison.
    const testing_support::Pixel lit = shot.at(115, 115);
    EXPECT_GT(lit.g, 153 + 50) << "the dot's centre is lit";
    int differing = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x) {
            Uint8 r, g, b;
            SDL_GetRGB(static_cast<const Uint32*>(expected->pixels)[y * expected->pitch / 4 + x], expected->format, &r,
                       &g, &b);
            const testing_support::Pixel p = shot.at(x, y);
            if (p.r != r || p.g != g || p.b != b) ++differing;
        }
    EXPECT_EQ(differing, 0) << "pixels other than SDL's";
    SDL_FreeSurface(dot);
    SDL_FreeSurface(expected);
}

// The natural size comes from the plain picture's file header, in either format; the decoded pixels
// are the twin's.
TEST_F(ScreenshotTest, TwinOfAPngOrAJpegHasThePlainPicturesNaturalSize) {
    for (const char* path : {"test/checker.png", "scene/menu/img/background.jpg"}) {
        SCOPED_TRACE(path);
        SDL_Surface* plain = IMG_Load(engine::renderer().resolve(path).string().c_str());
        ASSERT_NE(plain, nullptr);
        auto image = engine::Image::create(engine::stage(), path);
        EXPECT_FLOAT_EQ(image->width(), static_cast<float>(plain->w));
        EXPECT_FLOAT_EQ(image->height(), static_cast<float>(plain->h));
        SDL_FreeSurface(plain);
    }
}

TEST_F(ScreenshotTest, HighResolutionTwinIsChosenAtScaleThree) {
    EXPECT_TRUE(engine::display().useHighResolution());
    auto image = engine::Image::create(engine::stage(), "test/checker.png");
    // The natural size stays that of the plain picture whichever file was read.
    EXPECT_FLOAT_EQ(image->width(), 32);
    EXPECT_FLOAT_EQ(image->height(), 32);
}
