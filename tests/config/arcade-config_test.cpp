/*
 * Pins the numbers of the arcade configuration, so that changing one means changing it here too.
 */
#include "config/arcade-config.hpp"

#include "support/headless.hpp"

using testing_support::HeadlessTest;

using ArcadeConfigTest = HeadlessTest;

TEST_F(ArcadeConfigTest, TuningValues) {
    const ArcadeConfig& config = arcadeConfig();
    EXPECT_EQ(config.difficultyLevels, 10);
    EXPECT_EQ(config.startSpawnTime, 3000);
    EXPECT_EQ(config.minSpawnTime, 1500);
    EXPECT_EQ(config.decreaseSpawnTime, 250);
    EXPECT_EQ(config.difficultyIncreasementTime, 25000);
    EXPECT_EQ(config.speedIncreasmentInPercent, 15);
    // A second call gives the same object, not a copy.
    EXPECT_EQ(&arcadeConfig(), &config);
}
