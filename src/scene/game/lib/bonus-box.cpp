/*
 * Builds the bonus box in one step, as a group with a picture, a physics body and the cleanup of
 * its movement timer, and leaves inserting it and handling taps to the caller.
 */
#include "scene/game/lib/bonus-box.hpp"

#include "engine/physics.hpp"
#include "scene/game/lib/collision.hpp"

#include <stdexcept>

namespace {
constexpr const char* surpriseBoxImage = "scene/game/img/surprise_box.png";
} // namespace

std::shared_ptr<BonusBox> BonusBox::create(const BonusBoxParams& params) {
    // A position of 0 is accepted, since the test asks whether a coordinate was given and not for
    // its value.
    if (!params.x || !params.y) throw std::invalid_argument("No bonus box position (x, y) listed");

    std::shared_ptr<BonusBox> box(new BonusBox());
    box->setMovementTimerInterval(params.movementTimerInterval);
    box->setPosition(*params.x, *params.y);
    // The image is created at the requested size, so the body below can use the same width and
    // height without any scale.
    box->m_picture = engine::Image::create(box.get(), surpriseBoxImage, params.width, params.height);
    box->setMyName(params.name);
    engine::physics().addBody(*box, {.type = engine::BodyType::dynamicBody,
                                     .density = 1,
                                     .friction = 0.3f,
                                     .bounce = 0.3f,
                                     .categoryBits = collision::piece,
                                     .maskBits = collision::pieceMask,
                                     .width = params.width,
                                     .height = params.height});
    box->attachMovementCleanup(*box);
    return box;
}
