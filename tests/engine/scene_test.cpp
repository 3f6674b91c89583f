/*
 * Drives the scene manager through headless frames and checks the order of the handler calls,
 * which screen is current and which taps reach it. Factories registered by name build scenes that
 * write to the fixture's log or to a variable of the test, so these must outlive the scenes. A
 * request such as gotoScene() or hideOverlay() is followed by step() or advance(), which runs the
 * frames that carry it out, before the results are read. Several tests clear the log once the
 * first scene is up, so that only the change under test is compared.
 */
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/scene.hpp"
#include "support/headless.hpp"

using testing_support::HeadlessTest;

namespace {

// A scene that writes each handler call into a shared log.
class LoggingScene : public engine::Scene {
public:
    LoggingScene(std::vector<std::string>& log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
    void create(engine::SceneEvent&) override { m_log.push_back(m_tag + ".create"); }
    // Called once for each phase, so one showing leaves two entries, such as "a.show.will" and
    // "a.show.did".
    void show(engine::SceneEvent& e) override { m_log.push_back(m_tag + ".show." + phase(e)); }
    void hide(engine::SceneEvent& e) override {
        // An overlay's hide event carries the scene beneath as its parent, which gives
        // "overlay.hide.will(a)"; with a null parent the entry has no brackets, as in
        // "a.hide.will".
        m_log.push_back(m_tag + ".hide." + phase(e) + (e.parent ? "(" + e.parent->name() + ")" : ""));
    }
    void destroy(engine::SceneEvent&) override { m_log.push_back(m_tag + ".destroy"); }

private:
    static std::string phase(const engine::SceneEvent& e) { return e.phase == engine::ScenePhase::will ? "will" : "did"; }
    std::vector<std::string>& m_log;
    std::string m_tag;
};

} // namespace

class SceneTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The lambda copies the pointer to the literal, which lasts for the whole program. Each
        // call builds a new object, so a screen built twice logs two creates.
        for (const char* name : {"a", "b", "overlay"})
            engine::scenes().registerScene(name, [this, name] { return std::make_shared<LoggingScene>(log, name); });
    }
    std::vector<std::string> log;
};

TEST_F(SceneTest, LeavingSceneHidesBeforeTheArrivingOneShows) {
    engine::scenes().gotoScene("a");
    step();
    log.clear();
    engine::scenes().gotoScene("b", {.effect = engine::SceneEffect::crossFade, .time = 300});
    advance(400);
    EXPECT_EQ(log, (std::vector<std::string>{"b.create", "a.hide.will", "b.show.will", "a.hide.did", "b.show.did"}));
    EXPECT_EQ(engine::scenes().currentName(), "b");
}

TEST_F(SceneTest, SceneLeftStaysBuiltUntilRemoved) {
    engine::scenes().gotoScene("a");
    engine::scenes().gotoScene("b");
    // All three requests are made before a single step and are carried out in order: "b.destroy"
    // further down can only be logged if the middle one built "b".
    engine::scenes().gotoScene("a");
    step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.create"), 1);
    engine::scenes().removeScene("b");
    step();
    EXPECT_EQ(log.back(), "b.destroy");
    EXPECT_EQ(engine::scenes().scene("b"), nullptr);
}

TEST_F(SceneTest, OverlayRunsNoHandlerOfTheSceneBeneathAndItsHideNamesIt) {
    engine::scenes().gotoScene("a");
    step();
    log.clear();
    engine::scenes().showOverlay("overlay", {.isModal = true, .effect = engine::SceneEffect::fade, .time = 200});
    advance(250);
    engine::scenes().hideOverlay(engine::SceneEffect::fade, 200);
    advance(250);
    // No entry starts with "a.": the scene beneath is neither hidden nor shown. Unlike a scene
    // that is left, the overlay is destroyed once it is hidden.
    EXPECT_EQ(log, (std::vector<std::string>{"overlay.create", "overlay.show.will", "overlay.show.did",
                                             "overlay.hide.will(a)", "overlay.hide.did(a)", "overlay.destroy"}));
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
}

