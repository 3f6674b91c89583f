#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "support/headless.hpp"
#include "support/screenshot.hpp"

using testing_support::HeadlessTest;

class DisplayTest : public HeadlessTest {};

TEST_F(DisplayTest, RemovedObjectHasNoBoundsAndItsCleanUpRanOnce) {
    auto group = engine::Group::create(engine::stage());
    auto rect = engine::Rect::create(group.get(), 10, 10, 20, 20);
    int cleanups = 0;
    rect->addCleanup([&] { ++cleanups; });
    ASSERT_TRUE(rect->contentBounds().has_value());
    rect->removeSelf();
    rect->removeSelf();
    group->removeSelf();
    EXPECT_EQ(cleanups, 1);
    EXPECT_FALSE(rect->contentBounds().has_value());
    EXPECT_TRUE(rect->isRemoved());
    EXPECT_EQ(group->numChildren(), 0u);
    rect->setX(5); // methods of a removed object still run safely
    rect->toFront();
}

TEST_F(DisplayTest, RemovingAGroupCleansUpChildrenFirst) {
    auto group = engine::Group::create(engine::stage());
    auto child = engine::Rect::create(group.get(), 0, 0, 1, 1);
    std::vector<std::string> order;
    group->addCleanup([&] { order.push_back("group"); });
    child->addCleanup([&] { order.push_back("child"); });
    group->removeSelf();
    EXPECT_EQ(order, (std::vector<std::string>{"child", "group"}));
    EXPECT_TRUE(child->isRemoved());
}

TEST_F(DisplayTest, ContentBoundsFollowParentTransformAndAnchor) {
    auto group = engine::Group::create(engine::stage());
    group->setPosition(100, 50);
    group->setScale(2, 2);
    auto rect = engine::Rect::create(group.get(), 10, 0, 20, 10);
    rect->setAnchor(0, 0);
    auto bounds = rect->contentBounds();
    ASSERT_TRUE(bounds);
    EXPECT_FLOAT_EQ(bounds->xMin, 120);
    EXPECT_FLOAT_EQ(bounds->yMin, 50);
    EXPECT_FLOAT_EQ(bounds->xMax, 160);
    EXPECT_FLOAT_EQ(bounds->yMax, 70);
    const auto local = rect->contentToLocal(140, 60);
    EXPECT_NEAR(local.x, 10, 1e-4);
    EXPECT_NEAR(local.y, 5, 1e-4);
}

TEST_F(DisplayTest, StackingOrderFollowsInsertToFrontAndToBack) {
    auto group = engine::Group::create(engine::stage());
    auto a = engine::Rect::create(group.get(), 0, 0, 1, 1);
    auto b = engine::Rect::create(group.get(), 0, 0, 1, 1);
    auto c = engine::Rect::create(group.get(), 0, 0, 1, 1);
    EXPECT_EQ(group->child(2), c);
    a->toFront();
    EXPECT_EQ(group->child(2), a);
    c->toBack();
    EXPECT_EQ(group->child(0), c);
    EXPECT_EQ(group->child(1), b);
    auto other = engine::Group::create(engine::stage());
    other->insert(b); // moving to another group takes it out of the first
    EXPECT_EQ(group->numChildren(), 2u);
    EXPECT_EQ(b->parent(), other.get());
}

