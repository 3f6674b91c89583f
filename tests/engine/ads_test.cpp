/*
 * Exercises the ad network's delayed init: the constructor takes a function that puts work off,
 * init() queues its answer through it, and the listener hears "init" or "failed" on a later frame.
 * Most tests step the frames by hand; the last one uses the runtime and engine::callLater. Banners
 * depend on the same state, as they show once an init has succeeded.
 */
#include "engine/ads.hpp"

#include "engine/runtime.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <memory>

using engine::AdEvent;
using engine::AdNetwork;

namespace {

using Frames = testing_support::ManualFrames;

// 48 lower-case hexadecimal digits, a form that init() accepts; the bad keys below are measured
// against it.
const std::string validKey = "0123456789abcdef0123456789abcdef0123456789abcdef";

} // namespace

TEST(AdNetwork, InitAnswersOnALaterFrame) {
    Frames frames;
    AdNetwork ads(frames.defer());
    std::vector<AdEvent> events;
    ads.init(validKey, false, [&](const AdEvent& event) { events.push_back(event); });
    // The listener must not run inside init(), so nothing has changed until the frame is stepped.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ads.isInitialized());

    frames.step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, "init");
    EXPECT_FALSE(events[0].isError);
    EXPECT_TRUE(ads.isInitialized());
    EXPECT_FALSE(ads.testMode());
}

TEST(AdNetwork, BadKeyOrInjectedFailureGivesAFailedPhase) {
    // The keys fail in different ways: no characters, 47 or 49 of them instead of 48, capital
    // letters, a letter past f, and blanks of the right length.
    const std::vector<std::string> badKeys = {"",
                                              validKey.substr(1),
                                              validKey + "0",
                                              "0123456789ABCDEF0123456789abcdef0123456789abcdef",
                                              "0123456789abcdeg0123456789abcdef0123456789abcdef",
                                              std::string(48, ' ')};
    for (const std::string& key : badKeys) {
        SCOPED_TRACE(key);
        Frames frames;
        AdNetwork ads(frames.defer());
        std::optional<AdEvent> answer;
        // Test mode is on here, and a bad key still has to fail.
        ads.init(key, true, [&](const AdEvent& event) { answer = event; });
        frames.step();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->phase, "failed");
        EXPECT_EQ(answer->type, "init");
        EXPECT_TRUE(answer->isError);
        EXPECT_FALSE(answer->response.empty());
        EXPECT_FALSE(ads.isInitialized());
    }

    Frames frames;
    AdNetwork ads(frames.defer());
    ads.failNextInit("No fill");
    std::vector<AdEvent> events;
    auto listener = [&](const AdEvent& event) { events.push_back(event); };
    // The injected failure is used up by the first call. Both answers come in the same step, in
    // the order of the calls, and the failed one counts towards initCount() too.
    ads.init(validKey, false, listener);
    ads.init(validKey, false, listener);
    frames.step();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, "failed");
    EXPECT_EQ(events[0].response, "No fill");
    EXPECT_EQ(events[1].phase, "init");
    EXPECT_EQ(ads.initCount(), 2);
}

TEST(AdNetwork, BannerShowsOnlyOnceInitialised) {
    Frames frames;
    AdNetwork ads(frames.defer());
    ads.showBanner();
    EXPECT_FALSE(ads.isBannerShown());

    ads.init(validKey, false, {});
    EXPECT_FALSE(ads.isBannerShown());
    frames.step();
    // The request made before init() was remembered, so the banner appears without a second
    // showBanner().
    EXPECT_TRUE(ads.isBannerShown());
    ads.hideBanner();
    EXPECT_FALSE(ads.isBannerShown());

    AdNetwork failed(frames.defer());
    failed.init("bad", false, {});
    frames.step();
    failed.showBanner();
    EXPECT_FALSE(failed.isBannerShown());
}

TEST(AdNetwork, AnswerQueuedForANetworkThatIsGoneIsDropped) {
    Frames frames;
    int heard = 0;
    {
        // The network is destroyed while its answer is still queued. The queued work outlives it
        // and must notice that, or it would touch a destroyed object.
        auto ads = std::make_unique<AdNetwork>(frames.defer());
        ads->init(validKey, false, [&](const AdEvent&) { ++heard; });
    }
    frames.step();
    EXPECT_EQ(heard, 0);
}

namespace {

class AdNetworkOnRuntime : public testing_support::HeadlessTest {};

} // namespace

TEST_F(AdNetworkOnRuntime, InitAnswersOnTheNextFrameThroughCallLater) {
    AdNetwork ads([](std::function<void()> fn) { engine::callLater(std::move(fn)); });
    std::optional<std::uint64_t> heardAt;
    const std::uint64_t start = rt().frameCount();
    ads.init(validKey, false, [&](const AdEvent&) { heardAt = rt().frameCount(); });
    EXPECT_FALSE(heardAt.has_value());
    // Two frames are stepped, so an answer that came one frame late would be recorded and then
    // fail the exact comparison. An answer that never came fails too, as an empty optional equals
    // no number.
    step(2);
    EXPECT_EQ(heardAt, start + 1);
}
