/*
 * Checks the item catalogue, the fitting of pictures into a box, and how an Item handles its
 * parameters, row choice, barcode, scans, drags, frenzy touches and movement timer. An item draws
 * its row with a generator seeded by the clock second, so the fixture looks for a second that
 * draws the wanted row, sets the device clock to it and then creates the item. The fixture also
 * points the runtime at a temporary resource tree whose pictures have known sizes. A last suite
 * lays out the whole catalogue in one screenshot.
 */
#include "scene/game/lib/item.hpp"

#include "config/game-config.hpp"
#include "engine/device.hpp"
#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/utility-kit.hpp"
#include "support/game-test.hpp"
#include "support/screenshot.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace {

using testing_support::GameTest;

// Product pictures of known sizes, so that fitting is checked in numbers and not on the shipped art:
// produce pictures are 20 x 40 (tall), plain products 100 x 50 (wide), the cheese 16 x 16 (small).
constexpr int produceWidth = 20, produceHeight = 40;
constexpr int plainWidth = 100, plainHeight = 50;
constexpr int cheeseSide = 16;

// The catalogue's image paths lie several directories deep, so the parents are made first;
// directories that exist already are left as they are.
void writePicture(const std::filesystem::path& file, int width, int height) {
    std::filesystem::create_directories(file.parent_path());
    testing_support::writePicture(file, width, height, {230, 160, 60});
}

// A resource tree of the build's settings files and the test pictures at the catalogue's paths.
const std::filesystem::path& pictureTree() {
    // Both statics last until the program ends, so the tree is filled on the first call and shared
    // by later tests. Filling it again would fail, because copy_file without an overwrite option
    // throws when the target exists.
    static testing_support::TempDir tree;
    static bool written = false;
    if (!written) {
        // The iterator does not descend, so files in subdirectories of the resource directory are
        // left out.
        for (const auto& entry : std::filesystem::directory_iterator(QUILLBERY_TEST_RESOURCES))
            if (entry.is_regular_file())
                std::filesystem::copy_file(entry.path(), tree.path() / entry.path().filename());
        for (const auto& row : Item::barcodeProducts)
            writePicture(tree.path() / row.image, produceWidth, produceHeight);
        for (const auto& row : Item::plainProducts) {
            // The cheese is smaller than the 64 x 64 box used below, so that enlarging gets tested
            // as well as shrinking. It stands in the table twice and is simply written twice with
            // the same size.
            const bool cheese = row.image == "scene/game/img/items/cheese.png";
            writePicture(tree.path() / row.image, cheese ? cheeseSide : plainWidth,
                         cheese ? cheeseSide : plainHeight);
        }
        written = true;
    }
    return tree.path();
}

// The first clock second at which an item's generator draws `row` (from 1) of `rows`.
std::int64_t secondDrawing(int row, int rows) {
    // The search has no upper limit: a row outside 1 to `rows` would keep it running for ever.
    // With 28 rows a hit can be expected after about 28 tries. Each try takes the first number of
    // a fresh generator, so the result holds only while an item seeds from the same second and
    // draws its row first.
    for (std::int64_t second = 1'700'000'000;; ++second) {
        engine::MersenneTwister generator(static_cast<std::uint32_t>(second));
        if (generator.randomInt(1, rows) == row) return second;
    }
}

// Fitting works through the scales, so the size on screen is the object's own size times its
// scale: 100 wide at scale 0.64 shows as 64.
float shownWidth(const engine::DisplayObject& object) {
    return object.width() * object.xScale();
}
float shownHeight(const engine::DisplayObject& object) {
    return object.height() * object.yScale();
}

class ItemTest : public GameTest {
protected:
    // Sends resource lookups to the test tree. Without it the expected sizes, such as those worked
    // out from 20 x 40 produce, would not match the pictures loaded.
    void adjust(engine::RuntimeOptions& options) override { options.resourceDir = pictureTree(); }

