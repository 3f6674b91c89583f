#include "scene/storage-manager.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/pretty-print.hpp"
#include "support/game-test.hpp"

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
    void writeText(std::string_view name, const std::string& text) const {
        std::ofstream(file(name)) << text;
    }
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
        return text ? engine::Record::parse(*text, nullptr, false)
                    : engine::Record(engine::Record::value_t::discarded);
    }
    engine::Record storedSettings() const { return readRecord(storage::settingsFileName); }
    // What the record store prints on reading a damaged file.
    std::string brokenRecordLine(std::string_view name, const std::string& problem) const {
        return engine::concat("Stored record ", file(name).string(), " ", problem, " --> Moved aside to ", name,
                              ".bad at the next save");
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

TEST_F(StorageManagerTest, UnreadableSettingsFileCountsAsNoFile) {
    const std::vector<std::pair<std::string, std::string>> contents = {
        {"", "is empty"},
        {R"({"soundOn": fal)", "is not valid JSON at line 1, column 16"},
        {"not json at all", "is not valid JSON at line 1, column 2"},
        {R"([{"soundOn": false}])", "is not a JSON object"},
        {"42", "is not a JSON object"},
        {R"("soundOn")", "is not a JSON object"},
        {"null", "is not a JSON object"},
    };
    for (const auto& [content, problem] : contents) {
        SCOPED_TRACE(content);
        resetGameConfig();
        clearConsole();
        gameConfig().settings["soundOn"] = false; // the settings in memory stay as they are
        writeText(storage::settingsFileName, content);

        storage::loadSettings();

        EXPECT_EQ(consoleLines(), (std::vector<std::string>{brokenRecordLine(storage::settingsFileName, problem),
                                                            noStoredData}));
        EXPECT_EQ(settingFlag("soundOn"), false);
        EXPECT_EQ(settingFlag("musicOn"), true);
    }
}

TEST_F(StorageManagerTest, EachSaverSetsItsFieldAndWritesTheWholeRecord) {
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
        std::filesystem::remove(file(storage::settingsFileName));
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
    EXPECT_FALSE(std::filesystem::exists(file(storage::settingsFileName)));

    storage::saveSoundOn(false);
    EXPECT_EQ(storedSettings().value("gameMode", ""), "arcade");
    storage::saveSoundOn(true);

    // Toggling twice wrote twice, each time the whole record.
    int saves = 0;
    for (const std::string& line : consoleLines())
        if (line.rfind("saveSettings: ", 0) == 0) ++saves;
    EXPECT_EQ(saves, 2);
    engine::Record expected = defaultSettings();
    expected["gameMode"] = "arcade";
    EXPECT_EQ(storedSettings(), expected);

    // The next start loads it back with the rest.
    resetGameConfig();
    EXPECT_EQ(settingText("gameMode"), std::nullopt);
    storage::loadSettings();
    EXPECT_EQ(gameConfig().settings, expected);
}

TEST_F(StorageManagerTest, SaveHighscoreWritesOnlyAStrictlyBetterScore) {
    struct Case {
        const char* what;
        std::optional<std::string> stored; // file text before; nothing: no file
        int score;
        std::optional<int> written; // nothing: nothing written, the file is as it was
        std::vector<std::string> lines;
        std::string damaged{}; // what the record store says of a damaged file, on a line of its own
    };
    const std::vector<Case> cases = {
        {"no file, zero", std::nullopt, 0, std::nullopt, {}},
        {"no file, first score", std::nullopt, 5, 5, {}},
        {"equal", R"({"highscore": 120})", 120, std::nullopt, {"Get saved highscore: 120"}},
        {"lower", R"({"highscore": 120})", 119, std::nullopt, {"Get saved highscore: 120"}},
        {"one better", R"({"highscore": 120})", 121, 121, {"Get saved highscore: 120"}},
        {"written as a decimal", R"({"highscore": 120.0})", 120, std::nullopt, {"Get saved highscore: 120"}},
        {"no member, zero", "{}", 0, std::nullopt, {}},
        {"no member", R"({"best": 900})", 3, 3, {}},
        {"text member", R"({"highscore": "900"})", 10, 10, {}},
        {"fraction", R"({"highscore": 12.5})", 7, 7, {}},
        {"flag", R"({"highscore": true})", 1, 1, {}},
        {"out of range", R"({"highscore": 1e300})", 2, 2, {}},
        {"below zero, zero", R"({"highscore": -5})", 0, std::nullopt, {}},
        {"below zero", R"({"highscore": -5})", 3, 3, {}},
        {"truncated", R"({"highscore": 9)", 4, 4, {}, "is not valid JSON at line 1, column 16"},
        {"a list", "[120]", 4, 4, {}, "is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearConsole();
        std::filesystem::remove(file(storage::highscoreFileName));
        if (c.stored) writeText(storage::highscoreFileName, *c.stored);

        storage::saveHighscore(c.score);

        if (c.written) {
            EXPECT_EQ(readRecord(storage::highscoreFileName), (engine::Record{{"highscore", *c.written}}));
        } else {
            EXPECT_EQ(readText(storage::highscoreFileName), c.stored);
        }
        std::vector<std::string> lines = c.lines;
        if (!c.damaged.empty()) lines.insert(lines.begin(), brokenRecordLine(storage::highscoreFileName, c.damaged));
        EXPECT_EQ(consoleLines(), lines);
    }
}

TEST_F(StorageManagerTest, GetHighscoreReadsTheFileAnewEachTime) {
    storage::saveHighscore(40);
    EXPECT_EQ(storage::getHighscore(), 40);

    writeText(storage::highscoreFileName, R"({"highscore": 75})");
    EXPECT_EQ(storage::getHighscore(), 75);
    EXPECT_EQ(consoleLines(),
              (std::vector<std::string>{"Get saved highscore: 40", "Get saved highscore: 75"}));
}
