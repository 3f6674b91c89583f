#include "scene/game/lib/piece.hpp"

#include <stdexcept>
#include <utility>

void Piece::startMovement(MovementCallback callback) {
    if (!callback) throw std::invalid_argument("No callback function listed");
    if (m_movementTimer.valid()) {
        engine::timers().resume(m_movementTimer);
        return;
    }
    m_movementTimer = engine::timers().performWithDelay(
        m_movementTimerInterval, [callback = std::move(callback)] { callback(); }, 0);
}

void Piece::stopMovement() {
    if (m_movementTimer.valid()) engine::timers().pause(m_movementTimer);
}

void Piece::attachMovementCleanup(engine::DisplayObject& owner) {
    owner.addCleanup([this] { cancelMovementTimer(); });
}

void Piece::cancelMovementTimer() {
    if (m_movementTimer.valid()) engine::timers().cancel(m_movementTimer);
}

void scaleToFit(engine::DisplayObject& picture, float boxWidth, float boxHeight, bool isEnlargingAllowed) {
    const float width = picture.width(), height = picture.height();
    if (width <= 0 || height <= 0) return;
    float s = boxHeight / height;
    if (boxWidth < width * s) s = boxWidth / width;
    if (!isEnlargingAllowed && s > 1) return;
    picture.setScale(s, s);
}
