#pragma once

#include "engine/display.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace testing_support {

// Where one object of a screen should stand, in content units. A size below zero is not checked.
struct LayoutRow {
    std::string name;
    float x, y;
    float width = -1, height = -1;
};

// What a layout check compares with a row, measured on one object: a point (which point, the measure
// says) and a size; a side the measure leaves out is not compared.
struct Placement {
    float x, y;
    std::optional<float> width, height;
};
using LayoutMeasure = std::function<Placement(const engine::DisplayObject&, const LayoutRow&)>;

// Its x and y, width and height, as set: before scale and rotation.
Placement position(const engine::DisplayObject& object, const LayoutRow& row);
// The centre and size of what it draws, in content units: a group's visible children, any other
// object's content bounds.
Placement drawnBounds(const engine::DisplayObject& object, const LayoutRow& row);
// The centre of its width x height box placed at its anchor, and that size: before scale and rotation.
Placement unscaledBox(const engine::DisplayObject& object, const LayoutRow& row);

struct LayoutCheck {
    LayoutMeasure measure = position;
    // The test's own checks of each row's object, run under the row's trace.
    std::function<void(const engine::DisplayObject&, const LayoutRow&)> alsoCheck;
    double tolerance = 0.01;
};

// Checks the group's children bottom to top against the rows: as many children as rows, each named as
// its row (a child named otherwise is not measured) and measured within the tolerance of it. Each
// failure names its row.
void expectLayout(const engine::Group& group, std::span<const LayoutRow> rows, const LayoutCheck& check = {});

// Checks the object of each row's name, as `find` gives it (it may throw when there is none).
void expectLayoutByName(std::span<const LayoutRow> rows,
                        const std::function<std::shared_ptr<engine::DisplayObject>(const std::string&)>& find,
                        const LayoutCheck& check = {});

} // namespace testing_support
