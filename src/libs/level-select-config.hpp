#pragma once

#include "engine/level-select.hpp"

// The game's level-select grid: its settings, the stored progress behind it and, while the game runs,
// the level being played. The play screen reads currentLevel (0 until the first tile tap, then the
// chosen level from 1); the level end screen raises it for its next button and stores stars and
// unlocks through the same instance.
//
// Built on first use: totalLevels is the length of the level table then, and audioOn a copy of the
// setting `soundOn` then (an unset setting counts as on). Each drawing of the grid replaces audioOn by
// the package's own stored sound flag. Every later call gives the same instance.
engine::LevelSelect& levelSelectConfig();
// Drops the shared instance, so the next levelSelectConfig() builds it anew (tests). The stored
// progress stays.
void resetLevelSelectConfig();
