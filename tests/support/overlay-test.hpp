#pragma once

#include "engine/scene.hpp"
#include "support/game-test.hpp"

#include <optional>
#include <string>

namespace testing_support {

// A game test that opens overlays as the game's screens open them: modal, fading in.
class OverlayTest : public GameTest {
protected:
    // Asks for the overlay with a fade-in of fadeMs and carries the request out: the overlay is open and
    // its fade has begun.
    void beginOverlay(const std::string& name, double fadeMs, engine::Params params = {});
    // The same, then waits waitMs (fadeMs when left out) for the fade to end: the overlay has been
    // shown and takes input.
    void openOverlay(const std::string& name, double fadeMs, engine::Params params = {},
                     std::optional<double> waitMs = std::nullopt);
    // For an overlay asked for since the last frame (by a button, by a screen): carries the request out,
    // checks that this overlay opened, and waits waitMs for its fade.
    void waitOutFade(const std::string& name, double waitMs);
};

} // namespace testing_support
