/*
 * Runs the credits as an overlay on top of the real menu and follows one showing through: fade-in,
 * then screen name, cash drawer sound and achievement together with the receipt's slide up, then a
 * touch that fades the overlay out. openCredits() stops at the start of the fade-in, where the
 * receipt is still at its starting place, while showCredits() goes on to the end of it. Time
 * passes only through step() and advance(), so positions and sounds can be checked at chosen
 * moments. The tracker and the console keep their history during a test, so tests with several
 * showings count totals or differences.
 */
#include "scene/credits/credits.hpp"

#include "config/game-config.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/games-service.hpp"
#include "engine/input.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "scene/menu/menu.hpp"
#include "scene/play-game-service.hpp"
#include "scene/sfx.hpp"
#include "support/layout.hpp"
#include "support/overlay-test.hpp"
#include "support/probe-scene.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using testing_support::findByName;
using testing_support::OverlayTest;

namespace {

constexpr double fadeTime = 200;   // ms, the overlay's fades both ways
constexpr double slideTime = 1500; // ms, the receipt's slide
// One frame's worth of the receipt's slide, and a little more: positions are read on frame boundaries.
constexpr float slideTolerance = 7;

// Whole records as the tracker keeps them; countSent() compares every member, so an extra or
// changed member would not be counted.
const engine::Record creditsScreen{{"type", "screen"}, {"name", "Credits"}};
const engine::Record menuScreen{{"type", "screen"}, {"name", "Menu"}};

// Searches the achievement table by name. An empty result means the name is not in the table, and
// the caller has to rule that out before using it.
std::string beCuriousId() {
    for (const gpgs::Achievement& achievement : gpgs::achievements())
        if (achievement.name == "Be curious!") return achievement.id;
    return {};
}

// The sound channels a play without a channel number may take.
std::vector<int> activeSoundChannels() {
    std::vector<int> active;
    // Starts above channels 1 to 3, which are reserved, so the menu's music on channel 1 is not
    // taken for a sound. Channels count from 1, hence the inclusive upper end.
    for (int channel = 4; channel <= engine::Audio::channelCount; ++channel)
        if (engine::audio().isChannelActive(channel)) active.push_back(channel);
    return active;
}

} // namespace

class CreditsTest : public OverlayTest {
protected:
    // The credits over the menu, as the menu's info button opens them.
    void showMenu() {
        menu::registerScene(nullptr);
        credits::registerScene();
        // Both scenes are registered before the change of scene, and the step carries the request
        // out, so the menu is current when a test asks for the overlay.
        engine::scenes().gotoScene(menu::sceneName);
        step();
    }
    // Asks for the overlay and carries the request out: its fade-in has begun.
    void openCredits() { beginOverlay(credits::sceneName, fadeTime); }
    // Opens the overlay and lets its fade-in end, so it has been shown.
    void showCredits() { openOverlay(credits::sceneName, fadeTime); }

    std::shared_ptr<engine::DisplayObject> object(const std::string& name) {
        return testing_support::overlayObject(name);
    }
    float receiptY() { return object("receipt")->y(); }

