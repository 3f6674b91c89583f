#include "support/game-test.hpp"

#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "libs/level-select-config.hpp"
#include "scene/play-game-service.hpp"
#include "scene/sfx.hpp"

namespace testing_support {

void GameTest::SetUp() {
    HeadlessTest::SetUp();
    resetGameConfig();
    resetLevelConfig();
    resetLevelSelectConfig();
    sfx::resetSoundTable();
}

void GameTest::TearDown() {
    // The level-select record and the sound table hold engine objects: drop them while the runtime lives.
    resetLevelSelectConfig();
    sfx::resetSoundTable();
    resetLevelConfig();
    resetGameConfig();
    HeadlessTest::TearDown();
}

void GameTest::signIn() {
    gpgs::login([](bool) {});
    step(3);
    ASSERT_TRUE(gpgs::isConnected());
}

} // namespace testing_support
