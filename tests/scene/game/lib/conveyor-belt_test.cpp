/*
 * Drops objects onto a ConveyorBelt in a running physics world and checks what rests on it, what
 * it carries and how its speed changes. The fixture puts one belt into a layer and starts physics.
 * Tests then drop fake pieces, plain objects or a real item, bomb and bonus box, run the game
 * clock with advance or step, and compare positions, velocities and movement timers. A dropped
 * piece needs time to fall and settle, so the ride is measured only after a first advance. y grows
 * downwards, so a smaller y is higher up.
 */
#include "scene/game/lib/conveyor-belt.hpp"

#include "engine/console.hpp"
#include "engine/physics.hpp"
#include "engine/renderer.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bonus-box.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/piece.hpp"
#include "support/fake-piece.hpp"
#include "support/game-test.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::FakePiece;

// The belt across the middle of the content area: surface and sensor at y = 260, x from 0 to 480.
constexpr ConveyorBeltParams fieldBelt{
    .width = 480, .height = 85, .positionX = 240, .positionY = 295, .sensorHeight = 2, .beltEndOffsetX = 130};

// Holds the layer and the belt of one test. The helpers put their objects into the same layer
// after the belt, so these lie above its picture in the group's order.
class ConveyorBeltTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = engine::Group::create(engine::stage());
        belt = ConveyorBelt::create(fieldBelt);
        layer->insert(belt);
        engine::physics().start();
    }
    void TearDown() override {
        // The fixture gives up its own references before the base class tears down, in the reverse
        // order of SetUp.
        belt.reset();
        layer.reset();
        GameTest::TearDown();
    }

    // A piece as the belt sees it: its kind, a 40 x 40 dynamic body of category 1 (mask 14 unless told)
    // and the movement timer of Piece.
    std::shared_ptr<FakePiece> makePiece(PieceKind kind, float x, float y, std::uint16_t category = 1,
                                         std::uint16_t mask = 14, float bounce = 0.1f) {
        // Mask 14 is 2 + 4 + 8 and leaves out bit 1, so two bodies with the default filter do not
        // collide with each other. A riding piece can therefore pass through one that stands
        // still.
        return FakePiece::create(*layer,
                                 {.kind = kind, .x = x, .y = y, .body = body(category, mask, bounce)});
    }
    // The same body on an object that is no piece, with a name tag.
    std::shared_ptr<engine::Group> noPiece(const std::string& name, float x, float y,
                                           std::uint16_t category = 1, std::uint16_t mask = 14) {
        auto object = engine::Group::create(layer.get());
        // The body parameters name no shape, so the rectangle that gives the group its 40 x 40
        // extent is created before the body is added.
        engine::Rect::create(object.get(), 0, 0, 40, 40);
        object->setMyName(name);
        object->setPosition(x, y);
        engine::physics().addBody(*object, body(category, mask, 0.1f));
        return object;
    }
    static engine::BodyParams body(std::uint16_t category, std::uint16_t mask, float bounce) {
        return {.friction = 0.3f, .bounce = bounce, .categoryBits = category, .maskBits = mask};
    }

    // Units moved to the right over ms.
    float distanceOver(const engine::DisplayObject& piece, double ms) {
        // The result is a plain difference of positions, so the piece should have settled before
        // the call. At 50 units per second, 500 ms give 25.
        const float before = piece.x();
        advance(ms);
        return piece.x() - before;
    }

    // An item, a bomb and a bonus box dropped side by side from x0 on.
    std::vector<std::shared_ptr<engine::DisplayObject>> dropRealPieces(float x0, float y) {
        // With x0 = 40 the centres are at 40, 150 and 260, all above a belt that reaches from 0 to
        // 480. The three are created without a parent and join the layer in the loop below.
        auto item = Item::create({.x = x0, .y = y, .barcodeSetId = 1, .frenzyCallback = [](Item&) {}});
        auto bomb = Bomb::create({.x = x0 + 110, .y = y, .frenzyCallback = [](Bomb&) {}});
        auto box = BonusBox::create({.x = x0 + 220, .y = y, .width = 60, .height = 60});
        std::vector<std::shared_ptr<engine::DisplayObject>> pieces{item, bomb, box};
        for (const auto& piece : pieces)
            layer->insert(piece);
        return pieces;
    }

    std::shared_ptr<engine::Group> layer;
    std::shared_ptr<ConveyorBelt> belt;
};

