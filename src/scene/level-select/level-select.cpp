/*
 * Redraws the level grid and its back button whenever the screen is about to appear, and ties the
 * menu's music to showing and hiding. create stores the optional music channel that show and hide
 * share; without one, both leave the music alone.
 */
#include "scene/level-select/level-select.hpp"

#include "libs/level-select-config.hpp"
#include "scene/analytics.hpp"
#include "scene/menu/menu.hpp"
#include "scene/navigation.hpp"
#include "scene/sfx.hpp"
#include "scene/utils.hpp"

namespace levelSelect {

namespace {

constexpr const char* backButtonImage = "scene/level-select/img/back_button.png";
constexpr float backButtonSize = 30;
constexpr float backButtonInset = 20;
constexpr float tabletDrop = 20;

} // namespace

void LevelSelectScene::create(engine::SceneEvent& event) {
    m_musicChannel = event.params.get<int>(menu::musicChannelParam);
}

void LevelSelectScene::show(engine::SceneEvent& event) {
    // The later phase only logs; the redraw belongs to the earlier one, so the screen comes into
    // view with current progress.
    if (event.phase == engine::ScenePhase::did) {
        analytics::logScreenName("Level Select");
        return;
    }
    // Takes the first child until none is left. Counting an index upwards instead would skip
    // children, as each removal moves the rest down.
    while (view()->numChildren() > 0)
        view()->child(0)->removeSelf();
    levelSelectConfig().drawGrid(*view());
    addBackButton();
    if (m_musicChannel) sfx::resumeMusic(m_musicChannel);
}

void LevelSelectScene::hide(engine::SceneEvent& event) {
    // Acts before the screen leaves, and once per hiding rather than in both phases.
    if (event.phase != engine::ScenePhase::will) return;
    if (m_musicChannel) sfx::stopMusic(m_musicChannel);
}

void LevelSelectScene::addBackButton() {
    const engine::VisibleArea area = engine::display().visibleArea();
    auto button = engine::Image::create(view(), backButtonImage, backButtonSize, backButtonSize);
    // Measured from the visible area's edges, so it stands wholly on screen whatever its shape.
    button->setPosition(area.left + backButtonInset,
                        area.top + backButtonInset + (m_isTablet ? tabletDrop : 0));
    button->setMyName("backButton");
    // A strong pointer held by the listener would keep the scene alive as long as the button
    // exists.
    std::weak_ptr<LevelSelectScene> self = weak_from_this();
    button->addTapListener([self](engine::TapEvent&) {
        if (auto scene = self.lock()) scene->onBackTapped();
        return true;
    });
}

void LevelSelectScene::onBackTapped() {
    sfx::playSound(sfx::soundTable().playButtonSound);
    analytics::logEvent("userAction", "Back button pressed", "Level Select");
    navigation::goToMenu();
}

void registerScene() {
    const bool isTablet = utils::isiPad();
    engine::scenes().registerScene(sceneName,
                                   [isTablet] { return std::make_shared<LevelSelectScene>(isTablet); });
}

} // namespace levelSelect
