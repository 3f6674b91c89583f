#pragma once

#include "engine/record.hpp"

#include <optional>
#include <string>

// The one game configuration record every module reads: the app's identity and outside-service
// settings, the spawn types, the life limits, the frenzy flag, the player's settings and the debug
// switches. Built on first use; every later call gives the same instance.
struct StoreIds {
    std::string appStoreId;
    std::string androidPackageName;
};

struct AppodealKeys {
    std::string appodeal; // the Android key
    std::string ios;
};

struct SpawnTypes {
    std::string basic = "basic";
    std::string rescan = "rescan";
    std::string barcode = "barcode";
    std::string bomb = "bomb";
};

// Fixed for a build; these are the release values.
struct DebugSettings {
    bool debugTextVisible = false;
    std::optional<std::string> testLanguage;
    bool scannerActive = true;
    std::optional<std::string> testBonusMode;
    bool fasterBonusBoxSpawn = false;
    bool spawnNoItems = false;
    bool spawnOnlyBombs = false;
    bool spawnOnlyBarcodes = false;
    bool spawnOnlyRescanItems = false;
    bool spawnOnlyNormalItems = false;
    bool endlessMode = false;
    bool isiPad = false;
};

struct GameConfig {
    std::string versionNumber;
    std::string appName = "Quillbery";
    std::string policyUrl;
    std::string contactMail;
    StoreIds storeId;
    std::string googleAnalyticsKey;
    AppodealKeys appodeal;
    std::string leaderboardId;
    SpawnTypes spawnTypes;
    int maxLifesEndlessMode = 3;
    int maxLifesLevelMode = 1;
    std::optional<bool> isFrenzyActive = false;
    // The player's settings, stored whole as JSON and replaced whole on loading, so a member may be
    // unset and members the game does not use stay. Read it through the accessors below at each use.
    engine::Record settings;
    DebugSettings debugSettings;
    // Deployment settings that are not fields of their own: the games service's achievement ids by
    // name, in the order the deployment file lists them.
    engine::Record achievementIds;
};

// The default settings record, fields in their order.
engine::Record defaultSettings();

// The shared record. Built on first use from the deployment settings ("deployment.json" of the
// resource folder) and the app's version string.
GameConfig& gameConfig();
// Drops the shared record, so the next gameConfig() builds it anew (tests).
void resetGameConfig();

// A settings member as a flag: nothing when it is unset or not a boolean.
std::optional<bool> settingFlag(const char* key);
// A settings member as a text: nothing when unset or not a text.
std::optional<std::string> settingText(const char* key);