TEST_F(ConveyorBeltTest, HoldsPictureSurfaceAndSensorAlongItsTop) {
    // A wrong count ends the test here, before the children are read by index.
    ASSERT_EQ(belt->numChildren(), 3u);
    EXPECT_EQ(belt->child(0), belt->picture());
    EXPECT_EQ(belt->child(1), belt->surface());
    EXPECT_EQ(belt->child(2), belt->sensor());

    EXPECT_EQ(belt->picture()->path(), "scene/game/img/conveyor_belt.png");
    EXPECT_TRUE(belt->picture()->loaded());
    EXPECT_FLOAT_EQ(belt->picture()->x(), 240);
    EXPECT_FLOAT_EQ(belt->picture()->y(), 295);
    EXPECT_FLOAT_EQ(belt->picture()->width(), 480);
    EXPECT_FLOAT_EQ(belt->picture()->height(), 85);

    // Surface and sensor share one place and size. Both are fully transparent strips reaching from
    // y = 259 to 261, and both carry a body of their own.
    for (const auto& strip : {belt->surface(), belt->sensor()}) {
        EXPECT_FLOAT_EQ(strip->x(), 240);
        EXPECT_FLOAT_EQ(strip->y(), 260);
        EXPECT_FLOAT_EQ(strip->width(), 480);
        EXPECT_FLOAT_EQ(strip->height(), 2);
        EXPECT_EQ(strip->fillColor().a, 0);
        EXPECT_TRUE(engine::physics().hasBody(*strip));
    }
    EXPECT_DOUBLE_EQ(belt->getSpeed(), 50);
}

TEST_F(ConveyorBeltTest, OnlyPiecesRestOnTheSurface) {
    struct Case {
        std::uint16_t category, mask;
        bool rests;
    };
    // The last three bodies accept every category in their own mask, and a collision needs the
    // consent of both sides. So it is the filter of the surface that lets them fall through.
    const std::vector<Case> cases{{1, 14, true}, {4, 0xFFFF, false}, {8, 0xFFFF, false}, {2, 0xFFFF, false}};
    std::vector<std::shared_ptr<engine::Group>> bodies;
    float x = 40;
    for (const Case& c : cases)
        bodies.push_back(noPiece("scanner", x += 80, 200, c.category, c.mask));
    advance(1500);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].category);
        if (cases[i].rests) {
            // The top edge of the surface is at 260 - 1 = 259 and half the height of the body is
            // 20, so its centre rests at 239. The slack covers the small gap or overlap of a
            // resting contact.
            EXPECT_NEAR(bodies[i]->y(), 239, 1.5);
        } else {
            EXPECT_GT(bodies[i]->y(), 300);
        }
    }
}

TEST_F(ConveyorBeltTest, PassengersRideRightAtTheBeltSpeedOthersStay) {
    // What rides is what is a piece, whatever its name tag says.
    struct Case {
        std::string name;
        std::optional<PieceKind> kind; // nothing: an object that is no piece
        bool rides;
    };
    // Kind and name are crossed here: a piece named "surprise" rides, a plain object named "item"
    // does not. A belt that went by the name would fail on both rows.
    const std::vector<Case> cases{{"item", PieceKind::item, true},
                                  {"bomb", PieceKind::bomb, true},
                                  {"bonusBox", PieceKind::bonusBox, true},
                                  {"surprise", PieceKind::item, true},
                                  {"scanner", std::nullopt, false},
                                  {"shoppingBasket", std::nullopt, false},
                                  {"", std::nullopt, false},
                                  {"item", std::nullopt, false}};
    std::vector<std::shared_ptr<engine::Group>> pieces;
    float x = 0;
    for (const Case& c : cases) {
        x += 50;
        if (c.kind) {
            pieces.push_back(makePiece(*c.kind, x, 200));
            pieces.back()->setMyName(c.name);
        } else {
            pieces.push_back(noPiece(c.name, x, 200));
        }
    }
    // The first second is for falling from 200 to 239 and settling; movement is measured over the
    // next second alone.
    advance(1000);

    std::vector<float> before;
    for (const auto& piece : pieces)
        before.push_back(piece->x());
    advance(1000);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name + (cases[i].kind ? " (a piece)" : " (no piece)"));
        const float moved = pieces[i]->x() - before[i];
        // For an object that is no piece this is null, so the timer is touched only behind a null
        // check.
        const Piece* asOne = asPiece(*pieces[i]);
        if (cases[i].rides) {
            EXPECT_NEAR(moved, 50, 2.5);
            EXPECT_NEAR(pieces[i]->y(), 239, 1.5);
            ASSERT_TRUE(asOne);
            EXPECT_TRUE(asOne->movementTimer().active());
            EXPECT_FALSE(asOne->movementTimer().paused());
        } else {
            EXPECT_NEAR(moved, 0, 0.5);
            EXPECT_FALSE(asOne && asOne->movementTimer().valid());
        }
    }
}

