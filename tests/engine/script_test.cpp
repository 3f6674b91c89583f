/*
 * Tests input scripts from text to effect: parseScript turns lines into timed steps, a
 * ScriptPlayer bound to the runtime feeds them in as time advances, and listeners show what
 * arrived. Player tests set up their scene or stage objects first, then build the player and
 * advance past its last step. Launch options are parsed here as well, and two tests start the real
 * game through the shell. The tables at the end compare whole error messages, since these have to
 * name the option or script line at fault.
 */
#include "engine/console.hpp"
#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/scene.hpp"
#include "engine/script.hpp"
#include "support/headless.hpp"

#include <gmock/gmock.h>

#include <SDL_image.h>
#include <cstdlib>
#include <fstream>

using testing_support::HeadlessTest;

TEST(Script, ParsesEveryCommandAndSortsByTime) {
    // The 900 ms shot stands first in the text but comes out at index 7. The comment and the blank
    // line give no step, so nine commands make nine steps; the three at 300 ms take indices 3 to
    // 5, which puts the key at 6.
    const auto steps = engine::parseScript("# a comment\n"
                                           "900 shot out.png\n"
                                           "100 tap 10 20\n"
                                           "150 tap 10 20 2  # double\n"
                                           "200 drag 1 2 3 4 500\n"
                                           "300 down 5 6\n300 move 7 8\n300 up 7 8\n"
                                           "400 key p\n\n1000 quit\n");
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[0].kind, engine::ScriptStep::Kind::tap);
    EXPECT_EQ(steps[1].count, 2);
    EXPECT_EQ(steps[2].kind, engine::ScriptStep::Kind::drag);
    EXPECT_DOUBLE_EQ(steps[2].duration, 500);
    EXPECT_EQ(steps[6].text, "p");
    EXPECT_EQ(steps[7].text, "out.png");
    EXPECT_EQ(steps[8].kind, engine::ScriptStep::Kind::quit);
}

TEST(Script, MalformedLinesNameTheirLine) {
    for (const char* bad : {"100 tap 10", "abc tap 1 2", "100 jump 1 2", "100 drag 1 2 3 4", "100"}) {
        EXPECT_THAT([&] { engine::parseScript(std::string("# fine\n") + bad + "\n"); },
                    testing::ThrowsMessage<std::invalid_argument>(testing::HasSubstr("line 2")))
            << bad;
    }
}

TEST(Script, LaunchOptionsAndTheirErrors) {
    // --headless stands alone, while each other option here takes the next entry as its value. The
    // count passed below, 14, includes the program name and must follow any change to this array.
    const char* argv[] = {"quillbery", "--headless", "--window", "1920x1080", "--data-dir", "/tmp/q",
                          "--language", "de", "--clock", "1700000000", "--until", "2000", "--script", "s.txt"};
    auto options = engine::parseLaunchOptions(14, argv, {});
    EXPECT_TRUE(options.runtime.headless);
    EXPECT_EQ(options.runtime.windowWidth, 1920);
    EXPECT_EQ(options.runtime.windowHeight, 1080);
    EXPECT_EQ(options.runtime.dataDir, "/tmp/q");
    EXPECT_EQ(options.runtime.language, "de");
    EXPECT_EQ(options.runtime.clockSeconds, 1700000000);
    EXPECT_EQ(options.untilMs, 2000);
    EXPECT_EQ(options.script, "s.txt");
    const char* bad[][3] = {{"q", "--window", "big"}, {"q", "--until", "soon"}, {"q", "--frobnicate", "1"}};
    for (auto& args : bad) EXPECT_THROW(engine::parseLaunchOptions(3, args, {}), std::invalid_argument) << args[1];
}

