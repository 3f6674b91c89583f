/*
 * Checks the gpgs functions against the engine's games service: the achievement list and its
 * lookup, signing in and out, the start-up step and six kinds of request. A test sets the
 * configuration and, where needed, plans a failure with failNext, then makes the call and steps
 * frames until the answer has come. It judges the result by the printed console lines, the
 * service's request counts, and the gpgsLogin flag in memory and in the settings file. As failures
 * are planned for the next request of an operation, they must be set before the call that is to
 * fail.
 */
#include "scene/play-game-service.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/games-service-screen.hpp"
#include "engine/games-service.hpp"
#include "engine/record-store.hpp"
#include "scene/storage-manager.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using engine::GamesOperation;
using testing_support::GameTest;

namespace {

using Lines = std::vector<std::string>;

// The position counts: entry i belongs to the id idFor(i) and to row i + 1 of the achievements
// screen. The names must match letter for letter, dots and exclamation marks included.
const Lines gameOrder{
    "Supermarket Cashier",
    "Great Supermarket Cashier",
    "Ultimate Supermarket Cashier",
    "Scan Fight",
    "Scan Blitz",
    "Scan Frenzy",
    "Scan Rampage",
    "Scan Annihilation",
    "Wake Up",
    "Come on...",
    "The bomb has been fused!",
    "Be curious!",
    "Stop that noise!",
    "Competitor",
    "Barcode Master",
    "Addicted",
};

// Ids count from 1: index 0 gives "ach-1" and index 15 gives "ach-16".
std::string idFor(std::size_t index) {
    return "ach-" + std::to_string(index + 1);
}

// Gives the tests a full set of achievement ids and the helpers that split console lines into the
// client's own and those about saving settings.
class GpgsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Listed backwards, so that the client's order cannot come from the deployment's.
        engine::Record ids = engine::Record::object();
        // Counts down with an unsigned index: the test sees 16 and the body gets 15, and so on to
        // 0, after which the test 0 > 0 ends the loop. A condition of i >= 0 would always hold.
        for (std::size_t i = gameOrder.size(); i-- > 0;)
            ids[gameOrder[i]] = idFor(i);
        gameConfig().achievementIds = ids;
    }

    static engine::GamesService& service() { return engine::gamesService(); }

    // The console without the storage manager's "saveSettings: " lines.
    Lines ownLines() {
        Lines lines;
        for (const std::string& line : consoleLines())
            if (line.rfind("saveSettings: ", 0) != 0) lines.push_back(line);
        return lines;
    }
    // Counts printed lines, not writes to the store, so clearing the console sets it back to 0.
    // The begin and end iterators come from two calls, so consoleLines must return a reference to
    // one container.
    long savedSettingsCount() {
        return std::count_if(consoleLines().begin(), consoleLines().end(),
                             [](const std::string& line) { return line.rfind("saveSettings: ", 0) == 0; });
    }
    // Nothing is returned both for a missing file and for a missing key, so "never stored" stays
    // distinct from a stored false.
    static std::optional<bool> storedGpgsLogin() {
        const std::optional<engine::Record> stored = engine::recordStore().read(storage::settingsFileName);
        if (!stored || !stored->contains("gpgsLogin")) return std::nullopt;
        return stored->at("gpgsLogin").get<bool>();
    }
    void signIn() {
        // The qualifier is required: this method hides the base one, and a plain signIn() would
        // call itself without end.
        GameTest::signIn();
        // Drops what signing in printed, so the tests can compare the whole console with what
        // their own calls print.
        engine::console().clear();
    }
};

// ---- achievements ---------------------------------------------------------------------------------

TEST_F(GpgsTest, ListsTheSixteenAchievementsInTheGamesOrderWithTheDeploymentsIds) {
    const std::vector<gpgs::Achievement> list = gpgs::achievements();

    // Fatal, because a longer list would index gameOrder beyond its end.
    ASSERT_EQ(list.size(), gameOrder.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, gameOrder[i]) << i;
        EXPECT_EQ(list[i].id, idFor(i)) << i;
    }
}

