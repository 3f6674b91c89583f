/*
 * Checks the particle emitter on a virtual clock by looking at the particles it holds as children.
 * A test makes an emitter from a set of options, mostly through the fixture, which fixes the seed
 * so that random draws repeat, then fires a burst or starts the emit timer. Particles age and move
 * only as frames are run, with step counting frames and advance taking milliseconds. The checks
 * compare positions, alpha, scale, colours or child counts with values worked out from the
 * options. The last test renders a whole scene and reads one pixel back from the saved picture.
 */
#include "engine/particles.hpp"
#include "engine/renderer.hpp"
#include "engine/utility-kit.hpp"
#include "support/headless.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

using testing_support::HeadlessTest;

namespace {

// Frames until `ms` of virtual time have passed, the way the runtime's clock counts them.
int framesFor(double ms) {
    // Rounds up, because something due between two frames happens at the later one: 110 ms is 6.6
    // frames, so 7. The tiny subtraction keeps a product that lands a hair above a whole number,
    // through floating-point error, from costing an extra frame.
    return static_cast<int>(std::ceil(ms * 60 / 1000 - 1e-9));
}

// A square picture whose colour fades from opaque at the centre to clear at the edge.
void writeSoftDot(const std::filesystem::path& file, int size) {
    // RGBA32 names a byte order, not a word layout, so bytes 0 to 3 of a pixel are red, green,
    // blue and alpha on little- and big-endian machines alike.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    // A failed ASSERT returns from this helper only; the test that called it runs on.
    ASSERT_NE(surface, nullptr);
    auto* pixels = static_cast<Uint8*>(surface->pixels);
    const float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre from the middle, in units of the half width. With
            // size 16 a corner pixel is 7.5 off on both axes, which gives about 1.33, so 1 - d is
            // negative there and the clamp below has to bring it to 0 before the cast to a byte.
            const float d = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            // Rows lie pitch bytes apart, which may be more than size * 4 if the surface pads
            // them.
            Uint8* p = pixels + y * surface->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<Uint8>(255 * std::clamp(1 - d, 0.0f, 1.0f));
        }
    ASSERT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0);
    SDL_FreeSurface(surface);
}

} // namespace

class ParticlesTest : public HeadlessTest {
protected:
    // Takes the options by value, so the seed can be filled in without changing the caller's copy.
    // A seed set by the test is kept; otherwise 1234 is used, which makes the checks on random
    // spreads come out the same from run to run.
    std::shared_ptr<engine::Emitter> make(engine::EmitterOptions options) {
        if (!options.seed) options.seed = 1234;
        return engine::Emitter::create(engine::stage(), std::move(options));
    }
    testing_support::TempDir m_files;
};

// The lives here are 300, 1200, 400, 2050 and 110 ms, which is 18, 72, 24, 123 and 7 frames. The
// last case has no fades and does not end on a frame boundary: after 6 frames (100 ms) the
// particles still live, after 7 (about 117 ms) they are gone.
TEST_F(ParticlesTest, BurstParticlesLiveFadeInPlusHoldPlusFadeOut) {
    struct Case {
        double fadeIn, hold, fadeOut;
    } cases[] = {{100, 100, 100}, {100, 100, 1000}, {200, 100, 100}, {100, 1900, 50}, {0, 110, 0}};
    for (const auto& c : cases) {
        const double life = c.fadeIn + c.hold + c.fadeOut;
        auto emitter = make({.fadeInTime = c.fadeIn, .holdTime = c.hold, .fadeOutTime = c.fadeOut});
        emitter->burst(5);
        EXPECT_EQ(emitter->numChildren(), 5u);
        step(framesFor(life) - 1);
        EXPECT_EQ(emitter->numChildren(), 5u) << "one frame before the end of a " << life << " ms life";
        step();
        EXPECT_EQ(emitter->numChildren(), 0u) << "at the end of a " << life << " ms life";
        // The emitter's own count must drop together with the child list, or the two would
        // disagree about which particles live.
        EXPECT_EQ(emitter->particleCount(), 0u);
        emitter->removeSelf();
    }
}

