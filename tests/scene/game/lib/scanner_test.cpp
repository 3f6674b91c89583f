/*
 * Checks a scanner by moving items and other pieces into its scan zone and watching what it shows,
 * plays and reports. The fixture switches gravity off, so a piece stays where it is put, and
 * collects the items handed to the two callbacks in two lists. Contacts are told after a physics
 * step and some reactions come a further millisecond later, so the tests count frames between an
 * entry and its effects. The on/off switch is static and shared between scanners, and a test that
 * finds it off must turn it on again before expecting a scan. Later tests follow the laser sweeps
 * over time, through pause, resume and removal.
 */
#include "scene/game/lib/scanner.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/transition.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/sfx.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

constexpr float posX = 115, posY = 120;
// The window is 168 by 90, centred 2.5 left of posX and 7 below posY: 28.5 to 196.5 across and 82
// to 172 down.
constexpr float windowLeft = posX - 86.5f, windowRight = posX + 81.5f;
constexpr float windowTop = posY - 38, windowBottom = posY + 52;
// Far from the scan zone: where pieces wait before and after a pass.
constexpr float awayX = 400, awayY = 280;
// Compared with whole console lines, so it must match the printed text exactly.
const std::string disabledLine = "Scanner disabled --> Ignore collision";

class ScannerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::physics().setGravity(0, 0); // pieces stay where a test puts them
        engine::physics().start();
        sfx::init(); // channels as the game sets them up: effects play on 4 to 32
        // The sounds that play on the free channels, told apart by how long they last.
        m_soundHook = rt().addSystemHook([this](double now) { watchChannels(now); });
    }
    // The hook's lambda holds this fixture, so it is taken off while the runtime is still up.
    void TearDown() override {
        rt().removeSystemHook(m_soundHook);
        GameTest::TearDown();
    }

    // The callbacks only note raw pointers; the tests keep the items alive through their own
    // shared pointers. Several scanners made in one test write to the same lists.
    std::shared_ptr<Scanner> make(float x = posX) {
        auto scanner =
            Scanner::create({.posX = x,
                             .posY = posY,
                             .scannerImageWidth = 200,
                             .scannerImageHeight = 200,
                             .barcodeObjectScannedCallback = [this](Item& item) { parked.push_back(&item); },
                             .normalItemScannedCallback = [this](Item& item) { scanned.push_back(&item); }});
        engine::stage()->insert(scanner);
        return scanner;
    }
    // Starts away from the zone, so that entering it is a fresh contact. With scanHits 2 the first
    // entry only asks for another scan.
    std::shared_ptr<Item> makeItem(bool isBarcodeItem = false, int scanHits = 1) {
        auto item = Item::create({.x = awayX,
                                  .y = awayY,
                                  .barcodeSetId = 1,
                                  .isBarcodeItem = isBarcodeItem,
                                  .scanHits = scanHits,
                                  .frenzyCallback = [](Item&) {}});
        engine::stage()->insert(item);
        return item;
    }
    // A piece that is no item: a box with a piece's body and the given name tag.
    std::shared_ptr<engine::Group> makePiece(const std::string& name) {
        auto piece = engine::Group::create(engine::stage());
        engine::Rect::create(piece.get(), 0, 0, 30, 30);
        piece->setPosition(awayX, awayY);
        piece->setMyName(name);
        engine::physics().addBody(*piece, {.categoryBits = 1, .maskBits = 14});
        return piece;
    }
    // Into the zone where it is now, for one frame (contacts are told after the step).
    void enter(engine::DisplayObject& piece, const Scanner& scanner) {
        // Reads the zone's present position, since a completed plain scan shifts it sideways from
        // home.
        piece.setPosition(scanner.scanZone()->x(), scanner.scanZone()->y());
        step();
    }
    void leave(engine::DisplayObject& piece) {
        piece.setPosition(awayX, awayY);
        step();
    }
    // Frames at 60 a second until a timer of this length has run out: 50 ms gives 3, 200 ms gives
    // 12, 500 ms gives 30. The tiny subtraction stops a rounding error just above a whole number
    // from adding a frame.
    static int framesOf(double ms) { return static_cast<int>(std::ceil(ms * 60 / 1000 - 1e-9)); }
    // Counts all lines since the console was last cleared, not just those of the latest pass.
    long disabledLines() { return std::count(consoleLines().begin(), consoleLines().end(), disabledLine); }

    // Names of the sounds that have played to their end on the free channels, in order of their start.
    std::vector<std::string> soundsPlayed() {
        // Moves time on, so timers run too; checks that depend on exact frames have to come before
        // this call.
        advance(400); // lets the last ones end
        return m_sounds;
    }

    std::vector<Item*> parked, scanned;

