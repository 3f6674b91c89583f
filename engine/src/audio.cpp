/*
 * Plays sounds and streams on a fixed set of channels, mixed in software into one SDL device, or
 * timed by a virtual clock when there is no device. play() fills a channel, the audio callback
 * adds it to the output and marks it Finished at its end, and update() frees it and runs its
 * onComplete on the calling thread. A feeder thread keeps the rings of streams topped up. Channel
 * state shared between threads is guarded by the device lock and decoding by each pipe's mutex;
 * the two are taken one after the other, not nested.
 */
#include "engine/audio.hpp"

#include "audio-source.hpp"
#include "engine/console.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <iostream>
#include <limits>
#include <thread>
#include <vector>

namespace engine {

namespace {

// One console line for a file the mixer cannot use, the first time it is found so.
void tell(const detail::AudioSource& source, std::string_view failure, const std::string& error) {
    // Load and play failures share this set, so a path already reported for one is not reported
    // for the other.
    if (source.told->insert(source.path).second)
        print("Audio: cannot ", failure, " ", source.path.string(), ": ", error);
}

// Reads and measures a source the first time it is asked about.
bool readable(detail::AudioSource& source) {
    // The first answer is kept: a file found unreadable is not tried again through this source.
    if (source.measured) return source.readable;
    std::string error;
    if (detail::measure(source, error)) return true;
    tell(source, "load", error);
    return false;
}

// ALSA's handler of its own errors, which would print them on stderr.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints lines of its own while SDL tries it ("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown
// PCM default" and seven more on a machine without a sound card); the engine says itself what became of
// the device. The library SDL uses is looked up at run time, so the build does not depend on it, and it
// stays loaded with our handler for the rest of the run. Which driver SDL picks is unchanged.
void silenceAlsa() {
    // A static initialiser runs once per process, so further Audio objects do not repeat the
    // lookup.
    static const bool silenced = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (alsa == nullptr) return false;
        using SetHandler = int (*)(AlsaErrorHandler);
        const auto setHandler = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
        return setHandler != nullptr && setHandler(&ignoreAlsaError) == 0;
    }();
    (void)silenced;
}

} // namespace

// The first call on a handle may read the file; an empty handle is false without touching
// anything.
bool AudioHandle::valid() const {
    return m_source && readable(*m_source);
}
// Also false for a stream whose file cannot be read.
bool AudioHandle::isStream() const {
    return valid() && m_source->stream;
}
double AudioHandle::durationMs() const {
    return valid() ? m_source->durationMs : 0;
}

namespace {

// Only a request: the device may settle on another rate, and sources are prepared for the one it
// reports.
constexpr int wantedRate = 48000;
// At 48000 Hz, 1024 frames are about 21 ms of sound per callback.
constexpr Uint16 deviceBufferFrames = 1024;
// At 48000 Hz this is about 85 ms, several feeder intervals, so the feeder has time to take over
// before the ring runs dry.
constexpr std::size_t prefillFrames = 4096; // decoded on the main thread before a stream starts
constexpr auto feederInterval = std::chrono::milliseconds(10);

// play() takes a channel to Playing, pause() and resume() move it between Playing and Paused, and
// release() returns it to Free. Finished is set in mix() alone, so it does not occur without a
// device.
enum class ChannelState {
    Free,
    Playing,
    Paused,
    Finished, // the mixer reached the end; update() frees it
};

// Volume and maxVolume belong to the channel, not to what it plays: neither play() nor release()
// resets them.
struct Channel {
    ChannelState state = ChannelState::Free;
    float volume = 1;
    float maxVolume = 1;
    // What the channel plays. Changed under the device lock; the feeder copies it under that lock.
    std::shared_ptr<detail::AudioSource> source;
    // Main thread only.
    std::function<void(int, bool)> onComplete;
    // Kept as requested so that rewind() can restore the full count; loopsLeft is the one that
    // mix() counts down.
    int loops = 0;
    // The mixer's read of `source`: null while a stream is being restarted.
    const detail::AudioSource* mixing = nullptr;
    std::size_t frame = 0; // next frame of a sound
    // Further passes of a sound after the current one, -1 for endless. A stream's passes are
    // counted in its pipe instead.
    int loopsLeft = 0;
    // Virtual clock (no device): time played up to `sinceMs`, and when playing last resumed.
    double playedMs = 0;
    double sinceMs = 0;
};

// An onComplete waiting for update(). The channel is the public number, starting at 1; completed
// is false when the channel was stopped before its end.
struct Completion {
    std::function<void(int, bool)> fn;
    int channel = 0;
    bool completed = false;
};

float clampVolume(float volume) {
    return std::clamp(volume, 0.0f, 1.0f);
}

// The channel indices that a channel argument names: one channel, or every channel for 0; none for a
// number outside 0..32.
struct IndexRange {
    // Half-open, so the default value is an empty range and loops over it do nothing.
    int first = 0;
    int end = 0;
};

// With 32 channels, 3 gives {2, 3}, 0 gives {0, 32}, and -1 or 33 gives the empty range.
IndexRange indicesOf(int channel) {
    if (channel < 0 || channel > Audio::channelCount) return {};
    if (channel == 0) return {0, Audio::channelCount};
    return {channel - 1, channel};
}

// Runs `change` on each channel index the argument names; counts those it changed.
template <typename Change> int changeChannels(int channel, Change change) {
    // No lock is held here: `change` takes the device lock itself, which lets it decode or free
    // memory outside that lock.
    const IndexRange range = indicesOf(channel);
    int changed = 0;
    for (int i = range.first; i < range.end; ++i)
        if (change(i)) ++changed;
    return changed;
}

} // namespace

