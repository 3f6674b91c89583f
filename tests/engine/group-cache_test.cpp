// A cached group draws from a composed picture: what it shows must be what the group would draw itself,
// on the frame after any change beneath it.
#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "support/headless.hpp"
#include "support/sample-shapes.hpp"
#include "support/screenshot.hpp"

#include <functional>
#include <optional>
#include <string>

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
