// Checks every synthesised sound in the build's resource tree as the game will read it: decoded
// from its file, in its format, rate and channel count, at a sensible level, without clicks, and
// the background music joining its own start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// The decoder itself is compiled once, in the engine.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace {

// A decoded sound in one form for both file types. A frame is one sample for each channel, and a
// default-made value, as a failed decoder returns it, has no frames.
struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, full scale 1

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
    // In stereo, channel 1 of frame 10 is sample 21. Neither index is checked, so callers stay
    // below frames() and channels.
    float at(std::size_t frame, int channel) const {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
};

// Starts at the highest byte and shifts the lower ones in: 44 AC (hex) gives 0xAC44, which is
// 44100. Reading past the end throws, through at(). A size of up to 4 fits the result.
std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

// 16-bit PCM WAVE only; anything else fails the calling test.
Decoded decodeWave(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(stream), {}};
    Decoded decoded;
    EXPECT_GE(bytes.size(), 44u);
    // An EXPECT does not stop the function, and an ASSERT cannot be used in one that returns a
    // value, so the size is tested again before the header bytes are touched.
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
        ADD_FAILURE() << file << " is not a RIFF WAVE file";
        return decoded;
    }
    int bits = 0;
    // The chunks start after the 12-byte RIFF header. Each has a 4-byte id and a 4-byte size
    // before its body, and a chunk of another kind is stepped over.
    for (std::size_t chunk = 12; chunk + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(chunk),
                             bytes.begin() + static_cast<std::ptrdiff_t>(chunk + 4));
        const std::uint32_t size = littleEndian(bytes, chunk + 4, 4);
        const std::size_t body = chunk + 8;
        if (id == "fmt ") {
            EXPECT_EQ(littleEndian(bytes, body, 2), 1u) << "not integer PCM";
            decoded.channels = static_cast<int>(littleEndian(bytes, body + 2, 2));
            decoded.rate = static_cast<int>(littleEndian(bytes, body + 4, 4));
            bits = static_cast<int>(littleEndian(bytes, body + 14, 2));
        } else if (id == "data") {
            // bits is still 0 if no fmt chunk has come yet, so a wrong order fails here as well as
            // a wrong sample size.
            EXPECT_EQ(bits, 16) << "fmt must come before data, with 16 bits a sample";
            EXPECT_LE(body + size, bytes.size()) << "data chunk runs past the end";
            // Stops at the end of the chunk or of the file, whichever is first, and drops an odd
            // last byte. The cast to 16 bits brings back the sign: 0xFFFF becomes -1, and 0x8000
            // becomes -32768, which scales to -1.0.
            for (std::size_t at = body; at + 1 < body + size && at + 1 < bytes.size(); at += 2)
                decoded.samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, at, 2)) / 32768.0f);
        }
        // RIFF pads chunks to an even length without counting the pad byte in the size: after a
        // body of 5 bytes the next chunk starts 6 further on.
        chunk = body + size + (size & 1);
    }
    return decoded;
}

Decoded decodeVorbis(const std::filesystem::path& file) {
    Decoded decoded;
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_filename(file.string().c_str(), &error, nullptr);
    if (vorbis == nullptr) {
        ADD_FAILURE() << file << " does not open as Ogg Vorbis (stb_vorbis error " << error << ")";
        return decoded;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    decoded.rate = static_cast<int>(info.sample_rate);
    decoded.channels = info.channels;
    // Room for 4096 frames. The decoder is told the room in floats but answers in frames for each
    // channel, so the count is multiplied by the channels when the samples are copied.
    std::vector<float> chunk(4096 * static_cast<std::size_t>(info.channels));
    for (;;) {
        const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, info.channels, chunk.data(),
                                                                    static_cast<int>(chunk.size()));
        // Zero means the end of the stream.
        if (frames <= 0) break;
        decoded.samples.insert(decoded.samples.end(), chunk.begin(),
                               chunk.begin() + static_cast<std::ptrdiff_t>(frames * info.channels));
    }
    stb_vorbis_close(vorbis);
    return decoded;
}

