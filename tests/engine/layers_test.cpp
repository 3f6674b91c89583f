/*
 * Checks that a tree of named layers becomes nested display groups in the listed order, each
 * reachable by its name whatever its depth, and that the visible area at the fixture's window
 * shape is 480 units wide.
 */
#include "engine/layers.hpp"
#include "support/headless.hpp"

using testing_support::HeadlessTest;

class LayersTest : public HeadlessTest {};

TEST_F(LayersTest, NestedLayersStackInTheOrderGiven) {
    auto root = engine::Group::create(engine::stage());
    engine::LayerGroups layers(root.get(), {{"underlay", {}},
                                            {"scene", {{"background", {}}, {"content", {}}, {"ui", {}}}},
                                            {"overlay", {}}});
    ASSERT_EQ(root->numChildren(), 3u);
    EXPECT_EQ(root->child(0).get(), layers.group("underlay"));
    EXPECT_EQ(root->child(2).get(), layers.group("overlay"));
    auto* scene = layers.group("scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(layers.group("content")->parent(), scene);
    EXPECT_EQ(scene->child(2).get(), layers.group("ui"));
    // A name that is not in the tree gives null, not an error.
    EXPECT_EQ(layers.group("nothing"), nullptr);
}

TEST_F(LayersTest, VisibleAreaOfTheCurrentDisplay) {
    const auto area = engine::visibleArea();
    EXPECT_FLOAT_EQ(area.left, 0);
    EXPECT_FLOAT_EQ(area.width(), 480);
}
