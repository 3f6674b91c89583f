#include "engine/checkbox.hpp"
#include "engine/input.hpp"
#include "engine/renderer.hpp"
#include "support/headless.hpp"

#include <SDL.h>
#include <SDL_image.h>

using testing_support::HeadlessTest;

namespace {

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb red{255, 0, 0}, green{0, 255, 0}, black{0, 0, 0};

// Two 50 x 50 frames side by side: frame 1 red, frame 2 green.
void writeSheet(const std::filesystem::path& file) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 50, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Rect left{0, 0, 50, 50}, right{50, 0, 50, 50};
    SDL_FillRect(surface, &left, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    SDL_FillRect(surface, &right, SDL_MapRGBA(surface->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0);
    SDL_FreeSurface(surface);
}

} // namespace

class CheckboxTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        const auto file = m_files.path() / "checkbox.png";
        writeSheet(file);
        m_sheet = engine::ImageSheet::create(file.string(), 50, 50, 2);
    }

    std::shared_ptr<engine::Checkbox> make(bool on, int frameOn = 1, int frameOff = 2) {
        return engine::Checkbox::create(engine::stage(),
                                        {.x = 100,
                                         .y = 100,
                                         .width = 25,
                                         .height = 25,
                                         .sheet = m_sheet,
                                         .frameOn = frameOn,
                                         .frameOff = frameOff,
                                         .initialSwitchState = on,
                                         .onPress = [this](bool isOn) { m_pressed.push_back(isOn); }});
    }

    // The colour drawn at a content point (the window shows the content area at scale 3).
    Rgb colourAt(float x, float y) {
        const auto file = m_files.path() / "shot.png";
        EXPECT_TRUE(engine::renderer().screenshot(file));
        SDL_Surface* shot = IMG_Load(file.string().c_str());
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + static_cast<int>(y * 3) * rgba->pitch +
                        static_cast<int>(x * 3) * 4;
        const Rgb out{p[0] > 128 ? 255 : 0, p[1] > 128 ? 255 : 0, p[2] > 128 ? 255 : 0};
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(shot);
        return out;
    }

    testing_support::TempDir m_files;
    std::shared_ptr<engine::ImageSheet> m_sheet;
    std::vector<bool> m_pressed;
};

TEST_F(CheckboxTest, ShowsTheFrameOfItsStateAtTheGivenSize) {
    struct Case {
        bool on;
        int frameOn, frameOff;
        Rgb shown;
    } cases[] = {{true, 1, 2, red}, {false, 1, 2, green}, {true, 2, 1, green}, {false, 2, 1, red}};
    for (const auto& c : cases) {
        auto box = make(c.on, c.frameOn, c.frameOff);
        EXPECT_EQ(box->isOn(), c.on);
        EXPECT_FLOAT_EQ(box->width(), 25);
        EXPECT_FLOAT_EQ(box->height(), 25);
        EXPECT_EQ(colourAt(100, 100), c.shown)
            << "on " << c.on << ", frames " << c.frameOn << "/" << c.frameOff;
        EXPECT_EQ(colourAt(111, 111), c.shown) << "inside the 25 x 25 box";
        EXPECT_EQ(colourAt(114, 100), black) << "outside the 25 x 25 box";
        box->removeSelf();
    }
    EXPECT_TRUE(m_pressed.empty());
}

TEST_F(CheckboxTest, PressFlipsTheStateAndReportsTheNewOne) {
    auto box = make(false);
    tap(100, 100);
    EXPECT_TRUE(box->isOn());
    EXPECT_EQ(colourAt(100, 100), red);
    tap(108, 92);
    EXPECT_FALSE(box->isOn());
    EXPECT_EQ(colourAt(100, 100), green);
    EXPECT_EQ(m_pressed, (std::vector<bool>{true, false}));

    tap(120, 100); // beside the box
    EXPECT_FALSE(box->isOn());
    EXPECT_EQ(m_pressed.size(), 2u);

    // The state flips when the press begins, once, however the touch goes on.
    press(100, 100);
    EXPECT_TRUE(box->isOn());
    moveTo(200, 200);
    release(200, 200);
    EXPECT_TRUE(box->isOn());
    EXPECT_EQ(m_pressed, (std::vector<bool>{true, false, true}));
}

TEST_F(CheckboxTest, SetStateChangesTheLookWithoutCallingBack) {
    auto box = make(false);
    box->setState(true);
    EXPECT_TRUE(box->isOn());
    EXPECT_EQ(colourAt(100, 100), red);
    box->setState(true);
    EXPECT_TRUE(box->isOn());
    box->setState(false);
    EXPECT_EQ(colourAt(100, 100), green);
    EXPECT_TRUE(m_pressed.empty());
    tap(100, 100);
    EXPECT_EQ(m_pressed, (std::vector<bool>{true}));
}

TEST_F(CheckboxTest, TakesTouchesButLetsTapsThrough) {
    auto beneath = engine::Rect::create(engine::stage(), 100, 100, 200, 200);
    int taps = 0, touches = 0;
    beneath->addTapListener([&](engine::TapEvent&) { return ++taps, true; });
    beneath->addTouchListener([&](engine::TouchEvent&) { return ++touches, true; });
    auto box = make(false);
    tap(100, 100);
    EXPECT_TRUE(box->isOn());
    EXPECT_EQ(taps, 1) << "the tap reaches the object beneath";
    EXPECT_EQ(touches, 0) << "the press belongs to the switch";

    box->setVisible(false);
    tap(100, 100);
    EXPECT_TRUE(box->isOn()) << "a hidden switch takes no touches";
    EXPECT_EQ(touches, 2);

    box->setVisible(true);
    box->removeSelf();
    tap(100, 100);
    EXPECT_EQ(m_pressed, (std::vector<bool>{true}));
}
