/*
 * Plays the tutorial overlay through touches and passing time, and checks the pages it shows, what
 * it records at the end and how it leaves. Probe scenes stand in for the play and loading screens
 * and count how often they are built and destroyed. A test usually opens the overlay over the play
 * screen probe, touches once for each page and then lets the 400 ms close run. The pages come from
 * a TutorialRecord passed by pointer, whose shown flag is set at the end; without a usable record
 * the full set runs and stores a setting instead. The later fixtures repeat the layout and
 * screenshot tests in several window sizes.
 */
#include "scene/tutorial/tutorial.hpp"

#include "config/game-config.hpp"
#include "config/level-config.hpp"
#include "engine/analytics.hpp"
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/pretty-print.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/translation.hpp"
#include "scene/game/lib/numpad.hpp"
#include "scene/menu/menu.hpp"
#include "scene/storage-manager.hpp"
#include "scene/translations.hpp"
#include "support/layout.hpp"
#include "support/overlay-test.hpp"
#include "support/probe-scene.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using testing_support::findByName;
using testing_support::OverlayTest;

namespace {

// The probes are registered under these names, so the tutorial's own change to the loading scene
// ends up at a probe.
constexpr const char* gameName = "scene/game/game";
constexpr const char* loadingName = "scene/loading/loading";

// Indexed by page number minus one: page 4 takes entry 3, the barcode text.
const char* const pageTextKeys[] = {"Tutorial Text Drag", "Tutorial Text Scan", "Tutorial Text Rescan",
                                    "Tutorial Text Barcode", "Tutorial Text Bomb"};

using testing_support::ProbeRecord;

} // namespace

class TutorialTest : public OverlayTest {
protected:
    // The probes are registered before any test changes scene.
    void SetUp() override {
        OverlayTest::SetUp();
        engine::translation().load("scene/translations.json");
        for (const char* name : {gameName, loadingName})
            testing_support::registerProbe(name, probes[name]);
        tutorial::registerScene();
    }

