#pragma once

#include "engine/display.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace engine {

enum class BodyType { staticBody, dynamicBody, kinematicBody };

// How a body is made. Lengths are content units; the world itself works in metres of 30 units.
struct BodyParams {
    BodyType type = BodyType::dynamicBody;
    float density = 1;     // kg per square metre
    float friction = 0.3f; // 0..1
    float bounce = 0.2f;   // restitution, 0..1
    bool isSensor = false; // reports contacts, stops nothing
    // Sensors only: how far the sensor reaches past its box on every side, in content units; 0 is
    // exactly the box. restingContactReach makes a body resting on a solid box of the sensor's size
    // count as touching the sensor for as long as it rests there.
    float sensorReach = 0;
    std::uint16_t categoryBits = 0x0001;
    std::uint16_t maskBits = 0xFFFF;
    // The body's box, centred on the object's picture. Unset: the object's size as shown (its width
    // and height times its scale; a group's children's extent).
    std::optional<float> width, height;
    bool isFixedRotation = false;
    float gravityScale = 1;
    // Dynamic bodies never sleep unless allowed, so that resting ones keep reporting contacts.
    bool isSleepingAllowed = false;

    // The world keeps a resting body a skin's width off the surface under it, and lets it lift a
    // little as it lands; a sensor over that surface must reach this far to keep touching it.
    static constexpr float restingContactReach = 2; // content units
};

enum class CollisionPhase { began, ended };

// One contact between two bodies, told to the listeners of each object with the other one.
struct CollisionEvent {
    CollisionPhase phase = CollisionPhase::began;
    std::shared_ptr<DisplayObject> self;
    std::shared_ptr<DisplayObject> other;
};

using CollisionListener = std::function<void(CollisionEvent&)>;

// "normal": pictures only; "hybrid": every body's outline over the pictures; "debug": outlines only.
enum class DrawMode { normal, hybrid, debug };

// A touch joint; the default handle names none.
struct JointHandle {
    int id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(JointHandle, JointHandle) = default;
};

// A 2D rigid-body world bound to display objects. Positions and sizes are content units (y down,
// rotation in degrees clockwise, as on the display), velocities content units per second; gravity is
// in metres per second squared, 30 content units a metre.
//
// An object and its body move together: after each step the object is placed where its body is (in
// its parent's coordinates), and moving the object itself (setX, a transition, inserting it elsewhere)
// moves the body; moving only its parent group does not.
// Removing the object drops its body. Contacts are collected during a step and told to the listeners
// after it, in the order they happened, so listeners may add and remove bodies and objects freely; a
// body that is gone (removed, its object removed, the world stopped) is in no event told after that,
// so it ends no contact that a listener sees.
class Physics {
public:
    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // The world steps only while running. A new world is paused. pause() keeps every body as it is;
    // stop() also destroys every body and joint (their objects stay, without bodies; no "ended" is
    // told). Bodies may be added in any state; start() runs the world again.
    void start();
    void pause();
    void stop();
    bool isRunning() const;

    // Metres per second squared, y down; (0, 9.8) at first.
    void setGravity(float gx, float gy);
    Point gravity() const;

    // Adds a body to the object, replacing one it has. False (and nothing added) for a removed object.
    bool addBody(DisplayObject& object, const BodyParams& params = {});
    // Takes the body away; the object stays where it is. Nothing for an object without a body.
    void removeBody(DisplayObject& object);
    bool hasBody(const DisplayObject& object) const;
    int bodyCount() const;

    // Content units per second. Nothing (zero) for an object without a body.
    void setLinearVelocity(DisplayObject& object, float vx, float vy);
    Point getLinearVelocity(const DisplayObject& object) const;
    // Newtons at the body's centre of mass, y down.
    void applyForce(DisplayObject& object, float fx, float fy);

    // A joint that pulls the object's point at (x, y) (content) toward a target, which starts there.
    // Its force is a thousand times the body's weight and its spring follows within a few frames.
    // No joint (a false handle) for an object without a dynamic body. The joint goes with its body.
    JointHandle createTouchJoint(DisplayObject& object, float x, float y);
    void setTarget(JointHandle joint, float x, float y);
    void removeJoint(JointHandle joint);
    bool hasJoint(JointHandle joint) const;

    // Contacts of the object's body. Listeners belong to the object: they outlive a removed body (a
    // body added again reports to them) and go with the object when it is removed.
    int addCollisionListener(DisplayObject& object, CollisionListener listener);
    void removeCollisionListener(int id);

    // Outlines are drawn in a group on top of the stage, refreshed every frame while the mode is not
    // normal. The text form takes "normal", "hybrid" or "debug" and ignores anything else (false).
    void setDrawMode(DrawMode mode);
    bool setDrawMode(std::string_view mode);
    DrawMode drawMode() const;

    // Once a frame: one step of 1/60 s when running, objects moved to their bodies, then the
    // contacts of the step told, then the outlines refreshed.
    void update(double nowMs);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The runtime's physics world.
Physics& physics();

} // namespace engine