namespace {

// Records what reaches it.
class ProbeScene : public engine::Scene {
public:
    explicit ProbeScene(std::vector<std::string>& log) : m_log(log) {}
    void create(engine::SceneEvent&) override {
        auto floor = engine::Rect::create(view(), 240, 160, 480, 320);
        floor->setFillColor({0.3f, 0.5f, 0.3f, 1});
        floor->addTapListener([this](engine::TapEvent& e) {
            m_log.push_back(engine::concat("tap ", e.x, " ", e.y, " x", e.numTaps));
            return true;
        });
        floor->addTouchListener([this](engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::began) m_log.push_back(engine::concat("began ", e.x, " ", e.y));
            if (e.phase == engine::TouchPhase::ended) m_log.push_back(engine::concat("ended ", e.x, " ", e.y));
            if (e.phase == engine::TouchPhase::moved) ++moves;
            return true;
        });
        m_key = engine::input().addKeyListener([this](const engine::KeyEvent& e) {
            m_log.push_back("key " + e.phase + " " + e.keyName);
            return true;
        });
    }
    // The key listener sits with the global input, not in the scene's view, and captures this, so
    // it has to be taken out when the scene goes or a later key would call into a dead object.
    void destroy(engine::SceneEvent&) override { engine::input().removeKeyListener(m_key); }
    int moves = 0;

private:
    std::vector<std::string>& m_log;
    int m_key = 0;
};

} // namespace

class ScriptRunTest : public HeadlessTest {};

TEST_F(ScriptRunTest, ScriptFeedsTapsADragAKeyAndAShotToTheScene) {
    std::vector<std::string> log;
    std::shared_ptr<ProbeScene> probe;
    // Keeps a second owner of the scene the factory makes, so the test can read its move count at
    // the end.
    engine::scenes().registerScene("probe", [&] { return probe = std::make_shared<ProbeScene>(log); });
    engine::scenes().gotoScene("probe");
    const auto shot = testing_support::outputDir() / "script-shot.png";
    // A picture left by an earlier run would satisfy the exists check below, so it goes first.
    std::filesystem::remove(shot);
    engine::ScriptPlayer player(rt(), engine::parseScript("100 tap 50 60\n"
                                                          "200 tap 70 80 2\n"
                                                          "300 drag 100 100 200 150 500\n"
                                                          "1000 key f\n"
                                                          "1100 shot " + shot.string() + "\n"));
    advance(1500);
    EXPECT_TRUE(player.finished());
    // The tap at 200 ms comes soon after the first but 28 units away, so it counts from 1 again;
    // its repeat at the same place is x2. The drag gives began and ended at its two ends and no
    // tap, and the one key step gives a down and an up.
    EXPECT_EQ(log, (std::vector<std::string>{"began 50 60", "ended 50 60", "tap 50 60 x1", "began 70 80", "ended 70 80",
                                             "tap 70 80 x1", "began 70 80", "ended 70 80", "tap 70 80 x2", "began 100 100", "ended 200 150", "key down f",
                                             "key up f"}));
    EXPECT_GE(probe->moves, 25); // one move a frame for 500 ms
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(player.failedShots(), 0);
}

// A script is the player's hand: it goes on while the app is suspended under a screen of the system.
TEST_F(ScriptRunTest, ScriptGoesOnWhileTheAppIsSuspended) {
    std::vector<std::string> log;
    engine::scenes().registerScene("probe", [&] { return std::make_shared<ProbeScene>(log); });
    engine::scenes().gotoScene("probe");
    step();
    auto system = engine::Group::create(engine::stage());
    auto cover = engine::Rect::create(system.get(), 240, 160, 480, 320);
    // The first tap on the cover ends the suspension: it removes the group, clears the system
    // screen and resumes the runtime, so the tap at 300 ms finds the scene again.
    cover->addTapListener([&, system = system.get()](engine::TapEvent&) {
        log.push_back("system tap");
        system->removeSelf();
        engine::input().clearSystemScreen();
        rt().resume();
        return true;
    });
    engine::input().setSystemScreen(
        system, [&](const engine::KeyEvent& e) { log.push_back("system key " + e.keyName); });
    rt().suspend();
    const auto shot = testing_support::outputDir() / "script-suspended-shot.png";
    std::filesystem::remove(shot);
    engine::ScriptPlayer player(rt(), engine::parseScript("100 key escape\n"
                                                          "150 shot " +
                                                          shot.string() +
                                                          "\n"
                                                          "200 tap 50 60\n"
                                                          "300 tap 50 60\n"));
    advance(400);
    EXPECT_TRUE(player.finished());
    // One key step makes two entries, as the down and the up both reach the handler and it logs no
    // phase. The cover alone sees the tap at 200 ms. The one at 300 ms, same place and only 100 ms
    // later, is x1, so a tap on the system screen does not start a double tap for the scene.
    EXPECT_EQ(log, (std::vector<std::string>{"system key escape", "system key escape", "system tap",
                                             "began 50 60", "ended 50 60", "tap 50 60 x1"}));
    EXPECT_TRUE(std::filesystem::exists(shot));
}

