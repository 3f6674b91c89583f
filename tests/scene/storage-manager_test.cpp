/*
 * Checks how settings and best score travel between memory and the files in the test's data
 * directory. A test typically puts text into a file or a value into gameConfig().settings, calls a
 * storage function, and compares up to three results: the record in memory, the file and the
 * printed lines. Damaged files get special attention, since loading one reports it but the move to
 * a .bad copy waits for the next save. Console, files and settings carry over from one step to the
 * next, so the loops over case tables clear what they compare before a new round.
 */
#include "scene/storage-manager.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/pretty-print.hpp"
#include "support/child-process.hpp"
#include "support/game-test.hpp"
#include "support/headless.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

class StorageManagerTest : public GameTest {
protected:
    std::filesystem::path file(std::string_view name) const { return dataDir() / name; }
    // The stream is a temporary that closes at the end of the statement, so the text is complete
    // on disk before the next call reads it. An existing file is replaced, not appended to.
    void writeText(std::string_view name, const std::string& text) const {
        std::ofstream(file(name)) << text;
    }
    // A missing file gives nullopt and an empty file gives "". The damaged-file tests depend on
    // that difference when they compare the copy that was kept aside.
    std::optional<std::string> readText(std::string_view name) const {
        std::ifstream in(file(name));
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The file as JSON; discarded when it is missing or broken.
    engine::Record readRecord(std::string_view name) const {
        const auto text = readText(name);
        // The false turns parse exceptions off, so broken text yields a discarded record and the
        // comparison fails in the test instead of throwing out of it.
        return text ? engine::Record::parse(*text, nullptr, false)
                    : engine::Record(engine::Record::value_t::discarded);
    }
    engine::Record storedSettings() const { return readRecord(storage::settingsFileName); }
    // What the record store prints on reading a damaged file.
    std::string brokenRecordLine(std::string_view name, const std::string& problem) const {
        return engine::concat("Stored record ", file(name).string(), " ", problem, " --> Moved aside to ",
                              name, ".bad at the next save");
    }
    void clearConsole() { rt().console().clear(); }
};

const std::string noStoredData = "No stored data --> Return default values";

} // namespace

