#include "support/game-test.hpp"

#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "scene/sfx.hpp"

namespace testing_support {

void GameTest::SetUp() {
    HeadlessTest::SetUp();
    resetGameConfig();
    resetLevelConfig();
    sfx::resetSoundTable();
}

void GameTest::TearDown() {
    sfx::resetSoundTable();
    resetLevelConfig();
    resetGameConfig();
    HeadlessTest::TearDown();
}

} // namespace testing_support
