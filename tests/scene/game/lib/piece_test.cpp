#include "scene/game/lib/piece.hpp"

#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/sfx.hpp"
#include "support/game-test.hpp"

#include <memory>
#include <ostream>
#include <string>

namespace {

using testing_support::GameTest;

enum class Draggable { item, bomb };

struct LetGoCase {
    const char* name;
    Draggable piece;
    engine::TouchPhase lastPhase;
};

// The drag of the pieces that have one, under the world's own gravity.
class PieceDragTest : public GameTest, public ::testing::WithParamInterface<LetGoCase> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        sfx::init();
        engine::physics().start();
    }

    // The piece of the case, centred at (240, 160) on the stage.
    std::shared_ptr<engine::Group> make() {
        std::shared_ptr<engine::Group> made;
        if (GetParam().piece == Draggable::item)
            made = Item::create({.x = 240, .y = 160, .barcodeSetId = 1, .frenzyCallback = [](Item&) {}});
        else
            made = Bomb::create({.x = 240, .y = 160, .frenzyCallback = [](Bomb&) {}});
        engine::stage()->insert(made);
        return made;
    }
};

void PrintTo(const LetGoCase& c, std::ostream* out) {
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, PieceDragTest,
    ::testing::Values(LetGoCase{"ItemReleased", Draggable::item, engine::TouchPhase::ended},
                      LetGoCase{"ItemCancelled", Draggable::item, engine::TouchPhase::cancelled},
                      LetGoCase{"BombReleased", Draggable::bomb, engine::TouchPhase::ended},
                      LetGoCase{"BombCancelled", Draggable::bomb, engine::TouchPhase::cancelled}),
    [](const auto& info) { return std::string(info.param.name); });

// A touch that the system takes away (a call, the window losing the pointer) lets go of the piece as a
// lifted finger does: the joint goes, the piece falls from where it was held, and the next touch drags it
// anew.
TEST_P(PieceDragTest, ATouchThatEndsOrIsCancelledLetsThePieceFall) {
    auto& physics = engine::physics();
    auto piece = make();
    const Piece& drag = dynamic_cast<const Piece&>(*piece);
    ASSERT_TRUE(physics.hasBody(*piece));

    press(240, 160);
    ASSERT_TRUE(drag.isFocus());
    const engine::JointHandle joint = drag.tempJoint();
    ASSERT_TRUE(physics.hasJoint(joint));
    moveTo(300, 100);
    step(30);
    EXPECT_NEAR(piece->x(), 300, 3) << "held by the joint against gravity";
    EXPECT_NEAR(piece->y(), 100, 3);

    pointer(GetParam().lastPhase, 300, 100);
    EXPECT_FALSE(drag.isFocus());
    EXPECT_FALSE(drag.tempJoint());
    EXPECT_FALSE(physics.hasJoint(joint));
    const float heldY = piece->y();
    step(30);
    EXPECT_GT(piece->y(), heldY + 20) << "falls once let go";

    press(piece->x(), piece->y());
    ASSERT_TRUE(drag.isFocus());
    const engine::JointHandle again = drag.tempJoint();
    EXPECT_TRUE(physics.hasJoint(again));
    release(piece->x(), piece->y());
    EXPECT_FALSE(physics.hasJoint(again));
    EXPECT_FALSE(physics.hasJoint(joint));
}

} // namespace
