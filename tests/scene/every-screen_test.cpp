// Every screen and overlay of the game, in each language and on screens of two shapes: no text leaves
// the visible area, nor a picture beneath it that holds it (a button, a window, a receipt, a tile).
// Screenshots of each are kept for a person to look at. On screens of more shapes, wrapped texts that
// have a room are not shrunk further than the room needs.

#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "libs/level-select-config.hpp"
#include "scene/credits/credits.hpp"
#include "scene/game-over/game-over.hpp"
#include "scene/game/game.hpp"
#include "scene/level-end/level-end.hpp"
#include "scene/level-select/level-select.hpp"
#include "scene/loading/loading.hpp"
#include "scene/menu/menu.hpp"
#include "scene/mode-select/mode-select.hpp"
#include "scene/pause/pause.hpp"
#include "scene/settings/settings.hpp"
#include "scene/tutorial/tutorial.hpp"
#include "startup.hpp"
#include "support/game-test.hpp"

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the walk did to reach a screen.
struct Walk {
    bool rateDue = false;        // the rate prompt's stored state made it due at this launch
    bool expectsOverlay = false; // the screen is an overlay above the menu
};

struct Screen {
    const char* name;
    std::function<void(Walk&)> open; // after the start-up has shown the menu
    bool beforeStartup = false;      // open runs before the start-up instead
    double settleTime = 1200;        // ms until fades, slides and star reveals have ended
};

// Ways to reach a screen from the menu, as the game's buttons do.
std::function<void(Walk&)> overlay(const char* name, engine::Params params = {}) {
    return [name, params](Walk& walk) {
        walk.expectsOverlay = true;
        engine::scenes().showOverlay(
            name, {.isModal = true, .effect = engine::SceneEffect::fade, .time = 200, .params = params});
    };
}

std::function<void(Walk&)> scene(const char* name) {
    return [name](Walk&) {
        engine::scenes().gotoScene(name, {.effect = engine::SceneEffect::fade, .time = 500});
    };
}

// A game of that mode on level 3, its tutorial switched off, counted down and running.
std::function<void(Walk&)> game(const char* mode) {
    return [mode](Walk&) {
        gameConfig().settings["gameMode"] = mode;
        gameConfig().settings["firstTimeUseTutorial"] = false;
        engine::scenes().gotoScene(game::sceneName, {.effect = engine::SceneEffect::fade, .time = 500});
    };
}

// The menu opens the rate prompt at the launch that makes it due.
void ratePromptDue(Walk& walk) {
    walk.rateDue = walk.expectsOverlay = true;
}

template <typename T> engine::Params params(const char* key, T value) {
    engine::Params p;
    p.set(key, std::move(value));
    return p;
}

// A level's tutorial of one page.
engine::Params tutorialPage(int page) {
    static TutorialRecord pages[5];
    pages[page - 1] = {{page}, false};
    return params(tutorial::tutorialsToShowParam, &pages[page - 1]);
}

engine::Params levelResult(bool completed) {
    return params(levelEnd::levelProgressParam, levelEnd::LevelProgress{.level = 3,
                                                                        .levelItemCount = 12,
                                                                        .scoredCount = completed ? 12 : 5,
                                                                        .missedCount = completed ? 0 : 1,
                                                                        .gameplayTime = "01:07",
                                                                        .stars = completed ? 2 : 0});
}

// One line per screen or overlay.
const Screen screens[] = {
    {"menu", [](Walk&) {}},
    {"rate-prompt", ratePromptDue, true},
    {"mode-select", overlay(modeSelect::sceneName)},
    {"level-select", scene(levelSelect::sceneName)},
    {"loading", scene(loading::sceneName), false, 700}, // before it moves on to the play screen
    {"game-arcade", game("arcade"), false, 4000},
    {"game-level", game("level"), false, 4000},
    {"settings", overlay(settings::sceneName)},
    {"credits", overlay(credits::sceneName)},
    {"pause", overlay(pauseScreen::sceneName)},
    {"tutorial-1", overlay(tutorial::sceneName, tutorialPage(1))},
    {"tutorial-2", overlay(tutorial::sceneName, tutorialPage(2))},
    {"tutorial-3", overlay(tutorial::sceneName, tutorialPage(3))},
    {"tutorial-4", overlay(tutorial::sceneName, tutorialPage(4))},
    {"tutorial-5", overlay(tutorial::sceneName, tutorialPage(5))},
    {"level-end-completed", overlay(levelEnd::sceneName, levelResult(true))},
    {"level-end-failed", overlay(levelEnd::sceneName, levelResult(false))},
    {"game-over", overlay(gameOver::sceneName, params(gameOver::scoreParam, 12345))},
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

struct Shape {
    int width, height;
};

void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.width << "x" << shape.height;
}

