/*
 * Opens the play screen in a headless runtime and plays it, either with a finger or by putting
 * pieces straight where they count. openGame comes first, since playScreen throws when no game
 * scene is built and most helpers go through it. The finger's place is kept between calls:
 * fingerDown or grab sets it, slideTo moves on from there, and fingerUp lifts it. A successful
 * scanByHand leaves the item held, ready for carryIntoBasket or letGoOnBelt.
 */
#include "support/play-screen.hpp"

#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/layers.hpp"
#include "engine/physics.hpp"
#include "engine/scene.hpp"
#include "libs/level-select-config.hpp"
#include "scene/button-factory.hpp"
#include "scene/game/lib/bomb.hpp"
#include "scene/game/lib/bonus-box.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/item.hpp"
#include "scene/game/lib/numpad.hpp"
#include "scene/game/lib/scanner.hpp"
#include "scene/game/lib/supermarket-basket.hpp"
#include "scenes.hpp"
#include "support/probe-scene.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace testing_support {

namespace {

// Enough frames for a placed piece's contact to be collected and told.
constexpr int settleFrames = 3;

constexpr double slideTime = 150;  // ms a finger takes from a piece to where it goes
constexpr double scanWait = 500;   // ms a piece is held in the scan zone at most before the scanner takes it
constexpr double settleWait = 600; // ms a carried piece may take to hang still or reach the basket
// A carried piece hangs still under the finger this near it and this slow (units per second).
constexpr float stillDistance = 5, stillSpeed = 20;

// Picks the direct children of type T, in the order the group holds them. A null layer gives an
// empty list.
template <typename T> std::vector<std::shared_ptr<T>> piecesOf(engine::Group* content) {
    std::vector<std::shared_ptr<T>> out;
    if (!content) return out;
    for (const auto& child : content->children())
        if (auto piece = std::dynamic_pointer_cast<T>(child)) out.push_back(piece);
    return out;
}

} // namespace

void PlayScreenTest::SetUp() {
    GameTest::SetUp();
    registerScenes(nullptr);
}

void PlayScreenTest::TearDown() {
    // The scenes go first, while the shared records and the runtime, which the base class drops,
    // still exist.
    engine::scenes().destroyAll();
    GameTest::TearDown();
}

game::GameScene& PlayScreenTest::openGame(PlayMode mode, int level, bool withTutorial) {
    // Clears scenes left from an earlier call, so a test can open the game more than once.
    engine::scenes().destroyAll();
    // Mode, tutorial setting and level are written before the scene is asked for, so that it is
    // built under them.
    gameConfig().settings["gameMode"] = mode == PlayMode::arcade ? "arcade" : "level";
    gameConfig().settings["firstTimeUseTutorial"] = withTutorial;
    levelSelectConfig().currentLevel = level;
    // A level's tutorial comes before its countdown unless it has just been shown.
    if (mode == PlayMode::level && !withTutorial)
        if (auto& tutorial = ::level(level).tutorial) tutorial->shown = true;
    engine::scenes().gotoScene(game::sceneName);
    step(2);
    return playScreen();
}

void PlayScreenTest::finishCountdown() {
    advance(1300);
}

bool PlayScreenTest::hasPlayScreen() const {
    // A dynamic_cast of null gives null, so a scene that is not built and a scene of another type
    // both count as absent.
    return dynamic_cast<game::GameScene*>(engine::scenes().scene(game::sceneName)) != nullptr;
}

game::GameScene& PlayScreenTest::playScreen() {
    auto* scene = dynamic_cast<game::GameScene*>(engine::scenes().scene(game::sceneName));
    if (!scene) throw std::logic_error("no play screen is built");
    return *scene;
}

std::vector<std::shared_ptr<Item>> PlayScreenTest::items() {
    return piecesOf<Item>(playScreen().layer("content"));
}
std::vector<std::shared_ptr<Bomb>> PlayScreenTest::bombs() {
    return piecesOf<Bomb>(playScreen().layer("content"));
}
std::vector<std::shared_ptr<BonusBox>> PlayScreenTest::bonusBoxes() {
    return piecesOf<BonusBox>(playScreen().layer("content"));
}

std::shared_ptr<Item> PlayScreenTest::newItem() {
    auto item = Item::create({.x = 0, .y = 0, .barcodeSetId = 1, .frenzyCallback = [](Item&) {}});
    playScreen().layer("content")->insert(item);
    return item;
}

