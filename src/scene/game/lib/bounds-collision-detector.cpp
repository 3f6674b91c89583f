/*
 * Catches items and bombs as they leave the visible screen, takes them out of the game and reports
 * them through the score callback. One sensor covers the screen; the end of a contact with it
 * leads to onSensorCollision, which compares the piece's centre with the stored edges to place a
 * short-lived cross.
 */
#include "scene/game/lib/bounds-collision-detector.hpp"

#include "config/game-config.hpp"
#include "engine/physics.hpp"
#include "engine/timer.hpp"
#include "engine/utility-kit.hpp"
#include "engine/weak-bind.hpp"
#include "scene/game/lib/collision.hpp"

#include <optional>
#include <stdexcept>

std::shared_ptr<BoundsCollisionDetector> BoundsCollisionDetector::create(ScoreCallback scoreCallback) {
    if (!scoreCallback) throw std::invalid_argument("No scoreCallback function listed");
    std::shared_ptr<BoundsCollisionDetector> detector(new BoundsCollisionDetector());
    detector->m_scoreCallback = std::move(scoreCallback);

    const engine::VisibleArea area = engine::display().visibleArea();
    // The visible area need not start at 0, so the right edge is derived: left -40 and width 400
    // give 360. No bottom edge is kept, because an exit there shows no cross.
    detector->m_leftEdge = area.left;
    detector->m_rightEdge = area.left + area.width();
    detector->m_topEdge = area.top;

    const auto& display = engine::display();
    detector->m_sensor = engine::Rect::create(detector.get(), display.contentWidth() / 2,
                                              display.contentHeight() / 2, area.width(), area.height());
    detector->m_sensor->setFillColor(engine::colors::transparent);
    engine::physics().addBody(*detector->m_sensor, {.type = engine::BodyType::staticBody,
                                                    .isSensor = true,
                                                    .categoryBits = collision::screenBounds,
                                                    .maskBits = collision::fieldMask});

    if (!gameConfig().debugSettings.endlessMode) {
        engine::physics().addCollisionListener(
            *detector->m_sensor, engine::weakBind(detector, &BoundsCollisionDetector::onSensorCollision));
    }
    return detector;
}

void BoundsCollisionDetector::onSensorCollision(engine::CollisionEvent& event) {
    if (event.phase != engine::CollisionPhase::ended || !event.other) return;
    // This copy of the pointer keeps the piece alive through the callback and its own removal. An
    // empty kind below equals neither item nor bomb, so such an object is left alone.
    const std::shared_ptr<engine::DisplayObject> piece = event.other;
    const std::optional<PieceKind> kind = pieceKindOf(*piece);

    if (kind == PieceKind::item) {
        // A piece's x and y are relative to its parent, while the stored edges are content
        // coordinates; comparing them unconverted would go wrong in a shifted group.
        const engine::Point centre = piece->parent() ? piece->parent()->localToContent(piece->x(), piece->y())
                                                     : engine::Point{piece->x(), piece->y()};
        // The sides are tested before the top, so a piece leaving at a corner gets the side cross.
        // With the left edge at 0 and a centre at x -20, the cross appears at x 40, back inside
        // the screen.
        if (centre.x < m_leftEdge) {
            showRedCross(centre.x + redCrossInset, centre.y);
        } else if (centre.x > m_rightEdge) {
            showRedCross(centre.x - redCrossInset, centre.y);
        } else if (centre.y < m_topEdge) {
            showRedCross(centre.x, centre.y + redCrossInset);
        }
        m_scoreCallback(PieceKind::item);
        piece->removeSelf();
    } else if (kind == PieceKind::bomb) {
        piece->removeSelf();
        m_scoreCallback(PieceKind::bomb);
    }
}

void BoundsCollisionDetector::showRedCross(float x, float y) {
    // The cross is a child of this group, so the content point is converted to keep it in place
    // wherever the group was inserted.
    const engine::Point local = contentToLocal(x, y);
    auto cross = engine::Image::create(this, "scene/game/img/red_cross.png", redCrossSize, redCrossSize);
    cross->setPosition(local.x, local.y);
    engine::timers().performWithDelay(redCrossTime,
                                      engine::weakBind(cross, &engine::DisplayObject::removeSelf));
}
