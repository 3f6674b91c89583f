// A cached group draws from a composed picture: what it shows must be what the group would draw itself,
// on the frame after any change beneath it.
#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "support/headless.hpp"
#include "support/screenshot.hpp"

#include <functional>
#include <string>

using testing_support::HeadlessTest;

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

class GroupCacheTest : public HeadlessTest {
protected:
    void adjust(engine::RuntimeOptions& options) override {
        options.windowWidth = 960;
        options.windowHeight = 640;
    }

    // A floor beneath the group, and in the cached group half-transparent shapes, a picture, a text
    // and a nested group.
    void SetUp() override {
        HeadlessTest::SetUp();
        auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
        floor->setFillColor({0.1f, 0.2f, 0.6f, 1});
        layer = engine::Group::create(engine::stage());
        layer->setCached(true);
        veil = engine::Rect::create(layer.get(), 200, 150, 300, 200);
        veil->setFillColor({0.9f, 0.1f, 0.1f, 0.5f});
        picture = engine::Image::create(layer.get(), "test/checker.png", 64, 64);
        picture->setPosition(120, 100);
        picture->setAlpha(0.7f);
        label = engine::Text::create(layer.get(), {.text = "1234", .x = 300, .y = 250, .fontSize = 30});
        nested = engine::Group::create(layer.get());
        inner = engine::Rect::create(nested.get(), 400, 80, 40, 40);
        inner->setFillColor({0.2f, 0.9f, 0.3f, 0.8f});
        inner->setRotation(20);
    }

    void TearDown() override {
        layer.reset(), nested.reset(), veil.reset(), inner.reset(), picture.reset(), label.reset();
        HeadlessTest::TearDown();
    }

    // Draws frames until the group draws from its picture.
    void settle() {
        for (int i = 0; i < 4; ++i) engine::renderer().renderOffscreen();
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
    std::shared_ptr<engine::Group> layer, nested;
    std::shared_ptr<engine::Rect> veil, inner;
    std::shared_ptr<engine::Image> picture;
    std::shared_ptr<engine::Text> label;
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
        {"position", [](GroupCacheTest& t) { t.picture->setX(300); }},
        {"colour", [](GroupCacheTest& t) { t.veil->setFillColor({0.1f, 0.9f, 0.9f, 0.5f}); }},
        {"alpha", [](GroupCacheTest& t) { t.veil->setAlpha(0.2f); }},
        {"visibility", [](GroupCacheTest& t) { t.picture->setVisible(false); }},
        {"text", [](GroupCacheTest& t) { t.label->setText("98765"); }},
        {"nested object", [](GroupCacheTest& t) { t.inner->setRotation(60); }},
        {"insert", [](GroupCacheTest& t) {
             engine::Rect::create(t.nested.get(), 100, 250, 60, 30)->setFillColor({1, 1, 0, 1});
         }},
        {"removal", [](GroupCacheTest& t) { t.veil->removeSelf(); }},
        {"order", [](GroupCacheTest& t) { t.veil->toFront(); }},
        {"path offsets", [](GroupCacheTest& t) { t.picture->pathOffsets().x1 = -20; }},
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
    picture->setRotation(33);
    picture->setPosition(150.3f, 120.6f);
    settle();
    Frame kept("turned-kept");
    picture->setRotation(34);
    engine::renderer().renderOffscreen();
    picture->setRotation(33); // changed since the last frame: turned anew
    Frame fresh("turned-fresh");
    ASSERT_TRUE(kept.loaded() && fresh.loaded());
    EXPECT_LE(kept.largestDifference(fresh), roundingSteps);
}

} // namespace