struct Audio::Impl {
    // 0 means no device; update(), play() and rewind() then work by the virtual clock.
    SDL_AudioDeviceID device = 0;
    // Tracked apart from `device`, because the subsystem can start and opening the device still
    // fail.
    bool subsystemStarted = false;
    int rate = 0;
    std::array<Channel, channelCount> channels;
    float masterVolume = 1;
    // Channels below this index are skipped when play() picks one itself, but can still be asked
    // for by number.
    int reserved = 0;
    bool ambientMix = false;
    double now = 0;
    // Filled by release() while update() runs the callbacks in `dispatching`, so a callback may
    // queue more without disturbing that loop.
    std::vector<Completion> completions;
    std::vector<Completion> dispatching;
    // Shared with the sources, since a handle can outlive this object and still have a failure to
    // report.
    std::shared_ptr<detail::ToldFiles> told = std::make_shared<detail::ToldFiles>();

    std::thread feeder;
    std::mutex feederMutex;
    std::condition_variable feederWake;
    bool feederStop = false;
    // Remembers a poke that arrives while the feeder is decoding, when a bare notify would be
    // lost.
    bool feederPoked = false;

    // Holds the device lock for its scope; does nothing without a device.
    class Lock {
    public:
        explicit Lock(const Impl& impl) : m_device(impl.device) {
            if (m_device) SDL_LockAudioDevice(m_device);
        }
        ~Lock() {
            if (m_device) SDL_UnlockAudioDevice(m_device);
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SDL_AudioDeviceID m_device;
    };

    bool openDevice();
    void closeDevice();
    static void SDLCALL callback(void* userdata, Uint8* bytes, int length);
    void mix(float* out, std::size_t frames);
    void feed();
    void pokeFeeder();

