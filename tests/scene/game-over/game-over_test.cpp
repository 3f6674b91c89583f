/*
 * Opens the game-over overlay and checks what it draws, reports, stores and where its buttons
 * lead. The fixture registers probe scenes for the play, loading and menu screens, so that a test
 * can read when each was built, shown or destroyed. Most tests read a counter or the console's
 * length, open the overlay or tap a button, then compare with that earlier reading. Answers of the
 * games service arrive some steps after the request, so tests let time pass before they read them.
 * Tests that loop over cases keep one engine throughout, so each case has to undo what would
 * disturb the next.
 */
#include "scene/game-over/game-over.hpp"

#include "config/game-config.hpp"
#include "engine/ads.hpp"
#include "engine/analytics.hpp"
#include "engine/audio.hpp"
#include "engine/games-service-screen.hpp"
#include "engine/games-service.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/translation.hpp"
#include "scene/loading/loading.hpp"
#include "scene/menu/menu.hpp"
#include "scene/play-game-service.hpp"
#include "scene/sfx.hpp"
#include "scene/storage-manager.hpp"
#include "support/layout.hpp"
#include "support/overlay-test.hpp"
#include "support/probe-scene.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

using testing_support::findByName;
using testing_support::OverlayTest;

namespace {

constexpr const char* gameName = "scene/game/game";
constexpr double fadeTime = 200; // ms, the overlay's opening fade
const std::string validAdKey(48, 'a');

// Both are compared as whole console lines. Switching sound or analytics off makes a request leave
// a line, and the line's place in the console shows when the request was made.
const std::string soundRefused = "Tried to play sound but is disabled in settings";
const std::string screenRefused = "logScreenName failed --> Google Analytics not enabled in settings";

using testing_support::ProbeRecord;

// Holds all four members, because the tests compare whole records: a wrong category or label fails
// as much as a wrong action.
engine::Record event(const std::string& category, const std::string& action, const std::string& label) {
    return {{"type", "event"}, {"category", category}, {"action", action}, {"label", label}};
}

// Screen names go to the same tracker. Leaving them out keeps back() the latest event even when a
// screen was named after it.
std::vector<engine::Record> sentEvents() {
    std::vector<engine::Record> events;
    for (const engine::Record& line : engine::analyticsTracker().sent())
        if (line["type"] == "event") events.push_back(line);
    return events;
}

// Throws for an unknown name, so that a renamed achievement stops the test with that name instead
// of comparing against an empty id.
std::string achievementId(const std::string& name) {
    for (const gpgs::Achievement& achievement : gpgs::achievements())
        if (achievement.name == name) return achievement.id;
    throw std::logic_error("no achievement " + name);
}

using testing_support::anySoundChannelActive;

} // namespace

class GameOverTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        engine::translation().load("scene/translations.json");
        sfx::init(); // as the menu does before any game
        // The screens the tests start from and the buttons lead to. Each probe writes to its own
        // entry of the map.
        for (const char* name : {gameName, loading::sceneName, menu::sceneName})
            testing_support::registerProbe(name, probes[name]);
        gameOver::registerScene();
    }

    // The play screen's game over: the overlay over the play screen, its fade ended. No score: the
    // parameter is left out.
    void openOverPlay(std::optional<int> score) {
        // In a loop of cases the play screen is still the current one after close(), and is then
        // kept rather than entered again.
        if (engine::scenes().currentName() != gameName) {
            engine::scenes().gotoScene(gameName);
            step();
        }
        engine::Params params;
        if (score) params.set(gameOver::scoreParam, *score);
        // Waits 200 + 20 = 220 ms, so that what happens at the end of the fade has happened when
        // this returns.
        openOverlay(gameOver::sceneName, fadeTime, std::move(params), fadeTime + 20);
    }
    // Cases that open the overlay again call this first, so that each gets a newly built one with
    // its own score.
    void close() {
        engine::scenes().hideOverlay();
        step();
    }

    std::shared_ptr<engine::DisplayObject> object(const std::string& name) {
        return testing_support::overlayObject(name);
    }
    // Sends a tap to the place where the object is, not to the object itself, so anything lying
    // above it gets the tap first.
    void tapObject(const std::string& name) {
        const engine::Point centre = testing_support::centreOf(*object(name));
        tap(centre.x, centre.y);
    }
    std::string scoreLabel() {
        return std::dynamic_pointer_cast<engine::Text>(object(gameOver::scoreName))->text();
    }

    // The index the next console line will have; lines printed later start there.
    std::size_t mark() { return consoleLines().size(); }
    // The games-service lines printed since the mark: the client's id look-ups and the answers.
    std::vector<std::string> gamesLinesSince(std::size_t from) {
        std::vector<std::string> lines;
        for (std::size_t i = from; i < consoleLines().size(); ++i) {
            const std::string& line = consoleLines()[i];
            // Picks lines by how they begin, so the refusals of sounds and analytics printed in
            // between do not disturb the comparison.
            if (line.starts_with("Found ID") || line.starts_with("Successfully") ||
                line.starts_with("Failed") || line.starts_with("GPGS"))
                lines.push_back(line);
        }
        return lines;
    }
    // A running total, not a count per overlay: a test with several cases has to subtract the
    // value it read before.
    int requests(engine::GamesOperation operation) { return engine::gamesService().requestCount(operation); }

    // Keyed by scene name. A std::map never moves its entries, so the probes can go on writing to
    // theirs while others are added.
    std::map<std::string, ProbeRecord> probes;
};

struct WindowCase {
    int width, height;
};

class GameOverLayoutTest : public testing_support::PerWindowShape<GameOverTest, WindowCase> {};

