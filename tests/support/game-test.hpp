#pragma once

#include "support/headless.hpp"

namespace testing_support {

// A fresh headless runtime with the game's shared records (configuration, level table, sound table)
// built anew from it: each is dropped after the runtime starts and again before it stops, so that no
// test sees another's changes and no sound handle outlives the audio that made it.
class GameTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Signs the player in through the game-services client and steps until it has answered.
    void signIn();
};

} // namespace testing_support
