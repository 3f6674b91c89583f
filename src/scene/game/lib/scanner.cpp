/*
 * Builds the scanner's picture, laser lines and sensor zone, and turns contacts in that zone into
 * scans. A contact enters at onCollision, which sends items without a barcode to scanNormalItem at
 * once and barcode items to scanBarcodeItem after a short delay; both flash the window, and a
 * successful scan beeps and reports through a callback. A module-wide switch gates all this:
 * parking a barcode item or asking for a rescan turns it off. The laser sweeps run beside it on
 * two endless timers and are decoration only, with no part in detecting items.
 */
#include "scene/game/lib/scanner.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/module-state.hpp"
#include "engine/transition.hpp"
#include "engine/weak-bind.hpp"
#include "scene/game/lib/collision.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/sfx.hpp"
#include "scene/vfx.hpp"

#include <cmath>
#include <stdexcept>

namespace {

// One scanner exists at a time, so the switch belongs to the module: one for the runtime.
struct ScannerSwitch {
    bool enabled = true;
};

// Returns a reference into the runtime's module state, so callers both read the switch and assign
// to it through this one function.
bool& scannerEnabled() {
    return engine::moduleState<ScannerSwitch>().enabled;
}

constexpr float deviceOffsetY = 50; // the device picture's centre below posY
constexpr float windowOffsetX = -2.5f, windowOffsetY = 7;
constexpr float windowWidthShare = 0.84f, windowHeightShare = 0.45f;
constexpr engine::Color laserColour{1, 0, 0, 0.5f};
constexpr float laserWidth = 2;
constexpr engine::Color windowFlashColour{1, 0, 0, 0.5f};
constexpr float beepWidth = 150, beepHeight = 40;
constexpr float scanAgainWidth = 200, scanAgainHeight = 30;
// Handling that changes bodies waits this long, so that it runs after the contact event.
constexpr double deferral = 1;

const char* const deviceImageFile = "scene/game/img/scanner_device.png";
const char* const beepImageFile = "scene/game/img/beep.png";
const char* const scanAgainImageFile = "scene/game/img/scan_again.png";

std::shared_ptr<engine::Line> laserLine(engine::Group* parent, float x1, float y1, float x2, float y2) {
    auto line = engine::Line::create(parent, x1, y1, x2, y2);
    line->setStrokeColor(laserColour);
    line->setStrokeWidth(laserWidth);
    return line;
}

} // namespace

std::shared_ptr<Scanner> Scanner::create(const ScannerParams& params) {
    if (!params.barcodeObjectScannedCallback)
        throw std::invalid_argument("No barcodeObjectScannedCallback function listed");

    std::shared_ptr<Scanner> scanner(new Scanner());
    Scanner& s = *scanner;
    s.m_posX = params.posX;
    s.m_posY = params.posY;
    s.m_barcodeObjectScannedCallback = params.barcodeObjectScannedCallback;
    s.m_normalItemScannedCallback = params.normalItemScannedCallback;
    s.m_random = engine::clockSeededTwister();
    // The switch outlives any single scanner and may have been left off by a barcode item parked
    // in the previous one, so a new scanner has to turn it on again.
    scannerEnabled() = true;

    s.m_deviceImage =
        engine::Image::create(&s, deviceImageFile, params.scannerImageWidth, params.scannerImageHeight);
    s.m_deviceImage->setPosition(params.posX, params.posY + deviceOffsetY);

    const float windowWidth = windowWidthShare * params.scannerImageWidth;
    const float windowHeight = windowHeightShare * params.scannerImageHeight;
    // With posX 300, posY 200 and a 200 x 100 device picture, the window is 168 x 45 around
    // (297.5, 207): its edges are left 213.5, right 381.5, top 184.5 and bottom 229.5. The laser
    // lines, their sweeps and the parked item all use these stored values, so they must be set
    // before the lines are made.
    s.m_windowX = params.posX + windowOffsetX;
    s.m_windowY = params.posY + windowOffsetY;
    s.m_window = engine::Rect::create(&s, s.m_windowX, s.m_windowY, windowWidth, windowHeight);
    s.m_window->setFillColor(engine::colors::black);
    s.m_windowLeft = s.m_windowX - windowWidth / 2;
    s.m_windowRight = s.m_windowX + windowWidth / 2;
    s.m_windowTop = s.m_windowY - windowHeight / 2;
    s.m_windowBottom = s.m_windowY + windowHeight / 2;

    // The lines start on the window's edges, and each sweep brings them back to the same stored
    // coordinates, so no drift builds up from one sweep to the next.
    s.m_lowerLine = laserLine(&s, s.m_windowLeft, s.m_windowBottom, s.m_windowRight, s.m_windowBottom);
    s.m_upperLine = laserLine(&s, s.m_windowLeft, s.m_windowTop, s.m_windowRight, s.m_windowTop);
    s.m_leftLine = laserLine(&s, s.m_windowLeft, s.m_windowBottom, s.m_windowLeft, s.m_windowTop);
    s.m_rightLine = laserLine(&s, s.m_windowRight, s.m_windowBottom, s.m_windowRight, s.m_windowTop);

    s.m_scanZone = engine::Rect::create(&s, params.posX, params.posY, scanZoneSize, scanZoneSize);
    s.m_scanZone->setFillColor(engine::colors::transparent);
    s.m_scanZone->setMyName("scanner");
    // The zone gets a body only with this setting on. Without one it takes part in no contacts, so
    // the listener added below stays silent while the pictures and sweeps work as usual.
    if (gameConfig().debugSettings.scannerActive) {
        engine::physics().addBody(*s.m_scanZone, {.type = engine::BodyType::staticBody,
                                                  .isSensor = true,
                                                  .categoryBits = collision::scanZone,
                                                  .maskBits = collision::fieldMask});
    }
    engine::physics().addCollisionListener(*s.m_scanZone, engine::weakBind(scanner, &Scanner::onCollision));

    s.m_beepImage = engine::Image::create(&s, beepImageFile, beepWidth, beepHeight);
    s.m_beepImage->setFillColor(engine::colors::green);
    s.m_beepImage->setVisible(false);
    s.m_scanAgainImage = engine::Image::create(&s, scanAgainImageFile, scanAgainWidth, scanAgainHeight);
    s.m_scanAgainImage->setFillColor(engine::colors::red);
    s.m_scanAgainImage->setVisible(false);

    // The first sweep begins one full period after creation; until then the lines rest on the
    // edges.
    s.m_horizontalSweepTimer = engine::timers().performWithDelay(
        horizontalSweepPeriod, engine::weakBind(scanner, &Scanner::sweepHorizontally), 0);
    s.m_verticalSweepTimer = engine::timers().performWithDelay(
        verticalSweepPeriod, engine::weakBind(scanner, &Scanner::sweepVertically), 0);

    Scanner* raw = scanner.get(); // clean-up handlers belong to the object and never outlive it
    // Only the two repeating timers need cancelling. The one-shot timers started during scans run
    // out by themselves and reach the scanner and its pictures through weak references.
    scanner->addCleanup([raw] {
        engine::timers().cancel(raw->m_horizontalSweepTimer);
        engine::timers().cancel(raw->m_verticalSweepTimer);
    });
    return scanner;
}

