/*
 * Checks the sfx functions against the audio engine beneath them: what the sound table holds,
 * which channel a play is given, and how the musicOn and soundOn settings bear on playing and
 * resuming. SfxTest starts the sound layer before a test body runs; the body then acts through
 * sfx:: and reads the effect back from engine::audio(), the returned optional channel and the
 * console lines. Parameterised fixtures derive from it and run one body over platforms, settings
 * or channel states. Engine, settings and console keep their state within a test, so the order of
 * play, setting change and resume decides the outcome.
 */
#include "scene/sfx.hpp"

#include "config/game-config.hpp"
#include "engine/audio.hpp"
#include "engine/device.hpp"
#include "engine/record.hpp"
#include "support/game-test.hpp"

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using testing_support::GameTest;

namespace {

using Lines = std::vector<std::string>;

// The helpers hold no copy of anything: table() and audio() hand out references to the objects in
// use, so a call made after a reset or a stop shows the new state.
class SfxTest : public GameTest {
protected:
    // The base fixture is set up before init() touches the engine. As init() has already run when
    // a body starts, a body that calls it again is testing a repeated call.
    void SetUp() override {
        GameTest::SetUp();
        sfx::init();
    }
    static const sfx::SoundTable& table() { return sfx::soundTable(); }
    static engine::Audio& audio() { return engine::audio(); }

    // Playing or paused channels, by number.
    static std::vector<int> activeChannels() {
        std::vector<int> active;
        // Channel numbers start at 1 and include channelCount itself. Walking them upwards gives
        // an ascending list, which can be compared directly with a literal such as {1, 2}.
        for (int channel = 1; channel <= engine::Audio::channelCount; ++channel)
            if (audio().isChannelActive(channel)) active.push_back(channel);
        return active;
    }
};

// ---- the sound table ------------------------------------------------------------------------------

struct TableEntry {
    const char* name;
    // A pointer to a member names a field rather than one handle. It is applied to the table at
    // the moment of the check, so the same list serves for a loaded table and for one that stop()
    // has emptied.
    engine::AudioHandle sfx::SoundTable::*handle;
    bool stream;
};

// The size has to grow with the list. A seventeenth entry does not compile under 16, while a
// removed one would leave a zeroed entry at the end, whose null member pointer must not be applied
// to a table.
constexpr std::array<TableEntry, 16> tableEntries{{
    {"backgroundMusic", &sfx::SoundTable::backgroundMusic, true},
    {"bonusMusic", &sfx::SoundTable::bonusMusic, true},
    {"missedSound", &sfx::SoundTable::missedSound, false},
    {"gameOverSound", &sfx::SoundTable::gameOverSound, false},
    {"fanfareSound", &sfx::SoundTable::fanfareSound, false},
    {"carouselNegativeSound", &sfx::SoundTable::carouselNegativeSound, false},
    {"successSound", &sfx::SoundTable::successSound, false},
    {"scanSound", &sfx::SoundTable::scanSound, false},
    {"rescanSound", &sfx::SoundTable::rescanSound, false},
    {"bombFuseSound", &sfx::SoundTable::bombFuseSound, false},
    {"bombExplosionSound", &sfx::SoundTable::bombExplosionSound, false},
    {"buttonPressedSound", &sfx::SoundTable::buttonPressedSound, false},
    {"playButtonSound", &sfx::SoundTable::playButtonSound, false},
    {"wrongBarcodeSound", &sfx::SoundTable::wrongBarcodeSound, false},
    {"cashDrawerSound", &sfx::SoundTable::cashDrawerSound, false},
    {"levelCompleteSound", &sfx::SoundTable::levelCompleteSound, false},
}};

class SfxPlatformTest : public SfxTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SfxPlatformTest, EveryEntryLoadsWithThePlatformsExtensionTheTwoMusicTracksAsStreams) {
    // The profile is set before the reset because SetUp() has already run init() under the earlier
    // profile. Without the reset the loop would look at the handles of that first run whatever the
    // parameter says.
    engine::device().setProfile({.platformName = GetParam()});
    sfx::resetSoundTable();