TEST_F(GpgsTest, InitGivesTheServiceItsAchievementsByNameForItsScreenInTheGamesOrder) {
    gpgs::init();
    // Init comes first, since it hands over the names; the sign-in is there because the service
    // refuses requests while signed out.
    signIn();
    gpgs::showAchievements();
    step();
    const engine::Group* screen = engine::gamesServiceScreen().group();
    ASSERT_NE(screen, nullptr);
    for (std::size_t i = 0; i < gameOrder.size(); ++i) {
        SCOPED_TRACE(gameOrder[i]);
        // Rows are named from 1, so index 0 looks for "achievement1" and the last for
        // "achievement16".
        auto row = testing_support::findByName(*screen, "achievement" + std::to_string(i + 1));
        ASSERT_NE(row, nullptr);
        auto name = testing_support::findByName(*row->as<engine::Group>(), "name")->as<engine::Text>();
        EXPECT_EQ(name->text(), gameOrder[i]);
    }
    // The loop finds the sixteen rows but would not notice one too many; this does.
    EXPECT_EQ(testing_support::findByName(*screen, "achievement17"), nullptr);
}

struct LookupCase {
    const char* name;
    std::optional<std::string> id;
};

// GoogleTest finds this overload by the argument's type and uses it to show the case. The quotes
// make the empty name and the trailing space of "Competitor " visible.
void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << '"' << c.name << '"';
}

class GpgsLookupTest : public GpgsTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(GpgsLookupTest, FindsOnlyAnExactNameAndPrintsOnlyWhenFound) {
    const LookupCase& c = GetParam();

    // Compares optionals, so an unknown name must give nothing at all, not an empty string.
    EXPECT_EQ(gpgs::getAchievementId(c.name), c.id);

    if (c.id)
        EXPECT_EQ(consoleLines(), Lines{"Found ID [" + *c.id + "] for achievement [" + c.name + "]"});
    else
        EXPECT_TRUE(consoleLines().empty());
}

// Three names are found, at the first, tenth and last places. The others miss by one trait: a
// small first letter, missing dots, a trailing space, and no text.
INSTANTIATE_TEST_SUITE_P(
    Names, GpgsLookupTest,
    ::testing::Values(LookupCase{"Come on...", "ach-10"}, LookupCase{"Supermarket Cashier", "ach-1"},
                      LookupCase{"Addicted", "ach-16"}, LookupCase{"come on...", std::nullopt},
                      LookupCase{"Come on", std::nullopt}, LookupCase{"Competitor ", std::nullopt},
                      LookupCase{"", std::nullopt}));

TEST_F(GpgsTest, WithoutDeploymentIdsTheNamesStayAndTheIdsAreEmpty) {
    gameConfig().achievementIds = engine::Record::object();

    EXPECT_EQ(gpgs::achievements().size(), 16u);
    // An empty string here is still a find: the optional holds a value, unlike for an unknown
    // name, and the line is printed with empty brackets.
    EXPECT_EQ(gpgs::getAchievementId("Wake Up"), "");
    EXPECT_EQ(consoleLines(), Lines{"Found ID [] for achievement [Wake Up]"});
}

// ---- sign-in --------------------------------------------------------------------------------------

struct SignInCase {
    const char* name;
    std::optional<engine::GamesServiceFailure> failure;
    Lines lines;                     // besides the storage manager's
    // A list tells three outcomes apart: empty for no call, {false} for one call after a failure,
    // and {true} for one after a success.
    std::vector<bool> callbacks;     // what the callback was given, in order
    bool gpgsLoginAfter;             // starting from true
    std::optional<bool> storedAfter; // nothing: the settings file is not written
};

void PrintTo(const SignInCase& c, std::ostream* out) {
    *out << c.name;
}