private:
    // Runs as a system hook and turns channel activity into names. A channel first seen busy gets
    // a start time; once it is seen idle, the time between is compared with both effects'
    // durations and the nearer one is recorded.
    void watchChannels(double now) {
        for (int channel = 4; channel <= engine::Audio::channelCount; ++channel) {
            const bool active = engine::audio().isChannelActive(channel);
            auto& started = m_startedAt[static_cast<std::size_t>(channel)];
            if (active && started < 0) started = now;
            if (!active && started >= 0) {
                const double length = now - started;
                const double scan = sfx::soundTable().scanSound.durationMs();
                const double rescan = sfx::soundTable().rescanSound.durationMs();
                m_sounds.push_back(std::fabs(length - scan) < std::fabs(length - rescan) ? "scan" : "rescan");
                // Marks the channel as idle, ready for its next sound.
                started = -1;
            }
        }
    }
    int m_soundHook = 0;
    // Indexed directly by channel number, hence one slot more than there are channels; -1 means
    // nothing is playing there.
    std::vector<double> m_startedAt = std::vector<double>(engine::Audio::channelCount + 1, -1);
    std::vector<std::string> m_sounds;
};

// Child order is drawing order, so the zone and the two pictures must come after the device,
// window and lasers.
TEST_F(ScannerTest, BuildsItsChildrenBottomToTopAroundTheZoneHome) {
    auto scanner = make();
    ASSERT_EQ(scanner->numChildren(), 9u);
    const engine::DisplayObject* expectedOrder[] = {
        scanner->deviceImage().get(),    scanner->window().get(),        scanner->lowerLaserLine().get(),
        scanner->upperLaserLine().get(), scanner->leftLaserLine().get(), scanner->rightLaserLine().get(),
        scanner->scanZone().get(),       scanner->beepImage().get(),     scanner->scanAgainImage().get()};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(scanner->child(i).get(), expectedOrder[i]) << "child " << i;

    const auto& device = *scanner->deviceImage();
    EXPECT_EQ(device.path(), "scene/game/img/scanner_device.png");
    EXPECT_TRUE(device.loaded());
    EXPECT_EQ(device.width(), 200);
    EXPECT_EQ(device.height(), 200);
    EXPECT_EQ(device.x(), posX);
    EXPECT_EQ(device.y(), posY + 50);

    const auto& window = *scanner->window();
    EXPECT_EQ(window.width(), 168);
    EXPECT_EQ(window.height(), 90);
    EXPECT_EQ(window.x(), posX - 2.5f);
    EXPECT_EQ(window.y(), posY + 7);
    EXPECT_EQ(window.fillColor(), engine::colors::black);

    // A line's own position is its first end; the second end shows only in its bounds. The upper
    // line, for example, sits at (28.5, 82) with bounds 168 wide and 0 high.
    struct LineCase {
        const char* name;
        const engine::Line& line;
        float x1, y1, x2, y2;
    };
    const LineCase lines[] = {
        {"lower", *scanner->lowerLaserLine(), windowLeft, windowBottom, windowRight, windowBottom},
        {"upper", *scanner->upperLaserLine(), windowLeft, windowTop, windowRight, windowTop},
        {"left", *scanner->leftLaserLine(), windowLeft, windowBottom, windowLeft, windowTop},
        {"right", *scanner->rightLaserLine(), windowRight, windowBottom, windowRight, windowTop},
    };
    for (const auto& c : lines) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.line.x(), c.x1);
        EXPECT_FLOAT_EQ(c.line.y(), c.y1);
        const auto bounds = c.line.contentBounds();
        ASSERT_TRUE(bounds.has_value());
        EXPECT_NEAR(bounds->width(), std::fabs(c.x2 - c.x1), 0.01);
        EXPECT_NEAR(bounds->height(), std::fabs(c.y2 - c.y1), 0.01);
        EXPECT_EQ(c.line.fillColor(), (engine::Color{1, 0, 0, 0.5f}));
        EXPECT_EQ(c.line.strokeWidth(), 2);
    }

    const auto& zone = *scanner->scanZone();
    EXPECT_EQ(zone.myName(), "scanner");
    EXPECT_EQ(zone.x(), posX);
    EXPECT_EQ(zone.y(), posY);
    EXPECT_EQ(zone.width(), 40);
    EXPECT_EQ(zone.height(), 40);
    // Nothing of the zone is drawn, yet it carries the body that detects contacts.
    EXPECT_EQ(zone.fillColor(), engine::colors::transparent);
    EXPECT_TRUE(engine::physics().hasBody(zone));

    struct PictureCase {
        const engine::Image& image;
        const char* path;
        float width, height;
        engine::Color tint;
    };
    const PictureCase pictures[] = {
        {*scanner->beepImage(), "scene/game/img/beep.png", 150, 40, engine::colors::green},
        {*scanner->scanAgainImage(), "scene/game/img/scan_again.png", 200, 30, engine::colors::red},
    };
    for (const auto& c : pictures) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.image.path(), c.path);
        EXPECT_TRUE(c.image.loaded());
        EXPECT_EQ(c.image.width(), c.width);
        EXPECT_EQ(c.image.height(), c.height);
        EXPECT_EQ(c.image.fillColor(), c.tint);
        // Both pictures are made in advance and stay hidden until a scan shows them.
        EXPECT_FALSE(c.image.isVisible());
    }
}

