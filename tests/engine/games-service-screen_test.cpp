/*
 * Drives the games service's screen through the headless runtime: service calls open it, objects
 * found by name give its texts and places, and simulated taps or keys close it again. Each opening
 * is followed by a step before the screen is looked at. The fixture logs in first, and tests that
 * open the screen several times close it between openings, so that one round does not run into the
 * next.
 */
#include "engine/games-service-screen.hpp"

#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

namespace {

using testing_support::findByName;

// A screen covered by one target that counts the taps and touches reaching it.
class CountingScene : public engine::Scene {
public:
    // The scene is made inside a factory and the test holds no pointer to it, so it counts into
    // integers that belong to the test and must outlive it.
    CountingScene(int& taps, int& touches) : m_taps(taps), m_touches(touches) {}
    void create(engine::SceneEvent&) override {
        // Placed by its centre: 480 by 320 around (240, 160) reaches from (0, 0) to (480, 320).
        auto floor = engine::Rect::create(view(), 240, 160, 480, 320);
        floor->addTapListener([this](engine::TapEvent&) { return ++m_taps, true; });
        floor->addTouchListener([this](engine::TouchEvent&) { return ++m_touches, true; });
    }

private:
    int& m_taps;
    int& m_touches;
};

class GamesServiceScreenTest : public testing_support::HeadlessTest {
protected:
    // A fatal failure here keeps googletest from running the test's body, so every test starts
    // connected.
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::gamesService().login({});
        step(3);
        ASSERT_TRUE(engine::gamesService().isConnected());
    }
    engine::GamesServiceScreen& screen() { return engine::gamesServiceScreen(); }
    // The text at that path of names below the open screen ("row1", "score").
    std::shared_ptr<engine::Text> text(const std::string& row, const std::string& name = {}) {
        // Throwing names the missing object in the test's failure, where a null pointer would end
        // the whole run. Without a second name the first object itself is the text, as with
        // "title".
        if (!screen().group()) throw std::logic_error("no screen is open");
        auto found = findByName(*screen().group(), row);
        if (found && !name.empty()) found = findByName(*found->as<engine::Group>(), name);
        if (!found) throw std::logic_error("no " + row + " " + name);
        return found->as<engine::Text>();
    }
    void openAchievements() {
        engine::gamesService().showAchievements();
        step();
        ASSERT_TRUE(screen().isOpen());
    }
};

} // namespace

// Above a modal overlay, the screen takes every tap; the first one closes it, and the next reaches the
// overlay again. The scores are those submitted, best first.
TEST_F(GamesServiceScreenTest, LeaderboardOpensAboveTheModalOverlayAndItsFirstTapClosesIt) {
    int floorTaps = 0, floorTouches = 0, dialogTaps = 0, dialogTouches = 0;
    engine::scenes().registerScene("floor",
                                   [&] { return std::make_shared<CountingScene>(floorTaps, floorTouches); });
    engine::scenes().registerScene(
        "dialog", [&] { return std::make_shared<CountingScene>(dialogTaps, dialogTouches); });
    engine::scenes().gotoScene("floor");
    engine::scenes().showOverlay("dialog", {.isModal = true});
    step();
    // Submitted neither in rising nor in falling order, so rows left in the order of submission,
    // or merely reversed, would not pass as sorted.
    for (std::int64_t score : {30, 120, 75})
        engine::gamesService().submitScore("board", score);
    engine::gamesService().showLeaderboard("board");
    step();

    ASSERT_TRUE(screen().isOpen());
    EXPECT_EQ(engine::stage()->children().back().get(), screen().group()) << "above every scene";
    EXPECT_TRUE(rt().isSuspended());
    // Objects are named from 1: index 0 reads "row1", with rank "1." and score "120".
    const std::vector<std::string> scores = {"120", "75", "30"};
    for (std::size_t row = 0; row < scores.size(); ++row) {
        const std::string name = "row" + std::to_string(row + 1);
        EXPECT_EQ(text(name, "rank")->text(), std::to_string(row + 1) + ".");
        EXPECT_EQ(text(name, "score")->text(), scores[row]);
    }
    EXPECT_EQ(findByName(*screen().group(), "row4"), nullptr);

    drag(100, 100, 300, 200, 200);
    EXPECT_TRUE(screen().isOpen()) << "a drag is no tap";
    // This point lies over the targets of both scenes, so a tap let through would show in their
    // counters.
    tap(240, 160);
    EXPECT_FALSE(screen().isOpen());
    EXPECT_FALSE(rt().isSuspended());
    EXPECT_EQ(engine::gamesService().shownScreen(), "");
    EXPECT_EQ(dialogTaps + dialogTouches + floorTaps + floorTouches, 0);
    // The same tap with the screen gone: the dialog gets it, and being modal it still keeps it
    // from the floor.
    tap(240, 160);
    EXPECT_EQ(dialogTaps, 1);
    EXPECT_EQ(floorTaps, 0);
}

TEST_F(GamesServiceScreenTest, KeysGoToTheOpenScreenAloneAndEscapeOrBackClosesIt) {
    // Never cleared between the cases: one key leaking out in any round, even the release that
    // closes the screen, would stay in it.
    std::vector<std::string> heard;
    engine::input().addKeyListener([&](const engine::KeyEvent& event) {
        heard.push_back(event.phase + " " + event.keyName);
        return false;
    });
    struct Case {
        const char* key;
        bool closes;
    };
    for (const Case& c : {Case{"escape", true}, Case{"back", true}, Case{"p", false}}) {
        SCOPED_TRACE(c.key);
        openAchievements();
        engine::input().key("down", c.key);
        EXPECT_TRUE(screen().isOpen()) << "it closes when the key is released";
        engine::input().key("up", c.key);
        EXPECT_EQ(screen().isOpen(), !c.closes);
        EXPECT_TRUE(heard.empty());
        // "p" leaves the screen open; this closes it, so that the key sent after the loop finds no
        // screen in its way.
        if (screen().isOpen()) tap(240, 160);
    }
    // Shows that the listener was in place all along: its silence before came from the open
    // screen.
    engine::input().key("up", "p");
    EXPECT_EQ(heard, std::vector<std::string>{"up p"});
}

