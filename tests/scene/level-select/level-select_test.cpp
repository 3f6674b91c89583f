/*
 * Drives the level selection screen through an engine running on stepped time and checks what it
 * draws, plays, logs and hands on. The fixture registers the real menu, but puts probe scenes
 * under the play and loading names, so a test can tell which screen was built, when it was shown
 * and which level was current. Tests register level selection themselves, since some must change
 * settings or stored progress first. They then open it as mode selection would, tap objects at
 * their drawn positions and advance the clock. Progress, settings, audio channels and the
 * analytics log are shared through global accessors, so the order of the calls within a test
 * matters.
 */
#include "scene/level-select/level-select.hpp"

#include "config/game-config.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/device.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "libs/level-select-config.hpp"
#include "scene/menu/menu.hpp"
#include "support/game-test.hpp"

#include <algorithm>

using testing_support::findByName;
using testing_support::GameTest;

namespace {

constexpr const char* playSceneName = "scene/game/game";
constexpr const char* loadingSceneName = "scene/loading/loading";

// What the scene manager and the level-select record looked like when a probe screen was built.
struct ProbeRecord {
    // Zero builds and -1 elsewhere mean the screen was never reached; 0 would not do for the
    // level, as currentLevel is 0 before a tile has been tapped.
    int built = 0;
    int currentLevelAtBuild = -1;
    double willShowAt = -1, didShowAt = -1;
};

// Stands in for a real screen and writes to a record owned by the fixture, so results can be read
// without reaching into the scene. The record must outlive the scene, because only a reference is
// kept.
class ProbeScene : public engine::Scene {
public:
    explicit ProbeScene(ProbeRecord& record) : m_record(record) {}
    void create(engine::SceneEvent&) override {
        ++m_record.built;
        // Copied during creation, so a test can prove that the level was already set when the play
        // screen was being built, not just some time afterwards.
        m_record.currentLevelAtBuild = levelSelectConfig().currentLevel;
    }
    // The conditional yields the field itself, so one assignment stamps either phase. The gap
    // between the two stamps is the length of the transition; a second showing overwrites them.
    void show(engine::SceneEvent& event) override {
        (event.phase == engine::ScenePhase::will ? m_record.willShowAt : m_record.didShowAt) =
            engine::runtime().now();
    }

private:
    ProbeRecord& m_record;
};

using testing_support::anySoundChannelActive;

// Looks at direct children only. Stars and locks are therefore counted on a tile, while the back
// button is counted on the view; a tile sits inside the grid and would not be found from the view.
int countNamed(const engine::Group& group, const std::string& name) {
    int count = 0;
    for (const auto& child : group.children())
        count += child->myName() == name;
    return count;
}

} // namespace