// The check has to come before anything is created: a throw halfway would leave a zone body or
// sweep timers behind with no scanner to own them.
TEST_F(ScannerTest, WithoutABarcodeCallbackThrowsAndBuildsNothing) {
    const int bodies = engine::physics().bodyCount();
    EXPECT_THAT(
        [&] {
            Scanner::create({.posX = posX,
                             .posY = posY,
                             .scannerImageWidth = 200,
                             .scannerImageHeight = 200,
                             .normalItemScannedCallback = [](Item&) {}});
        },
        testing::ThrowsMessage<std::invalid_argument>(
            testing::StrEq("No barcodeObjectScannedCallback function listed")));
    EXPECT_EQ(engine::physics().bodyCount(), bodies);
    EXPECT_EQ(engine::timers().activeCount(), 0u);
}

// The switch outlives a scanner, so one left off by an earlier round must not disable the next.
TEST_F(ScannerTest, EveryNewScannerStartsSwitchedOn) {
    Scanner::setEnabled(false);
    auto scanner = make();
    EXPECT_TRUE(Scanner::isScannerEnabled());
}

TEST_F(ScannerTest, APlainPassFlashesBeepsAndReportsTheItemOnce) {
    auto scanner = make();
    auto item = makeItem();
    step(10);
    enter(*item, *scanner);

    EXPECT_TRUE(item->isScanned());
    EXPECT_EQ(item->picture()->fillColor(), engine::colors::green);
    EXPECT_EQ(scanner->window()->fillColor(), (engine::Color{1, 0, 0, 0.5f}));
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0], item.get());
    EXPECT_TRUE(parked.empty());
    const auto& beep = *scanner->beepImage();
    EXPECT_TRUE(beep.isVisible());
    EXPECT_EQ(beep.x(), item->x());
    // The 40 equals the beep picture's height; the scan-again picture, 30 high, is placed by the
    // same pattern.
    EXPECT_EQ(beep.y(), item->y() - item->height() - 40);
    EXPECT_GT(beep.xScale(), 1) << "the impact effect starts from an enlarged picture";
    EXPECT_FALSE(scanner->scanAgainImage()->isVisible());
    EXPECT_TRUE(Scanner::isScannerEnabled());
    EXPECT_TRUE(engine::physics().hasBody(*item)) << "an item without a barcode rides on";

    // Two frames after the contact the flash is still there, and the third ends it.
    step(framesOf(50) - 1);
    EXPECT_NE(scanner->window()->fillColor(), engine::colors::black) << "the flash lasts 50 ms";
    step();
    EXPECT_EQ(scanner->window()->fillColor(), engine::colors::black);
    // 30 - 3 - 1 = 26 more frames make 29 since the contact; the next one, the 30th, hides the
    // beep.
    step(framesOf(500) - framesOf(50) - 1);
    EXPECT_TRUE(beep.isVisible()) << "the beep shows for 500 ms";
    step();
    EXPECT_FALSE(beep.isVisible());

    leave(*item);
    EXPECT_EQ(scanned.size(), 1u);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"scan"});
}