    // Opens the tutorial over the stand-in play screen the way the play screen does.
    void open(engine::Params params = {}) {
        // The play screen has to be the current scene before the overlay opens, since the close is
        // expected to destroy it and go on to loading. With no scene below, the overlay just
        // closes.
        engine::scenes().gotoScene(gameName);
        step();
        openOverlay(std::move(params));
    }
    void openOverlay(engine::Params params = {}) {
        // The overlay fades in over 200 ms; the screen name is logged only after that time.
        OverlayTest::openOverlay(tutorial::sceneName, 200, std::move(params));
    }
    // Passes a pointer to the record inside the level config, not to a copy, so the tests can read
    // the shown flag the tutorial sets. The level must have a tutorial, as levels 1, 2, 6 and 7
    // do.
    engine::Params levelParams(int number) {
        return engine::Params().set(tutorial::tutorialsToShowParam, &*level(number).tutorial);
    }
    std::shared_ptr<engine::DisplayObject> object(const std::string& name) {
        return testing_support::overlayObject(name);
    }
    std::string pageText() { return std::dynamic_pointer_cast<engine::Text>(object("pageText"))->text(); }
    // The page numbers whose pictures are visible.
    std::vector<int> visiblePages() {
        std::vector<int> pages;
        for (int page = 1; page <= 5; ++page) {
            // Needs an open overlay, as its view is dereferenced. A picture that is not found
            // counts as not visible.
            auto picture = findByName(*engine::scenes().overlay()->view(), "page" + std::to_string(page));
            if (picture && picture->isVisible()) pages.push_back(page);
        }
        return pages;
    }
    // The step lets the overlay handle the tap before the caller looks at the page. Tests that
    // want two taps within one frame call tap themselves.
    void touchScreen(float x = 240, float y = 160) {
        tap(x, y);
        step();
    }
    std::size_t linesStartingWith(const std::string& prefix) {
        const auto& lines = consoleLines();
        // Searching backwards from position 0 can match only at the start of the line, so a prefix
        // further along is not counted.
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    bool settingsFileHolds(bool firstTimeUseTutorial) {
        const auto file = dataDir() / storage::settingsFileName;
        if (!std::filesystem::exists(file)) return false;
        const auto stored = engine::Record::parse(testing_support::readFile(file));
        // The default is the opposite of the value asked for, so a file without the key gives
        // false: asked for false, a missing key reads as true and the comparison fails.
        return stored.value("firstTimeUseTutorial", !firstTimeUseTutorial) == firstTimeUseTutorial;
    }
    // Checks the overlay closing with its 400 ms fade, then the new play screen's road through loading.
    void expectClosesThroughLoading() {
        const double closedAt = engine::runtime().now();
        EXPECT_EQ(engine::scenes().overlayName(), tutorial::sceneName);
        // 380 ms lies just inside the 400 ms fade and the further 40 ms just past it, so a fade
        // that is clearly shorter or longer fails on one side.
        advance(380);
        EXPECT_EQ(engine::scenes().overlayName(), tutorial::sceneName) << "the close fade takes 400 ms";
        EXPECT_EQ(probes[gameName].destroyed, 0);
        advance(40);
        step();
        EXPECT_EQ(engine::scenes().overlayName(), "");
        EXPECT_EQ(probes[gameName].destroyed, 1);
        // The old play screen is gone, not just hidden, so the next visit builds a new one.
        EXPECT_EQ(engine::scenes().scene(gameName), nullptr);
        EXPECT_EQ(engine::scenes().currentName(), loadingName);
        EXPECT_NEAR(probes[loadingName].willShownAt - closedAt, 400, 50);
        // Measured from the moment the loading screen began to show: at 220 ms its 250 ms fade is
        // still running, and 60 ms later, at 280 ms, it is over.
        advance(probes[loadingName].willShownAt + 220 - engine::runtime().now());
        EXPECT_TRUE(engine::scenes().isBusy()) << "the loading screen fades in over 250 ms";
        advance(60);
        EXPECT_FALSE(engine::scenes().isBusy());
    }

    std::map<std::string, ProbeRecord> probes;
};

// Five touches are needed for five pages: the first four turn the page and the fifth closes.
TEST_F(TutorialTest, FullSetTurnsFourPagesThenStoresTheSettingOffAndGoesThroughLoading) {
    open();
    EXPECT_EQ(linesStartingWith("Tutorial params: "), 0u);
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        EXPECT_EQ(visiblePages(), std::vector<int>{page});
        EXPECT_EQ(pageText(), translations::get(pageTextKeys[page - 1]));
        // Nothing may be saved while pages are still being turned; the one save belongs to the
        // closing touch.
        EXPECT_EQ(linesStartingWith("saveSettings: "), 0u);
        // Touches anywhere turn the page: the corners, the picture, the text, the bar, the hint.
        const std::pair<float, float> points[] = {{240, 60}, {2, 2}, {478, 318}, {240, 250}, {240, 305}};
        touchScreen(points[page - 1].first, points[page - 1].second);
    }
    EXPECT_EQ(pageText(), "") << "the text goes at the closing touch";
    EXPECT_EQ(visiblePages(), std::vector<int>{5}) << "the picture fades out with the rest";
    // The setting is checked both in memory and in the file, as either could be changed without
    // the other.
    EXPECT_EQ(gameConfig().settings["firstTimeUseTutorial"], false);
    EXPECT_TRUE(settingsFileHolds(false));
    EXPECT_EQ(linesStartingWith("saveSettings: "), 1u);
    expectClosesThroughLoading();
}

