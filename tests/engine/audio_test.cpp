/*
 * Checks the engine's Audio channels in two ways. The HeadlessAudio tests build Audio(true), which
 * needs no device, and move time only by passing milliseconds to update(), so the ends of sounds
 * can be checked to the millisecond. The AudioDevice test builds Audio(false) on SDL's disk
 * driver, plays in real time and then analyses the samples written to the file. The sound files
 * are generated or decoded into a temporary directory that lasts for one test. Throughout,
 * channels count from 1, 0 addresses every channel in a call, and play() answers with the channel
 * used or nullopt.
 */
#include "engine/audio.hpp"
#include "engine/console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Audio;
using engine::AudioHandle;

// 0.25 s of a 660 Hz sine at amplitude 0.5: mono Ogg Vorbis at 8000 frames a second, 2000 frames, which
// hold a whole number of periods so that the tone loops without a step.
constexpr const char* toneOggBase64 =
    "T2dnUwACAAAAAAAAAAABAAAAAAAAAAQYzSMBHgF2b3JiaXMAAAAAAUAfAAAAAAAAQB8AAAAAAACZAU9nZ1MAAAAAAAAAAAAAAQAAAAEA"
    "AABsy1XYCkT//////////5ADdm9yYmlzNAAAAFhpcGguT3JnIGxpYlZvcmJpcyBJIDIwMjAwNzA0IChSZWR1Y2luZyBFbnZpcm9ubWVu"
    "dCkAAAAAAQV2b3JiaXMPQkNWAQAAAQAMUhQhJRlTSmMIlVJSKQUdY1BbRx1j1DlGIWQQU4hJGaV7TyqVWErIEVJYKUUdU0xTSZVSlilF"
    "HWMUU0ghU9YxZaFzFEuGSQklbE2udBZL6JljljFGHWPOWkqdY9YxRR1jUlJJoXMYOmYlZBQ6RsXoYnwwOpWiQii+x95S6S2FiluKvdca"
    "U+sthBhLacEIYXPttdXcSmrFGGOMMcbF4lMogtCQVQAAAQAAQAQBQkNWAQAKAADCUAxFUYDQkFUAQAYAgAAURXEUx3EcR5IkywJCQ1YB"
    "AEAAAAIAACiO4SiSI0mSZFmWZVmWpnmWqLmqL/uuLuuu7eq6DoSGrAQAgAAAGEahdUwqgxBDykOEFGPQM6MQQwxMxhxjTjSkDDKIM8WQ"
    "MohbLC6oEAShISsCgCgAAMAYxBhiDDnnpGRSIueYlE5KA52j1FHKKJUUS4wZpRJbiTGCzlHqKGWUQoylxYxSibHEVAAAQIADAECAhVBo"
    "yIoAIAoAgDAGKYWUQowp5hRziDHlHIMMMcYgZM4p6BiTTkrlnJPOSYkYY84xB5VzTkrnpHLQScmkEwAAEOAAABBgIRQasiIAiBMAMEiS"
    "plmaJoqWpomiZ4qq6omiqlqeZ5qeaaqqZ5qqaqqq65qq6sqW55mmZ5qq6pmmqoqm6rqmqrqup6q2bLqqLpuuatuu7Pq2a7u+7qmqbJuq"
    "K+um6sq66sq27rq27Uuep6qiqrquZ6quq7qubquua9uaasquqbqybbquLbuybOuuLOu6ZqqubLqqLZuuLOuu7Nq2Ksu6L7qubquyrPuq"
    "LPu+bOu67tq68Iuua+uqLOu+Ksu+Mdu28Mu6LhyTJ6qqp6qu65mq66qua9uq69q6ppqubLquLZuqK9uqLOu2K8u2rpmqLJuuK9um68qy"
    "Ksu+78qybouu6+umLOu6KsvC7uq6Mcy2rfui6+q6Ksu6r8qyrru67vuybgu7pqq6bsqyr5uyrPu2rgvLrNu6Mbqu76uyLfyqLAu/rvvC"
    "Mus+Y3RdX1dtWRhW2fZ93feVY9Z1YVltW/ldW2e8vm4Mu278yq0Ly7LatrHMuq0sr68bwy7sfFv4lZqq2rbpurpuyrKvy7outHXdV0bX"
    "9X3Vtn1flWXft4VfaRvDsIyuq/uqLOvCa8vKL+u6sOzCLyyrbSu/q+vKMNu6sNy+sCy/7gvLqtu+7+q60rV1Zbl9n7Ert/ELAAAYcAAA"
    "CDChDBQasiIAiBMAQBByDikGoWIKQgihpBBCKhVjUjLmpGTOSSmllBRKSa1iTErmnJTMMSmhlJZKKamEUloqpcQUSmktpdZiSqnFUEpr"
    "paTWSkmtpZRiTK3FGDEmJXNOSuaclJJSayWV1jLnKGUOSuogpJRKKq2k1GLmnKQOOisdhNRKKjGVlGILqcRWSmqtpBRjKzHV1FqOIaUY"
    "S0qxlZRabTHV1lqrNWJMSuaclMw5KiWl1koqrWXOSeogtNQ5KKmk1GIqKcXKOUkdhJQyyKiUlForqcQSUomttBRjKanF1GKuKcUWQ0kt"
    "lpRaLKnE1mKMtbVUUyelxZJSjCWVGFusubbWagylxFZKi7GklFtrMdcWY46hpBZLK7GVlFpsteXYWss1tVRjSq3WFmONMeWUa609p9Zi"
    "TTHV2lqsudWWW8y1505Ka6WUFktKMbbWYo0x5hxKaa2kFFspKcbWWq2txVxDKbGV0losqcTYYqy1xVZjaq3GFlutpbVaa629xlZbLq3V"
    "3GKsPbWUa6y15lhTbQUAAAw4AAAEmFAGCg1ZCQBEAQAAxjDGGIRGKceck9Io5ZxzUirnIISQUuYchBBSypyDUEpLmXMQSkkplJJSaq2F"
    "UlJqrbUCAAAKHAAAAmzQlFgcoNCQlQBAKgCAwXE0TRRV1XV9X7EsUVRV15Vt41csTRRVVXZtW/g1UVRV17Vt2xZ+TRRVVXZl2baFoqq6"
    "sm3bsm4Lw6iqrmvbsm3rqK6r27qt27ovVF1Zlm1bt3Ud17Z13fZ1XfgZs23rtm7rvvAjDEff+CHk4/t0QggAAE9wAAAqsGF1hJOiscBC"
    "Q1YCABkAAIAxShmFGDNIMaYYY0wxxpgAAIABBwCAABPKQKEhKwKAKAAAwDnnnHPOOeecc84555xzzjnnnHOOMcYYY4wxxhhjjDHGGGOM"
    "McYYY4wxxhhjjDHGGGNMAMBOhAPAToSFUGjISgAgHAAAQAghKSmllFJKEVPOQUkppZRSqhSDjEpKKaWUUqQUdZRSSimllCKloKSSUkop"
    "pZRJSSmllFJKKaWMOkoppZRSSimllFJKKaWUUkoppZRSSimllFJKKaWUUkoppZRSSimllFJKKaWUUkoppZRSSimllFJKKaWUUkoppZRS"
    "SimlVEoppZRSSimllFJKKaUUAGDy4AAAlWDjDCtJZ4WjwYWGrAQAcgMAAIUYgxBCaa2kVFJKJVXOQSgllJRKSimVlFKqmIMQSiqppZJS"
    "Sim10kEooZRQSikllFJKKCWEEEoJoZRUQiuphFJKB6GEEkIpoYRUSikllM5BKCGFDkJJpZTUQkgddFRSKSGVUkopJaWUOgihlJJSSy2V"
    "UlpKqXQSUimpldRSaqm1klIJoaRWSkklpdJaSSW1EkpJJaWUUksphVRSSSWEklIqJbWWWkqptdZSSKmVlFJKqaXUUkolpZBKSqmUklJq"
    "JZWUUmohlZRKSSmk1EoppaRUQkmppVJaSi21lEpJqbRUUkmllJRKSSmlUkpLKaUSSkqppZRaSSmFklJKKZWSUksltVRKCiWllFJJqbSU"
    "UksplZJSAQBABw4AAAFGVFqInWZceQSOKGSYgAIAAEAAQIAJIDBAUDAKQYAwAgEAAAAAwAAAHwAARwEQEdGcwQFCgsICQ4PDAwAAAAAA"
    "AAAAAAAAgE9nZ1MABNAHAAAAAAAAAQAAAAIAAACBTRguCREQEA8PERAPE7bkSw5x6Kc+GAAA5M8AAGMAvuUIOUcSAABEAGDnthMCAL7l"
    "CHlHQbfUBAAAe/+UAAC+5Qg5R0G/ywAAgN17AgC+5Qg5R0G/ywIAANYzAAC+5Qg5RxIAAAQAULyu1wQAAL7lCDlHEgAABADgWG0SAAC+"
    "5Qg5R0E/yg4AAHq+AQCy40j+x6FX5QEAYKvndQKA3agA";

