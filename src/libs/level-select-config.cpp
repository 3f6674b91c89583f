/*
 * Describes the game's level grid and keeps the one engine object made from it. The first
 * levelSelectConfig() call reads the sound setting and the level table, so it builds those records
 * too if they are not there yet. Resetting drops the object, so that the next call reads both
 * again.
 */
#include "libs/level-select-config.hpp"

#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "scene/navigation.hpp"

#include <memory>

namespace {

std::shared_ptr<engine::LevelSelect>& instance() {
    static std::shared_ptr<engine::LevelSelect> shared;
    return shared;
}

engine::LevelSelectRecord gameRecord() {
    // Designated initialisers must follow the order in which LevelSelectRecord declares its
    // fields, so a new entry cannot go just anywhere. Three columns by two rows make six tiles a
    // page, so the 12 levels fill two pages. The single-star offset lists have one entry for each
    // of the three stars; the 3 shifts the middle one alone.
    return {.playScene = navigation::gameScene,
            .imagePrefix = "scene/level-select/img/",
            .audioPrefix = "scene/level-select/sounds/",
            .backgroundImage = "background.jpg",
            .levelSquareImage = "level-layers.png",
            .lockImage = "lock.png",
            .starImage = "staryellow.png",
            .prevImage = "prev-white.png",
            .nextImage = "next-white.png",
            .selectSoundFile = "levelselect.wav",
            .nextPageSoundFile = "changepage.wav",
            .prevPageSoundFile = "changepage.wav",
            .audioOn = settingFlag("soundOn").value_or(true),
            .showLevelNum = true,
            .levelNumFontName = "Open_24_Display_St.ttf",
            .levelNumFontSize = 44,
            .levelNumFontColor = {1, 1, 1, 1},
            .levelNumEmbossedFont = true,
            .levelNumTextXOffset = 0,
            .levelNumTextYOffset = -10,
            .showLevelNumTextWhenLocked = false,
            .showScore = false,
            .totalLevels = static_cast<int>(levelConfig().size()),
            .numCols = 3,
            .numRows = 2,
            .colSpace = 10,
            .rowSpace = 40,
            .gridOffsetX = 0,
            .gridOffsetY = 0,
            .numUnlocked = 1,
            .rememberPage = true,
            .currentPage = 1,
            .currentLevel = 0,
            .swipe = true,
            .minSwipeDistance = 20,
            .maxStars = 3,
            .starOffsetX = 0,
            .starOffsetY = -10,
            .singleStarOffsetX = {0, 0, 0},
            .singleStarOffsetY = {0, 3, 0},
            .showMissingStar = true,
            .nextOffsetX = -5,
            .nextOffsetY = 0,
            .prevOffsetX = 5,
            .prevOffsetY = 0,
            .lockOffsetX = 0,
            .lockOffsetY = -5,
            .sboardEffect = engine::SceneEffect::crossFade,
            .sboardTime = 700,
            .slideTime = 300,
            .dataFile = "quillberyLevelSelect.json"};
}

} // namespace

engine::LevelSelect& levelSelectConfig() {
    auto& shared = instance();
    if (!shared) shared = engine::LevelSelect::create(gameRecord());
    return *shared;
}

// Drops only this holder's share; a reference from levelSelectConfig() stays valid only if
// something else still owns the object.
void resetLevelSelectConfig() {
    instance().reset();
}