    // Valid parameters for an item at (240, 160), which the tests then change field by field. The
    // callback captures the fixture and stores the address of the touched item, so an entry is
    // good for comparing while the test still holds that item.
    ItemParams params(bool isBarcodeItem = false, int scanHits = 1) {
        return {.x = 240,
                .y = 160,
                .barcodeSetId = 1,
                .isBarcodeItem = isBarcodeItem,
                .scanHits = scanHits,
                .frenzyCallback = [this](Item& item) { frenzyTouched.push_back(&item); }};
    }
    // An item of the given catalogue row (from 1), placed on the stage.
    std::shared_ptr<Item> itemOfRow(int row, ItemParams p) {
        // Must equal the lengths of the two catalogue tables, which ItemCatalogue checks. With
        // another count the same second could draw a different row.
        const int rows = p.isBarcodeItem ? 5 : 28;
        // The clock has to be set before create, because the row is drawn there. It stays at this
        // second afterwards, so a further Item::create of the same kind draws the same row.
        engine::device().setCurrentTimeSeconds(secondDrawing(row, rows));
        auto item = Item::create(p);
        engine::stage()->insert(item);
        return item;
    }
    std::vector<Item*> frenzyTouched;
};

// The tables are static data, so the ItemCatalogue tests need no game fixture. Indexes here start
// at 0 while the draw counts rows from 1: the sausage at plainProducts[23] is row 24 in the
// fitting test.
TEST(ItemCatalogue, RowsAndScaleFactorsInOrder) {
    // ASSERT and not EXPECT, because the cases below index up to [4] and [27].
    ASSERT_EQ(Item::barcodeProducts.size(), 5u);
    ASSERT_EQ(Item::plainProducts.size(), 28u);

    struct Case {
        const ProductRow& row;
        const char* image;
        // An empty factor leaves the box as it is. It is compared as empty, so a row that said 1
        // instead would fail.
        std::optional<float> scaleFactor;
    };
    const Case cases[] = {
        {Item::barcodeProducts[0], "scene/game/img/items/barcode/ananas.png", std::nullopt},
        {Item::barcodeProducts[2], "scene/game/img/items/barcode/citrone.png", 0.75f},
        {Item::barcodeProducts[3], "scene/game/img/items/barcode/orange.png", 0.5f},
        {Item::barcodeProducts[4], "scene/game/img/items/barcode/paprika.png", 0.75f},
        {Item::plainProducts[0], "scene/game/img/items/cheese.png", std::nullopt},
        {Item::plainProducts[2], "scene/game/img/items/fish.png", 1.25f},
        {Item::plainProducts[9], "scene/game/img/items/peanut_creme.png", std::nullopt},
        {Item::plainProducts[17], "scene/game/img/items/tobasco.png", std::nullopt},
        {Item::plainProducts[23], "scene/game/img/items/sausage.png", 1.5f},
        {Item::plainProducts[24], "scene/game/img/items/cheese.png", std::nullopt},
        {Item::plainProducts[26], "scene/game/img/items/pampers.png", 1.25f},
        {Item::plainProducts[27], "scene/game/img/items/creme.png", 0.75f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.row.image, c.image);
        EXPECT_EQ(c.row.scaleFactor, c.scaleFactor) << c.image;
    }
}

TEST(ItemCatalogue, CheeseIsTheOnlyPictureListedTwice) {
    // A multiset keeps duplicates, so count gives the number of rows with that picture. The second
    // loop meets the cheese twice and must get 2 both times.
    std::multiset<std::string> images;
    for (const auto& row : Item::plainProducts)
        images.insert(row.image);
    for (const auto& image : images)
        EXPECT_EQ(images.count(image), image == "scene/game/img/items/cheese.png" ? 2u : 1u) << image;
    for (const auto& row : Item::plainProducts)
        EXPECT_FALSE(row.barcode) << row.image;
}

