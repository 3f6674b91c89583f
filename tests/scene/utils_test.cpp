/*
 * Sets a device profile and a debug switch for each row of a table and checks that utils::isiPad
 * is true for iPad models on iOS, and for whatever device once the switch is on.
 */
#include "scene/utils.hpp"

#include "config/game-config.hpp"
#include "engine/device.hpp"
#include "support/game-test.hpp"

#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

using UtilsTest = GameTest;

} // namespace

TEST_F(UtilsTest, TabletLayoutOnlyForiPadsOrTheDebugSwitch) {
    struct Case {
        std::string platform;
        std::string model;
        bool debugSwitch;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"ios", "iPad Air (5th generation)", false, true},
        {"ios", "iPad Pro (12.9-inch)", false, true},
        {"ios", "iPhone 14", false, false},
        {"android", "Galaxy Tab S8", false, false},
        {"android", "iPad", false, false}, // an Android model name is no iPad
        {"linux", "Linux x86_64", false, false},
        {"linux", "Linux x86_64", true, true},
        {"android", "Pixel 7", true, true},
        {"ios", "iPhone 14", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform + " / " + c.model + (c.debugSwitch ? " / switch on" : ""));
        // A new profile for each row, so nothing carries over from the row before.
        engine::DeviceProfile profile;
        profile.platformName = c.platform;
        profile.model = c.model;
        engine::device().setProfile(profile);
        // Also written when false, or a row with the switch on would decide the rows after it.
        gameConfig().debugSettings.isiPad = c.debugSwitch;
        EXPECT_EQ(utils::isiPad(), c.expected);
    }
}