    EXPECT_EQ(sfx::fileExtension(), ".ogg");
    for (const TableEntry& entry : tableEntries) {
        // The plain dot binds tighter than .* does, so entry.handle is read first and then applied
        // to the table. Calling a method on the result takes parentheses, as in the loop after
        // stop() in the next test.
        const engine::AudioHandle& handle = table().*entry.handle;
        // An entry that did not load ends the test here, since stream and duration mean nothing
        // for an invalid handle. The two checks after it let the loop go on, so one run can report
        // several wrong entries.
        ASSERT_TRUE(handle.valid()) << entry.name;
        EXPECT_EQ(handle.isStream(), entry.stream) << entry.name;
        EXPECT_GT(handle.durationMs(), 0) << entry.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Platforms, SfxPlatformTest, ::testing::Values("android", "ios", "linux"));

TEST_F(SfxTest, TableIsLoadedOnceAndStopEmptiesItForGood) {
    const sfx::SoundTable* first = &table();
    sfx::init();
    EXPECT_EQ(&table(), first);

    // Music and a sound are started so that stop() has something to silence; on an idle engine the
    // check for no active channels would pass by itself.
    ASSERT_TRUE(sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1}));
    ASSERT_TRUE(sfx::playSound(table().scanSound));
    sfx::stop();

    EXPECT_TRUE(activeChannels().empty());
    for (const TableEntry& entry : tableEntries)
        EXPECT_FALSE((table().*entry.handle).valid()) << entry.name;
    // Asking for the table again after stop() does not reload it. Playing the empty handle gives
    // no channel and prints nothing, unlike a play refused by a setting.
    EXPECT_EQ(sfx::playSound(table().scanSound), std::nullopt);
    EXPECT_TRUE(consoleLines().empty());
}

// ---- channel plan ---------------------------------------------------------------------------------

TEST_F(SfxTest, InitSetsVolumesCeilingsReservationAndTheAmbientMixAnew) {
    // SetUp() has already called init(), so a second call that did nothing would go unnoticed.
    // These three lines first move volume, ceiling and reservation to values other than the ones
    // expected below.
    audio().setVolume(0, 0.5f);
    audio().setMaxVolume(0, 0.3f);
    audio().reserveChannels(0);

    sfx::init();

    EXPECT_EQ(audio().reservedChannels(), 3);
    EXPECT_TRUE(audio().isAmbientMix());
    for (int channel = 1; channel <= engine::Audio::channelCount; ++channel) {
        EXPECT_FLOAT_EQ(audio().maxVolume(channel), 1) << channel;
        // Channel 3, where these tests put the bomb fuse, is expected at 0.9 and the others at
        // 0.1, the music channels 1 and 2 included. The streamed number tells which channel
        // failed.
        EXPECT_FLOAT_EQ(audio().volume(channel), channel == 3 ? 0.9f : 0.1f) << channel;
    }
    EXPECT_FLOAT_EQ(audio().masterVolume(), 1);
}

TEST_F(SfxTest, UnaskedPlaysFillChannelsFourToThirtyTwoAndNeverTheReservedOnes) {
    std::vector<int> given;
    // With 3 of the 32 channels reserved, 32 - 3 = 29 plays fit. There is no advance() between
    // them, so the early ones still hold their channels when the last one asks.
    for (int i = 0; i < 29; ++i) {
        const std::optional<int> channel = sfx::playSound(table().bombFuseSound);
        ASSERT_TRUE(channel) << i;
        given.push_back(*channel);
    }
    std::vector<int> expected;
    for (int channel = 4; channel <= 32; ++channel)
        expected.push_back(channel);
    EXPECT_EQ(given, expected);

    // The thirtieth play gets nothing although channels 1 to 3 are idle: a reserved channel has to
    // be asked for by number, as the next line does with 3. The last two checks show that 1 and 2
    // were not handed out on the way.
    EXPECT_EQ(sfx::playSound(table().bombFuseSound), std::nullopt);
    EXPECT_EQ(sfx::playSound(table().bombFuseSound, {.channel = 3}), 3);
    EXPECT_FALSE(audio().isChannelActive(1));
    EXPECT_FALSE(audio().isChannelActive(2));
}

TEST_F(SfxTest, BackgroundMusicLoopsOnChannelOneWhileAOnePassTrackEnds) {
    const double length = table().backgroundMusic.durationMs();
    EXPECT_EQ(sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1}), 1);
    EXPECT_EQ(sfx::playMusic(table().bonusMusic, {.channel = 2}), 2);
    const double bonusLength = table().bonusMusic.durationMs();

    // The wait must cover more than two passes of the looping track and also the whole of the
    // other one. With lengths of 1000 and 4000 ms it is max(2500, 4100) = 4100 ms; 2500 ms alone
    // would leave the second track still running.
    advance(std::max(length * 2.5, bonusLength + 100));

    EXPECT_TRUE(sfx::isChannelPlaying(1));
    EXPECT_FALSE(sfx::isChannelActive(2));
}

