/*
 * Builds one shared, changeable configuration record on first use and answers typed questions
 * about its settings. gameConfig() merges the app version, the deployment file's values and
 * defaultSettings(); later calls return the same object, so a change made through the reference is
 * seen by other callers. The version and the file are read only when a runtime exists, so a first
 * call before that leaves those values empty until resetGameConfig().
 */
#include "config/game-config.hpp"

#include "engine/file.hpp"
#include "engine/runtime.hpp"

#include <memory>

namespace {

std::unique_ptr<GameConfig>& instance() {
    static std::unique_ptr<GameConfig> config;
    return config;
}

// A value of another type counts as missing: a policyUrl of 5 gives an empty string.
std::string text(const engine::Record& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads the deployment file of the resource folder; a missing or broken file leaves the values empty,
// and a broken one is named on the console.
engine::Record readDeployment() {
    if (!engine::Runtime::exists()) return engine::Record::object();
    const std::filesystem::path path = engine::runtime().options().resourceDir / "deployment.json";
    engine::RecordFile file = engine::readRecordFile(path);
    if (file.record) return std::move(*file.record);
    if (!file.missing)
        engine::reportFileProblem("Deployment file", path, file.problem, "Return default values");
    return engine::Record::object();
}

std::unique_ptr<GameConfig> build() {
    auto config = std::make_unique<GameConfig>();
    if (engine::Runtime::exists()) config->versionNumber = engine::runtime().options().appVersion;
    const engine::Record deployment = readDeployment();
    config->policyUrl = text(deployment, "policyUrl");
    config->contactMail = text(deployment, "contactMail");
    // Nested values are looked up only inside an object; with another type the ids keep their
    // empty defaults.
    if (auto it = deployment.find("storeId"); it != deployment.end() && it->is_object()) {
        config->storeId.appStoreId = text(*it, "appStoreId");
        config->storeId.androidPackageName = text(*it, "androidPackageName");
    }
    config->googleAnalyticsKey = text(deployment, "googleAnalyticsKey");
    if (auto it = deployment.find("appodeal"); it != deployment.end() && it->is_object()) {
        config->appodeal.appodeal = text(*it, "appodeal");
        config->appodeal.ios = text(*it, "ios");
    }
    config->leaderboardId = text(deployment, "leaderboardId");
    // Falls back to an empty object, so achievementIds is an object whatever the file holds.
    if (auto it = deployment.find("achievements"); it != deployment.end() && it->is_object())
        config->achievementIds = *it;
    else config->achievementIds = engine::Record::object();
    config->settings = defaultSettings();
    return config;
}

} // namespace

engine::Record defaultSettings() {
    engine::Record settings = engine::Record::object();
    settings["gpgsLogin"] = false;
    settings["firstTimeUseTutorial"] = true;
    settings["enableGoogleAnalytics"] = true;
    // A number, so settingFlag() gives nothing for it.
    settings["defaultMasterVolume"] = 1;
    settings["soundOn"] = true;
    settings["musicOn"] = true;
    return settings; // gameMode stays unset until mode selection sets it
}

GameConfig& gameConfig() {
    auto& config = instance();
    if (!config) config = build();
    return *config;
}

// References from earlier gameConfig() calls dangle after this.
void resetGameConfig() { instance().reset(); }

// Nothing and false are different answers: the caller picks the default, as the level select does
// with value_or(true) for soundOn.
std::optional<bool> settingFlag(const char* key) {
    const auto& settings = gameConfig().settings;
    // Loading replaces the record whole, so even its outer type is checked before the search.
    if (!settings.is_object()) return std::nullopt;
    auto it = settings.find(key);
    if (it == settings.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<std::string> settingText(const char* key) {
    const auto& settings = gameConfig().settings;
    if (!settings.is_object()) return std::nullopt;
    auto it = settings.find(key);
    if (it == settings.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
