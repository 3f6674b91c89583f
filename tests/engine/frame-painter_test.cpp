// A target that keeps its pixels is drawn again only where the frame changed: after any run of such
// frames it must hold exactly what a whole frame draws.
#include "frame-painter.hpp"

#include "engine/display.hpp"
#include "support/headless.hpp"
#include "support/sample-shapes.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A software renderer on its own surface, known to the engine as a live renderer. With `ownPixels`
// the painter blends pictures straight into the surface, as it does into a window's.
class Target {
public:
    Target(int width, int height, bool keepsPixels, bool ownPixels = false)
        : m_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
          m_sdl(SDL_CreateSoftwareRenderer(m_surface)), m_id(engine::registerRenderer()),
          m_ownPixels(ownPixels), painter(m_sdl, m_id, keepsPixels) {}
    ~Target() {
        engine::forgetRenderer(m_id);
        SDL_DestroyRenderer(m_sdl);
        SDL_FreeSurface(m_surface);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // The first pixel where the two targets differ, as "x,y"; empty when they are alike. Only inside
    // `area` when one is given.
    std::string firstDifference(const Target& other, std::optional<SDL_Rect> area = std::nullopt) const {
        const SDL_Rect whole{0, 0, m_surface->w, m_surface->h};
        SDL_Rect within = whole;
        if (area && !SDL_IntersectRect(&*area, &whole, &within)) return "";
        for (int y = within.y; y < within.y + within.h; ++y) {
            const auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_surface->pixels) +
                                                            y * m_surface->pitch);
            const auto* b = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(other.m_surface->pixels) + y * other.m_surface->pitch);
            for (int x = within.x; x < within.x + within.w; ++x)
                if ((a[x] & 0xffffff) != (b[x] & 0xffffff))
                    return std::to_string(x) + "," + std::to_string(y);
        }
        return "";
    }
    // Makes every pixel a colour no frame draws, as a target that kept nothing would hold. The renderer
    // leaves its last clip rectangle on the surface.
    void spoil() {
        SDL_SetClipRect(m_surface, nullptr);
        SDL_FillRect(m_surface, nullptr, SDL_MapRGB(m_surface->format, 255, 0, 255));
    }

    bool drawChanges() {
        const bool drew = painter.drawChanges(engine::display(), 1, m_ownPixels ? m_surface : nullptr);
        SDL_RenderFlush(m_sdl);
        return drew;
    }
    void drawWhole() {
        painter.drawWhole(engine::display(), 1, m_ownPixels ? m_surface : nullptr);
        SDL_RenderFlush(m_sdl);
    }

private:
    SDL_Surface* m_surface;
    SDL_Renderer* m_sdl;
    std::uint64_t m_id;
    bool m_ownPixels;

public:
    engine::FramePainter painter;
};

class FramePainterTest : public testing_support::SampleStageTest {
protected:
    // A floor, the sample shapes, and pictures turned and adding light.
    void SetUp() override {
        SampleStageTest::SetUp();
        shapes.emplace(engine::stage());
        turned = engine::Image::create(engine::stage(), "test/checker.png", 48, 48);
        turned->setPosition(380, 90);
        turned->setRotation(30);
        glow = engine::Image::create(engine::stage(), "test/checker.png", 80, 80);
        glow->setPosition(300, 240);
        glow->setBlendMode(engine::BlendMode::add);
    }

    void TearDown() override {
        shapes.reset();
        turned.reset(), glow.reset();
        SampleStageTest::TearDown();
    }

    int width() const { return engine::display().pixelWidth(); }
    int height() const { return engine::display().pixelHeight(); }

    std::optional<testing_support::SampleShapes> shapes;
    std::shared_ptr<engine::Image> turned, glow;
};

// Either way of drawing pictures on the software renderer: through SDL only, or blended straight into
// the target's own pixels.
class FramePainterPixelsTest : public FramePainterTest, public testing::WithParamInterface<bool> {};