TEST_F(SceneTest, GoingToAnotherSceneClosesAnOpenOverlay) {
    engine::scenes().gotoScene("a");
    engine::scenes().showOverlay("overlay");
    step();
    log.clear();
    engine::scenes().gotoScene("b");
    step();
    // The overlay is gone completely before "b" is even created; only then does the usual order of
    // a scene change begin.
    EXPECT_EQ(log, (std::vector<std::string>{"overlay.hide.will(a)", "overlay.hide.did(a)", "overlay.destroy",
                                             "b.create", "a.hide.will", "b.show.will", "a.hide.did", "b.show.did"}));
}

TEST_F(SceneTest, EveryOpeningBuildsTheOverlayAnew) {
    engine::scenes().gotoScene("a");
    engine::scenes().showOverlay("overlay");
    engine::scenes().hideOverlay();
    engine::scenes().showOverlay("overlay");
    step();
    // Show, hide and show again are asked for before one step. Were the requests merged into the
    // last one, the count would be 1.
    EXPECT_EQ(std::count(log.begin(), log.end(), "overlay.create"), 2);
}

TEST_F(SceneTest, SwitchAskedForInsideAHandlerWaitsForTheSafePoint) {
    class Bouncer : public engine::Scene {
    public:
        explicit Bouncer(std::vector<std::string>& log) : m_log(log) {}
        void show(engine::SceneEvent& e) override {
            // show() runs for both phases; without this line the scene would ask for "b" twice.
            if (e.phase != engine::ScenePhase::did) return;
            engine::scenes().gotoScene("b");
            // Written after gotoScene() returns, so if the switch ran inside that call, "b.create"
            // would come first in the log.
            m_log.push_back("bouncer.show.did returned");
        }

    private:
        std::vector<std::string>& m_log;
    };
    engine::scenes().registerScene("bouncer", [this] { return std::make_shared<Bouncer>(log); });
    engine::scenes().gotoScene("bouncer");
    step();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "bouncer.show.did returned");
    EXPECT_EQ(log[1], "b.create");
    EXPECT_EQ(engine::scenes().currentName(), "b");
}

TEST_F(SceneTest, UnknownSceneIsReportedAndNothingChanges) {
    engine::scenes().gotoScene("a");
    step();
    engine::scenes().showOverlay("scene/nowhere/nowhere");
    engine::scenes().gotoScene("scene/elsewhere");
    step();
    EXPECT_EQ(engine::scenes().currentName(), "a");
    EXPECT_EQ(engine::scenes().overlay(), nullptr);
    EXPECT_TRUE(engine::console().contains(
        "ERROR: scene \"scene/nowhere/nowhere\" does not exist; staying on \"a\""));
}

TEST_F(SceneTest, ModalOverlayBlocksTapsOnTheSceneBeneath) {
    engine::scenes().gotoScene("a");
    step();
    int beneath = 0;
    auto rect = engine::Rect::create(engine::scenes().currentScene()->view(), 240, 160, 480, 320);
    rect->addTapListener([&](engine::TapEvent&) { return ++beneath, true; });
    tap(240, 160);
    // Shows that the rect does take taps, so the unchanged count below is due to the overlay,
    // which draws nothing itself and blocks only through isModal.
    EXPECT_EQ(beneath, 1);
    engine::scenes().showOverlay("overlay", {.isModal = true});
    step();
    tap(240, 160);
    EXPECT_EQ(beneath, 1);
    engine::scenes().hideOverlay();
    step();
    tap(240, 160);
    EXPECT_EQ(beneath, 2);
}

TEST_F(SceneTest, ParamsReachCreateAndShow) {
    class Reader : public engine::Scene {
    public:
        explicit Reader(int& seen) : m_seen(seen) {}
        // Tells the outcomes apart: seen stays 0 if create() never runs, becomes -1 if the
        // parameter is absent and 1 if it arrives.
        void create(engine::SceneEvent& e) override { m_seen = e.params.get<int>("musicChannel").value_or(-1); }

    private:
        int& m_seen;
    };
    int seen = 0;
    engine::scenes().registerScene("reader", [&seen] { return std::make_shared<Reader>(seen); });
    engine::Params params;
    params.set("musicChannel", 1);
    engine::scenes().showOverlay("reader", {.params = params});
    step();
    EXPECT_EQ(seen, 1);
}

