/*
 * Carries pieces along by setting their velocity instead of moving the belt itself. A solid strip
 * holds them up, and a sensor strip at the same place tells when a piece arrives or leaves. On
 * arrival the piece is handed a push function that reads the belt's speed each time it runs; on
 * leaving, its movement is stopped.
 */
#include "scene/game/lib/conveyor-belt.hpp"

#include "engine/console.hpp"
#include "engine/physics.hpp"
#include "engine/utility-kit.hpp"
#include "engine/weak-bind.hpp"
#include "scene/game/lib/collision.hpp"
#include "scene/game/lib/piece.hpp"

namespace {

constexpr float surfaceOffsetY = 35; // the surface's centre above the picture's centre

} // namespace

std::shared_ptr<ConveyorBelt> ConveyorBelt::create(const ConveyorBeltParams& params) {
    std::shared_ptr<ConveyorBelt> belt(new ConveyorBelt());
    belt->m_picture =
        engine::Image::create(belt.get(), "scene/game/img/conveyor_belt.png", params.width, params.height);
    belt->m_picture->setPosition(params.positionX, params.positionY);

    const float surfaceY = params.positionY - surfaceOffsetY;
    // Both strips come from one lambda so that their place and size cannot drift apart. They
    // differ only in the sensor flag and the reach; y grows downward, so a picture centre at 400
    // puts them at 365.
    auto makeStrip = [&](bool isSensor) {
        auto strip =
            engine::Rect::create(belt.get(), params.positionX, surfaceY, params.width, params.sensorHeight);
        strip->setFillColor(engine::colors::transparent);
        // The sensor reaches past the surface, so that a piece resting on it keeps touching the sensor.
        engine::physics().addBody(*strip,
                                  {.type = engine::BodyType::staticBody,
                                   .isSensor = isSensor,
                                   .sensorReach = isSensor ? engine::BodyParams::restingContactReach : 0,
                                   .categoryBits = collision::beltAndBasket,
                                   .maskBits = collision::fieldMask});
        return strip;
    };
    belt->m_surface = makeStrip(false);
    belt->m_sensor = makeStrip(true);

    engine::physics().addCollisionListener(*belt->m_sensor,
                                           engine::weakBind(belt, &ConveyorBelt::onSensorCollision));
    return belt;
}

void ConveyorBelt::modifySpeed(double percent) {
    engine::print("Modify speed by ", percent, " percentage");
    // The percentage applies to the current speed, so opposite changes do not cancel out: 50
    // raised by 10 is 55, and lowered by 10 is then 49.5. At -100 the speed becomes 0, and no
    // later percentage can raise it again; setSpeed or resetSpeed can.
    m_speed += m_speed * percent / 100;
    engine::print("Modified speed: ", m_speed);
}

void ConveyorBelt::onSensorCollision(engine::CollisionEvent& event) {
    // Every piece rides the belt, and nothing else does.
    Piece* passenger = event.other ? asPiece(*event.other) : nullptr;
    if (!passenger) return;
    Piece& piece = *passenger;
    if (event.phase == engine::CollisionPhase::began) {
        piece.startMovement(pushObject(event.other));
    } else {
        piece.stopMovement();
    }
}

std::function<void()> ConveyorBelt::pushObject(const std::shared_ptr<engine::DisplayObject>& passenger) {
    // Both pointers are weak, so a stored push keeps neither the belt nor the piece alive.
    std::weak_ptr<ConveyorBelt> belt = std::static_pointer_cast<ConveyorBelt>(shared_from_this());
    std::weak_ptr<engine::DisplayObject> target = passenger;
    return [belt, target] {
        auto object = target.lock();
        auto self = belt.lock();
        // A piece can lose its body or be removed between two calls, so this is tested at every
        // push and the call then does nothing.
        if (!object || !self || object->isRemoved() || !engine::physics().hasBody(*object)) return;
        engine::physics().setLinearVelocity(*object, static_cast<float>(self->m_speed), 0);
    };
}
