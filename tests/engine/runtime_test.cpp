#include "engine/runtime.hpp"

#include "engine/audio.hpp"
#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "engine/timer.hpp"
#include "engine/transition.hpp"
#include "support/headless.hpp"
#include "support/probe-scene.hpp"

#include <chrono>
#include <gtest/gtest.h>

namespace {

class RuntimeTest : public testing_support::HeadlessTest {
protected:
    testing_support::ProbeRecord next; // outlives the scene, which the runtime destroys last
};

} // namespace

// While suspended, nothing of the app runs and its clock stands still, so that it goes on afterwards as
// if no time had passed; the platform's hooks see every frame on the runtime's own clock.
TEST_F(RuntimeTest, SuspendedAppStandsStillAndGoesOnWhereItWasWhenResumed) {
    std::vector<double> firings; // app time of each firing of a 500 ms timer
    engine::timers().performWithDelay(
        500, [&] { firings.push_back(rt().appTime()); }, 0);
    auto box = engine::Rect::create(engine::stage(), 0, 0, 10, 10);
    engine::transitions().to(box, {.x = 100, .time = 1000});
    int frames = 0, hooks = 0;
    rt().addEnterFrame([&](double) { ++frames; });
    rt().addSystemHook([&](double) { ++hooks; });
    std::vector<double> platform;
    rt().addPlatformHook([&](double t) { platform.push_back(t); });
    testing_support::registerProbe("next", next);
    const engine::AudioHandle sound =
        engine::audio().loadSound(rt().options().resourceDir / "scene/game/sounds/playButtonSound.ogg");
    ASSERT_GT(sound.durationMs(), 0);

    advance(200);
    const int channel = engine::audio().play(sound).value();
    rt().suspend();
    bool deferred = false;
    rt().callLater([&] { deferred = true; });
    engine::scenes().gotoScene("next");
    const float x = box->x();
    const int framesBefore = frames, hooksBefore = hooks;
    const double appTime = rt().appTime();
    const std::uint64_t frameBefore = rt().frameCount();
    platform.clear();

    advance(sound.durationMs() + 1000);
    EXPECT_EQ(rt().appTime(), appTime);
    EXPECT_TRUE(firings.empty());
    EXPECT_EQ(box->x(), x);
    EXPECT_EQ(frames, framesBefore);
    EXPECT_EQ(hooks, hooksBefore);
    EXPECT_FALSE(deferred);
    EXPECT_EQ(next.built, 0) << "a scene switch waits";
    EXPECT_TRUE(engine::audio().isChannelActive(channel)) << "a sound does not play on while suspended";
    EXPECT_EQ(platform.size(), rt().frameCount() - frameBefore) << "platform hooks run every frame";
    ASSERT_FALSE(platform.empty());
    EXPECT_DOUBLE_EQ(platform.back(), rt().now());

    rt().resume();
    const double resumedAt = rt().now();
    step();
    EXPECT_TRUE(engine::audio().isChannelActive(channel)) << "nor did it play while suspended";
    advance(300 - rt().frameDuration());
    EXPECT_TRUE(deferred);
    EXPECT_EQ(next.built, 1);
    EXPECT_EQ(firings, std::vector<double>{500}) << "the timer fires after the 300 ms it had left";
    EXPECT_NEAR(box->x(), 50, 1) << "the transition goes on from 20 %";
    EXPECT_EQ(frames, framesBefore + 18);
    EXPECT_DOUBLE_EQ(rt().appTime(), appTime + (rt().now() - resumedAt));
    advance(sound.durationMs());
    EXPECT_FALSE(engine::audio().isChannelActive(channel));

    // What starts afterwards counts from the app's clock as well.
    double firedAt = -1;
    const double startedAt = rt().appTime();
    engine::timers().performWithDelay(100, [&] { firedAt = rt().appTime(); });
    advance(100);
    EXPECT_DOUBLE_EQ(firedAt, startedAt + 100);
}

// With a window (SDL's dummy video driver gives one here), run() steps frames against the wall clock
// and stops at the virtual time asked for, not a frame later.
TEST(Runtime, WindowedRunFollowsTheWallClockAndStopsWhereAsked) {
#ifdef __SANITIZE_ADDRESS__
    // Under ctest, SDL's video start-up there leaves allocations of a library it loads and unloads
    // again, which LeakSanitizer reports; the loop itself is the same in the plain build.
    GTEST_SKIP() << "a real window is left to the plain build";
#endif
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