// Collects six bits per character and emits a byte as soon as eight are there. "QQ==" gives 16
// twice, so 12 bits: the upper eight are 65, the letter A, and the four left over are dropped at
// the end. Padding and any other character outside the alphabet are skipped.
std::vector<char> decodeBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<char> bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) continue;
        // At most 12 bits are still wanted at any time. Older ones run out at the top of the
        // unsigned value, which is well defined, and the mask below hides those that remain.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xff));
        }
    }
    return bytes;
}

// Replaces what the path held before. The stream closes on return, so the whole content is in the
// file before a loader opens it.
void writeBytes(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A 16-bit PCM WAV file of a sine, the same in every channel.
void writeWav(const fs::path& path, int rate, int channels, int frames, double frequency = 440,
              double amplitude = 0.5) {
    std::vector<char> bytes;
    // Writes the low byte first, as WAV demands, whatever the byte order of the machine: put(8000,
    // 4) gives 40 1f 00 00 in hex.
    auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    // Copies exactly four characters and leaves out the terminating zero, so each tag must have at
    // least four; "fmt " needs its trailing space.
    auto text = [&bytes](const char* word) { bytes.insert(bytes.end(), word, word + 4); };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 2);
    text("RIFF");
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 8 + 16 for the format
    // chunk and 8 for the data chunk's header make 36, then come the samples.
    put(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put(16, 4);
    put(1, 2); // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame. Both follow from two bytes per sample, so a change
    // of sample size has to touch them, dataBytes and the bit depth together.
    put(static_cast<std::uint32_t>(rate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    text("data");
    put(dataBytes, 4);
    for (int frame = 0; frame < frames; ++frame) {
        const double sample = amplitude * std::sin(2 * std::numbers::pi * frequency * frame / rate);
        // Fits in 16 bits as long as the amplitude is at most 1: amplitude 0.5 peaks at 16384.
        const auto value = static_cast<std::int16_t>(std::lround(sample * 32767));
        // The samples of one frame stand side by side, one per channel. The cast to unsigned keeps
        // the bit pattern of negative values, which put() then splits into bytes.
        for (int c = 0; c < channels; ++c)
            put(static_cast<std::uint16_t>(value), 2);
    }
    writeBytes(path, bytes);
}

// Gives each test its own directory. The helpers create a file at its first request and hand back
// the same path afterwards, so a test may ask for the same tone repeatedly.
class AudioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // The random suffix keeps test processes that run at the same time out of each other's
        // files.
        m_dir = fs::temp_directory_path() / ("audio-test-" + std::to_string(seed()));
        fs::create_directories(m_dir);
    }
    // Runs after the test body, when the Audio objects local to it are already gone.
    void TearDown() override { fs::remove_all(m_dir); }

    const fs::path& dir() const { return m_dir; }

    // A mono WAV at 8000 frames a second, so that whole milliseconds are whole frames.
    fs::path wavOf(double ms) {
        // The name keeps only whole milliseconds and an existing file is reused, so callers must
        // pass whole numbers: 1000 gives tone-1000.wav with 8000 frames.
        const fs::path path = m_dir / ("tone-" + std::to_string(static_cast<int>(ms)) + ".wav");
        if (!fs::exists(path)) writeWav(path, 8000, 1, static_cast<int>(ms * 8));
        return path;
    }
    fs::path toneOgg() {
        const fs::path path = m_dir / "tone.ogg";
        if (!fs::exists(path)) writeBytes(path, decodeBase64(toneOggBase64));
        return path;
    }

private:
    fs::path m_dir;
};

enum class State { Inactive, Playing, Paused };

// Folds the three channel queries into one state and checks on the way that they agree: never
// playing and paused at once, and active exactly when one of the two holds. The checks are
// non-fatal, so a state is returned even when they fail.
State stateOf(const Audio& audio, int channel) {
    const bool playing = audio.isChannelPlaying(channel);
    const bool paused = audio.isChannelPaused(channel);
    EXPECT_FALSE(playing && paused) << "channel " << channel;
    EXPECT_EQ(audio.isChannelActive(channel), playing || paused) << "channel " << channel;
    return playing ? State::Playing : paused ? State::Paused : State::Inactive;
}

// Lists the channels in ascending order, so that tests can compare the result with a literal
// vector.
std::vector<int> activeChannels(const Audio& audio) {
    std::vector<int> active;
    for (int channel = 1; channel <= Audio::channelCount; ++channel)
        if (audio.isChannelActive(channel)) active.push_back(channel);
    return active;
}

using HeadlessAudio = AudioFiles;

TEST_F(HeadlessAudio, ChannelStatesFollowTheCallsMadeOnThem) {
    enum class Call { Pause, Resume, Rewind, Stop, PlayToTheEnd };
    // A step without a number means channel 5, the one that plays; 0 in the table stands for all
    // channels.
    struct Step {
        Call call;
        int channel = 5;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps; // made on channel 5 playing a 1000 ms sound
        int changed;             // what the last call returns
        State expected;
    };
    const Case cases[] = {
        {"just played", {}, 0, State::Playing},
        {"paused", {{Call::Pause}}, 1, State::Paused},
        {"paused twice", {{Call::Pause}, {Call::Pause}}, 0, State::Paused},
        {"paused then resumed", {{Call::Pause}, {Call::Resume}}, 1, State::Playing},
        {"resumed while playing", {{Call::Resume}}, 0, State::Playing},
        {"stopped", {{Call::Stop}}, 1, State::Inactive},
        {"stopped then resumed", {{Call::Stop}, {Call::Resume}}, 0, State::Inactive},
        {"stopped twice", {{Call::Stop}, {Call::Stop}}, 0, State::Inactive},
        {"all paused", {{Call::Pause, 0}}, 1, State::Paused},
        {"all paused then all resumed", {{Call::Pause, 0}, {Call::Resume, 0}}, 1, State::Playing},
        {"all stopped", {{Call::Stop, 0}}, 1, State::Inactive},
        {"rewound while paused", {{Call::Pause}, {Call::Rewind}}, 1, State::Paused},
        {"rewound while playing", {{Call::Rewind}}, 1, State::Playing},
        {"played to its end", {{Call::PlayToTheEnd}}, 0, State::Inactive},
        {"paused after its end", {{Call::PlayToTheEnd}, {Call::Pause}}, 0, State::Inactive},
        {"rewound after its end", {{Call::PlayToTheEnd}, {Call::Rewind}}, 0, State::Inactive},
        {"another channel paused", {{Call::Pause, 6}}, 0, State::Playing},
        {"another channel stopped", {{Call::Stop, 6}}, 0, State::Playing},
        {"channel 33 paused", {{Call::Pause, 33}}, 0, State::Playing},
        {"channel -1 stopped", {{Call::Stop, -1}}, 0, State::Playing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Audio audio(true);
        const AudioHandle sound = audio.loadSound(wavOf(1000));
        // Puts the clock at 0 before the play, so that PlayToTheEnd, which moves it to 1000, lands
        // exactly on the end of the 1000 ms sound.
        audio.update(0);
        ASSERT_EQ(audio.play(sound, {.channel = 5}), 5);
        // Overwritten by every step, so the table's count belongs to the last call alone: pausing
        // twice gives 1 and then 0.
        int changed = 0;
        for (const Step& step : c.steps) {
            switch (step.call) {
            case Call::Pause:
                changed = audio.pause(step.channel);
                break;
            case Call::Resume:
                changed = audio.resume(step.channel);
                break;
            case Call::Rewind:
                changed = audio.rewind(step.channel);
                break;
            case Call::Stop:
                changed = audio.stop(step.channel);
                break;
            case Call::PlayToTheEnd:
                audio.update(1000);
                // Reaching the end is no counted call, so rows that finish with it expect 0.
                changed = 0;
                break;
            }
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(stateOf(audio, 5), c.expected);
        // A paused channel still counts for its sound; only an ended or stopped one doesn't.
        EXPECT_EQ(audio.activeChannelsOf(sound), c.expected == State::Inactive ? 0 : 1);
        EXPECT_EQ(stateOf(audio, 6), State::Inactive);
        // Although 0 means all channels in pause() or stop(), it is no channel of its own and
        // reads as inactive even while channel 5 plays.
        EXPECT_FALSE(audio.isChannelActive(0));
        EXPECT_FALSE(audio.isChannelActive(33));
    }
}

TEST_F(HeadlessAudio, ReservedChannelsAreHandedOutOnlyWhenAskedForByNumber) {
    Audio audio(true);
    const AudioHandle sound = audio.loadSound(wavOf(1000));
    EXPECT_EQ(audio.reserveChannels(3), 3);
    EXPECT_EQ(audio.reservedChannels(), 3);

    // Plays without a number fill channels 4 to 32 in ascending order, and the 1000 ms sounds stay
    // active because update() isn't called meanwhile.
    for (int expected = 4; expected <= Audio::channelCount; ++expected)
        EXPECT_EQ(audio.play(sound), expected);
    EXPECT_EQ(audio.play(sound), std::nullopt) << "every unreserved channel is busy";
    for (int reserved = 1; reserved <= 3; ++reserved)
        EXPECT_FALSE(audio.isChannelActive(reserved));
    // A reserved channel can still be had by naming it.
    EXPECT_EQ(audio.play(sound, {.channel = 2}), 2);

    // The lowest free unreserved channel comes next, whichever freed first.
    audio.stop(9);
    // Channel 9 was freed before 5, yet 5 is handed out first.
    audio.stop(5);
    EXPECT_EQ(audio.play(sound), 5);
    EXPECT_EQ(audio.play(sound), 9);
    audio.stop(1);
    audio.stop(3);
    EXPECT_EQ(audio.play(sound), std::nullopt) << "a free reserved channel is not handed out unasked";

    // Channels that end free themselves for the next play.
    audio.update(1000);
    // Every sound so far has ended by 1000, including the one on reserved channel 2, so the lowest
    // channel above the three reserved ones is next.
    EXPECT_EQ(audio.play(sound), 4);

    // The count is clamped to the channels there are.
    EXPECT_EQ(audio.reserveChannels(40), 32);
    // With all 32 channels reserved, even a completely idle Audio refuses a play that names no
    // channel.
    audio.stopAll();
    EXPECT_EQ(audio.play(sound), std::nullopt);
    EXPECT_EQ(audio.play(sound, {.channel = 32}), 32);
    // A negative count clamps to 0 and gives every channel back, so the next play gets channel 1.
    EXPECT_EQ(audio.reserveChannels(-2), 0);
    EXPECT_EQ(audio.play(sound), 1);
}

TEST_F(HeadlessAudio, ChannelFreesOnceEveryPassHasPlayed) {
    struct Case {
        const char* name;
        // Counts repeats after the first pass, so 2 gives three passes of 1000 ms. Any negative
        // number is endless.
        int loops;
        double startMs; // time of the update before the play
        double lastActiveMs;
        std::optional<double> freeMs; // none: never ends
    };
    const Case cases[] = {
        {"once", 0, 0, 999.9, 1000},
        {"three passes", 2, 0, 2999.9, 3000},
        {"counted from the last update", 0, 500, 1499.9, 1500},
        {"endless", -1, 0, 1e9, std::nullopt},
        {"below -1 is endless", -7, 0, 1e9, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Audio audio(true);
        const AudioHandle sound = audio.loadSound(wavOf(1000));
        // A play starts at the time of the latest update, not at 0: begun at 500, a 1000 ms sound
        // ends at 1500.
        audio.update(c.startMs);
        ASSERT_EQ(audio.play(sound, {.loops = c.loops}), 1);
        audio.update(c.lastActiveMs);
        EXPECT_TRUE(audio.isChannelPlaying(1));
        // Endless rows have no end to check; for them, still playing at 1e9 ms is the whole test.
        if (c.freeMs) {
            audio.update(*c.freeMs);
            EXPECT_FALSE(audio.isChannelActive(1));
        }
    }
}

TEST_F(HeadlessAudio, PausedChannelKeepsTheTimeItHadLeft) {
    Audio audio(true);
    const AudioHandle sound = audio.loadSound(wavOf(1000));
    audio.update(0);
    audio.play(sound, {.channel = 4});
    audio.play(sound, {.channel = 5, .loops = 1});
    audio.update(400);
    // At 400 ms, channel 4 has 600 ms left, and channel 5, with two passes, 1600 ms. The long wait
    // until 60000 must use up neither.
    EXPECT_EQ(audio.pause(0), 2);
    audio.update(60000);
    EXPECT_EQ(stateOf(audio, 4), State::Paused) << "a paused sound does not end";
    EXPECT_EQ(stateOf(audio, 5), State::Paused);

    // Resumed at 60000 with 600 ms left, the channel has to end at 60600.
    EXPECT_EQ(audio.resume(4), 1);
    audio.update(60599);
    EXPECT_EQ(stateOf(audio, 4), State::Playing);
    audio.update(60600);
    EXPECT_EQ(stateOf(audio, 4), State::Inactive) << "600 ms were left at the pause";

    // Channel 4 has ended by now, so resuming all changes one channel. It continues at 60600 with
    // 1600 ms left and ends at 62200.
    EXPECT_EQ(audio.resume(0), 1);
    audio.update(62199);
    EXPECT_EQ(stateOf(audio, 5), State::Playing);
    audio.update(62200);
    EXPECT_EQ(stateOf(audio, 5), State::Inactive) << "1600 ms of two passes were left";
}

TEST_F(HeadlessAudio, RewindStartsTheFirstPassAgain) {
    Audio audio(true);
    const AudioHandle sound = audio.loadSound(wavOf(1000));
    audio.update(0);
    audio.play(sound, {.loops = 1});
    // Half way through the second of two passes. Rewinding brings back both, so the end moves to
    // 1500 + 2000 = 3500; restarting just the current pass would end at 2500.
    audio.update(1500);
    EXPECT_EQ(audio.rewind(1), 1);
    audio.update(3499);
    EXPECT_TRUE(audio.isChannelPlaying(1));
    audio.update(3500);
    EXPECT_FALSE(audio.isChannelActive(1));
}

TEST_F(HeadlessAudio, OnCompleteTellsFromUpdateHowTheChannelEnded) {
    Audio audio(true);
    const AudioHandle sound = audio.loadSound(wavOf(1000));
    std::vector<std::pair<int, bool>> calls;
    // Notes each call in the order it arrives, so the comparisons below check order and number as
    // well as the flag.
    auto record = [&calls](int channel, bool completed) { calls.emplace_back(channel, completed); };
    audio.update(0);
    audio.play(sound, {.channel = 4, .onComplete = record});
    audio.play(sound, {.channel = 5, .onComplete = record});
    audio.update(200);
    // Starts at 200 with two passes, so it is due at 2200, well after channel 4 at 1000.
    audio.play(sound, {.channel = 6, .loops = 1, .onComplete = record});

    // A stopped channel reports false, a channel that played out reports true. The report for this
    // one comes with the update at 500.
    audio.stop(5);
    EXPECT_TRUE(calls.empty()) << "callbacks wait for update()";
    audio.update(500);
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{5, false}}));

    calls.clear();
    audio.update(999);
    EXPECT_TRUE(calls.empty());
    audio.update(1000);
    audio.update(2199);
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{4, true}})) << "once, after every pass";
    audio.update(2200);
    // Nothing is active any more, so this stop and the late update must add no call for channels
    // that have already reported.
    audio.stop(0);
    audio.update(9000);
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{4, true}, {6, true}}));
}