    int countSent(const engine::Record& line) {
        const auto& sent = engine::analyticsTracker().sent();
        return static_cast<int>(std::count(sent.begin(), sent.end(), line));
    }
    int countLines(const std::string& line) {
        const auto& lines = consoleLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

struct WindowCase {
    int width, height;
};

class CreditsLayoutTest : public testing_support::PerWindowShape<CreditsTest, WindowCase> {};

// The receipt is 50 lower than the visible area, which leaves 25 above and below at rest. With a
// visible height of 320 it is 270 high. It starts with its centre 270 below the bottom edge, so
// its top edge is 135 below it, and ends centred with its edges 25 inside.
TEST_P(CreditsLayoutTest, ReceiptFollowsTheVisibleHeightAndComesToRestInsideItsMargins) {
    showMenu();
    openCredits();
    const engine::VisibleArea area = engine::display().visibleArea();
    const float receiptHeight = area.height() - 50;
    const testing_support::LayoutRow expected[] = {
        {"backdrop", area.centerX(), area.centerY(), area.width(), area.height()},
        {"version", area.centerX(), area.top + 13, -1, -1}, // as wide and high as its text
        {"receipt", area.centerX(), area.bottom + receiptHeight, 300, receiptHeight},
    };
    // Centred on their x and y.
    const auto anchoredAtCentre = [](const engine::DisplayObject& got, const testing_support::LayoutRow&) {
        EXPECT_EQ(got.anchorX(), 0.5f);
        EXPECT_EQ(got.anchorY(), 0.5f);
    };
    testing_support::expectLayout(dynamic_cast<engine::Group&>(*engine::scenes().overlay()->view()->child(0)),
                                  expected, {.alsoCheck = anchoredAtCentre});
    EXPECT_EQ(object("backdrop")->fillColor(), (engine::Color{0, 0, 0, 0.4f}));
    auto version = std::dynamic_pointer_cast<engine::Text>(object("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->font(), "") << "the system font";
    EXPECT_EQ(version->fontSize(), 10);
    EXPECT_EQ(version->fillColor(), (engine::Color{1, 1, 1, 1}));
    auto receipt = std::dynamic_pointer_cast<engine::Image>(object("receipt"));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->path(), "scene/credits/img/receipt.png");
    EXPECT_TRUE(receipt->loaded());
    EXPECT_GE(receipt->contentBounds()->yMin, area.bottom) << "wholly below the visible area";

    // The slide starts only when the fade-in has ended, so both times have to pass before the
    // resting place is read.
    advance(fadeTime + slideTime);
    const engine::Bounds rest = *receipt->contentBounds();
    EXPECT_NEAR(rest.yMin, area.top + 25, 0.01);
    EXPECT_NEAR(rest.yMax, area.bottom - 25, 0.01);
    // The version line is centred 13 below the top edge, within the 25 that the receipt leaves
    // free.
    EXPECT_LE(version->contentBounds()->yMax, rest.yMin) << "the version line sits in the top margin";

    const std::string file = "credits-" + testing_support::windowShapeName(GetParam()) + ".png";
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / file));
}

// Three shapes of window, 3:2, 16:9 and 4:3, so that the visible area differs from case to case.
INSTANTIATE_TEST_SUITE_P(Screens, CreditsLayoutTest,
                         ::testing::Values(WindowCase{1440, 960}, WindowCase{1920, 1080},
                                           WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

TEST_F(CreditsTest, OnceShownLogsTheScreenPlaysTheCashDrawerAndSlidesUpLinearly) {
    showMenu();
    openCredits();
    const engine::VisibleArea area = engine::display().visibleArea();
    const float hiddenY = receiptY();

    // Nothing happens while the overlay fades in.
    advance(fadeTime - 20);
    EXPECT_EQ(countSent(creditsScreen), 0);
    EXPECT_TRUE(activeSoundChannels().empty());
    EXPECT_EQ(receiptY(), hiddenY);

    // Completes the 200 ms. What is expected from here on belongs to the end of the fade-in, not
    // to the request for the overlay.
    advance(20);
    EXPECT_EQ(countSent(creditsScreen), 1);
    const auto& drawer = sfx::soundTable().cashDrawerSound;
    ASSERT_TRUE(drawer.valid());
    const std::vector<int> channels = activeSoundChannels();
    ASSERT_EQ(channels.size(), 1u);

    // Half the time, half the way: linear, not eased.
    advance(slideTime / 2);
    // Halfway between start and rest at half the time. An eased slide could pass this point too,
    // but only if it were symmetrical; the tolerance covers the frame in which the slide began.
    EXPECT_NEAR(receiptY(), (hiddenY + area.centerY()) / 2, slideTolerance);

    // The channel frees when the cash drawer's length has played: it is that sound and no other.
    const double playedSoFar = slideTime / 2;
    ASSERT_GT(drawer.durationMs(), playedSoFar + 50) << "the check below needs the sound to outlast this";
    // Stops 40 ms before the sound's end and then goes 40 ms past it. For a sound of 1000 ms: 750
    // have played, 210 more make 960 and the channel is busy, 80 more make 1040 and it is free.
    advance(drawer.durationMs() - playedSoFar - 40);
    EXPECT_TRUE(engine::audio().isChannelActive(channels[0]));
    advance(80);
    EXPECT_FALSE(engine::audio().isChannelActive(channels[0]));

    // Runs well past the end of the slide, to show that the receipt stays at rest and the screen
    // name is not sent a second time.
    advance(slideTime);
    EXPECT_FLOAT_EQ(receiptY(), area.centerY());
    EXPECT_EQ(countSent(creditsScreen), 1) << "once per showing";
}

class CreditsAchievementTest : public CreditsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CreditsAchievementTest, EachShowingUnlocksBeCuriousOnlyWhileSignedIn) {
    const bool signedIn = GetParam();
    if (signedIn) {
        gpgs::login([](bool) {});
        // The login is answered some frames later; without these steps the first showing would
        // still count as signed out.
        step(3);
        ASSERT_TRUE(gpgs::isConnected());
    }
    const std::string id = beCuriousId();
    ASSERT_FALSE(id.empty());
    showMenu();
    // Two complete showings, each closed by a touch near the corner. The extra 20 ms let the fade
    // end and the overlay be removed before the next one is opened.
    for (int showing = 0; showing < 2; ++showing) {
        showCredits();
        step();
        tap(engine::display().visibleArea().left + 5, engine::display().visibleArea().top + 5);
        advance(fadeTime + 20);
        ASSERT_EQ(engine::scenes().overlay(), nullptr);
    }
    // The unlock is asked for at each showing, even when the first has already unlocked the
    // achievement, hence 2 and not 1. Signed out there is neither a request nor a lookup line.
    const int expected = signedIn ? 2 : 0;
    EXPECT_EQ(engine::gamesService().requestCount(engine::GamesOperation::unlockAchievement), expected);
    EXPECT_EQ(countLines("Found ID [" + id + "] for achievement [Be curious!]"), expected);
    EXPECT_EQ(countLines("Successfully unlocked achievement " + id), expected);
    EXPECT_EQ(engine::gamesService().isAchievementUnlocked(id), signedIn);
    EXPECT_EQ(countSent(creditsScreen), 2) << "the screen behaves alike otherwise";
}

INSTANTIATE_TEST_SUITE_P(SignIn, CreditsAchievementTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SignedIn" : "SignedOut"; });

TEST_F(CreditsTest, TouchAnywhereDuringTheSlideClosesWithAFadeAndTheMenuStaysAsItWas) {
    showMenu();
    const engine::VisibleArea area = engine::display().visibleArea();
    struct Case {
        const char* where;
        float x, y;
    };
    const Case cases[] = {
        {"top left corner", area.left + 2, area.top + 2},
        {"on the version line", area.centerX(), area.top + 13},
        {"over the menu's info button, on the receipt", area.centerX() + 130, area.centerY()},
        {"bottom right corner", area.right - 2, area.bottom - 2},
    };
    const int menuShowings = countSent(menuScreen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Counts everything sent so far. A menu button that reacted to the touch, or a menu shown
        // again, would add further records to the one expected below.
        const std::size_t sentBefore = engine::analyticsTracker().sent().size();
        showCredits();
        // A fifth of the slide, so the receipt is caught in motion and the way back starts from a
        // place in between.
        advance(300);
        const float hiddenY = area.bottom + area.height() - 50;
        ASSERT_LT(receiptY(), hiddenY - slideTolerance) << "the receipt is on its way up";

        // The touch's request is carried out at the end of its frame: the fade and the slide down
        // start there, from where the slide up had brought the receipt.
        tap(c.x, c.y);
        step();
        const float closedAt = receiptY();
        step();
        const engine::Scene* overlay = engine::scenes().overlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_LT(overlay->view()->alpha(), 1) << "the fade-out has begun";
        EXPECT_GT(receiptY(), closedAt) << "the receipt heads back down";

        // The slide down is linear over 1500 ms; the 200 ms fade removes the overlay long before.
        advance(100);
        // One frame of about 17 ms and another 100 ms have passed since closedAt, out of 1500, so
        // 117/1500 or 7.8 % of the remaining way is covered. With 300 left to go that is about 23.
        EXPECT_NEAR(receiptY(), closedAt + (hiddenY - closedAt) * (100 + 17) / slideTime, slideTolerance);
        EXPECT_NEAR(engine::scenes().overlay()->view()->alpha(), 0.5f, 0.1f);
        // Together with the 117 ms above this makes about 237 ms, past the 200 ms of the fade.
        advance(fadeTime - 100 + 20);
        EXPECT_EQ(engine::scenes().overlay(), nullptr);
        EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);

        // Modal: the menu beneath saw neither the touch nor the opening and closing.
        EXPECT_EQ(engine::analyticsTracker().sent().size(), sentBefore + 1)
            << "only the credits' screen name";
        EXPECT_EQ(countSent(menuScreen), menuShowings);
        EXPECT_TRUE(engine::audio().isChannelPlaying(1)) << "the menu's music was not paused";
    }
}

// Fingers put down on the menu before the credits opened go on moving and lifting over the backdrop.
TEST_F(CreditsTest, OnlyTheBeginningOfATouchCloses) {
    showMenu();
    const engine::VisibleArea area = engine::display().visibleArea();
    const float x = area.left + 10, y = area.bottom - 10;
    // One phase for each finger: the first moves, the second lifts, the third is cancelled.
    const engine::TouchPhase laterPhases[] = {engine::TouchPhase::moved, engine::TouchPhase::ended,
                                              engine::TouchPhase::cancelled};
    // These touches begin while the menu is alone on the stage, so the overlay sees only their
    // later phases.
    for (int finger = 1; finger <= 3; ++finger)
        press(x, y, finger);
    showCredits();
    for (int finger = 1; finger <= 3; ++finger) {
        pointer(laterPhases[finger - 1], x, y, finger);
        step(2); // a close would be carried out in the first frame and fade in the second
        EXPECT_EQ(engine::scenes().overlayName(), credits::sceneName);
        EXPECT_EQ(engine::scenes().overlay()->view()->alpha(), 1) << "finger " << finger;
    }
    // Sends the bare tap event straight to the input. The fixture's tap() would not do here, as it
    // closes the overlay in the other tests.
    engine::input().tap(x, y, 1, rt().now());
    step(2);
    EXPECT_EQ(engine::scenes().overlay()->view()->alpha(), 1) << "a tap is not a touch";

    // The beginning of a touch is enough; the finger does not have to lift for the overlay to go.
    press(x, y);
    advance(fadeTime + 20);
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
}

TEST_F(CreditsTest, EveryOpeningBuildsTheScreenAnewWithTheVersionOfThatMoment) {
    gameConfig().versionNumber = "2.7.13";
    showMenu();
    showCredits();
    auto version = std::dynamic_pointer_cast<engine::Text>(object("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "Version 2.7.13");
    const float hiddenY =
        engine::display().visibleArea().bottom + engine::display().visibleArea().height() - 50;
    advance(slideTime);
    tap(engine::display().visibleArea().left + 5, engine::display().visibleArea().top + 5);
    advance(fadeTime + 20);

    // Changed while the overlay is closed. The next opening shows the new text, so neither the
    // text nor the receipt's place is kept from the showing before.
    gameConfig().versionNumber = "2.8";
    openCredits();
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(object("version"))->text(), "Version 2.8");
    EXPECT_FLOAT_EQ(receiptY(), hiddenY) << "the receipt starts below the screen again";
}

TEST_F(CreditsTest, WithSoundOrAnalyticsOffTheScreenBehavesAlikeOtherwise) {
    struct Case {
        const char* setting;
        const char* line;
        bool sounds, logs;
    };
    // Each switched-off setting takes away just its own effect: no sound but a screen name, or a
    // sound but no screen name. Slide and closing are the same in both.
    const Case cases[] = {
        {"soundOn", "Tried to play sound but is disabled in settings", false, true},
        {"enableGoogleAnalytics", "logScreenName failed --> Google Analytics not enabled in settings", true,
         false},
    };
    showMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Brings back the setting that the previous case switched off, so that only one is off at
        // a time.
        resetGameConfig();
        gameConfig().settings[c.setting] = false;
        engine::audio().stop(0);
        const int screensBefore = countSent(creditsScreen);

        showCredits();
        // Counted over the whole console; the two cases wait for different lines, so one does not
        // add to the other's count.
        EXPECT_EQ(countLines(c.line), 1);
        EXPECT_EQ(!activeSoundChannels().empty(), c.sounds);
        EXPECT_EQ(countSent(creditsScreen) - screensBefore, c.logs ? 1 : 0);
        advance(slideTime);
        EXPECT_FLOAT_EQ(receiptY(), engine::display().visibleArea().centerY());

        press(5, 5);
        advance(fadeTime + 20);
        EXPECT_EQ(engine::scenes().overlay(), nullptr);
    }
}