TEST_F(ParticlesTest, AlphaRampsInHoldsAndFadesWhileScaleChangesDuringFadeOut) {
    auto emitter = make({.fadeInTime = 100,
                         .holdTime = 100,
                         .fadeOutTime = 200,
                         .startAlpha = 0.2f,
                         .startScale = 1,
                         .endScale = 0.3f});
    emitter->burst(1);
    auto particle = emitter->child(0);
    EXPECT_FLOAT_EQ(particle->alpha(), 0.2f);
    // At 50 ms alpha is halfway from 0.2 to 1, which is 0.6, and from 100 to 200 ms it holds at 1.
    // At 250 ms a quarter of the 200 ms fade-out has passed, so alpha is 0.75 and scale is 1 -
    // 0.25 * 0.7 = 0.825.
    struct Sample {
        double age;
        float alpha, scale;
    } samples[] = {{50, 0.6f, 1},        {100, 1, 1},        {150, 1, 1},         {200, 1, 1},
                   {250, 0.75f, 0.825f}, {300, 0.5f, 0.65f}, {350, 0.25f, 0.475f}};
    double age = 0;
    for (const auto& s : samples) {
        // Steps by the difference between two ages. That is 50 ms, exactly 3 frames, so every
        // sample falls on a frame and no rounding builds up.
        step(framesFor(s.age - age));
        age = s.age;
        EXPECT_NEAR(particle->alpha(), s.alpha, 1e-4) << "at " << s.age << " ms";
        EXPECT_NEAR(particle->xScale(), s.scale, 1e-4) << "at " << s.age << " ms";
        EXPECT_NEAR(particle->yScale(), s.scale, 1e-4) << "at " << s.age << " ms";
    }
}

TEST_F(ParticlesTest, DirectionsAreWholeDegreesWithinTheRange) {
    struct Case {
        int angleMin, angleMax;
    } cases[] = {{0, 359}, {0, 180}, {90, 90}, {0, 0}};
    for (const auto& c : cases) {
        auto emitter = make({.angleMin = c.angleMin, .angleMax = c.angleMax, .speed = 2, .holdTime = 5000});
        emitter->burst(300);
        step(); // the first frame moves each particle by its velocity at birth
        std::set<int> seen;
        for (const auto& particle : emitter->children()) {
            // Speed counts units per frame, so one frame puts a particle 2 units away whatever its
            // direction.
            EXPECT_NEAR(std::hypot(particle->x(), particle->y()), 2, 1e-4);
            // The y axis points down the screen while angles turn counter-clockwise, so y is
            // negated to make 90 degrees mean up.
            double degrees = std::atan2(-particle->y(), particle->x()) * 180 / std::numbers::pi;
            // atan2 answers between -180 and 180, so -90 becomes 270. The small margin leaves a
            // direction of 0 that came out slightly negative near 0 instead of turning it into
            // 360, which would be out of range.
            if (degrees < -0.01) degrees += 360;
            const int whole = static_cast<int>(std::lround(degrees));
            EXPECT_NEAR(degrees, whole, 1e-2);
            EXPECT_GE(whole, c.angleMin);
            EXPECT_LE(whole, c.angleMax);
            seen.insert(whole);
        }
        // Both ends of the range are drawn.
        EXPECT_LE(*seen.begin(), c.angleMin + 3) << c.angleMin << ".." << c.angleMax;
        // With 300 draws over 360 directions there is less than one draw per degree, so an exact
        // end may not come up. Three degrees of slack allow for that, and the fixed seed keeps the
        // outcome repeatable. For the single-direction cases the range check above is the stricter
        // one.
        EXPECT_GE(*seen.rbegin(), c.angleMax - 3) << c.angleMin << ".." << c.angleMax;
        emitter->removeSelf();
    }
}

TEST_F(ParticlesTest, GravityAndKeptVelocityShapePaths) {
    const int n = 30;
    // A frame moves the particle first and changes its velocity afterwards. Gravity therefore adds
    // 0, g, 2g and so on up to (n - 1)g to the path, a sum of g * n * (n - 1) / 2: with 0.1 and 30
    // frames that is 43.5. Kept velocity gives the geometric sum 1 + 0.97 + 0.97^2 and so on,
    // about 19.97 over 30 frames, negative because up is negative y.
    struct Case {
        const char* name;
        int angle;
        float speed, kept, gravity;
        float x, y; // after n frames
    } cases[] = {
        {"falling to the right", 0, 5, 1, 0.1f, 5.0f * n, 0.1f * n * (n - 1) / 2},
        {"rising", 0, 0, 1, -0.15f, 0, -0.15f * n * (n - 1) / 2},
        {"slowing upward", 90, 1, 0.97f, 0, 0, -static_cast<float>((1 - std::pow(0.97, n)) / (1 - 0.97))},
    };
    for (const auto& c : cases) {
        auto emitter = make({.x = 10,
                             .y = 20,
                             .angleMin = c.angle,
                             .angleMax = c.angle,
                             .speed = c.speed,
                             .velocityKept = c.kept,
                             .gravity = c.gravity,
                             .holdTime = 5000});
        emitter->burst(1);
        auto particle = emitter->child(0);
        // Before the first frame the particle sits exactly at the emission point, so the offsets
        // below count from there.
        EXPECT_FLOAT_EQ(particle->x(), 10);
        EXPECT_FLOAT_EQ(particle->y(), 20);
        step(n);
        EXPECT_NEAR(particle->x(), 10 + c.x, 1e-3) << c.name;
        EXPECT_NEAR(particle->y(), 20 + c.y, 1e-3) << c.name;
        emitter->removeSelf();
    }
}

