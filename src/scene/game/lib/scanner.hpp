#pragma once

#include "engine/display.hpp"
#include "engine/physics.hpp"
#include "engine/timer.hpp"
#include "engine/utility-kit.hpp"

#include <functional>
#include <memory>

class Item;

// Every field is required; the play screen gives them all.
struct ScannerParams {
    // Home of the scan zone's centre, content coordinates; every other part is placed from it.
    float posX = 0, posY = 0;
    // Size of the device picture; the window's size is derived from it.
    float scannerImageWidth = 0, scannerImageHeight = 0;
    // Called with a barcode item once it is parked in the window, its body taken away and the scanner
    // switched off. Required.
    std::function<void(Item&)> barcodeObjectScannedCallback;
    // Called with an item without a barcode when a pass has made it scanned.
    std::function<void(Item&)> normalItemScannedCallback;
};

// The checkout scanner: a device picture with a dark window in which four red laser lines sweep, and an
// invisible 40 x 40 scan zone, a static sensor (collision::scanZone) present only while the debug switch
// scannerActive is on when the scanner is built. An item dragged into the zone is scanned: one without a
// barcode takes a scan hit (a rescan item's first hit shows "scan again" and switches the scanner off
// for 500 ms); a barcode item is parked in the window without a body and the scanner stays off until
// setEnabled(true). The parking waits 1 ms, past the contact event, and happens only while the scanner
// is still on: of two barcode items entering in one step the second rides on. Built at the origin of the
// group it is later inserted into; the caller inserts it. Removing it cancels the two sweep timers.
class Scanner final : public engine::Group {
public:
    static constexpr float scanZoneSize = 40;
    static constexpr int scanZoneJitter = 20;     // the zone's x is redrawn within this of posX after a scan
    static constexpr double windowFlashTime = 50; // ms
    static constexpr double pictureTime = 500;    // ms the beep and scan-again pictures show
    static constexpr double horizontalSweepLeg = 1000, horizontalSweepPeriod = 2000; // ms
    static constexpr double verticalSweepLeg = 1500, verticalSweepPeriod = 3000;     // ms

    // Throws std::invalid_argument "No barcodeObjectScannedCallback function listed" before anything is
    // built when that callback is empty. Switches the module's scanner on.
    static std::shared_ptr<Scanner> create(const ScannerParams& params);

    // Pauses every running transition of the app, not only the sweeps, and both sweep timers.
    void pause();
    // Resumes every paused transition of the app and both sweep timers.
    void resume();
    // Switches contact handling on or off. There is one switch for the module in a runtime, since one
    // scanner exists at a time; every create switches it on.
    static void setEnabled(bool isEnabled);
    static bool isScannerEnabled();

    const std::shared_ptr<engine::Image>& deviceImage() const { return m_deviceImage; }
    const std::shared_ptr<engine::Rect>& window() const { return m_window; }
    const std::shared_ptr<engine::Line>& lowerLaserLine() const { return m_lowerLine; }
    const std::shared_ptr<engine::Line>& upperLaserLine() const { return m_upperLine; }
    const std::shared_ptr<engine::Line>& leftLaserLine() const { return m_leftLine; }
    const std::shared_ptr<engine::Line>& rightLaserLine() const { return m_rightLine; }
    const std::shared_ptr<engine::Rect>& scanZone() const { return m_scanZone; }
    const std::shared_ptr<engine::Image>& beepImage() const { return m_beepImage; }
    const std::shared_ptr<engine::Image>& scanAgainImage() const { return m_scanAgainImage; }
    const engine::TimerHandle& horizontalSweepTimer() const { return m_horizontalSweepTimer; }
    const engine::TimerHandle& verticalSweepTimer() const { return m_verticalSweepTimer; }

private:
    Scanner() = default;
    std::weak_ptr<Scanner> weakSelf();
    void onCollision(const engine::CollisionEvent& event);
    void scanNormalItem(Item& item);
    void scanBarcodeItem(Item& item);
    void flashWindow();
    void showBeep(const Item& item);
    void showScanAgain(const Item& item);
    void placeAbove(engine::DisplayObject& picture, const Item& item);
    void moveScanZone();
    void sweepHorizontally();
    void sweepVertically();

    float m_posX = 0, m_posY = 0;
    float m_windowX = 0, m_windowY = 0;
    float m_windowLeft = 0, m_windowRight = 0, m_windowTop = 0, m_windowBottom = 0;
    std::function<void(Item&)> m_barcodeObjectScannedCallback;
    std::function<void(Item&)> m_normalItemScannedCallback;
    engine::MersenneTwister m_random;

    std::shared_ptr<engine::Image> m_deviceImage;
    std::shared_ptr<engine::Rect> m_window;
    std::shared_ptr<engine::Line> m_lowerLine, m_upperLine, m_leftLine, m_rightLine;
    std::shared_ptr<engine::Rect> m_scanZone;
    std::shared_ptr<engine::Image> m_beepImage, m_scanAgainImage;
    engine::TimerHandle m_horizontalSweepTimer, m_verticalSweepTimer;
};
