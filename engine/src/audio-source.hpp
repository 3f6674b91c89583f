#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine::detail {

// An opened audio file, read pass by pass in its own format, rate and channel count.
class SourceReader {
public:
    // Ogg Vorbis or WAV bytes, told apart by content; nullptr with `error` set for anything else.
    static std::unique_ptr<SourceReader> open(std::vector<unsigned char> bytes, std::string& error);
    virtual ~SourceReader() = default;

    SDL_AudioFormat format() const { return m_format; }
    int channels() const { return m_channels; }
    int rate() const { return m_rate; }
    // Frames of one pass.
    std::uint64_t frames() const { return m_frames; }

    // Puts up to `maxFrames` of the next frames into `stream`; returns how many, 0 at the end of the pass.
    virtual int push(SDL_AudioStream* stream, int maxFrames) = 0;
    virtual void rewind() = 0;

protected:
    SDL_AudioFormat m_format = AUDIO_F32SYS;
    int m_channels = 0;
    int m_rate = 0;
    std::uint64_t m_frames = 0;
};

// A stream's way from its file to the mixer: the reader and resampler on the decoding side (main thread
// and feeder thread, under mutex()), and a ring of interleaved stereo float frames at the device rate,
// written by the decoding side and read by the mixer without a lock.
class StreamPipe {
public:
    static constexpr std::size_t ringFrames = 32768;

    static std::unique_ptr<StreamPipe> create(std::unique_ptr<SourceReader> reader, int deviceRate,
                                              std::string& error);
    ~StreamPipe();
    StreamPipe(const StreamPipe&) = delete;
    StreamPipe& operator=(const StreamPipe&) = delete;

    std::mutex& mutex() { return m_mutex; }

    // Decoding side. restart() empties the ring, so no mixer may read it meanwhile. loops: passes after
    // the first, -1 endless; passes follow each other without a gap.
    void restart(int loops);
    // Decodes until the ring holds `frames` frames (at most its size) or the last pass has gone in.
    void fill(std::size_t frames);

    // Mixer side: adds up to `frames` frames times `gain` to `out`; returns true once the last pass
    // has been read out completely.
    bool mixInto(float* out, std::size_t frames, float gain);

private:
    StreamPipe() = default;

    std::mutex m_mutex;
    std::unique_ptr<SourceReader> m_reader;
    SDL_AudioStream* m_resampler = nullptr;
    int m_loopsLeft = 0;
    std::uint64_t m_passFrames = 0; // frames read from the file in the current pass
    bool m_draining = false;        // the last pass is in the resampler, which has been flushed

    std::vector<float> m_ring;
    std::atomic<std::uint64_t> m_written{0}; // frames, counted since restart()
    std::atomic<std::uint64_t> m_read{0};
    std::atomic<bool> m_finished{false}; // every frame of the last pass is in the ring
};

// The files a mixer has told the console it cannot load or play, shared by its sources: a file loaded
// by several handles is told of once.
using ToldFiles = std::set<std::filesystem::path>;

struct AudioSource {
    std::filesystem::path path;
    bool stream = false;
    std::shared_ptr<ToldFiles> told;
    // The file is opened and measured when first asked about (measure()), not when it is loaded.
    bool measured = false;
    bool readable = false;
    double durationMs = 0; // one pass, once measured
    // The device rate that pcm or pipe was made for; 0 while neither is (loaded headless).
    int preparedRate = 0;
    std::vector<float> pcm; // a sound: every frame, interleaved stereo at preparedRate
    std::unique_ptr<StreamPipe> pipe;
};

// A source for `path`, not yet read.
std::shared_ptr<AudioSource> loadSource(const std::filesystem::path& path, bool stream,
                                        std::shared_ptr<ToldFiles> told);
// Reads the file once and measures it; false (with `error` set the first time) when it cannot be read.
bool measure(AudioSource& source, std::string& error);
// Makes pcm or pipe for `deviceRate`, reading the file again.
bool prepareSource(AudioSource& source, int deviceRate, std::string& error);

} // namespace engine::detail
