/*
 * Checks the physics world by letting it drive display objects and recording the contacts it
 * reports. The fixture hooks the world's update into the runtime's frames, so bodies move only
 * when a test calls step or advance. Tests make named boxes on the stage, give them bodies with
 * the shared filters below, and attach listeners that append to one list of contacts. They then
 * compare object positions, body counts and that list. Names are what the list stores, so they
 * decide which entries a count finds, and tests that loop over cases with repeated names clear the
 * list first.
 */
#include "engine/display.hpp"
#include "engine/physics.hpp"
#include "engine/transition.hpp"
#include "support/headless.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using engine::BodyParams;
using engine::BodyType;
using engine::CollisionEvent;
using engine::CollisionPhase;
using engine::DisplayObject;
using engine::Rect;
using testing_support::HeadlessTest;

namespace {

// The filters of the pieces and of what they meet.
constexpr BodyParams piece{.density = 1, .friction = 0.3f, .bounce = 0.1f, .categoryBits = 1, .maskBits = 14};
// Two bodies meet when each one's category is in the other's mask. A piece has category 1 and mask
// 14, which is 2 + 4 + 8: against this surface 14 & 2 and 1 & 1 are both non-zero, so they meet.
// Two pieces give 14 & 1 = 0 and pass through each other.
constexpr BodyParams surface{.type = BodyType::staticBody, .categoryBits = 2, .maskBits = 1};
// Same filter as the surface, but a sensor reports contacts without stopping the piece.
constexpr BodyParams sensor{.type = BodyType::staticBody, .isSensor = true, .categoryBits = 2, .maskBits = 1};
// Reaches beyond its box. A piece resting on a solid surface is held at that surface's edge, so a
// sensor ending at the same edge could lose it.
constexpr BodyParams beltSensor{.type = BodyType::staticBody,
                                .isSensor = true,
                                .sensorReach = BodyParams::restingContactReach,
                                .categoryBits = 2,
                                .maskBits = 1};

// Keeps names instead of pointers, so an entry stays valid after its objects are gone. Equality
// lets whole lists be compared.
struct Seen {
    std::string who;
    CollisionPhase phase;
    std::string other;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets a failed comparison print entries as words, such as "zone began piece".
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << seen.who << (seen.phase == CollisionPhase::began ? " began " : " ended ") << seen.other;
}

} // namespace

class PhysicsTest : public HeadlessTest {
protected:
    // The base fixture is set up first, before rt() is used. The hook runs update on each frame,
    // but bodies move only while the world is started, so it is started here for all the tests.
    void SetUp() override {
        HeadlessTest::SetUp();
        rt().addSystemHook([this](double now) { world.update(now); });
        world.start();
    }

    // The position is the rectangle's centre, so a box at y 305 with height 10 has its top at 300.
    // The stage holds a reference too, so a box outlives the pointer returned here.
    std::shared_ptr<Rect> box(const std::string& name, float x, float y, float w, float h) {
        auto rect = Rect::create(engine::stage(), x, y, w, h);
        rect->setMyName(name);
        return rect;
    }

    // Records every contact the object's listeners are told.
    void watch(DisplayObject& object) {
        world.addCollisionListener(object, [this](CollisionEvent& event) {
            seen.push_back({event.self->myName(), event.phase, event.other->myName()});
        });
    }

    // Matches on the listening object's name and the phase, not on whom it met. Objects that share
    // a name are counted together.
    int count(const std::string& who, CollisionPhase phase) const {
        return static_cast<int>(std::count_if(
            seen.begin(), seen.end(), [&](const Seen& s) { return s.who == who && s.phase == phase; }));
    }

    engine::Physics world;
    // Filled by the listeners from watch, in the order in which contacts are told.
    std::vector<Seen> seen;
};

