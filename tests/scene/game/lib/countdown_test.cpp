/*
 * Runs Countdown on the game clock and checks which of its four pictures show at what time and
 * when the callback comes. shown turns the visible pictures into a string, and changesOver steps
 * through the frames and notes each change of that string, which gives a timeline to hold against
 * an expected one. A run lasts four delays: 3, 2, 1 and GO each stand for one of them, and the
 * callback comes when GO disappears. The delays are whole numbers of frames at 60 per second, so
 * times can be compared very closely.
 */
#include "scene/game/lib/countdown.hpp"

#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

const char* const pictureNames[] = {"1", "2", "3", "GO"}; // in the group's order, bottom to top

class CountdownTest : public GameTest {
protected:
    std::shared_ptr<Countdown> make(double delay = 300) {
        auto countdown = Countdown::create({.posX = 240, .posY = 160, .delay = delay});
        engine::stage()->insert(countdown);
        return countdown;
    }
    // The names of the visible pictures, bottom to top, joined by "+"; "" when none shows.
    static std::string shown(const Countdown& countdown) {
        // The child index doubles as the index into pictureNames, so both must keep the same
        // order. "2+3" says which pictures show, not which came first.
        std::string names;
        for (std::size_t i = 0; i < countdown.numChildren(); ++i)
            if (countdown.child(i)->isVisible())
                names += (names.empty() ? "" : "+") + std::string(pictureNames[i]);
        return names;
    }
    struct Change {
        double ms;
        std::string shown;
    };
    // Steps frame by frame for `ms` and records every change of the visible pictures, with the time
    // since `start`.
    std::vector<Change> changesOver(const Countdown& countdown, double start, double ms) {
        // The state on entry is the first record, so the loop has something to compare with from
        // its first frame on.
        std::vector<Change> changes{{rt().now() - start, shown(countdown)}};
        const double end = rt().now() + ms;
        // The small slack keeps rounding in the summed frame times from adding one more frame.
        while (rt().now() < end - 1e-9) {
            step();
            if (shown(countdown) != changes.back().shown)
                changes.push_back({rt().now() - start, shown(countdown)});
        }
        return changes;
    }
};

TEST_F(CountdownTest, BuildsFourHiddenPicturesCentredOnThePointBottomToTop) {
    struct Expected {
        const char* path;
        float width, height;
    };
    const Expected expected[] = {{"scene/game/img/countdown_1.png", 80, 150},
                                 {"scene/game/img/countdown_2.png", 100, 150},
                                 {"scene/game/img/countdown_3.png", 100, 150},
                                 {"scene/game/img/countdown_go.png", 300, 150}};
    // The countdown is not put on the stage here: its pictures are complete and hidden right after
    // create.
    auto countdown = Countdown::create({.posX = 200, .posY = 120, .delay = 300});
    ASSERT_EQ(countdown->numChildren(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].path);
        auto image = std::dynamic_pointer_cast<engine::Image>(countdown->child(i));
        // The cast gives null if the child is no image; the test then ends before the pointer is
        // used.
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->path(), expected[i].path);
        EXPECT_TRUE(image->loaded());
        EXPECT_EQ(image->width(), expected[i].width);
        EXPECT_EQ(image->height(), expected[i].height);
        EXPECT_EQ(image->x(), 200);
        EXPECT_EQ(image->y(), 120);
        EXPECT_EQ(image->anchorX(), 0.5f);
        EXPECT_EQ(image->anchorY(), 0.5f);
        EXPECT_FALSE(image->isVisible());
    }
}

TEST_F(CountdownTest, ShowWithoutACallbackThrowsAndShowsNothing) {
    auto countdown = make();
    // Empty braces make a callback with nothing to call, and show refuses it with an exception.
    EXPECT_THAT([&] { countdown->show({}); }, testing::ThrowsMessage<std::invalid_argument>(
                                                  testing::StrEq("No finishedCallback function listed")));
    advance(2000);
    EXPECT_EQ(shown(*countdown), "");
}

// The parameter is the delay of one step in milliseconds.
class CountdownDelayTest : public CountdownTest, public ::testing::WithParamInterface<double> {};

