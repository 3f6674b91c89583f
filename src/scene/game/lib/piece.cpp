/*
 * Gives belt pieces a repeating movement timer and an optional touch drag. Once the timer is made,
 * starting and stopping only resume or pause it, and a clean-up on the display object cancels it.
 * A drag runs from began, which takes the focus and makes a joint, through moved, which retargets
 * that joint, to letGo, which undoes both; m_isFocus links the three. The free functions at the
 * end find the Piece side of a display object and fit pictures into boxes.
 */
#include "scene/game/lib/piece.hpp"

#include "config/game-config.hpp"
#include "engine/input.hpp"

#include <stdexcept>
#include <utility>

void Piece::startMovement(MovementCallback callback) {
    // Checked before the resume below, so an empty callback throws even when the timer exists and
    // the callback would go unused.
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

void Piece::attachDrag(engine::DisplayObject& owner, std::function<void()> frenzyTouch) {
    m_frenzyTouch = std::move(frenzyTouch);
    std::weak_ptr<engine::DisplayObject> self = owner.shared_from_this();
    // The listener lives in owner, which is this piece: while self locks, this is alive.
    owner.addTouchListener([this, self](engine::TouchEvent& event) {
        auto alive = self.lock();
        return alive && onDragTouch(alive, event);
    });
}

bool Piece::onDragTouch(const std::shared_ptr<engine::DisplayObject>& owner,
                        const engine::TouchEvent& event) {
    auto& physics = engine::physics();
    switch (event.phase) {
    case engine::TouchPhase::began: {
        // Only the beginning of a touch asks about the frenzy: a drag already under way when the
        // frenzy starts still follows the finger and lets go as usual.
        if (gameConfig().isFrenzyActive.value_or(false)) {
            m_frenzyTouch();
            return false;
        }
        engine::input().setFocus(owner, event.id);
        m_isFocus = true;
        const engine::Point centre = owner->localToContent(0, 0);
        m_tempJoint = physics.createTouchJoint(*owner, centre.x, centre.y); // none without a body
        break;
    }
    case engine::TouchPhase::moved:
        // A joint that went with the body (an item parked in the scanner) takes no target.
        if (m_isFocus) physics.setTarget(m_tempJoint, event.x, event.y);
        break;
    case engine::TouchPhase::ended:
    case engine::TouchPhase::cancelled:
        if (m_isFocus) letGo(event.id);
        break;
    }
    return true;
}

void Piece::letGo(int touchId) {
    engine::input().clearFocus(touchId);
    m_isFocus = false;
    engine::physics().removeJoint(m_tempJoint);
    m_tempJoint = {};
}

Piece* asPiece(engine::DisplayObject& object) {
    // A cross-cast between two separate bases, resolved at run time; the pointer form yields null
    // where a reference cast would throw.
    return dynamic_cast<Piece*>(&object);
}

std::optional<PieceKind> pieceKindOf(const engine::DisplayObject& object) {
    const auto* piece = dynamic_cast<const Piece*>(&object);
    if (!piece) return std::nullopt;
    return piece->pieceKind();
}

void scaleToFit(engine::DisplayObject& picture, float boxWidth, float boxHeight, bool isEnlargingAllowed) {
    const float width = picture.width(), height = picture.height();
    if (width <= 0 || height <= 0) return;
    // Height decides first, width corrects it: a 100 x 50 picture in a 60 x 60 box gets 60 / 50 =
    // 1.2, would be 120 wide, and so ends at 60 / 100 = 0.6.
    float s = boxHeight / height;
    if (boxWidth < width * s) s = boxWidth / width;
    if (!isEnlargingAllowed && s > 1) return;
    picture.setScale(s, s);
}