// The three objects start at the same height on screen but under different parents, so their falls
// must match once converted. Gravity gives 0.5 * 9.8 * 30 = 147 units after a second, and a speed
// of 294 units per second.
TEST_F(PhysicsTest, DynamicBodyFallsAndItsObjectFollowsInItsParentsCoordinates) {
    auto onStage = box("onStage", 100, 50, 20, 20);
    auto layer = engine::Group::create(engine::stage());
    layer->setPosition(200, 30);
    auto inLayer = Rect::create(layer.get(), 0, 20, 20, 20); // content (200, 50)
    auto turned = engine::Group::create(engine::stage());
    turned->setPosition(300, 50);
    // A quarter turn makes the layer's local x axis point down the screen.
    turned->setRotation(90);
    auto inTurned = Rect::create(turned.get(), 0, 0, 20, 20); // content (300, 50), turned a quarter
    ASSERT_TRUE(world.addBody(*onStage));
    ASSERT_TRUE(world.addBody(*inLayer));
    ASSERT_TRUE(world.addBody(*inTurned, {.isFixedRotation = true}));

    advance(1000);
    // Half of 9.8 m/s^2 over a second at 30 units a metre, give or take the integration.
    EXPECT_NEAR(onStage->y() - 50, 147, 6);
    EXPECT_FLOAT_EQ(onStage->x(), 100);
    EXPECT_NEAR(world.getLinearVelocity(*onStage).y, 294, 6);
    // Local y starts at 20 here and at 50 on the stage, so the distances fallen are compared, not
    // the positions.
    EXPECT_NEAR(inLayer->y() - 20, onStage->y() - 50, 0.01);
    EXPECT_NEAR(inLayer->x(), 0, 0.01);
    EXPECT_NEAR(inLayer->contentBounds()->yMin, onStage->contentBounds()->yMin, 0.01);
    // Down the screen is along the turned layer's x axis; the body keeps its upright pose.
    EXPECT_NEAR(inTurned->x(), onStage->y() - 50, 0.01);
    EXPECT_NEAR(inTurned->y(), 0, 0.01);
    EXPECT_NEAR(inTurned->rotation(), 0, 0.01);
    // Goes back from local to content coordinates, which checks the parent's transform in the
    // other direction as well.
    EXPECT_NEAR(inTurned->localToContent(0, 0).y, onStage->y(), 0.01);
}

TEST_F(PhysicsTest, MovingTheObjectMovesItsBody) {
    world.setGravity(0, 0);
    auto dynamic = box("piece", 100, 100, 20, 20);
    auto zone = box("zone", 400, 100, 40, 40);
    world.addBody(*dynamic, piece);
    world.addBody(*zone, sensor);
    watch(*zone);
    world.setLinearVelocity(*dynamic, 30, 0);

    dynamic->setPosition(300, 250);
    advance(100);
    // The object was placed at 300 and then moved at 30 units per second for 0.1 s. Had the move
    // not reached the body, the next update would have put it back near 100.
    EXPECT_NEAR(dynamic->x(), 303, 0.2); // from the new place, at its old velocity
    EXPECT_NEAR(dynamic->y(), 250, 0.01);

    // A transition of a static sensor onto the piece: the sensor's body goes with it.
    world.setLinearVelocity(*dynamic, 0, 0);
    // The piece has been stopped, so the target read here stays right for the whole transition.
    // One begun contact and no ended one means that the sensor arrived and stayed on the piece.
    engine::transitions().moveTo(zone, dynamic->x(), dynamic->y(), {.time = 200});
    advance(300);
    EXPECT_EQ(seen, (std::vector<Seen>{{"zone", CollisionPhase::began, "piece"}}));
}

// The world computes in metres, at 30 units a metre, so 50 units per second is about 1.67 m/s
// inside. Setting and reading have to convert in opposite directions; the distance travelled then
// shows that the body really has that speed: 100 + 50 and 100 - 20 after one second.
TEST_F(PhysicsTest, VelocityIsInContentUnitsPerSecond) {
    world.setGravity(0, 0);
    auto rect = box("piece", 100, 100, 20, 20);
    world.addBody(*rect, piece);
    world.setLinearVelocity(*rect, 50, -20);
    EXPECT_NEAR(world.getLinearVelocity(*rect).x, 50, 1e-3);
    EXPECT_NEAR(world.getLinearVelocity(*rect).y, -20, 1e-3);
    advance(1000);
    EXPECT_NEAR(rect->x(), 150, 0.5);
    EXPECT_NEAR(rect->y(), 80, 0.5);
}