TEST_F(HeadlessAudio, TwoStreamsAndASoundPauseAndEndIndependently) {
    Audio audio(true);
    const AudioHandle music = audio.loadStream(wavOf(4000));
    const AudioHandle bonusMusic = audio.loadStream(wavOf(2000));
    const AudioHandle sound = audio.loadSound(wavOf(1000));
    ASSERT_TRUE(music.isStream());
    ASSERT_FALSE(sound.isStream());
    audio.reserveChannels(3);
    audio.update(0);
    // Channels 1 to 3 are reserved, so the streams name theirs, while the sound, which names none,
    // gets channel 4.
    EXPECT_EQ(audio.play(music, {.channel = 1, .loops = -1}), 1);
    EXPECT_EQ(audio.play(bonusMusic, {.channel = 2}), 2);
    EXPECT_EQ(audio.play(sound), 4);

    EXPECT_EQ(audio.pause(1), 1);
    EXPECT_EQ(stateOf(audio, 2), State::Playing);
    EXPECT_EQ(stateOf(audio, 4), State::Playing);
    // Goes through pointers because a braced list of the handles themselves would hold copies.
    for (const AudioHandle* each : {&music, &bonusMusic, &sound})
        EXPECT_EQ(audio.activeChannelsOf(*each), 1) << "each on its own channel, paused or playing";
    audio.update(1000);
    EXPECT_EQ(audio.activeChannelsOf(sound), 0);
    EXPECT_EQ(activeChannels(audio), (std::vector<int>{1, 2}));
    // The second stream stops half way, with 1000 of its 2000 ms left. Resumed at 9000, it must
    // end at 10000, while the endless one carries on.
    EXPECT_EQ(audio.pause(2), 1);
    EXPECT_EQ(audio.resume(1), 1);
    audio.update(9000);
    EXPECT_EQ(stateOf(audio, 1), State::Playing);
    EXPECT_EQ(stateOf(audio, 2), State::Paused);
    audio.resume(2);
    audio.update(9999);
    EXPECT_EQ(stateOf(audio, 2), State::Playing);
    audio.update(10000);
    EXPECT_EQ(activeChannels(audio), (std::vector<int>{1}));
}

