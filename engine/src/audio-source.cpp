/*
 * Reads Ogg Vorbis and WAV files and turns them into stereo float samples at the device's rate,
 * either whole in memory or through a ring buffer while they play. SourceReader::open picks a
 * reader by the file's first bytes; the reader pushes frames into an SDL_AudioStream, which
 * converts and resamples them. decodeWhole drains that stream in one go, whereas StreamPipe::fill
 * moves its output into the ring and mixInto adds it to the caller's buffer. fill advances only
 * m_written and mixInto only m_read, so each can have its own thread; restart resets both.
 */
#include "audio-source.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/file.hpp"

#include <algorithm>
#include <cstring>

namespace engine::detail {

namespace {

constexpr int decodeChunkFrames = 1024;
// Far above any sound or music track of ours; a larger file is refused rather than read whole.
constexpr std::uintmax_t maximumSoundFileBytes = 256 * 1024 * 1024;
constexpr int stereoFrameBytes = 2 * sizeof(float);

bool startsWith(const std::vector<unsigned char>& bytes, std::size_t offset, const char* text) {
    const std::size_t length = std::strlen(text);
    return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, text, length) == 0;
}

class VorbisReader final : public SourceReader {
public:
    // The decoder was opened on the buffer of these bytes. Moving the vector keeps that buffer in
    // place, so the decoder's pointers stay valid; a copy would leave them dangling. Takes over
    // both and closes the decoder in the destructor.
    VorbisReader(std::vector<unsigned char> bytes, stb_vorbis* vorbis)
        : m_bytes(std::move(bytes)), m_vorbis(vorbis) {
        const stb_vorbis_info info = stb_vorbis_get_info(m_vorbis);
        m_format = AUDIO_F32SYS;
        m_channels = info.channels;
        m_rate = static_cast<int>(info.sample_rate);
        m_decoded.resize(static_cast<std::size_t>(decodeChunkFrames) * m_channels);
        const unsigned int length = stb_vorbis_stream_length_in_samples(m_vorbis);
        m_frames = length != 0xffffffffu ? length : countFrames();
        stb_vorbis_seek_start(m_vorbis);
    }
    ~VorbisReader() override { stb_vorbis_close(m_vorbis); }

    int push(SDL_AudioStream* stream, int maxFrames) override {
        // The last argument counts floats, the result counts frames: 1024 stereo frames ask for
        // 2048 floats. The limit keeps the decoder within m_decoded, so a call may push fewer
        // frames than asked for without being at the end.
        const int frames = stb_vorbis_get_samples_float_interleaved(
            m_vorbis, m_channels, m_decoded.data(), std::min(maxFrames, decodeChunkFrames) * m_channels);
        if (frames <= 0) return 0;
        SDL_AudioStreamPut(stream, m_decoded.data(), frames * m_channels * static_cast<int>(sizeof(float)));
        return frames;
    }

    void rewind() override { stb_vorbis_seek_start(m_vorbis); }

private:
    // Decodes through to the end, so the caller has to seek back before the first push.
    std::uint64_t countFrames() {
        std::uint64_t total = 0;
        while (true) {
            const int frames = stb_vorbis_get_samples_float_interleaved(
                m_vorbis, m_channels, m_decoded.data(), static_cast<int>(m_decoded.size()));
            if (frames <= 0) return total;
            total += static_cast<std::uint64_t>(frames);
        }
    }

