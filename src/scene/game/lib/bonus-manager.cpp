/*
 * Marks the running bonus with a picture and ends it when its time is up. The images are built
 * once, hidden, and named by their type string, so startTimer finds the right one by comparing
 * names. Afterwards only visibility changes, and a delayed call hides the images and runs the
 * caller's reset.
 */
#include "scene/game/lib/bonus-manager.hpp"

#include "engine/timer.hpp"
#include "scene/vfx.hpp"

#include <stdexcept>

namespace {

constexpr float breathStrength = 0.05f;
constexpr double breathLegTime = 800; // ms

struct IndicatorImage {
    std::string_view type;
    const char* path;
};

constexpr IndicatorImage indicatorImageTable[] = {
    {BonusManager::bonusTypes.doubleScore, "scene/game/img/bonus_doubleScore.png"},
    {BonusManager::bonusTypes.frenzy, "scene/game/img/bonus_frenzy.png"},
    {BonusManager::bonusTypes.slowDown, "scene/game/img/bonus_slowDown.png"},
    {BonusManager::bonusTypes.speedUp, "scene/game/img/bonus_speedUp.png"},
    {BonusManager::bonusTypes.additionalLife, "scene/game/img/bonus_life.png"},
};

} // namespace

std::shared_ptr<BonusManager> BonusManager::create(const BonusManagerParams& params) {
    std::shared_ptr<BonusManager> manager(new BonusManager());
    manager->setPosition(params.posX, params.posY);
    for (const auto& entry : indicatorImageTable) {
        auto image = engine::Image::create(manager.get(), entry.path, params.imageWidth, params.imageHeight);
        image->setMyName(std::string(entry.type));
        vfx::breath(image, breathStrength, breathLegTime);
        image->setVisible(false);
        manager->m_indicatorImages.push_back(image);
    }
    return manager;
}

void BonusManager::hideIndicators() {
    for (const auto& image : m_indicatorImages)
        image->setVisible(false);
}

void BonusManager::startTimer(const BonusTimerParams& params) {
    // The optionals are tested for presence, not value, so a timer of 0 passes. The check comes
    // before hideIndicators, so a refused call leaves the current indicator as it was.
    if (!params.type || !params.timer || !params.resetCallback) throw std::invalid_argument("Invalid params");
    hideIndicators();
    for (const auto& image : m_indicatorImages)
        if (image->myName() == *params.type) image->setVisible(true);

    auto self = std::weak_ptr<BonusManager>(std::static_pointer_cast<BonusManager>(shared_from_this()));
    // The closure holds its own copy of the reset and only a weak pointer to the manager, so the
    // bonus is still undone when the manager has gone.
    engine::timers().performWithDelay(*params.timer, [self, reset = params.resetCallback] {
        if (auto manager = self.lock(); manager && !manager->isRemoved()) manager->hideIndicators();
        reset();
    });
}
