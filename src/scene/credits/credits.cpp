/*
 * Slides a receipt up over a veiled screen and closes again at the first touch. create places the
 * receipt below the visible area and works out both ends of its path; show and hide move it
 * between them, each acting in just one phase. The receipt's height comes in through the
 * constructor and was measured at registration, whereas the positions follow the visible area at
 * creation.
 */
#include "scene/credits/credits.hpp"

#include "config/game-config.hpp"
#include "engine/input.hpp"
#include "engine/transition.hpp"
#include "scene/analytics.hpp"
#include "scene/play-game-service.hpp"
#include "scene/screen-parts.hpp"
#include "scene/sfx.hpp"

namespace credits {

namespace {

constexpr float backdropAlpha = 0.4f;
constexpr float versionFontSize = 10;
constexpr float versionOffsetFromTop = 13;
constexpr float textMargin = 10;      // from the visible area's sides
constexpr double closeFadeTime = 200; // ms

} // namespace

void CreditsScene::create(engine::SceneEvent&) {
    const engine::VisibleArea area = engine::display().visibleArea();
    auto group = engine::Group::create(view());

    auto backdrop = screen::veil(group.get(), backdropAlpha);
    // The version line and the receipt take no touches: every touch on the screen lands here.
    backdrop->addTouchListener([](engine::TouchEvent& event) {
        // One request to close per touch: the later phases are swallowed without asking again.
        if (event.phase == engine::TouchPhase::began)
            engine::scenes().hideOverlay(engine::SceneEffect::fade, closeFadeTime);
        return true;
    });

    auto version = engine::Text::create(group.get(), {.text = "Version " + gameConfig().versionNumber,
                                                      .x = area.centerX(),
                                                      .y = area.top + versionOffsetFromTop,
                                                      .fontSize = versionFontSize,
                                                      .maxWidth = area.width() - 2 * textMargin});
    version->setMyName("version");

    // The centre waits a full receipt height below the edge, which leaves half a height of
    // clearance: a receipt 270 high and a bottom at 320 give 590, with the receipt's top edge at
    // 455.
    m_receiptHiddenY = area.bottom + m_receiptHeight;
    m_receiptShownY = area.centerY();
    m_receipt =
        engine::Image::create(group.get(), "scene/credits/img/receipt.png", receiptWidth, m_receiptHeight);
    m_receipt->setPosition(area.centerX(), m_receiptHiddenY);
    m_receipt->setMyName("receipt");
}

void CreditsScene::show(engine::SceneEvent& event) {
    // The slide and its sound wait until the overlay has been shown; the phase before is ignored.
    if (event.phase != engine::ScenePhase::did) return;
    analytics::logScreenName("Credits");
    if (gpgs::isConnected())
        gpgs::unlockAchievement({.achievementId = gpgs::getAchievementId("Be curious!")});
    sfx::playSound(sfx::soundTable().cashDrawerSound);
    engine::transitions().to(m_receipt,
                             {.y = m_receiptShownY, .time = slideTime, .easing = engine::easing::linear});
}

void CreditsScene::hide(engine::SceneEvent& event) {
    if (event.phase != engine::ScenePhase::will) return;
    // A slide up still under way ends here. The overlay's fade is shorter than the slide down: the
    // overlay is removed, and the slide with it, long before its end.
    engine::transitions().cancel(m_receipt.get());
    engine::transitions().to(m_receipt,
                             {.y = m_receiptHiddenY, .time = slideTime, .easing = engine::easing::linear});
}

void registerScene() {
    // Measured once here and captured, so each later instance gets the same height: 320 visible
    // units give 270.
    const float receiptHeight = engine::display().visibleArea().height() - receiptMargin;
    engine::scenes().registerScene(sceneName,
                                   [receiptHeight] { return std::make_shared<CreditsScene>(receiptHeight); });
}

} // namespace credits