TEST_F(ParticlesTest, EmissionAreaIsAPointOrACentredRectangle) {
    auto point = make({.x = 30, .y = 40});
    point->burst(20);
    for (const auto& particle : point->children()) {
        EXPECT_FLOAT_EQ(particle->x(), 30);
        EXPECT_FLOAT_EQ(particle->y(), 40);
    }
    // The area is centred on the emitter's position, so a width of 1000 spans -500 to 500 and a
    // height of 10 spans -5 to 5.
    auto strip = make({.x = 0, .y = 0, .areaWidth = 1000, .areaHeight = 10});
    strip->burst(400);
    // The extremes start far outside the area on the wrong side, so the first particle replaces
    // all four.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& particle : strip->children()) {
        minX = std::min(minX, particle->x()), maxX = std::max(maxX, particle->x());
        minY = std::min(minY, particle->y()), maxY = std::max(maxY, particle->y());
    }
    EXPECT_GE(minX, -500);
    EXPECT_LE(maxX, 500);
    EXPECT_GE(minY, -5);
    EXPECT_LE(maxY, 5);
    // The outer bounds alone would also pass if the particles huddled in the middle. Of 400 even
    // draws about 20 fall in the leftmost 50 units and about 40 in the top unit, so the edges must
    // be reached.
    EXPECT_LT(minX, -450);
    EXPECT_GT(maxX, 450);
    EXPECT_LT(minY, -4);
    EXPECT_GT(maxY, 4);
}

TEST_F(ParticlesTest, ParticleKindsTakeTheirSizeAColourFromTheListAndTheBlendMode) {
    const auto dot = m_files.path() / "dot.png";
    writeSoftDot(dot, 16);
    const std::vector<engine::Color> colors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    // Counts the calls of the build function below, which captures it by reference.
    int built = 0;
    struct Case {
        const char* name;
        engine::EmitterOptions options;
        float width, height;
    } cases[] = {
        {"rectangles",
         {.kind = engine::ParticleKind::rect, .width = 12, .height = 14, .colors = colors},
         12,
         14},
        {"pictures",
         {.kind = engine::ParticleKind::image,
          .imagePath = dot.string(),
          .width = 100,
          .height = 100,
          .colors = colors,
          .additive = true},
         100,
         100},
        {"pictures at their own size",
         {.kind = engine::ParticleKind::image,
          .imagePath = dot.string(),
          .width = 0,
          .height = 0,
          .colors = colors},
         16,
         16},
        {"built",
         {.kind = engine::ParticleKind::custom,
          .build =
              [&] {
                  ++built;
                  // Built without a parent; the emitter takes the object in as its child, as the
                  // child count below shows.
                  return engine::Rect::create(nullptr, 0, 0, 7, 7);
              },
          .colors = colors,
          .additive = true},
         7,
         7},
    };
    for (auto& c : cases) {
        // Hands over a copy, because the loop still reads c.options to know the expected blend
        // mode.
        auto emitter = make(c.options);
        emitter->burst(200);
        ASSERT_EQ(emitter->numChildren(), 200u) << c.name;
        std::set<std::size_t> seen;
        for (const auto& particle : emitter->children()) {
            const auto found = std::find(colors.begin(), colors.end(), particle->fillColor());
            // Must stop the test here, since the index below would otherwise be computed from the
            // end iterator.
            ASSERT_NE(found, colors.end()) << c.name;
            seen.insert(static_cast<std::size_t>(found - colors.begin()));
            EXPECT_FLOAT_EQ(particle->width(), c.width) << c.name;
            EXPECT_FLOAT_EQ(particle->height(), c.height) << c.name;
            EXPECT_EQ(particle->blendMode(),
                      c.options.additive ? engine::BlendMode::add : engine::BlendMode::normal)
                << c.name;
        }
        // With 200 draws from four colours, a missing one means that the choice does not reach the
        // whole list.
        EXPECT_EQ(seen.size(), colors.size()) << c.name << ": every colour is drawn";
        emitter->removeSelf();
    }
    // One call per particle of the single custom burst: no shared template object and no spare
    // calls.
    EXPECT_EQ(built, 200);
}

