#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

namespace detail {
struct AudioSource;
}

// A loaded sound or music stream. Copies share one source, which lives while any copy or a channel
// playing it does; dropping every copy releases it. An empty handle stands for a file that did not load.
class AudioHandle {
public:
    AudioHandle() = default;
    // False for a file that cannot be read. The file is read and measured when first asked about here or
    // played, not when it is loaded.
    bool valid() const;
    explicit operator bool() const { return valid(); }
    bool isStream() const;
    // Length of one pass, in milliseconds; 0 for an empty handle.
    double durationMs() const;

private:
    friend class Audio;
    explicit AudioHandle(std::shared_ptr<detail::AudioSource> source) : m_source(std::move(source)) {}
    std::shared_ptr<detail::AudioSource> m_source;
};

struct PlayOptions {
    int channel = 0; // 1..32; 0 picks the lowest free channel above the reserved ones
    int loops = 0;   // passes after the first: 0 plays once, n plays n + 1 times, -1 loops endlessly
    // Called from update() once the channel has ended: completed is true when it played to its end,
    // false when it was stopped.
    std::function<void(int channel, bool completed)> onComplete = nullptr;
};

// 32 numbered channels (1..32), each playing one sound or stream at a time.
//
// With a device, an SDL audio device (float stereo) plays the channels through the engine's own mixer;
// streams are decoded on a feeder thread into ring buffers that the mixer reads. Headless, or when no
// device opens, no sample is decoded or played, but the channels go through the same states on the
// virtual clock: a play counts from the time of the last update(), and its channel frees at the first
// update() at which its length (times its passes) has played; paused time does not count.
//
// Channel 0 in pause, resume, rewind and stop means every channel. Every call is made from the main
// thread.
class Audio {
public:
    static constexpr int channelCount = 32;

    explicit Audio(bool headless);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // True when an audio device plays the channels.
    bool hasDevice() const;
    // Holds the device's output (the app is suspended) or lets it go on; the channels keep their
    // states, and with the virtual clock held too nothing ends meanwhile. Nothing without a device.
    void setDevicePaused(bool paused);
    // Frames per second of the device; 0 without one.
    int sampleRate() const;

    // Called by the runtime once a frame with the virtual time; frees the channels that have ended
    // and runs their onComplete callbacks.
    void update(double nowMs);

    // Ogg Vorbis or WAV, recognised by content. Nothing is read now: the file is read and measured when
    // the handle is first asked about or played; a sound is decoded whole at its first play on a
    // device, a stream while it plays. A file that cannot be read gives a handle that is not valid (and
    // plays nothing) and a line on stderr.
    AudioHandle loadSound(const std::filesystem::path& path);
    AudioHandle loadStream(const std::filesystem::path& path);

    // Starts `handle` from its beginning on the asked channel or on the lowest free unreserved channel.
    // Returns the channel, or nothing (and plays nothing) for an empty handle, a channel outside 0..32,
    // an asked channel that is active (playing or paused), no free channel, or a stream that is active
    // on a channel already (a stream plays on one channel at a time; a sound on many).
    std::optional<int> play(const AudioHandle& handle, const PlayOptions& options = {});

    // Each returns how many channels it changed. Pause keeps the position; resume goes on from it.
    int pause(int channel);
    int resume(int channel);
    // Back to the start of the first pass, keeping the channel playing or paused.
    int rewind(int channel);
    int stop(int channel);
    void stopAll() { stop(0); }

    // Active: playing or paused. False for a channel outside 1..32.
    bool isChannelActive(int channel) const;
    bool isChannelPlaying(int channel) const;
    bool isChannelPaused(int channel) const;
    // How many channels are active (playing or paused) with this sound or stream; 0 for an empty handle.
    int activeChannelsOf(const AudioHandle& handle) const;

    // Channels 1..count are handed out only when a play asks for them by number. Returns the count
    // kept (clamped to 0..32).
    int reserveChannels(int count);
    int reservedChannels() const;

    // A channel's volume, 0..1 (clamped); it changes what plays at once. Channel 0 sets every channel.
    // Reading a channel outside 1..32 gives 0.
    void setVolume(int channel, float volume);
    float volume(int channel) const;
    // The ceiling of a channel's volume, 0..1; channel 0 sets every channel. A channel plays at
    // min(volume, maxVolume) * masterVolume.
    void setMaxVolume(int channel, float volume);
    float maxVolume(int channel) const;
    void setMasterVolume(float volume);
    float masterVolume() const;

    // Lets other applications' audio play on beside ours. Desktop audio always mixes with other
    // applications, so this only records the choice.
    void setAmbientMix();
    bool isAmbientMix() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

Audio& audio();

} // namespace engine