TEST_P(FramePainterPixelsTest, FramesDrawnWhereTheyChangedEndAsWholeFramesDo) {
    // A mirrored picture is drawn as a free shape, which SDL samples from where a clip cuts it.
    auto mirrored = engine::Image::create(engine::stage(), "test/checker.png", 60, 60);
    mirrored->setPosition(60, 250);
    mirrored->setScale(-1, 1);
    // Two renderers drawing the same objects make each other turn their turned pictures anew; the
    // pixels must come out alike all the same.
    Target changes(width(), height(), true, GetParam()), whole(width(), height(), false, GetParam());
    struct Change {
        std::string name;
        std::function<void()> make;
    };
    const std::vector<Change> changes_ = {
        {"a picture moved", [&] { shapes->picture->setPosition(140, 120); }},
        {"a picture faded", [&] { shapes->picture->setAlpha(0.4f); }},
        {"a veil recoloured",
         [&] {
             shapes->veil->setFillColor({0.1f, 0.9f, 0.1f, 0.3f});
         }},
        {"a picture turned further", [&] { turned->setRotation(75); }},
        {"light moved over the veil", [&] { glow->setPosition(250, 200); }},
        {"a text changed", [&] { shapes->label->setText("98765"); }},
        {"a group moved", [&] { shapes->nested->setPosition(-200, 100); }},
        {"an object hidden", [&] { shapes->veil->setVisible(false); }},
        {"an object removed", [&] { shapes->picture->removeSelf(); }},
        {"an object added beneath others",
         [&] {
             auto added = engine::Rect::create(engine::stage(), 100, 250, 120, 60);
             added->setFillColor({1, 1, 0, 1});
             engine::stage()->insert(2, added);
         }},
        {"two far apart at once",
         [&] {
             shapes->inner->setFillColor({1, 0, 0, 1});
             turned->setPosition(60, 40);
         }},
        {"a change over a corner of the mirrored picture",
         [&] {
             auto spot = engine::Rect::create(engine::stage(), 85, 225, 12, 12);
             spot->setFillColor({1, 1, 1, 1});
         }},
        {"light turned and tinted",
         [&] {
             glow->setRotation(15);
             glow->setFillColor({1, 0.5f, 0.5f, 1});
         }},
    };
    changes.drawChanges();
    for (const Change& change : changes_) {
        SCOPED_TRACE(change.name);
        change.make();
        step();
        EXPECT_TRUE(changes.drawChanges());
        whole.drawWhole();
        EXPECT_EQ(changes.firstDifference(whole), "");
    }
}

INSTANTIATE_TEST_SUITE_P(PicturesThrough, FramePainterPixelsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OwnPixels") : std::string("Sdl");
                         });

// Changes far apart are drawn as areas of their own, and a call crossing both (the floor) is drawn in
// each: nothing between them is touched, and the frame ends as a whole one does.
TEST_P(FramePainterPixelsTest, ChangesFarApartAreDrawnAsAreasOfTheirOwn) {
    Target target(width(), height(), true, GetParam()), whole(width(), height(), false, GetParam());
    target.drawChanges();
    step();
    target.drawChanges();
    turned->setRotation(40);                // about pixels (760, 180)
    shapes->picture->setPosition(124, 100); // about pixels (248, 200)
    step();
    EXPECT_TRUE(target.drawChanges());
    whole.drawWhole();
    EXPECT_EQ(target.firstDifference(whole), "");
    const std::vector<SDL_Rect> areas = target.painter.lastDrawnAreas();
    ASSERT_EQ(areas.size(), 2u);
    long long drawn = 0;
    for (const SDL_Rect& area : areas)
        drawn += static_cast<long long>(area.w) * area.h;
    EXPECT_LT(drawn, static_cast<long long>(width()) * height() / 8);

    // Back again over a spoiled target: only the two areas are drawn, and the gap between stays spoiled.
    turned->setRotation(30);
    shapes->picture->setPosition(120, 100);
    step();
    target.spoil();
    EXPECT_TRUE(target.drawChanges());
    const std::vector<SDL_Rect> back = target.painter.lastDrawnAreas();
    ASSERT_EQ(back.size(), 2u);
    const SDL_Rect& left = back[0].x < back[1].x ? back[0] : back[1];
    const SDL_Rect& right = back[0].x < back[1].x ? back[1] : back[0];
    ASSERT_GT(right.x, left.x + left.w);
    Target spoiled(width(), height(), true);
    spoiled.spoil();
    EXPECT_EQ(
        target.firstDifference(spoiled, SDL_Rect{left.x + left.w, 0, right.x - left.x - left.w, height()}),
        "")
        << "drawn between the two areas";
    EXPECT_NE(target.firstDifference(spoiled, left), "");
    EXPECT_NE(target.firstDifference(spoiled, right), "");
}

