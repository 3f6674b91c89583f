/*
 * Checks the monitor bar that shows frame rate, memory and object count over the top of the
 * screen. The bar takes its figures from functions handed to it, so most tests use a fake device
 * and step frame by frame to the next refresh. Without such functions it reads the real device on
 * the virtual clock. Further tests cover its place in each window shape, the counting of stage
 * objects, the debug keys and the drawn pixels. Since the text changes only on refresh frames, the
 * step counts are chosen to end on or just after one.
 */
#include "libs/visual-monitor.hpp"

#include "engine/console.hpp"
#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "engine/utility-kit.hpp"
#include "scene/vfx.hpp"
#include "support/headless.hpp"
#include "support/screenshot.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using testing_support::HeadlessTest;

namespace {

// GoogleTest appends this to the test's name, so the names in the case tables must be unique and
// made of letters and digits.
auto caseName = [](const auto& info) { return std::string(info.param.name); };

// Figures the bar reads, set by the test.
struct FakeDevice {
    double milliseconds = 0;
    long long textureBytes = 0;
    double memoryKilobytes = 0;
    // Goes up with each memory reading, which lets a test see on which frames the bar refreshed.
    int memoryReads = 0;

    // The functions hold `this` and read the fields when called, so a test can change the figures
    // later. The device must live as long as frames run with its bar.
    visualMonitor::Readings readings(int frameRate = 60) {
        return {.frameRate = frameRate,
                .milliseconds = [this] { return milliseconds; },
                .textureBytes = [this] { return textureBytes; },
                .memoryKilobytes =
                    [this] {
                        ++memoryReads;
                        return memoryKilobytes;
                    }};
    }
};

class MonitorTest : public HeadlessTest {
protected:
    // The bar has two children: the background at 0 and the text at 1. The result is null if child
    // 1 is no text.
    std::shared_ptr<engine::Text> text(const std::shared_ptr<engine::Group>& bar) {
        return std::dynamic_pointer_cast<engine::Text>(bar->child(1));
    }
    // Steps frames, moving the fake clock on by `frameMs` before each.
    void stepClock(FakeDevice& device, int frames, double frameMs = 1000.0 / 60) {
        for (int i = 0; i < frames; ++i) {
            // Moved before the frame, so the frame already sees the new time and measures exactly
            // `frameMs` since the one before.
            device.milliseconds += frameMs;
            step();
        }
    }
};

// ---- the bar ----------------------------------------------------------------------------------------

struct WindowCase {
    const char* name;
    int width, height;
    // Top of the visible area in content units. At 1024 x 768 the scale is 1024 / 480 = 2.133, so
    // 768 pixels show 360 units. That is 40 more than the content's 320, and half of them lie
    // above it: -20.
    float visibleTop;
};

class MonitorLayoutTest : public testing_support::PerWindowShape<MonitorTest, WindowCase> {};

TEST_P(MonitorLayoutTest, DarkBarAcrossTheTopOfTheVisibleAreaWithCentredWhiteText) {
    auto bar = visualMonitor::create();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parent(), engine::stage());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(visualMonitor::group(), bar);
    ASSERT_EQ(bar->numChildren(), 2u);

    const engine::VisibleArea area = engine::display().visibleArea();
    EXPECT_NEAR(area.top, GetParam().visibleTop, 1e-3);
    auto background = std::dynamic_pointer_cast<engine::Rect>(bar->child(0));
    ASSERT_TRUE(background);
    // value() throws when there are no bounds, which fails the test here.
    auto bounds = background->contentBounds().value();
    EXPECT_NEAR(bounds.xMin, area.left, 1e-3);
    EXPECT_NEAR(bounds.xMax, area.right, 1e-3);
    EXPECT_NEAR(bounds.yMin, area.top, 1e-3);
    EXPECT_NEAR(bounds.yMax, area.top + 28, 1e-3);
    // The middle stays at 240 even where the bar is wider than the content, because the extra
    // width is split evenly between both sides.
    EXPECT_NEAR((bounds.xMin + bounds.xMax) / 2, 240, 1e-3);
    EXPECT_EQ(background->fillColor(), engine::colors::black);
    EXPECT_FLOAT_EQ(background->alpha(), 0.65f);