// Shared setup and gestures for the tests below. Helpers that look up an object throw when it is
// absent, which fails the test with a message naming it.
class LevelSelectTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The first use of probes[name] creates the record, and later insertions into a std::map
        // do not move it, so the reference held by a probe stays valid. The name is captured by
        // value because the loop variable is gone by the time the factory runs.
        for (const char* name : {playSceneName, loadingSceneName})
            engine::scenes().registerScene(
                name, [this, name] { return std::make_shared<ProbeScene>(probes[name]); });
        // Level selection is left out on purpose: it reads the tablet flag at registration, so
        // each test calls registerScene once its settings are in place.
        menu::registerScene(nullptr);
    }
    void showMenu() {
        engine::scenes().gotoScene(menu::sceneName);
        step();
    }
    // As mode selection's level button does: a 500 ms fade, with the menu's channel when it holds one.
    void openLevelSelect(std::optional<int> channel) {
        engine::SceneOptions options{.effect = engine::SceneEffect::fade, .time = 500};
        // Without a channel the parameter is left out altogether rather than set to some number,
        // which is the case of a menu without music.
        if (channel) options.params.set(menu::musicChannelParam, *channel);
        engine::scenes().gotoScene(levelSelect::sceneName, std::move(options));
        step();
        advance(500);
    }
    // Mode selection passes on what the menu holds.
    void openLevelSelectFromMenu() { openLevelSelect(menuScene().musicChannel()); }
    // The 500 ms fade plus 50 ms to spare, so the menu is fully shown on return.
    void backToMenu() {
        tapObject("backButton");
        advance(550);
    }

    // The menu must have been built already, since the result is dereferenced without a check.
    // Call showMenu before this and before openLevelSelectFromMenu.
    menu::MenuScene& menuScene() {
        return dynamic_cast<menu::MenuScene&>(*engine::scenes().scene(menu::sceneName));
    }
    levelSelect::LevelSelectScene& scene() {
        auto* found =
            dynamic_cast<levelSelect::LevelSelectScene*>(engine::scenes().scene(levelSelect::sceneName));
        if (!found) throw std::logic_error("level selection is not built");
        return *found;
    }
    engine::Group& view() { return *scene().view(); }
    std::shared_ptr<engine::DisplayObject> object(const std::string& name) {
        auto found = findByName(view(), name);
        if (!found) throw std::logic_error("no object " + name);
        return found;
    }
    // The cast gives null if the named object is not a group; an absent tile throws earlier, in
    // object().
    std::shared_ptr<engine::Group> tile(int level) {
        return std::dynamic_pointer_cast<engine::Group>(object("level" + std::to_string(level)));
    }
    // Taps a position, not the object, so the target has to be on the page now in view. A tile on
    // another page needs a tap on an arrow and time for the slide first.
    void tapObject(const std::string& name) {
        const auto at = testing_support::centreOf(*object(name));
        tap(at.x, at.y);
    }
    int screenNamesLogged() {
        // Compared as a whole record, so other analytics entries, such as the back button's event,
        // are not counted.
        const engine::Record screen{{"type", "screen"}, {"name", "Level Select"}};
        const auto& sent = engine::analyticsTracker().sent();
        return static_cast<int>(std::count(sent.begin(), sent.end(), screen));
    }
    // What the level end screen stores after an attempt at level `level`.
    void finishLevel(int level, int stars, bool completed) {
        // The level is set first because unlockNextLevel takes no argument: finishLevel(1, 2,
        // true) gives level 1 two stars and opens level 2. The call leaves currentLevel changed,
        // which matters to tests that check it later.
        levelSelectConfig().currentLevel = level;
        levelSelectConfig().setStars(stars, level);
        if (completed) levelSelectConfig().unlockNextLevel();
    }

    std::map<std::string, ProbeRecord> probes;
};

struct WindowCase {
    int width, height;
    bool tablet;
    // In content units, where the area is 480 by 320. At 1920x1080 the scale is 1080 / 320 =
    // 3.375, so 568.89 units are visible across, 44.44 of them left of zero, and x is 20 - 44.44.
    // At 1024x768 the scale is 1024 / 480, 360 units are visible down, 20 of them above zero, and
    // y is 20 - 20 = 0, or 20 on a tablet.
    float backX, backY; // the back button's centre
};

class LevelSelectLayoutTest : public testing_support::PerWindowShape<LevelSelectTest, WindowCase> {};

