#pragma once

#include "engine/display.hpp"
#include "support/headless.hpp"

#include <memory>

namespace testing_support {

// A little of everything a screen draws, for tests of how frames are drawn: a half-transparent veil,
// a faded picture (test/checker.png), a text and a nested group holding a turned, half-transparent
// square. Content units: the veil's centre is (200, 150), the picture's (120, 100).
struct SampleShapes {
    std::shared_ptr<engine::Rect> veil, inner;
    std::shared_ptr<engine::Image> picture;
    std::shared_ptr<engine::Text> label;
    std::shared_ptr<engine::Group> nested;

    explicit SampleShapes(engine::Group* parent);
};

// A 960 x 640 window (2 pixels a unit) whose content area is covered by an opaque floor.
class SampleStageTest : public AtWindowShape<HeadlessTest, 960, 640> {
protected:
    void SetUp() override;
};

} // namespace testing_support
