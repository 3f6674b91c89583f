#pragma once

#include "engine/record.hpp"

#include <optional>
#include <string_view>

// The player's settings and the arcade best score, kept between runs as two JSON files of the record
// store. The settings record itself lives in gameConfig().settings; this module keeps no state.
namespace storage {

inline constexpr std::string_view settingsFileName = "quillberySettings.json";
inline constexpr std::string_view highscoreFileName = "quillberyHighscore.json";

// Replaces gameConfig().settings whole by the stored record: nothing is merged with the defaults, so a
// member missing from the file stays unset and members the game does not use stay. Without a stored
// record the settings in memory are kept.
void loadSettings();
// The stored settings record, or nothing (printing "No stored data --> Return default values") when
// there is no readable settings file or one whose settings are not of their kind (a flag that is not
// true or false, a gameMode other than "arcade" or "level", a defaultMasterVolume that is no number):
// the record store names such a file and keeps it as NAME.bad at the next save.
std::optional<engine::Record> loadStoredSettings();

// Prints "saveSettings: " and the pretty-printed settings, then writes the whole record to the settings
// file. The record store's report is ignored: a failed write leaves the settings in memory in force.
void saveSettings();

// Each sets its one field of the settings record in memory, then saveSettings(), so every other field
// (gameMode set by mode selection included) is written with it.
void saveFirstTimeUseTutorial(bool enabled);
void saveGpgsLogin(bool loggedIn);
void saveGoogleAnalyticsEnabled(bool enabled);
void saveSoundOn(bool on);
void saveMusicOn(bool on);
void saveDefaultMasterVolume(double volume);

// The stored best score, read anew at each call, printing "Get saved highscore: " and the value; 0
// without printing when there is no file or it has no `highscore`. A file that is no best-score record
// (a `highscore` that is not a whole number from 0, a file over 4 KiB) gives 0 as a damaged one does:
// the record store names it and keeps it as NAME.bad at the next save.
int getHighscore();
// Writes `score` as the best score only when it is strictly greater than getHighscore().
void saveHighscore(int score);

} // namespace storage