TEST_P(LevelSelectLayoutTest, FirstShowingDrawsTheGridWithLevelOneOpenAndTheBackButtonAbove) {
    gameConfig().debugSettings.isiPad = GetParam().tablet;
    // Holds the case's value only while the screen is registered. A screen that read the flag
    // later would see the opposite and draw the button 20 units off, far outside the 0.01
    // tolerance.
    levelSelect::registerScene();
    gameConfig().debugSettings.isiPad = !GetParam().tablet; // taken once, at registration
    // The menu has not been shown in this test, so there is no channel to ask it for.
    openLevelSelect(std::nullopt);

    // One grid from the package, then the back button on top of it.
    ASSERT_EQ(view().numChildren(), 2u);
    EXPECT_EQ(view().child(0), levelSelectConfig().grid());
    auto back = view().child(1);
    EXPECT_EQ(back->myName(), "backButton");
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Image>(back)->path(),
              "scene/level-select/img/back_button.png");
    EXPECT_FLOAT_EQ(back->width(), 30);
    EXPECT_FLOAT_EQ(back->height(), 30);
    EXPECT_NEAR(back->x(), GetParam().backX, 0.01);
    EXPECT_NEAR(back->y(), GetParam().backY, 0.01);

    const auto area = engine::display().visibleArea();
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        auto t = tile(level);
        // An open tile shows its number and three star places, here all missing; a locked one
        // shows the lock alone.
        EXPECT_EQ(countNamed(*t, "lock"), level == 1 ? 0 : 1);
        EXPECT_EQ(countNamed(*t, "number"), level == 1 ? 1 : 0);
        EXPECT_EQ(countNamed(*t, "missingStar"), level == 1 ? 3 : 0);
        // Six to a page: level k + 6 stands where level k does, one visible width to the right.
        if (level > 6) {
            const auto here = t->localToContent(0, 0), there = tile(level - 6)->localToContent(0, 0);
            EXPECT_NEAR(here.x - there.x, area.width(), 0.01);
            EXPECT_NEAR(here.y, there.y, 0.01);
        }
    }
    // The grid is centred on the content area: level 2 above level 5, both on the centre line.
    EXPECT_NEAR(tile(2)->localToContent(0, 0).x, 240, 0.01);
    EXPECT_NEAR(tile(5)->localToContent(0, 0).x, 240, 0.01);
    EXPECT_NEAR((tile(2)->localToContent(0, 0).y + tile(5)->localToContent(0, 0).y) / 2, 160, 0.01);
    // Tiles, arrows and the back button stay inside the visible area and clear of each other.
    std::vector<engine::Bounds> boxes{back->contentBounds().value(), object("next")->contentBounds().value()};
    for (int level = 1; level <= 6; ++level)
        boxes.push_back(tile(level)->contentBounds().value());
    // Each pair is compared once. In a failure message 0 is the back button, 1 the next arrow, and
    // 2 to 7 are levels 1 to 6. The prev arrow is left out, being hidden on the first page.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_GE(boxes[i].xMin, area.left) << i;
        EXPECT_LE(boxes[i].xMax, area.right) << i;
        EXPECT_GE(boxes[i].yMin, area.top) << i;
        EXPECT_LE(boxes[i].yMax, area.bottom) << i;
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            // Two boxes are apart if one ends before the other begins on either axis; edges that
            // just touch pass.
            const bool apart = boxes[i].xMax <= boxes[j].xMin || boxes[j].xMax <= boxes[i].xMin ||
                               boxes[i].yMax <= boxes[j].yMin || boxes[j].yMax <= boxes[i].yMin;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
    }
    // A tap where the button is drawn leads back to the menu.
    advance(50); // the opening fade ends
    tapObject("backButton");
    step();
    EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
}

// The back button: 20 in from the visible area's left and top edges, 20 lower still on a tablet.
INSTANTIATE_TEST_SUITE_P(Screens, LevelSelectLayoutTest,
                         ::testing::Values(WindowCase{1440, 960, false, 20, 20},
                                           WindowCase{1920, 1080, false, 20 - 44.44444f, 20},
                                           WindowCase{2520, 1080, false, 20 - 133.33333f, 20},
                                           WindowCase{1024, 768, false, 20, 0},
                                           WindowCase{1024, 768, true, 20, 20},
                                           WindowCase{2048, 1536, true, 20, 20},
                                           WindowCase{1440, 960, true, 20, 40}),
                         [](const auto& info) {
                             // Test names must be unique and 1440x960 occurs twice, so the suffix
                             // is what tells the phone case from the tablet one.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    (info.param.tablet ? "Tablet" : "Phone");
                         });

TEST_F(LevelSelectTest, EachShowingRedrawsOneGridFromTheStoredProgress) {
    levelSelect::registerScene();
    showMenu();
    openLevelSelectFromMenu();
    tapObject("level2"); // locked: nothing
    advance(800);
    EXPECT_EQ(engine::scenes().currentName(), levelSelect::sceneName);
    EXPECT_EQ(levelSelectConfig().currentLevel, 0);

    // Level 1 completed with two stars, then the menu, then back here.
    tapObject("level1");
    // A tile grows for 50 ms and the cross-fade takes 700, so 800 ms sees the play screen fully
    // in. The same wait after a locked tile gives a wrong transition time to show itself.
    advance(800);
    ASSERT_EQ(engine::scenes().currentName(), playSceneName);
    finishLevel(1, 2, true);
    engine::scenes().gotoScene(menu::sceneName, {.effect = engine::SceneEffect::fade, .time = 500});
    advance(550);
    openLevelSelectFromMenu();

    // Still two children on the second showing: the old grid and button have to be replaced, not
    // drawn over.
    ASSERT_EQ(view().numChildren(), 2u);
    EXPECT_EQ(countNamed(view(), "backButton"), 1);
    EXPECT_EQ(countNamed(*tile(1), "star"), 2);
    EXPECT_EQ(countNamed(*tile(1), "missingStar"), 1);
    EXPECT_EQ(countNamed(*tile(2), "lock"), 0);
    EXPECT_EQ(countNamed(*tile(2), "missingStar"), 3);
    EXPECT_EQ(countNamed(*tile(3), "lock"), 1);

    // A failed replay stores 0 over the two stars; level 2 stays open.
    tapObject("level3"); // still locked, whatever was shown before
    advance(800);
    EXPECT_EQ(engine::scenes().currentName(), levelSelect::sceneName);
    // Still 1 from the last attempt, so the tap on locked level 3 did not store its number.
    EXPECT_EQ(levelSelectConfig().currentLevel, 1);
    finishLevel(1, 0, false);
    backToMenu();
    openLevelSelectFromMenu();
    ASSERT_EQ(view().numChildren(), 2u);
    EXPECT_EQ(countNamed(*tile(1), "star"), 0);
    EXPECT_EQ(countNamed(*tile(1), "missingStar"), 3);
    EXPECT_EQ(countNamed(*tile(2), "lock"), 0);
}