// The first entry uses up one hit, shows the scan-again picture and switches the scanner off for
// 500 ms; only an entry that begins after that completes the scan.
TEST_F(ScannerTest, ARescanItemNeedsASecondEntryAfterTheHalfSecondOff) {
    auto scanner = make();
    auto item = makeItem(false, 2);
    auto other = makeItem();
    step();
    enter(*item, *scanner);

    EXPECT_FALSE(item->isScanned());
    EXPECT_NE(item->picture()->fillColor(), engine::colors::green);
    EXPECT_EQ(scanner->window()->fillColor(), (engine::Color{1, 0, 0, 0.5f}));
    const auto& scanAgain = *scanner->scanAgainImage();
    EXPECT_TRUE(scanAgain.isVisible());
    EXPECT_EQ(scanAgain.x(), item->x());
    EXPECT_EQ(scanAgain.y(), item->y() - item->height() - 30);
    EXPECT_GT(scanAgain.xScale(), 1) << "the impact effect starts from an enlarged picture";
    EXPECT_FALSE(scanner->beepImage()->isVisible());
    EXPECT_TRUE(scanned.empty());
    EXPECT_FALSE(Scanner::isScannerEnabled());
    // A zone shift would come 1 ms after the scan, so two frames are enough to reveal one.
    step(2);
    EXPECT_EQ(scanner->scanZone()->x(), posX) << "only a completed scan moves the zone";

    // While off: the item's exit, another item's pass and the item's return are all ignored.
    leave(*item);
    enter(*other, *scanner);
    leave(*other);
    enter(*item, *scanner);
    // The item's exit, the other item's entry and exit, and the item's return print one line each.
    EXPECT_EQ(disabledLines(), 4);
    EXPECT_FALSE(other->isScanned());
    EXPECT_FALSE(item->isScanned());

    // Those six are two idle frames and four moves of a frame each; 23 more reach frame 29, the
    // last one before the scanner comes back.
    step(framesOf(500) - 6 - 1); // six frames have passed since the first pass
    EXPECT_TRUE(scanAgain.isVisible());
    EXPECT_FALSE(Scanner::isScannerEnabled());
    step();
    EXPECT_FALSE(scanAgain.isVisible());
    EXPECT_TRUE(Scanner::isScannerEnabled());

    // Resting in the zone as the scanner comes back on is no new entry.
    step(10);
    EXPECT_FALSE(item->isScanned());

    leave(*item);
    enter(*item, *scanner);
    EXPECT_TRUE(item->isScanned());
    EXPECT_EQ(item->picture()->fillColor(), engine::colors::green);
    EXPECT_EQ(scanner->window()->fillColor(), (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(scanner->beepImage()->isVisible());
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0], item.get());
    step();
    // The completed scan may already have shifted the zone, by up to 20 sideways and never
    // vertically.
    EXPECT_LE(std::fabs(scanner->scanZone()->x() - posX), 20);
    EXPECT_EQ(scanner->scanZone()->y(), posY);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"rescan", "scan"}));
}

// A plain item after its pass, and a barcode item whose code was accepted: its new body comes back in
// the window, inside the zone, and the player may drag it through the zone again.
TEST_F(ScannerTest, AScannedItemPassingAgainChangesNothing) {
    for (const bool isBarcodeItem : {false, true}) {
        SCOPED_TRACE(isBarcodeItem ? "accepted barcode item" : "plain item");
        auto scanner = make();
        auto item = makeItem(isBarcodeItem);
        step();
        enter(*item, *scanner);
        step(); // a barcode item is parked 1 ms after its contact
        if (isBarcodeItem) {
            ASSERT_EQ(parked.size(), 1u);
            item->setScanned(); // the code was typed: the item gets its body back where it is
            // Parking left the scanner off. Without this the second pass would be ignored because
            // of the switch, not because the item was already scanned.
            Scanner::setEnabled(true);
            step();
            ASSERT_TRUE(engine::physics().hasBody(*item));
        }
        leave(*item);
        advance(600); // flash and beep over
        // Sounds and scanned items pile up over both rounds, so the second pass is judged against
        // the counts taken here.
        const std::size_t soundsBefore = soundsPlayed().size();
        const std::size_t scannedBefore = scanned.size();
        // The plain item's first pass has shifted the zone, so the comparison is with this place
        // and not with home.
        const float zoneX = scanner->scanZone()->x();

        enter(*item, *scanner);
        EXPECT_EQ(scanner->window()->fillColor(), engine::colors::black);
        EXPECT_FALSE(scanner->beepImage()->isVisible());
        // Long enough for a deferred zone shift or a second parking to show.
        step(2);
        EXPECT_EQ(scanner->scanZone()->x(), zoneX);
        EXPECT_EQ(scanned.size(), scannedBefore);
        EXPECT_EQ(parked.size(), isBarcodeItem ? 1u : 0u) << "parked only once";
        EXPECT_TRUE(engine::physics().hasBody(*item));
        EXPECT_TRUE(Scanner::isScannerEnabled());
        EXPECT_EQ(soundsPlayed().size(), soundsBefore) << "no sound beyond the first pass";
        item->removeSelf();
        scanner->removeSelf();
    }
}

