// A cached group draws from a composed picture: what it shows must be what the group would draw itself,
// on the frame after any change beneath it.
#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "render-context.hpp"
#include "support/headless.hpp"
#include "support/sample-shapes.hpp"
#include "support/screenshot.hpp"
#include "texture.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A software frame of the whole window, through its PNG.
class Frame : public testing_support::Screenshot {
public:
    explicit Frame(const std::string& name) : Screenshot(shoot(name)) {}

private:
    static std::filesystem::path shoot(const std::string& name) {
        const auto file = testing_support::outputDir() / ("group-cache-" + name + ".png");
        std::filesystem::remove(file);
        engine::renderer().screenshot(file);
        return file;
    }
};

// Rounding of the composition (colours kept with their alpha multiplied in) may move a channel by a
// step or two; anything stale is off by far more.
constexpr int roundingSteps = 3;

class GroupCacheTest : public testing_support::SampleStageTest {
protected:
    // A floor beneath the group, and in the cached group half-transparent shapes, a picture, a text
    // and a nested group.
    void SetUp() override {
        SampleStageTest::SetUp();
        layer = engine::Group::create(engine::stage());
        layer->setCached(true);
        shapes.emplace(layer.get());
    }

    void TearDown() override {
        layer.reset();
        shapes.reset();
        SampleStageTest::TearDown();
    }

    // Draws frames until the group draws from its picture.
    void settle() {
        for (int i = 0; i < 4; ++i)
            engine::renderer().renderOffscreen();
    }

    // The frame the group draws, against the frame it draws with its cache turned off.
    void expectSameAsUncached(const std::string& name) {
        Frame cached(name + "-cached");
        layer->setCached(false);
        Frame direct(name + "-direct");
        layer->setCached(true);
        ASSERT_TRUE(cached.loaded() && direct.loaded());
        EXPECT_LE(cached.largestDifference(direct), roundingSteps);
    }

public:
    std::shared_ptr<engine::Group> layer;
    std::optional<testing_support::SampleShapes> shapes;
};

TEST_F(GroupCacheTest, ComposedPictureShowsWhatTheGroupDrawsOverWhatLiesBeneath) {
    settle();
    expectSameAsUncached("settled");
}

TEST_F(GroupCacheTest, ChangeBeneathTheGroupShowsOnTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(GroupCacheTest&)> change;
    };
    const Case cases[] = {
        {"position", [](GroupCacheTest& t) { t.shapes->picture->setX(300); }},
        {"colour",
         [](GroupCacheTest& t) {
             t.shapes->veil->setFillColor({0.1f, 0.9f, 0.9f, 0.5f});
         }},
        {"alpha", [](GroupCacheTest& t) { t.shapes->veil->setAlpha(0.2f); }},
        {"visibility", [](GroupCacheTest& t) { t.shapes->picture->setVisible(false); }},
        {"text", [](GroupCacheTest& t) { t.shapes->label->setText("98765"); }},
        {"nested object", [](GroupCacheTest& t) { t.shapes->inner->setRotation(60); }},
        {"insert",
         [](GroupCacheTest& t) {
             engine::Rect::create(t.shapes->nested.get(), 100, 250, 60, 30)->setFillColor({1, 1, 0, 1});
         }},
        {"removal", [](GroupCacheTest& t) { t.shapes->veil->removeSelf(); }},
        {"order", [](GroupCacheTest& t) { t.shapes->veil->toFront(); }},
        {"path offsets", [](GroupCacheTest& t) { t.shapes->picture->pathOffsets().x1 = -20; }},
        {"window size", [](GroupCacheTest&) { engine::display().setPixelSize(1200, 640); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        settle();
        c.change(*this);
        expectSameAsUncached(c.name);
    }
}

TEST_F(GroupCacheTest, GroupMovedOrFadedAsAWholeIsComposedAnew) {
    settle();
    layer->setPosition(30, -20);
    expectSameAsUncached("moved");
    settle();
    layer->setAlpha(0.5f);
    expectSameAsUncached("faded");
}

// A transition fades a group a little every frame: its composed picture is let go of and none is made
// while it fades, which would be stale at the next frame; once it holds still it is composed again.
TEST_F(GroupCacheTest, GroupFadingFrameByFrameIsComposedOnlyOnceItHolds) {
    for (int frame = 0; frame < 40; ++frame)
        engine::renderer().renderOffscreen();
    const long long composedBytes = engine::device().textureMemoryBytes();
    for (int frame = 1; frame <= 5; ++frame) {
        layer->setAlpha(1 - 0.1f * frame);
        engine::renderer().renderOffscreen();
        EXPECT_LT(engine::device().textureMemoryBytes(), composedBytes) << "frame " << frame;
    }
    expectSameAsUncached("fading");
    for (int frame = 0; frame < 40; ++frame)
        engine::renderer().renderOffscreen();
    EXPECT_EQ(engine::device().textureMemoryBytes(), composedBytes);
    expectSameAsUncached("faded-held");
}

TEST_F(GroupCacheTest, AdditiveChildStillAddsToWhatLiesBeneath) {
    auto glow = engine::Rect::create(layer.get(), 60, 280, 80, 60);
    glow->setFillColor({0.6f, 0, 0, 1});
    glow->setBlendMode(engine::BlendMode::add);
    settle();
    expectSameAsUncached("additive");
}

// A turned picture whose size and angle hold is kept; drawn from the kept copy it covers the same
// pixels as drawn anew.
TEST_F(GroupCacheTest, KeptTurnedPictureLandsOnTheSamePixelsAsATurnNewlyMade) {
    layer->setCached(false);
    shapes->picture->setRotation(33);
    shapes->picture->setPosition(150.3f, 120.6f);
    settle();
    Frame kept("turned-kept");
    shapes->picture->setRotation(34);
    engine::renderer().renderOffscreen();
    shapes->picture->setRotation(33); // changed since the last frame: turned anew
    Frame fresh("turned-fresh");
    ASSERT_TRUE(kept.loaded() && fresh.loaded());
    EXPECT_LE(kept.largestDifference(fresh), roundingSteps);
}

} // namespace