TEST_F(LevelSelectTest, TileTapSetsTheLevelAndCrossFadesStraightToThePlayScreen) {
    // Completing level 3 opens level 4. That leaves currentLevel at 3, so it is cleared next and
    // the 4 checked below can only come from the tap.
    finishLevel(3, 1, true);
    levelSelectConfig().currentLevel = 0;
    levelSelect::registerScene();
    showMenu();
    openLevelSelectFromMenu();
    ASSERT_TRUE(engine::audio().isChannelPlaying(1));

    tapObject("level4");
    EXPECT_EQ(levelSelectConfig().currentLevel, 4);
    advance(50); // the tile grows first
    step();
    ASSERT_EQ(probes[playSceneName].built, 1);
    EXPECT_EQ(probes[playSceneName].currentLevelAtBuild, 4);
    EXPECT_EQ(engine::scenes().currentName(), playSceneName);
    EXPECT_FALSE(engine::audio().isChannelActive(1)) << "the music stops as the screen hides";

    // Half of the 700 ms. In a cross-fade both screens change at the same time, so both stand near
    // 0.5; the tolerance of 0.03 allows for about one 17 ms frame, 17 / 700 = 0.024.
    advance(350);
    EXPECT_NEAR(engine::scenes().scene(playSceneName)->view()->alpha(), 0.5, 0.03);
    EXPECT_NEAR(view().alpha(), 0.5, 0.03);
    advance(400);
    EXPECT_NEAR(probes[playSceneName].didShowAt - probes[playSceneName].willShowAt, 700, 17);
    // The loading screen is registered, so a detour through it would have been counted here.
    EXPECT_EQ(probes[loadingSceneName].built, 0);
}

TEST_F(LevelSelectTest, BackButtonSoundsLogsAndFadesToTheMenuIn500Milliseconds) {
    levelSelect::registerScene();
    showMenu();
    openLevelSelectFromMenu();
    engine::audio().stop(0);
    const std::size_t sentBefore = engine::analyticsTracker().sent().size();

    tapObject("backButton");
    const auto& sent = engine::analyticsTracker().sent();
    // Exactly one new entry must exist before back() is read, otherwise the comparison could be
    // made with an older record.
    ASSERT_EQ(sent.size(), sentBefore + 1);
    EXPECT_EQ(sent.back(), (engine::Record{{"type", "event"},
                                           {"category", "userAction"},
                                           {"action", "Back button pressed"},
                                           {"label", "Level Select"}}));
    EXPECT_TRUE(anySoundChannelActive()) << "the button sound";

    step();
    EXPECT_EQ(engine::scenes().currentName(), menu::sceneName);
    EXPECT_FALSE(engine::audio().isChannelActive(1)) << "stopped as the screen hides";
    // A fade: this screen out in the first half, the menu in over the second.
    advance(125);
    EXPECT_NEAR(view().alpha(), 0.5, 0.05);
    // At 125 ms the old screen is halfway through its 250 ms and the menu has not begun. At 375 ms
    // the menu is halfway through its own half, and at 550 ms the fade is over.
    EXPECT_FLOAT_EQ(menuScene().view()->alpha(), 0);
    advance(250);
    EXPECT_NEAR(menuScene().view()->alpha(), 0.5, 0.05);
    advance(175);
    EXPECT_FLOAT_EQ(menuScene().view()->alpha(), 1);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1)) << "the menu starts its music anew";
    EXPECT_EQ(engine::scenes().scene(levelSelect::sceneName), &scene()) << "left, not removed";
}

