#pragma once

#include "engine/display.hpp"
#include "scene/screen-parts.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The widgets several overlays share: the wide labelled button and the music and sound switches.
//
// A switch is a pair of pictures at one place, "off" below and "on" above; exactly one is visible and
// only the visible one takes taps. A tap stores the new setting through the storage manager, plays the
// button sound and swaps the pictures; it never touches audio that is playing (the music switch hands
// that to its callback). The factory keeps the pictures of the latest music switch and of the latest
// sound switch; a switch's taps act on those, so one switch of each kind is on screen at a time.
namespace buttonFactory {

// myName of the pictures the builders make, for callers and tests that look them up.
inline constexpr const char* menuButtonImageName = "buttonImage";
inline constexpr const char* menuButtonLabelName = "buttonLabel";
inline constexpr const char* musicOnName = "musicOn";
inline constexpr const char* musicOffName = "musicOff";
inline constexpr const char* audioOnName = "audioOn";
inline constexpr const char* audioOffName = "audioOff";
inline constexpr const char* leaderboardName = "leaderboard";
inline constexpr const char* leaderboardDisabledName = "leaderboardDisabled";

inline constexpr float defaultMenuButtonWidth = 120, defaultMenuButtonHeight = 40;
// The wide button's picture and label; the rate prompt is drawn with them too.
inline constexpr const char* menuButtonImage = "scene/menu/img/button_wide.png";
inline constexpr const char* labelFont = screen::labelFont;
inline constexpr float labelFontSize = 13;
// The share of the picture its label may take (its face, less a margin); a longer label is shrunk.
inline constexpr float labelWidthShare = 0.8f, labelHeightShare = 0.7f;
inline constexpr float defaultButtonWidth = 50;

struct MenuButtonParams {
    float x = 0, y = 0; // centre of the picture and the label, in the caller's group
    // The picture's size when both are given; otherwise 120 x 40.
    std::optional<float> width, height;
    // The label; without one the button is the picture alone.
    std::optional<std::string> text;
};

// A new group without a parent holding the picture "scene/menu/img/button_wide.png" and, when a text
// is given, a one-line label over it ("kenvector_future.ttf", size 13, default colour, smaller where it
// would not fit the button's face). The caller
// inserts it into its own group and adds the tap handler. Without params: std::invalid_argument
// "No button params available".
std::shared_ptr<engine::Group> createMenuButton(const std::optional<MenuButtonParams>& params);
std::shared_ptr<engine::Group> createMenuButton(const MenuButtonParams& params);

// muted true: music was just switched off; false: it was just switched on. The setting is stored
// before the call.
using MusicCallback = std::function<void(bool muted)>;

struct MusicButtonParams {
    float posX = 0, posY = 0;               // centre, in displayGroup
    float buttonWidth = defaultButtonWidth; // side of the square pictures
    engine::Group* displayGroup = nullptr;  // required; owns the pictures
    MusicCallback callback;                 // optional
};

struct AudioButtonParams {
    float posX = 0, posY = 0;
    float buttonWidth = defaultButtonWidth;
    engine::Group* displayGroup = nullptr; // required; owns the pictures
};

using LeaderboardsButtonParams = AudioButtonParams;

// The music switch ("scene/menu/img/music_off.png" below "music_on.png"), showing "on" when `musicOn`
// is true when it is built. Switching off: prints "Toggle music off", increments "Stop that noise!"
// when signed in, plays the button sound, saveMusicOn(false), callback(true). Switching on: prints
// "Toggle music on", plays the button sound, saveMusicOn(true), callback(false). Every tap is consumed.
// Without displayGroup: std::invalid_argument "No display group available".
void createMusicButton(const MusicButtonParams& params);

// The sound switch ("audio_off.png" below "audio_on.png"), showing "on" when `soundOn` is true when
// it is built. A tap prints "Toggle sound off" or "Toggle sound on", asks for the button sound (heard
// only when switching off, since sound is still on then), then saveSoundOn with the new value. Every
// tap is consumed. Without displayGroup: as createMusicButton.
void createAudioButton(const AudioButtonParams& params);

// The leaderboard button: "button_leaderboard.png" while signed in (tap: button sound, the service's
// leaderboard, "Competitor" + 1 when signed in), else "button_leaderboard_disabled.png" (tap: button
// sound and a sign-in, after whose answer the enabled picture shows). Without displayGroup: as above.
void createLeaderboardsButton(const LeaderboardsButtonParams& params);

} // namespace buttonFactory
