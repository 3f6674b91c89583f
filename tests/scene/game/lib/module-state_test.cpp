#include "scene/game/lib/item.hpp"
#include "scene/game/lib/scanner.hpp"
#include "support/game-test.hpp"

using testing_support::GameTest;

// What a module of the play screen keeps across its objects lives as long as the runtime, so that a
// new runtime starts from the state a first build expects, whatever the run before left.
class PlayModuleStateTest : public GameTest {
protected:
    void restartRuntime() {
        TearDown();
        SetUp();
    }
};

TEST_F(PlayModuleStateTest, ScannerSwitchAndProduceCodesStartAnewWithEachRuntime) {
    Scanner::setEnabled(false);
    auto item = Item::create({.x = 240, .y = 160, .barcodeSetId = 3, .frenzyCallback = [](Item&) {}});
    ASSERT_EQ(Item::currentBarcodeProducts()[1].barcode, "483");
    item.reset();

    restartRuntime();
    EXPECT_TRUE(Scanner::isScannerEnabled());
    for (const ProductRow& row : Item::currentBarcodeProducts())
        EXPECT_FALSE(row.barcode) << row.image;
}