// The offsets are from the window's centre. The window is 250 high, so its top is at wy - 125 and
// the title sits 20 below it. The buttons are 50 wide and 60 apart, which leaves gaps of 10:
// restart ends at wx - 35 and leaderboard begins at wx - 25. Receipt and score share one centre,
// with the score listed after the picture it lies on.
TEST_P(GameOverLayoutTest, PlacesEveryElementAroundTheWindowInStackingOrder) {
    openOverPlay(42);
    const engine::VisibleArea area = engine::display().visibleArea();
    // The window sits at half the visible height, below the area's centre when the area reaches above
    // the content area.
    const float wx = area.centerX(), wy = area.height() / 2;
    // A size below zero: as the text.
    const testing_support::LayoutRow expected[] = {
        {gameOver::backdropName, area.centerX(), area.centerY(), area.width(), area.height()},
        {gameOver::windowName, wx, wy, 300, 250},
        {gameOver::titleName, wx, wy - 105, -1, -1},
        {gameOver::receiptName, wx, wy - 25, 250, 50},
        {gameOver::scoreName, wx, wy - 25, -1, -1},
        {gameOver::leaderboardButtonName, wx, wy + 45, 50, 50},
        {gameOver::restartButtonName, wx - 60, wy + 45, 50, 50},
        {gameOver::exitButtonName, wx + 60, wy + 45, 50, 50},
    };
    // Placed by x and y, centred there across, and as large as drawn.
    const auto drawnAt = [](const engine::DisplayObject& got, const testing_support::LayoutRow&) {
        // The position is the object's own x and y, the size that of the drawn bounds; value()
        // throws for an object that has no bounds.
        const engine::Bounds bounds = got.contentBounds().value();
        return testing_support::Placement{got.x(), got.y(), bounds.width(), bounds.height()};
    };
    // x() alone would not show a wrong anchor: a button 50 wide, anchored at its left edge at x =
    // 700, reports 700 but is drawn around 725.
    const auto centred = [](const engine::DisplayObject& got, const testing_support::LayoutRow& want) {
        const engine::Bounds bounds = got.contentBounds().value();
        EXPECT_NEAR((bounds.xMin + bounds.xMax) / 2, want.x, 0.01) << "centred";
    };
    // The elements are children of the first group in the overlay's view, not of the view itself.
    // The cast to a reference throws if that child is no group.
    testing_support::expectLayout(dynamic_cast<engine::Group&>(*engine::scenes().overlay()->view()->child(0)),
                                  expected, {.measure = drawnAt, .alsoCheck = centred});
    // Black at 40 % opacity, so the screen beneath stays visible.
    EXPECT_EQ(object(gameOver::backdropName)->fillColor(), (engine::Color{0, 0, 0, 0.4f}));

    struct TextCase {
        const char* name;
        std::string text, font;
        float size;
        engine::Color color;
    };
    const TextCase texts[] = {
        {gameOver::titleName, "Game Over", "kenvector_future.ttf", 13, {1, 1, 1, 1}},
        {gameOver::scoreName, "SCORE: 42", "Open_24_Display_St.ttf", 20, {0, 0, 0, 1}},
    };
    for (const TextCase& want : texts) {
        SCOPED_TRACE(want.name);
        auto text = std::dynamic_pointer_cast<engine::Text>(object(want.name));
        // The cast gives null when the named object is missing or is no text; the assertion stops
        // the test before it is used.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), want.text);
        EXPECT_EQ(text->font(), want.font);
        EXPECT_EQ(text->fontSize(), want.size);
        EXPECT_EQ(text->fillColor(), want.color);
    }
    const std::map<std::string, std::string> pictures = {
        {gameOver::windowName, "scene/menu/img/window_empty_wide_with_banner.png"},
        {gameOver::receiptName, "scene/game-over/img/receipt_score.png"},
        {gameOver::leaderboardButtonName, "scene/menu/img/button_leaderboard.png"},
        {gameOver::restartButtonName, "scene/game-over/img/button_restart.png"},
        {gameOver::exitButtonName, "scene/game-over/img/button_exit.png"},
    };
    for (const auto& [name, path] : pictures) {
        SCOPED_TRACE(name);
        auto image = std::dynamic_pointer_cast<engine::Image>(object(name));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->path(), path);
        // The path would match even if the picture could not be loaded, so loading is checked
        // separately.
        EXPECT_TRUE(image->loaded());
    }
}

// Three aspect ratios, 3:2, 16:9 and 4:3, since the expected places are computed from the visible
// area.
INSTANTIATE_TEST_SUITE_P(Screens, GameOverLayoutTest,
                         ::testing::Values(WindowCase{1440, 960}, WindowCase{1920, 1080},
                                           WindowCase{1024, 768}),
                         testing_support::WindowShapeName());

// A suite of its own, so that it can have its own list of windows; the layout test of the base
// class does not run again under this name.
class GameOverScreenshotTest : public GameOverLayoutTest {};

