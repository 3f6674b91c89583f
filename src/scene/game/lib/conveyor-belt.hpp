#pragma once

#include "engine/display.hpp"
#include "engine/physics.hpp"

#include <functional>
#include <memory>

// Every field is required; nothing is checked.
struct ConveyorBeltParams {
    float width = 0, height = 0;        // size of the belt picture, content units
    float positionX = 0, positionY = 0; // centre of the belt picture, in the layer that receives the belt
    float sensorHeight = 0;             // height of the surface and of the sensor over it
    float beltEndOffsetX = 0;           // accepted and not used
};

// The belt: a group holding, bottom to top, the belt picture, a transparent solid surface on which
// pieces rest (static, collision::beltAndBasket) and a transparent sensor of the same size at the same place
// (static sensor, collision::beltAndBasket, reaching past its box so that a resting piece keeps touching
// it), both sensorHeight high, as wide as the picture and centred 35 units above the picture's centre.
// A passenger (any piece: an item, a bomb or a bonus box) whose contact with the sensor begins gets
// startMovement with a push that sets its velocity to (speed, 0) at every call; when the contact ends it gets
// stopMovement. The caller inserts the belt into a layer.
class ConveyorBelt final : public engine::Group {
public:
    static constexpr double baseSpeed = 50; // units per second, the speed of every new belt
    static constexpr double topSpeed = 125; // read only by reachedMaxSpeed

    static std::shared_ptr<ConveyorBelt> create(const ConveyorBeltParams& params);

    // Units per second, read by every push at every call, so a change reaches riding pieces at once.
    double getSpeed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; }
    // The speed becomes speed + speed * percent / 100 (compounding, unbounded), with the lines
    // "Modify speed by <percent> percentage" and "Modified speed: <speed>".
    void modifySpeed(double percent);
    bool reachedMaxSpeed() const { return m_speed >= topSpeed; }
    void resetSpeed() { m_speed = baseSpeed; }
    // The game's pause leaves the pieces' movement timers running: both do nothing.
    void pause() {}
    void resume() {}

    const std::shared_ptr<engine::Image>& picture() const { return m_picture; }
    const std::shared_ptr<engine::Rect>& surface() const { return m_surface; }
    const std::shared_ptr<engine::Rect>& sensor() const { return m_sensor; }

private:
    ConveyorBelt() = default;
    void onSensorCollision(engine::CollisionEvent& event);
    // The movement callback for one passenger: while the passenger exists and has a body, its
    // velocity becomes (the belt's current speed, 0).
    std::function<void()> pushObject(const std::shared_ptr<engine::DisplayObject>& passenger);

    double m_speed = baseSpeed;
    std::shared_ptr<engine::Image> m_picture;
    std::shared_ptr<engine::Rect> m_surface;
    std::shared_ptr<engine::Rect> m_sensor;
};