TEST_F(StorageManagerTest, FirstRunKeepsDefaultsPrintsOneLineAndWritesNothing) {
    storage::loadSettings();

    EXPECT_EQ(consoleLines(), std::vector<std::string>{noStoredData});
    EXPECT_EQ(gameConfig().settings, defaultSettings());
    EXPECT_FALSE(std::filesystem::exists(file(storage::settingsFileName)));

    clearConsole();
    // The missing best score counts as 0 and, unlike the missing settings, is not mentioned on the
    // console.
    EXPECT_EQ(storage::getHighscore(), 0);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(StorageManagerTest, LoadingReplacesSettingsWhole) {
    writeText(storage::settingsFileName,
              R"({"gameMode": "level", "soundOn": false, "gpgsLogin": true, "futureOption": [1, 2]})");

    storage::loadSettings();

    EXPECT_TRUE(consoleLines().empty());
    EXPECT_EQ(gameConfig().settings,
              engine::Record::parse(R"({"gameMode": "level", "soundOn": false, "gpgsLogin": true,
                                        "futureOption": [1, 2]})"));
    EXPECT_EQ(settingText("gameMode"), "level");
    // The flag comes back as an optional, so this passes for a stored false and fails for a
    // missing member.
    EXPECT_EQ(settingFlag("soundOn"), false);
    // Missing members are not filled in from the defaults.
    for (const char* missing : {"musicOn", "enableGoogleAnalytics", "firstTimeUseTutorial"})
        EXPECT_EQ(settingFlag(missing), std::nullopt) << missing;
    EXPECT_FALSE(gameConfig().settings.contains("defaultMasterVolume"));

    // The next save writes the loaded record, unknown member included, still without the missing ones.
    storage::saveMusicOn(true);
    EXPECT_EQ(storedSettings(),
              engine::Record::parse(R"({"gameMode": "level", "soundOn": false, "gpgsLogin": true,
                                        "futureOption": [1, 2], "musicOn": true})"));
}

TEST_F(StorageManagerTest, UnreadableOrWrongSettingsFileCountsAsNoFileAndIsKeptAsideByTheNextSave) {
    // Pairs of file text and the problem to be reported for it. Columns count from 1: the cut-off
    // text has 15 characters, so the parser fails at 16, just past its end; "not json at all"
    // fails at 2, where the "o" rules out null.
    const std::vector<std::pair<std::string, std::string>> contents = {
        {"", "is empty"},
        {R"({"soundOn": fal)", "is not valid JSON at line 1, column 16"},
        {"not json at all", "is not valid JSON at line 1, column 2"},
        {R"([{"soundOn": false}])", "is not a JSON object"},
        {"42", "is not a JSON object"},
        {R"("soundOn")", "is not a JSON object"},
        {"null", "is not a JSON object"},
        // JSON, but settings the game cannot use
        {R"({"soundOn": []})", R"(holds "soundOn": [], which is not true or false)"},
        {R"({"soundOn": false, "musicOn": "off"})", R"(holds "musicOn": "off", which is not true or false)"},
        {R"({"enableGoogleAnalytics": null})",
         R"(holds "enableGoogleAnalytics": null, which is not true or false)"},
        {R"({"gameMode": "endless"})", R"(holds "gameMode": "endless", which is not "arcade" or "level")"},
        {R"({"defaultMasterVolume": "loud"})",
         R"(holds "defaultMasterVolume": "loud", which is not a number)"},
    };
    for (const auto& [content, problem] : contents) {
        SCOPED_TRACE(content);
        resetGameConfig();
        clearConsole();
        // The value differs from the default of true, so a load that fell back to fresh defaults
        // would be caught as well as one that took something from the file.
        gameConfig().settings["soundOn"] = false; // the settings in memory stay as they are
        writeText(storage::settingsFileName, content);

        storage::loadSettings();

        EXPECT_EQ(consoleLines(), (std::vector<std::string>{
                                      brokenRecordLine(storage::settingsFileName, problem), noStoredData}));
        EXPECT_EQ(settingFlag("soundOn"), false);
        EXPECT_EQ(settingFlag("musicOn"), true);

        storage::saveMusicOn(false);
        // The .bad file of the round before is still there and has to be overwritten. As no two
        // texts in the list are alike, a leftover copy cannot pass for the new one.
        EXPECT_EQ(readText(std::string(storage::settingsFileName) + ".bad"), content);
        // The fallback of true is the opposite of what is expected, so a file without the member
        // fails too.
        EXPECT_EQ(storedSettings().value("musicOn", true), false);
    }
}

TEST_F(StorageManagerTest, EachSaverSetsItsFieldAndWritesTheWholeRecord) {
    // The value has to match what the saver in the same row is called with, because the expected
    // record is built from it.
    struct Case {
        const char* field;
        std::function<void()> save;
        engine::Record value;
    };
    const std::vector<Case> cases = {
        {"firstTimeUseTutorial", [] { storage::saveFirstTimeUseTutorial(false); }, false},
        {"gpgsLogin", [] { storage::saveGpgsLogin(true); }, true},
        {"enableGoogleAnalytics", [] { storage::saveGoogleAnalyticsEnabled(false); }, false},
        {"soundOn", [] { storage::saveSoundOn(false); }, false},
        {"musicOn", [] { storage::saveMusicOn(false); }, false},
        {"defaultMasterVolume", [] { storage::saveDefaultMasterVolume(0.5); }, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        resetGameConfig();
        clearConsole();
        // With the old file gone, whatever storedSettings() returns was written by this round's
        // saver.
        std::filesystem::remove(file(storage::settingsFileName));
        // The defaults hold no gameMode and no saver in the list sets it. Finding it in the file
        // shows that the whole record in memory was written and not just one field.
        gameConfig().settings["gameMode"] = "arcade";
        engine::Record expected = defaultSettings();
        expected[c.field] = c.value;
        expected["gameMode"] = "arcade";

        c.save();

        EXPECT_EQ(gameConfig().settings, expected);
        EXPECT_EQ(storedSettings(), expected);
        EXPECT_EQ(consoleLines(), std::vector<std::string>{"saveSettings: " + engine::prettyPrint(expected)});
    }
}

TEST_F(StorageManagerTest, GameModeSetInMemoryReachesTheFileWithTheNextSave) {
    storage::loadSettings();
    gameConfig().settings["gameMode"] = "arcade";
    // Changing the record in memory does not touch the disk; the file appears with the first saver
    // called after it.
    EXPECT_FALSE(std::filesystem::exists(file(storage::settingsFileName)));

    storage::saveSoundOn(false);
    EXPECT_EQ(storedSettings().value("gameMode", ""), "arcade");
    storage::saveSoundOn(true);

    // Toggling twice wrote twice, each time the whole record.
    int saves = 0;
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // test for the prefix. It skips the line about missing data that loadSettings() printed first.
    for (const std::string& line : consoleLines())
        if (line.rfind("saveSettings: ", 0) == 0) ++saves;
    EXPECT_EQ(saves, 2);
    engine::Record expected = defaultSettings();
    expected["gameMode"] = "arcade";
    EXPECT_EQ(storedSettings(), expected);

    // The next start loads it back with the rest.
    resetGameConfig();
    // The reset must have removed the mode from memory, otherwise the load that follows would
    // prove nothing about the file.
    EXPECT_EQ(settingText("gameMode"), std::nullopt);
    storage::loadSettings();
    EXPECT_EQ(gameConfig().settings, expected);
}

TEST_F(StorageManagerTest, SaveHighscoreWritesOnlyAStrictlyBetterScore) {
    const std::string noScore = "which is not a whole number from 0 to 2147483647";
    // One row is a file state, a score to save and the outcome. The member damaged comes last and
    // has a default, so rows with a healthy file can leave it out.
    struct Case {
        const char* what;
        std::optional<std::string> stored; // file text before; nothing: no file
        int score;
        std::optional<int> written; // nothing: nothing written, the file is as it was
        std::vector<std::string> lines;
        std::string damaged{}; // what the record store says of a damaged file, on a line of its own
    };
    // A missing file, a missing member and a damaged value count as 0, so a score of 0 does not
    // beat them and writes nothing. In the long value, 40 characters are shown, the opening quote
    // and 39 x, before the dots. The oversized text has 17 + 5000 + 1 = 5018 bytes and a trailing
    // comma that is not valid JSON; it is reported for its size, so size is judged before the
    // content is parsed.
    const std::vector<Case> cases = {
        {"no file, zero", std::nullopt, 0, std::nullopt, {}},
        {"no file, first score", std::nullopt, 5, 5, {}},
        {"equal", R"({"highscore": 120})", 120, std::nullopt, {"Get saved highscore: 120"}},
        {"lower", R"({"highscore": 120})", 119, std::nullopt, {"Get saved highscore: 120"}},
        {"one better", R"({"highscore": 120})", 121, 121, {"Get saved highscore: 120"}},
        {"written as a decimal", R"({"highscore": 120.0})", 120, std::nullopt, {"Get saved highscore: 120"}},
        {"no member, zero", "{}", 0, std::nullopt, {}},
        {"no member", R"({"best": 900})", 3, 3, {}},
        // A value that is no best score is a damaged file, kept aside when a score replaces it.
        {"text member", R"({"highscore": "900"})", 10, 10, {}, R"(holds "highscore": "900", )" + noScore},
        {"fraction", R"({"highscore": 12.5})", 7, 7, {}, R"(holds "highscore": 12.5, )" + noScore},
        {"flag", R"({"highscore": true})", 1, 1, {}, R"(holds "highscore": true, )" + noScore},
        {"out of range", R"({"highscore": 1e300})", 2, 2, {}, R"(holds "highscore": 1e+300, )" + noScore},
        {"below zero, zero",
         R"({"highscore": -5})",
         0,
         std::nullopt,
         {},
         R"(holds "highscore": -5, )" + noScore},
        {"below zero", R"({"highscore": -5})", 3, 3, {}, R"(holds "highscore": -5, )" + noScore},
        {"long value cut short",
         R"({"highscore": ")" + std::string(100, 'x') + R"("})",
         3,
         3,
         {},
         R"(holds "highscore": ")" + std::string(39, 'x') + "..., " + noScore},
        {"larger than a best score",
         R"({"highscore": 50,)" + std::string(5000, ' ') + "}",
         3,
         3,
         {},
         "is larger than 4096 bytes"},
        {"truncated", R"({"highscore": 9)", 4, 4, {}, "is not valid JSON at line 1, column 16"},
        {"a list", "[120]", 4, 4, {}, "is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearConsole();
        std::filesystem::remove(file(storage::highscoreFileName));
        // A copy left by an earlier row would otherwise be found in a row that expects none.
        std::filesystem::remove(file(std::string(storage::highscoreFileName) + ".bad"));
        if (c.stored) writeText(storage::highscoreFileName, *c.stored);

        storage::saveHighscore(c.score);

        if (c.written) {
            // The whole record is compared, so other members of the old file must be gone: after
            // {"best": 900} and a score of 3 the file holds just the highscore.
            EXPECT_EQ(readRecord(storage::highscoreFileName), (engine::Record{{"highscore", *c.written}}));
            const std::optional<std::string> keptAside =
                readText(std::string(storage::highscoreFileName) + ".bad");
            // Replacing a healthy record leaves no copy behind; a damaged one must be found there
            // letter for letter.
            EXPECT_EQ(keptAside, c.damaged.empty() ? std::nullopt : c.stored);
        } else {
            // Covers the rows without a file too: both sides are then nullopt, so a file created
            // for nothing would fail.
            EXPECT_EQ(readText(storage::highscoreFileName), c.stored);
        }
        std::vector<std::string> lines = c.lines;
        // The report about the damage is printed while the old score is read, hence before any
        // other line.
        if (!c.damaged.empty())
            lines.insert(lines.begin(), brokenRecordLine(storage::highscoreFileName, c.damaged));
        EXPECT_EQ(consoleLines(), lines);
    }
}

TEST_F(StorageManagerTest, GetHighscoreReadsTheFileAnewEachTime) {
    storage::saveHighscore(40);
    EXPECT_EQ(storage::getHighscore(), 40);

    // The file is changed behind the back of the storage code. An answer of 40 would mean that the
    // score had been remembered from the save.
    writeText(storage::highscoreFileName, R"({"highscore": 75})");
    EXPECT_EQ(storage::getHighscore(), 75);
    EXPECT_EQ(consoleLines(),
              (std::vector<std::string>{"Get saved highscore: 40", "Get saved highscore: 75"}));
}

// Well under a second in a plain build: no more than the library's own parse of the file, taken as the
// floor in the same child, so that a slower (sanitizer) build is held to the same measure.
TEST_F(StorageManagerTest, LargeStoredFilesReadInAboutTheTimeOfOneParse) {
    struct Case {
        const char* what;
        std::string_view name;
        std::string text;
        std::function<void()> read;
        std::vector<std::string> lines;
    };
    // The two files take different ways to their refusal. The settings are rejected for being a
    // list, which takes a look at the content, while the best score is turned down for its size.
    const std::vector<Case> cases = {
        {"settings: 100 000 small objects",
         storage::settingsFileName,
         testing_support::jsonList(100000, R"({"soundOn":true,"n":123456})"),
         [] { storage::loadSettings(); },
         {brokenRecordLine(storage::settingsFileName, "is not a JSON object"), noStoredData}},
        {"best score: 1.5 million empty objects",
         storage::highscoreFileName,
         testing_support::jsonList(1500000, "{}"),
         [] { EXPECT_EQ(storage::getHighscore(), 0); },
         {brokenRecordLine(storage::highscoreFileName, "is larger than 4096 bytes")}},
    };
    using Clock = std::chrono::steady_clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(c.name, c.text);
        // In a child with a minute to spare: these once took seconds and minutes.
        const testing_support::ChildOutcome outcome = testing_support::runInChild(
            [&] {
                const auto start = Clock::now();
                const engine::Record parsed = engine::Record::parse(c.text);
                const auto read = Clock::now();
                c.read();
                const auto end = Clock::now();
                // The figures start on a line of their own and end without a newline. The parent
                // looks for the last newline in the output, so a newline after them would leave it
                // with nothing to read.
                std::printf("\n%f %f", std::chrono::duration<double>(read - start).count(),
                            std::chrono::duration<double>(end - read).count());
                // The exit code confirms that the measured parse really produced the list.
                return parsed.is_array() ? 0 : 1;
            },
            60);
        // A child that failed or ran out of time ends the test here, before its output is searched
        // for figures.
        ASSERT_TRUE(outcome.exitedWith(0)) << outcome.describe();
        double parseSeconds = 0, readSeconds = 0;
        const std::size_t figures = outcome.output.rfind('\n');
        ASSERT_NE(figures, std::string::npos) << outcome.output;
        ASSERT_EQ(std::sscanf(outcome.output.c_str() + figures, "%lf %lf", &parseSeconds, &readSeconds), 2);
        // The bound grows with the speed of the build: a parse of 0.4 s allows 2 * 0.4 + 0.05 =
        // 0.85 s. The fixed part keeps very short times from failing on mere timer noise.
        EXPECT_LT(readSeconds, 2 * parseSeconds + 0.05)
            << "one parse of the file took " << parseSeconds << " s";

        clearConsole();
        // Lines printed in the child stay in that process, so the read is repeated here to check
        // what it reports.
        c.read();
        EXPECT_EQ(consoleLines(), c.lines);
    }
}