// Follows channel 1 through the hand-over: the menu pauses it on leaving, this screen resumes it,
// and hiding this screen stops it.
TEST_F(LevelSelectTest, MusicIsResumedWhenShownAndStoppedWhenHidden) {
    levelSelect::registerScene();
    showMenu();
    ASSERT_EQ(menuScene().musicChannel(), 1);
    openLevelSelectFromMenu();
    EXPECT_EQ(scene().musicChannel(), 1);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1)) << "the menu paused it, this screen resumed it";
    backToMenu();
    openLevelSelectFromMenu();
    EXPECT_TRUE(engine::audio().isChannelPlaying(1));

    // Music switched off since: resuming is refused, stopping still works.
    gameConfig().settings["musicOn"] = false;
    backToMenu();
    EXPECT_FALSE(engine::audio().isChannelActive(1));
    gameConfig().settings["musicOn"] = true;
    // Showing the menu with music allowed again gets the channel playing, so the next visit starts
    // with a channel to resume. The setting is then switched off before leaving, which leaves the
    // channel paused and the resume refused.
    showMenu();
    ASSERT_TRUE(engine::audio().isChannelPlaying(1));
    gameConfig().settings["musicOn"] = false;
    openLevelSelectFromMenu();
    EXPECT_TRUE(sawLine("Tried to resume music but is disabled in settings"));
    EXPECT_TRUE(engine::audio().isChannelPaused(1));
    tapObject("level1");
    // Enough for the 50 ms tile growth and the start of the scene change, which is when the
    // channel is stopped. The stop goes through even with music switched off.
    advance(100);
    EXPECT_FALSE(engine::audio().isChannelActive(1));
}

// The screen is kept between visits and so is the channel it was first given. Here that is none,
// and the channel 1 passed on the second visit is not taken up.
TEST_F(LevelSelectTest, ChannelOfTheFirstVisitHoldsForTheRestOfTheRun) {
    levelSelect::registerScene();
    gameConfig().settings["musicOn"] = false;
    showMenu();
    ASSERT_EQ(menuScene().musicChannel(), std::nullopt);
    openLevelSelectFromMenu();
    EXPECT_EQ(scene().musicChannel(), std::nullopt);
    EXPECT_FALSE(sawLine("Tried to resume music but is disabled in settings")) << "no channel, no attempt";

    // Music on again: the menu starts it, but this screen still holds no channel.
    gameConfig().settings["musicOn"] = true;
    backToMenu();
    ASSERT_EQ(menuScene().musicChannel(), 1);
    ASSERT_TRUE(engine::audio().isChannelPlaying(1));
    openLevelSelectFromMenu();
    EXPECT_EQ(scene().musicChannel(), std::nullopt);
    EXPECT_TRUE(engine::audio().isChannelPaused(1)) << "paused by the menu, left paused here";
    tapObject("level1");
    advance(800);
    EXPECT_TRUE(engine::audio().isChannelPaused(1)) << "nothing to stop either";
    engine::scenes().gotoScene(menu::sceneName, {.effect = engine::SceneEffect::fade, .time = 500});
    advance(550);
    EXPECT_TRUE(engine::audio().isChannelPlaying(1)) << "the menu resumes it";
}

TEST_F(LevelSelectTest, ScreenNameIsLoggedOnceShownAtEveryShowing) {
    levelSelect::registerScene();
    showMenu();
    // Opened by hand because openLevelSelect runs the fade to its end, while this test has to look
    // at 450 ms, before the 500 ms are over, and again at 550.
    engine::scenes().gotoScene(levelSelect::sceneName, {.effect = engine::SceneEffect::fade, .time = 500});
    advance(450);
    EXPECT_EQ(screenNamesLogged(), 0) << "not before the fade has ended";
    advance(100);
    EXPECT_EQ(screenNamesLogged(), 1);
    backToMenu();
    openLevelSelectFromMenu();
    EXPECT_EQ(screenNamesLogged(), 2);
}

