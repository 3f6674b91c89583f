#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "support/headless.hpp"

#include <chrono>
#include <gtest/gtest.h>

// With a window (SDL's dummy video driver gives one here), run() steps frames against the wall clock
// and stops at the virtual time asked for, not a frame later.
TEST(Runtime, WindowedRunFollowsTheWallClockAndStopsWhereAsked) {
    testing_support::TempDir data;
    engine::Runtime runtime({.headless = false,
                             .windowWidth = 160,
                             .windowHeight = 120,
                             .dataDir = data.path(),
                             .captureConsole = true});
    if (!runtime.renderer().hasWindow()) GTEST_SKIP() << "no window can be opened here";
    const auto start = std::chrono::steady_clock::now();
    runtime.run(250);
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(runtime.frameCount(), 15u);
    EXPECT_GE(elapsedMs, 14 * runtime.frameDuration() - 0.5); // the first frame is due at once
}