// A screen's button that leaves the screen acts on the first of two clicks that reach the game in one
// frame: from the request on the screen takes no tap. A full scene takes taps again when it is shown
// again, the scene beneath an overlay once the overlay is gone.
TEST_F(SceneTest, AScreenOnItsWayOutTakesNoFurtherTapUntilShownAgain) {
    using engine::scenes;
    struct Case {
        const char* leave;
        bool onOverlay; // the button is on a modal overlay above "a", else on "a"
        std::function<void()> ask;
        std::function<void()> showAgain; // brings the button's screen back, when it can come back
    };
    const Case cases[] = {
        {"going to another scene", false, [] { scenes().gotoScene("b"); }, [] { scenes().gotoScene("a"); }},
        {"a change that begins later", false, [] { scenes().gotoScene("b", {.delay = 100}); },
         [] { scenes().gotoScene("a"); }},
        {"opening a modal overlay above it", false,
         [] { scenes().showOverlay("overlay", {.isModal = true}); }, [] { scenes().hideOverlay(); }},
        {"removing it", false, [] { scenes().removeScene("a"); }, nullptr},
        {"closing the overlay", true, [] { scenes().hideOverlay(engine::SceneEffect::fade, 200); }, nullptr},
        {"going on from the overlay", true, [] { scenes().gotoScene("b"); }, nullptr},
        {"opening another overlay", true, [] { scenes().showOverlay("overlay", {.isModal = true}); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        // The last round's button holds references to that round's taps, so its screen is cleared
        // away before the next one starts.
        scenes().destroyAll();
        scenes().gotoScene("a");
        if (c.onOverlay) scenes().showOverlay("overlay", {.isModal = true});
        step();
        int taps = 0;
        // Fetched after the step, since the screens exist only once the requests have been carried
        // out.
        auto* screen = c.onOverlay ? scenes().overlay() : scenes().currentScene();
        auto button = engine::Rect::create(screen->view(), 240, 160, 100, 100);
        button->addTapListener([&](engine::TapEvent&) {
            ++taps;
            c.ask();
            return true;
        });
        tap(240, 160, 2);
        EXPECT_EQ(taps, 1);
        // Three frames are about 50 ms, less than the 100 ms delay and the 200 ms fade, so in
        // those cases the old screen is still there to be tapped.
        step(3);
        tap(240, 160);
        EXPECT_EQ(taps, 1) << "nor in the frames until the change";
        if (!c.showAgain) continue;
        advance(300);
        c.showAgain();
        advance(300);
        tap(240, 160);
        EXPECT_EQ(taps, 2) << "shown again, it takes taps again";
    }
}

TEST_F(SceneTest, AFailedChangeGivesTheScreenItsTapsBack) {
    engine::scenes().gotoScene("a");
    step();
    int taps = 0;
    auto button = engine::Rect::create(engine::scenes().currentScene()->view(), 240, 160, 100, 100);
    button->addTapListener([&](engine::TapEvent&) {
        ++taps;
        engine::scenes().gotoScene("scene/nowhere");
        return true;
    });
    // The first click closes the screen to taps, so the second is not counted. The step then finds
    // no such scene, and the failed change opens the screen again.
    tap(240, 160, 2);
    EXPECT_EQ(taps, 1);
    step();
    tap(240, 160);
    EXPECT_EQ(taps, 2);
}

// The overlay's closing uncovers "a", but a change still waiting behind it takes "a" away.
TEST_F(SceneTest, AScreenStaysClosedWhileAChangeThatTakesItAwayWaits) {
    engine::scenes().gotoScene("a");
    step();
    int taps = 0;
    auto button = engine::Rect::create(engine::scenes().currentScene()->view(), 240, 160, 100, 100);
    button->addTapListener([&](engine::TapEvent&) { return ++taps, true; });
    engine::scenes().showOverlay("overlay", {.isModal = true});
    step();
    engine::scenes().hideOverlay(engine::SceneEffect::fade, 200);
    engine::scenes().gotoScene("b", {.delay = 500});
    // At 300 ms the overlay's 200 ms fade is over but the 500 ms delay is not. The two ASSERT
    // lines make sure of this moment before the tap.
    advance(300);
    ASSERT_EQ(engine::scenes().overlay(), nullptr);
    ASSERT_EQ(engine::scenes().currentName(), "a");
    tap(240, 160);
    EXPECT_EQ(taps, 0);
    advance(300);
    EXPECT_EQ(engine::scenes().currentName(), "b");
}