TEST_F(ConveyorBeltTest, ItemsBombsAndBonusBoxesDroppedOnItRideAtItsSpeed) {
    const auto pieces = dropRealPieces(40, 180);
    advance(1500);
    // The pieces already ride at 50 when the speed goes up by 80 percent to 90, so the change has
    // to reach pieces that landed before it.
    belt->modifySpeed(80);
    std::vector<float> before;
    for (const auto& piece : pieces)
        before.push_back(piece->x());
    advance(1000);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]->myName());
        EXPECT_NEAR(pieces[i]->x() - before[i], 90, 3);
        EXPECT_LT(pieces[i]->y(), 260); // resting on the surface
        // The cast to a reference throws std::bad_cast for anything that is no Piece, which fails
        // the test as well.
        EXPECT_FALSE(dynamic_cast<Piece&>(*pieces[i]).movementTimer().paused());
    }
}

TEST_F(ConveyorBeltTest, RidingPieceKeepsItsSensorContactAndTakesSpeedChangesAtOnce) {
    auto piece = makePiece(PieceKind::item, 40, 200);
    std::vector<engine::CollisionPhase> sensorContacts;
    // Notes the phases of contact with the sensor and ignores the surface. The vector is captured
    // by reference, so it has to outlive the last advance of the test.
    engine::physics().addCollisionListener(*piece, [&](engine::CollisionEvent& event) {
        if (event.other == belt->sensor()) sensorContacts.push_back(event.phase);
    });
    advance(1000);
    EXPECT_NEAR(distanceOver(*piece, 1000), 50, 2.5);

    belt->modifySpeed(80);
    // The tolerance also limits the delay of the change: going from 50 to 90, each 100 ms at the
    // old speed would cost 4 units, more than the 2.5 allowed.
    EXPECT_NEAR(distanceOver(*piece, 1000), 90, 2.5);
    belt->setSpeed(20);
    EXPECT_NEAR(distanceOver(*piece, 1000), 20, 2.5);

    // After four seconds there is one began and no ended phase, so neither the pushing nor a
    // change of speed breaks the contact.
    EXPECT_EQ(sensorContacts, std::vector<engine::CollisionPhase>{engine::CollisionPhase::began});
    const int pushes = piece->movementTimer().count();
    advance(500);
    // 500 ms are 30 frames at 60 per second; asking for 25 pushes leaves room for a few frames.
    EXPECT_GE(piece->movementTimer().count(), pushes + 25); // still pushed every frame
}

TEST_F(ConveyorBeltTest, PushPutsTheVerticalSpeedOfALandingPieceBackToZero) {
    // A piece that would rebound high: the push stops its hop at once, it never leaves the belt again.
    auto piece = makePiece(PieceKind::item, 100, 100, 1, 14, 0.8f);
    bool touched = false;
    // A start value below any real position, so the first height read after the touch replaces it.
    // The smallest y is the highest point.
    float highestAfterTouch = 1e9f;
    engine::physics().addCollisionListener(*piece, [&](engine::CollisionEvent& event) {
        if (event.other == belt->sensor() && event.phase == engine::CollisionPhase::began) touched = true;
    });
    // Two seconds, one frame at a time: a short hop would go unseen if positions were read only at
    // the end.
    for (int frame = 0; frame < 120; ++frame) {
        step();
        if (touched) highestAfterTouch = std::min(highestAfterTouch, piece->y());
    }
    ASSERT_TRUE(touched);
    EXPECT_GT(highestAfterTouch, 239 - 10) << "hopped off the belt after landing";
    EXPECT_NEAR(piece->y(), 239, 1.5);
    // The push sets both parts of the velocity: the vertical one goes to 0, the horizontal one to
    // the belt speed of 50.
    EXPECT_NEAR(engine::physics().getLinearVelocity(*piece).y, 0, 5);
    EXPECT_NEAR(engine::physics().getLinearVelocity(*piece).x, 50, 2.5);
}