TEST_F(TutorialTest, LevelPagesEndBySettingTheRecordsShownNotTheSetting) {
    struct Case {
        int level;
        std::vector<int> pages;
    };
    // Level 1 has two pages, so it also covers turning within a level's list; the other three
    // close at the first touch.
    const Case cases[] = {{1, {1, 2}}, {2, {4}}, {6, {3}}, {7, {5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Without this the shown flag set in one round would still be true in the next, and the
        // check of the other levels at the end of the loop would fail.
        resetLevelConfig();
        engine::scenes().removeScene(loadingName); // the next close builds it anew
        step();
        // Cleared only after the old loading scene has been removed, so that its destruction does
        // not count in this round. The records are overwritten in place and stay the ones the
        // tests read.
        for (auto& [name, record] : probes)
            record = {};
        engine::console().clear();
        // Taken after the reset, so it refers to the record this round shows.
        TutorialRecord& record = *level(c.level).tutorial;
        // Built before the overlay opens, with shown as false, because the line is logged at the
        // opening and the flag changes only at the last touch.
        const std::string expectedLine =
            "Tutorial params: " +
            engine::prettyPrint(engine::Record{{"images", record.images}, {"shown", false}});
        open(levelParams(c.level));
        EXPECT_EQ(linesStartingWith(expectedLine), 1u);
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(visiblePages(), std::vector<int>{c.pages[i]});
            EXPECT_EQ(pageText(), translations::get(pageTextKeys[c.pages[i] - 1]));
            // For level 1 this holds on both pages: the flag is still false after the first touch
            // and turns true with the second.
            EXPECT_FALSE(record.shown);
            touchScreen();
        }
        EXPECT_TRUE(record.shown);
        EXPECT_EQ(pageText(), "");
        // A level's tutorial leaves the first-use setting alone, in memory as well as on disk.
        EXPECT_EQ(gameConfig().settings["firstTimeUseTutorial"], true);
        EXPECT_EQ(linesStartingWith("saveSettings: "), 0u);
        EXPECT_FALSE(std::filesystem::exists(dataDir() / storage::settingsFileName));
        expectClosesThroughLoading();
        for (int other : {1, 2, 6, 7})
            EXPECT_TRUE(other == c.level || !level(other).tutorial->shown) << "level " << other;
    }
}

TEST_F(TutorialTest, EachShowingStartsAgainAtTheFirstPageOfItsList) {
    open(levelParams(1));
    touchScreen();
    touchScreen();
    // Covers the 400 ms close and the 250 ms fade of the loading screen, so the next opening
    // starts from rest.
    advance(800);
    // The play screen clears the flag before the next start of the level.
    level(1).tutorial->shown = false;
    open(levelParams(1));
    EXPECT_EQ(visiblePages(), std::vector<int>{1});
    touchScreen();
    EXPECT_EQ(visiblePages(), std::vector<int>{2});
    EXPECT_FALSE(level(1).tutorial->shown);
}

TEST_F(TutorialTest, ParametersWithoutPagesGiveTheFullSet) {
    // The records live in the test body because the parameters hold only their addresses; they
    // must outlast every round of the loop.
    TutorialRecord empty{{}, false};
    // 0 and 6 lie just outside the valid pages 1 to 5.
    TutorialRecord unknownOnly{{0, 6}, false};
    // Page 9 is passed over and the rest keep the order of the list, so 4 comes before 2.
    TutorialRecord mixed{{9, 4, 2}, false};
    struct Case {
        const char* what;
        engine::Params params;
        std::vector<int> pages;
        // A list that is not empty is logged even if none of its pages exist; a null record or an
        // empty list is not.
        bool logsParams;
    };
    const Case cases[] = {
        {"another parameter only", engine::Params().set("score", 12), {1, 2, 3, 4, 5}, false},
        {"a null record",
         engine::Params().set(tutorial::tutorialsToShowParam, static_cast<TutorialRecord*>(nullptr)),
         {1, 2, 3, 4, 5},
         false},
        {"an empty list",
         engine::Params().set(tutorial::tutorialsToShowParam, &empty),
         {1, 2, 3, 4, 5},
         false},
        {"unknown pages only",
         engine::Params().set(tutorial::tutorialsToShowParam, &unknownOnly),
         {1, 2, 3, 4, 5},
         true},
        {"unknown pages passed over",
         engine::Params().set(tutorial::tutorialsToShowParam, &mixed),
         {4, 2},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::console().clear();
        open(c.params);
        EXPECT_EQ(linesStartingWith("Tutorial params: "), c.logsParams ? 1u : 0u);
        for (int page : c.pages) {
            EXPECT_EQ(visiblePages(), std::vector<int>{page});
            touchScreen();
        }
        // Just after the last touch the overlay is still there, fading; a page too few or too many
        // in the expected list would show here or after the wait.
        EXPECT_EQ(engine::scenes().overlayName(), tutorial::sceneName);
        advance(800);
        EXPECT_EQ(engine::scenes().overlayName(), "") << "closed after the last page of its list";
    }
    // The list with one unknown page still counts as a level's tutorial and sets its flag, whereas
    // the empty one ran as the full set.
    EXPECT_TRUE(mixed.shown);
    EXPECT_FALSE(empty.shown) << "the full set ends by storing the setting";
}

// Fingers put down before the tutorial opened go on moving and lifting over it.
TEST_F(TutorialTest, OnlyTheBeganPhaseOfATouchTurnsThePage) {
    engine::scenes().gotoScene(gameName);
    step();
    // Three fingers, one for each later phase: finger 1 will move, finger 2 lift and finger 3 be
    // cancelled.
    for (int finger = 1; finger <= 3; ++finger)
        press(240, 160, finger);
    openOverlay();
    const engine::TouchPhase laterPhases[] = {engine::TouchPhase::moved, engine::TouchPhase::ended,
                                              engine::TouchPhase::cancelled};
    for (int finger = 1; finger <= 3; ++finger) {
        pointer(laterPhases[finger - 1], 240, 160, finger);
        step();
    }
    EXPECT_EQ(visiblePages(), std::vector<int>{1});
    // A press without a lift is enough, so the page turns at the start of a touch.
    press(240, 160);
    step();
    EXPECT_EQ(visiblePages(), std::vector<int>{2});
}

TEST_F(TutorialTest, TouchesAfterTheClosingOneDoNothing) {
    // Level 2 has a single page, so the first tap already closes.
    open(levelParams(2));
    tap(100, 100);
    tap(300, 200); // the same frame, before the close begins
    step();
    advance(100);
    tap(300, 200); // during the close fade
    step();
    EXPECT_EQ(pageText(), "");
    advance(400);
    // One destruction and one build show that the extra taps did not start a second close.
    EXPECT_EQ(probes[gameName].destroyed, 1);
    EXPECT_EQ(probes[loadingName].built, 1);
    EXPECT_EQ(linesStartingWith("saveSettings: "), 0u);
}

TEST_F(TutorialTest, OverNothingItClosesWithoutGoingToLoading) {
    // Opened without open, so there is no scene under the overlay. The record is still marked as
    // shown, but no change to loading follows.
    openOverlay(levelParams(6));
    touchScreen();
    advance(800);
    EXPECT_EQ(engine::scenes().overlayName(), "");
    EXPECT_TRUE(level(6).tutorial->shown);
    EXPECT_EQ(probes[loadingName].built, 0);
    EXPECT_EQ(engine::scenes().currentName(), "");
}

TEST_F(TutorialTest, HintBlinksWithNineHundredMillisecondFadesEverySecondUntilTheClose) {
    // ms after the overlay is built, and the hint's alpha then.
    struct Sample {
        double at;
        float alpha;
    };
    // The fades start at 1000, 2000 and 3000 ms and last 900 ms. At 1450 ms the first is 450 of
    // 900 ms through, which gives 0.5; it ends at 1900 ms and the hint stays out until the fade-in
    // at 2000 ms.
    const Sample samples[] = {{990, 1},     {1450, 0.5f}, {1900, 0}, {1990, 0},
                              {2450, 0.5f}, {2900, 1},    {2990, 1}, {3450, 0.5f}};
    engine::scenes().gotoScene(gameName);
    step();
    // beginOverlay returns with the 200 ms fade-in still to run, so the time read next is that of
    // the build and not of the end of the fade.
    beginOverlay(tutorial::sceneName, 200);
    const double builtAt = engine::runtime().now();
    // Holding the pointer keeps the hint readable after the overlay has closed, which happens
    // before the last two checks.
    auto hint = object("hint");
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Advances to a time counted from the build, so the rounding of single frames does not add
        // up over the samples.
        advance(builtAt + s.at - engine::runtime().now());
        EXPECT_NEAR(hint->alpha(), s.alpha, 0.03);
    }
    // Closing at 3450 ms: the fade under way ends, but the tick at 4000 ms starts no fade-in.
    for (int touch = 0; touch < 5; ++touch)
        touchScreen();
    // The fade-out begun at 3000 ms is over by 3900 ms; the next 60 ms then pass the tick at 4000
    // ms.
    advance(builtAt + 3990 - engine::runtime().now());
    EXPECT_NEAR(hint->alpha(), 0, 0.03);
    advance(60);
    EXPECT_NEAR(hint->alpha(), 0, 0.03);
}

TEST_F(TutorialTest, OnceShownLogsTheScreenName) {
    const engine::Record screen{{"type", "screen"}, {"name", "Tutorial"}};
    auto logged = [&] {
        const auto& sent = engine::analyticsTracker().sent();
        return std::count(sent.begin(), sent.end(), screen);
    };
    engine::scenes().gotoScene(gameName);
    step();
    beginOverlay(tutorial::sceneName, 200);
    // 150 ms is inside the 200 ms fade-in and 210 ms is past it, so the entry is tied to the end
    // of the fade and not to the build.
    advance(150);
    EXPECT_EQ(logged(), 0);
    advance(60);
    EXPECT_EQ(logged(), 1);
}

// The barcode page teaches typing a code: the keys it shows lie as the register's numpad lays them out
// (7 8 9 on top, the 0 beneath the middle column), or the player learns the wrong reach.
TEST_F(TutorialTest, BarcodePageShowsTheKeysWhereTheNumpadHasThem) {
    // Read from the source tree: the asset list describes the picture's texts with their
    // positions, so the drawn keys can be compared without looking at pixels.
    std::ifstream file(std::string(QUILLBERY_SOURCE_DIR) + "/resources/assets.json");
    const nlohmann::json assets = nlohmann::json::parse(file);
    const auto entry =
        std::find_if(assets["pictures"].begin(), assets["pictures"].end(), [](const nlohmann::json& p) {
            return p["path"] == "scene/tutorial/img/tutorial_barcode.png";
        });
    ASSERT_NE(entry, assets["pictures"].end());
    std::map<int, engine::Point> drawn;
    for (const nlohmann::json& text : (*entry)["text"]) {
        const std::string value = text["text"];
        // Takes only texts of a single digit; a longer text, such as a whole code, is left out.
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '9')
            drawn[value[0] - '0'] = {text["x"].get<float>(), text["y"].get<float>()};
    }
    ASSERT_EQ(drawn.size(), 10u) << "one key of each digit";

    auto numpad = Numpad::create({.returnHandler = [](const std::string&) {}});
    std::map<int, engine::Point> keys;
    for (std::size_t k = 0; k < Numpad::keyCount; ++k)
        keys[numpad->digit(k)] = testing_support::centreOf(*numpad->key(k));
    // Same row or column, or the same side of it.
    const auto side = [](float a, float b, float within) {
        // Gives 0 for the same line, -1 for before and 1 for after. With a tolerance of 2, 100 and
        // 101 give 0, while 100 and 150 give -1.
        return std::abs(a - b) <= within ? 0 : a < b ? -1 : 1;
    };
    // Only the relative order of each pair is compared, so the picture may be drawn at another
    // size and place than the real numpad.
    for (const auto& [a, at] : drawn)
        for (const auto& [b, other] : drawn) {
            SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
            EXPECT_EQ(side(at.x, other.x, 2), side(keys[a].x, keys[b].x, 1)) << "across";
            EXPECT_EQ(side(at.y, other.y, 2), side(keys[a].y, keys[b].y, 1)) << "down";
        }
}