using WalkCase = std::tuple<Shape, const char*, Screen>;

// "rate_prompt_de_1920x1080"
std::string caseName(const ::testing::TestParamInfo<WalkCase>& info) {
    std::string name = std::get<2>(info.param).name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name + "_" + std::get<1>(info.param) + "_" + std::to_string(std::get<0>(info.param).width) + "x" +
           std::to_string(std::get<0>(info.param).height);
}

std::string describe(const engine::Bounds& b) {
    std::ostringstream out;
    out << "(" << b.xMin << ", " << b.yMin << ")-(" << b.xMax << ", " << b.yMax << ")";
    return out.str();
}

bool inside(const engine::Bounds& inner, const engine::Bounds& outer) {
    constexpr float tolerance = 0.01f;
    return inner.xMin >= outer.xMin - tolerance && inner.xMax <= outer.xMax + tolerance &&
           inner.yMin >= outer.yMin - tolerance && inner.yMax <= outer.yMax + tolerance;
}

bool holds(const engine::Bounds& box, engine::Point p) {
    return p.x >= box.xMin && p.x <= box.xMax && p.y >= box.yMin && p.y <= box.yMax;
}

class EveryScreenTest : public testing_support::GameTest, public ::testing::WithParamInterface<WalkCase> {
protected:
    void adjust(engine::RuntimeOptions& options) override {
        options.windowWidth = std::get<0>(GetParam()).width;
        options.windowHeight = std::get<0>(GetParam()).height;
        options.language = std::get<1>(GetParam());
    }

    // Starts the game and opens the case's screen as the player reaches it; false when the overlay it
    // should show did not open.
    bool openScreen() {
        const Screen& screen = std::get<2>(GetParam());
        Walk walk;
        if (screen.beforeStartup) screen.open(walk);
        if (walk.rateDue)
            engine::recordStore().write("rate-prompt.json",
                                        {{"launches", 5}, {"nextPrompt", 3}, {"answer", "none"}});
        levelSelectConfig().currentLevel = 3;
        startup::run();
        advance(100); // the menu is shown
        if (!screen.beforeStartup) screen.open(walk);
        advance(screen.settleTime);
        return !walk.expectsOverlay || engine::scenes().overlay() != nullptr;
    }

    // Checks the texts drawn in each scene view: each inside the visible area and inside every picture
    // drawn beneath it in its view that holds its centre.
    void checkTexts(const engine::Group& view) {
        std::vector<engine::Bounds> pictures;
        walkTexts(view, pictures);
    }