// Only the pixels of what changed are drawn again: the rest of the target keeps what it held.
TEST_F(FramePainterTest, OnlyTheAreaOfWhatChangedIsDrawn) {
    Target target(width(), height(), true);
    target.painter.drawChanges(engine::display(), 1);
    step();
    target.painter.drawChanges(engine::display(), 1);
    // Content (120, 100) at 2 pixels a unit: the 64-unit picture covers pixels 176 to 304 across.
    shapes->picture->setPosition(130, 100);
    step();
    target.spoil();
    EXPECT_TRUE(target.painter.drawChanges(engine::display(), 1));
    // The picture's place before and after overlap: one area holds both.
    ASSERT_EQ(target.painter.lastDrawnAreas().size(), 1u);
    const SDL_Rect area = target.painter.lastDrawnAreas().front();
    EXPECT_LE(area.x, 176);
    EXPECT_GE(area.x + area.w, 324);
    EXPECT_LE(area.w, 148 + 4);
    EXPECT_LE(area.h, 128 + 4);
    Target reference(width(), height(), true);
    reference.spoil();
    const SDL_Rect outside[4] = {{0, 0, width(), area.y},
                                 {0, area.y + area.h, width(), height() - area.y - area.h},
                                 {0, area.y, area.x, area.h},
                                 {area.x + area.w, area.y, width() - area.x - area.w, area.h}};
    for (const SDL_Rect& side : outside)
        EXPECT_EQ(target.firstDifference(reference, side), "") << "drawn outside the changed area";
}

TEST_F(FramePainterTest, AFrameWithoutChangesDrawsNothing) {
    Target target(width(), height(), true);
    EXPECT_TRUE(target.painter.drawChanges(engine::display(), 1));
    step(3);
    target.spoil();
    EXPECT_FALSE(target.painter.drawChanges(engine::display(), 1));
    Target reference(width(), height(), true);
    reference.spoil();
    EXPECT_EQ(target.firstDifference(reference), "") << "a pixel was drawn";
}

// Where the target keeps nothing, or what it holds is no longer known, a changed frame is drawn whole.
TEST_F(FramePainterTest, FrameIsDrawnWholeWhereThePixelsWereNotKept) {
    Target keepsNothing(width(), height(), false), forgets(width(), height(), true),
        whole(width(), height(), false);
    keepsNothing.painter.drawChanges(engine::display(), 1);
    forgets.painter.drawChanges(engine::display(), 1);
    shapes->picture->setPosition(150, 110);
    step();
    keepsNothing.spoil();
    forgets.spoil();
    forgets.painter.forgetLastFrame();
    EXPECT_TRUE(keepsNothing.painter.drawChanges(engine::display(), 1));
    EXPECT_TRUE(forgets.painter.drawChanges(engine::display(), 1));
    whole.painter.drawWhole(engine::display(), 1);
    EXPECT_EQ(keepsNothing.firstDifference(whole), "");
    EXPECT_EQ(forgets.firstDifference(whole), "");
}

TEST_F(FramePainterTest, ANewTargetSizeDrawsTheFrameWhole) {
    Target small(width(), height(), true);
    small.painter.drawChanges(engine::display(), 1);
    engine::display().setPixelSize(720, 480);
    step();
    Target resized(720, 480, true), whole(720, 480, false);
    // The same painter on a target of another size: a fresh one stands in for the window resized.
    resized.painter.drawChanges(engine::display(), 1);
    whole.painter.drawWhole(engine::display(), 1);
    EXPECT_EQ(resized.firstDifference(whole), "");
}

} // namespace
