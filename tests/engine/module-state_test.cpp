/*
 * Checks that state objects, one for each type, are built on first use, kept while the runtime
 * lasts and dropped before the stage's objects are cleaned up.
 */
#include "engine/module-state.hpp"

#include "engine/display.hpp"
#include "support/headless.hpp"

#include <string>
#include <vector>

using testing_support::HeadlessTest;

namespace {

struct Counter {
    int value = 0;
};

struct Other {
    int value = 7;
};

std::vector<std::string> endings;

struct Witness {
    ~Witness() { endings.push_back("state"); }
};

} // namespace

class ModuleStateTest : public HeadlessTest {
protected:
    void restartRuntime() {
        // Runs the fixture's hooks by hand: the old runtime ends here and a new one starts, which
        // the test framework's own TearDown call ends later.
        TearDown();
        SetUp();
    }
};

TEST_F(ModuleStateTest, EachKindIsBuiltOnFirstUseAndKeptForTheRuntime) {
    EXPECT_EQ(engine::moduleState<Counter>().value, 0);
    engine::moduleState<Counter>().value = 3;
    EXPECT_EQ(engine::moduleState<Counter>().value, 3);
    EXPECT_EQ(engine::moduleState<Other>().value, 7) << "another kind has its own state";
}

TEST_F(ModuleStateTest, ANewRuntimeStartsFromFreshState) {
    engine::moduleState<Counter>().value = 5;
    restartRuntime();
    EXPECT_EQ(engine::moduleState<Counter>().value, 0);
}

TEST_F(ModuleStateTest, StateIsDroppedWithItsRuntimeBeforeTheStageIsCleanedUp) {
    // A state may hold handles of display objects: they must still be there when it goes.
    endings.clear();
    engine::moduleState<Witness>();
    auto onStage = engine::Rect::create(engine::stage(), 10, 10, 4, 4);
    onStage->addCleanup([] { endings.push_back("stage"); });
    // Gives up the local handle, so the rectangle is left to the stage and its cleanup runs when
    // the runtime ends.
    onStage.reset();
    restartRuntime();
    EXPECT_EQ(endings, (std::vector<std::string>{"state", "stage"}));
}