TEST(ItemCatalogue, BarcodeSetsHoldThreeDigitCodesWithLeadingZeros) {
    struct Case {
        // Both count from 1, as the barcodeSetId parameter and the drawn row do; the check
        // subtracts 1 from each to index the table.
        int set, row;
        const char* code;
    };
    const Case cases[] = {{1, 1, "379"}, {1, 4, "130"}, {1, 5, "725"}, {2, 1, "197"}, {2, 2, "043"},
                          {2, 5, "958"}, {3, 1, "270"}, {3, 3, "061"}, {3, 4, "945"}};
    for (const auto& c : cases)
        EXPECT_STREQ(Item::barcodeSets[c.set - 1][c.row - 1], c.code);
    // The codes are text because a number would lose the leading zero: 043 would turn into 43 and
    // fail the length check.
    for (const auto& set : Item::barcodeSets)
        for (const char* code : set) {
            EXPECT_EQ(std::string(code).size(), 3u) << code;
            EXPECT_TRUE(std::all_of(code, code + 3, [](char ch) { return ch >= '0' && ch <= '9'; })) << code;
        }
}

// The scale is the smaller of the two side ratios, used for both axes. For 100 x 50 in 64 x 64 the
// ratios are 0.64 and 1.28, so 0.64 gives 64 x 32. With enlarging off the scale is capped at 1,
// which leaves 32 x 32 alone but still shrinks 200 x 100 by 0.32 to 64 x 32.
TEST_F(ItemTest, ScaleToFitFillsTheBoxKeepingTheAspect) {
    struct Case {
        float width, height, boxWidth, boxHeight;
        bool isEnlargingAllowed;
        float expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {100, 50, 64, 64, true, 64, 32},   // width decides
        {50, 100, 64, 64, true, 32, 64},   // height decides
        {32, 32, 64, 64, true, 64, 64},    // enlarged
        {32, 32, 64, 64, false, 32, 32},   // keeps its own size
        {200, 100, 64, 64, false, 64, 32}, // shrunk even without enlarging
        {100, 50, 64, 32, true, 64, 32},   // both sides touch the box
        {120, 40, 60, 80, false, 60, 20},
    };
    for (const auto& c : cases) {
        auto picture = engine::Rect::create(nullptr, 0, 0, c.width, c.height);
        scaleToFit(*picture, c.boxWidth, c.boxHeight, c.isEnlargingAllowed);
        EXPECT_FLOAT_EQ(shownWidth(*picture), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(shownHeight(*picture), c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(picture->xScale(), picture->yScale());
    }

    // A picture of size 0 has no usable ratio, as the division would be by zero, so its scale has
    // to stay at 1.
    auto unloaded = engine::Rect::create(nullptr, 0, 0, 0, 0);
    scaleToFit(*unloaded, 64, 64, true);
    EXPECT_FLOAT_EQ(unloaded->xScale(), 1);
    EXPECT_FLOAT_EQ(unloaded->yScale(), 1);
}

TEST_F(ItemTest, RequiredParametersAreChecked) {
    struct Case {
        const char* what;
        std::function<void(ItemParams&)> spoil;
    };
    const Case cases[] = {
        {"no x", [](ItemParams& p) { p.x.reset(); }},
        {"no y", [](ItemParams& p) { p.y.reset(); }},
        {"no barcode set", [](ItemParams& p) { p.barcodeSetId.reset(); }},
        {"barcode set 0", [](ItemParams& p) { p.barcodeSetId = 0; }},
        {"barcode set 4", [](ItemParams& p) { p.barcodeSetId = 4; }},
        {"no frenzy callback", [](ItemParams& p) { p.frenzyCallback = nullptr; }},
    };
    for (const auto& c : cases) {
        // Each case starts from valid parameters and breaks one of them, so the exception can be
        // put down to that field. Barcode sets are numbered 1 to 3, which makes 0 and 4 the
        // nearest values outside the range.
        ItemParams p = params();
        c.spoil(p);
        EXPECT_THROW(Item::create(p), std::invalid_argument) << c.what;
    }
    // A refused item must leave no body behind in the physics world, whichever check refused it.
    EXPECT_EQ(engine::physics().bodyCount(), 0);
}

TEST_F(ItemTest, ItemsOfOneSecondDrawTheSameRowAndTheRowDecidesThePicture) {
    // Rows 1 and 28 are the ends of the table, where a draw shifted by one would show.
    for (int row : {1, 5, 24, 28}) {
        auto first = itemOfRow(row, params());
        // Created without touching the clock, so it has the same second, and thus the same seed,
        // as `first`.
        auto second = Item::create(params());
        EXPECT_EQ(first->picture()->path(), Item::plainProducts[static_cast<std::size_t>(row - 1)].image);
        EXPECT_EQ(second->picture()->path(), first->picture()->path());
        EXPECT_EQ(first->myName(), "item");
    }
    for (int row = 1; row <= 5; ++row) {
        auto item = itemOfRow(row, params(true));
        EXPECT_EQ(item->picture()->path(), Item::barcodeProducts[static_cast<std::size_t>(row - 1)].image);
    }
    // The name given here replaces the default "item" checked above.
    auto named =
        Item::create({.x = 1, .y = 2, .barcodeSetId = 1, .name = "other", .frenzyCallback = [](Item&) {}});
    EXPECT_EQ(named->myName(), "other");
    EXPECT_FLOAT_EQ(named->x(), 1);
    EXPECT_FLOAT_EQ(named->y(), 2);
}

// The box is multiplied by the row's factor before the picture is fitted. The orange has 0.5, so
// 64 x 64 becomes 32 x 32 and the 20 x 40 picture is scaled by 0.8 to 16 x 32. In the last case
// 100 x 40 becomes 75 x 30; the ratios are 0.75 and 0.6, and 0.6 turns 100 x 50 into 60 x 30.
TEST_F(ItemTest, PictureIsFittedIntoTheBoxTimesTheRowsScaleFactor) {
    struct Case {
        const char* what;
        bool isBarcodeItem;
        int row;
        float boxWidth, boxHeight;
        float expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"orange, box 32 x 32", true, 4, 64, 64, 16, 32},
        {"ananas, no factor", true, 1, 64, 64, 32, 64},
        {"sausage, box 96 x 96", false, 24, 64, 64, 96, 48},
        {"fish, box 80 x 80", false, 3, 64, 64, 80, 40},
        {"cheese enlarged", false, 1, 64, 64, 64, 64},
        {"cheese round, 0.75 of a wide box", false, 26, 100, 40, 60, 30},
    };
    for (const auto& c : cases) {
        ItemParams p = params(c.isBarcodeItem);
        p.width = c.boxWidth;
        p.height = c.boxHeight;
        auto item = itemOfRow(c.row, p);
        EXPECT_FLOAT_EQ(shownWidth(*item->picture()), c.expectedWidth) << c.what;
        EXPECT_FLOAT_EQ(shownHeight(*item->picture()), c.expectedHeight) << c.what;
        // Scaling must keep the picture centred on the item, so the middle of the bounds is still
        // the (240, 160) from params().
        const auto bounds = item->contentBounds();
        ASSERT_TRUE(bounds) << c.what;
        EXPECT_FLOAT_EQ((bounds->xMin + bounds->xMax) / 2, 240) << c.what;
        EXPECT_FLOAT_EQ((bounds->yMin + bounds->yMax) / 2, 160) << c.what;
    }
}

TEST_F(ItemTest, BarcodeIsTheCodeOfItsRowInTheGamesSetAndIsKeptAtBuild) {
    for (int set = 1; set <= 3; ++set)
        for (int row = 1; row <= 5; ++row) {
            ItemParams p = params(true);
            p.barcodeSetId = set;
            auto item = itemOfRow(row, p);
            ASSERT_TRUE(item->hasBarcode());
            EXPECT_EQ(
                item->getBarcode(),
                Item::barcodeSets[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(row - 1)]);
        }

    // Building an item writes the codes of its barcode set into the shared produce rows. The item
    // built with set 3 puts 483 into row 2, while the bananas from set 2 still answer 043, because
    // an item keeps the code it got when it was built.
    ItemParams p = params(true);
    p.barcodeSetId = 2;
    auto bananas = itemOfRow(2, p);
    EXPECT_EQ(bananas->getBarcode(), "043");
    ItemParams q = params(); // a plain item rewrites the produce rows too
    q.barcodeSetId = 3;
    auto plain = itemOfRow(2, q);
    EXPECT_EQ(Item::currentBarcodeProducts()[1].barcode, "483");
    EXPECT_EQ(bananas->getBarcode(), "043");
    EXPECT_FALSE(plain->hasBarcode());
    EXPECT_FALSE(plain->getBarcode());
}

// setScanned uses up one hit per call and tints the picture green once none is left; further calls
// leave the count at 0. With scanHits 2 the first call leaves 1 hit and no tint, the second leaves
// 0 and turns the item green. The body must be there in each of these states.
TEST_F(ItemTest, ScanHitsDecideWhenTheItemTurnsGreen) {
    const engine::Color untinted{1, 1, 1, 1}, green{0, 1, 0, 1};
    struct Case {
        const char* what;
        int scanHits;
        int setScannedCalls;
        bool scanned;
        int hitsLeft;
    };
    const Case cases[] = {
        {"basic, not yet scanned", 1, 0, false, 1},
        {"basic after one pass", 1, 1, true, 0},
        {"rescan after one pass", 2, 1, false, 1},
        {"rescan after two passes", 2, 2, true, 0},
        // A scanned item stays scanned, however often it is told again.
        {"basic after two passes", 1, 2, true, 0},
        {"rescan after four passes", 2, 4, true, 0},
    };
    for (const auto& c : cases) {
        auto item = Item::create(params(false, c.scanHits));
        for (int i = 0; i < c.setScannedCalls; ++i)
            item->setScanned();
        EXPECT_EQ(item->isScanned(), c.scanned) << c.what;
        EXPECT_EQ(item->picture()->fillColor(), c.scanned ? green : untinted) << c.what;
        EXPECT_EQ(item->scanHitsLeft(), c.hitsLeft) << c.what;
        EXPECT_TRUE(engine::physics().hasBody(*item)) << c.what;
    }

    // forceScanned completes the item at once although two hits were asked for, and a setScanned
    // that comes later must not put it back.
    auto forced = Item::create(params(false, 2));
    forced->forceScanned();
    forced->setScanned();
    EXPECT_TRUE(forced->isScanned()) << "a frenzy scan is not undone";

    auto rescan = Item::create(params(false, 2));
    rescan->forceScanned();
    EXPECT_TRUE(rescan->isScanned());
    EXPECT_EQ(rescan->picture()->fillColor(), green);

    // Starts with 1 hit and gets 2 more, so it takes three passes: after two it is still
    // unscanned.
    auto raised = Item::create(params());
    raised->increaseScanHits(2);
    raised->setScanned();
    raised->setScanned();
    EXPECT_FALSE(raised->isScanned());
    raised->setScanned();
    EXPECT_TRUE(raised->isScanned());
}

TEST_F(ItemTest, AcceptedBarcodeItemGetsABodyThatBouncesHigherThanAnItems) {
    auto& physics = engine::physics();
    auto floor = engine::Rect::create(engine::stage(), 240, 300, 480, 20);
    // With no bounce of its own the floor leaves the rebound to the items.
    physics.addBody(*floor, {.type = engine::BodyType::staticBody, .bounce = 0, .categoryBits = 2});

    auto plain = Item::create({.x = 120, .y = 100, .barcodeSetId = 1, .frenzyCallback = [](Item&) {}});
    auto produce = Item::create(
        {.x = 360, .y = 100, .barcodeSetId = 1, .isBarcodeItem = true, .frenzyCallback = [](Item&) {}});
    engine::stage()->insert(plain);
    engine::stage()->insert(produce);

    physics.removeBody(*produce); // parked in the scanner window
    // The barcode item has no body at this point, so setScanned has to give it a new one. The
    // bounce of that new body is what the loop below measures.
    produce->setScanned();
    ASSERT_TRUE(physics.hasBody(*produce));
    EXPECT_TRUE(produce->isScanned());
    EXPECT_EQ(produce->picture()->fillColor(), (engine::Color{0, 1, 0, 1}));

    auto forced = Item::create(
        {.x = 240, .y = 100, .barcodeSetId = 1, .isBarcodeItem = true, .frenzyCallback = [](Item&) {}});
    physics.removeBody(*forced);
    forced->forceScanned();
    EXPECT_FALSE(physics.hasBody(*forced)) << "forceScanned gives no body";

    physics.start();
    // y grows downwards, so a rebound is a negative velocity and min keeps the fastest upward one.
    // Starting from 0 leaves the falling phase out.
    float plainRebound = 0, produceRebound = 0;
    for (int frame = 0; frame < 120; ++frame) {
        step();
        plainRebound = std::min(plainRebound, physics.getLinearVelocity(*plain).y);
        produceRebound = std::min(produceRebound, physics.getLinearVelocity(*produce).y);
    }
    EXPECT_LT(plainRebound, 0) << "an item bounces a little";
    // Both values are negative, so "less than" means faster upwards. Bounces of 0.3 and 0.1
    // suggest a ratio near 3; asking for more than 2 leaves room for the simulation.
    EXPECT_LT(produceRebound, plainRebound * 2) << "bounce 0.3 against 0.1";
}

// Sets up one static floor per category bit, 60 wide and 90 apart, and drops an item over each.
// Whether it lands or falls through depends on the categories its body collides with: 2, 4 and 8
// must stop it, 1 and 16 must not.
TEST_F(ItemTest, BodyMeetsTheBeltBasketScanZoneAndBoundsButNoOtherPiece) {
    auto& physics = engine::physics();
    physics.start();
    struct Case {
        std::uint16_t category;
        bool stopsTheItem;
    };
    const Case cases[] = {{1, false}, {2, true}, {4, true}, {8, true}, {16, false}};
    std::vector<std::pair<std::shared_ptr<Item>, bool>> drops;
    float x = 40;
    for (const auto& c : cases) {
        auto floor = engine::Rect::create(engine::stage(), x, 300, 60, 20);
        physics.addBody(*floor, {.type = engine::BodyType::staticBody, .categoryBits = c.category});
        auto item = Item::create({.x = x, .y = 100, .barcodeSetId = 1, .frenzyCallback = [](Item&) {}});
        engine::stage()->insert(item);
        drops.emplace_back(item, c.stopsTheItem);
        x += 90;
    }
    step(90);
    // The floor's top edge is at 290, which is 300 less half of 20. An item that landed has its
    // centre above that line, one that fell through has passed it within the 90 frames.
    for (std::size_t i = 0; i < drops.size(); ++i)
        EXPECT_EQ(drops[i].first->y() < 290, drops[i].second) << "floor category " << cases[i].category;
}

// The body is taken away first to show that setScanned builds none for a plain item, unlike for a
// barcode item.
TEST_F(ItemTest, PlainItemKeepsItsBodyWhenScanned) {
    auto item = Item::create(params());
    engine::physics().removeBody(*item);
    item->setScanned();
    EXPECT_FALSE(engine::physics().hasBody(*item));
}

TEST_F(ItemTest, DragPullsTheItemThroughATouchJoint) {
    auto& physics = engine::physics();
    // Without gravity the item rests where it was put until the joint pulls it, so its end
    // position depends on the drag alone.
    physics.setGravity(0, 0);
    physics.start();
    auto item = itemOfRow(1, params());

    pointer(engine::TouchPhase::began, 240, 160);
    EXPECT_TRUE(item->isFocus());
    ASSERT_TRUE(item->tempJoint());
    EXPECT_TRUE(physics.hasJoint(item->tempJoint()));

    pointer(engine::TouchPhase::moved, 300, 120);
    step(60);
    EXPECT_NEAR(item->x(), 300, 2);
    EXPECT_NEAR(item->y(), 120, 2);

    // Kept before the release, so that this very joint can be looked up afterwards and shown to be
    // gone.
    const auto joint = item->tempJoint();
    pointer(engine::TouchPhase::ended, 300, 120);
    EXPECT_FALSE(item->isFocus());
    EXPECT_FALSE(physics.hasJoint(joint));

    // The focus went back: the next touch reaches what lies under it, not the item.
    bool backdropTouched = false;
    auto backdrop = engine::Rect::create(engine::stage(), 40, 40, 40, 40);
    backdrop->addTouchListener([&](engine::TouchEvent&) { return backdropTouched = true; });
    backdrop->toBack();
    // The item now rests near (300, 120), away from this point, so it could get the touch only by
    // still holding the focus.
    pointer(engine::TouchPhase::began, 40, 40);
    EXPECT_TRUE(backdropTouched);
    EXPECT_FALSE(item->isFocus());
}

TEST_F(ItemTest, DragThatStartsOffCentrePullsTheItemsCentreToTheFinger) {
    auto& physics = engine::physics();
    physics.setGravity(0, 0);
    physics.start();
    auto item = itemOfRow(1, params()); // 64 x 64 around (240, 160)

    // Held near its lower right corner: the joint is made at the centre, not under the finger.
    press(265, 185);
    ASSERT_TRUE(item->tempJoint());
    // The press was 25 off the centre on both axes. A joint anchored under the finger would bring
    // the centre to about (295, 175), far outside the tolerance of 2.
    moveTo(320, 200);
    step(60);
    EXPECT_NEAR(item->x(), 320, 2);
    EXPECT_NEAR(item->y(), 200, 2);
    release(320, 200);
}

// A touch joint needs a body, so none is made here. The touch still takes the focus, which means
// the later phases reach the item and must cope with the absent joint: the move changes nothing
// and the end gives the focus back.
TEST_F(ItemTest, ItemWithoutABodyTakesTheFocusButCannotBeMoved) {
    engine::physics().start();
    auto item = itemOfRow(1, params(true));
    engine::physics().removeBody(*item);

    pointer(engine::TouchPhase::began, 240, 160);
    EXPECT_TRUE(item->isFocus());
    EXPECT_FALSE(item->tempJoint());
    pointer(engine::TouchPhase::moved, 100, 100);
    step(10);
    EXPECT_FLOAT_EQ(item->x(), 240);
    EXPECT_FLOAT_EQ(item->y(), 160);
    pointer(engine::TouchPhase::ended, 100, 100);
    EXPECT_FALSE(item->isFocus());
}

TEST_F(ItemTest, FrenzyTouchGoesToTheCallbackAndOnToWhatLiesBeneath) {
    // Set before the touches, since this flag turns a press into a call of the frenzy callback in
    // place of a drag.
    gameConfig().isFrenzyActive = true;
    bool beneathTouched = false;
    // Created before the item and therefore below it at the same spot. Its listener runs only if
    // the item lets the touch pass on.
    auto beneath = engine::Rect::create(engine::stage(), 240, 160, 100, 100);
    beneath->addTouchListener([&](engine::TouchEvent&) { return beneathTouched = true; });
    auto item = itemOfRow(1, params());
    auto parked = itemOfRow(2, [&] {
        ItemParams p = params(true);
        p.x = 400;
        return p;
    }());
    // Without a body the item could not be dragged, yet the frenzy callback must still be called
    // for it.
    engine::physics().removeBody(*parked);

    pointer(engine::TouchPhase::began, 240, 160);
    ASSERT_EQ(frenzyTouched.size(), 1u);
    EXPECT_EQ(frenzyTouched[0], item.get());
    EXPECT_FALSE(item->isFocus());
    EXPECT_FALSE(item->tempJoint());
    EXPECT_TRUE(beneathTouched);
    pointer(engine::TouchPhase::ended, 240, 160);

    pointer(engine::TouchPhase::began, 400, 160);
    ASSERT_EQ(frenzyTouched.size(), 2u);
    EXPECT_EQ(frenzyTouched[1], parked.get());
    EXPECT_FALSE(parked->isFocus());
}

// The first startMovement creates the timer and binds its callback. stopMovement holds that timer,
// and a later start lets it go on with the old callback and drops the new one, which is why
// `second` stays at 0. Removing the item ends the timer.
TEST_F(ItemTest, MovementTimerCallsTheFirstCallbackUntilStoppedOrRemoved) {
    auto item = Item::create(params());
    int first = 0, second = 0;

    // Stopping before a start is allowed, and a refused start must leave the timer handle invalid.
    EXPECT_NO_THROW(item->stopMovement());
    EXPECT_THAT([&] { item->startMovement(nullptr); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("No callback function listed")));
    EXPECT_FALSE(item->movementTimer().valid());

    item->startMovement([&] { ++first; });
    step(6); // a 10 ms timer fires once a frame
    EXPECT_EQ(first, 6);

    item->stopMovement();
    const int held = first;
    step(6);
    EXPECT_EQ(first, held);

    item->startMovement([&] { ++second; });
    step(6);
    EXPECT_EQ(first - held, 6);
    EXPECT_EQ(second, 0);

    item->startMovement([&] { ++second; }); // a running timer just goes on
    step(3);
    EXPECT_EQ(first - held, 9);
    EXPECT_EQ(second, 0);

    item->removeSelf();
    EXPECT_FALSE(item->movementTimer().active());
    const int removedAt = first;
    step(6);
    EXPECT_EQ(first, removedAt);
}

TEST_F(ItemTest, MovementTimerIntervalIsAParameter) {
    ItemParams p = params();
    p.movementTimerInterval = 50;
    auto item = Item::create(p);
    int calls = 0;
    item->startMovement([&] { ++calls; });
    // 500 ms at 50 ms a call gives 10 calls; the slack of 1 covers how the interval falls on the
    // frames.
    advance(500);
    EXPECT_NEAR(calls, 10, 1);

    // An item that was not started has no timer to cancel, and removal must manage without one.
    auto never = Item::create(params());
    never->removeSelf();
    EXPECT_FALSE(never->movementTimer().valid());
}

} // namespace