// With the scanner on, foreign pieces cause no output at all; with it off, the line is printed
// before the kind of piece matters.
TEST_F(ScannerTest, PiecesThatAreNoItemsAreIgnoredAndWhileOffPrintTheDisabledLine) {
    auto scanner = make();
    for (const char* name : {"bomb", "bonusBox"}) {
        SCOPED_TRACE(name);
        auto piece = makePiece(name);
        step();
        enter(*piece, *scanner);
        leave(*piece);
        EXPECT_EQ(disabledLines(), 0);
        EXPECT_EQ(scanner->window()->fillColor(), engine::colors::black);
        EXPECT_FALSE(scanner->beepImage()->isVisible());
        EXPECT_TRUE(engine::physics().hasBody(*piece));

        Scanner::setEnabled(false);
        enter(*piece, *scanner);
        leave(*piece);
        EXPECT_EQ(disabledLines(), 2) << "one line for the began and one for the ended phase";
        Scanner::setEnabled(true);
        piece->removeSelf();
        // The line count is cumulative, and the next name expects to start from 0.
        rt().console().clear();
    }
    EXPECT_TRUE(scanned.empty());
    EXPECT_TRUE(parked.empty());
}

// Counting from the first contact, leaving takes frame 1, the wait runs to 13 and the second scan
// falls on 14. The beep goes at frame 30, set by the first scan; a restarted timer would have kept
// it until 44.
TEST_F(ScannerTest, TwoPlainScansWithinHalfASecondShareTheBeepWhichHidesAfterTheFirst) {
    auto scanner = make();
    auto first = makeItem();
    auto second = makeItem();
    step();
    enter(*first, *scanner);
    leave(*first);
    step(framesOf(200));
    // Ten below the zone's centre, still inside its 40 by 40 box, so the beep's new place can only
    // come from the second item.
    second->setPosition(scanner->scanZone()->x(), scanner->scanZone()->y() + 10);
    step();
    ASSERT_TRUE(second->isScanned());

    const auto& beep = *scanner->beepImage();
    EXPECT_TRUE(beep.isVisible());
    EXPECT_EQ(beep.x(), second->x());
    EXPECT_LT(beep.y(), second->y() - second->height()) << "placed above the second item";
    EXPECT_GT(beep.y(), second->y() - second->height() - 60);
    step(framesOf(500) - framesOf(200) - 2 - 1); // leave and the second entry took a frame each
    EXPECT_TRUE(beep.isVisible());
    step();
    EXPECT_FALSE(beep.isVisible()) << "hidden by the first scan's timer";
    EXPECT_EQ(scanned.size(), 2u);
}

// The contact event shows flash and beep and turns the scanner off; the item is moved to the
// window's centre and loses its body only in the next frame. After that the scanner waits for a
// call to setEnabled.
TEST_F(ScannerTest, ABarcodeItemIsParkedWithoutABodyAndTheScannerStaysOffUntilEnabled) {
    auto scanner = make();
    auto item = makeItem(true);
    // Held by a touch, with its drag joint, as it enters the zone.
    item->setPosition(posX, posY);
    press(posX, posY);
    step();
    // The handle is kept from before the parking, to ask afterwards whether that very joint is
    // gone.
    const auto joint = item->tempJoint();
    ASSERT_TRUE(engine::physics().hasJoint(joint));
    EXPECT_TRUE(parked.empty()) << "the parking waits until after the contact event";
    EXPECT_TRUE(engine::physics().hasBody(*item));

    step();
    ASSERT_EQ(parked.size(), 1u);
    EXPECT_EQ(parked[0], item.get());
    EXPECT_TRUE(scanned.empty());
    EXPECT_FALSE(engine::physics().hasBody(*item));
    EXPECT_FALSE(engine::physics().hasJoint(joint)) << "the drag loses its hold";
    EXPECT_EQ(item->x(), posX - 2.5f);
    EXPECT_EQ(item->y(), posY + 7);
    EXPECT_FALSE(item->isScanned()) << "the play screen accepts it, not the scanner";
    EXPECT_FALSE(Scanner::isScannerEnabled());
    EXPECT_EQ(scanner->window()->fillColor(), (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(scanner->beepImage()->isVisible());
    EXPECT_EQ(scanner->beepImage()->x(), posX) << "placed where the item was at the contact";
    EXPECT_EQ(scanner->scanZone()->x(), posX) << "a barcode item does not move the zone";

    advance(1000); // no timer of the scanner switches it back on
    auto plain = makeItem();
    step();
    enter(*plain, *scanner);
    leave(*plain);
    // The entry and exit of the plain item print one line each, a full second after the parking.
    EXPECT_EQ(disabledLines(), 2);
    EXPECT_FALSE(plain->isScanned());

    Scanner::setEnabled(true);
    enter(*plain, *scanner);
    EXPECT_TRUE(plain->isScanned());
    EXPECT_EQ(parked.size(), 1u);
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"scan", "scan"}));
    // Ends the touch that began before the item was parked.
    release(posX, posY);
}

