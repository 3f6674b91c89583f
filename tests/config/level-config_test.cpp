/*
 * Holds the level list against tables written out by hand, covering item mix, times, belt speed,
 * tutorial images and bonus boxes. Further tests check the rules behind the data: items carry
 * known spawn type names, some later levels repeat an earlier list with a few changes, and level()
 * counts from 1 where levelConfig() counts from 0. The records are shared and can be changed, so
 * the last test sets a flag through one accessor, reads it through the other and clears it with
 * resetLevelConfig().
 */
#include "config/level-config.hpp"

#include "config/game-config.hpp"
#include "support/game-test.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

using LevelConfigTest = GameTest;

long countOf(const LevelRecord& record, const std::string& type) {
    return std::count(record.items.begin(), record.items.end(), type);
}

// Belt speed in units per second once the level's raise is applied to the belt's 50.
double beltUnitsPerSecond(const LevelRecord& record) {
    // beltSpeed is a percentage on top of the base: 80 gives 50 + 40 = 90, and 110 gives 50 + 55 =
    // 105. Dividing by 100.0 keeps the half unit of an odd percentage, so 85 would give 92.5.
    return 50 + 50 * record.beltSpeed / 100.0;
}

} // namespace

TEST_F(LevelConfigTest, ItemCountsAndMixPerLevel) {
    struct Row {
        int level, items, basic, barcode, rescan, bomb;
    };
    // In each row the four type counts add up to items, for level 9 as 13 + 6 + 5 + 5 = 29, so a
    // passing row leaves no room for an item of another type.
    const std::vector<Row> rows = {
        {1, 5, 5, 0, 0, 0},   {2, 7, 6, 1, 0, 0},    {3, 8, 6, 2, 0, 0},     {4, 14, 10, 4, 0, 0},
        {5, 14, 10, 4, 0, 0}, {6, 26, 19, 5, 2, 0},  {7, 26, 18, 4, 2, 2},   {8, 29, 18, 5, 2, 4},
        {9, 29, 13, 6, 5, 5}, {10, 29, 12, 5, 7, 5}, {11, 46, 19, 8, 11, 8}, {12, 46, 19, 8, 11, 8},
    };
    // Checked before the loop, because level() throws for a number past the end, and because an
    // added level without a row would otherwise go unnoticed.
    ASSERT_EQ(levelConfig().size(), rows.size());
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        const LevelRecord& record = level(row.level);
        EXPECT_EQ(record.items.size(), static_cast<std::size_t>(row.items));
        EXPECT_EQ(countOf(record, "basic"), row.basic);
        EXPECT_EQ(countOf(record, "barcode"), row.barcode);
        EXPECT_EQ(countOf(record, "rescan"), row.rescan);
        EXPECT_EQ(countOf(record, "bomb"), row.bomb);
    }
}