TEST_F(HeadlessAudio, StreamPlaysOnOneChannelAtATimeFromItsStart) {
    Audio audio(true);
    const AudioHandle music = audio.loadStream(wavOf(1000));
    audio.update(0);
    audio.play(music, {.channel = 1});
    audio.update(600);
    audio.pause(1);
    EXPECT_EQ(audio.play(music, {.channel = 2}), std::nullopt) << "still active on channel 1";
    EXPECT_EQ(activeChannels(audio), (std::vector<int>{1}));
    audio.stop(1);
    // Begins at 600 and must last the full 1000 ms, until 1600. Had the stream kept its position
    // of 600 ms, it would end at 1000.
    EXPECT_EQ(audio.play(music, {.channel = 2}), 2);
    audio.update(1599);
    EXPECT_TRUE(audio.isChannelPlaying(2));
    audio.update(1600);
    EXPECT_TRUE(activeChannels(audio).empty()) << "it started over, not from 600 ms";

    // A sound may play on several channels at once.
    const AudioHandle sound = audio.loadSound(wavOf(1000));
    audio.play(sound, {.channel = 1});
    audio.play(sound, {.channel = 2});
    EXPECT_EQ(activeChannels(audio), (std::vector<int>{1, 2}));
    EXPECT_EQ(audio.activeChannelsOf(sound), 2);
    // A default handle names no sound and so matches no channel, not even the idle ones.
    EXPECT_EQ(audio.activeChannelsOf(AudioHandle()), 0);
}