std::weak_ptr<Scanner> Scanner::weakSelf() {
    return std::static_pointer_cast<Scanner>(shared_from_this());
}

// Timers and transitions have to stop together: with the transitions alone held, the timers would
// keep starting new sweeps on top of the paused ones. The one-shot flash, picture and deferral
// timers are not paused here.
void Scanner::pause() {
    engine::transitions().pauseAll();
    engine::timers().pause(m_horizontalSweepTimer);
    engine::timers().pause(m_verticalSweepTimer);
}

void Scanner::resume() {
    engine::transitions().resumeAll();
    engine::timers().resume(m_horizontalSweepTimer);
    engine::timers().resume(m_verticalSweepTimer);
}

void Scanner::setEnabled(bool isEnabled) {
    scannerEnabled() = isEnabled;
}

bool Scanner::isScannerEnabled() {
    return scannerEnabled();
}

void Scanner::onCollision(const engine::CollisionEvent& event) {
    // Tested before anything else, so while the switch is off items without a barcode pass
    // unscanned too.
    if (!scannerEnabled()) {
        engine::print("Scanner disabled --> Ignore collision");
        return;
    }
    if (event.phase != engine::CollisionPhase::began || !event.other) return;
    auto item = std::dynamic_pointer_cast<Item>(event.other); // bombs and bonus boxes are not scanned
    if (!item) return;
    if (!item->hasBarcode()) {
        scanNormalItem(*item);
    } else if (!item->isScanned()) {
        // Another item parked, or a rescan pass, within this step switches the scanner off before
        // the parking runs: this item then rides on with its body.
        auto self = weakSelf();
        // The pending call holds the item strongly and the scanner weakly: the item object stays
        // alive until the call runs, while a scanner that goes away in the meantime simply makes
        // it do nothing.
        engine::timers().performWithDelay(deferral, [self, item] {
            auto owner = self.lock();
            if (owner && !owner->isRemoved() && scannerEnabled()) owner->scanBarcodeItem(*item);
        });
    }
}

// Handles one pass of an item without a barcode. An item already scanned is ignored, so coming
// back into the zone neither beeps nor reports it twice.
void Scanner::scanNormalItem(Item& item) {
    if (item.isScanned()) return;
    flashWindow();
    item.setScanned();
    // setScanned may leave the item unscanned, as on the first hit of a rescan item; only the
    // state read back afterwards tells which case this is. That pass ends here, without a beep, a
    // zone move or a callback.
    if (!item.isScanned()) {
        showScanAgain(item);
        return;
    }
    // Deferred because moving the zone moves its sensor body, which must wait until the contact
    // event is over.
    engine::timers().performWithDelay(deferral, engine::weakBind(this, &Scanner::moveScanZone));
    sfx::playSound(sfx::soundTable().scanSound);
    showBeep(item);
    if (m_normalItemScannedCallback) m_normalItemScannedCallback(item);
}