// The floor keeps silence finite: an amplitude of 0 gives -240 dB instead of minus infinity, so
// comparisons and messages still work.
double decibels(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

double peak(const Decoded& sound) {
    double largest = 0.0;
    for (float x : sound.samples)
        largest = std::max(largest, static_cast<double>(std::abs(x)));
    return largest;
}

// Largest sample of one channel over frames [first, first + count).
double peakOf(const Decoded& sound, int channel, std::size_t first, std::size_t count) {
    double largest = 0.0;
    // A range that runs past the end is cut there; an empty one gives 0.
    for (std::size_t frame = first; frame < std::min(first + count, sound.frames()); ++frame)
        largest = std::max(largest, static_cast<double>(std::abs(sound.at(frame, channel))));
    return largest;
}

// Divides by the frames really read, not by count, so a window cut short by the end of the sound
// is not made to look quieter. With no frames the result is 0.
double rmsOf(const Decoded& sound, int channel, std::size_t first, std::size_t count) {
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t frame = first; frame < std::min(first + count, sound.frames()); ++frame, ++n)
        sum += static_cast<double>(sound.at(frame, channel)) * sound.at(frame, channel);
    return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Loudest 50 ms stretch of the sound, as RMS.
double loudestWindowRms(const Decoded& sound) {
    // At 44100 Hz this is 2205 frames. Windows start every 1102 frames, so a short burst split by
    // the edge of one window lies more fully in a neighbour. Channels are measured apart and the
    // loudest counts.
    const std::size_t window = static_cast<std::size_t>(sound.rate) / 20;
    double loudest = 0.0;
    for (int channel = 0; channel < sound.channels; ++channel)
        for (std::size_t first = 0; first < sound.frames(); first += window / 2)
            loudest = std::max(loudest, rmsOf(sound, channel, first, window));
    return loudest;
}

struct ExpectedSound {
    const char* path;
    int channels;
    double minSeconds, maxSeconds;
    bool loops; // its last frame leads straight back into its first
};

// GoogleTest finds this by its name and uses it to show the parameter; otherwise it would print
// the struct's raw bytes.
void PrintTo(const ExpectedSound& sound, std::ostream* out) {
    *out << sound.path;
}

// The longest a short effect may last, in seconds.
constexpr double effectLimit = 1.5;

const ExpectedSound expectedSounds[] = {
    {"scene/game/sounds/Busy Day At The Market-LOOP.ogg", 2, 30.0, 180.0, true},
    // Runs while the bonus carousel turns (3 to 3.5 s) and is stopped when it settles.
    {"scene/game/sounds/bonusMusic.ogg", 2, 2.5, 6.0, false},
    // Burns from the bomb's start to its explosion: ten 1 s ticks and 100 ms.
    {"scene/game/sounds/bomb_fuse.ogg", 1, 10.05, 10.5, false},
    {"scene/game/sounds/fanfare.ogg", 1, 1.0, 4.0, false},
    {"scene/game/sounds/negativebeep.ogg", 1, 0.1, effectLimit, false},
    {"scene/game/sounds/gameOver.ogg", 1, 0.5, effectLimit, false},
    {"scene/game/sounds/carouselNegativeBeep.ogg", 1, 0.1, effectLimit, false},
    {"scene/game/sounds/cash_register.ogg", 1, 0.3, effectLimit, false},
    {"scene/game/sounds/scanner_beep.ogg", 1, 0.05, effectLimit, false},
    {"scene/game/sounds/scanner_rescan.ogg", 1, 0.05, effectLimit, false},
    {"scene/game/sounds/bomb_explosion.ogg", 1, 0.3, effectLimit, false},
    {"scene/game/sounds/button_pressed.ogg", 1, 0.03, effectLimit, false},
    {"scene/game/sounds/playButtonSound.ogg", 1, 0.03, effectLimit, false},
    {"scene/game/sounds/failure-wrong-action.ogg", 1, 0.1, effectLimit, false},
    {"scene/credits/sounds/cash-drawer-and-receipt.ogg", 1, 0.3, effectLimit, false},
    {"scene/game/sounds/level_complete.ogg", 1, 0.3, effectLimit, false},
    {"scene/level-select/sounds/levelselect.wav", 1, 0.03, effectLimit, false},
    {"scene/level-select/sounds/changepage.wav", 1, 0.03, effectLimit, false},
};

// Decodes the sound named by the parameter afresh for each test. A failed ASSERT in SetUp keeps
// the test body from running, so the bodies can rely on at least one frame and subtract 1 from the
// frame count.
class SynthesisedSound : public ::testing::TestWithParam<ExpectedSound> {
protected:
    void SetUp() override {
        const std::filesystem::path file = std::filesystem::path(QUILLBERY_TEST_RESOURCES) / GetParam().path;
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file << " was not made";
        // Every extension other than .wav is read as Ogg Vorbis.
        m_sound = file.extension() == ".wav" ? decodeWave(file) : decodeVorbis(file);
        ASSERT_GT(m_sound.frames(), 0u) << file << " holds no samples";
    }

    // Rounds down: at 44100 Hz, 0.001 s is 44 frames and 0.002 s is 88.
    std::size_t framesFor(double seconds) const {
        return static_cast<std::size_t>(seconds * static_cast<double>(m_sound.rate));
    }

    Decoded m_sound;
};

TEST_P(SynthesisedSound, HasTheRateChannelsAndLengthItsUseNeeds) {
    const ExpectedSound& expected = GetParam();
    EXPECT_EQ(m_sound.rate, 44100);
    EXPECT_EQ(m_sound.channels, expected.channels);
    EXPECT_GE(m_sound.seconds(), expected.minSeconds);
    EXPECT_LE(m_sound.seconds(), expected.maxSeconds);
}

TEST_P(SynthesisedSound, PeaksNearMinusThreeDecibelsAndIsAudible) {
    // As amplitudes, the limits are about 0.50 and 0.89 of full scale. The peak alone would let a
    // single spike in near silence pass, so the loudest 50 ms must also exceed -30 dB, about 0.03
    // as RMS.
    const double peakDecibels = decibels(peak(m_sound));
    EXPECT_GE(peakDecibels, -6.0);
    EXPECT_LE(peakDecibels, -1.0);
    EXPECT_GT(decibels(loudestWindowRms(m_sound)), -30.0) << "nothing in it is loud enough to hear";
}

TEST_P(SynthesisedSound, StartsAndEndsWithoutAClick) {
    const std::size_t last = m_sound.frames() - 1;
    for (int channel = 0; channel < m_sound.channels; ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        if (GetParam().loops) {
            // The seam must be no bigger a step than the music takes anyway, and both sides of it
            // must be music: a fade or padding there would leave a dip or a gap at every pass.
            EXPECT_LT(std::abs(m_sound.at(last, channel) - m_sound.at(0, channel)), 0.05);
            // The last and the first 44 frames must each peak above -50 dB, about 0.003. The range
            // at the end starts at last + 1 - millisecond so that it includes the last frame.
            const std::size_t millisecond = framesFor(0.001);
            EXPECT_GT(decibels(peakOf(m_sound, channel, last + 1 - millisecond, millisecond)), -50.0)
                << "the loop fades out or is padded";
            EXPECT_GT(decibels(peakOf(m_sound, channel, 0, millisecond)), -50.0)
                << "the loop fades in or is padded";
            EXPECT_LT(std::abs(m_sound.at(0, channel)), 0.2) << "the first pass would start on a step";
        } else {
            // A one-shot sound has silence on both sides, so its outer samples must be close to 0.
            // The 2 ms next to them must stay under 0.05, which demands a ramp and not just one
            // quiet sample.
            EXPECT_LT(std::abs(m_sound.at(0, channel)), 0.01);
            EXPECT_LT(std::abs(m_sound.at(last, channel)), 0.01);
            EXPECT_LT(peakOf(m_sound, channel, 0, framesFor(0.002)), 0.05) << "starts loud";
            EXPECT_LT(peakOf(m_sound, channel, last + 1 - framesFor(0.002), framesFor(0.002)), 0.05)
                << "ends loud";
        }
    }
}

// The loop point must also be smooth in slope, not only in value: the step across it compared
// with the steps around it.
TEST(SynthesisedMusic, LoopSeamIsNoRougherThanTheMusicAroundIt) {
    const std::filesystem::path file =
        std::filesystem::path(QUILLBERY_TEST_RESOURCES) / "scene/game/sounds/Busy Day At The Market-LOOP.ogg";
    const Decoded music = decodeVorbis(file);
    // Also keeps last - 64 below from wrapping round, as the index is unsigned.
    ASSERT_GT(music.frames(), 1000u);
    const std::size_t last = music.frames() - 1;
    for (int channel = 0; channel < music.channels; ++channel) {
        double largestStepNearby = 0.0;
        // The 64 steps that lead up to the last frame. The step from the last frame to the first
        // is left out, since that is the one being judged.
        for (std::size_t frame = last - 64; frame < last; ++frame)
            largestStepNearby = std::max(
                largestStepNearby,
                static_cast<double>(std::abs(music.at(frame + 1, channel) - music.at(frame, channel))));
        for (std::size_t frame = 0; frame < 64; ++frame)
            largestStepNearby = std::max(
                largestStepNearby,
                static_cast<double>(std::abs(music.at(frame + 1, channel) - music.at(frame, channel))));
        const double seam = std::abs(music.at(0, channel) - music.at(last, channel));
        // With a largest nearby step of 0.03, the seam may be up to 0.062. The constant leaves a
        // little room where the music around the seam is almost still and twice its step would be
        // next to nothing.
        EXPECT_LE(seam, 2.0 * largestStepNearby + 0.002) << "channel " << channel;
    }
}

std::string testName(const ::testing::TestParamInfo<ExpectedSound>& info) {
    std::string name;
    for (const char* c = info.param.path; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Runs each TEST_P above once for every entry in the table, so a new sound needs only a new row.
INSTANTIATE_TEST_SUITE_P(EverySound, SynthesisedSound, ::testing::ValuesIn(expectedSounds), testName);

} // namespace