TEST_F(PhysicsTest, DefaultBoxIsThePictureAsShown) {
    struct Case {
        const char* name;
        float scale, anchor;
        std::optional<float> height;
        float expectedBottomToOrigin; // where the object's origin rests above the surface
    };
    // Plain: 20 high, so the centre rests 10 up. Scaled by 2: 40 high, so 20. Explicit: the given
    // height of 40 replaces the picture's 20, so again 20. With a top left anchor the origin is on
    // the upper edge, a full 20 above the bottom, and the body's box has to be shifted to match.
    const Case cases[] = {
        {"plain", 1, 0.5f, {}, 10},
        {"scaled", 2, 0.5f, {}, 20},
        {"explicit", 1, 0.5f, 40, 20},
        {"top left anchor", 1, 0, {}, 20},
    };
    auto floor = box("floor", 240, 305, 480, 10); // top at 300
    world.addBody(*floor, surface);
    float x = 40;
    std::vector<std::shared_ptr<Rect>> objects;
    for (const auto& c : cases) {
        auto rect = box(c.name, x, 250, 20, 20);
        rect->setScale(c.scale, c.scale);
        rect->setAnchor(c.anchor, c.anchor);
        BodyParams params = piece;
        // An empty height leaves the box to be taken from the object's own size, scale and anchor.
        params.height = c.height;
        world.addBody(*rect, params);
        objects.push_back(rect);
        x += 100;
    }
    // An item-like group: a scaled picture centred on the group's origin.
    auto group = engine::Group::create(engine::stage());
    // x is 440 by now. The group is 60 wide on screen, so it spans 410 to 470 and still lies over
    // the floor.
    group->setPosition(x, 250);
    auto picture = Rect::create(group.get(), 0, 0, 20, 10);
    picture->setScale(3, 3);
    world.addBody(*group, piece);

    advance(1500);
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_NEAR(300 - objects[i]->y(), cases[i].expectedBottomToOrigin, 1) << cases[i].name;
    // The group has no size of its own; its box comes from the child, 10 high times 3, so half is
    // 15.
    EXPECT_NEAR(300 - group->y(), 15, 1);
}

TEST_F(PhysicsTest, CategoryAndMaskDecideWhatAPieceMeets) {
    struct Case {
        const char* name;
        BodyParams params;
        bool reported;
        bool stopsPiece;
    };
    // The first four rows differ in category (2, 4 or 8), which the piece's mask of 14 covers.
    // Another piece has category 1, which is not in 14. In the last row the piece accepts category
    // 2, but the other body's mask of 2 lacks the piece's category 1, and one refusal is enough to
    // prevent contact.
    const Case cases[] = {
        {"belt surface", surface, true, true},
        {"belt sensor", sensor, true, false},
        {"scan zone",
         {.type = BodyType::staticBody, .isSensor = true, .categoryBits = 4, .maskBits = 1},
         true,
         false},
        {"bounds",
         {.type = BodyType::staticBody, .isSensor = true, .categoryBits = 8, .maskBits = 1},
         true,
         false},
        {"another piece",
         {.type = BodyType::dynamicBody, .categoryBits = 1, .maskBits = 14, .gravityScale = 0},
         false,
         false},
        {"wrong mask", {.type = BodyType::staticBody, .categoryBits = 2, .maskBits = 2}, false, false},
    };
    // Columns are 80 apart and the obstacles 60 wide, so a piece falls onto its own obstacle and
    // onto no other.
    float x = 40;
    std::vector<std::shared_ptr<Rect>> pieces;
    for (const auto& c : cases) {
        auto other = box(c.name, x, 200, 60, 10);
        world.addBody(*other, c.params);
        watch(*other);
        // The longer name keeps the piece's entries apart from those of the obstacle that is
        // counted.
        auto falling = box(std::string("piece over ") + c.name, x, 150, 20, 20);
        world.addBody(*falling, piece);
        pieces.push_back(falling);
        x += 80;
    }
    advance(1000);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A solid contact may begin again after a bounce; a sensor's begins once.
        const int began = count(cases[i].name, CollisionPhase::began);
        if (!cases[i].reported)
            EXPECT_EQ(began, 0) << cases[i].name;
        else if (cases[i].stopsPiece)
            EXPECT_GE(began, 1) << cases[i].name;
        else
            EXPECT_EQ(began, 1) << cases[i].name;
        if (cases[i].stopsPiece) {
            // The surface is centred at 200 and 10 high, so its top is at 195, and the piece's
            // centre rests 10 above that.
            EXPECT_NEAR(pieces[i]->y(), 185, 1) << cases[i].name;
        } else {
            // In one second a free piece falls about 147 units, from 150 to about 297, well past
            // the obstacle at 200.
            EXPECT_GT(pieces[i]->y(), 250) << cases[i].name;
        }
    }
}

