#pragma once

#include <optional>
#include <string>
#include <vector>

// Game-clock seconds: a completed level earns 3 stars when it ends at most at threeStars, else 2 at
// most at twoStars, else 1.
struct TimesInSec {
    int threeStars = 0;
    int twoStars = 0;
};

struct TutorialRecord {
    std::vector<int> images; // tutorial page numbers, in the order they are shown
    bool shown = false;      // set by the tutorial after the last page, cleared by the play screen
};

struct LevelRecord {
    std::vector<std::string> items; // spawn type names ("basic", "rescan", "barcode", "bomb") in spawn order
    int spawnTime = 0;              // ms between two spawns
    int beltSpeed = 0;              // percent added once to the belt's starting speed
    TimesInSec timesInSec;
    std::optional<TutorialRecord> tutorial;
    bool spawnBonusBoxes = false;
};

// The level table: entry k-1 is level k. Built on first use; the only field that changes at run time is
// the `shown` flag of a tutorial record.
std::vector<LevelRecord>& levelConfig();
// The record of level `number`, counted from 1. Throws std::out_of_range outside 1..levelConfig().size().
LevelRecord& level(int number);
// Builds the table anew on the next use, every `shown` flag false again (tests).
void resetLevelConfig();
