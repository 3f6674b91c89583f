/*
 * Puts a fixed mix of shapes under a given parent, and lays a floor on the stage for see-through
 * shapes to blend with.
 */
#include "support/sample-shapes.hpp"

namespace testing_support {

SampleShapes::SampleShapes(engine::Group* parent) {
    veil = engine::Rect::create(parent, 200, 150, 300, 200);
    veil->setFillColor({0.9f, 0.1f, 0.1f, 0.5f});
    picture = engine::Image::create(parent, "test/checker.png", 64, 64);
    picture->setPosition(120, 100);
    picture->setAlpha(0.7f);
    label = engine::Text::create(parent, {.text = "1234", .x = 300, .y = 250, .fontSize = 30});
    nested = engine::Group::create(parent);
    inner = engine::Rect::create(nested.get(), 400, 80, 40, 40);
    inner->setFillColor({0.2f, 0.9f, 0.3f, 0.8f});
    inner->setRotation(20);
}

void SampleStageTest::SetUp() {
    HeadlessTest::SetUp();
    // Rectangles are placed by their centre: this one spans 0 to 480 by 0 to 320 units, which is
    // 960 x 640 pixels.
    auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    floor->setFillColor({0.1f, 0.2f, 0.6f, 1});
}

} // namespace testing_support
