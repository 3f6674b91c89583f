#pragma once

#include "engine/display.hpp"
#include "engine/physics.hpp"
#include "scene/game/lib/piece.hpp"

#include <functional>
#include <memory>

// An invisible sensor over the whole visible area (static sensor, collision::screenBounds), the visible
// extent read once when built. Edges and centres are content coordinates. When a piece's contact with it
// ends, the piece has left the screen: an item gets a red cross by the edge it crossed (left, right, top;
// none for the bottom) for 100 ms, is reported with PieceKind::item and then removed; a bomb is removed and
// then reported with PieceKind::bomb; anything else (a bonus box) stays and is not reported. Pieces removed
// or stripped of their body on screen end no contact and so are never reported. The group is placed in no
// layer; the caller puts it where it belongs (the top-level stage).
class BoundsCollisionDetector final : public engine::Group {
public:
    // Called with PieceKind::item or PieceKind::bomb.
    using ScoreCallback = std::function<void(PieceKind kind)>;

    static constexpr float redCrossInset = 60; // units from the piece's centre toward the screen
    static constexpr float redCrossSize = 32;
    static constexpr int redCrossTime = 100; // ms

    // Throws std::invalid_argument("No scoreCallback function listed") for an empty callback. With the
    // debug switch endlessMode on at this moment the detector never listens: nothing is reported or
    // removed for its whole life.
    static std::shared_ptr<BoundsCollisionDetector> create(ScoreCallback scoreCallback);

    const std::shared_ptr<engine::Rect>& sensor() const { return m_sensor; }

private:
    BoundsCollisionDetector() = default;
    void onSensorCollision(engine::CollisionEvent& event);
    // The cross centred on (x, y), content coordinates, removed redCrossTime ms later.
    void showRedCross(float x, float y);

    ScoreCallback m_scoreCallback;
    float m_leftEdge = 0, m_rightEdge = 0, m_topEdge = 0;
    std::shared_ptr<engine::Rect> m_sensor;
};