TEST_F(SfxTest, ChannelQueriesAnswerFalseWithoutAChannel) {
    ASSERT_EQ(sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1}), 1);
    // A paused channel tells the two queries apart: it still counts as active but not as playing.
    sfx::pauseMusic(1);

    EXPECT_TRUE(sfx::isChannelActive(1));
    EXPECT_FALSE(sfx::isChannelPlaying(1));
    // An empty optional and the number 0 both stand for "no channel". Channel 1 is still held
    // meanwhile, so a query that took either of them to mean any channel would answer true to the
    // first question.
    for (std::optional<int> none : {std::optional<int>{}, std::optional<int>{0}}) {
        EXPECT_FALSE(sfx::isChannelActive(none));
        EXPECT_FALSE(sfx::isChannelPlaying(none));
    }
}

// ---- gates ----------------------------------------------------------------------------------------

enum class Kind { music, sound };
// The values serve as indexes into the name list in caseName(), so both must keep the same order.
// A new value also needs its case in applySetting().
enum class Setting { on, off, unset, notAFlag, otherOff };
enum class Operation { play, resume };

// GoogleTest requires the names within a suite to be distinct and free of spaces and dashes, so
// the parts are simply joined: sound, notAFlag and resume give "SoundNotAFlagResume".
std::string caseName(Kind kind, Setting setting, Operation operation) {
    static const char* settings[] = {"On", "Off", "Unset", "NotAFlag", "OtherOff"};
    return std::string(kind == Kind::music ? "Music" : "Sound") + settings[static_cast<int>(setting)] +
           (operation == Operation::play ? "Play" : "Resume");
}

// GoogleTest finds this overload by argument-dependent lookup: the enums inside the tuple bring
// their namespace into the search. It has to stay in the namespace of Kind, or parameters would be
// printed as bare values.
void PrintTo(const std::tuple<Kind, Setting, Operation>& c, std::ostream* out) {
    *out << caseName(std::get<0>(c), std::get<1>(c), std::get<2>(c));
}

class SfxGateTest : public SfxTest,
                    public ::testing::WithParamInterface<std::tuple<Kind, Setting, Operation>> {
protected:
    Kind kind() const { return std::get<0>(GetParam()); }
    Setting setting() const { return std::get<1>(GetParam()); }
    Operation operation() const { return std::get<2>(GetParam()); }

    const char* key() const { return kind() == Kind::music ? "musicOn" : "soundOn"; }
    const char* otherKey() const { return kind() == Kind::music ? "soundOn" : "musicOn"; }
    // The expected answer of the gate. A missing key, a value that is not a boolean and a false
    // under the other key all leave it open.
    bool open() const { return setting() != Setting::off; }

    void applySetting() {
        engine::Record& settings = gameConfig().settings;
        switch (setting()) {
        case Setting::on:
            settings[key()] = true;
            break;
        case Setting::off:
            settings[key()] = false;
            break;
        case Setting::unset:
            settings.erase(key());
            break;
        case Setting::notAFlag:
            // The number 0 is not the boolean false, so the gate has to stay open. A check that
            // turned the value into a truth value would refuse here.
            settings[key()] = 0;
            break;
        case Setting::otherOff:
            settings[otherKey()] = false;
            break;
        }
    }
    // Endless looping keeps the channel occupied, so a later check cannot fail merely because the
    // sound ran out. Both branches name a reserved channel, which makes the expected number fixed.
    std::optional<int> play() {
        return kind() == Kind::music ? sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1})
                                     : sfx::playSound(table().bombFuseSound, {.channel = 3, .loops = -1});
    }
    void resume(std::optional<int> channel) {
        if (kind() == Kind::music)
            sfx::resumeMusic(channel);
        else
            sfx::resumeSound(channel);
    }
    // For resume and music this gives "Tried to resume music but is disabled in settings".
    std::string refusal() const {
        return std::string("Tried to ") + (operation() == Operation::play ? "play " : "resume ") +
               (kind() == Kind::music ? "music" : "sound") + " but is disabled in settings";
    }
};

