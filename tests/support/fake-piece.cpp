/*
 * Builds a test piece from a filled square and a physics body, and uses one table of kind names
 * both for the object's name and for printing a kind in test messages.
 */
#include "support/fake-piece.hpp"

namespace {

const char* tagOf(PieceKind kind) {
    switch (kind) {
    case PieceKind::item:
        return "item";
    case PieceKind::bomb:
        return "bomb";
    case PieceKind::bonusBox:
        return "bonusBox";
    }
    // Reached by a value that no case names.
    return "";
}

} // namespace

namespace testing_support {

std::shared_ptr<FakePiece> FakePiece::create(engine::Group& layer, const Params& params) {
    // The constructor is private, which std::make_shared could not call.
    std::shared_ptr<FakePiece> piece(new FakePiece(params.kind));
    auto face = engine::Rect::create(piece.get(), 0, 0, params.size, params.size);
    face->setFillColor({0.2f, 0.55f, 0.9f, 1});
    piece->setMyName(tagOf(params.kind));
    piece->setPosition(params.x, params.y);
    piece->attachMovementCleanup(*piece);
    layer.insert(piece);
    engine::physics().addBody(*piece, params.body);
    return piece;
}

} // namespace testing_support

void PrintTo(PieceKind kind, std::ostream* out) {
    *out << "PieceKind::" << tagOf(kind);
}