TEST_F(PhysicsTest, BothObjectsAreToldAfterTheStepEachNamingTheOther) {
    auto zone = box("zone", 100, 200, 60, 20);
    auto falling = box("piece", 100, 150, 20, 20);
    world.addBody(*zone, sensor);
    world.addBody(*falling, piece);
    watch(*zone);
    watch(*falling);
    // Told outside the step (Box2D would abort on a body made inside it), with the object already
    // where its body is after the step.
    float toldAtY = 0;
    world.addCollisionListener(*falling, [&](CollisionEvent& event) {
        // Without this the end of the contact would make a second marker and overwrite the height.
        if (event.phase != CollisionPhase::began) return;
        auto marker = box("marker", 400, 10, 5, 5);
        EXPECT_TRUE(world.addBody(*marker, {.type = BodyType::staticBody}));
        toldAtY = event.self->y();
    });
    // Stops on the very frame of the first contact, so the piece has not moved on when the told
    // height is compared with its present one.
    while (seen.empty())
        step();
    EXPECT_FLOAT_EQ(toldAtY, falling->y());
    advance(1500);
    // Both sides must be told, but which of them comes first is left open, hence the permutation
    // checks on each pair of entries.
    const std::vector<Seen> began = {{"zone", CollisionPhase::began, "piece"},
                                     {"piece", CollisionPhase::began, "zone"}};
    const std::vector<Seen> ended = {{"zone", CollisionPhase::ended, "piece"},
                                     {"piece", CollisionPhase::ended, "zone"}};
    // Has to stop the test if it fails, because the iterators and indexes below rely on four
    // entries.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(std::is_permutation(seen.begin(), seen.begin() + 2, began.begin()))
        << seen[0] << ", " << seen[1];
    EXPECT_TRUE(std::is_permutation(seen.begin() + 2, seen.end(), ended.begin()))
        << seen[2] << ", " << seen[3];
    // The zone, the piece and the marker made inside the listener. The stage keeps the marker
    // alive after the listener's own pointer is gone.
    EXPECT_EQ(world.bodyCount(), 3);
}

