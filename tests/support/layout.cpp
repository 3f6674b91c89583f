/*
 * Compares where objects stand with a table of expected rows. expectLayout pairs children and rows
 * by index, while expectLayoutByName looks up an object for each row; both pass the pair to
 * expectRow, which measures the object and compares the point and the size.
 */
#include "support/layout.hpp"

#include <gtest/gtest.h>

namespace testing_support {

Placement position(const engine::DisplayObject& object, const LayoutRow&) {
    return {object.x(), object.y(), object.width(), object.height()};
}

Placement drawnBounds(const engine::DisplayObject& object, const LayoutRow&) {
    const auto* group = dynamic_cast<const engine::Group*>(&object);
    const engine::Bounds bounds = (group ? group->childrenBounds() : object.contentBounds()).value();
    return {(bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2, bounds.width(),
            bounds.height()};
}

Placement unscaledBox(const engine::DisplayObject& object, const LayoutRow&) {
    // An object at x 100, 40 wide and with anchorX 0, has its centre at 100 + 0.5 * 40 = 120; with
    // anchorX 0.5 the centre is x itself.
    return {object.x() + (0.5f - object.anchorX()) * object.width(),
            object.y() + (0.5f - object.anchorY()) * object.height(), object.width(), object.height()};
}

namespace {

void expectRow(const engine::DisplayObject& object, const LayoutRow& row, const LayoutCheck& check) {
    const Placement measured = check.measure(object, row);
    EXPECT_NEAR(measured.x, row.x, check.tolerance);
    EXPECT_NEAR(measured.y, row.y, check.tolerance);
    if (measured.width && row.width >= 0) {
        EXPECT_NEAR(*measured.width, row.width, check.tolerance);
    }
    if (measured.height && row.height >= 0) {
        EXPECT_NEAR(*measured.height, row.height, check.tolerance);
    }
    // Calling an empty std::function throws, so the extra check runs only when one was given.
    if (check.alsoCheck) check.alsoCheck(object, row);
}

} // namespace

void expectLayout(const engine::Group& group, std::span<const LayoutRow> rows, const LayoutCheck& check) {
    // A mismatch ends the function here, because the loop below takes a child for every row index.
    ASSERT_EQ(group.numChildren(), rows.size()) << "one child a row";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LayoutRow& row = rows[i];
        SCOPED_TRACE("layout row " + std::to_string(i) + ": " + row.name);
        const auto& object = *group.child(i);
        EXPECT_EQ(object.myName(), row.name) << "a child out of its stacking place";
        // The failure is already recorded; skipping the measurement avoids misleading follow-up
        // failures, and later rows are still compared.
        if (object.myName() != row.name) continue;
        expectRow(object, row, check);
    }
}

void expectLayoutByName(std::span<const LayoutRow> rows,
                        const std::function<std::shared_ptr<engine::DisplayObject>(const std::string&)>& find,
                        const LayoutCheck& check) {
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE("layout row " + row.name);
        // The result is dereferenced at once, so find must return an object or throw.
        expectRow(*find(row.name), row, check);
    }
}

} // namespace testing_support
