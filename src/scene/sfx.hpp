#pragma once

#include "engine/audio.hpp"

#include <optional>
#include <string_view>

// The game's sounds and music and the only way its code plays, pauses, resumes and stops them.
//
// Channel plan: channel 1 carries the background music, channel 2 the bonus music, channel 3 the bomb
// fuse. These three are reserved: they are handed out only to a play that asks for them by number.
// Every other play gets a free channel from 4 to 32. The channel a play gives back is the caller's
// handle for pausing, resuming and stopping what it started; a refused play gives none, and pausing,
// resuming or stopping with no channel leaves every channel untouched.
//
// Gates: playMusic and resumeMusic are refused only while the setting `musicOn` is exactly false,
// playSound and resumeSound only while `soundOn` is; an unset setting plays. Both are read anew at
// each call. Pausing and stopping ignore the settings.
namespace sfx {

// Every sound and music track of the game, loaded once, on first use, for the rest of the run. The two
// music tracks are streams; every other entry is a sound decoded whole.
struct SoundTable {
    engine::AudioHandle backgroundMusic; // menu and play screen, channel 1, looping
    engine::AudioHandle bonusMusic;      // play screen while the bonus carousel runs, channel 2
    engine::AudioHandle missedSound;
    engine::AudioHandle gameOverSound;
    engine::AudioHandle fanfareSound;
    engine::AudioHandle carouselNegativeSound;
    engine::AudioHandle successSound;
    engine::AudioHandle scanSound;
    engine::AudioHandle rescanSound;
    engine::AudioHandle bombFuseSound; // each bomb, channel 3
    engine::AudioHandle bombExplosionSound;
    engine::AudioHandle buttonPressedSound;
    engine::AudioHandle playButtonSound;
    engine::AudioHandle wrongBarcodeSound;
    engine::AudioHandle cashDrawerSound;
    engine::AudioHandle levelCompleteSound;
};

struct PlayOptions {
    int channel = 0; // 1..32 asks for that channel; 0 lets the platform pick a free one from 4 to 32
    int loops = 0;   // passes after the first; -1 loops endlessly
};

// The extension appended to every file of the sound table, by the platform the device reports.
std::string_view fileExtension();

// Loads the table from the resource folder at the first call. A file that does not load leaves its
// entry empty; playing an empty entry gives no channel.
const SoundTable& soundTable();
// Drops the table, so that the next soundTable() loads it anew (tests).
void resetSoundTable();

// Sets the channels up: maximum volume 1 on all, channels 1 to 3 reserved, volume 0.1 on channels 1,
// 2 and 4 to 32 and 0.9 on channel 3, and the ambient mix, in which other apps' audio plays on. May run
// any number of times; each run sets everything anew. Loads the table when it is not loaded yet.
void init();

// The channel used, or nothing when the gate is closed (after printing "Tried to play music but is
// disabled in settings") or the platform plays nothing.
std::optional<int> playMusic(const engine::AudioHandle& stream, const PlayOptions& options = {});
// With the gate open, resumes the channel only when it is paused; otherwise prints "Tried to resume
// music but is disabled in settings".
void resumeMusic(std::optional<int> channel);
void pauseMusic(std::optional<int> channel);
void stopMusic(std::optional<int> channel);

// As playMusic, behind the sound gate ("Tried to play sound but is disabled in settings").
std::optional<int> playSound(const engine::AudioHandle& sound, const PlayOptions& options = {});
// As resumeMusic, behind the sound gate ("Tried to resume sound but is disabled in settings").
void resumeSound(std::optional<int> channel);
void pauseSound(std::optional<int> channel);
void stopSound(std::optional<int> channel);

// Playing or paused; false with no channel.
bool isChannelActive(std::optional<int> channel);
bool isChannelPlaying(std::optional<int> channel);

// Stops every channel, then releases every entry of the table; the entries stay empty for the rest of
// the run.
void stop();

} // namespace sfx