    auto label = text(bar);
    ASSERT_TRUE(label);
    // No frame has run since the bar was built, so there are no figures yet.
    EXPECT_EQ(label->text(), "");
    EXPECT_FLOAT_EQ(label->x(), 240);
    EXPECT_NEAR(label->y(), area.top + 13.6f, 1e-4);
    EXPECT_FLOAT_EQ(label->fontSize(), 16);
    EXPECT_EQ(label->font(), "");
    EXPECT_EQ(label->align(), engine::TextAlign::center);
    EXPECT_EQ(label->fillColor(), engine::colors::white);
}

INSTANTIATE_TEST_SUITE_P(Screens, MonitorLayoutTest,
                         ::testing::Values(WindowCase{"ContentShape", 1440, 960, 0},
                                           WindowCase{"Wider", 1920, 1080,
                                                      0}, // the bar reaches past the content
                                           WindowCase{"Taller", 1024, 768, -20}), // the top lies above it
                         caseName);

TEST_F(MonitorTest, BarIsBroughtToTheFrontEveryFrame) {
    auto bar = visualMonitor::create();
    // The rectangle and the flash both join the stage after the bar and would cover it if its
    // place were set only once.
    auto later = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    vfx::screenFlash();
    step();
    EXPECT_EQ(engine::stage()->children().back(), bar);
    // Another newcomer after the first correction shows that the bar is moved again and not just
    // on its first frame.
    engine::Rect::create(engine::stage(), 10, 10, 5, 5);
    step();
    EXPECT_EQ(engine::stage()->children().back(), bar);
}

// ---- refreshing -------------------------------------------------------------------------------------

struct ScheduleCase {
    const char* name;
    int frameRate;
    std::vector<int> refreshFrames; // within the first 22 frames after building
};

class MonitorScheduleTest : public MonitorTest, public ::testing::WithParamInterface<ScheduleCase> {};

// Refreshes lie frameRate / 10 + 1 frames apart in whole numbers, and the first comes one frame
// after a full gap. At 60 the gap is 7, giving 8, 15 and 22; at 24 it is 2 + 1 = 3, giving 4, 7,
// 10 and so on.
TEST_P(MonitorScheduleTest, TextAndStageWalkAreRefreshedOnlyEveryFrameRateTenthPlusOneFrames) {
    FakeDevice device;
    auto bar = visualMonitor::create(device.readings(GetParam().frameRate));
    bar->setVisible(false); // refreshing goes on while hidden
    std::vector<int> refreshed;
    for (int frame = 1; frame <= 22; ++frame) {
        // Memory is read only during a refresh, so a changed count after the step marks this frame
        // as one.
        const int before = device.memoryReads;
        stepClock(device, 1, 1000.0 / GetParam().frameRate);
        if (device.memoryReads != before) refreshed.push_back(frame);
        if (refreshed.empty()) {
            EXPECT_EQ(text(bar)->text(), "") << "frame " << frame;
        }
    }
    EXPECT_EQ(refreshed, GetParam().refreshFrames);
    EXPECT_NE(text(bar)->text(), "");
}

INSTANTIATE_TEST_SUITE_P(FrameRates, MonitorScheduleTest,
                         ::testing::Values(ScheduleCase{"Fps60", 60, {8, 15, 22}},
                                           ScheduleCase{"Fps30", 30, {5, 9, 13, 17, 21}},
                                           ScheduleCase{"Fps24", 24, {4, 7, 10, 13, 16, 19, 22}}),
                         caseName);