TEST_F(LevelSelectTest, GridSoundsPlayWithTheSoundSwitchOff) {
    gameConfig().settings["soundOn"] = false;
    ASSERT_FALSE(levelSelectConfig().audioOn);
    levelSelect::registerScene();
    showMenu();
    openLevelSelectFromMenu();
    // Opening the screen turned this on, although the assertion above found it off and the game's
    // sound switch is off too.
    EXPECT_TRUE(levelSelectConfig().audioOn);

    tapObject("next");
    step();
    EXPECT_TRUE(anySoundChannelActive()) << "the page sound";
    EXPECT_EQ(levelSelectConfig().currentPage, 2);
    // Lets the page sound run out, so the later check for an active channel can only be met by the
    // select sound.
    advance(1500);
    ASSERT_FALSE(anySoundChannelActive());

    tapObject("prev");
    // Waits for the slide back to page 1; level1 is tapped by position and must have arrived.
    advance(400);
    tapObject("level1");
    step();
    EXPECT_TRUE(anySoundChannelActive()) << "the select sound";

    // The back button's sound goes through the game's sound switch.
    advance(800);
    showMenu();
    openLevelSelectFromMenu();
    // The search starts from this count, so a refusal printed earlier in the test cannot satisfy
    // it.
    const std::size_t linesBefore = consoleLines().size();
    tapObject("backButton");
    const auto& lines = consoleLines();
    EXPECT_NE(std::find(lines.begin() + linesBefore, lines.end(),
                        "Tried to play sound but is disabled in settings"),
              lines.end());
    EXPECT_FALSE(anySoundChannelActive());
}

// Finishing level 6 opens level 7, the first tile of page 2, which makes a tap on that page
// possible.
TEST_F(LevelSelectTest, PageOfTheLastTileTapIsShownAgain) {
    finishLevel(6, 3, true);
    levelSelect::registerScene();
    showMenu();
    openLevelSelectFromMenu();
    EXPECT_FALSE(object("prev")->isVisible());
    tapObject("next");
    advance(400);
    tapObject("level7");
    advance(800);
    ASSERT_EQ(levelSelectConfig().currentLevel, 7);

    // Page 2 has to survive this reset; a page held only in the discarded record would come back
    // as page 1.
    resetLevelSelectConfig(); // as after a restart of the app
    engine::scenes().gotoScene(menu::sceneName);
    step();
    openLevelSelectFromMenu();
    EXPECT_EQ(levelSelectConfig().currentPage, 2);
    // Level 7 in the first column: one cell (a 100-unit tile and 10 between columns) left of the centre.
    EXPECT_NEAR(tile(7)->localToContent(0, 0).x, 130, 0.01);
    // With six tiles to a page, page 2 is the last, so the arrows are the reverse of the first
    // page's.
    EXPECT_TRUE(object("prev")->isVisible());
    EXPECT_FALSE(object("next")->isVisible());
}

struct ShotCase {
    int width, height;
};

class LevelSelectScreenshotTest : public testing_support::PerWindowShape<LevelSelectTest, ShotCase> {
protected:
    void shoot(const std::string& what) {
        const auto file =
            testing_support::outputDir() /
            ("level-select-" + what + "-" + testing_support::windowShapeName(GetParam()) + ".png");
        // Checks that the picture was written, not what it shows. The window shape is part of the
        // file name, so the cases do not overwrite each other.
        EXPECT_TRUE(engine::renderer().screenshot(file));
    }
};

TEST_P(LevelSelectScreenshotTest, FirstRunAndWithStars) {
    levelSelect::registerScene();
    showMenu();
    openLevelSelectFromMenu();
    shoot("first-run");

    // Gives page 1 tiles with three, two, one and no stars. Level 4 is an attempt that was not
    // completed, so it unlocks nothing, and level 9 puts stars on page 2 for the last picture.
    finishLevel(1, 3, true);
    finishLevel(2, 2, true);
    finishLevel(3, 1, true);
    finishLevel(4, 0, false);
    finishLevel(9, 3, true);
    backToMenu();
    openLevelSelectFromMenu();
    shoot("stars");
    tapObject("next");
    advance(400);
    shoot("stars-page2");
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelSelectScreenshotTest,
                         ::testing::Values(ShotCase{1440, 960}, ShotCase{1920, 1080}),
                         testing_support::WindowShapeName());