    std::vector<unsigned char> m_bytes; // stb_vorbis reads from these while it decodes
    stb_vorbis* m_vorbis;
    std::vector<float> m_decoded;
};

// Owns the sample buffer that SDL_LoadWAV_RW allocated and frees it with SDL_FreeWAV. The samples
// stay in the file's own format; the audio stream converts them.
class WavReader final : public SourceReader {
public:
    WavReader(const SDL_AudioSpec& spec, Uint8* samples, Uint32 length)
        : m_samples(samples), m_length(length) {
        m_format = spec.format;
        m_channels = spec.channels;
        m_rate = spec.freq;
        m_frameBytes = static_cast<Uint32>(SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
        // 16-bit stereo has 16 / 8 * 2 = 4 bytes a frame, so 176400 bytes are 44100 frames.
        m_frames = m_frameBytes > 0 ? length / m_frameBytes : 0;
    }
    ~WavReader() override { SDL_FreeWAV(m_samples); }

    int push(SDL_AudioStream* stream, int maxFrames) override {
        // The division rounds down, so an incomplete frame at the end is never pushed.
        const Uint32 frames =
            std::min<Uint32>(static_cast<Uint32>(maxFrames), (m_length - m_offset) / m_frameBytes);
        if (frames == 0) return 0;
        SDL_AudioStreamPut(stream, m_samples + m_offset, static_cast<int>(frames * m_frameBytes));
        m_offset += frames * m_frameBytes;
        return static_cast<int>(frames);
    }

    void rewind() override { m_offset = 0; }

private:
    Uint8* m_samples;
    Uint32 m_length;
    Uint32 m_offset = 0;
    Uint32 m_frameBytes = 1;
};

bool readFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::string& error) {
    FileText file = readRegularFile(path, maximumSoundFileBytes);
    if (!file.ok()) {
        error = file.problem;
        return false;
    }
    bytes.assign(file.text.begin(), file.text.end());
    return true;
}

std::unique_ptr<SourceReader> openFile(const std::filesystem::path& path, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes, error)) return nullptr;
    return SourceReader::open(std::move(bytes), error);
}

// The stream takes the reader's format, channels and rate and gives stereo floats at the device's
// rate. The caller must free it.
SDL_AudioStream* newResampler(const SourceReader& reader, int deviceRate, std::string& error) {
    SDL_AudioStream* stream = SDL_NewAudioStream(reader.format(), static_cast<Uint8>(reader.channels()),
                                                 reader.rate(), AUDIO_F32SYS, 2, deviceRate);
    if (!stream) error = SDL_GetError();
    return stream;
}

bool decodeWhole(SourceReader& reader, int deviceRate, std::vector<float>& pcm, std::string& error) {
    SDL_AudioStream* stream = newResampler(reader, deviceRate, error);
    if (!stream) return false;
    while (reader.push(stream, decodeChunkFrames) > 0) {
    }
    // The stream can hold back input while it waits for more to resample; without the flush the
    // end of the sound would be missing.
    SDL_AudioStreamFlush(stream);
    pcm.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, pcm.data(), static_cast<int>(pcm.size() * sizeof(float)));
    SDL_FreeAudioStream(stream);
    if (got < 0) {
        error = SDL_GetError();
        return false;
    }
    // Bytes become whole stereo frames and then floats: 8000 bytes are 1000 frames, or 2000
    // floats.
    pcm.resize(static_cast<std::size_t>(got) / stereoFrameBytes * 2);
    return true;
}

// The caller makes sure that four bytes are there. The cast keeps a top byte of 0x80 or more out
// of the sign bit of an int. The bytes 10 01 00 00 (hex) give 272.
std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Whether the bytes are whole Ogg pages up to a page that ends its stream. stb_vorbis plays a file cut
// short up to where it ends, or as silence, without a word.
bool wholeOggStream(const std::vector<unsigned char>& bytes) {
    constexpr std::size_t headerBytes = 27;
    constexpr unsigned char endOfStream = 0x04;
    std::size_t at = 0;
    bool ended = false;
    while (at < bytes.size()) {
        if (bytes.size() - at < headerBytes || !startsWith(bytes, at, "OggS")) return false;
        const std::size_t segments = bytes[at + 26];
        // Checked before the loop below reads the segment table, which follows the fixed header.
        if (bytes.size() - at - headerBytes < segments) return false;
        std::size_t length = headerBytes + segments;
        // The table's entries add up to the page's body: two segments of 255 and 10 bytes make a
        // page of 27 + 2 + 265 = 294 bytes.
        for (std::size_t i = 0; i < segments; ++i)
            length += bytes[at + headerBytes + i];
        if (bytes.size() - at < length) return false;
        // Overwritten on each page, so the last page decides.
        ended = (bytes[at + 5] & endOfStream) != 0;
        at += length;
    }
    return ended;
}

// Whether the samples a WAV file's "data" chunk announces are all there. SDL reads a file cut short as
// the samples it still holds.
bool wholeWavData(const std::vector<unsigned char>& bytes) {
    // Chunks begin after "RIFF", the four-byte size and "WAVE".
    std::size_t at = 12;
    // A chunk may announce more than the file holds and carry `at` past the end. The first test
    // stops there, before the unsigned subtraction could wrap round to a huge number.
    while (at <= bytes.size() && bytes.size() - at >= 8) {
        const std::size_t length = littleEndian(bytes, at + 4);
        if (startsWith(bytes, at, "data")) return length <= bytes.size() - at - 8;
        // A 16-byte chunk at 12 leads to 36; one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1); // chunks are padded to an even length
    }
    return false;
}

} // namespace