TEST_F(DisplayTest, VisibleAreaReachesPastTheContentAreaOnOtherShapes) {
    struct Case {
        int w, h;
        float width, height;
    } cases[] = {{1440, 960, 480, 320}, {1920, 1080, 568.89f, 320}, {1024, 768, 480, 360}};
    for (const auto& c : cases) {
        engine::display().setPixelSize(c.w, c.h);
        const auto area = engine::display().visibleArea();
        EXPECT_NEAR(area.width(), c.width, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(area.height(), c.height, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(area.centerX(), 240, 0.01);
        EXPECT_NEAR(area.centerY(), 160, 0.01);
    }
}

TEST_F(DisplayTest, ObjectCountCoversTheWholeTree) {
    const int before = engine::display().countObjects();
    auto group = engine::Group::create(engine::stage());
    engine::Rect::create(group.get(), 0, 0, 1, 1);
    engine::Rect::create(group.get(), 0, 0, 1, 1);
    EXPECT_EQ(engine::display().countObjects(), before + 3);
}

TEST_F(DisplayTest, TextShrinksEvenlyToItsRoomAndIsNeverEnlarged) {
    auto full = engine::Text::create(nullptr, {.text = "Zurück zum Menü", .fontSize = 13});
    const float width = full->width(), height = full->height();
    ASSERT_GT(width, 60);
    struct Case {
        const char* what;
        float maxWidth, maxHeight;
        float expectedShare; // of the full size, within a pixel of the font
    };
    const Case cases[] = {
        {"roomy", 2 * width, 2 * height, 1},
        {"too narrow", 0.7f * width, 0, 0.7f},
        {"too low", 0, 0.5f * height, 0.5f},
        {"both, the width decides", 0.6f * width, 0.9f * height, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = engine::Text::create(
            nullptr,
            {.text = "Zurück zum Menü", .fontSize = 13, .maxWidth = c.maxWidth, .maxHeight = c.maxHeight});
        if (c.maxWidth > 0) {
            EXPECT_LE(text->width(), c.maxWidth);
        }
        if (c.maxHeight > 0) {
            EXPECT_LE(text->height(), c.maxHeight);
        }
        const float share = text->shownFontSize() / 13;
        EXPECT_NEAR(share, c.expectedShare, 0.05f);
        // Evenly: the width and the height shrink alike, and by no more than is needed.
        EXPECT_NEAR(text->width() / width, share, 0.06f);
        EXPECT_NEAR(text->height() / height, share, 0.1f);
        EXPECT_FLOAT_EQ(text->fontSize(), 13) << "the asked size stays";
    }

    // The room is kept across changes of the text; without a room the full size is back.
    auto label = engine::Text::create(nullptr, {.text = "Back", .fontSize = 13, .maxWidth = 0.7f * width});
    EXPECT_FLOAT_EQ(label->shownFontSize(), 13);
    label->setText("Zurück zum Menü");
    EXPECT_LE(label->width(), 0.7f * width);
    label->setMaxSize(0, 0);
    EXPECT_FLOAT_EQ(label->width(), width);

    // A wrapped text keeps its width and fits its height, taking fewer lines at a smaller size.
    const std::string sentence = "A rather long sentence that needs three or four lines of this width";
    auto wrapped = engine::Text::create(nullptr, {.text = sentence, .width = 100, .fontSize = 14});
    auto fitted =
        engine::Text::create(nullptr, {.text = sentence, .width = 100, .fontSize = 14, .maxHeight = 40});
    ASSERT_GT(wrapped->height(), 40);
    EXPECT_FLOAT_EQ(fitted->width(), 100);
    EXPECT_LE(fitted->height(), 40);
    EXPECT_LT(fitted->shownFontSize(), 14);
    EXPECT_GT(fitted->shownFontSize(), 14 * 40 / wrapped->height())
        << "fewer lines than shrinking the picture";
}

TEST_F(DisplayTest, TextHasAMeasuredSizeAndWrapsToItsWidth) {
    auto line = engine::Text::create(engine::stage(), {.text = "Checkout", .fontSize = 20});
    EXPECT_GT(line->width(), 40);
    EXPECT_NEAR(line->height(), 24, 6);
    auto wrapped = engine::Text::create(
        engine::stage(),
        {.text = "A rather long sentence that cannot fit on one line", .width = 100, .fontSize = 14});
    EXPECT_FLOAT_EQ(wrapped->width(), 100);
    EXPECT_GT(wrapped->height(), 2 * 14);
}

TEST_F(DisplayTest, InkOfAOneLineTextInAWiderBoxIsPlacedByItsAlignment) {
    auto free = engine::Text::create(nullptr, {.text = "00:12", .x = 200, .y = 100, .fontSize = 24});
    const float lineWidth = free->width();
    struct Case {
        engine::TextAlign align;
        float left; // where the line starts in a 256-wide box centred on x 200
    };
    for (const Case& c :
         {Case{engine::TextAlign::left, 72}, Case{engine::TextAlign::center, 200 - lineWidth / 2},
          Case{engine::TextAlign::right, 328 - lineWidth}}) {
        auto boxed = engine::Text::create(
            nullptr, {.text = "00:12", .x = 200, .y = 100, .width = 256, .fontSize = 24, .align = c.align});
        const engine::Bounds box = boxed->contentBounds().value(), ink = boxed->inkBounds().value();
        EXPECT_FLOAT_EQ(box.width(), 256);
        EXPECT_NEAR(ink.width(), lineWidth, 1);
        EXPECT_NEAR(ink.xMin, c.left, 1);
        EXPECT_FLOAT_EQ(ink.yMin, box.yMin);
    }
    // A text as wide as its line has its own bounds as ink; a removed one has none.
    EXPECT_NEAR(free->inkBounds()->xMin, free->contentBounds()->xMin, 0.01);
    free->removeSelf();
    EXPECT_FALSE(free->inkBounds());
}

TEST_F(DisplayTest, GlyphBoundsHoldTheDrawnPixels) {
    auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    floor->setFillColor({0, 0, 0, 1});
    struct Case {
        const char* what;
        engine::TextParams params;
    };
    const Case cases[] = {
        {"a digit its face draws off its cell's centre",
         {.text = "1", .x = 100, .y = 100, .font = "Open_24_Display_St.ttf", .fontSize = 40}},
        {"one line in a wider box, to its right",
         {.text = "Level",
          .x = 240,
          .y = 160,
          .width = 200,
          .fontSize = 20,
          .align = engine::TextAlign::right}},
        {"two centred lines",
         {.text = "A wrapped text of two lines",
          .x = 240,
          .y = 160,
          .width = 150,
          .fontSize = 16,
          .align = engine::TextAlign::center}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = engine::Text::create(engine::stage(), c.params);
        text->setFillColor({1, 1, 1, 1});
        const auto file = testing_support::outputDir() / "glyph-bounds.png";
        ASSERT_TRUE(engine::renderer().screenshot(file));
        const testing_support::Screenshot shot(file);
        ASSERT_TRUE(shot.loaded());
        const testing_support::PickedPixels drawn = shot.pick(
            {0, 0, 480, 320}, [](const testing_support::Pixel& p) { return p.r > 0 || p.g > 0 || p.b > 0; });
        ASSERT_GT(drawn.count, 0) << "nothing drawn";
        const engine::Bounds glyphs = text->glyphBounds().value();
        const float pixel = 1 / engine::display().scale();
        EXPECT_NEAR(glyphs.xMin, drawn.box.xMin, pixel);
        EXPECT_NEAR(glyphs.xMax, drawn.box.xMax, pixel);
        EXPECT_NEAR(glyphs.yMin, drawn.box.yMin, pixel);
        EXPECT_NEAR(glyphs.yMax, drawn.box.yMax, pixel);
        text->removeSelf();
        EXPECT_FALSE(text->glyphBounds());
    }
}

TEST_F(DisplayTest, MarksThatAFaceLeavesBlankAreDrawnFromTheSystemFontInTheirCells) {
    auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    floor->setFillColor({0, 0, 0, 1});
    // The digital face draws "!" as an unlit cell as wide as the "8" beside it.
    const engine::TextParams oneLine{
        .text = "8!", .x = 240, .y = 160, .font = "Open_24_Display_St.ttf", .fontSize = 30};
    const struct {
        const char* what;
        float width;
        engine::TextAlign align;
    } cases[] = {{"one line", 0, engine::TextAlign::left},
                 {"in a wider box, to its left", 200, engine::TextAlign::left},
                 {"in a wider box, in its middle", 200, engine::TextAlign::center},
                 {"in a wider box, to its right", 200, engine::TextAlign::right}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::TextParams params = oneLine;
        params.width = c.width;
        params.align = c.align;
        auto text = engine::Text::create(engine::stage(), params);
        const auto file = testing_support::outputDir() / "blank-marks.png";
        ASSERT_TRUE(engine::renderer().screenshot(file));
        const testing_support::Screenshot shot(file);
        ASSERT_TRUE(shot.loaded());
        const engine::Bounds line = text->inkBounds().value();
        const float middle = (line.xMin + line.xMax) / 2;
        const auto lit = [](const testing_support::Pixel& p) { return p.r > 128; };
        const testing_support::PickedPixels eight = shot.pick({line.xMin, line.yMin, middle, line.yMax}, lit);
        const testing_support::PickedPixels mark = shot.pick({middle, line.yMin, line.xMax, line.yMax}, lit);
        EXPECT_GT(eight.count, 0);
        EXPECT_GT(mark.count, eight.count / 8) << "the mark is drawn";
        // Centred in its cell, standing on the line's baseline as tall as the "8".
        EXPECT_NEAR((mark.box.xMin + mark.box.xMax) / 2, (middle + line.xMax) / 2, 1);
        EXPECT_NEAR(mark.box.yMin, eight.box.yMin, 1);
        EXPECT_NEAR(mark.box.yMax, eight.box.yMax, 1);
        text->removeSelf();
    }
}
