#pragma once

#include <cstdint>

// The collision bits of the play field's bodies: a body's category is one bit, its mask the bits of
// the categories it touches. Pieces touch every sensor and surface of the field but never each other;
// everything else touches pieces only.
namespace collision {

enum Bit : std::uint16_t {
    piece = 1, // items, bombs, bonus boxes
    // One bit shared by the belt's surface, the belt's sensor and the basket's sensor: to a piece they
    // are all places it lands on, and each of the three hears only its own contacts.
    beltAndBasket = 2,
    scanZone = 4,
    screenBounds = 8,
};

inline constexpr std::uint16_t pieceMask = beltAndBasket | scanZone | screenBounds;
// The mask of every body that is no piece: the belt, the basket, the scan zone, the screen bounds.
inline constexpr std::uint16_t fieldMask = piece;

} // namespace collision