// Goes by content, so the file's name does not matter. Both formats are checked for completeness
// before a decoder sees them, and a null result comes with a text in `error`.
std::unique_ptr<SourceReader> SourceReader::open(std::vector<unsigned char> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "is empty";
        return nullptr;
    }
    if (startsWith(bytes, 0, "OggS")) {
        if (!wholeOggStream(bytes)) {
            error = "is truncated";
            return nullptr;
        }
        int code = 0;
        stb_vorbis* vorbis =
            stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
        if (!vorbis) {
            error = "not a readable Ogg Vorbis file (stb_vorbis error " + std::to_string(code) + ")";
            return nullptr;
        }
        return std::make_unique<VorbisReader>(std::move(bytes), vorbis);
    }
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE")) {
        if (!wholeWavData(bytes)) {
            error = "is truncated";
            return nullptr;
        }
        SDL_AudioSpec spec{};
        Uint8* samples = nullptr;
        Uint32 length = 0;
        SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 has SDL close the memory stream whether or not loading works. The samples go into
        // a buffer of their own, so the file's bytes may be released on return.
        if (!SDL_LoadWAV_RW(memory, 1, &spec, &samples, &length)) {
            error = SDL_GetError();
            return nullptr;
        }
        return std::make_unique<WavReader>(spec, samples, length);
    }
    error = "neither Ogg Vorbis nor WAV";
    return nullptr;
}

// Takes the reader over even when it fails; it is then destroyed with the parameter. The ring
// holds two floats a frame.
std::unique_ptr<StreamPipe> StreamPipe::create(std::unique_ptr<SourceReader> reader, int deviceRate,
                                               std::string& error) {
    SDL_AudioStream* resampler = newResampler(*reader, deviceRate, error);
    if (!resampler) return nullptr;
    std::unique_ptr<StreamPipe> pipe(new StreamPipe());
    pipe->m_reader = std::move(reader);
    pipe->m_resampler = resampler;
    pipe->m_ring.resize(ringFrames * 2);
    return pipe;
}

StreamPipe::~StreamPipe() {
    SDL_FreeAudioStream(m_resampler);
}

// Neither fill nor mixInto may run meanwhile, since this resets the reader, the resampler and both
// counters. 0 plays the source once, 2 plays it three times, and a negative number repeats it
// endlessly.
void StreamPipe::restart(int loops) {
    m_reader->rewind();
    SDL_AudioStreamClear(m_resampler);
    m_loopsLeft = loops;
    m_passFrames = 0;
    m_draining = false;
    m_written.store(0, std::memory_order_relaxed);
    m_read.store(0, std::memory_order_relaxed);
    m_finished.store(false, std::memory_order_release);
}

// Tops the ring up to `frames` queued frames, at most its full size. The counters only grow
// between restarts, and their remainder by ringFrames gives the place: with 1000 written and 400
// read, 600 are queued, and a target of 900 lacks 300.
void StreamPipe::fill(std::size_t frames) {
    const std::uint64_t target = std::min(frames, ringFrames);
    while (!m_finished.load(std::memory_order_relaxed)) {
        const std::uint64_t written = m_written.load(std::memory_order_relaxed);
        // Acquire pairs with the release in mixInto, so a place is overwritten only after its
        // frame was mixed.
        const std::uint64_t queued = written - m_read.load(std::memory_order_acquire);
        if (queued >= target) return;
        const int available = SDL_AudioStreamAvailable(m_resampler) / stereoFrameBytes;
        if (available > 0) {
            const std::uint64_t start = written % ringFrames;
            // Stops at the end of the ring because one call writes one unbroken run; the next turn
            // goes on at its start.
            const std::uint64_t wanted =
                std::min({target - queued, ringFrames - start, static_cast<std::uint64_t>(available)});
            const int got = SDL_AudioStreamGet(m_resampler, m_ring.data() + start * 2,
                                               static_cast<int>(wanted * stereoFrameBytes));
            if (got <= 0) {
                // A conversion error ends the stream, as another try could loop without progress.
                m_finished.store(true, std::memory_order_release);
                return;
            }
            // Published only after the samples are in the ring, so mixInto never reads places
            // still being written.
            m_written.store(written + static_cast<std::uint64_t>(got / stereoFrameBytes),
                            std::memory_order_release);
            continue;
        }
        // Nothing is available after the flush, so the last converted frames are already in the
        // ring.
        if (m_draining) {
            m_finished.store(true, std::memory_order_release);
            return;
        }
        const int pushed = m_reader->push(m_resampler, decodeChunkFrames);
        if (pushed > 0) {
            m_passFrames += static_cast<std::uint64_t>(pushed);
            continue;
        }
        // End of a pass. An empty file never loops, or this would spin.
        if (m_loopsLeft != 0 && m_passFrames > 0) {
            if (m_loopsLeft > 0) --m_loopsLeft;
            // The resampler is neither flushed nor cleared between passes, so the end of one runs
            // into the start of the next without a gap.
            m_reader->rewind();
            m_passFrames = 0;
            continue;
        }
        // Flushed once, after the last pass. The loop then copies what this releases before it
        // marks the stream finished.
        SDL_AudioStreamFlush(m_resampler);
        m_draining = true;
    }
}