struct WindowCase {
    int width, height;
};

// Runs the TutorialTest helpers once for each window size given below.
class TutorialLayoutTest : public testing_support::PerWindowShape<TutorialTest, WindowCase> {};

TEST_P(TutorialLayoutTest, PlacesItsLayersByTheVisibleArea) {
    open();
    // The expected places are derived from the visible area, since its edges differ with the shape
    // of the window.
    const engine::VisibleArea area = engine::display().visibleArea();
    const auto& view = *engine::scenes().overlay()->view();
    // Has to stop the test on failure, because the loop below asks for children by index up to 3.
    ASSERT_EQ(view.numChildren(), 4u);
    // Bottom to top: background, overlay, image, text.
    const std::pair<std::size_t, const char*> layerOf[] = {{0, "backdrop"}, {1, "bar"},      {2, "page1"},
                                                           {2, "page4"},    {3, "pageText"}, {3, "hint"}};
    for (const auto& [layer, name] : layerOf) {
        SCOPED_TRACE(name);
        // A cast to a reference throws if the layer is not a group, so a wrong layer type ends the
        // test here.
        const auto& group = dynamic_cast<const engine::Group&>(*view.child(layer));
        EXPECT_NE(findByName(group, name), nullptr);
    }
    // Positions are centres: the 60 high bar sits on the bottom edge, so 30 of it is in view and
    // the hint at 15 is in the middle of that. The pictures, 200 high at 110, run from 10 to 210
    // below the top.
    const testing_support::LayoutRow expected[] = {
        {"backdrop", area.centerX(), area.centerY(), area.width(), area.height()},
        {"bar", area.centerX(), area.bottom, area.width(), 60},
        {"page1", area.centerX(), area.top + 110, 200, 200},
        {"page2", area.centerX(), area.top + 110, 200, 200},
        {"page3", area.centerX(), area.top + 110, 200, 200},
        {"page4", area.centerX(), area.top + 110, 450, 200},
        {"page5", area.centerX(), area.top + 110, 200, 200},
        {"pageText", area.centerX(), area.bottom - 70, -1, -1},
        {"hint", area.centerX(), area.bottom - 15, -1, -1},
    };
    testing_support::expectLayoutByName(expected, testing_support::overlayObject);
    EXPECT_EQ(object("backdrop")->fillColor(), (engine::Color{0, 0, 0, 0.9f}));
    EXPECT_EQ(object("bar")->fillColor(), (engine::Color{0, 0, 0, 1}));
    // Also covers the four pictures hidden at this point; a wrong path would otherwise show only
    // when the player reaches that page.
    for (int page = 1; page <= 5; ++page) {
        auto picture = std::dynamic_pointer_cast<engine::Image>(object("page" + std::to_string(page)));
        EXPECT_TRUE(picture->loaded()) << picture->path();
    }
    auto text = std::dynamic_pointer_cast<engine::Text>(object("pageText"));
    EXPECT_EQ(text->font(), "");
    EXPECT_EQ(text->fontSize(), 18);
    EXPECT_EQ(text->align(), engine::TextAlign::center);
    // The text has to fit with 50 units to spare across the width; the 0.01 allows for rounding.
    EXPECT_LE(text->width(), area.width() - 50 + 0.01);
    auto hint = std::dynamic_pointer_cast<engine::Text>(object("hint"));
    EXPECT_EQ(hint->text(), translations::get("Tap"));
    EXPECT_EQ(hint->font(), "");
    EXPECT_EQ(hint->fontSize(), 15);
    EXPECT_EQ(hint->fillColor(), (engine::Color{1, 1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialLayoutTest,
                         ::testing::Values(WindowCase{480, 320}, WindowCase{1920, 1080},
                                           WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

// Derives from the layout fixture for its window handling only. The layout tests do not run again
// here, as they belong to the other suite's name.
class TutorialScreenshotTest : public TutorialLayoutTest {};

TEST_P(TutorialScreenshotTest, FirstAndBarcodePagesOverTheMenu) {
    menu::registerScene(nullptr);
    engine::scenes().gotoScene(menu::sceneName);
    step();
    advance(1600);
    openOverlay();
    // The size is part of the file name, so the runs for different windows do not overwrite each
    // other's pictures.
    const std::string size = testing_support::windowShapeName(GetParam());
    EXPECT_TRUE(
        engine::renderer().screenshot(testing_support::outputDir() / ("tutorial-page1-" + size + ".png")));
    for (int touch = 0; touch < 3; ++touch)
        touchScreen();
    // Three touches lead from page 1 to page 4, the widest picture. Stopping here on failure keeps
    // a wrong page from being saved under the name of page 4.
    ASSERT_EQ(visiblePages(), std::vector<int>{4});
    EXPECT_TRUE(
        engine::renderer().screenshot(testing_support::outputDir() / ("tutorial-page4-" + size + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialScreenshotTest,
                         ::testing::Values(WindowCase{1440, 960}, WindowCase{1920, 1080}),
                         testing_support::WindowShapeName());
