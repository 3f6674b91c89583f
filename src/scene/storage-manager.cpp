#include "scene/storage-manager.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/pretty-print.hpp"
#include "engine/record-store.hpp"

#include <cmath>
#include <limits>

namespace storage {

namespace {

void saveSetting(const char* field, engine::Record value) {
    gameConfig().settings[field] = std::move(value);
    saveSettings();
}

// A whole number within the range of int held as JSON, whether written as 120 or 120.0; nothing for
// anything else (texts, flags, fractions, numbers out of range).
std::optional<int> wholeNumber(const engine::Record& value) {
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

std::optional<engine::Record> loadStoredSettings() {
    std::optional<engine::Record> stored = engine::recordStore().read(settingsFileName);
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
    engine::recordStore().write(settingsFileName, settings);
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
    const std::optional<engine::Record> stored = engine::recordStore().read(highscoreFileName);
    if (!stored) return 0;
    const auto member = stored->find("highscore");
    if (member == stored->end()) return 0;
    // No game scores below 0: such a value is not a best score.
    const std::optional<int> highscore = wholeNumber(*member);
    if (!highscore || *highscore < 0) return 0;
    engine::print("Get saved highscore: ", *highscore);
    return *highscore;
}

void saveHighscore(int score) {
    if (getHighscore() < score)
        engine::recordStore().write(highscoreFileName, engine::Record{{"highscore", score}});
}

} // namespace storage
