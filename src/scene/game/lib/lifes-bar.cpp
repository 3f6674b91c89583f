/*
 * Keeps a life count and shows it as a row of icons rebuilt from scratch at each change.
 * removeLife and addLife both end in drawIcons, which works out the lost icons from m_max and
 * m_count alone.
 */
#include "scene/game/lib/lifes-bar.hpp"

#include "engine/console.hpp"
#include "engine/utility-kit.hpp"
#include "scene/vfx.hpp"

#include <algorithm>

namespace {
constexpr const char* crossImage = "scene/game/img/cross.png";
constexpr float lostImpactStrength = 0.5f;
constexpr double lostImpactTime = 800;

float sizeFactor(int icon) {
    return icon == 1 ? 0.7f : icon == 2 ? 0.8f : 1.0f;
}
} // namespace

std::shared_ptr<LifesBar> LifesBar::create(const LifesBarParams& params) {
    std::shared_ptr<LifesBar> bar(new LifesBar());
    bar->m_params = params;
    bar->m_max = params.max;
    bar->m_count = params.max;
    bar->setPosition(params.x, params.y);
    bar->drawIcons();
    return bar;
}

void LifesBar::removeLife(int lives) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // negative argument adds lives: count 1 with -1 gives 2.
    m_count = std::clamp(m_count - lives, 0, std::max(0, m_max));
    drawIcons();
}

void LifesBar::addLife(int lives) {
    removeLife(-lives);
}

// New icons each time, so an impact still running on an old icon leaves no tilt behind.
void LifesBar::drawIcons() {
    for (auto& icon : m_lifeIcons)
        icon->removeSelf();
    m_lifeIcons.clear();
    const int lost = m_max - m_count;
    for (int i = 1; i <= m_max; ++i) {
        const float width = sizeFactor(i) * m_params.width;
        const float height = sizeFactor(i) * m_params.height;
        // With the default sizes the three icons are centred at 0, 32.8 and 72.
        auto icon = engine::Rect::create(this, static_cast<float>(i - 1) * (width / 2 + m_params.spacing), 0,
                                         width, height);
        icon->setFillImage(crossImage);
        m_lifeIcons.push_back(icon);
        // With max 3 and count 2, lost is 1 and only the leftmost icon turns red.
        if (i <= lost) {
            icon->setFillColor(engine::colors::red);
            vfx::impact(icon, lostImpactStrength, lostImpactTime);
            engine::print("Lost life");
        }
    }
}
