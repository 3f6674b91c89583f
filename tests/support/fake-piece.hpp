#pragma once

#include "engine/display.hpp"
#include "engine/physics.hpp"
#include "scene/game/lib/piece.hpp"

#include <memory>
#include <ostream>

namespace testing_support {

// A piece as the belt and the field's sensors see it: its kind, a square dynamic body and the movement
// timer of Piece, with no picture, drag, fuse or scan state. It carries the name tag that the game
// gives its kind ("item", "bomb", "bonusBox").
class FakePiece final : public engine::Group, public Piece {
public:
    struct Params {
        PieceKind kind = PieceKind::item;
        float x = 0, y = 0; // the centre, in the layer
        float size = 40;    // side of the square, content units
        // A piece's collision bits unless told.
        engine::BodyParams body{.categoryBits = 1, .maskBits = 14};
    };

    // Inserted into layer, then given its body.
    static std::shared_ptr<FakePiece> create(engine::Group& layer, const Params& params);

private:
    explicit FakePiece(PieceKind kind) : Piece(kind) {}
};

} // namespace testing_support

// Names the kind in test messages.
void PrintTo(PieceKind kind, std::ostream* out);