namespace {

// One frame of the stage recorded on a software renderer of its own, as a window's frame is drawn
// where only its changes are redrawn: the calls, not the pixels.
class RecordedFrames {
public:
    RecordedFrames()
        : m_surface(SDL_CreateRGBSurfaceWithFormat(0, engine::display().pixelWidth(),
                                                   engine::display().pixelHeight(), 32,
                                                   SDL_PIXELFORMAT_ARGB8888)),
          m_sdl(SDL_CreateSoftwareRenderer(m_surface)), m_id(engine::registerRenderer()) {}
    ~RecordedFrames() {
        engine::forgetRenderer(m_id);
        SDL_DestroyRenderer(m_sdl);
        SDL_FreeSurface(m_surface);
    }
    RecordedFrames(const RecordedFrames&) = delete;
    RecordedFrames& operator=(const RecordedFrames&) = delete;

    const engine::DrawList& next() {
        const engine::Display& display = engine::display();
        engine::RenderContext context;
        context.sdl = m_sdl;
        context.rendererId = m_id;
        context.scale = display.scale();
        context.transform = {context.scale, 0, 0, context.scale, display.offsetX(), display.offsetY()};
        context.contentToPixels = context.transform;
        context.frame = ++m_frames;
        context.outputWidth = m_surface->w, context.outputHeight = m_surface->h;
        m_calls.clear();
        context.recording = &m_calls;
        display.stageGroup()->draw(context);
        return m_calls;
    }
    // The alpha of every pixel of a clear target after the call alone; -1 where none was drawn.
    std::vector<int> alphaAfter(const engine::DrawCommand& call) {
        SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 0);
        SDL_RenderClear(m_sdl);
        engine::issue({.sdl = m_sdl, .pixels = m_surface}, call);
        SDL_RenderFlush(m_sdl);
        std::vector<int> alphas;
        for (int y = 0; y < m_surface->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_surface->pixels) +
                                                              y * m_surface->pitch);
            for (int x = 0; x < m_surface->w; ++x)
                alphas.push_back(static_cast<int>(row[x] >> 24));
        }
        return alphas;
    }

private:
    SDL_Surface* m_surface;
    SDL_Renderer* m_sdl;
    std::uint64_t m_id;
    std::uint64_t m_frames = 0;
    engine::DrawList m_calls;
};

