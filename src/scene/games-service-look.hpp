#pragma once

#include "engine/games-service-screen.hpp"

namespace gpgs {

// How the games service's stand-in draws its leaderboard and achievements screens: the game's wide
// window with the title on its banner, its fonts and its palette.
engine::GamesServiceLook screenLook();

} // namespace gpgs
