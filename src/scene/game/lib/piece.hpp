#pragma once

#include "engine/display.hpp"
#include "engine/timer.hpp"

#include <functional>

// What the conveyor belt drives: items, bombs and bonus boxes are display objects that also derive
// from Piece (reach it from a contact's object with dynamic_cast / std::dynamic_pointer_cast).
//
// A piece owns one movement timer. The first startMovement makes it (every movementTimerInterval ms,
// endless, calling the callback given then); later calls resume that same timer and drop their
// callback, so the first callback serves for the piece's whole life. The timer is cancelled when the
// piece is removed (see attachMovementCleanup). Pausing the game does not pause it.
class Piece {
public:
    using MovementCallback = std::function<void()>;

    virtual ~Piece() = default;

    // Throws std::invalid_argument("No callback function listed") for an empty callback.
    void startMovement(MovementCallback callback);
    // Holds the movement timer, keeping the time left; nothing before the first startMovement.
    void stopMovement();

    // Empty until the first startMovement.
    const engine::TimerHandle& movementTimer() const { return m_movementTimer; }
    int movementTimerInterval() const { return m_movementTimerInterval; }

protected:
    Piece() = default;
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // Milliseconds between two calls of the movement callback; takes effect at the first startMovement.
    void setMovementTimerInterval(int ms) { m_movementTimerInterval = ms; }
    // Registers the clean-up that cancels the movement timer. owner must be this piece's own display
    // object (the handler lives in it and so never outlives the piece).
    void attachMovementCleanup(engine::DisplayObject& owner);
    void cancelMovementTimer();

private:
    int m_movementTimerInterval = 10;
    engine::TimerHandle m_movementTimer;
};

// Scales picture evenly so that it is as large as fits a boxWidth x boxHeight box (content units),
// its aspect kept: s = boxHeight / height, or boxWidth / width when that is smaller. When enlarging is
// not allowed and s > 1 the picture keeps its own size and scale. A picture of no size (one that did
// not load) is left as it is.
void scaleToFit(engine::DisplayObject& picture, float boxWidth, float boxHeight, bool isEnlargingAllowed);