TEST_F(ConveyorBeltTest, LiftedPieceIsNoLongerPushedAndSetDownRidesAtTheSpeedOfThatMoment) {
    auto piece = makePiece(PieceKind::bomb, 40, 200);
    advance(1000);
    ASSERT_NEAR(distanceOver(*piece, 500), 25, 2);

    const engine::JointHandle joint = engine::physics().createTouchJoint(*piece, piece->x(), piece->y());
    ASSERT_TRUE(joint);
    // The joint pulls the piece towards a point 80 higher, from about 239 to 159, well clear of
    // the sensor.
    engine::physics().setTarget(joint, piece->x(), piece->y() - 80);
    advance(500);
    EXPECT_LT(piece->y(), 200);
    EXPECT_TRUE(piece->movementTimer().paused());
    // The count is kept to show that the timer really stands still, beyond what its paused flag
    // says.
    const int pushes = piece->movementTimer().count();
    EXPECT_NEAR(distanceOver(*piece, 500), 0, 1);
    EXPECT_EQ(piece->movementTimer().count(), pushes);

    // The speed changes while the piece hangs in the air. After landing it must ride at 70, so a
    // speed remembered from the first ride would fail.
    belt->setSpeed(70);
    engine::physics().removeJoint(joint);
    advance(1000);
    EXPECT_FALSE(piece->movementTimer().paused());
    EXPECT_NEAR(distanceOver(*piece, 1000), 70, 3);
}

TEST_F(ConveyorBeltTest, SpeedChangesCompoundAndArePrintedInShortestForm) {
    struct Case {
        std::vector<double> percents;
        double speed;
        std::vector<std::string> lines;
    };
    // Each change multiplies the current speed by 1 + percent / 100. Twice 15 gives 50 * 1.15 =
    // 57.5 and then 66.125, not the 65 of a single 30 percent; -50 followed by 50 ends at 37.5,
    // not back at 50.
    const std::vector<Case> cases{
        {{80}, 90, {"Modify speed by 80 percentage", "Modified speed: 90"}},
        {{110}, 105, {"Modify speed by 110 percentage", "Modified speed: 105"}},
        {{15, 15},
         66.125,
         {"Modify speed by 15 percentage", "Modified speed: 57.5", "Modify speed by 15 percentage",
          "Modified speed: 66.125"}},
        {{-50, 50},
         37.5,
         {"Modify speed by -50 percentage", "Modified speed: 25", "Modify speed by 50 percentage",
          "Modified speed: 37.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        auto fresh = ConveyorBelt::create(fieldBelt);
        // Cleared after the belt is created, so that the lines compared below come from
        // modifySpeed alone.
        engine::console().clear();
        for (double p : c.percents)
            fresh->modifySpeed(p);
        EXPECT_DOUBLE_EQ(fresh->getSpeed(), c.speed);
        EXPECT_EQ(consoleLines(), c.lines);
        fresh->removeSelf();
    }
}

TEST_F(ConveyorBeltTest, TopSpeedAndReset) {
    // The limit is inclusive: 124.9 is still below it, 125 has reached it. In between, raising
    // 124.9 by 100 percent gives 249.8, which counts as reached too.
    belt->setSpeed(124.9);
    EXPECT_FALSE(belt->reachedMaxSpeed());
    belt->modifySpeed(100);
    EXPECT_TRUE(belt->reachedMaxSpeed());
    belt->setSpeed(125);
    EXPECT_TRUE(belt->reachedMaxSpeed());
    belt->resetSpeed();
    EXPECT_DOUBLE_EQ(belt->getSpeed(), 50);
    EXPECT_FALSE(belt->reachedMaxSpeed());
}

TEST_F(ConveyorBeltTest, PauseLeavesRidingPiecesPushed) {
    auto piece = makePiece(PieceKind::item, 40, 200);
    advance(1000);
    // Pausing the belt does not hold up a piece that already rides: it covers the same 50 units in
    // the paused second as in the one after resume.
    belt->pause();
    EXPECT_NEAR(distanceOver(*piece, 1000), 50, 2.5);
    belt->resume();
    EXPECT_NEAR(distanceOver(*piece, 1000), 50, 2.5);
}

TEST_F(ConveyorBeltTest, Screenshot) {
    const engine::VisibleArea area = engine::display().visibleArea();
    // The fixture's belt is taken out so that only the one fitted to the visible area is in the
    // picture.
    belt->removeSelf();
    auto floor =
        engine::Rect::create(layer.get(), area.centerX(), area.centerY(), area.width(), area.height());
    floor->setFillColor({0xF4 / 255.0f, 0xEB / 255.0f, 0xDD / 255.0f, 1});
    // In an area 480 wide the belt is 960 - 260 - 20 = 680 wide. Its centre lies on the left edge,
    // so it begins outside the view and ends 340 units into it.
    auto shown = ConveyorBelt::create({.width = 2 * area.width() - 2 * 130 - 20,
                                       .height = 85,
                                       .positionX = area.left,
                                       .positionY = area.bottom - 25,
                                       .sensorHeight = 2,
                                       .beltEndOffsetX = 130});
    layer->insert(shown);
    dropRealPieces(30, 180);
    advance(1200);
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / "conveyor-belt.png"));
}

} // namespace
