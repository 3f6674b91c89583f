/*
 * Pins the settings that the game hands to the level selection package, and the lifetime of the
 * record that holds them. The record is built on first use from the level table and the game
 * settings, then shared by all callers until it is reset. Later changes to those sources therefore
 * show only after a reset and a new first use. Stars and unlocked levels outlast a reset through
 * the store, but have to be loaded back.
 */
#include "libs/level-select-config.hpp"

#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/record-store.hpp"
#include "support/game-test.hpp"

#include <cmath>

using testing_support::GameTest;

using LevelSelectConfigTest = GameTest;

TEST_F(LevelSelectConfigTest, HoldsTheGamesPicturesSoundsAndTextSettings) {
    const engine::LevelSelect& config = levelSelectConfig();
    // The field name goes into the failure message, since the loop below checks all rows in the
    // same place.
    struct Case {
        const char* field;
        std::string value, expected;
    };
    const Case texts[] = {
        {"playScene", config.playScene, "scene/game/game"},
        {"imagePrefix", config.imagePrefix, "scene/level-select/img/"},
        {"audioPrefix", config.audioPrefix, "scene/level-select/sounds/"},
        {"backgroundImage", config.backgroundImage, "background.jpg"},
        {"levelSquareImage", config.levelSquareImage, "level-layers.png"},
        {"lockImage", config.lockImage, "lock.png"},
        {"starImage", config.starImage, "staryellow.png"},
        {"prevImage", config.prevImage, "prev-white.png"},
        {"nextImage", config.nextImage, "next-white.png"},
        {"selectSoundFile", config.selectSoundFile, "levelselect.wav"},
        {"nextPageSoundFile", config.nextPageSoundFile, "changepage.wav"},
        {"prevPageSoundFile", config.prevPageSoundFile, "changepage.wav"},
        {"levelNumFontName", config.levelNumFontName, "Open_24_Display_St.ttf"},
    };
    for (const Case& c : texts)
        EXPECT_EQ(c.value, c.expected) << c.field;

    EXPECT_TRUE(config.showLevelNum);
    EXPECT_EQ(config.levelNumFontSize, 44);
    EXPECT_EQ(config.levelNumFontColor, (engine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(config.levelNumEmbossedFont);
    EXPECT_FALSE(config.showLevelNumTextWhenLocked);
    EXPECT_FALSE(config.showScore);
    // The name itself is left open. It only has to be non-empty and acceptable to the store that
    // keeps the progress under it.
    EXPECT_FALSE(config.dataFile.empty());
    EXPECT_TRUE(engine::RecordStore::validName(config.dataFile)) << config.dataFile;
}

TEST_F(LevelSelectConfigTest, LaysOutTwelveLevelsSixToAPageAroundTheCentre) {
    const engine::LevelSelect& config = levelSelectConfig();
    struct Case {
        const char* field;
        double value, expected;
    };
    // Everything is widened to double to fit one table. Exact comparison works because whole
    // numbers this small have exact float and double forms. The page count follows from the grid:
    // 12 levels at 3 * 2 = 6 to a page make 2 pages.
    const Case numbers[] = {
        {"totalLevels", double(config.totalLevels), 12},
        {"numCols", double(config.numCols), 3},
        {"numRows", double(config.numRows), 2},
        {"numPages", double(config.numPages), 2},
        {"colSpace", config.colSpace, 10},
        {"rowSpace", config.rowSpace, 40},
        {"gridOffsetX", config.gridOffsetX, 0},
        {"gridOffsetY", config.gridOffsetY, 0},
        {"levelNumTextXOffset", config.levelNumTextXOffset, 0},
        {"levelNumTextYOffset", config.levelNumTextYOffset, -10},
        {"numUnlocked", double(config.numUnlocked), 1},
        {"currentPage", double(config.currentPage), 1},
        {"currentLevel", double(config.currentLevel), 0},
        {"minSwipeDistance", config.minSwipeDistance, 20},
        {"maxStars", double(config.maxStars), 3},
        {"starOffsetX", config.starOffsetX, 0},
        {"starOffsetY", config.starOffsetY, -10},
        {"nextOffsetX", config.nextOffsetX, -5},
        {"nextOffsetY", config.nextOffsetY, 0},
        {"prevOffsetX", config.prevOffsetX, 5},
        {"prevOffsetY", config.prevOffsetY, 0},
        {"lockOffsetX", config.lockOffsetX, 0},
        {"lockOffsetY", config.lockOffsetY, -5},
        {"sboardTime", config.sboardTime, 700},
        {"slideTime", config.slideTime, 300},
    };
    for (const Case& c : numbers)
        EXPECT_EQ(c.value, c.expected) << c.field;

    // One entry for each of the three stars of maxStars; only the middle one is shifted, by 3.
    EXPECT_EQ(config.singleStarOffsetX, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(config.singleStarOffsetY, (std::vector<float>{0, 3, 0}));
    EXPECT_TRUE(config.showMissingStar);
    EXPECT_TRUE(config.rememberPage);
    EXPECT_TRUE(config.swipe);
    EXPECT_EQ(config.sboardEffect, engine::SceneEffect::crossFade);
    // Both lists stay empty in a fresh record, because only loading the progress fills them.
    EXPECT_TRUE(config.levelLocked.empty());
    EXPECT_TRUE(config.starsOnLevel.empty());
}

TEST_F(LevelSelectConfigTest, TakesTheLevelCountFromTheLevelTableWhenFirstUsed) {
    // Leaves 11 of the 12 levels. The reset below is needed to have the record built again from
    // the shorter table.
    levelConfig().pop_back();
    resetLevelSelectConfig();
    EXPECT_EQ(levelSelectConfig().totalLevels, 11);
    // 11 levels at 6 to a page still need a second page, so the division rounds up.
    EXPECT_EQ(levelSelectConfig().numPages, 2);
    // Six levels would fit on one page, so a count read again from the table would show up as 6
    // instead of 11.
    levelConfig().resize(6);
    EXPECT_EQ(levelSelectConfig().totalLevels, 11) << "the count is taken once, when the record is built";
}

TEST_F(LevelSelectConfigTest, CopiesTheSoundSettingOnceWhenFirstUsed) {
    struct Case {
        const char* what;
        engine::Record soundOn; // null: unset
        bool audioOn;
    };
    const Case cases[] = {
        {"sound on", true, true},
        {"sound off", false, false},
        {"unset", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old record has to go before the setting changes. The new one is built by the first
        // levelSelectConfig() call below, when the setting is already in place.
        resetLevelSelectConfig();
        // The null row takes the entry out of the settings, which is different from storing false:
        // without an entry the sound is on.
        if (c.soundOn.is_null())
            gameConfig().settings.erase("soundOn");
        else
            gameConfig().settings["soundOn"] = c.soundOn;
        EXPECT_EQ(levelSelectConfig().audioOn, c.audioOn);
        // Turns the setting to the opposite of what was copied, so a record that read it live
        // would fail the next check.
        gameConfig().settings["soundOn"] = !c.audioOn;
        EXPECT_EQ(levelSelectConfig().audioOn, c.audioOn) << "a later switch does not reach the copy";
    }
}

TEST_F(LevelSelectConfigTest, IsOneSharedRecordUntilReset) {
    engine::LevelSelect& first = levelSelectConfig();
    first.currentLevel = 5;
    // Same address, so the level written through the first reference is seen by later callers.
    EXPECT_EQ(&levelSelectConfig(), &first);
    EXPECT_EQ(levelSelectConfig().currentLevel, 5);

    // Progress lives in the package's store, the current level only in memory.
    first.setStars(2, 5);
    // Works from the current level, 5, and therefore opens level 6, which is index 5.
    first.unlockNextLevel();
    resetLevelSelectConfig();
    engine::LevelSelect& next = levelSelectConfig();
    // The 5 set above was only in memory, so the new record starts from 0 again.
    EXPECT_EQ(next.currentLevel, 0);
    next.loadProgress();
    ASSERT_EQ(next.starsOnLevel.size(), 12u);
    EXPECT_EQ(next.starsOnLevel[4], 2);
    EXPECT_FALSE(next.levelLocked[5]);
    // Level 5 itself is still locked: giving it stars does not open it, and only level 1 is open
    // from the start.
    EXPECT_TRUE(next.levelLocked[4]);
}