struct ScriptTapCase {
    const char* name;
    const char* script;
    std::vector<int> taps; // numTaps of each tap that arrives
};

class ScriptTapTest : public HeadlessTest, public ::testing::WithParamInterface<ScriptTapCase> {};

// Scripted input goes the mouse's way: the same slop, hold time and double-tap rule.
TEST_P(ScriptTapTest, ScriptedPointerMakesTapsAsTheMouseDoes) {
    auto floor = engine::Rect::create(engine::stage(), 240, 160, 480, 320);
    std::vector<int> counts;
    testing_support::recordTaps(*floor, counts);
    engine::ScriptPlayer player(rt(), engine::parseScript(GetParam().script));
    advance(2000);
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(counts, GetParam().taps);
}

// The cases lie on both sides of each rule. Slop: a drag of 5 units is still a tap, while 30 units
// away is not, even though the pointer is back at its start for the up. Double tap: 200 ms and 2
// units apart count 1, 2, but 500 ms apart count 1, 1. Hold: 1100 ms is too long, 100 ms is not.
// The last argument puts the case's name into the test's name, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptTapTest,
    ::testing::Values(ScriptTapCase{"DoubleTap", "100 tap 70 80 2\n", {1, 2}},
                      ScriptTapCase{"TwoTapsInTime", "100 tap 70 80\n300 tap 72 80\n", {1, 2}},
                      ScriptTapCase{"TwoTapsApart", "100 tap 70 80\n600 tap 70 80\n", {1, 1}},
                      ScriptTapCase{"Drag", "100 drag 100 100 200 150 500\n", {}},
                      ScriptTapCase{"DragWithinTheSlop", "100 drag 100 100 105 100 200\n", {1}},
                      ScriptTapCase{"DownMoveUpPastTheSlop", "100 down 100 100\n150 move 130 100\n200 up 100 100\n", {}},
                      ScriptTapCase{"DownUpInPlace", "100 down 100 100\n200 up 100 100\n", {1}},
                      ScriptTapCase{"HeldTooLong", "100 down 100 100\n1200 up 100 100\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptBinary, HeadlessRunWithAScriptExitsZeroAndBadInputExitsTwo) {
    testing_support::TempDir dir;
    const auto script = dir.path() / "run.script";
    std::ofstream(script) << "100 tap 240 160\n500 shot " << (dir.path() / "a.png").string() << "\n";
    const std::string binary = QUILLBERY_BINARY;
    const std::string common = " --headless --data-dir " + dir.path().string() + " >/dev/null 2>&1";
    // The script has no quit, so --until ends the run.
    EXPECT_EQ(std::system((binary + " --script " + script.string() + " --until 2000" + common).c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.png"));
    std::ofstream(dir.path() / "bad.script") << "100 wobble\n";
    // std::system returns a wait status, from which WEXITSTATUS takes the exit code. No --until is
    // given, as the script must be refused before it can run.
    EXPECT_EQ(WEXITSTATUS(std::system((binary + " --script " + (dir.path() / "bad.script").string() + common).c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((binary + " --until nope" + common).c_str())), 2);
}

// The windowed game under a virtual X server: the window opens letter-boxed and a shot reads what
// it shows. Skipped where no X server can be started.
TEST(WindowedRun, OpensAWindowAndShotsReadIt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testing_support::TempDir dir;
    const auto shot = testing_support::outputDir() / "windowed-shot.png";
    std::filesystem::remove(shot);
    std::ofstream(dir.path() / "run.script") << "500 shot " << shot.string() << "\n";
    // The X11, D-Bus and GL libraries keep some allocations until exit; leaks of our own code are
    // checked by the headless runs, so the sanitizer's leak report is off for this child only.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 1400x900x24' " +
                                std::string(QUILLBERY_BINARY) + " --window 1280x720 --until 1000 --script " +
                                (dir.path() / "run.script").string() + " --data-dir " + dir.path().string() +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    SDL_Surface* image = IMG_Load(shot.string().c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 1280);
    EXPECT_EQ(image->h, 720);
    SDL_FreeSurface(image);
}

TEST(Script, NumbersOutOfRangeAndEmptyFoldersAreRefusedNamingTheOption) {
    struct Case {
        std::vector<const char*> args;
        std::string message; // empty: accepted
    };
    // nan and inf read as numbers and so get a message of their own, apart from the range check.
    // 1e400 does not fit a double and fails as it is read, whereas 1e300 fits and fails the
    // option's own limit. The width is checked before the height: 40000x40000 complains of the
    // width alone. The accepted entries sit on a limit, as 16384x16 does on both.
    const std::vector<Case> cases = {
        {{"--until", "nan"}, "--until: not a finite number: \"nan\""},
        {{"--until", "inf"}, "--until: not a finite number: \"inf\""},
        {{"--until", "-5"}, "--until must be at least 0 ms, not \"-5\""},
        {{"--until", "1e400"}, "--until: out of range: \"1e400\""},
        {{"--until", "0"}, ""},
        {{"--clock", "nan"}, "--clock: not a finite number: \"nan\""},
        {{"--clock", "-inf"}, "--clock: not a finite number: \"-inf\""},
        {{"--clock", "1e300"}, "--clock must be from 0 to 253402300799 seconds, not \"1e300\""},
        {{"--clock", "-1"}, "--clock must be from 0 to 253402300799 seconds, not \"-1\""},
        {{"--clock", "253402300799"}, ""},
        {{"--window", "1e10x1e10"}, "--window width must be whole pixels from 16 to 16384, not \"1e10\""},
        {{"--window", "40000x40000"}, "--window width must be whole pixels from 16 to 16384, not \"40000\""},
        {{"--window", "800x16385"}, "--window height must be whole pixels from 16 to 16384, not \"16385\""},
        {{"--window", "15x600"}, "--window width must be whole pixels from 16 to 16384, not \"15\""},
        {{"--window", "800.5x600"}, "--window width must be whole pixels from 16 to 16384, not \"800.5\""},
        {{"--window", "nanx600"}, "--window width: not a finite number: \"nan\""},
        {{"--window", "16384x16"}, ""},
        {{"--data-dir", ""}, "--data-dir needs a folder, not an empty text"},
        {{"--resources", ""}, "--resources needs a folder, not an empty text"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"quillbery"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(std::string(c.args[0]) + " " + c.args[1]);
        // Both ways to go wrong are noticed: an entry that should be refused but passes has its
        // non-empty message compared with an empty text, and one that should pass but throws has
        // its error compared with an empty message. An exception of another type is not caught
        // here and fails the test.
        try {
            engine::parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), {});
            EXPECT_EQ(c.message, "") << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(Script, NumbersOutOfRangeAreRefusedNamingTheLine) {
    struct Case {
        std::string line;
        std::string message; // empty: accepted
    };
    // Accepted entries again sit on a limit: time 0, 100 taps, duration 0. A count of 2.5 is
    // refused rather than rounded.
    const std::vector<Case> cases = {
        {"nan tap 10 20", "script line 2: the time: not a finite number: \"nan\""},
        {"inf tap 10 20", "script line 2: the time: not a finite number: \"inf\""},
        {"-1 tap 10 20", "script line 2: the time must be at least 0 ms, not \"-1\""},
        {"0 tap 10 20", ""},
        {"100 tap 1e300 20", "script line 2: a position must be from -1e6 to 1e6, not \"1e300\""},
        {"100 move 10 nan", "script line 2: a position: not a finite number: \"nan\""},
        {"100 tap 10 20 1e10", "script line 2: the tap count must be a whole number from 1 to 100, not \"1e10\""},
        {"100 tap 10 20 0", "script line 2: the tap count must be a whole number from 1 to 100, not \"0\""},
        {"100 tap 10 20 2.5", "script line 2: the tap count must be a whole number from 1 to 100, not \"2.5\""},
        {"100 tap 10 20 100", ""},
        {"100 drag 1 2 3 4 nan", "script line 2: the duration: not a finite number: \"nan\""},
        {"100 drag 1 2 3 4 -5", "script line 2: the duration must be at least 0 ms, not \"-5\""},
        {"100 drag 1 2 3 4 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            const auto steps = engine::parseScript("# fine\n" + c.line + "\n200 quit\n");
            EXPECT_EQ(c.message, "") << "accepted";
            EXPECT_EQ(steps.size(), 2u);
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}