    // A snapshot: the mixer may turn Playing into Finished as soon as the lock is released.
    ChannelState state(int index) const {
        Lock lock(*this);
        return channels[index].state;
    }
    // With playedMs 500, sinceMs 1000 and now 1800, a playing channel gives 1300 and a paused one
    // 500.
    double played(const Channel& channel) const {
        return channel.playedMs + (channel.state == ChannelState::Playing ? now - channel.sinceMs : 0);
    }
    // Frees a channel and queues its onComplete. What it played is dropped outside the device lock.
    void release(int index, bool completed);
    bool prepare(detail::AudioSource& source);
    void restartStream(int index, int loops);
    AudioHandle load(const std::filesystem::path& path, bool stream);
};

// Returning false can leave the subsystem started; the caller then runs closeDevice() to undo it.
bool Audio::Impl::openDevice() {
    // Must come before SDL_InitSubSystem, which is where SDL tries its drivers.
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystemStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = wantedRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = deviceBufferFrames;
    wanted.callback = &Impl::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Format and channel count are not among the allowed changes, so SDL converts those if needed
    // and mix() can rely on stereo float.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) return false;
    // SDL opens a device paused, so the rate and the feeder are in place before the first
    // callback, which the unpause below allows.
    rate = obtained.freq;
    feeder = std::thread([this] { feed(); });
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Copes with a device that was opened fully, partly or not at all, and can be called again.
void Audio::Impl::closeDevice() {
    if (feeder.joinable()) {
        {
            // Set under the mutex so the feeder cannot check the flag, miss the change and then
            // sleep through the notify.
            std::lock_guard guard(feederMutex);
            feederStop = true;
        }
        feederWake.notify_one();
        // The feeder locks the device, so it has to be gone before the device is closed.
        feeder.join();
    }
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    rate = 0;
    if (subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
}

// Length is in bytes and a frame is two 4-byte floats, so 8192 bytes are 1024 frames.
void SDLCALL Audio::Impl::callback(void* userdata, Uint8* bytes, int length) {
    static_cast<Impl*>(userdata)->mix(reinterpret_cast<float*>(bytes),
                                      static_cast<std::size_t>(length) / (2 * sizeof(float)));
}

// Runs on SDL's audio thread with the device lock held. Reads only buffers made before the play.
void Audio::Impl::mix(float* out, std::size_t frames) {
    // Channels add to the buffer, so it has to start as silence.
    std::fill(out, out + frames * 2, 0.0f);
    for (Channel& channel : channels) {
        // A stream being restarted stays Playing but contributes silence until its ring is ready.
        if (channel.state != ChannelState::Playing || !channel.mixing) continue;
        // The cap applies before the master volume: volume 0.8, cap 0.5 and master 0.5 give a gain
        // of 0.25.
        const float gain = std::min(channel.volume, channel.maxVolume) * masterVolume;
        const detail::AudioSource& source = *channel.mixing;
        if (source.pipe) {
            if (source.pipe->mixInto(out, frames, gain)) channel.state = ChannelState::Finished;
            continue;
        }
        const std::size_t total = source.pcm.size() / 2;
        std::size_t done = 0;
        // Each turn copies up to the end of the buffer or of the pass, so loops join without a
        // gap. At frame 1000 of 1500 with 1024 wanted and a loop left, it copies 500 frames,
        // wraps, then copies 524.
        while (done < frames) {
            if (channel.frame >= total) {
                // Without the test for an empty sound, an endless loop over zero frames would
                // never leave this loop.
                if (channel.loopsLeft == 0 || total == 0) break;
                // An endless count of -1 is left as it is.
                if (channel.loopsLeft > 0) --channel.loopsLeft;
                channel.frame = 0;
            }
            const std::size_t count = std::min(frames - done, total - channel.frame);
            const float* from = source.pcm.data() + channel.frame * 2;
            float* to = out + done * 2;
            for (std::size_t i = 0; i < count * 2; ++i)
                to[i] += from[i] * gain;
            channel.frame += count;
            done += count;
        }
        // Checked after the copy, so a sound that ends exactly with the buffer finishes now and
        // not one callback later.
        if (channel.frame >= total && (channel.loopsLeft == 0 || total == 0))
            channel.state = ChannelState::Finished;
    }
    // Limits the sum, not the single channels: several loud ones together can exceed the range.
    for (std::size_t i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// The feeder thread: keeps the ring of every active stream full.
void Audio::Impl::feed() {
    // Holding shared pointers keeps a source alive while it is decoded, even if its channel is
    // released meanwhile.
    std::array<std::shared_ptr<detail::AudioSource>, channelCount> streams;
    while (true) {
        {
            std::unique_lock guard(feederMutex);
            feederWake.wait_for(guard, feederInterval, [this] { return feederStop || feederPoked; });
            if (feederStop) return;
            feederPoked = false;
        }
        {
            // Only pointers are copied under the device lock; decoding under it would hold up the
            // mixer.
            Lock lock(*this);
            for (int i = 0; i < channelCount; ++i) {
                const Channel& channel = channels[i];
                // Paused streams are filled too, so that they have sound ready when resumed.
                const bool active =
                    channel.state == ChannelState::Playing || channel.state == ChannelState::Paused;
                if (active && channel.source && channel.source->pipe) streams[i] = channel.source;
            }
        }
        for (auto& source : streams) {
            if (!source) continue;
            {
                // Keeps out a restart from the main thread; the mixer reads the ring without this
                // mutex.
                std::lock_guard guard(source->pipe->mutex());
                source->pipe->fill(detail::StreamPipe::ringFrames);
            }
            // Dropped at once so that the feeder does not hold a released source through its next
            // wait.
            source.reset();
        }
    }
}

void Audio::Impl::pokeFeeder() {
    if (!feeder.joinable()) return;
    {
        std::lock_guard guard(feederMutex);
        feederPoked = true;
    }
    feederWake.notify_one();
}

void Audio::Impl::release(int index, bool completed) {
    Channel& channel = channels[index];
    std::shared_ptr<detail::AudioSource> source;
    {
        Lock lock(*this);
        // The mixer may have reached the end after the caller last looked, so a stop() that comes
        // too late still reports completion.
        if (channel.state == ChannelState::Finished) completed = true;
        channel.state = ChannelState::Free;
        channel.mixing = nullptr;
        source = std::move(channel.source);
        channel.source = nullptr;
    }
    // Queued rather than called, so that user code runs from update() and not in the middle of
    // play() or stop().
    if (channel.onComplete) completions.push_back({std::move(channel.onComplete), index + 1, completed});
    channel.onComplete = nullptr;
}

bool Audio::Impl::prepare(detail::AudioSource& source) {
    // A sound or stream already made for this rate is used again without another read of the file.
    if (source.preparedRate == rate) return true;
    std::string error;
    if (detail::prepareSource(source, rate, error)) return true;
    tell(source, "play", error);
    return false;
}

// Starts the stream of channel `index` over: the mixer leaves it alone while its ring is refilled.
void Audio::Impl::restartStream(int index, int loops) {
    Channel& channel = channels[index];
    const detail::AudioSource* source = channel.source.get();
    {
        Lock lock(*this);
        // Once this lock has been held, no callback is still reading the ring, which restart()
        // requires before it empties it.
        channel.mixing = nullptr;
    }
    {
        std::lock_guard guard(source->pipe->mutex());
        source->pipe->restart(loops);
        // Gives the mixer something to read from its first callback on; the feeder fills the rest
        // of the ring.
        source->pipe->fill(prefillFrames);
    }
    {
        Lock lock(*this);
        // The channel's state is untouched, so a paused stream stays paused after a rewind.
        channel.mixing = source;
    }
    pokeFeeder();
}

AudioHandle Audio::Impl::load(const std::filesystem::path& path, bool stream) {
    return AudioHandle(detail::loadSource(path, stream, told));
}

Audio::Audio(bool headless) : m_impl(std::make_unique<Impl>()) {
    m_impl->completions.reserve(channelCount * 2);
    m_impl->dispatching.reserve(channelCount * 2);
    if (headless) return;
    if (!m_impl->openDevice()) {
        // The error text is read before closeDevice(), whose SDL calls could replace it.
        std::cerr << "Audio: no audio device (" << SDL_GetError() << "); playing silently\n";
        m_impl->closeDevice();
    }
}

// Closing the device first ends the feeder and the callback, so nothing reads the sources when
// they are dropped. Completions still queued are not run.
Audio::~Audio() {
    m_impl->closeDevice();
    for (Channel& channel : m_impl->channels)
        channel.source.reset();
}

bool Audio::hasDevice() const {
    return m_impl->device != 0;
}

void Audio::setDevicePaused(bool paused) {
    if (m_impl->device) SDL_PauseAudioDevice(m_impl->device, paused ? 1 : 0);
}

int Audio::sampleRate() const {
    return m_impl->rate;
}

void Audio::update(double nowMs) {
    Impl& impl = *m_impl;
    // Time does not go backwards: an earlier value leaves the clock where it was.
    impl.now = std::max(impl.now, nowMs);
    // Gathered first and released afterwards, as release() takes the lock itself and changes the
    // queue.
    std::array<bool, channelCount> ended{};
    if (impl.device) {
        Impl::Lock lock(impl);
        for (int i = 0; i < channelCount; ++i)
            ended[i] = impl.channels[i].state == ChannelState::Finished;
    } else {
        for (int i = 0; i < channelCount; ++i) {
            const Channel& channel = impl.channels[i];
            if (channel.state != ChannelState::Playing) continue;
            const double length = channel.source->durationMs;
            // Three passes (loops 2) of 1500 ms end at 4500 ms. An endless file of zero length
            // ends at once, as it does in mix().
            const double total = channel.loops < 0 && length > 0 ? std::numeric_limits<double>::infinity()
                                                                 : length * (std::max(channel.loops, 0) + 1);
            ended[i] = impl.played(channel) >= total;
        }
    }
    for (int i = 0; i < channelCount; ++i)
        if (ended[i]) impl.release(i, true);
    // Callbacks may call play() or stop(); what those queue goes into the other vector and is run
    // by the next update().
    std::swap(impl.completions, impl.dispatching);
    for (Completion& completion : impl.dispatching)
        completion.fn(completion.channel, completion.completed);
    impl.dispatching.clear();
}

AudioHandle Audio::loadSound(const std::filesystem::path& path) {
    return m_impl->load(path, false);
}
AudioHandle Audio::loadStream(const std::filesystem::path& path) {
    return m_impl->load(path, true);
}

// Returns the channel number from 1, or nothing when the file is unusable, the channel number is
// out of range, the channel is busy or none is free.
std::optional<int> Audio::play(const AudioHandle& handle, const PlayOptions& options) {
    Impl& impl = *m_impl;
    const auto& source = handle.m_source;
    if (!handle.valid() || options.channel < 0 || options.channel > channelCount) return std::nullopt;
    // Done before any channel is touched, so a failure leaves them as they were.
    if (impl.device && !impl.prepare(*source)) return std::nullopt;

    const auto isFree = [&impl](int i) {
        const ChannelState state = impl.state(i);
        return state == ChannelState::Free || state == ChannelState::Finished;
    };
    // A stream has a single pipe with a single read position, so it cannot play on two channels at
    // once; a sound can.
    if (source->stream) {
        for (int i = 0; i < channelCount; ++i)
            if (impl.channels[i].source == source && !isFree(i)) return std::nullopt;
    }
    // For channel 0 this is -1, which the search below takes as not found yet.
    int index = options.channel - 1;
    if (options.channel == 0) {
        // With 4 reserved channels the search starts at index 4, which is channel 5.
        for (int i = impl.reserved; i < channelCount && index < 0; ++i)
            if (isFree(i)) index = i;
        if (index < 0) return std::nullopt;
    } else if (!isFree(index)) {
        return std::nullopt;
    }
    // Here the channel has finished but update() has not collected it yet; its onComplete is
    // queued before the new one replaces it.
    if (impl.channels[index].source) impl.release(index, true);

    const int loops = std::max(options.loops, -1);
    Channel& channel = impl.channels[index];
    channel.onComplete = options.onComplete;
    channel.loops = loops;
    channel.playedMs = 0;
    channel.sinceMs = impl.now;
    {
        Impl::Lock lock(impl);
        channel.source = source;
        // A stream stays hidden from the mixer until restartStream() has filled its ring; a sound
        // can be read at once.
        channel.mixing = source->pipe ? nullptr : source.get();
        channel.frame = 0;
        channel.loopsLeft = loops;
        channel.state = ChannelState::Playing;
    }
    if (impl.device && source->pipe) impl.restartStream(index, loops);
    return index + 1;
}

int Audio::pause(int channel) {
    Impl& impl = *m_impl;
    return changeChannels(channel, [&impl](int i) {
        Channel& ch = impl.channels[i];
        // Held over test and change, so the mixer cannot finish the channel in between and have
        // that overwritten.
        Impl::Lock lock(impl);
        if (ch.state != ChannelState::Playing) return false;
        // Must precede the state change, since played() adds the running time only while Playing.
        ch.playedMs = impl.played(ch);
        ch.state = ChannelState::Paused;
        return true;
    });
}

int Audio::resume(int channel) {
    Impl& impl = *m_impl;
    return changeChannels(channel, [&impl](int i) {
        Channel& ch = impl.channels[i];
        Impl::Lock lock(impl);
        if (ch.state != ChannelState::Paused) return false;
        // Counting starts again from now, which leaves the paused time out.
        ch.sinceMs = impl.now;
        ch.state = ChannelState::Playing;
        return true;
    });
}

int Audio::rewind(int channel) {
    Impl& impl = *m_impl;
    return changeChannels(channel, [&impl](int i) {
        Channel& ch = impl.channels[i];
        const ChannelState state = impl.state(i);
        if (state != ChannelState::Playing && state != ChannelState::Paused) return false;
        ch.playedMs = 0;
        ch.sinceMs = impl.now;
        // restartStream() takes the locks itself, because it decodes and must not do so under the
        // device lock.
        if (impl.device && ch.source->pipe) {
            impl.restartStream(i, ch.loops);
        } else {
            Impl::Lock lock(impl);
            ch.frame = 0;
            ch.loopsLeft = ch.loops;
        }
        return true;
    });
}

int Audio::stop(int channel) {
    Impl& impl = *m_impl;
    return changeChannels(channel, [&impl](int i) {
        // Tests the source, not the state, so a finished channel awaiting update() is released and
        // counted as well.
        if (!impl.channels[i].source) return false;
        impl.release(i, false);
        return true;
    });
}

// False for a finished channel, even while its onComplete is still to be run.
bool Audio::isChannelActive(int channel) const {
    return isChannelPlaying(channel) || isChannelPaused(channel);
}

bool Audio::isChannelPlaying(int channel) const {
    return channel >= 1 && channel <= channelCount && m_impl->state(channel - 1) == ChannelState::Playing;
}

bool Audio::isChannelPaused(int channel) const {
    return channel >= 1 && channel <= channelCount && m_impl->state(channel - 1) == ChannelState::Paused;
}

// Does not open the file, unlike valid(): a source not yet read cannot be on a channel.
int Audio::activeChannelsOf(const AudioHandle& handle) const {
    if (!handle.m_source) return 0;
    const Impl& impl = *m_impl;
    Impl::Lock lock(impl);
    return static_cast<int>(
        std::count_if(impl.channels.begin(), impl.channels.end(), [&](const Channel& channel) {
            return channel.source == handle.m_source &&
                   (channel.state == ChannelState::Playing || channel.state == ChannelState::Paused);
        }));
}

int Audio::reserveChannels(int count) {
    m_impl->reserved = std::clamp(count, 0, channelCount);
    return m_impl->reserved;
}

int Audio::reservedChannels() const {
    return m_impl->reserved;
}

// For channel 0 all volumes change under one lock, so no callback mixes with only some of them
// changed.
void Audio::setVolume(int channel, float volume) {
    Impl& impl = *m_impl;
    const IndexRange range = indicesOf(channel);
    Impl::Lock lock(impl);
    for (int i = range.first; i < range.end; ++i)
        impl.channels[i].volume = clampVolume(volume);
}

float Audio::volume(int channel) const {
    // Here 0 does not mean every channel; it gives 0 like any number out of range.
    if (channel < 1 || channel > channelCount) return 0;
    Impl::Lock lock(*m_impl);
    return m_impl->channels[channel - 1].volume;
}

// Kept apart from the volume, so raising the cap again brings back the volume set before.
void Audio::setMaxVolume(int channel, float volume) {
    Impl& impl = *m_impl;
    const IndexRange range = indicesOf(channel);
    Impl::Lock lock(impl);
    for (int i = range.first; i < range.end; ++i)
        impl.channels[i].maxVolume = clampVolume(volume);
}

float Audio::maxVolume(int channel) const {
    if (channel < 1 || channel > channelCount) return 0;
    Impl::Lock lock(*m_impl);
    return m_impl->channels[channel - 1].maxVolume;
}

void Audio::setMasterVolume(float volume) {
    Impl::Lock lock(*m_impl);
    m_impl->masterVolume = clampVolume(volume);
}

float Audio::masterVolume() const {
    Impl::Lock lock(*m_impl);
    return m_impl->masterVolume;
}

void Audio::setAmbientMix() {
    m_impl->ambientMix = true;
}
bool Audio::isAmbientMix() const {
    return m_impl->ambientMix;
}

} // namespace engine