TEST_F(HeadlessAudio, VolumesBelongToChannelsAndAreClamped) {
    Audio audio(true);
    EXPECT_FLOAT_EQ(audio.volume(1), 1);
    EXPECT_FLOAT_EQ(audio.maxVolume(32), 1);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1);

    // Channel 0 sets all channels, so the single setting for channel 3 has to come after it or it
    // would be overwritten.
    audio.setMaxVolume(0, 0.8f);
    audio.setVolume(0, 0.1f);
    audio.setVolume(3, 0.9f);
    for (int channel = 1; channel <= Audio::channelCount; ++channel) {
        // Channel 3 reads back 0.9 although its maximum is 0.8: the two values are kept
        // separately, and volume() returns the one that was set.
        EXPECT_FLOAT_EQ(audio.volume(channel), channel == 3 ? 0.9f : 0.1f) << channel;
        EXPECT_FLOAT_EQ(audio.maxVolume(channel), 0.8f) << channel;
    }
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1) << "channel 0 means every channel, not the master volume";

    // Settings are clamped to the range 0 to 1: 1.5 becomes 1 and -1 becomes 0. Reading a number
    // that is no single channel, such as 0 or 33, gives 0.
    audio.setVolume(2, 1.5f);
    audio.setVolume(4, -1);
    audio.setMasterVolume(3);
    EXPECT_FLOAT_EQ(audio.volume(2), 1);
    EXPECT_FLOAT_EQ(audio.volume(4), 0);
    EXPECT_FLOAT_EQ(audio.masterVolume(), 1);
    EXPECT_FLOAT_EQ(audio.volume(0), 0);
    EXPECT_FLOAT_EQ(audio.volume(33), 0);
    audio.setVolume(33, 0.5f); // ignored

    // A play or a stop keeps the channel's volume.
    const AudioHandle sound = audio.loadSound(wavOf(100));
    audio.play(sound, {.channel = 3});
    audio.stop(3);
    EXPECT_FLOAT_EQ(audio.volume(3), 0.9f);

    EXPECT_FALSE(audio.isAmbientMix());
    audio.setAmbientMix();
    EXPECT_TRUE(audio.isAmbientMix());
}

