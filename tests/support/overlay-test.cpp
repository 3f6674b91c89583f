/*
 * Opens an overlay and lets time pass for its fade; beginOverlay is openOverlay with a wait of 0,
 * and both finish in waitOutFade.
 */
#include "support/overlay-test.hpp"

namespace testing_support {

void OverlayTest::beginOverlay(const std::string& name, double fadeMs, engine::Params params) {
    openOverlay(name, fadeMs, std::move(params), 0);
}

void OverlayTest::openOverlay(const std::string& name, double fadeMs, engine::Params params,
                              std::optional<double> waitMs) {
    engine::scenes().showOverlay(
        name,
        {.isModal = true, .effect = engine::SceneEffect::fade, .time = fadeMs, .params = std::move(params)});
    waitOutFade(name, waitMs.value_or(fadeMs));
}

void OverlayTest::waitOutFade(const std::string& name, double waitMs) {
    // The request is carried out in a frame, so the overlay's name can be checked only after this
    // step.
    step();
    ASSERT_EQ(engine::scenes().overlayName(), name);
    advance(waitMs);
}

} // namespace testing_support