TEST_F(ParticlesTest, EmitTimerEmitsItsCountEveryIntervalUntilStopped) {
    auto emitter = make({.holdTime = 5000, .emitCount = 2, .emitInterval = 100});
    step(5);
    EXPECT_EQ(emitter->numChildren(), 0u) << "nothing before the timer starts";
    emitter->startEmitTimer();
    EXPECT_TRUE(emitter->isEmitting());
    EXPECT_EQ(emitter->numChildren(), 2u) << "the first emission comes at once";
    // Ten intervals of 100 ms bring 10 * 2 more particles on top of the first 2, and the 5000 ms
    // hold lets none of them die meanwhile.
    advance(1000);
    EXPECT_EQ(emitter->numChildren(), 22u);
    emitter->stopEmitTimer();
    EXPECT_FALSE(emitter->isEmitting());
    advance(1000);
    EXPECT_EQ(emitter->numChildren(), 22u) << "no emission after the stop; particles live on";
    // The youngest particles were born at 1000 ms on the timer's clock and are 6300 ms old after
    // this, past their hold and fades.
    advance(5300);
    EXPECT_EQ(emitter->numChildren(), 0u) << "particles out end their own life";

    auto delayed = make({.holdTime = 5000, .emitCount = 3, .emitInterval = 100, .emitStartDelay = 250});
    delayed->startEmitTimer();
    EXPECT_EQ(delayed->numChildren(), 0u);
    // 250 ms is exactly 15 frames, so 14 pass without an emission and the next one brings it.
    step(framesFor(250) - 1);
    EXPECT_EQ(delayed->numChildren(), 0u) << "before the start delay";
    step();
    EXPECT_EQ(delayed->numChildren(), 3u) << "at the start delay";
    // Two more intervals add 2 * 3 to the 3 that came at the delay, so the interval counts from
    // the delayed first emission.
    advance(200);
    EXPECT_EQ(delayed->numChildren(), 9u);
}

TEST_F(ParticlesTest, RemovedEmitterTakesItsParticlesAndStops) {
    auto emitter = make({.speed = 3, .holdTime = 5000, .emitCount = 2, .emitInterval = 100});
    emitter->startEmitTimer();
    // Gives 2 particles at once and 2 at each of 100, 200 and 300 ms.
    advance(300);
    ASSERT_EQ(emitter->numChildren(), 8u);
    // Holding the particle keeps it readable after the emitter has let it go.
    auto particle = emitter->child(0);
    emitter->removeSelf();
    EXPECT_TRUE(particle->isRemoved());
    EXPECT_EQ(emitter->numChildren(), 0u);
    EXPECT_EQ(emitter->particleCount(), 0u);
    EXPECT_FALSE(emitter->isEmitting());
    const float x = particle->x();
    step(30);
    EXPECT_FLOAT_EQ(particle->x(), x) << "no more updates";
    emitter->burst(4);
    emitter->startEmitTimer();
    step(30);
    EXPECT_EQ(emitter->numChildren(), 0u) << "a removed emitter emits nothing";

    // Both references held by the test are dropped before the check, so an emitter still alive
    // would have to be held from elsewhere.
    std::weak_ptr<engine::Emitter> watch = emitter;
    emitter.reset();
    particle.reset();
    EXPECT_TRUE(watch.expired()) << "the frame hook does not keep the emitter alive";

    // An emitter dropped without being removed leaves no hook behind.
    make({.holdTime = 5000}).get()->removeSelf();
    {
        // Has no parent and sets its own seed, because make would put it on the stage.
        auto loose = engine::Emitter::create(nullptr, {.emitCount = 3, .seed = 5});
        loose->startEmitTimer();
        step(3);
        EXPECT_EQ(loose->numChildren(), 3u) << "an emitter outside the tree runs too";
    }
    // The loose emitter was destroyed at the end of the block with its timer still on. These
    // frames would run into a hook that still pointed at it.
    step(30);
}