// The zone reaches 20 from its centre. An item 30 wide with a gap of 1.5 is centred 20 + 1.5 + 15
// = 36.5 away, its near edge 21.5 out, and is missed; with -1.5 the edge is at 18.5 and it is
// scanned.
TEST_F(ScannerTest, TheZoneScansExactlyWithinItsBox) {
    struct Case {
        const char* side;
        float dx, dy; // direction from the zone's centre
    };
    const Case sides[] = {{"left", -1, 0}, {"right", 1, 0}, {"above", 0, -1}, {"below", 0, 1}};
    for (const Case& side : sides)
        for (float gap : {1.5f, -1.5f}) { // the item's edge this far outside the zone's edge, or inside
            SCOPED_TRACE(::testing::Message() << side.side << ", gap " << gap);
            auto scanner = make();
            auto item = makeItem();
            // Measured from the item itself, so the distances follow the size of its picture.
            const engine::Bounds body = item->contentBounds().value();
            const float half = side.dx != 0 ? body.width() / 2 : body.height() / 2;
            const float distance = Scanner::scanZoneSize / 2 + gap + half;
            item->setPosition(posX + side.dx * distance, posY + side.dy * distance);
            step(2);
            EXPECT_EQ(item->isScanned(), gap < 0);
            item->removeSelf();
            // The next round builds a scanner at the same place, and two zones would both meet its
            // item.
            scanner->removeSelf();
            step();
        }
}

// The first contact turns the scanner off at once, though its parking is deferred, so the second
// contact of the same step already finds it off.
TEST_F(ScannerTest, OfTwoBarcodeItemsEnteringInOneStepOnlyTheFirstIsParked) {
    auto scanner = make();
    auto first = makeItem(true), second = makeItem(true);
    first->setPosition(posX - 5, posY);
    second->setPosition(posX + 5, posY);
    step(); // both contacts begin in this step
    step(); // the deferred parking
    ASSERT_EQ(parked.size(), 1u);
    Item& parkedItem = *parked[0];
    // Which contact is told first is left open. The parked item now stands at the window's centre
    // and the other one beside it, so their x positions tell them apart.
    Item& leftAlone = parkedItem.x() == first->x() ? *second : *first;
    EXPECT_FALSE(engine::physics().hasBody(parkedItem));
    EXPECT_EQ(parkedItem.x(), posX - 2.5f);
    EXPECT_TRUE(engine::physics().hasBody(leftAlone)) << "the scanner was off when its turn came";
    EXPECT_NE(leftAlone.x(), posX - 2.5f);
    EXPECT_FALSE(leftAlone.isScanned());
    EXPECT_FALSE(Scanner::isScannerEnabled());
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"scan"});

    // A rescan item's first pass switches the scanner off too: a barcode item entering with it waits.
    Scanner::setEnabled(true);
    parkedItem.removeSelf();
    // The item has to be out of the zone before its next entry can begin a contact.
    leave(leftAlone);
    auto rescan = makeItem(false, 2);
    rescan->setPosition(posX, posY);
    leftAlone.setPosition(posX, posY);
    step(2);
    // One hit of two is used, so the rescan item was handled first, and the list of parked items
    // has not grown.
    EXPECT_EQ(rescan->scanHitsLeft(), 1);
    EXPECT_EQ(parked.size(), 1u);
    EXPECT_TRUE(engine::physics().hasBody(leftAlone));
}

TEST_F(ScannerTest, WithTheScannerSwitchOffTheZoneHasNoBodyAndNothingIsScanned) {
    // Set before the scanner is built, because the zone gets its body at that point.
    gameConfig().debugSettings.scannerActive = false;
    auto scanner = make();
    auto item = makeItem();
    EXPECT_FALSE(engine::physics().hasBody(*scanner->scanZone()));
    step();
    enter(*item, *scanner);
    leave(*item);
    EXPECT_FALSE(item->isScanned());
    EXPECT_TRUE(scanned.empty());
    // Unlike setEnabled(false), which still sees contacts and prints a line for them, a zone
    // without a body has no contacts to report.
    EXPECT_EQ(disabledLines(), 0);
    // The first horizontal sweep starts 2000 ms after building, so the lower line is well on its
    // way up by now.
    advance(2500);
    EXPECT_LT(scanner->lowerLaserLine()->y(), windowBottom) << "it sweeps as usual";
}

