#include "support/play-screen.hpp"

#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/console.hpp"
#include "engine/layers.hpp"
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
#include <stdexcept>

namespace testing_support {

namespace {

// Enough frames for a placed piece's contact to be collected and told.
constexpr int settleFrames = 3;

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
    engine::scenes().destroyAll();
    GameTest::TearDown();
}

game::GameScene& PlayScreenTest::openGame(PlayMode mode, int level, bool withTutorial) {
    engine::scenes().destroyAll();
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

void PlayScreenTest::dropIntoBasket(engine::DisplayObject& piece) {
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
    if (auto group = std::dynamic_pointer_cast<engine::Group>(button))
        picture = findByName(*group, buttonFactory::menuButtonImageName);
    const engine::Point centre = centreOf(picture ? *picture : *button);
    tap(centre.x, centre.y);
}

void PlayScreenTest::typeOnNumpad(const std::string& digits) {
    const Numpad& numpad = *playScreen().cashRegister()->numpad();
    for (char digit : digits) {
        for (std::size_t index = 0; index < Numpad::keyCount; ++index) {
            if (numpad.digit(index) != digit - '0') continue;
            const engine::Point key = centreOf(*numpad.key(index));
            tap(key.x, key.y);
            advance(400); // apart enough not to make a double tap
        }
    }
}

void PlayScreenTest::markConsole() {
    m_mark = consoleLines().size();
}

std::vector<std::string> PlayScreenTest::linesSinceMark() {
    const auto& lines = consoleLines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_mark, lines.size())), lines.end()};
}

std::vector<std::string> PlayScreenTest::linesAmong(const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const auto& line : linesSinceMark())
        if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) out.push_back(line);
    return out;
}

} // namespace testing_support