TEST_F(MonitorTest, TextNamesFrameRateMemoryAndStageObjects) {
    FakeDevice device;
    // Megabytes are decimal: 123456789 bytes are 123.456789 mb, cut to 123.45, and 45678.9
    // kilobytes are 45.6789 mb, cut to 45.67.
    device.textureBytes = 123'456'789;
    device.memoryKilobytes = 45'678.9;
    auto bar = visualMonitor::create(device.readings());
    // At 60 frames a second the eighth frame brings the first refresh. The two objects counted are
    // the stage and the bar.
    stepClock(device, 8);
    EXPECT_EQ(text(bar)->text(),
              "FPS: 60  Texture Memory: 123.45mb  System Memory: 45.67mb  Stage Objects: 2");
}

TEST_F(MonitorTest, MemoryIsCutToHundredthsOfAMegabyteNeverRaised) {
    struct Case {
        long long textureBytes;
        double kilobytes;
        std::string texture, memory;
    };
    // Cut, not rounded: 129999 bytes are 0.129999 mb and show 0.12, while 9999 bytes fall below a
    // hundredth and show 0. Trailing zeros are dropped, as in 1 and 1234.5.
    const Case cases[] = {
        {0, 0, "0", "0"},
        {129'999, 19.99, "0.12", "0.01"},
        {50'000, 50, "0.05", "0.05"},
        {1'000'000, 1'000, "1", "1"},
        {9'999, 9.99, "0", "0"},
        {1'234'500'000, 98'765'432, "1234.5", "98765.43"},
    };
    FakeDevice device;
    auto bar = visualMonitor::create(device.readings());
    // This one frame and the seven of each round put the ends of the rounds on frames 8, 15, 22
    // and so on, so each row's figures are read by the last step of its own round.
    stepClock(device, 1);
    for (const auto& c : cases) {
        device.textureBytes = c.textureBytes;
        device.memoryKilobytes = c.kilobytes;
        stepClock(device, 7);
        EXPECT_EQ(text(bar)->text(), "FPS: 60  Texture Memory: " + c.texture +
                                         "mb  System Memory: " + c.memory + "mb  Stage Objects: 2");
    }
}

TEST_F(MonitorTest, FrameRateIsTheWholePartOfASecondOverTheLastFrameAtMostTheConfiguredRate) {
    struct Case {
        int configured;
        double frameMs;
        int shown;
    };
    // 1000 / 33.4 is 29.94 and shows 29. A 10 ms frame would give 100 and is held at the
    // configured rate, and a frame of no length shows that rate too. The 1000.0 / 45 row must give
    // 45 although the summed clock is not exact in binary.
    const Case cases[] = {
        {60, 1000.0 / 60, 60}, {60, 20, 50},        {60, 1000.0 / 45, 45}, {60, 33.4, 29},
        {60, 40, 25},          {60, 10, 60},        {60, 0, 60},           {30, 10, 30},
        {30, 1000.0 / 30, 30}, {30, 1000.0 / 7, 7},
    };
    for (const auto& c : cases) {
        FakeDevice device;
        auto bar = visualMonitor::create(device.readings(c.configured));
        // One full gap of c.configured / 10 + 1 frames and one more: frame 8 at 60, frame 5 at 30.
        const int firstRefresh = c.configured / 10 + 2;
        stepClock(device, firstRefresh, c.frameMs);
        const std::string shown = text(bar)->text();
        // Two spaces separate the figures, so this takes only the first one.
        EXPECT_EQ(shown.substr(0, shown.find("  ")), "FPS: " + std::to_string(c.shown))
            << c.configured << " fps configured, " << c.frameMs << " ms a frame";
    }
}

TEST_F(MonitorTest, DeviceReadingsShowTheVirtualFrameRateAndTheDevicesMemory) {
    auto& device = engine::device();
    // Adds just the difference to what is already counted, so the total is exactly 2345678 bytes,
    // shown as 2.34, whatever was loaded before.
    device.addTextureBytes(2'345'678 - device.textureMemoryBytes());
    auto bar = visualMonitor::create();
    // The second reading: the first one was taken before the bar's font file was read into memory.
    step(16);
    const std::string shown = text(bar)->text();
    const std::string prefix = "FPS: 60  Texture Memory: 2.34mb  System Memory: ";
    const std::string suffix = "mb  Stage Objects: 2";
    // The memory figure differs from run to run, so the fixed text on both sides is checked first
    // and the figure cut out from between.
    ASSERT_EQ(shown.substr(0, prefix.size()), prefix) << shown;
    // Must stop the test on failure: the sizes are unsigned, and the subtraction for the figure
    // would wrap round if the text were too short.
    ASSERT_GT(shown.size(), prefix.size() + suffix.size()) << shown;
    ASSERT_EQ(shown.substr(shown.size() - suffix.size()), suffix) << shown;
    const std::string figure = shown.substr(prefix.size(), shown.size() - prefix.size() - suffix.size());
    const double memory = std::stod(figure);
    EXPECT_EQ(engine::formatNumber(memory), figure);                     // a plain number
    EXPECT_NEAR(memory * 100, std::round(memory * 100), 1e-6) << figure; // at most two decimals
    EXPECT_GT(memory, 0);
    // The heap may have changed since the bar's last refresh, so a fifth of the value and one
    // megabyte are allowed either way.
    EXPECT_NEAR(memory, device.heapMemoryKilobytes() / 1000, memory * 0.2 + 1);
    step(70); // the virtual clock keeps exactly 60 frames a second
    EXPECT_EQ(text(bar)->text().substr(0, 9), "FPS: 60  ");
}

// ---- counting -------------------------------------------------------------------------------------

struct CountCase {
    const char* name;
    // Puts objects on the stage, beside the hidden bar.
    std::function<void()> build;
    // Expected total, with the stage and the bar included, so an otherwise empty stage gives 2.
    int count;
};

class MonitorCountTest : public MonitorTest, public ::testing::WithParamInterface<CountCase> {};

// Returns the group so that a case can use it as the parent of another one. The group itself adds
// one to the count, beside its pictures.
std::shared_ptr<engine::Group> groupOf(engine::Group* parent, int pictures) {
    auto group = engine::Group::create(parent);
    for (int i = 0; i < pictures; ++i)
        engine::Rect::create(group.get(), 10.0f * i, 0, 8, 8);
    return group;
}

TEST_P(MonitorCountTest, StageObjectsCountEveryObjectOnceAndTheBarAsOne) {
    FakeDevice device;
    auto bar = visualMonitor::create(device.readings());
    bar->setVisible(false);
    engine::Rect::create(bar.get(), 0, 0, 1, 1); // the bar's content never counts
    // Runs only now because the case values are made when the suite is registered, before this
    // test has a stage to put objects on.
    GetParam().build();
    EXPECT_EQ(visualMonitor::countStageObjects(), GetParam().count);
    stepClock(device, 8);
    const std::string shown = text(bar)->text();
    // Cuts off everything up to the last pair of spaces, which leaves the object count, the last
    // figure in the text.
    EXPECT_EQ(shown.substr(shown.rfind("  ") + 2), "Stage Objects: " + std::to_string(GetParam().count));
}

// GroupsWithinGroups: stage, bar, outer group, its picture, inner group and its two pictures make
// 7. SceneViewWithTwoPictures: stage, bar, group and two pictures make 5, so the scene layer
// itself is not counted. A hidden picture counts like a visible one.
INSTANTIATE_TEST_SUITE_P(
    Stages, MonitorCountTest,
    ::testing::Values(
        CountCase{"NothingElse", [] {}, 2},
        // The stage, the group, its three pictures and the bar.
        CountCase{"GroupWithThreePictures", [] { groupOf(engine::stage(), 3); }, 6},
        CountCase{"GroupsWithinGroups", [] { groupOf(groupOf(engine::stage(), 1).get(), 2); }, 7},
        CountCase{"SceneViewWithTwoPictures",
                  [] { groupOf(engine::display().stage().sceneLayer().get(), 2); }, 5},
        CountCase{"HiddenPicture",
                  [] { engine::Rect::create(engine::stage(), 0, 0, 4, 4)->setVisible(false); }, 3}),
    caseName);

// ---- debug keys -----------------------------------------------------------------------------------

TEST_F(MonitorTest, DebugKeysActOnReleaseOnlyAndPassEveryEventOn) {
    auto bar = visualMonitor::create();
    bar->setVisible(false); // as the start-up leaves it
    visualMonitor::installDebugKeys();
    int passedOn = 0;
    // Counts the events that still get through with the debug keys installed. Returning false
    // leaves each event unclaimed here too.
    engine::input().addKeyListener([&](const engine::KeyEvent&) {
        ++passedOn;
        return false;
    });
    struct Case {
        const char *phase, *key;
        bool barShown;
        engine::DrawMode drawMode;
    };
    // The rows build on each other: each expects the state left by the ones before it. Releasing
    // "f" switches the bar and releasing "p" switches between normal and hybrid drawing,
    // independently of each other. A press, another key or a capital "F" changes nothing.
    const Case cases[] = {
        {"down", "f", false, engine::DrawMode::normal}, {"up", "f", true, engine::DrawMode::normal},
        {"down", "f", true, engine::DrawMode::normal},  {"up", "f", false, engine::DrawMode::normal},
        {"down", "p", false, engine::DrawMode::normal}, {"up", "p", false, engine::DrawMode::hybrid},
        {"up", "x", false, engine::DrawMode::hybrid},   {"up", "F", false, engine::DrawMode::hybrid},
        {"up", "f", true, engine::DrawMode::hybrid},    {"up", "p", true, engine::DrawMode::normal},
    };
    int sent = 0;
    for (const auto& c : cases) {
        engine::input().key(c.phase, c.key);
        ++sent;
        step();
        EXPECT_EQ(bar->isVisible(), c.barShown) << c.phase << " " << c.key << " (event " << sent << ")";
        EXPECT_EQ(engine::physics().drawMode(), c.drawMode)
            << c.phase << " " << c.key << " (event " << sent << ")";
    }
    // Equal counts mean that the debug keys held back no event, including those they acted on.
    EXPECT_EQ(passedOn, sent);
}

// ---- how it looks ---------------------------------------------------------------------------------

TEST_F(MonitorTest, ScreenshotShowsTheBarOverTheTopOfTheScreen) {
    // A light backdrop over the whole content area, created before the bar, makes the bar's
    // see-through black measurable.
    auto backdrop = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    backdrop->setFillColor({0.9f, 0.9f, 0.9f, 1});
    engine::device().addTextureBytes(4'200'000 - engine::device().textureMemoryBytes());
    auto bar = visualMonitor::create();
    // Eight frames reach the first refresh; any earlier the bar would have no text to find in the
    // picture.
    step(8);
    const auto file = testing_support::outputDir() / "monitor.png";
    ASSERT_TRUE(engine::renderer().screenshot(file));

    const testing_support::Screenshot shot(file);
    ASSERT_TRUE(shot.loaded());
    const float scale = engine::display().scale();
    // Positions are given in content units and turned into pixels by the scale. One channel is
    // enough, since everything drawn here is a shade of grey.
    auto red = [&](float x, float y) {
        return shot.at(static_cast<int>(x * scale), static_cast<int>(y * scale)).r;
    };
    auto brightInRow = [&](float y) {
        int bright = 0;
        // 1 / scale content units is one pixel, so the loop samples each pixel of the row once.
        for (float x = 0; x < 480; x += 1.0f / scale)
            if (red(x, y) > 200) ++bright;
        return bright;
    };
    // 0.9 grey under 65 % black is about 80; below the bar the backdrop shows as it is.
    EXPECT_NEAR(red(1, 1), 80, 12);
    EXPECT_NEAR(red(1, 27), 80, 12);
    // One unit below the 28-unit bar: 0.9 * 255 is about 230, the backdrop with nothing over it.
    EXPECT_NEAR(red(1, 29), 230, 3);
    EXPECT_GT(brightInRow(13.6f), 30); // white letters along the text's middle
    // This row lies inside the bar but above the letters. No bright pixel here means that those
    // counted in the middle row belong to the text and not to the backdrop shining through.
    EXPECT_EQ(brightInRow(2), 0);
}

} // namespace