TEST_P(SfxGateTest, OnlyAnExplicitFalseRefusesAndPrints) {
    const int channel = kind() == Kind::music ? 1 : 3;
    if (operation() == Operation::play) {
        // The setting goes in before the play here, whereas the resume half below plays first:
        // with the setting off that play would be refused and there would be no channel to resume.
        applySetting();
        const std::optional<int> given = play();
        if (open()) {
            EXPECT_EQ(given, channel);
            EXPECT_TRUE(audio().isChannelPlaying(channel));
            EXPECT_TRUE(consoleLines().empty());
        } else {
            EXPECT_EQ(given, std::nullopt);
            EXPECT_TRUE(activeChannels().empty());
            EXPECT_EQ(consoleLines(), Lines{refusal()});
        }
        return;
    }
    ASSERT_EQ(play(), channel);
    audio().pause(channel);
    applySetting();
    resume(channel);
    // A refused resume leaves the channel paused, not stopped: playing follows the gate, while
    // active is expected in both cases.
    EXPECT_EQ(audio().isChannelPlaying(channel), open());
    EXPECT_TRUE(audio().isChannelActive(channel));
    EXPECT_EQ(consoleLines(), open() ? Lines{} : Lines{refusal()});
}

// Two kinds, five settings and two operations make 20 tests.
INSTANTIATE_TEST_SUITE_P(Settings, SfxGateTest,
                         ::testing::Combine(::testing::Values(Kind::music, Kind::sound),
                                            ::testing::Values(Setting::on, Setting::off, Setting::unset,
                                                              Setting::notAFlag, Setting::otherOff),
                                            ::testing::Values(Operation::play, Operation::resume)),
                         [](const auto& info) {
                             return caseName(std::get<0>(info.param), std::get<1>(info.param),
                                             std::get<2>(info.param));
                         });

TEST_F(SfxTest, GateIsReadAnewAtEveryPlay) {
    EXPECT_TRUE(sfx::playSound(table().scanSound));
    gameConfig().settings["soundOn"] = false;
    EXPECT_EQ(sfx::playSound(table().scanSound), std::nullopt);
    // An empty record has no soundOn at all, which opens the gate again. The single console line
    // at the end belongs to the play in the middle.
    gameConfig().settings = engine::Record::object();
    EXPECT_TRUE(sfx::playSound(table().scanSound));
    EXPECT_EQ(consoleLines(), Lines{"Tried to play sound but is disabled in settings"});
}

// ---- resume, pause and stop -----------------------------------------------------------------------

enum class ChannelState { playing, paused, stopped, finished, neverPlayed };

// One starting state of channel 4 and what is expected of it after both resume calls. A playing
// channel is also active, so playingAfter without activeAfter would be a contradiction.
struct ResumeCase {
    const char* name;
    ChannelState before;
    bool activeAfter;
    bool playingAfter;
};

void PrintTo(const ResumeCase& c, std::ostream* out) {
    *out << c.name;
}

class SfxResumeTest : public SfxTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(SfxResumeTest, ResumesOnlyAPausedChannel) {
    const ResumeCase& c = GetParam();
    constexpr int channel = 4;
    const engine::AudioHandle& sound = table().successSound;
    if (c.before != ChannelState::neverPlayed) {
        ASSERT_EQ(sfx::playSound(sound, {.channel = channel}), channel);
    }
    switch (c.before) {
    case ChannelState::paused:
        sfx::pauseSound(channel);
        break;
    case ChannelState::stopped:
        sfx::stopSound(channel);
        break;
    case ChannelState::finished:
        advance(sound.durationMs() + 100);
        break;
    // A playing channel and one that was not used need no further step.
    default:
        break;
    }

    // Both functions are called on the same channel whatever it carries. For a paused sound the
    // first call does the work, and the second meets a channel that already plays and must leave
    // it so.
    sfx::resumeSound(channel);
    sfx::resumeMusic(channel);

    EXPECT_EQ(sfx::isChannelActive(channel), c.activeAfter);
    EXPECT_EQ(sfx::isChannelPlaying(channel), c.playingAfter);
    // The count covers the whole engine, so a resume that started something on another channel
    // would show up here as well.
    EXPECT_EQ(activeChannels().size(), c.activeAfter ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, SfxResumeTest,
                         ::testing::Values(ResumeCase{"Playing", ChannelState::playing, true, true},
                                           ResumeCase{"Paused", ChannelState::paused, true, true},
                                           ResumeCase{"Stopped", ChannelState::stopped, false, false},
                                           ResumeCase{"Finished", ChannelState::finished, false, false},
                                           ResumeCase{"NeverPlayed", ChannelState::neverPlayed, false,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SfxTest, PauseAndStopWithoutAChannelLeaveEveryChannelAsItWas) {
    ASSERT_EQ(sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1}), 1);
    ASSERT_EQ(sfx::playMusic(table().bonusMusic, {.channel = 2}), 2);
    ASSERT_EQ(sfx::playSound(table().bombFuseSound, {.channel = 3, .loops = -1}), 3);
    ASSERT_EQ(sfx::playSound(table().fanfareSound), 4);
    // Having one paused channel among playing ones exposes a stray resume as well as a stray pause
    // or stop.
    sfx::pauseSound(3);

    // Besides the two forms of "no channel", 33 is one past the last channel and must be ignored
    // likewise.
    for (std::optional<int> none : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{33}}) {
        sfx::pauseMusic(none);
        sfx::pauseSound(none);
        sfx::resumeMusic(none);
        sfx::resumeSound(none);
        sfx::stopMusic(none);
        sfx::stopSound(none);
    }