namespace {

// The shipped product pictures, for a person to look at; nothing here depends on their pixels.
class ItemPictureTest : public testing_support::GameTest {};

TEST_F(ItemPictureTest, ScreenshotOfTheCatalogue) {
    auto backdrop = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    backdrop->setFillColor({0.93f, 0.9f, 0.84f, 1});
    const auto noFrenzy = [](Item&) {};
    int column = 0, line = 0;
    // Fills a grid of 9 columns from left to right. The counters are captured by reference, so the
    // produce goes on where the plain items ended: 28 plain items fill three lines and one place
    // of the fourth, and the five produce items follow there.
    const auto place = [&](bool isBarcodeItem, int rows) {
        for (int row = 1; row <= rows; ++row) {
            engine::device().setCurrentTimeSeconds(secondDrawing(row, rows));
            auto item = Item::create({.x = 27.0f + 53 * static_cast<float>(column),
                                      .y = 40.0f + 78 * static_cast<float>(line),
                                      .barcodeSetId = 1,
                                      .isBarcodeItem = isBarcodeItem,
                                      .width = 48,
                                      .height = 48,
                                      .frenzyCallback = noFrenzy});
            // Some items are shown scanned, so that the green tint can be judged on different
            // pictures too.
            if (row % 3 == 0) item->forceScanned();
            engine::stage()->insert(item);
            if (++column == 9) column = 0, ++line;
        }
    };
    place(false, 28);
    place(true, 5);
    step();
    engine::renderer().screenshot(testing_support::outputDir() / "item.png");
    EXPECT_TRUE(std::filesystem::exists(testing_support::outputDir() / "item.png"));
}

} // namespace
