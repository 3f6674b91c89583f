#include "scene/storage-manager.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/pretty-print.hpp"
#include "engine/record-store.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace storage {

namespace {

void saveSetting(const char* field, engine::Record value) {
    gameConfig().settings[field] = std::move(value);
    saveSettings();
}

constexpr std::int64_t highestScore = std::numeric_limits<int>::max();

// The settings the game reads must be of their kind when present; members it does not use may hold
// anything.
std::string settingsProblem(const engine::Record& settings) {
    for (const char* flag :
         {"gpgsLogin", "firstTimeUseTutorial", "enableGoogleAnalytics", "soundOn", "musicOn"}) {
        const auto member = settings.find(flag);
        if (member != settings.end() && !member->is_boolean())
            return engine::wrongMember(flag, *member, "true or false");
    }
    if (const auto volume = settings.find("defaultMasterVolume");
        volume != settings.end() && !volume->is_number())
        return engine::wrongMember("defaultMasterVolume", *volume, "a number");
    if (const auto mode = settings.find("gameMode");
        mode != settings.end() && *mode != "arcade" && *mode != "level")
        return engine::wrongMember("gameMode", *mode, "\"arcade\" or \"level\"");
    return {};
}

const engine::RecordShape settingsShape{.problem = settingsProblem};

// No game scores below 0. A best-score record is one short member: a file larger than this is none of
// ours, and refusing it by its size spares every play screen that is built a parse of it.
const engine::RecordShape highscoreShape{
    .maximumBytes = 4096, .problem = [](const engine::Record& stored) -> std::string {
        const auto member = stored.find("highscore");
        if (member == stored.end() || engine::wholeNumber(*member, 0, highestScore)) return {};
        return engine::wrongMember("highscore", *member,
                                   "a whole number from 0 to " + std::to_string(highestScore));
    }};

} // namespace

std::optional<engine::Record> loadStoredSettings() {
    std::optional<engine::Record> stored = engine::recordStore().read(settingsFileName, settingsShape);
    if (!stored) engine::print("No stored data --> Return default values");
    return stored;
}

void loadSettings() {
    if (std::optional<engine::Record> stored = loadStoredSettings())
        gameConfig().settings = std::move(*stored);
}

void saveSettings() {
    const engine::Record& settings = gameConfig().settings;
    engine::print("saveSettings: ", engine::prettyPrint(settings));
    engine::recordStore().write(settingsFileName, settings, settingsShape);
}

void saveFirstTimeUseTutorial(bool enabled) {
    saveSetting("firstTimeUseTutorial", enabled);
}
void saveGpgsLogin(bool loggedIn) {
    saveSetting("gpgsLogin", loggedIn);
}
void saveGoogleAnalyticsEnabled(bool enabled) {
    saveSetting("enableGoogleAnalytics", enabled);
}
void saveSoundOn(bool on) {
    saveSetting("soundOn", on);
}
void saveMusicOn(bool on) {
    saveSetting("musicOn", on);
}

void saveDefaultMasterVolume(double volume) {
    // A whole volume is stored as a whole number, as the default 1 is.
    if (std::isfinite(volume) && volume == std::trunc(volume) && std::fabs(volume) < 0x1p53)
        saveSetting("defaultMasterVolume", static_cast<long long>(volume));
    else
        saveSetting("defaultMasterVolume", volume);
}

int getHighscore() {
    const std::optional<engine::Record> stored =
        engine::recordStore().read(highscoreFileName, highscoreShape);
    if (!stored) return 0;
    const auto member = stored->find("highscore");
    if (member == stored->end()) return 0;
    const auto highscore = static_cast<int>(*engine::wholeNumber(*member, 0, highestScore));
    engine::print("Get saved highscore: ", highscore);
    return highscore;
}

void saveHighscore(int score) {
    if (getHighscore() < score)
        engine::recordStore().write(highscoreFileName, engine::Record{{"highscore", score}}, highscoreShape);
}

} // namespace storage