// A belt: a solid surface with a sensor of the same box at the same place; a piece on it is pushed to
// the right every frame. It must stay in contact with the sensor the whole time it rides.
TEST_F(PhysicsTest, PieceRidingASurfaceStaysInContactWithTheSensorOnIt) {
    struct Case {
        const char* name;
        float bounce;
        float dropHeight; // gap between the piece and the surface at the start
        float speed;      // units per second, set every frame
    };
    const Case cases[] = {
        {"set down, resting", 0.1f, 0, 0},
        {"set down, pushed", 0.1f, 0, 50},
        {"dropped, pushed", 0.1f, 60, 50},
        {"dropped bouncy, pushed", 0.3f, 100, 50},
        {"dropped from high, pushed fast", 0.1f, 200, 125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        // Stopping destroys the bodies of the case before, so the world is empty when the next one
        // starts.
        world.stop();
        world.start();
        auto belt = box("surface", 240, 200, 480, 10); // top at 195
        auto beltSensor = box("sensor", 240, 200, 480, 10);
        world.addBody(*belt, surface);
        // The local rectangle hides the constant of the same name; the leading colons pick the
        // constant.
        world.addBody(*beltSensor, ::beltSensor);
        watch(*beltSensor);
        // Half of 64 is 32, so a gap of 0 puts the centre at 195 - 32 = 163, the height checked at
        // the end, and a drop of 60 starts it at 103.
        auto rider = box("piece", 40, 195 - 32 - c.dropHeight, 64, 64);
        BodyParams params = piece;
        params.bounce = c.bounce;
        world.addBody(*rider, params);
        bool riding = false;
        // Pushes only while the sensor reports the piece. A lost contact would stop the push, so
        // it would show in the distance travelled as well as in the counts.
        const int pusher = rt().addEnterFrame([&](double) {
            if (riding) world.setLinearVelocity(*rider, c.speed, 0);
        });
        world.addCollisionListener(
            *beltSensor, [&](CollisionEvent& event) { riding = event.phase == CollisionPhase::began; });

        advance(3000);
        EXPECT_EQ(count("sensor", CollisionPhase::began), 1);
        EXPECT_EQ(count("sensor", CollisionPhase::ended), 0);
        EXPECT_TRUE(riding);
        EXPECT_NEAR(rider->y(), 163, 1);
        if (c.speed > 0) {
            // Asks for at least 1.5 seconds' worth of travel out of 3, which leaves time for the
            // fall. At speed 125 the piece must pass 227.5, and even 3 full seconds take it to
            // 415, still on the belt.
            EXPECT_GT(rider->x(), 40 + c.speed * 1.5f);
        }
        // The callback refers to locals of this pass of the loop, so it must be gone before they
        // are.
        rt().removeEnterFrame(pusher);
        belt->removeSelf();
        beltSensor->removeSelf();
        rider->removeSelf();
    }
}

TEST_F(PhysicsTest, SensorIsExactlyItsBoxUnlessItIsToldToReachFurther) {
    world.setGravity(0, 0);
    struct Case {
        float gap;   // from the piece's edge to the sensor's, negative where they overlap
        float reach; // the sensor's
        bool touches;
    };
    // Without reach only a real overlap counts, and a gap of 1 is already too far. A reach of 2
    // moves the sensor's edge out by 2, which covers a gap of 1.5 but not one of 3.
    const Case cases[] = {{-0.5f, 0, true}, {1, 0, false},    {1.5f, 0, false},
                          {1.5f, 2, true},  {-0.5f, 2, true}, {3, 2, false}};
    for (const Case& c : cases)
        for (bool beside : {true, false}) { // beside the sensor's right edge, or below its bottom edge
            SCOPED_TRACE(::testing::Message()
                         << "gap " << c.gap << ", reach " << c.reach << (beside ? ", right" : ", below"));
            seen.clear();
            auto zone = box("zone", 200, 150, 40, 40);
            BodyParams params = sensor;
            params.sensorReach = c.reach;
            world.addBody(*zone, params);
            watch(*zone);
            // Half the zone, the gap, and half the piece. A gap of -0.5 gives 34.5, so the piece's
            // near edge is at 219.5, half a unit inside the sensor's edge at 220.
            const float offset = 20 + c.gap + 15;
            auto rider = box("piece", beside ? 200 + offset : 200, beside ? 150 : 150 + offset, 30, 30);
            world.addBody(*rider, piece);
            // With no gravity the piece stays where it was put, so the gap is the same in both
            // frames.
            step(2);
            EXPECT_EQ(count("zone", CollisionPhase::began), c.touches ? 1 : 0);
            zone->removeSelf();
            rider->removeSelf();
        }
}

// A body can go in five ways: by removing it, by removing its object, by destroying the object,
// and by the first two from inside a listener. In none of them may an ended contact be told,
// neither to the zone nor to the piece.
TEST_F(PhysicsTest, GoneBodiesEndNoContactThatAListenerSees) {
    enum class Removal { body, object, objectDestroyed, bodyInListener, objectInListener };
    const std::pair<const char*, Removal> cases[] = {
        {"removeBody", Removal::body},
        {"removeSelf", Removal::object},
        {"last reference dropped", Removal::objectDestroyed},
        {"removeBody in a listener", Removal::bodyInListener},
        {"removeSelf in a listener", Removal::objectInListener},
    };
    for (const auto& [name, removal] : cases) {
        SCOPED_TRACE(name);
        seen.clear();
        world.setGravity(0, 0);
        auto zone = box("zone", 100, 100, 40, 40);
        world.addBody(*zone, sensor);
        watch(*zone);
        // Has no parent, so resetting this pointer destroys the object. On the stage it would live
        // on and the third case would test nothing.
        std::shared_ptr<Rect> inside = Rect::create(nullptr, 100, 100, 20, 20); // held only here
        inside->setMyName("piece");
        world.addBody(*inside, piece);
        watch(*inside);
        const bool inListener = removal == Removal::bodyInListener || removal == Removal::objectInListener;
        if (inListener)
            world.addCollisionListener(*zone, [&, removal](CollisionEvent& event) {
                if (event.phase != CollisionPhase::began) return;
                if (removal == Removal::bodyInListener)
                    world.removeBody(*event.other);
                else
                    event.other->removeSelf();
                // Moving the gone piece out afterwards must not reach a body.
                event.other->setX(400);
            });
        // Lets the contact begin; in the listener cases the removal happens in here too.
        step(2);
        ASSERT_EQ(count("zone", CollisionPhase::began), 1);
        if (!inListener) {
            switch (removal) {
            case Removal::body:
                world.removeBody(*inside);
                break;
            case Removal::object:
                inside->removeSelf();
                break;
            // Reached for objectDestroyed alone, since the listener cases do not enter the switch.
            default:
                inside.reset();
                break;
            }
        }
        // The zone's body is the one left, whichever way the piece went.
        EXPECT_EQ(world.bodyCount(), 1);
        // The pointer is null in the destroyed case.
        if (inside) inside->setX(400); // off the sensor: would end the contact if the body were there
        advance(500);
        EXPECT_EQ(count("zone", CollisionPhase::ended), 0);
        EXPECT_EQ(count("piece", CollisionPhase::ended), 0);
        zone->removeSelf();
        // Removing the zone's object takes its body along and leaves the world empty for the next
        // case.
        EXPECT_EQ(world.bodyCount(), 0);
    }
}

TEST_F(PhysicsTest, ContactsOfAPieceRemovedByAnEarlierListenerInTheSameStepAreDropped) {
    world.setGravity(0, 0);
    auto basket = box("basket", 100, 100, 40, 40);
    auto bounds = box("bounds", 100, 100, 400, 400);
    world.addBody(*basket, sensor);
    world.addBody(*bounds,
                  {.type = BodyType::staticBody, .isSensor = true, .categoryBits = 8, .maskBits = 1});
    int removed = 0;
    // Shared by both sensors. Whichever is told first removes the piece, and the other's contact,
    // though found in the same step, must then be dropped, so the count is 1 in either order.
    auto removeOther = [&](CollisionEvent& event) {
        ++removed;
        event.other->removeSelf();
    };
    world.addCollisionListener(*basket, removeOther);
    // Also covers a second listener on the same object: if the basket comes first, this one is
    // still waiting when the piece goes, and must not be called.
    world.addCollisionListener(*basket, [&](CollisionEvent&) { ++removed; }); // told after the removal
    world.addCollisionListener(*bounds, removeOther);
    auto arriving = box("piece", 100, 100, 20, 20); // touches both in its first step
    world.addBody(*arriving, piece);
    advance(200);
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(arriving->isRemoved());
}

TEST_F(PhysicsTest, RemovingTheListeningSensorInsideItsListenerIsSafe) {
    auto zone = box("zone", 100, 200, 60, 20);
    world.addBody(*zone, sensor);
    std::vector<std::shared_ptr<Rect>> pieces;
    for (int i = 0; i < 3; ++i) {
        // The pieces stand at x 80, 100 and 120 and at the same height, so they fall together and
        // reach the zone, which spans 70 to 130, in one step.
        pieces.push_back(box("piece", 80.0f + 20 * i, 150, 10, 10));
        world.addBody(*pieces.back(), piece);
    }
    // A listener that unsubscribes itself runs on to its end.
    auto once = std::make_shared<int>(0);
    int onceId = 0;
    // The id is captured by reference, because it is known only once this call has returned. No
    // contact can come before that, as no frame has run yet.
    onceId = world.addCollisionListener(*zone, [&, once](CollisionEvent&) {
        world.removeCollisionListener(onceId);
        ++*once;
    });
    int told = 0;
    world.addCollisionListener(*zone, [&](CollisionEvent& event) {
        ++told;
        event.self->removeSelf();
    });
    int toldAfterRemoval = 0;
    // Added after the listener that removes the sensor, so it would hear of a contact if the rest
    // of the list were still served.
    world.addCollisionListener(*zone, [&](CollisionEvent&) { ++toldAfterRemoval; });
    advance(1000);
    EXPECT_EQ(*once, 1);
    EXPECT_EQ(told, 1); // the three pieces arrive in one step; the sensor is gone after the first
    EXPECT_EQ(toldAfterRemoval, 0);
    // The sensor's body is gone and the three pieces keep theirs.
    EXPECT_EQ(world.bodyCount(), 3);
}

// Listeners belong to the object, not to its body, so they go on working when the body is removed
// and made again.
TEST_F(PhysicsTest, BodyAddedAgainMakesNewContactsWithTheSameListeners) {
    world.setGravity(0, 0);
    auto zone = box("zone", 100, 100, 40, 40);
    auto parked = box("piece", 100, 100, 20, 20);
    world.addBody(*zone, sensor);
    world.addBody(*parked, piece);
    watch(*zone);
    watch(*parked);
    step(2);
    world.removeBody(*parked);
    EXPECT_FALSE(world.hasBody(*parked));
    step(2);
    // Uses the same category and mask as before, so the new body touches the zone where it stands
    // and a second contact begins for both sides.
    ASSERT_TRUE(world.addBody(*parked, {.bounce = 0.3f, .categoryBits = 1, .maskBits = 14}));
    EXPECT_TRUE(world.hasBody(*parked));
    step(2);
    EXPECT_EQ(count("zone", CollisionPhase::began), 2);
    EXPECT_EQ(count("piece", CollisionPhase::began), 2);
    // The first contact vanished with the old body and was never told as ended.
    EXPECT_EQ(count("zone", CollisionPhase::ended), 0);

    // A second addBody replaces the body instead of adding one.
    world.addBody(*parked, piece);
    // The zone and the parked piece; a duplicate body would make it 3.
    EXPECT_EQ(world.bodyCount(), 2);
    // A removed object takes no body.
    parked->removeSelf();
    EXPECT_FALSE(world.addBody(*parked, piece));
    EXPECT_EQ(world.bodyCount(), 1);
}

TEST_F(PhysicsTest, TouchJointDragsTheBodyTowardTheTarget) {
    auto dragged = box("piece", 100, 100, 40, 40);
    world.addBody(*dragged, piece);
    // Grabs the body at its centre, so the target is the place where the centre should come to
    // rest.
    const auto joint = world.createTouchJoint(*dragged, 100, 100);
    ASSERT_TRUE(joint);
    world.setTarget(joint, 300, 150);
    advance(500);
    EXPECT_NEAR(dragged->x(), 300, 2);
    EXPECT_NEAR(dragged->y(), 150, 2); // held against gravity

    // A finger moving at 300 units per second: the piece keeps close behind it.
    float fingerX = 300;
    for (int frame = 0; frame < 60; ++frame) {
        // 5 units per frame at 60 frames a second is 300 units per second. The tolerance of 12
        // below allows a lag of a little over two frames.
        fingerX -= 5;
        world.setTarget(joint, fingerX, 150);
        step();
        EXPECT_NEAR(dragged->x(), fingerX, 12) << frame;
    }

    world.removeJoint(joint);
    EXPECT_FALSE(world.hasJoint(joint));
    const float heldY = dragged->y();
    advance(500);
    // Free again, the piece falls about 37 units in half a second, so 20 tells a real fall from a
    // slight sag.
    EXPECT_GT(dragged->y(), heldY + 20);
}

TEST_F(PhysicsTest, TouchJointGoesWithItsBody) {
    auto dragged = box("piece", 100, 100, 40, 40);
    auto fixed = box("surface", 200, 100, 40, 40);
    world.addBody(*dragged, piece);
    world.addBody(*fixed, surface);
    // A static body cannot be dragged and gets no joint; nor does an object without a body, as the
    // next check shows. Both answers convert to false.
    EXPECT_FALSE(world.createTouchJoint(*fixed, 200, 100));
    EXPECT_FALSE(world.createTouchJoint(*box("loose", 0, 0, 5, 5), 0, 0));

    const auto joint = world.createTouchJoint(*dragged, 100, 100);
    world.removeBody(*dragged);
    EXPECT_FALSE(world.hasJoint(joint));
    world.setTarget(joint, 10, 10); // no effect, no crash
    world.removeJoint(joint);
    step(2);

    world.addBody(*dragged, piece);
    const auto second = world.createTouchJoint(*dragged, 100, 100);
    // The new joint must not reuse the old handle, or a caller still holding that one would steer
    // the wrong joint.
    EXPECT_NE(second, joint);
    dragged->removeSelf();
    // Removing the object takes its body, and with the body the joint, as removeBody did above.
    EXPECT_FALSE(world.hasJoint(second));
    step(2);
}

TEST_F(PhysicsTest, PauseHoldsEverythingAndStartResumes) {
    auto falling = box("piece", 100, 50, 20, 20);
    world.addBody(*falling, piece);
    advance(200);
    world.pause();
    EXPECT_FALSE(world.isRunning());
    const float heldY = falling->y();
    const float heldSpeed = world.getLinearVelocity(*falling).y;
    // Changes x speed while paused and keeps the fall speed. It has to be stored without moving
    // anything until the world runs again.
    world.setLinearVelocity(*falling, 50, heldSpeed);
    advance(500);
    EXPECT_FLOAT_EQ(falling->y(), heldY);
    EXPECT_FLOAT_EQ(falling->x(), 100);

    world.start();
    EXPECT_TRUE(world.isRunning());
    advance(100);
    // At the held speed alone the piece would cover heldSpeed * 0.1 in these 100 ms. It must go
    // further, since gravity acts again on top of the kept speed.
    EXPECT_GT(falling->y(), heldY + heldSpeed * 0.1f);
    // The speed set during the pause now applies: 50 * 0.1 = 5 units.
    EXPECT_NEAR(falling->x(), 105, 0.5);
}

TEST_F(PhysicsTest, StopDestroysEveryBodyAndEndsNoContact) {
    world.setGravity(0, 0);
    auto zone = box("zone", 100, 100, 40, 40);
    auto inside = box("piece", 100, 100, 20, 20);
    world.addBody(*zone, sensor);
    world.addBody(*inside, piece);
    watch(*zone);
    const auto joint = world.createTouchJoint(*inside, 100, 100);
    step(2);
    // Takes the bodies and the joint but leaves the objects on the stage with their listeners.
    world.stop();
    EXPECT_FALSE(world.isRunning());
    EXPECT_EQ(world.bodyCount(), 0);
    EXPECT_FALSE(world.hasBody(*zone));
    EXPECT_FALSE(world.hasJoint(joint));
    EXPECT_FALSE(zone->isRemoved());
    // With no body left, nothing puts the object back.
    inside->setX(300); // objects stay and move freely
    EXPECT_FLOAT_EQ(inside->x(), 300);

    // A new game in the same world: new bodies report to the listeners the objects kept.
    world.start();
    world.addBody(*zone, sensor);
    world.addBody(*inside, piece);
    // The body was just made at 300, outside the zone, so this move has to carry it in for the
    // contact to begin.
    inside->setX(100);
    step(2);
    // One begun contact for each game. An ended one between them would mean that stop had reported
    // the contacts it destroyed.
    EXPECT_EQ(seen, (std::vector<Seen>{{"zone", CollisionPhase::began, "piece"},
                                       {"zone", CollisionPhase::began, "piece"}}));
}

TEST_F(PhysicsTest, DebugDrawShowsAnOutlinePerBodyOnTopOfTheStage) {
    auto* top = engine::stage();
    // The stage may already have children, so the counts below are taken relative to this one.
    const std::size_t before = top->numChildren();
    auto falling = box("piece", 100, 50, 20, 30);
    auto zone = box("zone", 300, 200, 40, 40);
    world.addBody(*falling, piece);
    world.addBody(*zone, sensor);

    // An unknown name is refused and leaves the mode as it was, with nothing added to the stage
    // but the two boxes.
    EXPECT_FALSE(world.setDrawMode("wireframe"));
    EXPECT_EQ(world.drawMode(), engine::DrawMode::normal);
    EXPECT_EQ(top->numChildren(), before + 2);

    ASSERT_TRUE(world.setDrawMode("hybrid"));
    ASSERT_EQ(top->numChildren(), before + 3);
    // The outlines live in one group, which must be the last child in order to be drawn on top.
    auto outlines = std::dynamic_pointer_cast<engine::Group>(top->children().back());
    ASSERT_TRUE(outlines);
    // Counts visible children, because hidden ones in the group show no body.
    auto visibleOutlines = [&] {
        std::vector<std::shared_ptr<DisplayObject>> out;
        for (const auto& child : outlines->children())
            if (child->isVisible()) out.push_back(child);
        return out;
    };
    // Holds before a frame has run, so the outlines are made when the mode is set.
    EXPECT_EQ(visibleOutlines().size(), 2u);

    advance(500);
    bool followsThePiece = false;
    // Looks for an outline at the piece's present place with its 20 by 30 size. The piece has
    // fallen for half a second, so one left at the starting place would not match.
    for (const auto& outline : visibleOutlines())
        followsThePiece |= std::fabs(outline->x() - falling->x()) < 0.01f &&
                           std::fabs(outline->y() - falling->y()) < 0.01f && outline->width() == 20 &&
                           outline->height() == 30;
    EXPECT_TRUE(followsThePiece);

    box("later", 0, 0, 5, 5); // something put on the stage later
    // The new box lands above the outlines; the next frame must bring them back to the top.
    step();
    EXPECT_EQ(top->children().back(), outlines);

    world.removeBody(*zone);
    step();
    // The zone object is still on the stage, but without a body it has no outline.
    EXPECT_EQ(visibleOutlines().size(), 1u);

    ASSERT_TRUE(world.setDrawMode("debug")); // outlines over a dark backdrop
    // One outline for the piece plus the backdrop.
    EXPECT_EQ(visibleOutlines().size(), 2u);

    world.setDrawMode(engine::DrawMode::normal);
    // The piece, the zone and the later box remain; the group of outlines is gone.
    EXPECT_EQ(top->numChildren(), before + 3);
    EXPECT_TRUE(outlines->isRemoved());
}