TEST_F(LevelConfigTest, TimingStarsTutorialsAndBonusBoxesPerLevel) {
    struct Row {
        int level, spawnTime, beltSpeed;
        double unitsPerSecond;
        int threeStars, twoStars;
        std::vector<int> tutorial; // empty: no tutorial record
        bool spawnBonusBoxes;
    };
    const std::vector<Row> rows = {
        {1, 2000, 80, 90, 10, 15, {1, 2}, false}, {2, 2000, 80, 90, 15, 20, {4}, false},
        {3, 1750, 80, 90, 17, 20, {}, false},     {4, 2000, 80, 90, 29, 35, {}, false},
        {5, 2000, 100, 100, 29, 35, {}, false},   {6, 2000, 80, 90, 53, 57, {3}, true},
        {7, 2000, 80, 90, 53, 57, {5}, true},     {8, 1750, 90, 95, 52, 57, {}, true},
        {9, 1750, 100, 100, 52, 57, {}, true},    {10, 1750, 100, 100, 55, 60, {}, true},
        {11, 1750, 100, 100, 84, 90, {}, true},   {12, 1500, 110, 105, 73, 80, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        const LevelRecord& record = level(row.level);
        EXPECT_EQ(record.spawnTime, row.spawnTime);
        EXPECT_EQ(record.beltSpeed, row.beltSpeed);
        EXPECT_DOUBLE_EQ(beltUnitsPerSecond(record), row.unitsPerSecond);
        EXPECT_EQ(record.timesInSec.threeStars, row.threeStars);
        EXPECT_EQ(record.timesInSec.twoStars, row.twoStars);
        // Equal times would fail as well. Level 3 has the smallest gap, 17 against 20 seconds.
        EXPECT_LT(record.timesInSec.threeStars, record.timesInSec.twoStars);
        if (row.tutorial.empty()) {
            EXPECT_FALSE(record.tutorial.has_value());
        } else {
            // An assertion that ends the test, since the next two lines reach through the
            // optional.
            ASSERT_TRUE(record.tutorial.has_value());
            EXPECT_EQ(record.tutorial->images, row.tutorial);
            EXPECT_FALSE(record.tutorial->shown);
        }
        EXPECT_EQ(record.spawnBonusBoxes, row.spawnBonusBoxes);
    }
}

TEST_F(LevelConfigTest, EveryItemIsOneOfTheFourSpawnTypes) {
    const SpawnTypes& types = gameConfig().spawnTypes;
    // The names come from the configuration and not from literals, so a spawn type renamed there
    // but not in the level lists fails here.
    const std::vector<std::string> known = {types.basic, types.rescan, types.barcode, types.bomb};
    for (const LevelRecord& record : levelConfig()) {
        for (const std::string& item : record.items)
            EXPECT_NE(std::find(known.begin(), known.end(), item), known.end()) << item;
    }
}

// The levels are built from one another; a slip in one letter of a list breaks these.
TEST_F(LevelConfigTest, LevelsDerivedFromEarlierOnes) {
    // The lists in this test are copies: the edits build the expected list and leave the shared
    // records alone.
    std::vector<std::string> five = level(4).items;
    std::swap(five[0], five[2]);
    EXPECT_EQ(level(5).items, five);
    EXPECT_GT(level(5).beltSpeed, level(4).beltSpeed);

    std::vector<std::string> seven = level(6).items;
    // The old values are checked first, so that a change to level 6 is reported at its place and
    // not as a puzzling difference in level 7. The three edits agree with the count table: basic
    // 19 - 2 + 1 = 18, barcode 5 - 1 = 4, bomb 0 + 2 = 2.
    ASSERT_EQ(seven[1], "basic");
    ASSERT_EQ(seven[2], "barcode");
    ASSERT_EQ(seven[20], "basic");
    seven[1] = "bomb";
    seven[2] = "basic";
    seven[20] = "bomb";
    EXPECT_EQ(level(7).items, seven);

    std::vector<std::string> ten = level(9).items;
    // By the count table, the three items overwritten here are one basic, one barcode and one
    // bomb: rescan rises from 5 to 7 while bomb stays at 5.
    ten[0] = "bomb";
    ten[18] = "rescan";
    ten[24] = "rescan";
    EXPECT_EQ(level(10).items, ten);

    std::vector<std::string> eleven = level(10).items;
    // Level 11 is level 10 followed by its own first 17 items, 29 + 17 = 46. The range is read
    // from the record and not from eleven, whose iterators the insertion may invalidate.
    eleven.insert(eleven.end(), level(10).items.begin(), level(10).items.begin() + 17);
    EXPECT_EQ(level(11).items, eleven);

    EXPECT_EQ(level(12).items, level(11).items);
    EXPECT_LT(level(12).spawnTime, level(11).spawnTime);
    EXPECT_GT(level(12).beltSpeed, level(11).beltSpeed);
    EXPECT_LT(level(12).timesInSec.threeStars, level(11).timesInSec.threeStars);
    EXPECT_LT(level(12).timesInSec.twoStars, level(11).timesInSec.twoStars);
}

TEST_F(LevelConfigTest, LevelsAreNumberedFromOne) {
    // Comparing addresses shows that level() gives the record itself and not a copy.
    EXPECT_EQ(&level(1), &levelConfig().front());
    EXPECT_EQ(&level(12), &levelConfig().back());
    for (int outside : {0, -1, 13})
        EXPECT_THROW(level(outside), std::out_of_range) << outside;
}

TEST_F(LevelConfigTest, ShownFlagIsSharedAndResetClearsIt) {
    // Levels 1 and 2 both have a tutorial record, as the table above requires, so reaching through
    // the optional is valid here.
    level(1).tutorial->shown = true;
    EXPECT_TRUE(levelConfig()[0].tutorial->shown);
    EXPECT_FALSE(level(2).tutorial->shown);

    resetLevelConfig();
    // The record is fetched anew after the reset instead of through a reference taken before it.
    EXPECT_FALSE(level(1).tutorial->shown);
}