TEST_P(CountdownDelayTest, StepsThreeTwoOneGoThenCallsBackOnceWithNothingShown) {
    const double delay = GetParam();
    auto countdown = make(delay);
    step(); // a countdown need not start at time 0
    const double start = rt().now();
    int calls = 0;
    double calledAt = -1;
    // These start values cannot come from a real call, so a callback that never runs is told apart
    // from one that runs at the wrong time.
    std::string shownAtCall = "not called";
    countdown->show([&] {
        ++calls;
        calledAt = rt().now() - start;
        shownAtCall = shown(*countdown);
    });
    EXPECT_EQ(shown(*countdown), "3") << "the first step runs inside show";

    // The second beyond the end would bring to light a late change or a repeated callback.
    const auto changes = changesOver(*countdown, start, 4 * delay + 1000);
    const std::vector<Change> expected = {
        {0, "3"}, {delay, "2"}, {2 * delay, "1"}, {3 * delay, "GO"}, {4 * delay, ""}};
    ASSERT_EQ(changes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(changes[i].ms, expected[i].ms, 1e-6) << "change " << i;
        EXPECT_EQ(changes[i].shown, expected[i].shown) << "change " << i;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(calledAt, 4 * delay, 1e-6);
    EXPECT_EQ(shownAtCall, "");
}

// In frames at 60 per second these are 18, 6 and 60, so each step falls exactly on a frame.
INSTANTIATE_TEST_SUITE_P(Delays, CountdownDelayTest, ::testing::Values(300.0, 100.0, 1000.0));

TEST_F(CountdownTest, TwoShowsRunSideBySideOnTheSamePicturesEachCallingItsOwnCallbackOnce) {
    auto countdown = make(300);
    int firstCalls = 0, secondCalls = 0;
    double firstAt = -1, secondAt = -1;
    countdown->show([&] { ++firstCalls, firstAt = rt().now(); });
    advance(450);
    countdown->show([&] { ++secondCalls, secondAt = rt().now(); });

    // Each sequence hides and shows pictures by its own counter on the shared four, so two pictures
    // show at once and one sequence's step can hide the other's picture.
    const auto changes = changesOver(*countdown, 0, 2000);
    // The first run steps at 0, 300, 600, 900 and 1200, the second at 450, 750, 1050, 1350 and
    // 1650. At 600 the first swaps 2 for 1 while the second still shows 3, hence "1+3"; at 1200
    // the first takes GO away and leaves the 1 of the second.
    const std::vector<Change> expected = {{450, "2+3"},   {600, "1+3"}, {750, "1+2"}, {900, "2+GO"},
                                          {1050, "1+GO"}, {1200, "1"},  {1350, "GO"}, {1650, ""}};
    ASSERT_EQ(changes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(changes[i].ms, expected[i].ms, 1e-6) << "change " << i;
        EXPECT_EQ(changes[i].shown, expected[i].shown) << "change " << i;
    }
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    // Each callback comes four delays after its own show: 0 + 1200 and 450 + 1200.
    EXPECT_NEAR(firstAt, 1200, 1e-6);
    EXPECT_NEAR(secondAt, 1650, 1e-6);
}

TEST_F(CountdownTest, RunsToItsCallbackAfterTheGroupIsRemovedAndReleased) {
    auto countdown = make(300);
    int calls = 0;
    countdown->show([&] { ++calls; });
    // The steps at 0 and 300 are done, those at 600, 900 and 1200 are still to come when the group
    // goes.
    advance(400);
    countdown->removeSelf();
    // With the test's own reference gone too, the running sequence cannot lean on the caller to
    // keep the countdown alive.
    countdown.reset();
    advance(1000);
    EXPECT_EQ(calls, 1);
}

TEST_F(CountdownTest, ScreenshotOfTheGoStep) {
    auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    floor->setFillColor({0xF4 / 255.0f, 0xEB / 255.0f, 0xDD / 255.0f, 1});
    auto countdown = make(300);
    countdown->show([] {});
    // GO stands from 900 to 1200, so 950 lies within its step.
    advance(950);
    ASSERT_EQ(shown(*countdown), "GO");
    engine::renderer().screenshot(testing_support::outputDir() / "countdown.png");
    countdown->removeSelf();
    // Lets the sequence, due to end at 1200, run out before the test is over.
    advance(1000);
}

} // namespace
