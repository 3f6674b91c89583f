#pragma once

#include <string>

// The game's one way to the analytics service. Every operation first reads the `enableGoogleAnalytics`
// setting anew: only an explicit true lets the call through; false or unset prints the operation's
// failure line instead and reaches nothing. Nothing is handed back to the caller.
namespace analytics {

// Prints "Init Google Analytics" and starts the service with the app name and tracking key of the game
// configuration. The start-up calls it once, after the stored settings are loaded.
void init();

// category: "userAction" (a press on a screen button or checkbox) or "gameAction" (a result of play).
void logEvent(const std::string& category, const std::string& action, const std::string& label);

// Sent by each screen once it has been shown, every time it is shown.
void logScreenName(const std::string& name);

} // namespace analytics