// For a person to look at: the overlay over the menu.
TEST_P(GameOverScreenshotTest, OverTheMenu) {
    // Registered after SetUp has put a probe under the menu's name, and before the scene is
    // entered, so the picture shows the actual menu.
    menu::registerScene(nullptr);
    engine::scenes().gotoScene(menu::sceneName);
    step();
    advance(1600); // the title's impact has ended
    // Opened directly, because openOverPlay would first leave the menu for the play screen.
    openOverlay(gameOver::sceneName, fadeTime, engine::Params().set(gameOver::scoreParam, 1234),
                fadeTime + 20);
    // Without the overlay the screenshot would still succeed, but show only the menu.
    ASSERT_EQ(engine::scenes().overlayName(), gameOver::sceneName);
    EXPECT_TRUE(engine::renderer().screenshot(
        testing_support::outputDir() /
        ("game-over-" + testing_support::windowShapeName(GetParam()) + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Screens, GameOverScreenshotTest,
                         ::testing::Values(WindowCase{1440, 960}, WindowCase{1920, 1080}),
                         testing_support::WindowShapeName());

// The play screen stays beneath from case to case, and the service keeps its best score and
// totals, so everything but the best score is compared with readings taken before the overlay
// opens.
TEST_F(GameOverTest, SignedInSubmitsTheScoreThenUnlocksEachScoreAchievementItPasses) {
    struct Case {
        std::optional<int> score; // nothing: the parameter is missing
        std::vector<const char*> unlocked;
    };
    // The cases sit on both sides of each limit: 100 unlocks nothing and 101 the first cashier
    // achievement, 500 one and 501 two, 1000 two and 1001 three. A new case has to go in at its
    // place by score, as the best score is expected to equal the case's own.
    const Case cases[] = {
        {std::nullopt, {"Wake Up"}},
        {0, {"Wake Up"}},
        {5, {"Come on..."}},
        {100, {}},
        {101, {"Supermarket Cashier"}},
        {500, {"Supermarket Cashier"}},
        {501, {"Supermarket Cashier", "Great Supermarket Cashier"}},
        {1000, {"Supermarket Cashier", "Great Supermarket Cashier"}},
        {1001, {"Supermarket Cashier", "Great Supermarket Cashier", "Ultimate Supermarket Cashier"}},
    };
    signIn();
    for (const Case& c : cases) {
        // A missing score counts as 0 throughout: it is submitted, shown and logged as 0.
        const int score = c.score.value_or(0);
        SCOPED_TRACE(c.score ? std::to_string(score) : "no score");
        const int submitted = requests(engine::GamesOperation::submitScore);
        const int unlocks = requests(engine::GamesOperation::unlockAchievement);
        const std::size_t from = mark();

        openOverPlay(c.score);

        // The look-ups go out as the overlay is built; the answers come in the order of the requests.
        std::vector<std::string> expected;
        // For 501 this gives five lines: two look-ups, the submitted score, then the two unlocks.
        // The score's line comes before the unlocks because it is requested first.
        for (const char* name : c.unlocked)
            expected.push_back("Found ID [" + achievementId(name) + "] for achievement [" + name + "]");
        expected.push_back("Successfully submitted score to leaderboards");
        for (const char* name : c.unlocked)
            expected.push_back("Successfully unlocked achievement " + achievementId(name));
        // No further step is needed: the answers arrive within the 220 ms that openOverPlay waits.
        EXPECT_EQ(gamesLinesSince(from), expected);
        EXPECT_EQ(requests(engine::GamesOperation::submitScore), submitted + 1);
        EXPECT_EQ(requests(engine::GamesOperation::unlockAchievement),
                  unlocks + static_cast<int>(c.unlocked.size()));
        EXPECT_EQ(engine::gamesService().bestScore(gameConfig().leaderboardId), score)
            << "the scores rise from case to case";
        EXPECT_EQ(scoreLabel(), "SCORE: " + std::to_string(score));
        EXPECT_EQ(sentEvents().back(),
                  event("gameAction", "Game Over Score", "Score: " + std::to_string(score)));
        close();
    }
}

TEST_F(GameOverTest, SignedOutNothingIsReportedAndALaterSignInDoesNotSubmitThisGame) {
    openOverPlay(1500);
    // Gives a request made by mistake the time to go out before the totals are read.
    step(3);
    EXPECT_EQ(requests(engine::GamesOperation::any), 0);
    EXPECT_EQ(storage::getHighscore(), 1500) << "the best score is kept locally all the same";
    EXPECT_EQ(sentEvents().back(), event("gameAction", "Game Over Score", "Score: 1500"));

    tapObject(gameOver::leaderboardButtonName);
    step(4);
    // If the sign-in had failed, the checks below would hold without showing anything.
    ASSERT_TRUE(gpgs::isConnected());
    EXPECT_EQ(requests(engine::GamesOperation::submitScore), 0);
    EXPECT_EQ(requests(engine::GamesOperation::unlockAchievement), 0);
    EXPECT_FALSE(engine::gamesService().bestScore(gameConfig().leaderboardId));
}

TEST_F(GameOverTest, BestScoreIsReplacedOnlyByAHigherScore) {
    struct Case {
        const char* what;
        std::optional<int> storedBefore;
        std::optional<int> score;
        std::optional<int> storedAfter; // nothing: no file
        bool rewritten;
    };
    // Only a score strictly above the best is stored. Without a file the best counts as 0, so a
    // score of 0 creates none while 1 does.
    const Case cases[] = {
        {"no best, score missing", std::nullopt, std::nullopt, std::nullopt, false},
        {"no best, score 0", std::nullopt, 0, std::nullopt, false},
        {"no best, score 1", std::nullopt, 1, 1, true},
        {"lower", 50, 49, 50, false},
        {"equal", 50, 50, 50, false},
        {"higher", 50, 51, 51, true},
        {"best 50, score missing", 50, std::nullopt, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file(storage::highscoreFileName);
        // Clears what the previous case stored; removing a file that does not exist is no error.
        std::filesystem::remove(dataDir() / file);
        // A member the game never writes shows whether the file was written again.
        if (c.storedBefore)
            engine::recordStore().write(file, engine::Record{{"highscore", *c.storedBefore}, {"mark", true}});

        openOverPlay(c.score);

        const std::optional<engine::Record> stored = engine::recordStore().read(file);
        ASSERT_EQ(stored.has_value(), c.storedAfter.has_value());
        if (stored) {
            EXPECT_EQ((*stored)["highscore"], *c.storedAfter);
            // Replacing the record drops the extra member. This tells an untouched file from one
            // written again with the same score, as an equal score of 50 could otherwise do
            // unnoticed.
            EXPECT_EQ(stored->contains("mark"), !c.rewritten);
        }
        close();
    }
}

TEST_F(GameOverTest, LeaderboardButtonShowsWhileSignedInAndSignsInFirstWhileSignedOut) {
    const std::string leaderboard = "leaderboard " + gameConfig().leaderboardId;
    // An achievement counted in steps: a successful sign-in through the button adds one, while a
    // failed one, or a press when already signed in, adds none.
    const std::string competitor = achievementId("Competitor");
    struct Case {
        const char* what;
        bool signedIn;
        std::optional<engine::GamesServiceFailure> loginFailure;
        const char* action;
        int logins;
        std::string shownScreen;
        int competitorSteps;
    };
    const Case cases[] = {
        {"signed in", true, std::nullopt, "Leaderboard button with active login pressed", 0, leaderboard, 0},
        {"signed out, sign-in succeeds", false, std::nullopt,
         "Leaderboard button without active login pressed", 1, leaderboard, 1},
        {"signed out, sign-in fails", false, engine::GamesServiceFailure{},
         "Leaderboard button without active login pressed", 1, "", 0},
        {"signed out, sign-in fails on the way", false, engine::GamesServiceFailure{.phase = "signing in"},
         "Leaderboard button without active login pressed", 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sign-in outlasts the overlay, so a case that starts signed out has to end the one
        // left by the case before.
        if (gpgs::isConnected()) gpgs::logout();
        if (c.signedIn) signIn();
        openOverPlay(10);
        // Lets the requests made by opening the overlay finish, so the readings below belong to
        // the tap alone.
        step(3);
        const int logins = requests(engine::GamesOperation::login);
        const int stepsBefore = engine::gamesService().achievementSteps(competitor);
        if (c.loginFailure) engine::gamesService().failNext(engine::GamesOperation::login, *c.loginFailure);
        // With sound off the button sound leaves a console line, whose place right at the mark
        // shows that it was asked for before anything else was printed.
        gameConfig().settings["soundOn"] = false;
        const std::size_t from = mark();

        tapObject(gameOver::leaderboardButtonName);
        EXPECT_EQ(consoleLines().at(from), soundRefused) << "the button sound comes first";
        EXPECT_EQ(sentEvents().back(), event("userAction", c.action, "Gameover"));
        // The event above is there at once, but the sign-in's answer and the leaderboard screen
        // need these steps.
        step(4);

        EXPECT_EQ(requests(engine::GamesOperation::login), logins + c.logins);
        EXPECT_EQ(engine::gamesService().shownScreen(), c.shownScreen);
        EXPECT_EQ(engine::gamesServiceScreen().isOpen(), !c.shownScreen.empty());
        EXPECT_EQ(engine::gamesService().achievementSteps(competitor), stepsBefore + c.competitorSteps);
        EXPECT_EQ(engine::scenes().overlayName(), gameOver::sceneName);
        // Only here did this overlay submit its 10; opened while signed out, it submits nothing,
        // so the row would say nothing about it.
        if (c.signedIn) {
            const engine::Group* screen = engine::gamesServiceScreen().group();
            ASSERT_NE(screen, nullptr);
            auto best = testing_support::findByName(*screen, "row1");
            ASSERT_NE(best, nullptr);
            EXPECT_EQ(
                testing_support::findByName(*best->as<engine::Group>(), "score")->as<engine::Text>()->text(),
                "10")
                << "the score this game over submitted";
        }
        if (engine::gamesServiceScreen().isOpen()) {
            // The tap that closes the service's screen does not reach the restart button beneath.
            const std::size_t events = sentEvents().size();
            tapObject(gameOver::restartButtonName);
            // Long enough for the service's screen to close, and for a restart to show itself had
            // the button received the tap.
            step(20);
            EXPECT_FALSE(engine::gamesServiceScreen().isOpen());
            EXPECT_EQ(engine::gamesService().shownScreen(), "");
            EXPECT_EQ(sentEvents().size(), events);
            EXPECT_EQ(engine::scenes().overlayName(), gameOver::sceneName);
        }
        close();
        // The setting is shared by the cases, so it is put back before the next one opens its
        // overlay.
        gameConfig().settings["soundOn"] = true;
        step(2);
    }
}

TEST_F(GameOverTest, LeaderboardButtonWorksAgainAfterAFailedSignIn) {
    openOverPlay(10);
    // Fails just the next sign-in, so the second tap below succeeds. The test would catch a button
    // that stays blocked after the first attempt.
    engine::gamesService().failNext(engine::GamesOperation::login);
    tapObject(gameOver::leaderboardButtonName);
    step(4);
    ASSERT_FALSE(gpgs::isConnected());
    tapObject(gameOver::leaderboardButtonName);
    step(4);
    EXPECT_TRUE(gpgs::isConnected());
    EXPECT_EQ(engine::gamesService().shownScreen(), "leaderboard " + gameConfig().leaderboardId);
    // One step in all: the failed attempt added none.
    EXPECT_EQ(engine::gamesService().achievementSteps(achievementId("Competitor")), 1);
}

TEST_F(GameOverTest, RestartAndExitLogPlayTheSoundAndLeaveWithTheirFades) {
    struct Case {
        const char* button;
        const char* action;
        const char* destination;
        double fade;
        int playScreensRemoved;
    };
    // Restart keeps the play screen in memory and goes to the loading screen, while exit destroys
    // it on the way to the menu.
    const Case cases[] = {
        {gameOver::restartButtonName, "Restart button pressed", loading::sceneName, 250, 0},
        {gameOver::exitButtonName, "Exit button pressed", menu::sceneName, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        openOverPlay(10);
        // A copy, not a reference, so it keeps the values from before the tap while the probe goes
        // on writing.
        const ProbeRecord before = probes[c.destination];
        const int playScreensDestroyed = probes[gameName].destroyed;
        // Silences what is still playing from the opening, such as the game-over sound; otherwise
        // the check below would pass without any button sound.
        for (int channel = 4; channel <= engine::Audio::channelCount; ++channel)
            engine::audio().stop(channel);

        tapObject(c.button);
        EXPECT_TRUE(anySoundChannelActive()) << "the button sound";
        EXPECT_EQ(sentEvents().back(), event("userAction", c.action, "Gameover"));
        const double tappedAt = rt().now();
        step();
        // One step after the tap the overlay is gone and the destination is already the current
        // scene, though its fade has only begun.
        EXPECT_EQ(engine::scenes().overlay(), nullptr);
        EXPECT_EQ(engine::scenes().currentName(), c.destination);
        EXPECT_EQ(probes[gameName].destroyed - playScreensDestroyed, c.playScreensRemoved);
        EXPECT_EQ(engine::scenes().scene(gameName) == nullptr, c.playScreensRemoved == 1);
        // Looks shortly before and shortly after the fade should end. For restart that is about
        // 200 and 300 ms after the tap, and the probe must have been shown at 250, give or take
        // 20.
        advance(c.fade - 50);
        EXPECT_EQ(probes[c.destination].shownAt, before.shownAt) << "still fading";
        advance(100);
        EXPECT_NEAR(probes[c.destination].shownAt - tappedAt, c.fade, 20);
        EXPECT_EQ(probes[c.destination].built, before.built + 1);
        // Back to the play screen, from which the next case starts.
        engine::scenes().gotoScene(gameName);
        step();
    }
}

TEST_F(GameOverTest, BannerShowsBeforeItIsShownThenTheSoundPlaysAndTheScreenIsNamed) {
    engine::adNetwork().init(validAdKey, false, {});
    step();
    engine::scenes().gotoScene(gameName);
    step();
    // Returns at the start of the fade, unlike openOverPlay, so what happens before the overlay is
    // fully shown can be told from what happens after.
    beginOverlay(gameOver::sceneName, fadeTime);
    EXPECT_TRUE(engine::adNetwork().isBannerShown()) << "just before it is shown";
    EXPECT_FALSE(anySoundChannelActive());
    const auto screen = engine::Record{{"type", "screen"}, {"name", "Game Over"}};
    // Tests for an empty list first, because back() must not be called on one.
    EXPECT_TRUE(engine::analyticsTracker().sent().empty() ||
                engine::analyticsTracker().sent().back() != screen);
    advance(fadeTime + 20);
    EXPECT_TRUE(anySoundChannelActive()) << "the game-over sound";
    EXPECT_EQ(engine::analyticsTracker().sent().back(), screen);

    tapObject(gameOver::restartButtonName);
    step();
    EXPECT_FALSE(engine::adNetwork().isBannerShown()) << "hidden just before it is hidden";
}

TEST_F(GameOverTest, WithSoundAndAnalyticsOffTheSoundIsAskedForBeforeTheScreenName) {
    gameConfig().settings["soundOn"] = false;
    gameConfig().settings["enableGoogleAnalytics"] = false;
    engine::scenes().gotoScene(gameName);
    step();
    beginOverlay(gameOver::sceneName, fadeTime);
    // Taken after the overlay was built, so only what is printed from here to the end of the fade
    // counts.
    const std::size_t from = mark();
    advance(fadeTime + 20);
    // Compares the whole list: a third line, or the two in the other order, fails.
    EXPECT_EQ(std::vector<std::string>(consoleLines().begin() + static_cast<std::ptrdiff_t>(from),
                                       consoleLines().end()),
              (std::vector<std::string>{soundRefused, screenRefused}));
    // No score was passed, so the stored best still reads as 0.
    EXPECT_EQ(storage::getHighscore(), 0);
    tapObject(gameOver::exitButtonName);
    step();
    EXPECT_EQ(engine::scenes().currentName(), menu::sceneName) << "every button still works";
}
