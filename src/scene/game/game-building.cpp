// The play screen's building: the mode, the layers, the physics world, every object of the field in
// its place, and the state a new game starts with.
#include "scene/game/game.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/physics.hpp"
#include "engine/weak-bind.hpp"
#include "libs/level-select-config.hpp"
#include "scene/game/lib/bonus-manager.hpp"
#include "scene/game/lib/bounds-collision-detector.hpp"
#include "scene/game/lib/cash-register.hpp"
#include "scene/game/lib/conveyor-belt.hpp"
#include "scene/game/lib/countdown.hpp"
#include "scene/game/lib/endless-spawn-manager.hpp"
#include "scene/game/lib/level-spawn-manager.hpp"
#include "scene/game/lib/lifes-bar.hpp"
#include "scene/game/lib/scanner.hpp"
#include "scene/game/lib/score.hpp"
#include "scene/game/lib/supermarket-basket.hpp"
#include "scene/sfx.hpp"
#include "scene/storage-manager.hpp"
#include "scene/utils.hpp"
#include "scene/vfx.hpp"

#include <algorithm>

namespace game {

namespace {

constexpr const char* backgroundPath = "scene/game/img/background.jpg";
constexpr const char* pauseButtonPath = "scene/game/img/button_pause.png";
constexpr const char* scoreDevicePath = "scene/game/img/score_device.png";
constexpr const char* doubleScoreIconPath = "scene/game/img/multiplied_by_2.png";
constexpr const char* displayFont = "Open_24_Display_St.ttf";
constexpr const char* systemBoldFont = "systemBold.ttf";

// With the visible area's top at 0, topOffset is 20. When the area reaches above the content area,
// its top is negative and topOffset shrinks with it: a top of -30 gives -10.
constexpr float edgeDistance = 20; // what topOffset means: the pause button's and bottom row's distance
constexpr float tabletShift = 20;  // further in from the top and bottom edges on a tablet
constexpr float basketWidth = 130, basketHeight = 110;
// beltEndOffsetX has the same value as basketWidth but is not derived from it, so a change to one
// does not carry over to the other.
constexpr float beltHeight = 85, beltSensorHeight = 2, beltEndOffsetX = 130;
constexpr float scoreDeviceWidth = 130, scoreDeviceHeight = 150;

// The list is built on the first call and shared by later ones. Its names are the strings passed
// to layer() throughout the play screen, so renaming a layer means changing those calls too.
const std::vector<engine::LayerSpec>& layerSpecs() {
    static const std::vector<engine::LayerSpec> specs = {
        {"underlay", {}},
        {"scene", {{"background", {}}, {"content", {}}, {"content_overlay", {}}, {"ui", {}}}},
        {"overlay", {}},
    };
    return specs;
}

} // namespace

// Seeding from the clock makes the random draws differ from game to game. The field itself is not
// built before create().
GameScene::GameScene() : m_random(engine::clockSeededTwister()) {}

// Defined here rather than inline, so that the code destroying members such as the unique_ptr
// m_layers is compiled where their types are complete.
GameScene::~GameScene() = default;

// Meant for level mode only: create() brings the level number into the table's range in that mode
// alone. Callers test m_isLevelMode first, as onClockTick() does.
const LevelRecord& GameScene::currentLevelRecord() const {
    return level(m_currentLevel);
}

// The order matters: mode and level come first, then the edge distances, the layers and the
// physics world, because buildField() reads or fills all of them.
void GameScene::create(engine::SceneEvent&) {
    const auto mode = settingText("gameMode");
    // Any value other than "arcade" selects level mode.
    m_isLevelMode = mode != "arcade";
    if (m_isLevelMode) {
        // The level played is always one of the table's, and the level end reads the same number.
        int& current = levelSelectConfig().currentLevel;
        // The size is converted to int so that it can be compared with the signed level number and
        // passed to std::clamp, which also needs the table to hold at least one level. With 12
        // levels, 15 becomes 12 and 0 becomes 1.
        const int last = static_cast<int>(levelConfig().size());
        if (current < 1 || current > last) {
            const int played = std::clamp(current, 1, last);
            engine::print("No level ", current, " --> Playing level ", played);
            current = played;
        }
    }
    // Read after the correction above, so that in level mode the copy and the shared configuration
    // agree.
    m_currentLevel = levelSelectConfig().currentLevel;
    if (m_isLevelMode)
        engine::print("Game Mode: Current level: ", m_currentLevel);
    else
        engine::print("Game Mode: Arcade / Endless");

    const engine::VisibleArea area = engine::visibleArea();
    m_isTablet = utils::isiPad();
    m_topOffset = area.top + edgeDistance;
    // For a visible area from 0 to 320 this gives 320 - 20 = 300, or 280 on a tablet.
    m_bottomRowY = area.bottom - m_topOffset - (m_isTablet ? tabletShift : 0);
    // onClockTick() spawns a box when the seconds within the minute divide evenly by this value,
    // so it must not be 0. With 30, boxes come at 30, 60 and 90 seconds; with 5, at 5, 10, 15 and
    // so on.
    m_scoreValues.bonusBoxSpawnInterval = gameConfig().debugSettings.fasterBonusBoxSpawn ? 5 : 30;
    // Left of the visible edge, so that objects enter from outside. createBonusBox() starts
    // another 30 units further left.
    m_spawnPosition = {.spawnPositionX = area.left - 70, .spawnPositionY = area.centerY()};

    m_layers = std::make_unique<engine::LayerGroups>(view(), layerSpecs());
    // The background and the scanner's device and window hold still beneath everything that moves:
    // drawn from one composed picture.
    view()->setCached(true);

    // The world exists from here on but stands still through tutorial and countdown;
    // onCountdownFinished() sets it going.
    engine::physics().start();
    engine::physics().pause();

    buildField();
}

// Later steps use earlier results: the bonus manager is placed from the lives bar, the spawn
// managers take the belt, and the score display stands on its device. Callbacks into the screen
// are bound weakly, so the objects do not keep it alive.
void GameScene::buildField() {
    const engine::VisibleArea area = engine::visibleArea();
    engine::Group* underlay = layer("underlay");
    engine::Group* background = layer("background");
    engine::Group* contentOverlay = layer("content_overlay");
    engine::Group* overlay = layer("overlay");

    auto picture = engine::Image::create(underlay, backgroundPath, area.width(), area.height());
    // With the anchor in the top left corner, the position below is that corner and the picture
    // fills the visible area exactly.
    picture->setAnchor(0, 0);
    picture->setPosition(area.left, area.top);

    // Created even when it is hidden, because onClockTick() writes to it every second without a
    // check.
    m_debugText = engine::Text::create(overlay, {.text = "00:00, Speed: 0",
                                                 .x = area.centerX(),
                                                 .y = m_topOffset,
                                                 .font = systemBoldFont,
                                                 .fontSize = 20,
                                                 .align = engine::TextAlign::center});
    m_debugText->setFillColor(engine::colors::black);
    m_debugText->setVisible(gameConfig().debugSettings.debugTextVisible);
    m_debugText->setMyName(debugTextName);

    // topOffset counts the visible area's overhang above the content area twice where no tablet shift
    // makes up for it (a 4:3 window off a tablet): there the two edge rows are kept their 20 units
    // inside the visible area, so that nothing is cut off.
    const float bottomRowY = std::min(m_bottomRowY, area.bottom - edgeDistance);
    // In level mode m_lifesBar stays null, so code that both modes reach has to test the mode or
    // the pointer before using it.
    if (!m_isLevelMode) {
        m_lifesBar = LifesBar::create({.x = area.left + 20,
                                       .y = bottomRowY,
                                       .max = gameConfig().maxLifesEndlessMode,
                                       .spacing = 12,
                                       .width = 30,
                                       .height = 30});
        overlay->insert(m_lifesBar);
    }

    // Without a lives bar, the place where it would stand is used instead, so the bonus manager
    // keeps its position in both modes.
    const float bonusManagerX = m_lifesBar ? m_lifesBar->x() + 100 + 50 : area.left + 20 + 100 + 50;
    m_bonusManager = BonusManager::create(
        {.posX = bonusManagerX, .posY = bottomRowY, .imageWidth = 100, .imageHeight = 20});
    layer("ui")->insert(m_bonusManager);

    m_countdown = Countdown::create({.posX = area.centerX(), .posY = area.centerY(), .delay = 300});
    // The stage is outside this screen's view, so the countdown does not go with it;
    // removeStageObjects() takes it away.
    engine::stage()->insert(m_countdown);

    m_pauseButton = engine::Image::create(overlay, pauseButtonPath, 30, 30);
    // With the area's top at -30 off a tablet, this is -30 - 10 = -40, above the visible edge; the
    // maximum below makes it -10.
    const float pauseY = area.top + m_topOffset + (m_isTablet ? tabletShift : 0);
    m_pauseButton->setPosition(area.left + 20, std::max(pauseY, area.top + edgeDistance));
    // startGame() shows it after the countdown, once the clock timer that pause() holds exists.
    m_pauseButton->setVisible(false);
    m_pauseButton->setMyName(pauseButtonName);
    // A strong pointer here would form a cycle, screen to button to listener and back, and the
    // screen would never be freed.
    m_pauseButton->addTapListener([self = weak_from_this()](engine::TapEvent&) {
        if (auto scene = self.lock()) {
            sfx::playSound(sfx::soundTable().playButtonSound);
            scene->pauseGame();
        }
        return true;
    });

    // onFrenzyTouch() sends touched items to 65 units from the right edge, a distance with its own
    // constant, so moving or resizing the basket means adjusting that one too.
    m_basket =
        SupermarketBasket::create({.posX = area.right - basketWidth / 1.8f,
                                   .posY = area.bottom - basketHeight / 3,
                                   .width = basketWidth,
                                   .height = basketHeight,
                                   .scoreCallback = engine::weakBind(this, &GameScene::onBasketScore),
                                   .removeLifeCallback = engine::weakBind(this, &GameScene::onBasketMiss),
                                   .emitterGroup = layer("content"),
                                   .isLevelMode = m_isLevelMode});
    contentOverlay->insert(m_basket);

    // Shared ownership matters here: the reset of a speed bonus keeps the belt until its timer
    // ends, even if the screen has gone.
    m_belt = ConveyorBelt::create({.width = 2 * area.width() - 2 * basketWidth - 20,
                                   .height = beltHeight,
                                   .positionX = area.left,
                                   .positionY = area.bottom - 25,
                                   .sensorHeight = beltSensorHeight,
                                   .beltEndOffsetX = beltEndOffsetX});
    contentOverlay->insert(m_belt);

    // Exactly one of the two managers exists in a game and the other pointer stays null, which
    // removeStageObjects() allows for.
    if (m_isLevelMode)
        m_levelSpawnManager =
            LevelSpawnManager::create({.conveyorBelt = m_belt, .levelConfig = currentLevelRecord()});
    else
        m_endlessSpawnManager = EndlessSpawnManager::create({.conveyorBelt = m_belt});

    m_scanner = Scanner::create(
        {.posX = area.left + 115,
         .posY = area.top + (m_isTablet ? 150 : 120),
         .scannerImageWidth = 200,
         .scannerImageHeight = 200,
         .barcodeObjectScannedCallback = engine::weakBind(this, &GameScene::onBarcodeObjectScanned),
         .normalItemScannedCallback = engine::weakBind(this, &GameScene::onNormalItemScanned)});
    background->insert(m_scanner);

    buildScoreDevice();

    m_cashRegister =
        CashRegister::create({.x = area.right - 160,
                              .y = area.top + 110,
                              .width = 320,
                              .height = 220,
                              .textFieldHeight = 25,
                              .textFont = displayFont,
                              .textSize = 18,
                              .enteredNumberCallback = engine::weakBind(this, &GameScene::onNumberEntered)});
    m_cashRegister->setVisible(false);
    background->insert(m_cashRegister);

    m_boundsDetector = BoundsCollisionDetector::create(engine::weakBind(this, &GameScene::onOutOfBounds));
    engine::stage()->insert(m_boundsDetector);

    buildFrenzyEmitter();
}

// The score device with the score display, the label under it and the double-score icon, all placed
// from the device.
void GameScene::buildScoreDevice() {
    const engine::VisibleArea area = engine::visibleArea();
    engine::Group* background = layer("background");
    // Repeats the scanner's posY from buildField(); both must change together for the device to
    // keep its place relative to the scanner.
    const float scannerY = area.top + (m_isTablet ? 150 : 120);

    m_scoreDevice = engine::Image::create(background, scoreDevicePath, scoreDeviceWidth, scoreDeviceHeight);
    m_scoreDevice->setPosition(area.right - (m_isTablet ? 190 : 220), scannerY + (m_isTablet ? 70 : 60));
    m_scoreDevice->setMyName(scoreDeviceName);
    const float deviceX = m_scoreDevice->x(), deviceY = m_scoreDevice->y();

    // In arcade mode the display sits 5 units left of the device's middle, and the label below
    // adds those 5 back.
    m_score = Score::create({.x = m_isLevelMode ? deviceX : deviceX - 5,
                             .y = deviceY - scoreDeviceHeight / 3,
                             .font = displayFont,
                             .size = 24,
                             .align = engine::TextAlign::center});
    background->insert(m_score);
    // Level mode shows the playing time here. This is the text formatClock() gives for 0 seconds,
    // shown until the first clock tick.
    if (m_isLevelMode) m_score->set("00:00");

    const int highscore = storage::getHighscore();

    const std::string label =
        m_isLevelMode ? engine::concat("Level ", m_currentLevel) : engine::concat("BEST: ", highscore);
    m_scoreLabel = engine::Text::create(background, {.text = label,
                                                     .x = m_isLevelMode ? deviceX : m_score->x() + 5,
                                                     .y = m_score->y() + 30,
                                                     .font = displayFont,
                                                     .fontSize = 16});
    m_scoreLabel->setMyName(scoreLabelName);

    m_doubleScoreIcon = engine::Image::create(background, doubleScoreIconPath, 24, 24);
    m_doubleScoreIcon->setPosition(m_score->x() + 35, m_score->y());
    // Visible only while a double-score bonus runs: startDoubleScore() shows it and the timer's
    // reset hides it.
    m_doubleScoreIcon->setVisible(false);
    m_doubleScoreIcon->setMyName(doubleScoreIconName);
    vfx::breath(m_doubleScoreIcon);
}

void GameScene::buildFrenzyEmitter() {
    // One rectangle size for the whole game, drawn from the screen's own generator.
    const int width = m_random.randomInt(10, 15);
    const int height = m_random.randomInt(10, 15);
    // It stands on the stage because a running frenzy may outlast the screen. Fade in, hold and
    // fade out add up to 100 + 1900 + 50 = 2050 ms, which confettiLifeTime in the bonus code must
    // match, or a leftover emitter is removed too early or too late.
    m_frenzyEmitter = engine::Emitter::create(
        engine::stage(), {.kind = engine::ParticleKind::rect,
                          .width = static_cast<float>(width),
                          .height = static_cast<float>(height),
                          .colors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}},
                          .areaWidth = 1000,
                          .areaHeight = 10,
                          .angleMin = 0,
                          .angleMax = 0,
                          .speed = 5,
                          .gravity = 0.1f,
                          .fadeInTime = 100,
                          .holdTime = 1900,
                          .fadeOutTime = 50,
                          .startAlpha = 0,
                          .emitCount = 2,
                          .emitInterval = 100});
}

void registerScene() {
    // The factory makes a new screen on each call. It has to be owned by a shared_ptr, since the
    // listeners and timer resets rely on weak_from_this().
    engine::scenes().registerScene(sceneName, [] { return std::make_shared<GameScene>(); });
}

} // namespace game