class GpgsSignInTest : public GpgsTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(GpgsSignInTest, ListenerActsOnlyOnTheLoggedInPhase) {
    const SignInCase& c = GetParam();
    gameConfig().settings["gpgsLogin"] = true;
    // Set before the login, because it applies to the next request of that operation.
    if (c.failure) service().failNext(GamesOperation::login, *c.failure);
    std::vector<bool> calls;

    gpgs::login([&calls](bool signedIn) { calls.push_back(signedIn); });
    // Login must not answer inside the call; both the line and the callback wait for a later
    // frame.
    EXPECT_TRUE(consoleLines().empty());
    EXPECT_TRUE(calls.empty());
    step(3);

    EXPECT_EQ(ownLines(), c.lines);
    EXPECT_EQ(calls, c.callbacks);
    EXPECT_EQ(settingFlag("gpgsLogin"), c.gpgsLoginAfter);
    EXPECT_EQ(storedGpgsLogin(), c.storedAfter);
    // One save line when a value is expected in the file, none otherwise, so saving twice fails
    // too.
    EXPECT_EQ(savedSettingsCount(), c.storedAfter ? 1 : 0);
    // The connection should exist just in the case whose callback got a single true.
    EXPECT_EQ(gpgs::isConnected(), c.callbacks == std::vector<bool>{true});
    EXPECT_EQ(service().requestCount(GamesOperation::login), 1);
}

