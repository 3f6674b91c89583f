#include "scene/loading/loading.hpp"

#include "engine/timer.hpp"
#include "scene/navigation.hpp"

#include <memory>

namespace loading {

namespace {

constexpr float pictureWidth = 400, pictureHeight = 80;
constexpr double delay = 500;        // ms from the arrival to the new play screen
constexpr double gameFadeTime = 250; // ms

} // namespace

void LoadingScene::create(engine::SceneEvent&) {
    const engine::VisibleArea area = engine::display().visibleArea();
    auto group = engine::Group::create(view());
    auto picture =
        engine::Image::create(group.get(), "scene/loading/img/Loading.png", pictureWidth, pictureHeight);
    picture->setPosition(area.centerX(), area.centerY());
    picture->setMyName("loadingImage");
}

void LoadingScene::show(engine::SceneEvent& event) {
    if (event.phase != engine::ScenePhase::did) return;
    // Neither kept nor cancelled: the loading screen is never left before it fires.
    engine::timers().performWithDelay(delay, [] {
        engine::scenes().removeScene(navigation::gameScene);
        engine::scenes().gotoScene(navigation::gameScene,
                                   {.effect = engine::SceneEffect::fade, .time = gameFadeTime});
    });
}

void registerScene() {
    engine::scenes().registerScene(sceneName, [] { return std::make_shared<LoadingScene>(); });
}

} // namespace loading