TEST_F(ParticlesTest, UnseededEmittersDrawTheirSeedFromTheStandardGenerator) {
    // Lists positions in child order, so comparing two lists also compares the order of the draws.
    auto positions = [](engine::Emitter& emitter) {
        std::vector<float> out;
        for (const auto& particle : emitter.children())
            out.push_back(particle->x());
        return out;
    };
    // An area makes positions random at birth; with a point all three emitters would match
    // whatever their seeds.
    const engine::EmitterOptions options{.areaWidth = 100, .areaHeight = 100};
    engine::seedRandom(99);
    auto first = engine::Emitter::create(engine::stage(), options);
    auto second = engine::Emitter::create(engine::stage(), options);
    // Rewinds the generator, so this emitter gets the draw that the first one got, while the
    // second holds the draw after it. The seed must be taken at creation: if it were taken at the
    // burst, the three would draw one after another and the first and last would differ.
    engine::seedRandom(99);
    auto again = engine::Emitter::create(engine::stage(), options);
    for (auto* e : {first.get(), second.get(), again.get()})
        e->burst(10);
    EXPECT_EQ(positions(*first), positions(*again));
    EXPECT_NE(positions(*first), positions(*second));
}

TEST_F(ParticlesTest, ScreenshotOfGlowCoinsAndConfetti) {
    const auto dot = m_files.path() / "glow.png";
    writeSoftDot(dot, 64);
    // Made before the emitters, so it lies under their particles and covers the 480 by 320 stage.
    auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    floor->setFillColor({0.15f, 0.15f, 0.2f, 1});
    auto glow = make({.kind = engine::ParticleKind::image,
                      .imagePath = dot.string(),
                      .width = 100,
                      .height = 100,
                      .colors = {{1, 1, 0.1f, 1}, {1, 0, 0, 1}},
                      .additive = true,
                      .x = 360,
                      .y = 230,
                      .angleMin = 0,
                      .angleMax = 359,
                      .speed = 1,
                      .velocityKept = 0.97f,
                      .gravity = -0.15f,
                      .fadeInTime = 100,
                      .fadeOutTime = 1000,
                      .startScale = 1,
                      .endScale = 0.3f,
                      .emitCount = 10});
    auto coins = make({.kind = engine::ParticleKind::custom,
                       .build =
                           [] {
                               auto coin = engine::Rect::create(nullptr, 0, 0, 14, 14);
                               coin->setFillColor({1, 0.8f, 0.1f, 1});
                               coin->setStroke({0.6f, 0.4f, 0, 1}, 2);
                               return coin;
                           },
                       .x = 360,
                       .y = 200,
                       .areaWidth = 50,
                       .areaHeight = 50,
                       .angleMin = 0,
                       .angleMax = 180,
                       .speed = 1,
                       .velocityKept = 0.97f,
                       .fadeInTime = 200,
                       .emitCount = 6});
    auto confetti = make({.kind = engine::ParticleKind::rect,
                          .width = 12,
                          .height = 12,
                          .colors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}},
                          .areaWidth = 1000,
                          .areaHeight = 10,
                          .speed = 5,
                          .gravity = 0.1f,
                          .holdTime = 1900,
                          .fadeOutTime = 50,
                          .emitCount = 2});
    // Starts 900 ms ahead of the two bursts, so that several rows of confetti are already falling
    // across the picture.
    confetti->startEmitTimer();
    advance(900);
    glow->burst();
    coins->burst();
    // 12 frames are 200 ms: the glow is past its 100 ms fade-in and the coins have just finished
    // theirs.
    step(12);
    const auto file = testing_support::outputDir() / "particles.png";
    ASSERT_TRUE(engine::renderer().screenshot(file));
    SDL_Surface* shot = IMG_Load(file.string().c_str());
    ASSERT_NE(shot, nullptr);
    // The loaded picture may use another pixel layout; converting it fixes four bytes per pixel
    // with red first, as the offset below assumes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    // Additive glow brightens the burst's centre well past the floor (content scale 3).
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + (230 * 3) * rgba->pitch + (360 * 3) * 4;
    // Both glow colours have full red, so red rises whichever is drawn, while the floor alone
    // gives about 0.15 * 255 = 38.
    EXPECT_GT(p[0], 200);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
}
