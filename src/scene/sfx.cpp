/*
 * Passes the game's audio calls on to the engine behind two checks: starting and resuming first
 * ask a setting, and pausing, resuming, stopping and querying first make sure that the number
 * names a single channel. The only state held here is one table of audio handles, loaded at first
 * use and emptied by stop(). init() belongs before the first play, since it reserves the channels
 * and sets their volumes.
 */
#include "scene/sfx.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/runtime.hpp"
#include "engine/utility-kit.hpp"

#include <array>
#include <memory>
#include <string>

namespace sfx {

namespace {

constexpr int reservedChannelCount = 3;
constexpr float maxVolume = 1;
constexpr float musicVolume = 0.1f; // channels 1 and 2
constexpr float fuseVolume = 0.9f;  // channel 3
constexpr float soundVolume = 0.1f; // channels 4 to 32

// The member pointer ties a file to the SoundTable field that receives it, so load() can fill the
// whole table in one loop.
struct Entry {
    engine::AudioHandle SoundTable::*handle;
    const char* file; // below the resource folder, without the extension
    bool stream;
};

// A new sound needs a field in SoundTable, a row here and a larger array size. Too many rows do
// not compile, but a size beyond the rows does, and leaves rows with a null member pointer that
// load() would follow.
constexpr std::array<Entry, 16> entries{{
    {&SoundTable::backgroundMusic, "scene/game/sounds/Busy Day At The Market-LOOP", true},
    {&SoundTable::bonusMusic, "scene/game/sounds/bonusMusic", true},
    {&SoundTable::missedSound, "scene/game/sounds/negativebeep", false},
    {&SoundTable::gameOverSound, "scene/game/sounds/gameOver", false},
    {&SoundTable::fanfareSound, "scene/game/sounds/fanfare", false},
    {&SoundTable::carouselNegativeSound, "scene/game/sounds/carouselNegativeBeep", false},
    {&SoundTable::successSound, "scene/game/sounds/cash_register", false},
    {&SoundTable::scanSound, "scene/game/sounds/scanner_beep", false},
    {&SoundTable::rescanSound, "scene/game/sounds/scanner_rescan", false},
    {&SoundTable::bombFuseSound, "scene/game/sounds/bomb_fuse", false},
    {&SoundTable::bombExplosionSound, "scene/game/sounds/bomb_explosion", false},
    {&SoundTable::buttonPressedSound, "scene/game/sounds/button_pressed", false},
    {&SoundTable::playButtonSound, "scene/game/sounds/playButtonSound", false},
    {&SoundTable::wrongBarcodeSound, "scene/game/sounds/failure-wrong-action", false},
    {&SoundTable::cashDrawerSound, "scene/credits/sounds/cash-drawer-and-receipt", false},
    {&SoundTable::levelCompleteSound, "scene/game/sounds/level_complete", false},
}};

// Null means not loaded yet; a table with empty entries is what stop() leaves. Being local to the
// function, the pointer is ready whenever it is first asked for.
std::unique_ptr<SoundTable>& table() {
    static std::unique_ptr<SoundTable> loaded;
    return loaded;
}

std::unique_ptr<SoundTable> load() {
    auto loaded = std::make_unique<SoundTable>();
    const std::filesystem::path& folder = engine::runtime().options().resourceDir;
    const std::string_view extension = fileExtension();
    engine::Audio& audio = engine::audio();
    for (const Entry& entry : entries) {
        // The scanSound row, for example, gives "scene/game/sounds/scanner_beep.ogg" below the
        // resource folder.
        const std::filesystem::path path = folder / (std::string(entry.file) + std::string(extension));
        (*loaded).*entry.handle = entry.stream ? audio.loadStream(path) : audio.loadSound(path);
    }
    return loaded;
}

// A gate is closed only by an explicit false; unset, or anything but a flag, leaves it open.
bool gateOpen(const char* setting) {
    const std::optional<bool> flag = settingFlag(setting);
    return !flag || *flag;
}

// Only the numbers a play gives back name a channel. The platform reads 0 as "every channel", which
// no caller of this service may mean.
bool namesChannel(std::optional<int> channel) {
    // The test for a value comes first because reading an empty optional is undefined. 1 and 32
    // pass; 0 and 33 do not.
    return channel && *channel >= 1 && *channel <= engine::Audio::channelCount;
}

// The requested channel is not put through namesChannel(): here 0 is a valid wish, for a free
// channel.
std::optional<int> play(const engine::AudioHandle& handle, const PlayOptions& options) {
    return engine::audio().play(handle, {.channel = options.channel, .loops = options.loops});
}

void resumePaused(std::optional<int> channel) {
    if (!namesChannel(channel)) return;
    engine::Audio& audio = engine::audio();
    // Active but not playing means paused. A channel that has finished or was stopped is not
    // active and is left alone.
    if (audio.isChannelActive(*channel) && !audio.isChannelPlaying(*channel)) audio.resume(*channel);
}

void pause(std::optional<int> channel) {
    if (namesChannel(channel)) engine::audio().pause(*channel);
}

void stopChannel(std::optional<int> channel) {
    if (namesChannel(channel)) engine::audio().stop(*channel);
}

} // namespace

std::string_view fileExtension() {
    if (engine::isAndroid()) return ".ogg";
    // Elsewhere the files would be ".m4a"; our desktop audio decodes no ".m4a", so we choose ".ogg".
    return ".ogg";
}

// The reference stays good until resetSoundTable(): stop() empties the table in place.
const SoundTable& soundTable() {
    auto& loaded = table();
    if (!loaded) loaded = load();
    return *loaded;
}

void resetSoundTable() {
    table().reset();
}

void init() {
    engine::Audio& audio = engine::audio();
    // Here 0 is meant as every channel.
    audio.setMaxVolume(0, maxVolume);
    audio.reserveChannels(reservedChannelCount);
    audio.setVolume(1, musicVolume);
    audio.setVolume(2, musicVolume);
    audio.setVolume(3, fuseVolume);
    // Covers channels 4 to 32, those a play without a number can get.
    for (int channel = reservedChannelCount + 1; channel <= engine::Audio::channelCount; ++channel)
        audio.setVolume(channel, soundVolume);
    audio.setAmbientMix();
    // Called only to load the files now, so that the first sound does not wait for them.
    soundTable();
}

// The setting is checked only at the start: switching it off later does not silence music that
// already runs.
std::optional<int> playMusic(const engine::AudioHandle& stream, const PlayOptions& options) {
    if (!gateOpen("musicOn")) {
        engine::print("Tried to play music but is disabled in settings");
        return std::nullopt;
    }
    return play(stream, options);
}

void resumeMusic(std::optional<int> channel) {
    if (!gateOpen("musicOn")) {
        engine::print("Tried to resume music but is disabled in settings");
        return;
    }
    resumePaused(channel);
}

// Has no gate on purpose: with one, music still running could not be paused once `musicOn` is
// false.
void pauseMusic(std::optional<int> channel) {
    pause(channel);
}

void stopMusic(std::optional<int> channel) {
    stopChannel(channel);
}

std::optional<int> playSound(const engine::AudioHandle& sound, const PlayOptions& options) {
    if (!gateOpen("soundOn")) {
        engine::print("Tried to play sound but is disabled in settings");
        return std::nullopt;
    }
    return play(sound, options);
}

void resumeSound(std::optional<int> channel) {
    if (!gateOpen("soundOn")) {
        engine::print("Tried to resume sound but is disabled in settings");
        return;
    }
    resumePaused(channel);
}

void pauseSound(std::optional<int> channel) {
    pause(channel);
}

void stopSound(std::optional<int> channel) {
    stopChannel(channel);
}

// The check comes first so that 0 never reaches the engine, which would answer for all channels
// together.
bool isChannelActive(std::optional<int> channel) {
    return namesChannel(channel) && engine::audio().isChannelActive(*channel);
}

bool isChannelPlaying(std::optional<int> channel) {
    return namesChannel(channel) && engine::audio().isChannelPlaying(*channel);
}

void stop() {
    // Playback ends before the handles are released, so no channel is still using one.
    engine::audio().stopAll();
    auto& loaded = table();
    // Either way a table exists afterwards, so a later soundTable() finds it and loads nothing;
    // plays then get empty handles and return no channel.
    if (loaded)
        *loaded = SoundTable{};
    else
        loaded = std::make_unique<SoundTable>();
}

} // namespace sfx