bool coversWindow(const engine::DrawCommand& call) {
    return call.kind == engine::DrawCommand::Kind::copy && call.bounds.x <= 0 && call.bounds.y <= 0 &&
           call.bounds.x + call.bounds.w >= engine::display().pixelWidth() &&
           call.bounds.y + call.bounds.h >= engine::display().pixelHeight();
}

} // namespace

// Blended over an opaque floor of its own, the composed picture is opaque to the last pixel (SDL's
// blend would leave 254 where the veil and the faded picture lie) and is copied without blending.
TEST_F(GroupCacheTest, GroupOverItsOwnOpaqueFloorIsComposedOpaqueAndCopiedUnblended) {
    auto floor = engine::Rect::create(nullptr, 240, 160, 480, 320);
    floor->setFillColor({0.3f, 0.5f, 0.2f, 1});
    layer->insert(0, floor);
    RecordedFrames frames;
    for (int i = 0; i < 3; ++i)
        frames.next();
    const engine::DrawList& calls = frames.next();
    ASSERT_FALSE(calls.empty());
    const auto picture = std::find_if(calls.begin(), calls.end(), coversWindow);
    ASSERT_NE(picture, calls.end());
    EXPECT_EQ(picture->blend, SDL_BLENDMODE_NONE);
    const std::vector<int> alphas = frames.alphaAfter(*picture);
    EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 255), static_cast<std::ptrdiff_t>(alphas.size()));
    settle();
    expectSameAsUncached("opaque floor");
}

// A group that holds still while something in it moves is composed up to what moves; what moves is
// drawn over that, and what lies above it in the group is drawn over it, as without the cache.
TEST_F(GroupCacheTest, StillBeginningOfAGroupThatChangesInsideIsComposedAndTheRestKeepsItsOrder) {
    auto floor = engine::Rect::create(nullptr, 240, 160, 480, 320);
    floor->setFillColor({0.3f, 0.5f, 0.2f, 1});
    layer->insert(0, floor);
    auto device = engine::Group::create(layer.get());
    auto still = engine::Rect::create(device.get(), 150, 150, 120, 80);
    still->setFillColor({0.8f, 0.8f, 0.1f, 0.6f});
    auto light = engine::Rect::create(device.get(), 150, 150, 100, 8);
    light->setFillColor({1, 0, 0, 0.8f});
    auto above = engine::Rect::create(layer.get(), 190, 150, 60, 60); // over the light's path
    above->setFillColor({0.1f, 0.1f, 0.9f, 1});
    RecordedFrames frames;
    const engine::DrawList* calls = nullptr;
    for (int i = 0; i < 8; ++i) {
        light->setY(130.0f + static_cast<float>(i) * 5);
        calls = &frames.next();
    }
    // Beneath the group the stage's floor; of the group, its floor, the sample shapes and the still
    // rectangle come as one picture, then the light, then the square above it.
    ASSERT_EQ(calls->size(), 4u);
    EXPECT_TRUE(coversWindow((*calls)[1]));
    EXPECT_EQ((*calls)[1].blend, SDL_BLENDMODE_NONE);
    EXPECT_EQ((*calls)[2].color.r, 255);
    EXPECT_EQ((*calls)[3].color.b, 230);
    light->setY(150);
    settle();
    light->setY(155);
    expectSameAsUncached("moving inside");
}

// What changed once after it was composed is drawn as usual from then on: a light that rests between
// sweeps does not make the group compose anew at every rest.
TEST_F(GroupCacheTest, ObjectThatChangedAfterItWasComposedIsNotComposedAgain) {
    auto light = engine::Rect::create(layer.get(), 150, 150, 100, 8);
    light->setFillColor({1, 0, 0, 0.8f});
    RecordedFrames frames;
    auto lightDrawnAlone = [&](const engine::DrawList& calls) {
        return std::any_of(calls.begin(), calls.end(), [](const engine::DrawCommand& call) {
            return call.color.r == 255 && call.color.g == 0;
        });
    };
    for (int i = 0; i < 4; ++i)
        frames.next();
    EXPECT_FALSE(lightDrawnAlone(frames.next())) << "a light at rest from the start is composed";
    light->setY(160);
    for (int i = 0; i < 60; ++i)
        frames.next(); // at rest again, past the wait before composing anew
    EXPECT_TRUE(lightDrawnAlone(frames.next()));
    settle();
    expectSameAsUncached("moved once");
}