struct HomeCase {
    const char* name;
    float posX;
};

// Lets the test framework name the case in its messages.
void PrintTo(const HomeCase& c, std::ostream* os) {
    *os << c.name << " home " << c.posX;
}

class ScanZoneJitterTest : public ScannerTest, public ::testing::WithParamInterface<HomeCase> {};

// The shift is measured from home after many scans, so shifts that added up would soon leave the
// range.
TEST_P(ScanZoneJitterTest, StaysOnWholeNumbersWithinTwentyOfHomeAfterManyScans) {
    const float home = GetParam().posX;
    auto scanner = make(home);
    std::set<float> seen;
    // With home at 115 the zone may stand on the 41 whole numbers from 95 to 135, and with 84.5 on
    // the 40 from 65 to 104. Asking for 20 different ones in 120 scans leaves wide room for
    // chance.
    for (int i = 0; i < 120; ++i) {
        auto item = makeItem();
        step();
        enter(*item, *scanner);
        ASSERT_TRUE(item->isScanned()) << "scan " << i;
        step(); // the zone moves 1 ms after the scan
        const float x = scanner->scanZone()->x();
        ASSERT_LE(std::fabs(x - home), 20) << "scan " << i;
        ASSERT_EQ(x, std::round(x)) << "scan " << i;
        ASSERT_EQ(scanner->scanZone()->y(), posY);
        seen.insert(x);
        // The scanned item would otherwise stay on in the zone while the next one enters.
        item->removeSelf();
    }
    EXPECT_GE(seen.size(), 20u) << "drawn anew around home each time";
    EXPECT_EQ(scanned.size(), 120u);
}

