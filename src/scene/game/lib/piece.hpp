#pragma once

#include "engine/display.hpp"
#include "engine/physics.hpp"
#include "engine/timer.hpp"

#include <functional>
#include <memory>
#include <optional>

// The kinds of piece. A piece tells its kind itself; the belt, the sensors and the rules dispatch on
// it (pieceKindOf), never on the myName tag, which only names the object.
enum class PieceKind { item, bomb, bonusBox };

// What the conveyor belt drives: items, bombs and bonus boxes are display objects that also derive
// from Piece (reach it from a contact's object with asPiece or pieceKindOf).
//
// A piece owns one movement timer. The first startMovement makes it (every movementTimerInterval ms,
// endless, calling the callback given then); later calls resume that same timer and drop their
// callback, so the first callback serves for the piece's whole life. The timer is cancelled when the
// piece is removed (see attachMovementCleanup). Pausing the game does not pause it.
//
// A piece that can be dragged (items and bombs; see attachDrag) follows a touch through a touch joint
// made at its centre and pulled toward the finger. Lifting the finger and a touch that the system
// cancels both let go: the focus and the joint go, and the piece falls or rides on under physics. A
// piece without a dynamic body takes the touch but gets no joint, so it cannot be moved.
class Piece {
public:
    using MovementCallback = std::function<void()>;

    virtual ~Piece() = default;

    PieceKind pieceKind() const { return m_kind; }

    // Throws std::invalid_argument("No callback function listed") for an empty callback.
    void startMovement(MovementCallback callback);
    // Holds the movement timer, keeping the time left; nothing before the first startMovement.
    void stopMovement();

    // Empty until the first startMovement.
    const engine::TimerHandle& movementTimer() const { return m_movementTimer; }
    int movementTimerInterval() const { return m_movementTimerInterval; }

    // True while a touch holds the piece.
    bool isFocus() const { return m_isFocus; }
    // The joint of the drag in progress; empty when none was made.
    engine::JointHandle tempJoint() const { return m_tempJoint; }

protected:
    explicit Piece(PieceKind kind) : m_kind(kind) {}
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // Milliseconds between two calls of the movement callback; takes effect at the first startMovement.
    void setMovementTimerInterval(int ms) { m_movementTimerInterval = ms; }
    // Registers the clean-up that cancels the movement timer. owner must be this piece's own display
    // object (the handler lives in it and so never outlives the piece).
    void attachMovementCleanup(engine::DisplayObject& owner);
    void cancelMovementTimer();

    // Makes the piece draggable by touch. owner must be this piece's own display object, held by a
    // shared_ptr. While the frenzy bonus runs (isFrenzyActive of the game configuration), a touch that
    // begins calls frenzyTouch instead and is left unhandled, so it also reaches what lies beneath;
    // every other touch event on the piece is handled.
    void attachDrag(engine::DisplayObject& owner, std::function<void()> frenzyTouch);

private:
    bool onDragTouch(const std::shared_ptr<engine::DisplayObject>& owner, const engine::TouchEvent& event);
    void letGo(int touchId);

    PieceKind m_kind;
    int m_movementTimerInterval = 10;
    engine::TimerHandle m_movementTimer;
    std::function<void()> m_frenzyTouch;
    bool m_isFocus = false;
    engine::JointHandle m_tempJoint;
};

// The object as a piece; null for an object that is no piece (a sensor, the basket, a picture).
Piece* asPiece(engine::DisplayObject& object);
// Whether the object is a piece, and of which kind: nothing for an object that is no piece.
std::optional<PieceKind> pieceKindOf(const engine::DisplayObject& object);

// Scales picture evenly so that it is as large as fits a boxWidth x boxHeight box (content units),
// its aspect kept: s = boxHeight / height, or boxWidth / width when that is smaller. When enlarging is
// not allowed and s > 1 the picture keeps its own size and scale. A picture of no size (one that did
// not load) is left as it is.
void scaleToFit(engine::DisplayObject& picture, float boxWidth, float boxHeight, bool isEnlargingAllowed);