    EXPECT_TRUE(audio().isChannelPlaying(1));
    EXPECT_TRUE(audio().isChannelPlaying(2));
    EXPECT_TRUE(audio().isChannelPaused(3));
    EXPECT_TRUE(audio().isChannelPlaying(4));
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(SfxTest, PauseAndStopActWhateverTheSettings) {
    ASSERT_EQ(sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1}), 1);
    ASSERT_EQ(sfx::playSound(table().bombFuseSound, {.channel = 3}), 3);
    // The settings are switched off after the plays, which would otherwise be refused. Pausing and
    // stopping do not consult them and print nothing.
    gameConfig().settings["musicOn"] = false;
    gameConfig().settings["soundOn"] = false;

    sfx::pauseMusic(1);
    sfx::pauseSound(3);
    EXPECT_TRUE(audio().isChannelPaused(1));
    EXPECT_TRUE(audio().isChannelPaused(3));

    sfx::stopMusic(1);
    sfx::stopSound(3);
    EXPECT_TRUE(activeChannels().empty());
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(SfxTest, WithSoundOffABombHoldsNoFuseChannelAndItsPauseLeavesTheMusicPlaying) {
    ASSERT_EQ(sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1}), 1);
    ASSERT_EQ(sfx::playMusic(table().bonusMusic, {.channel = 2}), 2);
    gameConfig().settings["soundOn"] = false;

    const std::optional<int> fuse = sfx::playSound(table().bombFuseSound, {.channel = 3});
    EXPECT_EQ(fuse, std::nullopt);
    // The empty optional from the refused play is passed on as it is. If it were taken to mean all
    // channels, this call would pause the music on channel 2, which is checked at the end.
    sfx::pauseSound(fuse);
    sfx::pauseMusic(1);
    sfx::resumeSound(fuse);
    sfx::stopSound(fuse);

    EXPECT_EQ(activeChannels(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(audio().isChannelPaused(1));
    EXPECT_TRUE(audio().isChannelPlaying(2));
    // The resume prints its refusal even though there is no channel, so the setting is looked at
    // before the channel. The extra parentheses keep the macro from splitting its arguments at the
    // comma inside the braces.
    EXPECT_EQ(consoleLines(), (Lines{"Tried to play sound but is disabled in settings",
                                     "Tried to resume sound but is disabled in settings"}));
}

TEST_F(SfxTest, MusicSwitchedOffWhilePausedKeepsItPausedUntilSwitchedOnAgain) {
    ASSERT_EQ(sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1}), 1);
    sfx::pauseMusic(1);
    gameConfig().settings["musicOn"] = false;

    sfx::resumeMusic(1);
    // Letting time pass shows that the refused resume has not merely been put off.
    advance(500);
    EXPECT_TRUE(audio().isChannelPaused(1));
    EXPECT_EQ(consoleLines(), Lines{"Tried to resume music but is disabled in settings"});

    gameConfig().settings["musicOn"] = true;
    // The track is still held on channel 1, so a resume is enough and no new playMusic() is
    // needed.
    sfx::resumeMusic(1);
    EXPECT_TRUE(audio().isChannelPlaying(1));
}

TEST_F(SfxTest, WithMusicOffTheMenuStartsNoMusicAndItsAbsentChannelTouchesNothing) {
    // The button sound is the bystander: as the one active channel it would be the one to suffer
    // if pausing or stopping an absent channel reached further.
    ASSERT_EQ(sfx::playSound(table().playButtonSound), 4);
    gameConfig().settings["musicOn"] = false;

    const std::optional<int> music = sfx::playMusic(table().backgroundMusic, {.channel = 1, .loops = -1});
    EXPECT_EQ(music, std::nullopt);
    EXPECT_FALSE(sfx::isChannelActive(music));
    sfx::pauseMusic(music);
    sfx::stopMusic(music);

    EXPECT_EQ(activeChannels(), std::vector<int>{4});
    EXPECT_TRUE(audio().isChannelPlaying(4));
}

} // namespace