TEST_F(HeadlessAudio, StopAllEndsPlayingAndPausedChannels) {
    Audio audio(true);
    const AudioHandle sound = audio.loadSound(wavOf(1000));
    const AudioHandle music = audio.loadStream(wavOf(3000));
    audio.reserveChannels(3);
    audio.play(music, {.channel = 1, .loops = -1});
    audio.play(sound, {.channel = 3});
    // These two land on channels 4 and 5, so the pause of 5 below leaves one sound playing and one
    // paused for stopAll() to end.
    audio.play(sound);
    audio.play(sound);
    audio.pause(1);
    audio.pause(5);
    audio.stopAll();
    EXPECT_TRUE(activeChannels(audio).empty());
    EXPECT_EQ(audio.stop(0), 0);
    EXPECT_EQ(audio.play(sound), 4);
}

TEST_F(HeadlessAudio, LoadMeasuresFilesAndRefusesWhatItCannotRead) {
    // Duration counts frames, not samples: 22050 frames at 44100 a second last 500 ms, however
    // many channels each frame has.
    writeWav(dir() / "stereo.wav", 44100, 2, 22050);
    writeBytes(dir() / "notes.txt", {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
    std::vector<char> truncated = decodeBase64(toneOggBase64);
    // Keeps the start of a real Ogg file, so the content begins plausibly but can't be decoded to
    // a tone.
    truncated.resize(60);
    writeBytes(dir() / "truncated.ogg", truncated);
    struct Case {
        fs::path path;
        bool valid;
        double durationMs;
    };
    const Case cases[] = {
        {wavOf(1000), true, 1000},       {dir() / "stereo.wav", true, 500},
        {toneOgg(), true, 250},          {dir() / "missing.ogg", false, 0},
        {dir() / "notes.txt", false, 0}, {dir() / "truncated.ogg", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        Audio audio(true);
        // Both ways of loading must agree on validity and length. A file that can't be read yields
        // an invalid handle of length 0, which play() refuses.
        for (const AudioHandle& handle : {audio.loadSound(c.path), audio.loadStream(c.path)}) {
            EXPECT_EQ(handle.valid(), c.valid);
            EXPECT_DOUBLE_EQ(handle.durationMs(), c.durationMs);
            if (!c.valid) {
                EXPECT_EQ(audio.play(handle), std::nullopt);
                EXPECT_TRUE(activeChannels(audio).empty());
            }
        }
    }
}

// A damaged file is told of in one console line naming it, however often it is loaded and played,
// and never plays. A file cut short at any point counts as damaged, even where its decoder would play
// what is left.
TEST_F(HeadlessAudio, DamagedFileGetsOneLineNamingItAndNeverPlays) {
    const std::vector<char> ogg = decodeBase64(toneOggBase64);
    // Takes the bytes by value, so the originals stay whole for the other cases.
    auto cut = [](std::vector<char> bytes, std::size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    writeWav(dir() / "whole.wav", 8000, 1, 800);
    std::vector<char> wav;
    {
        std::ifstream in(dir() / "whole.wav", std::ios::binary);
        wav.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A fixed formula, so every run sees the same bytes; they begin with neither the "OggS" nor
    // the "RIFF" mark.
    std::vector<char> garbage(700);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(i * 37 + 11);
    struct Case {
        const char* name;
        std::optional<std::vector<char>> bytes; // a directory where there is none
        const char* problem;
    };
    // An Ogg page starts with "OggS", so cutting at the last one leaves whole pages only, and the
    // damage shows just in the missing end of the stream. The WAV loses a single 16-bit sample, so
    // its header promises two bytes more than there are.
    const Case cases[] = {
        {"garbage.ogg", garbage, "neither Ogg Vorbis nor WAV"},
        {"empty.ogg", std::vector<char>{}, "is empty"},
        {"headers-only.ogg", cut(ogg, 60), "is truncated"},
        {"half.ogg", cut(ogg, ogg.size() / 2), "is truncated"},
        {"last-byte-missing.ogg", cut(ogg, ogg.size() - 1), "is truncated"},
        {"last-page-missing.ogg", cut(ogg, std::string_view(ogg.data(), ogg.size()).rfind("OggS")),
         "is truncated"},
        {"samples-missing.wav", cut(wav, wav.size() - 2), "is truncated"},
        {"folder.ogg", std::nullopt, "is a directory"},
    };
    // The Audio objects get no console of their own here; their messages arrive at the shared one,
    // which is why capture is started on it and stopped again at the end.
    engine::Console& console = engine::console();
    console.startCapture();
    for (const Case& c : cases) {
        for (const bool stream : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stream ? " as a stream" : " as a sound"));
            const fs::path path = dir() / c.name;
            if (c.bytes)
                writeBytes(path, *c.bytes);
            else
                fs::create_directories(path);
            // Empties the log before each run, so that the expected list is one line per file and
            // way of loading.
            console.clear();
            Audio audio(true);
            // Two loads with two plays each make six occasions to complain, and exactly one line
            // may come of them.
            for (int load = 0; load < 2; ++load) {
                const AudioHandle handle = stream ? audio.loadStream(path) : audio.loadSound(path);
                EXPECT_EQ(audio.play(handle), std::nullopt);
                EXPECT_EQ(audio.play(handle), std::nullopt);
                EXPECT_FALSE(handle.valid());
            }
            EXPECT_EQ(console.lines(),
                      std::vector<std::string>{"Audio: cannot load " + path.string() + ": " + c.problem});
        }
    }
    // The console is shared by the whole process, so capture must not stay on for the tests that
    // follow.
    console.stopCapture();
}

TEST_F(HeadlessAudio, PlayRefusesChannelsThatDoNotExistOrAreActive) {
    Audio audio(true);
    const AudioHandle sound = audio.loadSound(wavOf(1000));
    const AudioHandle shortSound = audio.loadSound(wavOf(100));
    EXPECT_EQ(audio.play(sound, {.channel = 33}), std::nullopt);
    EXPECT_EQ(audio.play(sound, {.channel = -1}), std::nullopt);
    EXPECT_EQ(audio.play(AudioHandle{}, {.channel = 2}), std::nullopt);
    EXPECT_TRUE(activeChannels(audio).empty());

    audio.update(0);
    audio.play(sound, {.channel = 2});
    audio.play(sound, {.channel = 3});
    audio.pause(3);
    // A busy channel is refused whether it is playing or paused; naming it doesn't replace its
    // sound.
    EXPECT_EQ(audio.play(shortSound, {.channel = 2}), std::nullopt);
    EXPECT_EQ(audio.play(shortSound, {.channel = 3}), std::nullopt);
    // Had the 100 ms sound taken over channel 2, the channel would have been free long before 999.
    audio.update(999);
    EXPECT_EQ(stateOf(audio, 2), State::Playing) << "the refused play left the first one alone";
    audio.update(1000);
    EXPECT_EQ(audio.play(shortSound, {.channel = 2}), 2) << "free again once it ended";
}

// Amplitude of one frequency in a Hann-windowed stretch of samples (a single-frequency DFT).
double amplitudeAt(const std::vector<float>& left, std::size_t start, std::size_t length, double frequency,
                   int rate) {
    std::complex<double> sum;
    double weights = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The window falls to zero at both ends, which keeps the other tone from leaking into the
        // result when the stretch cuts a period short. The length must be at least 2 because of
        // the division, and start + length may not exceed the samples.
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (length - 1));
        // Counting from the start of the recording turns the sum by some angle only; the magnitude
        // taken at the end ignores it.
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(start + i) / rate;
        sum += window * left[start + i] * std::polar(1.0, -phase);
        weights += window;
    }
    // A real sine puts half of its amplitude at the positive frequency, hence the 2, and dividing
    // by the summed weights removes the damping of the window. A sine of 0.3 thus gives about 0.3.
    return 2 * std::abs(sum) / weights;
}

// Sets an environment variable for its lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        // Copied into a string before the change, because setenv may invalidate what getenv
        // returned.
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was unset before is removed again, not left behind as an empty one.
    ~ScopedEnvironment() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // A copy would restore the variable a second time, at the end of its own lifetime.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // below do.
    const char* m_name;
    std::optional<std::string> m_old;
};