TEST_F(GamesServiceScreenTest, AchievementsFillTwoColumnsInTheServicesOrderWithTheirStates) {
    engine::gamesService().setAchievementList(
        {{"a1", "First"}, {"a2", "Second"}, {"a3", "Third"}, {"a4", "Fourth"}, {"a5", "Fifth"}});
    // The steps cover each wording: one takes the singular, 137 the plural, and the untouched
    // fourth and fifth stay "Locked".
    engine::gamesService().unlockAchievement("a1");
    engine::gamesService().incrementAchievement("a1", 3); // unlocked wins over steps
    engine::gamesService().incrementAchievement("a2", 1);
    engine::gamesService().incrementAchievement("a3", 137);
    step();
    openAchievements();

    struct Row {
        const char* name;
        const char* state;
        std::size_t column, line;
    };
    const Row rows[] = {{"First", "Unlocked", 0, 0},
                        {"Second", "1 step", 0, 1},
                        {"Third", "137 steps", 0, 2},
                        {"Fourth", "Locked", 1, 0},
                        {"Fifth", "Locked", 1, 1}};
    const engine::GamesServiceLook& look = screen().look();
    // Places are measured from the first row, so the test does not depend on where the list
    // begins.
    const engine::Point first = findByName(*screen().group(), "achievement1")->localToContent(0, 0);
    // Two columns share the width left by the gap, so the second starts (width - gap) / 2 + gap =
    // (width + gap) / 2 after the first: with width 400 and gap 20, columns of 190 and a step of
    // 210. Five achievements need three lines, the first column being filled before the second.
    const float columnStep = (look.rowsWidth + look.columnGap) / 2, lineStep = look.rowsHeight / 3;
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        const Row& row = rows[index];
        const std::string name = "achievement" + std::to_string(index + 1);
        SCOPED_TRACE(name);
        EXPECT_EQ(text(name, "name")->text(), row.name);
        EXPECT_EQ(text(name, "state")->text(), row.state);
        EXPECT_EQ(text(name, "state")->fillColor(), index == 0 ? look.unlockedColor : look.mutedColor);
        const engine::Point at = findByName(*screen().group(), name)->localToContent(0, 0);
        EXPECT_NEAR(at.x - first.x, static_cast<float>(row.column) * columnStep, 0.01);
        EXPECT_NEAR(at.y - first.y, static_cast<float>(row.line) * lineStep, 0.01);
    }
}

TEST_F(GamesServiceScreenTest, SpeaksTheDevicesLanguageAndEnglishForAnyOther) {
    struct Case {
        const char* language;
        const char* leaderboard;
        const char* noScores;
        const char* achievements;
        const char* locked;
        const char* steps;
        const char* hint;
    };
    const Case cases[] = {
        {"en", "Leaderboard", "No scores yet", "Achievements", "Locked", "2 steps", "Tap to close"},
        {"de", "Bestenliste", "Noch keine Punkte", "Erfolge", "Gesperrt", "2 Schritte",
         "Zum Schlie\u00dfen tippen"},
        {"fr", "Leaderboard", "No scores yet", "Achievements", "Locked", "2 steps", "Tap to close"},
    };
    // One achievement left untouched and one with two steps give both state texts that the table
    // holds.
    engine::gamesService().setAchievementList({{"a1", "First"}, {"a2", "Second"}});
    engine::gamesService().incrementAchievement("a2", 2);
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set while the screen is closed, so each opening has to take its texts from the language
        // of that moment.
        engine::device().setLanguage(c.language);
        // No score is ever submitted to this board, which brings up the text for an empty one.
        engine::gamesService().showLeaderboard("empty board");
        step();
        EXPECT_EQ(text("title")->text(), c.leaderboard);
        EXPECT_EQ(text("empty")->text(), c.noScores);
        EXPECT_EQ(text("hint")->text(), c.hint);
        tap(240, 160);
        openAchievements();
        EXPECT_EQ(text("title")->text(), c.achievements);
        EXPECT_EQ(text("achievement1", "state")->text(), c.locked);
        EXPECT_EQ(text("achievement2", "state")->text(), c.steps);
        tap(240, 160);
    }
}

// The service's screen comes over the app as a phone's does: a touch under way ends there.
TEST_F(GamesServiceScreenTest, OpeningCancelsTheTouchUnderWayAndItsReleaseTapsNothing) {
    std::vector<engine::TouchPhase> phases;
    auto item = engine::Rect::create(engine::stage(), 100, 100, 40, 40);
    item->addTouchListener([&](engine::TouchEvent& event) {
        phases.push_back(event.phase);
        // With the focus set, the touch's later phases come to this item, so the list records how
        // the touch ends for it.
        if (event.phase == engine::TouchPhase::began) engine::input().setFocus(event.target, event.id);
        return true;
    });
    press(100, 100);
    moveTo(102, 101);
    openAchievements();
    EXPECT_EQ(phases, (std::vector{engine::TouchPhase::began, engine::TouchPhase::moved,
                                   engine::TouchPhase::cancelled}));
    release(102, 101);
    // Still three: after the cancellation the item hears nothing more of this touch, not even its
    // end.
    EXPECT_EQ(phases.size(), 3u);
    EXPECT_TRUE(screen().isOpen()) << "the release of a touch begun beneath it is no tap on it";
}
