/*
 * Runs the start-up self-check against the default configuration and against altered ones, and
 * compares the result counts and the console lines. The fixture's run() feeds a suite to a new
 * runner that writes to the engine's console, and consoleLines() reads the text back.
 * Configuration and console are shared state, so the table test resets both before each case. The
 * totals are part of the expectation: a check ends at its failing assertion, which is why one
 * failure can lower the total from 19 to 15.
 */
#include "config/startup-self-check.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "support/game-test.hpp"

#include <functional>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

class StartupSelfCheckTest : public GameTest {
protected:
    // A new runner for each call keeps suites from piling up over the cases. One suite goes in, so
    // the result of interest is at index 0.
    std::vector<engine::SuiteResult> run(const engine::CheckSuite& suite) {
        engine::AssertionRunner runner(engine::console());
        runner.addSuite(suite);
        return runner.run();
    }
};

// The check count in this text is also what the passed and failed numbers below add up to: 5 + 0,
// or 4 + 1.
const std::string header = "Suite config/startup-self-check: 5 checks";

} // namespace

TEST_F(StartupSelfCheckTest, DefaultsPassAllNineteenAssertions) {
    const auto results = run(startupSelfCheck());

    // The second line has one mark per check, a dot for a pass and an F for a failure.
    EXPECT_EQ(consoleLines(),
              (std::vector<std::string>{header, ".....",
                                        "19 assertions; 5 passed, 0 failed, 0 errors, 0 skipped"}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].allPassed());
}

TEST_F(StartupSelfCheckTest, EndlessModeBuildFailsOneCheckAndChangesNothing) {
    gameConfig().debugSettings.endlessMode = true;
    // A copy, since a reference would follow a change made by the checks and the comparison at the
    // end could not notice it.
    const engine::Record settingsBefore = gameConfig().settings;

    const auto results = run(startupSelfCheck());

    // The F stands last because the debug defaults are the fifth check; the four before it still
    // run and pass.
    EXPECT_EQ(consoleLines(), (std::vector<std::string>{
                                  header, "....F", "15 assertions; 4 passed, 1 failed, 0 errors, 0 skipped",
                                  "FAIL debug defaults: debugSettings.endlessMode: expected off, got true"}));
    EXPECT_EQ(results[0].failed, 1);
    EXPECT_TRUE(gameConfig().debugSettings.endlessMode);
    EXPECT_EQ(gameConfig().settings, settingsBefore);
}

TEST_F(StartupSelfCheckTest, EachDeviationFailsItsOwnCheck) {
    struct Case {
        const char* what;
        std::function<void(GameConfig&)> change;
        std::string failure; // empty: every check passes
    };
    // Each case changes a single field, so that no more than one check can fail. The expected
    // message names the check, the field and both values, with strings in quotes, so that an empty
    // string can still be seen.
    const std::vector<Case> cases = {
        {"frenzy flag unset counts as off", [](GameConfig& c) { c.isFrenzyActive.reset(); }, ""},
        {"frenzy flag on", [](GameConfig& c) { c.isFrenzyActive = true; },
         "FAIL frenzy flag: isFrenzyActive: expected off, got true"},
        {"four arcade lives", [](GameConfig& c) { c.maxLifesEndlessMode = 4; },
         "FAIL arcade lives: maxLifesEndlessMode: expected 3, got 4"},
        {"no level lives", [](GameConfig& c) { c.maxLifesLevelMode = 0; },
         "FAIL level lives: maxLifesLevelMode: expected 1, got 0"},
        {"spawn type in another case", [](GameConfig& c) { c.spawnTypes.rescan = "Rescan"; },
         "FAIL spawn types: spawnTypes.rescan: expected \"rescan\", got \"Rescan\""},
        {"last spawn type", [](GameConfig& c) { c.spawnTypes.bomb = ""; },
         "FAIL spawn types: spawnTypes.bomb: expected \"bomb\", got \"\""},
        {"debug line shown", [](GameConfig& c) { c.debugSettings.debugTextVisible = true; },
         "FAIL debug defaults: debugSettings.debugTextVisible: expected off, got true"},
        {"only bombs", [](GameConfig& c) { c.debugSettings.spawnOnlyBombs = true; },
         "FAIL debug defaults: debugSettings.spawnOnlyBombs: expected off, got true"},
        {"tablet forced", [](GameConfig& c) { c.debugSettings.isiPad = true; },
         "FAIL debug defaults: debugSettings.isiPad: expected off, got true"},
        {"test language set", [](GameConfig& c) { c.debugSettings.testLanguage = "de"; },
         "FAIL debug defaults: debugSettings.testLanguage: expected unset, got \"de\""},
        {"test bonus set", [](GameConfig& c) { c.debugSettings.testBonusMode = "frenzy"; },
         "FAIL debug defaults: debugSettings.testBonusMode: expected unset, got \"frenzy\""},
        {"scanner off", [](GameConfig& c) { c.debugSettings.scannerActive = false; },
         "FAIL debug defaults: debugSettings.scannerActive: expected true, got false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the changes would add up: the case of the four arcade lives would still
        // have the frenzy flag on and fail two checks instead of one.
        resetGameConfig();
        rt().console().clear();
        c.change(gameConfig());
        // Copied out of the returned vector, which is gone at the end of this statement.
        const engine::SuiteResult result = run(startupSelfCheck()).at(0);
        if (c.failure.empty()) {
            EXPECT_TRUE(result.allPassed());
            // The full total shows that an unset flag is accepted by its assertion and not
            // skipped.
            EXPECT_EQ(result.assertions, 19);
        } else {
            EXPECT_EQ(result.failed, 1);
            EXPECT_EQ(result.passed, 4);
            // The failure message is the last line written, after the header, the marks and the
            // totals.
            EXPECT_EQ(consoleLines().back(), c.failure);
        }
    }
}

// Start-up makes the suite and runs it at once, but the checks must see the record as it is when they
// run, and a record replaced after the suite was made.
TEST_F(StartupSelfCheckTest, ChecksReadTheRecordWhenTheyRun) {
    // The suite is made before the reset and the change on purpose. One that had copied the limit
    // at this point would compare 1 with 1 and report no failure.
    const engine::CheckSuite suite = startupSelfCheck();
    resetGameConfig();
    gameConfig().maxLifesLevelMode = 2;

    const engine::SuiteResult result = run(suite).at(0);

    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(consoleLines().back(), "FAIL level lives: maxLifesLevelMode: expected 1, got 2");
}