using AudioDevice = AudioFiles;

TEST_F(AudioDevice, MixesASoundAndALoopingStreamIntoRealOutput) {
    const fs::path output = dir() / "output.raw";
    // Both variables must be set before the Audio opens its device, and stay set until it is gone.
    // SDL then writes the mix to the named file instead of playing it.
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnvironment file("SDL_DISKAUDIOFILE", output.string());
    writeWav(dir() / "beep.wav", 22050, 1, 6615, 440, 0.6); // 300 ms
    // Loaded without a device, the sound is decoded for the device when it first plays there.
    const AudioHandle beep = Audio(true).loadSound(dir() / "beep.wav");
    int rate = 0;
    std::vector<std::pair<int, bool>> calls;
    double beepEndedMs = 0;
    {
        // Lives in its own block, so that the device is closed before the file is read below.
        Audio audio(false);
        ASSERT_TRUE(audio.hasDevice());
        rate = audio.sampleRate();
        ASSERT_GT(rate, 0);
        const AudioHandle music = audio.loadStream(toneOgg());
        ASSERT_TRUE(beep && music);
        // The beep has amplitude 0.6 and plays at 0.5, so 0.3 is expected in the output. The
        // maximum caps the stream's 0.6 at 0.3 and doesn't multiply it; with a tone of 0.5 that
        // makes 0.15.
        audio.setVolume(4, 0.5f);
        audio.setVolume(1, 0.6f);
        audio.setMaxVolume(1, 0.3f); // the stream plays at 0.3

        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        // Drives update() with real time in steps of about 5 ms. The time is stored before the
        // call, so the completion callback below reads the moment at which it was called.
        auto runUntil = [&](double ms) {
            while (elapsed < ms) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                              .count();
                audio.update(elapsed);
            }
        };
        audio.update(0);
        EXPECT_EQ(audio.play(music, {.channel = 1, .loops = -1}), 1);
        EXPECT_EQ(audio.play(beep, {.channel = 4,
                                    .loops = 1,
                                    .onComplete =
                                        [&](int channel, bool completed) {
                                            calls.emplace_back(channel, completed);
                                            beepEndedMs = elapsed;
                                        }}),
                  4);
        runUntil(1100);
        EXPECT_FALSE(audio.isChannelActive(4)) << "the sound has played its two passes";
        EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{4, true}}));
        // Two passes of 300 ms end at 600 at the earliest nominal time; the wide bounds leave room
        // for buffering and a busy machine.
        EXPECT_GT(beepEndedMs, 550);
        EXPECT_LT(beepEndedMs, 1000);
        EXPECT_TRUE(audio.isChannelPlaying(1)) << "the stream loops endlessly";

        EXPECT_EQ(audio.pause(1), 1);
        // Keeps the stream paused for about 200 ms, the one gap that the analysis of the output
        // looks for.
        runUntil(1300);
        EXPECT_TRUE(audio.isChannelPaused(1));
        EXPECT_EQ(audio.resume(1), 1);
        runUntil(1500);
        // Silence from here on shows that a volume change is heard at once.
        audio.setVolume(1, 0);
        runUntil(1800);
        EXPECT_TRUE(audio.isChannelPlaying(1));
    }

    std::ifstream written(output, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    // The output is taken as interleaved stereo floats, 8 bytes a frame, so a remainder would mean
    // that this layout is wrong.
    ASSERT_EQ(bytes.size() % (2 * sizeof(float)), 0u);
    const std::size_t frames = bytes.size() / (2 * sizeof(float));
    ASSERT_GT(frames, static_cast<std::size_t>(rate)) << "more than a second of output";
    std::vector<float> samples(frames * 2);
    // Copies the bytes into real floats, since reading them through a cast pointer would break the
    // aliasing rules.
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    std::vector<float> left(frames);
    float peak = 0;
    float sideDifference = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = samples[2 * i];
        peak = std::max({peak, std::abs(samples[2 * i]), std::abs(samples[2 * i + 1])});
        sideDifference = std::max(sideDifference, std::abs(samples[2 * i] - samples[2 * i + 1]));
    }
    EXPECT_LT(peak, 0.47f) << "not clipped: 0.3 of the sound plus 0.15 of the stream at most";
    EXPECT_LT(sideDifference, 1e-6f) << "mono sources play alike on both sides";

    // Each source is heard at its own gain, both at once, and the sound for its two passes.
    const std::size_t window = 2048;
    double beepLoudest = 0;
    double musicLoudest = 0;
    bool together = false;
    double beepHeardMs = 0;
    for (std::size_t start = 0; start + window <= frames; start += window / 2) {
        const double beepAmplitude = amplitudeAt(left, start, window, 440, rate);
        const double musicAmplitude = amplitudeAt(left, start, window, 660, rate);
        beepLoudest = std::max(beepLoudest, beepAmplitude);
        musicLoudest = std::max(musicLoudest, musicAmplitude);
        // Both tones must be strong within one and the same window, which shows that they are
        // mixed and not played in turn.
        together = together || (beepAmplitude > 0.2 && musicAmplitude > 0.1);
        // The threshold is half of the beep's 0.3, which a window reaches when about half of its
        // weight lies in the beep. Each window counts for the step to the next one, so the sum
        // approximates the beep's 600 ms.
        if (beepAmplitude > 0.15) beepHeardMs += 1000.0 * (window / 2) / rate;
    }
    EXPECT_NEAR(beepLoudest, 0.3, 0.03);
    EXPECT_NEAR(musicLoudest, 0.15, 0.02);
    EXPECT_TRUE(together);
    EXPECT_NEAR(beepHeardMs, 600, 50);

    // From the first sound to the volume change the looping stream leaves no gap (a silent run of more
    // than a millisecond) but the pause, and after the change nothing is heard.
    const auto audible = [&left](std::size_t i) { return std::abs(left[i]) >= 0.003f; };
    // Trims the silence at both ends, so that the start of the output and the muted tail don't
    // count as gaps; last ends up one past the final audible frame.
    std::size_t first = 0;
    while (first < frames && !audible(first))
        ++first;
    std::size_t last = frames;
    while (last > first && !audible(last - 1))
        --last;
    std::vector<double> gapsMs;
    std::size_t run = 0;
    for (std::size_t i = first; i < last; ++i) {
        run = audible(i) ? 0 : run + 1;
        // A run gets its entry when it reaches one millisecond and then updates it frame by frame,
        // so the entry must be added before back() is used. At 44100 the limit is 44 frames: a run
        // of 50 leaves one gap of about 1.13 ms, a run of 43 none.
        if (run == static_cast<std::size_t>(rate / 1000)) gapsMs.push_back(0);
        if (run >= static_cast<std::size_t>(rate / 1000)) gapsMs.back() = 1000.0 * run / rate;
    }
    ASSERT_EQ(gapsMs.size(), 1u) << "only the pause is silent";
    // The pause lasted about 200 ms; the bounds allow for output that was already buffered when
    // the calls were made.
    EXPECT_GT(gapsMs[0], 100);
    EXPECT_LT(gapsMs[0], 300);
    // Sound runs from the start to the volume change at about 1500 ms, with the pause included in
    // that span.
    EXPECT_GT(1000.0 * static_cast<double>(last - first) / rate, 1300);
    EXPECT_GT(frames - last, static_cast<std::size_t>(rate / 10)) << "silent for the last 100 ms at least";
}

} // namespace