void PlayScreenTest::missOnce() {
    dropIntoBasket(*newItem());
}

void PlayScreenTest::dropIntoBasket(engine::DisplayObject& piece) {
    // The centre is in content units but is used as a position in the piece's parent, so the
    // parent must share the content's origin and scale.
    const engine::Point sensor = centreOf(*playScreen().basket()->sensor());
    piece.setPosition(sensor.x, sensor.y);
    step(settleFrames);
}

void PlayScreenTest::throwOffScreen(engine::DisplayObject& piece) {
    step(); // on screen first, so that leaving it ends a contact
    piece.setPosition(engine::visibleArea().right + 200, piece.y());
    // The red cross of an item stays 100 ms before the report.
    advance(150);
}

void PlayScreenTest::moveIntoScanZone(engine::DisplayObject& piece) {
    const engine::Point zone = centreOf(*playScreen().scanner()->scanZone());
    piece.setPosition(zone.x, zone.y);
    step(settleFrames);
}

void PlayScreenTest::tapOverlayButton(const std::string& name) {
    auto button = overlayObject(name);
    std::shared_ptr<engine::DisplayObject> picture;
    // For a group, the centre of the button picture inside it is tapped, as the group's own bounds
    // can take in other children. An object without such a picture is tapped at its own centre.
    if (auto group = std::dynamic_pointer_cast<engine::Group>(button))
        picture = findByName(*group, buttonFactory::menuButtonImageName);
    const engine::Point centre = centreOf(picture ? *picture : *button);
    tap(centre.x, centre.y);
}

void PlayScreenTest::typeOnNumpad(const std::string& digits) {
    for (char digit : digits) {
        // Digit characters are consecutive, so '7' - '0' gives 7; the string should hold nothing
        // but digits.
        tapNumpadKey(digit - '0');
        advance(400); // apart enough not to make a double tap
    }
}

void PlayScreenTest::tapNumpadKey(int digit) {
    const Numpad& numpad = *playScreen().cashRegister()->numpad();
    // The key is found by the digit it carries, not by its index. A digit that no key carries
    // leads to no tap.
    for (std::size_t index = 0; index < Numpad::keyCount; ++index) {
        if (numpad.digit(index) != digit) continue;
        const engine::Point key = centreOf(*numpad.key(index));
        tap(key.x, key.y);
    }
}

void PlayScreenTest::fingerDown(engine::Point at) {
    m_finger = at;
    m_isFingerDown = true;
    press(at.x, at.y);
}

void PlayScreenTest::slideTo(engine::Point to, double ms) {
    // Copied because the loop overwrites m_finger, while each position is worked out from the
    // starting point.
    const engine::Point from = m_finger;
    const double start = rt().now();
    // The body runs at least once, so even a very short slide sends a move. From x 100 to 200 in
    // 150 ms, t is 0.5 after 75 ms and the finger is at 150; the cap at 1 makes the last move land
    // exactly on the target.
    do {
        step();
        const float t = static_cast<float>(std::min(1.0, (rt().now() - start) / ms));
        m_finger = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        moveTo(m_finger.x, m_finger.y);
    } while (rt().now() - start < ms);
}

void PlayScreenTest::fingerUp() {
    // Lifting a finger that is already up does nothing, so no stray release is sent.
    if (!m_isFingerDown) return;
    m_isFingerDown = false;
    release(m_finger.x, m_finger.y);
}

void PlayScreenTest::grab(const engine::DisplayObject& piece) {
    fingerDown(centreOf(piece));
}

bool PlayScreenTest::waitUntil(const std::function<bool()>& condition, double ms) {
    const double end = rt().now() + ms;
    // The condition is tested before the first step, so one that already holds costs no time, and
    // again after the last step before giving up.
    while (!condition()) {
        if (rt().now() >= end) return false;
        step();
    }
    return true;
}

bool PlayScreenTest::isOnScreen(const engine::DisplayObject& piece) {
    constexpr float reach = 10; // how far in a finger takes a piece at the edge
    // centreOf needs bounds, so a removed piece or one without bounds is answered before it is
    // called.
    if (piece.isRemoved() || !piece.contentBounds()) return false;
    const engine::Point centre = centreOf(piece);
    const engine::VisibleArea area = engine::visibleArea();
    // With the visible area from 0 to 480, a centre from x 10 to x 470 counts as on screen.
    return centre.x >= area.left + reach && centre.x <= area.right - reach && centre.y >= area.top + reach &&
           centre.y <= area.bottom - reach;
}