// The two failures differ in their phase. The first leaves it at its default and reaches the
// callback and clears the flag; the second, at "signing in", just prints its two error lines, so
// the flag keeps its true and the file is not written.
INSTANTIATE_TEST_SUITE_P(
    Results, GpgsSignInTest,
    ::testing::Values(
        SignInCase{"Success", std::nullopt, {"Successfully logged in to Google"}, {true}, true, true},
        SignInCase{"FailureAtLoggedIn",
                   engine::GamesServiceFailure{.message = "Cancelled", .code = 13},
                   {"GPGS login error message: Cancelled", "GPGS login error code: 13"},
                   {false},
                   false,
                   false},
        SignInCase{"FailureAtAnotherPhase",
                   engine::GamesServiceFailure{.message = "Busy", .code = 7, .phase = "signing in"},
                   {"GPGS login error message: Busy", "GPGS login error code: 7"},
                   {},
                   true,
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GpgsTest, SignInWithoutACallbackRaisesAndSendsNothing) {
    // The matcher needs something it can call, hence the lambda; the braces pass an empty
    // callback.
    EXPECT_THAT([&] { gpgs::login({}); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("No callback function listed")));
    // Gives a request that went out in spite of the exception time to show up before the count is
    // checked.
    step(3);
    EXPECT_EQ(service().requestCount(GamesOperation::login), 0);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(GpgsTest, TwoSignInsEachCallTheirOwnCallback) {
    int first = 0, second = 0;
    // Adding the bool counts successful calls. If the second login replaced the first callback,
    // the results would be 0 and 2 instead of 1 and 1.
    gpgs::login([&first](bool signedIn) { first += signedIn; });
    gpgs::login([&second](bool signedIn) { second += signedIn; });
    step(3);

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(savedSettingsCount(), 2);
}

TEST_F(GpgsTest, SignOutWhileSignedInClearsAndStoresTheFlagThenSignsOut) {
    signIn();
    ASSERT_EQ(settingFlag("gpgsLogin"), true);

    gpgs::logout();

    // No step lies between the call and these checks: signing out, clearing the flag and storing
    // it are done when logout returns.
    EXPECT_EQ(ownLines(), Lines{"GPGS logout"});
    EXPECT_EQ(settingFlag("gpgsLogin"), false);
    EXPECT_EQ(storedGpgsLogin(), false);
    EXPECT_FALSE(gpgs::isConnected());
}

TEST_F(GpgsTest, SignOutWhileSignedOutOnlyPrints) {
    gameConfig().settings["gpgsLogin"] = true;

    gpgs::logout();

    // The flag starts as true although nobody is signed in, which shows that logout goes by the
    // service and leaves the flag alone.
    EXPECT_EQ(consoleLines(), Lines{"GPGS cannot logout if not connected"});
    EXPECT_EQ(settingFlag("gpgsLogin"), true);
    EXPECT_EQ(storedGpgsLogin(), std::nullopt);
}

TEST_F(GpgsTest, ConnectionIsAskedOfTheServiceNotOfTheFlag) {
    gameConfig().settings["gpgsLogin"] = true;
    EXPECT_FALSE(gpgs::isConnected());

    signIn();
    gameConfig().settings["gpgsLogin"] = false;
    EXPECT_TRUE(gpgs::isConnected());

    // Goes straight to the service, past the client, so the answer below can only follow from the
    // service's own state.
    service().logout();
    EXPECT_FALSE(gpgs::isConnected());
}

// ---- start-up step --------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    bool initFails;
    // Unset and false are separate cases, since the key may be missing from the settings
    // altogether.
    std::optional<bool> gpgsLogin; // nothing: unset
    bool loginFails;
    Lines lines;
    // The number of login requests expected, which tells an attempt that failed from none at all.
    int signIns;
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class GpgsStartTest : public GpgsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(GpgsStartTest, SignsInAgainOnlyAfterASuccessfulInitWithTheFlagSet) {
    const StartCase& c = GetParam();
    if (c.gpgsLogin)
        gameConfig().settings["gpgsLogin"] = *c.gpgsLogin;
    else
        gameConfig().settings.erase("gpgsLogin");
    if (c.initFails) service().failNext(GamesOperation::init, {.message = "No network", .code = 7});
    // With no details given, the failure carries the service's defaults, which appear in the
    // expected lines as "Simulated failure" and code 8.
    if (c.loginFails) service().failNext(GamesOperation::login);

    gpgs::init();
    EXPECT_TRUE(consoleLines().empty());
    EXPECT_EQ(service().requestCount(GamesOperation::init), 1);
    // Two answers may be due one after the other: the login is sent only when init has been
    // answered, and needs a frame of its own.
    step(4);

    EXPECT_EQ(ownLines(), c.lines);
    EXPECT_EQ(service().requestCount(GamesOperation::login), c.signIns);
}

const Lines initOk{"GPGS init: init", "GPGS init succeeded"};
// The successful start plus the line printed just before the automatic login goes out.
const Lines autoLogin{"GPGS init: init", "GPGS init succeeded",
                      "GPGS: User was logged in before --> Trigger auto login"};

// Takes head by value and extends the copy, so autoLogin stays unchanged for the next case that
// uses it.
Lines join(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// When the automatic login fails, the listener's two error lines come first and the start-up
// step's own "GPGS login failed" after them. "InitFails" has the flag set on purpose: its 0 logins
// are then due to the failed init and not to the flag.
INSTANTIATE_TEST_SUITE_P(
    Starts, GpgsStartTest,
    ::testing::Values(
        StartCase{"SignedInBefore", false, true, false,
                  join(autoLogin, {"Successfully logged in to Google", "GPGS login success"}), 1},
        StartCase{"SignedInBeforeSignInFails", false, true, true,
                  join(autoLogin, {"GPGS login error message: Simulated failure", "GPGS login error code: 8",
                                   "GPGS login failed"}),
                  1},
        StartCase{"NotSignedInBefore", false, false, false, initOk, 0},
        StartCase{"FlagUnset", false, std::nullopt, false, initOk, 0},
        StartCase{"InitFails",
                  true,
                  true,
                  false,
                  {"GPGS init: init", "GPGS init error message: No network", "GPGS init error code: 7"},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GpgsTest, FailedAutomaticSignInClearsTheFlagSoTheNextStartTriesNoMore) {
    gameConfig().settings["gpgsLogin"] = true;
    service().failNext(GamesOperation::login);
    gpgs::init();
    step(4);
    EXPECT_EQ(storedGpgsLogin(), false);

    // Leaves just the second start's lines to compare; the request count is not reset by it.
    engine::console().clear();
    gpgs::init();
    step(4);
    EXPECT_EQ(ownLines(), initOk);
    // Counted over both starts: the 1 is the failed login of the first, so the second sent none.
    EXPECT_EQ(service().requestCount(GamesOperation::login), 1);
}

// ---- requests and their results -------------------------------------------------------------------

struct RequestCase {
    const char* name;
    std::function<void()> send;
    GamesOperation operation;
    Lines before;  // printed when the request goes out
    Lines success; // printed with the answer
    // A function, because message and code differ: a planned failure brings "Quota" and 3, a
    // signed-out service its own text and code.
    std::function<Lines(const std::string& message, int code)> failure;
};

// Makes the three lines of a failure. With the context "GPGS showing achievements", the message
// "Quota" and the code 3, the last two are "GPGS showing achievements error message: Quota" and
// "GPGS showing achievements error code: 3".
Lines failureLines(const std::string& first, const std::string& context, const std::string& message,
                   int code) {
    return {first, context + " error message: " + message, context + " error code: " + std::to_string(code)};
}

const std::vector<RequestCase>& requestCases() {
    // Built at the first call and kept, so it is ready whether the test names or the tests ask
    // first, and the returned references stay valid.
    static const std::vector<RequestCase> cases{
        {"Unlock",
         [] { gpgs::unlockAchievement({.achievementId = "ach-9"}); },
         GamesOperation::unlockAchievement,
         {},
         {"Successfully unlocked achievement ach-9"},
         [](const std::string& m, int c) {
             return failureLines("Failed unlocking achievement ach-9", "GPGS failed unlocking achievement", m,
                                 c);
         }},
        {"Increment",
         [] { gpgs::incrementAchievement({.achievementId = "ach-4", .steps = 3}); },
         GamesOperation::incrementAchievement,
         {},
         {"Successfully incremented achievement ach-4"},
         [](const std::string& m, int c) {
             return failureLines("Failed incrementing achievement ach-4",
                                 "GPGS failed incrementing achievement", m, c);
         }},
        {"SetStep",
         [] { gpgs::setStepAchievement({.achievementId = "ach-5", .steps = 2}); },
         GamesOperation::setSteps,
         {},
         {"Successfully set step for achievement ach-5"},
         [](const std::string& m, int c) {
             return failureLines("Failed setting step for achievement ach-5",
                                 "GPGS failed setting step for achievement", m, c);
         }},
        {"SubmitScore",
         [] { gpgs::submitScore("board", 120); },
         GamesOperation::submitScore,
         {},
         {"Successfully submitted score to leaderboards"},
         [](const std::string& m, int c) {
             // From here on the context has no "failed" in it, unlike that of the three
             // achievement requests above; the lines are compared exactly.
             return failureLines("Failed submitting score to leaderboards",
                                 "GPGS submitting score to leaderboards", m, c);
         }},
        {"ShowLeaderboard",
         [] { gpgs::showLeaderboard("board"); },
         GamesOperation::showLeaderboard,
         {"GPGS show leaderboard"},
         {"Successfully showed leaderboards"},
         [](const std::string& m, int c) {
             return failureLines("Failed showing leaderboards", "GPGS showing leaderboards", m, c);
         }},
        {"ShowAchievements",
         [] { gpgs::showAchievements(); },
         GamesOperation::showAchievements,
         {"GPGS show achievements"},
         {"Successfully showed achievements"},
         [](const std::string& m, int c) {
             return failureLines("Failed showing achievements", "GPGS showing achievements", m, c);
         }},
    };
    return cases;
}

// How the service answers; signedOut is no planned failure but the service's own refusal.
enum class Answer { success, failure, signedOut };

const char* answerName(Answer answer) {
    switch (answer) {
    case Answer::success:
        return "Success";
    case Answer::failure:
        return "Failure";
    case Answer::signedOut:
        return "SignedOut";
    }
    // For a value outside the enumerators; without it the function could end without returning.
    return "";
}

class GpgsRequestTest : public GpgsTest,
                        public ::testing::WithParamInterface<std::tuple<std::size_t, Answer>> {};

TEST_P(GpgsRequestTest, PrintsWhenSentAndOnTheAnswerOfALaterFrame) {
    const RequestCase& c = requestCases()[std::get<0>(GetParam())];
    const Answer answer = std::get<1>(GetParam());
    // Signing in also clears the console, so the first comparison starts from nothing in all three
    // cases.
    if (answer != Answer::signedOut) signIn();
    if (answer == Answer::failure) service().failNext(c.operation, {.message = "Quota", .code = 3});

    c.send();
    // Just the two show requests print as they go out; the answer's lines must not be there yet.
    EXPECT_EQ(consoleLines(), c.before);
    // The request reaches the service even while signed out; the client does not hold it back.
    EXPECT_EQ(service().requestCount(c.operation), 1);
    step();

    Lines expected = c.before;
    const Lines result = answer == Answer::success ? c.success
                         : answer == Answer::failure
                             ? c.failure("Quota", 3)
                             : c.failure("Sign-in required", engine::signInRequiredCode);
    expected.insert(expected.end(), result.begin(), result.end());
    EXPECT_EQ(consoleLines(), expected);
    // Two more frames must add nothing, so an answer printed twice or late is caught.
    step(2);
    EXPECT_EQ(consoleLines(), expected);
}

// The range excludes its end, so it gives 0 to 5, one index for each of the six rows; a new row
// needs a higher end to be tested. With three answers that makes 18 tests.
INSTANTIATE_TEST_SUITE_P(Requests, GpgsRequestTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 6),
                                            ::testing::Values(Answer::success, Answer::failure,
                                                              Answer::signedOut)),
                         [](const auto& info) {
                             // Joins row and answer, as in "UnlockSuccess"; GoogleTest wants test
                             // names that are unique and free of spaces.
                             return std::string(requestCases()[std::get<0>(info.param)].name) +
                                    answerName(std::get<1>(info.param));
                         });

TEST_F(GpgsTest, RequestsReachTheServiceWithTheirValues) {
    signIn();

    gpgs::unlockAchievement({.achievementId = gpgs::getAchievementId("Wake Up")});
    // No steps are given here, so the default applies and the service ends at 1, while the next
    // call asks for 10.
    gpgs::incrementAchievement({.achievementId = gpgs::getAchievementId("Addicted")});
    gpgs::incrementAchievement(
        {.achievementId = gpgs::getAchievementId("The bomb has been fused!"), .steps = 10});
    gpgs::submitScore("board", 505);
    gpgs::showLeaderboard("board");
    step();

    // "Wake Up" is at index 8 and so has the id "ach-9"; likewise index 15 gives "ach-16" and
    // index 10 gives "ach-11".
    EXPECT_TRUE(service().isAchievementUnlocked("ach-9"));
    EXPECT_EQ(service().achievementSteps("ach-16"), 1);
    EXPECT_EQ(service().achievementSteps("ach-11"), 10);
    EXPECT_EQ(service().bestScore("board"), 505);
    EXPECT_EQ(service().shownScreen(), "leaderboard board");
}

TEST_F(GpgsTest, AnAchievementWithoutAnIdIsSentAnyway) {
    signIn();

    // The lookup finds nothing and prints nothing, and its empty result is passed on as it is. The
    // service accepts the request, so the one line printed ends with the space where the id would
    // stand.
    gpgs::unlockAchievement({.achievementId = gpgs::getAchievementId("Not listed")});
    step();

    EXPECT_EQ(service().requestCount(GamesOperation::unlockAchievement), 1);
    EXPECT_EQ(consoleLines(), Lines{"Successfully unlocked achievement "});
}

} // namespace