    int textsChecked = 0;

private:
    void walkTexts(const engine::Group& group, std::vector<engine::Bounds>& pictures) {
        for (const auto& child : group.children()) {
            if (!child->isVisible() || child->alpha() <= 0) continue;
            if (auto inner = std::dynamic_pointer_cast<engine::Group>(child)) {
                walkTexts(*inner, pictures);
            } else if (auto text = std::dynamic_pointer_cast<engine::Text>(child)) {
                if (!text->text().empty()) checkText(*text, pictures);
            } else if (std::dynamic_pointer_cast<engine::Image>(child)) {
                if (auto bounds = child->contentBounds()) pictures.push_back(*bounds);
            }
        }
    }
    void checkText(const engine::Text& text, const std::vector<engine::Bounds>& pictures) {
        ++textsChecked;
        const engine::Bounds bounds = text.inkBounds().value();
        SCOPED_TRACE("\"" + text.text() + "\" (" + text.myName() + ") at " + describe(bounds));
        const engine::VisibleArea area = engine::display().visibleArea();
        EXPECT_TRUE(inside(bounds, {area.left, area.top, area.right, area.bottom})) << "leaves the screen";
        const engine::Point centre{(bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2};
        for (const auto& picture : pictures)
            if (holds(picture, centre)) {
                EXPECT_TRUE(inside(bounds, picture)) << "leaves the picture at " << describe(picture);
            }
    }
};

TEST_P(EveryScreenTest, NoTextLeavesItsButtonWindowOrTheScreen) {
    const auto& [shape, language, screen] = GetParam();
    ASSERT_TRUE(openScreen()) << "the overlay did not open";
    const engine::Scene* current = engine::scenes().currentScene();
    ASSERT_NE(current, nullptr);
    checkTexts(*current->view());
    if (const engine::Scene* overlay = engine::scenes().overlay()) {
        const int beneath = textsChecked;
        checkTexts(*overlay->view());
        EXPECT_GT(textsChecked, beneath) << "every overlay shows some text";
    }

    const auto file = testing_support::outputDir() /
                      ("every-screen-" + std::string(language) + "-" + screen.name + "-" +
                       std::to_string(shape.width) + "x" + std::to_string(shape.height) + ".png");
    EXPECT_TRUE(engine::renderer().screenshot(file));
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenTest,
                         ::testing::Combine(::testing::Values(Shape{1440, 960}, Shape{1024, 768}),
                                            ::testing::Values("en", "de"), ::testing::ValuesIn(screens)),
                         caseName);

} // namespace

namespace {

// Calls `check` for each text shown in the group's tree.
void forEachShownText(const engine::Group& group, const std::function<void(const engine::Text&)>& check) {
    for (const auto& child : group.children()) {
        if (!child->isVisible() || child->alpha() <= 0) continue;
        if (auto inner = std::dynamic_pointer_cast<engine::Group>(child))
            forEachShownText(*inner, check);
        else if (auto text = std::dynamic_pointer_cast<engine::Text>(child))
            if (!text->text().empty()) check(*text);
    }
}

// Screens whose scale is no whole number of pixels per unit, so that a room or a wrap width in units
// is no whole number of pixels (300 units are 1012.5 pixels at 1920 x 1080).
class WrappedTextTest : public EveryScreenTest {};

TEST_P(WrappedTextTest, WrappedTextsInARoomAreShownNearTheirFullSize) {
    ASSERT_TRUE(openScreen()) << "the overlay did not open";
    const float pixel = 1 / engine::display().scale();
    int checked = 0;
    std::vector<const engine::Group*> views{engine::scenes().currentScene()->view()};
    if (const engine::Scene* overlay = engine::scenes().overlay()) views.push_back(overlay->view());
    for (const engine::Group* view : views)
        forEachShownText(*view, [&](const engine::Text& text) {
            if (text.wrapWidth() <= 0 || (text.maxWidth() <= 0 && text.maxHeight() <= 0)) return;
            ++checked;
            SCOPED_TRACE("\"" + text.text() + "\" (" + text.myName() + ")");
            // Shrunk by a share, a wrapped text keeps its width and takes no more lines, so the share
            // by which its full-size picture overfills its room is as far as it ever needs to shrink.
            auto unfitted = engine::Text::create(nullptr, {.text = text.text(),
                                                           .width = text.wrapWidth(),
                                                           .font = text.font(),
                                                           .fontSize = text.fontSize(),
                                                           .align = text.align()});
            float share = 1;
            if (text.maxWidth() > 0) share = std::min(share, text.maxWidth() / unfitted->width());
            if (text.maxHeight() > 0) share = std::min(share, text.maxHeight() / unfitted->height());
            EXPECT_GE(text.shownFontSize(), share * text.fontSize() - pixel)
                << "full size " << text.fontSize() << ", " << unfitted->width() << " x " << unfitted->height()
                << " in a room of " << text.maxWidth() << " x " << text.maxHeight();
        });
    if (std::string(std::get<2>(GetParam()).name) == "rate-prompt") {
        EXPECT_GT(checked, 0) << "the prompt's message wraps in a room";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WrappedTextTest,
                         ::testing::Combine(::testing::Values(Shape{1920, 1080}, Shape{1600, 900},
                                                              Shape{2560, 1080}, Shape{1366, 768},
                                                              Shape{1280, 720}, Shape{1300, 960}),
                                            ::testing::Values("en", "de"), ::testing::ValuesIn(screens)),
                         caseName);

} // namespace
