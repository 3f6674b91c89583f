/*
 * Records the result of a finished level and presents it in an overlay. create takes the
 * LevelProgress parameter, stores the stars with the level-select configuration and lays out the
 * window, leaving the star count, the outcome and three hidden star images in members. show then
 * reads those members to pick the sound and to time the reveals, so it depends on create having
 * run. The button handlers work on currentLevel of that shared configuration and hand over to
 * navigation.
 */
#include "scene/level-end/level-end.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/pretty-print.hpp"
#include "engine/timer.hpp"
#include "engine/utility-kit.hpp"
#include "engine/weak-bind.hpp"
#include "libs/level-select-config.hpp"
#include "scene/analytics.hpp"
#include "scene/navigation.hpp"
#include "scene/screen-parts.hpp"
#include "scene/sfx.hpp"
#include "scene/translations.hpp"
#include "scene/vfx.hpp"

#include <functional>
#include <stdexcept>

namespace levelEnd {

namespace {

constexpr const char* screenName = "Level End";

constexpr float backdropAlpha = 0.4f;
constexpr float windowSize = 300;
// Raising means subtracting, as y grows downwards; negative offsets below therefore lie above the
// window's centre.
constexpr float windowRaise = 10; // the window's centre above half the visible area's height

// Offsets from the window's centre unless said otherwise.
constexpr float titleOffsetY = -125;
constexpr float titleFontSize = 11;
constexpr float starBackgroundOffsetY = -30;
constexpr float starBackgroundWidth = 160, starBackgroundHeight = 80;
constexpr float littleStarSize = 45, bigStarSize = 60;
// From the star background's centre.
constexpr float sideStarOffsetX = 54, sideStarOffsetY = 14;
constexpr float middleStarOffsetY = -5;
constexpr float receiptOffsetY = 55;
constexpr float receiptWidth = 230, receiptHeight = 70;
// 230 * 0.85 leaves 195.5 for each of the two text lines.
constexpr float receiptTextShare = 0.85f; // of the receipt's width: the paper inside its torn edges
constexpr float resultLineAboveReceipt = 20;
constexpr float resultFontSize = 12;
constexpr float timeLineBelowResult = 30;
constexpr float timeFontSize = 9;
// The window ends 150 below its centre, so buttons 50 high at 140 span 115 to 165 and straddle its
// lower edge.
constexpr float buttonRowOffsetY = 140;
constexpr float buttonSize = 50;
// Centre to centre: buttons 50 wide keep a gap of 10.
constexpr float buttonSpacing = 60;

// From the end of the opening fade; one per star, left to right.
constexpr std::array<double, 3> revealDelays{500, 750, 1000};
constexpr float revealImpactStrength = 0.5f;
constexpr double revealImpactTime = 800;

std::shared_ptr<engine::Image> picture(engine::Group& parent, const char* path, float width, float height,
                                       float x, float y, const char* name) {
    auto image = engine::Image::create(&parent, path, width, height);
    image->setPosition(x, y);
    image->setMyName(name);
    return image;
}

// The room's width and height become the text's maxWidth and maxHeight. The title passes the
// banner's room, while the receipt lines give a width and leave the height at 0.
std::shared_ptr<engine::Text> label(engine::Group& parent, std::string text, float x, float y,
                                    const char* font, float size, engine::Color colour, const char* name,
                                    screen::Room room) {
    auto line = engine::Text::create(&parent, {.text = std::move(text),
                                               .x = x,
                                               .y = y,
                                               .font = font,
                                               .fontSize = size,
                                               .align = engine::TextAlign::center,
                                               .maxWidth = room.width,
                                               .maxHeight = room.height});
    line->setFillColor(colour);
    line->setMyName(name);
    return line;
}

// Called from the timers that show starts, after they have checked that the star still exists and
// is on the stage.
void revealStar(const std::shared_ptr<engine::Image>& star) {
    star->setVisible(true);
    vfx::impact(star, revealImpactStrength, revealImpactTime);
}

} // namespace

// In create this record feeds just the console line; what goes to the level-select configuration
// is the star count and the unlocking.
engine::Record toRecord(const LevelProgress& progress) {
    engine::Record record;
    record["level"] = progress.level;
    record["levelItemCount"] = progress.levelItemCount;
    record["scoredCount"] = progress.scoredCount;
    record["missedCount"] = progress.missedCount;
    record["gameplayTime"] = progress.gameplayTime;
    record["stars"] = progress.stars;
    record["score"] = progress.score;
    return record;
}

void LevelEndScene::create(engine::SceneEvent& event) {
    const auto progress = event.params.get<LevelProgress>(levelProgressParam);
    // Checked before anything is stored or drawn, so a call without the parameter leaves the
    // stored progress as it was.
    if (!progress) throw std::invalid_argument("No params available");

    m_stars = progress->stars;
    // The outcome comes from the misses, not from the stars, which are taken as handed over. With
    // a limit of 3, two misses complete the level and three fail it.
    m_completed = progress->missedCount < gameConfig().maxLifesLevelMode;
    engine::print("Level progress: ", engine::prettyPrint(toRecord(*progress)));

    engine::LevelSelect& levels = levelSelectConfig();
    // A copy taken before the calls below; the stars, the result line and the test for a next
    // level all use this number, so they agree with each other.
    const int level = levels.currentLevel;
    levels.setStars(m_stars, level);
    if (m_completed) levels.unlockNextLevel();

    const engine::VisibleArea area = engine::display().visibleArea();
    auto group = engine::Group::create(view());

    auto backdrop = screen::veil(group.get(), backdropAlpha);

    // With a visible height of 320, wy is 150: the title stands at 25, the star background at 120,
    // the receipt at 205 and the buttons at 290.
    const float wx = area.centerX(), wy = area.height() / 2 - windowRaise;
    picture(*group, "scene/menu/img/window_empty_wide_with_banner.png", windowSize, windowSize, wx, wy,
            "window");
    label(*group, translations::get(m_completed ? "Level Complete" : "Level Failed"), wx, wy + titleOffsetY,
          "kenvector_future.ttf", titleFontSize, engine::colors::white, "title",
          screen::bannerTitleRoom(windowSize, windowSize));

    const float sx = wx, sy = wy + starBackgroundOffsetY;
    picture(*group, "scene/level-end/img/star_background.png", starBackgroundWidth, starBackgroundHeight, sx,
            sy, "starBackground");
    // The order matters: show pairs each index with the same index in revealDelays. One earned
    // star appears on the left, a second in the middle, a third on the right.
    m_starImages = {
        picture(*group, "scene/level-end/img/little_star.png", littleStarSize, littleStarSize,
                sx - sideStarOffsetX, sy + sideStarOffsetY, "leftStar"),
        picture(*group, "scene/level-end/img/big_star.png", bigStarSize, bigStarSize, sx,
                sy + middleStarOffsetY, "middleStar"),
        picture(*group, "scene/level-end/img/little_star.png", littleStarSize, littleStarSize,
                sx + sideStarOffsetX, sy + sideStarOffsetY, "rightStar"),
    };
    for (const auto& star : m_starImages)
        star->setVisible(false);

    const float ry = wy + receiptOffsetY;
    picture(*group, "scene/game-over/img/receipt_score.png", receiptWidth, receiptHeight, wx, ry, "receipt");
    const float resultY = ry - resultLineAboveReceipt;
    const screen::Room receiptLineRoom{receiptWidth * receiptTextShare, 0};
    label(*group,
          engine::concat("Level ", level, " ", translations::get(m_completed ? "Completed" : "Failed")), wx,
          resultY, "MODES___.ttf", resultFontSize, engine::colors::black, "resultLine", receiptLineRoom);
    // The clock text is shown for a completed level only; a failed one gets a fixed message in its
    // place.
    label(*group,
          m_completed ? translations::get("Level Time") + progress->gameplayTime
                      : translations::get("Level Game Over"),
          wx, resultY + timeLineBelowResult, "MODES___.ttf", timeFontSize, engine::colors::black, "timeLine",
          receiptLineRoom);

    // Builds one button of the row; the buttons differ in picture, x, name and handler. The lambda
    // may capture by reference because it is used only inside create, but the tap listener lives
    // on with the image and so owns its copy of onTap.
    auto button = [&](const char* path, float x, const char* name, void (LevelEndScene::*handler)()) {
        auto image = picture(*group, path, buttonSize, buttonSize, x, wy + buttonRowOffsetY, name);
        image->addTapListener([onTap = engine::weakBind(this, handler)](engine::TapEvent&) {
            onTap();
            return true;
        });
        return image;
    };
    // Kept in a variable because its visibility is decided below; the other two buttons need no
    // further handling.
    auto next = button("scene/menu/img/button_play.png", wx, "nextButton", &LevelEndScene::onNextTapped);
    button("scene/game-over/img/button_restart.png", wx - buttonSpacing, "restartButton",
           &LevelEndScene::onRestartTapped);
    button("scene/game-over/img/button_exit.png", wx + buttonSpacing, "exitButton",
           &LevelEndScene::onExitTapped);
    // Asked after the unlocking above, so the answer is given on the configuration as this result
    // has left it. On the last level the row keeps its middle place empty.
    next->setVisible(levels.hasNextLevel(level));
}

void LevelEndScene::show(engine::SceneEvent& event) {
    // The earlier phase is ignored, so the sound and the reveal delays start once the overlay has
    // fully arrived.
    if (event.phase != engine::ScenePhase::did) return;
    analytics::logScreenName(screenName);
    const sfx::SoundTable& sounds = sfx::soundTable();
    sfx::playSound(m_completed ? sounds.levelCompleteSound : sounds.gameOverSound);
    // A reveal still pending when the overlay is discarded finds its star gone or off the stage and
    // does nothing.
    for (int i = 0; i < m_stars && i < static_cast<int>(m_starImages.size()); ++i) {
        // The loop's second condition caps the index at the three images even if m_stars were
        // larger, and revealDelays has as many entries. Two stars give reveals at 500 and 750 ms;
        // 0 stars start no timer.
        std::weak_ptr<engine::Image> star = m_starImages[i];
        engine::timers().performWithDelay(revealDelays[i], [star] {
            if (auto alive = star.lock(); alive && alive->contentBounds()) revealStar(alive);
        });
    }
}

void LevelEndScene::onNextTapped() {
    sfx::playSound(sfx::soundTable().playButtonSound);
    analytics::logEvent("userAction", "Next level button pressed", screenName);
    engine::LevelSelect& levels = levelSelectConfig();
    // Tested again although the button is hidden without a next level, so currentLevel cannot step
    // past the last one. The step comes before navigation starts, so the new play screen is built
    // with the level already chosen.
    if (levels.hasNextLevel(levels.currentLevel)) ++levels.currentLevel;
    navigation::startGameThroughLoading();
}

// Leaves currentLevel untouched, which is what makes the new game a repeat of the same level.
void LevelEndScene::onRestartTapped() {
    sfx::playSound(sfx::soundTable().playButtonSound);
    analytics::logEvent("userAction", "Restart button pressed", screenName);
    navigation::startGameThroughLoading();
}

void LevelEndScene::onExitTapped() {
    sfx::playSound(sfx::soundTable().playButtonSound);
    analytics::logEvent("userAction", "Exit button pressed", screenName);
    navigation::leaveGameForMenu();
}

void registerScene() {
    // The factory passes nothing to the scene: the result travels in the event's parameters. The
    // scene must be owned by a shared_ptr, as make_shared provides, for weak references to it to
    // work.
    engine::scenes().registerScene(sceneName, [] { return std::make_shared<LevelEndScene>(); });
}

} // namespace levelEnd