// Adds to what `out` already holds, so several sounds can share it. When fewer frames are queued
// than asked for, the rest of `out` stays untouched. Gives true once the source has ended and its
// last frame was mixed, not for a ring that is merely empty.
bool StreamPipe::mixInto(float* out, std::size_t frames, float gain) {
    // Read `finished` first: once it is seen, every frame written before it is visible too.
    const bool finished = m_finished.load(std::memory_order_acquire);
    const std::uint64_t written = m_written.load(std::memory_order_acquire);
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    const std::uint64_t count = std::min<std::uint64_t>(frames, written - read);
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t start = (read + done) % ringFrames;
        // A run across the ring's end is mixed in two spans: with 100 frames left before the end,
        // 250 are taken as 100 and 150.
        const std::uint64_t span = std::min(count - done, ringFrames - start);
        const float* from = m_ring.data() + start * 2;
        float* to = out + done * 2;
        for (std::uint64_t i = 0; i < span * 2; ++i)
            to[i] += from[i] * gain;
        done += span;
    }
    // Hands the places back to fill, so it must come after the mixing.
    m_read.store(read + count, std::memory_order_release);
    return finished && read + count == written;
}

namespace {

// The new pipe or samples are stored only after they were made in full; on failure the source
// keeps what it had, preparedRate included.
bool prepareWith(AudioSource& source, std::unique_ptr<SourceReader> reader, int deviceRate,
                 std::string& error) {
    if (source.stream) {
        auto pipe = StreamPipe::create(std::move(reader), deviceRate, error);
        if (!pipe) return false;
        source.pipe = std::move(pipe);
    } else {
        std::vector<float> pcm;
        if (!decodeWhole(*reader, deviceRate, pcm, error)) return false;
        source.pcm = std::move(pcm);
    }
    source.preparedRate = deviceRate;
    return true;
}

} // namespace

// Opens no file; a missing or broken one shows up in measure or prepareSource.
std::shared_ptr<AudioSource> loadSource(const std::filesystem::path& path, bool stream,
                                        std::shared_ptr<ToldFiles> told) {
    auto source = std::make_shared<AudioSource>();
    source->path = path;
    source->stream = stream;
    source->told = std::move(told);
    return source;
}

// Reads the file once and remembers a failure too: a later call returns false without setting
// `error` again. 66150 frames at 44100 Hz give 1500 ms.
bool measure(AudioSource& source, std::string& error) {
    if (source.measured) return source.readable;
    source.measured = true;
    auto reader = openFile(source.path, error);
    if (!reader) return false;
    if (reader->rate() <= 0 || reader->channels() <= 0) {
        error = "no sample rate or channels";
        return false;
    }
    source.durationMs = static_cast<double>(reader->frames()) * 1000.0 / reader->rate();
    source.readable = true;
    return true;
}

// Reads the file afresh and does not need measure to have run.
bool prepareSource(AudioSource& source, int deviceRate, std::string& error) {
    auto reader = openFile(source.path, error);
    return reader && prepareWith(source, std::move(reader), deviceRate, error);
}

} // namespace engine::detail