bool PlayScreenTest::scanByHand(Item& item) {
    grab(item);
    // The press may have gone to something else than this item; then the finger is lifted again
    // and nothing is carried.
    if (!item.isFocus()) {
        fingerUp();
        return false;
    }
    auto zone = [&] { return centreOf(*playScreen().scanner()->scanZone()); };
    // The item is taken once it is marked as scanned or has become the play screen's pending
    // barcode item.
    auto taken = [&] { return item.isScanned() || playScreen().pendingBarcodeItem().get() == &item; };
    while (!taken()) {
        // Noted before the slide, because a hit can already count on the way into the zone.
        const int hitsBefore = item.scanHitsLeft();
        slideTo(zone(), slideTime);
        // A pass ends with the item taken, with one hit fewer to go, or with neither within
        // scanWait. The last gives up and leaves the finger down, so the caller can still lift it.
        if (!waitUntil([&] { return taken() || item.scanHitsLeft() < hitsBefore; }, scanWait)) return false;
        if (taken()) break;
        // "Scan again": out of the zone while the scanner is off, then through it once more.
        slideTo({zone().x + 80, zone().y + 40}, slideTime);
        // The result is not used: if the scanner is still off after this time, the next pass runs
        // into its own limit and ends the loop.
        waitUntil([] { return Scanner::isScannerEnabled(); }, 2 * Scanner::pictureTime);
    }
    return true;
}

bool PlayScreenTest::carryIntoBasket(Item& item) {
    // The finger must already hold the item, since the slide starts from the finger's last place.
    slideTo(centreOf(*playScreen().basket()->sensor()), 2 * slideTime);
    // The finger stays down during the wait, as the item may trail behind it, and is lifted
    // whether or not the item was taken.
    const bool taken = waitUntil([&] { return item.isRemoved(); }, settleWait);
    fingerUp();
    return taken;
}

void PlayScreenTest::letGoOnBelt(Item& item) {
    // Waits until the item is both near the finger and slow, so that it is let go almost at rest.
    // An item 3 units across and 4 down from the finger is 5 away, which is not below
    // stillDistance, so the wait goes on. When the time runs out the finger is lifted all the
    // same.
    waitUntil(
        [&] {
            const engine::Point at = centreOf(item);
            const engine::Point speed = engine::physics().getLinearVelocity(item);
            return std::hypot(at.x - m_finger.x, at.y - m_finger.y) < stillDistance &&
                   std::hypot(speed.x, speed.y) < stillSpeed;
        },
        settleWait);
    fingerUp();
}

bool PlayScreenTest::flingOffScreen(Bomb& bomb) {
    grab(bomb);
    if (!bomb.isFocus()) {
        fingerUp();
        return false;
    }
    const engine::VisibleArea area = engine::visibleArea();
    // The finger stops 1 unit inside the right edge and lets go at once; the bomb has to cover the
    // rest of the way with the speed it gained in the slide.
    slideTo({area.right - 1, area.top + 40}, 200);
    fingerUp();
    return waitUntil([&] { return bomb.isRemoved(); }, 1000);
}

int PlayScreenTest::playing(const engine::AudioHandle& sound) {
    return engine::audio().activeChannelsOf(sound);
}

void PlayScreenTest::markConsole() {
    // The mark is a number of lines, not an iterator, so it stays usable while the console grows.
    m_mark = consoleLines().size();
}

std::vector<std::string> PlayScreenTest::linesSinceMark() {
    const auto& lines = consoleLines();
    // With the mark at 5 and 8 lines printed, the last 3 are returned. The min keeps the start
    // within the list if it holds fewer lines than when it was marked.
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_mark, lines.size())), lines.end()};
}

std::vector<std::string> PlayScreenTest::linesAmong(const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    // Lines come out in the order they were printed, repeats included, whatever the order of
    // wanted; a test can thus check a sequence while other lines are mixed in.
    for (const auto& line : linesSinceMark())
        if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) out.push_back(line);
    return out;
}

} // namespace testing_support