// Parks a barcode item in the window. It does not mark the item as scanned; that is left to
// whoever handles the callback.
void Scanner::scanBarcodeItem(Item& item) {
    flashWindow();
    sfx::playSound(sfx::soundTable().scanSound);
    // Shown before the item is moved, so the beep appears above the place where the item met the
    // zone and not above the window.
    showBeep(item);
    engine::physics().removeBody(item);
    item.setPosition(m_windowX, m_windowY);
    // Switched off before the callback runs, so a callback that calls setEnabled(true) has the
    // last word.
    scannerEnabled() = false;
    m_barcodeObjectScannedCallback(item);
}

void Scanner::flashWindow() {
    m_window->setFillColor(windowFlashColour);
    // Each flash has its own timer, so a second flash 30 ms after the first is already blackened
    // by the first timer, 20 ms into its own time.
    engine::timers().performWithDelay(
        windowFlashTime, engine::weakBind(m_window, &engine::Rect::setFillColor, engine::colors::black));
}

void Scanner::placeAbove(engine::DisplayObject& picture, const Item& item) {
    // Measures the picture at its drawn height, scale included: for an item at y 300 with height
    // 60 and a 40 high picture at scale 1, y becomes 300 - 60 - 40 = 200.
    picture.setPosition(item.x(), item.y() - item.height() - picture.height() * picture.yScale());
}

void Scanner::showBeep(const Item& item) {
    placeAbove(*m_beepImage, item);
    m_beepImage->setVisible(true);
    vfx::impact(m_beepImage);
    engine::timers().performWithDelay(pictureTime,
                                      engine::weakBind(m_beepImage, &engine::Image::setVisible, false));
}

void Scanner::showScanAgain(const Item& item) {
    // Keeps the same item, still lying in the zone, and others from being scanned while the
    // picture shows; the timer below turns the switch on again.
    scannerEnabled() = false;
    sfx::playSound(sfx::soundTable().rescanSound);
    placeAbove(*m_scanAgainImage, item);
    m_scanAgainImage->setVisible(true);
    vfx::impact(m_scanAgainImage);
    std::weak_ptr<engine::Image> scanAgain = m_scanAgainImage;
    // The switch goes back on even if the picture is gone by then, since it belongs to the module
    // and not to this scanner.
    engine::timers().performWithDelay(pictureTime, [scanAgain] {
        if (auto picture = scanAgain.lock()) picture->setVisible(false);
        scannerEnabled() = true;
    });
}

// Draws a new x around home and not around the current x, so repeated scans cannot walk the zone
// away; y stays. With posX 160.5 the range is 140.5 to 180.5, rounded inward to 141 and 180.
void Scanner::moveScanZone() {
    // Whole numbers within the jitter of home, also when home is not a whole number.
    const int lowest = static_cast<int>(std::ceil(m_posX - static_cast<float>(scanZoneJitter)));
    const int highest = static_cast<int>(std::floor(m_posX + static_cast<float>(scanZoneJitter)));
    m_scanZone->setX(static_cast<float>(m_random.randomInt(lowest, highest)));
}

// Sends the lower and upper lines across each other and back. The two legs of 1000 ms fill the
// 2000 ms period exactly, so longer legs would still be running when the next sweep starts. The
// return leg is started from onComplete, through a weak pointer so that the callback does not keep
// a removed line alive.
void Scanner::sweepHorizontally() {
    auto& transitions = engine::transitions();
    const float top = m_windowTop, bottom = m_windowBottom;
    std::weak_ptr<engine::Line> lower = m_lowerLine, upper = m_upperLine;
    transitions.to(m_lowerLine, {.y = top, .time = horizontalSweepLeg, .onComplete = [lower, bottom] {
                                     if (auto line = lower.lock())
                                         engine::transitions().to(line,
                                                                  {.y = bottom, .time = horizontalSweepLeg});
                                 }});
    transitions.to(m_upperLine, {.y = bottom, .time = horizontalSweepLeg, .onComplete = [upper, top] {
                                     if (auto line = upper.lock())
                                         engine::transitions().to(line,
                                                                  {.y = top, .time = horizontalSweepLeg});
                                 }});
}

// The same crossing for the left and right lines along x, with legs of 1500 ms in a period of 3000
// ms. The different period keeps the two pairs from moving in step.
void Scanner::sweepVertically() {
    auto& transitions = engine::transitions();
    const float left = m_windowLeft, right = m_windowRight;
    std::weak_ptr<engine::Line> leftLine = m_leftLine, rightLine = m_rightLine;
    transitions.to(m_leftLine, {.x = right, .time = verticalSweepLeg, .onComplete = [leftLine, left] {
                                    if (auto line = leftLine.lock())
                                        engine::transitions().to(line, {.x = left, .time = verticalSweepLeg});
                                }});
    transitions.to(m_rightLine, {.x = left, .time = verticalSweepLeg, .onComplete = [rightLine, right] {
                                     if (auto line = rightLine.lock())
                                         engine::transitions().to(line,
                                                                  {.x = right, .time = verticalSweepLeg});
                                 }});
}
