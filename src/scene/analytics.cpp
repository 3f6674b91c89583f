/*
 * Puts one on/off check in front of the engine's analytics tracker and passes the arguments on
 * unchanged. Neither log call starts the tracker, so init has to run first, with the setting
 * already on.
 */
#include "scene/analytics.hpp"

#include "config/game-config.hpp"
#include "engine/analytics.hpp"
#include "engine/console.hpp"

namespace analytics {

namespace {

// Not cached, so a change of the setting counts from the next call on.
bool enabled() {
    return settingFlag("enableGoogleAnalytics").value_or(false);
}

} // namespace

void init() {
    if (!enabled()) {
        engine::print("Init failed --> Google Analytics not enabled in settings");
        return;
    }
    engine::print("Init Google Analytics");
    const GameConfig& config = gameConfig();
    engine::analyticsTracker().init(config.appName, config.googleAnalyticsKey);
}

void logEvent(const std::string& category, const std::string& action, const std::string& label) {
    if (!enabled()) {
        engine::print("logEvent failed --> Google Analytics not enabled in settings");
        return;
    }
    engine::analyticsTracker().logEvent(category, action, label);
}

void logScreenName(const std::string& name) {
    if (!enabled()) {
        engine::print("logScreenName failed --> Google Analytics not enabled in settings");
        return;
    }
    engine::analyticsTracker().logScreenName(name);
}

} // namespace analytics
