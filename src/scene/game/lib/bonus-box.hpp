#pragma once

#include "engine/display.hpp"
#include "scene/game/lib/piece.hpp"

#include <memory>
#include <optional>
#include <string>

struct BonusBoxParams {
    std::optional<float> x, y;     // required: the centre, in the layer that receives the box
    float width = 64, height = 64; // the picture is shown at exactly this size
    std::string name = "bonusBox";
    int movementTimerInterval = 10; // ms
};

// A surprise box that rides the belt: a group at (x, y) holding its picture centred on its origin,
// with a dynamic body the size of the picture (bounce 0.3, a piece's collision bits). It takes no touch
// of its own; whoever places it adds its tap handler. Removing it cancels its movement timer. The
// caller inserts it into a layer.
class BonusBox final : public engine::Group, public Piece {
public:
    // Throws std::invalid_argument for a missing x or y.
    static std::shared_ptr<BonusBox> create(const BonusBoxParams& params);

    const std::shared_ptr<engine::Image>& picture() const { return m_picture; }

private:
    BonusBox() : Piece(PieceKind::bonusBox) {}

    std::shared_ptr<engine::Image> m_picture;
};