// The fractional home shows that the result is a whole number even where home is not.
INSTANTIATE_TEST_SUITE_P(Homes, ScanZoneJitterTest,
                         ::testing::Values(HomeCase{"whole", 115}, HomeCase{"fractional", 84.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SweepCase {
    double ms; // since the scanner was built
    float lower, upper, left, right;
};

// The horizontal lines start at 2000 ms and take 1000 ms each way; the vertical ones start at 3000
// ms and take 1500 ms each way. At 3500 ms the horizontal pair is therefore halfway back while the
// vertical pair has covered a third. At 6000 ms both are home, and both set off again.
TEST_F(ScannerTest, LasersSweepLinearlyAcrossTheWindowAndBack) {
    const float midY = (windowTop + windowBottom) / 2, midX = (windowLeft + windowRight) / 2;
    // The lower line a quarter of the way up, 172 - 22.5 = 149.5.
    const float quarterY = windowBottom - (windowBottom - windowTop) / 4;
    const SweepCase cases[] = {
        {0, windowBottom, windowTop, windowLeft, windowRight},
        {1990, windowBottom, windowTop, windowLeft, windowRight},
        {2250, quarterY, windowTop + (windowBottom - windowTop) / 4, windowLeft, windowRight},
        {2500, midY, midY, windowLeft, windowRight},
        {3000, windowTop, windowBottom, windowLeft, windowRight},
        {3500, midY, midY, windowLeft + (windowRight - windowLeft) / 3,
         windowRight - (windowRight - windowLeft) / 3},
        {3750, quarterY, windowTop + (windowBottom - windowTop) / 4, midX, midX},
        {4000, windowBottom, windowTop, windowLeft + (windowRight - windowLeft) * 2 / 3,
         windowRight - (windowRight - windowLeft) * 2 / 3},
        {4500, midY, midY, windowRight, windowLeft},
        {5250, windowTop + (windowBottom - windowTop) / 4, windowBottom - (windowBottom - windowTop) / 4,
         midX, midX}, // both sweeps halfway back: the return legs last as long as the outward ones
        {6000, windowBottom, windowTop, windowLeft, windowRight},
        {6500, midY, midY, windowLeft + (windowRight - windowLeft) / 3,
         windowRight - (windowRight - windowLeft) / 3},
    };
    auto scanner = make();
    const double built = rt().now();
    for (const auto& c : cases) {
        // Advances by what is left until the case's time, so rounding to whole frames does not add
        // up over the table.
        advance(c.ms - (rt().now() - built));
        SCOPED_TRACE(testing::Message() << "at " << rt().now() - built << " ms");
        EXPECT_NEAR(scanner->lowerLaserLine()->y(), c.lower, 0.05);
        EXPECT_NEAR(scanner->upperLaserLine()->y(), c.upper, 0.05);
        EXPECT_NEAR(scanner->leftLaserLine()->x(), c.left, 0.05);
        EXPECT_NEAR(scanner->rightLaserLine()->x(), c.right, 0.05);
        EXPECT_EQ(scanner->lowerLaserLine()->x(), windowLeft) << "horizontal lines move only up and down";
        EXPECT_EQ(scanner->leftLaserLine()->y(), windowBottom) << "vertical lines move only sideways";
    }
}

TEST_F(ScannerTest, PauseFreezesTheSweepWithEveryOtherTransitionAndResumeGoesOn) {
    auto scanner = make();
    auto other = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    // Unrelated to the scanner; it shows that pausing stops transitions everywhere, not just the
    // scanner's own.
    engine::transitions().to(other, {.x = 300, .time = 5000});
    advance(2500);
    const float lower = scanner->lowerLaserLine()->y(), otherX = other->x();
    ASSERT_NEAR(lower, (windowTop + windowBottom) / 2, 0.05);

    scanner->pause();
    // Longer than the rest of the first sweep and the wait for the vertical one, so either would
    // show if it went on.
    advance(3000);
    EXPECT_EQ(scanner->lowerLaserLine()->y(), lower);
    EXPECT_EQ(scanner->leftLaserLine()->x(), windowLeft) << "the vertical sweep's timer is held too";
    EXPECT_EQ(other->x(), otherX);

    scanner->resume();
    // 2500 + 500 ms of running time is the end of the first upward leg.
    advance(500);
    EXPECT_NEAR(scanner->lowerLaserLine()->y(), windowTop, 0.05);
    EXPECT_GT(other->x(), otherX);
    advance(500);
    EXPECT_NEAR(scanner->leftLaserLine()->x(), windowLeft + (windowRight - windowLeft) / 3, 0.05)
        << "the vertical sweep started 3000 ms after building, paused time not counted";
}

// Two kinds of timer behave differently here: those that start the sweeps keep their remaining
// time, while those that end the flash, hide the picture and re-enable the scanner run on.
TEST_F(ScannerTest, PauseHoldsTheSweepTimersWithTheirTimeLeftButNotTheOneShotTimers) {
    auto scanner = make();
    auto item = makeItem(false, 2);
    advance(1000);
    enter(*item, *scanner);
    ASSERT_TRUE(scanner->scanAgainImage()->isVisible());
    scanner->pause();
    advance(600);
    EXPECT_FALSE(scanner->scanAgainImage()->isVisible()) << "picture timers run out during a pause";
    EXPECT_TRUE(Scanner::isScannerEnabled());
    EXPECT_EQ(scanner->window()->fillColor(), engine::colors::black);
    // Far beyond the second that was left; a timer still running would have started the sweep by
    // now.
    advance(4000);
    EXPECT_EQ(scanner->lowerLaserLine()->y(), windowBottom);

    scanner->resume();
    advance(900);
    EXPECT_EQ(scanner->lowerLaserLine()->y(), windowBottom) << "about 1000 ms were left";
    // 1500 ms after resuming, about 500 ms into the sweep.
    advance(600);
    EXPECT_LT(scanner->lowerLaserLine()->y(), windowBottom);
}

TEST_F(ScannerTest, RemovalCancelsTheSweepTimers) {
    auto scanner = make();
    advance(500);
    // The handles are taken while the scanner is on the stage, so the timers can still be asked
    // about after its removal.
    auto horizontal = scanner->horizontalSweepTimer(), vertical = scanner->verticalSweepTimer();
    ASSERT_TRUE(horizontal.active());
    ASSERT_TRUE(vertical.active());
    scanner->removeSelf();
    EXPECT_FALSE(horizontal.active());
    EXPECT_FALSE(vertical.active());
    // Passes both start times, 2000 and 3000 ms, so a surviving timer would have begun a
    // transition.
    advance(5000);
    EXPECT_EQ(engine::transitions().activeCount(), 0u) << "no sweep starts after removal";
}

// Writes a picture for viewing and compares nothing. The floor is inserted first so that it lies
// beneath the scanner.
TEST_F(ScannerTest, ScreenshotMidSweepWithABeep) {
    auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    floor->setFillColor({0xF4 / 255.0f, 0xEB / 255.0f, 0xDD / 255.0f, 1});
    auto scanner = make();
    auto item = makeItem();
    // At this time both laser pairs are inside the window: the horizontal one on its way back, the
    // vertical one 600 of 1500 ms across.
    advance(3600);
    enter(*item, *scanner);
    // The flash of 50 ms is over, while the beep, shown for 500 ms, is still up.
    advance(250);
    engine::renderer().screenshot(testing_support::outputDir() / "scanner.png");
}

} // namespace
