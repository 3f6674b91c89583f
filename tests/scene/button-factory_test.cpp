/*
 * Builds the menu button and the music, sound and leaderboard switches on a real stage, taps them
 * by coordinates and checks pictures, settings, sounds and service requests. The fixture puts a
 * tap-counting rectangle beneath the switches and keeps them in one host group, where they are
 * found by name. Much of the evidence is the order of console lines: a test notes the number of
 * lines before a tap and searches only from there. The settings in gameConfig() and the stored
 * ones are looked at separately, since a switch has to change both.
 */
#include "scene/button-factory.hpp"

#include "config/game-config.hpp"
#include "engine/audio.hpp"
#include "engine/display.hpp"
#include "engine/games-service.hpp"
#include "scene/play-game-service.hpp"
#include "scene/sfx.hpp"
#include "scene/storage-manager.hpp"
#include "support/game-test.hpp"

#include <algorithm>
#include <stdexcept>

using testing_support::findByName;
using testing_support::GameTest;

namespace {

using testing_support::anySoundChannelActive;

// Loads the settings from storage rather than from gameConfig(), so it shows what was really
// saved. The answer is the value's text, "true" or "false", or "absent" when nothing is stored or
// the key is missing, which keeps a missing flag apart from a false one.
std::string storedFlag(const char* key) {
    const auto stored = storage::loadStoredSettings();
    if (!stored || !stored->contains(key)) return "absent";
    return stored->at(key).dump();
}

} // namespace

class ButtonFactoryTest : public GameTest {
protected:
    // The base set-up has to run first, because the sound set-up and the stage used here build on
    // it. The host is created before the floor, and the floor before any switch a test adds, so
    // the switches lie above it.
    void SetUp() override {
        GameTest::SetUp();
        sfx::init(); // as the menu does: channels 1 to 3 reserved, sounds on 4 to 32
        host = engine::Group::create(engine::stage());
        // Beneath every switch: counts the taps that the switch lets through.
        auto floor = engine::Rect::create(host.get(), 240, 160, 480, 320);
        floor->setFillColor({0, 0, 0, 0.1f});
        // Returning true ends the tap here. A switch that consumes its own taps keeps this from
        // running, so the tests expect the count to stay at 0.
        floor->addTapListener([this](engine::TapEvent&) {
            ++tapsThrough;
            return true;
        });
    }

    // Throws for an unknown name instead of returning null, so that a misspelt or missing object
    // ends the test with its name and no caller has to check the pointer.
    std::shared_ptr<engine::DisplayObject> object(const char* name) {
        auto found = findByName(*host, name);
        if (!found) throw std::logic_error(std::string("no object ") + name);
        return found;
    }
    // The name only supplies the position; the tap itself is sent to those coordinates. Both
    // pictures of a switch share one centre, so callers name the one that is visible at that
    // moment.
    void tapObject(const char* name) {
        auto target = object(name);
        tap(target->x(), target->y());
    }
    // Index of the first console line equal to `line` at or after `from`; npos when there is none.
    std::size_t lineIndex(const std::string& line, std::size_t from = 0) {
        const auto& lines = consoleLines();
        // Clamping keeps the start iterator within the vector: with 5 lines and from = 9 the
        // search starts at the end and yields npos.
        auto it = std::find(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                            lines.end(), line);
        return it == lines.end() ? std::string::npos : static_cast<std::size_t>(it - lines.begin());
    }
    // Matches the beginning of a line only, since rfind with position 0 cannot match further in.
    // It serves lines whose tail varies, such as "saveSettings: " and what follows it. No clamp is
    // needed: a start past the end skips the loop.
    std::size_t linePrefixIndex(const std::string& prefix, std::size_t from) {
        const auto& lines = consoleLines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return i;
        return std::string::npos;
    }
    // Changes the settings in memory only. Nothing is saved until a switch is tapped, so
    // storedFlag() does not see this value by itself.
    void setSetting(const char* key, bool value) { gameConfig().settings[key] = value; }

    std::shared_ptr<engine::Group> host;
    int tapsThrough = 0;
};

// A single side is ignored, not combined with the other side's default: width 150 without a height
// gives 120 by 40, not 150 by 40.
TEST_F(ButtonFactoryTest, MenuButtonTakesItsSizeOnlyWhenBothSidesAreGiven) {
    struct Case {
        const char* what;
        std::optional<float> width, height;
        float expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"both", 150, 50, 150, 50},
        {"width only", 150, std::nullopt, 120, 40},
        {"height only", std::nullopt, 50, 120, 40},
        {"neither", std::nullopt, std::nullopt, 120, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto button = buttonFactory::createMenuButton(
            {.x = 200, .y = 100, .width = c.width, .height = c.height, .text = "Resume"});
        EXPECT_EQ(button->parent(), nullptr) << "the caller inserts it";
        ASSERT_EQ(button->numChildren(), 2u);
        // Picture first, label second: the other button tests rely on this child order as well.
        auto image = std::dynamic_pointer_cast<engine::Image>(button->child(0));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->path(), "scene/menu/img/button_wide.png");
        EXPECT_TRUE(image->loaded());
        EXPECT_EQ(image->width(), c.expectedWidth);
        EXPECT_EQ(image->height(), c.expectedHeight);
        EXPECT_EQ(image->x(), 200);
        EXPECT_EQ(image->y(), 100);
        // The group is as large as its picture, which also shows that the label does not stick out
        // on either side.
        EXPECT_NEAR(button->width(), c.expectedWidth, 0.01);
        EXPECT_NEAR(button->height(), c.expectedHeight, 0.01);
    }
}

TEST_F(ButtonFactoryTest, MenuButtonLabelIsCentredOnThePictureAndOptional) {
    auto labelled = buttonFactory::createMenuButton({.x = 90, .y = 210, .text = "Level Mode"});
    auto label = std::dynamic_pointer_cast<engine::Text>(labelled->child(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Level Mode");
    EXPECT_EQ(label->font(), "kenvector_future.ttf");
    EXPECT_EQ(label->fontSize(), 13);
    EXPECT_EQ(label->align(), engine::TextAlign::center);
    EXPECT_EQ(label->fillColor(), (engine::Color{1, 1, 1, 1}));
    // The bounds are read after the button has joined the stage's tree through host, and the
    // centres are compared there, so the check does not depend on how the label is anchored.
    host->insert(labelled);
    const auto picture = *labelled->child(0)->contentBounds();
    const auto text = *label->contentBounds();
    EXPECT_NEAR((text.xMin + text.xMax) / 2, (picture.xMin + picture.xMax) / 2, 0.01);
    EXPECT_NEAR((text.yMin + text.yMax) / 2, (picture.yMin + picture.yMax) / 2, 0.01);

    // Without a text there is no label child at all, not an empty one, so child(1) must not be
    // asked for.
    auto bare = buttonFactory::createMenuButton({.x = 90, .y = 210});
    ASSERT_EQ(bare->numChildren(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<engine::Image>(bare->child(0)), nullptr);
}

// The label may fill 0.8 of the picture's width and 0.7 of its height. On the default 120 by 40
// that is 96 by 28, on 50 by 20 only 40 by 14. The same long text is therefore shrunk on the
// default button and left alone on one 200 wide, where 160 is available.
TEST_F(ButtonFactoryTest, LabelTooLongForTheButtonIsShrunkToItsFaceAndAShortOneKeepsItsSize) {
    struct Case {
        const char* text;
        std::optional<float> width, height;
        bool shrunk;
    };
    const Case cases[] = {
        {"Resume", std::nullopt, std::nullopt, false},
        {"Zurück zum Menü", std::nullopt, std::nullopt, true},
        {"Zurück zum Menü", 200.0f, 40.0f, false},
        {"Resume", 50.0f, 20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " on " << c.width.value_or(120));
        auto button = buttonFactory::createMenuButton(
            {.x = 240, .y = 160, .width = c.width, .height = c.height, .text = c.text});
        host->insert(button);
        auto label = std::dynamic_pointer_cast<engine::Text>(button->child(1));
        ASSERT_NE(label, nullptr);
        const auto picture = *button->child(0)->contentBounds();
        const auto text = *label->contentBounds();
        EXPECT_LE(text.width(), 0.8f * picture.width() + 0.01f);
        EXPECT_LE(text.height(), 0.7f * picture.height() + 0.01f);
        // 13 is the label's nominal size; the shown size falls below it only when the text had to
        // shrink.
        EXPECT_EQ(label->shownFontSize() < 13, c.shrunk) << label->shownFontSize();
        EXPECT_NEAR((text.xMin + text.xMax) / 2, 240, 0.01);
        button->removeSelf();
    }
}

TEST_F(ButtonFactoryTest, BuildersRefuseAMissingRecordOrGroup) {
    // Turns the outcome into a string that can be compared. Only invalid_argument is caught, so
    // another exception type fails the test by itself, and a builder that returns normally yields
    // a text that matches none of the expected messages.
    auto message = [](auto&& build) -> std::string {
        try {
            build();
        } catch (const std::invalid_argument& error) {
            return error.what();
        }
        return "nothing raised";
    };
    EXPECT_EQ(message([] { buttonFactory::createMenuButton(std::nullopt); }), "No button params available");
    EXPECT_EQ(message([] { buttonFactory::createMusicButton({}); }), "No display group available");
    EXPECT_EQ(message([] { buttonFactory::createAudioButton({}); }), "No display group available");
    EXPECT_EQ(message([] { buttonFactory::createLeaderboardsButton({}); }), "No display group available");
}

// An unset setting counts as off. Both pictures are built whatever the setting says, and only
// their visibility differs, which lets a tap swap them without building anything.
TEST_F(ButtonFactoryTest, SwitchShowsTheStoredSettingWithOffBelowOn) {
    struct Case {
        const char* setting;
        std::optional<bool> value; // nothing: the member is unset
        bool music;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {
        {"musicOn", true, true, buttonFactory::musicOnName, buttonFactory::musicOffName},
        {"musicOn", false, true, buttonFactory::musicOffName, buttonFactory::musicOnName},
        {"musicOn", std::nullopt, true, buttonFactory::musicOffName, buttonFactory::musicOnName},
        {"soundOn", true, false, buttonFactory::audioOnName, buttonFactory::audioOffName},
        {"soundOn", false, false, buttonFactory::audioOffName, buttonFactory::audioOnName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + (c.value ? (*c.value ? "true" : "false") : "unset"));
        // Each case has to set or erase its key itself, because the settings carry over from the
        // case before.
        if (c.value)
            setSetting(c.setting, *c.value);
        else
            gameConfig().settings.erase(c.setting);
        auto group = engine::Group::create(host.get());
        if (c.music)
            buttonFactory::createMusicButton({.posX = 100, .posY = 80, .displayGroup = group.get()});
        else
            buttonFactory::createAudioButton(
                {.posX = 100, .posY = 80, .buttonWidth = 64, .displayGroup = group.get()});

        ASSERT_EQ(group->numChildren(), 2u);
        const char* offName = c.music ? buttonFactory::musicOffName : buttonFactory::audioOffName;
        EXPECT_EQ(group->child(0)->myName(), offName) << "the off picture lies below";
        const auto shown = findByName(*group, c.shown);
        const auto hidden = findByName(*group, c.hidden);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(hidden->isVisible());
        // The music switch is built without a width and takes 50; the sound switch is given 64.
        // Both end up square.
        const float side = c.music ? 50 : 64;
        for (const auto& picture : {shown, hidden}) {
            EXPECT_EQ(picture->x(), 100);
            EXPECT_EQ(picture->y(), 80);
            EXPECT_EQ(picture->width(), side);
            EXPECT_EQ(picture->height(), side);
            EXPECT_TRUE(std::dynamic_pointer_cast<engine::Image>(picture)->loaded());
        }
        group->removeSelf();
    }
}

TEST_F(ButtonFactoryTest, MusicOffIncrementsStopThatNoiseOnlyWhileSignedInAndBeforeTheButtonSound) {
    const std::string achievementId = *gpgs::getAchievementId("Stop that noise!");
    // Signed out comes first, since the sign-in lasts for the rest of the test.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        if (signedIn) signIn();
        setSetting("musicOn", true);
        // With sound off the button sound is refused with a line, which shows where it was asked for.
        setSetting("soundOn", false);
        auto group = engine::Group::create(host.get());
        buttonFactory::createMusicButton({.posX = 240, .posY = 160, .displayGroup = group.get()});
        // The service's counter runs on across both passes, so each pass compares against its own
        // starting value.
        const int incrementsBefore =
            engine::gamesService().requestCount(engine::GamesOperation::incrementAchievement);
        // Searching from here leaves out lines of the earlier pass, which have the same text.
        const std::size_t from = consoleLines().size();

        tapObject(buttonFactory::musicOnName);
        const std::size_t toggle = lineIndex("Toggle music off", from);
        const std::size_t found =
            lineIndex("Found ID [" + achievementId + "] for achievement [Stop that noise!]", from);
        const std::size_t sound = lineIndex("Tried to play sound but is disabled in settings", from);
        const std::size_t saved = linePrefixIndex("saveSettings: ", from);
        ASSERT_NE(toggle, std::string::npos);
        ASSERT_NE(sound, std::string::npos);
        ASSERT_NE(saved, std::string::npos);
        // Expected order on switching off: toggle line, achievement when signed in, button sound,
        // save. The two comparisons here hold for both passes; the achievement's place between
        // toggle and sound is checked only where there is one.
        EXPECT_LT(toggle, sound);
        EXPECT_LT(sound, saved);
        const int increments =
            engine::gamesService().requestCount(engine::GamesOperation::incrementAchievement) -
            incrementsBefore;
        if (signedIn) {
            ASSERT_NE(found, std::string::npos);
            EXPECT_LT(toggle, found);
            EXPECT_LT(found, sound);
            EXPECT_EQ(increments, 1);
            // The request is counted right after the tap, but the achievement's steps are read
            // only after two more frames.
            step(2);
            EXPECT_EQ(engine::gamesService().achievementSteps(achievementId), 1);
        } else {
            EXPECT_EQ(found, std::string::npos);
            EXPECT_EQ(increments, 0);
        }
        group->removeSelf();
    }
}

TEST_F(ButtonFactoryTest, MusicSwitchStoresThenCallsBackAndSwapsItsPictures) {
    signIn();
    setSetting("musicOn", true);
    std::vector<std::pair<bool, std::string>> calls; // muted, musicOn in the file at the call
    // The callback looks at the stored value while it runs, which proves that saving comes first.
    // Its argument is the reverse of the setting: switching music off passes true with "false"
    // stored, switching it on passes false with "true" stored.
    buttonFactory::createMusicButton(
        {.posX = 240, .posY = 160, .displayGroup = host.get(), .callback = [&calls](bool muted) {
             calls.emplace_back(muted, storedFlag("musicOn"));
         }});
    // Silences everything, so a sound channel found active after the tap can only come from that
    // tap.
    engine::audio().stopAll();

    tapObject(buttonFactory::musicOnName);
    EXPECT_TRUE(anySoundChannelActive()) << "the button sound plays";
    EXPECT_EQ(settingFlag("musicOn"), false);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<bool, std::string>{true, "false"}));
    EXPECT_FALSE(object(buttonFactory::musicOnName)->isVisible());
    EXPECT_TRUE(object(buttonFactory::musicOffName)->isVisible());

    // Switching on again: no achievement, whatever the sign-in.
    const int increments = engine::gamesService().requestCount(engine::GamesOperation::incrementAchievement);
    engine::audio().stopAll();
    const std::size_t from = consoleLines().size();
    tapObject(buttonFactory::musicOffName);
    EXPECT_NE(lineIndex("Toggle music on", from), std::string::npos);
    EXPECT_TRUE(anySoundChannelActive());
    EXPECT_EQ(settingFlag("musicOn"), true);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], (std::pair<bool, std::string>{false, "true"}));
    EXPECT_TRUE(object(buttonFactory::musicOnName)->isVisible());
    EXPECT_FALSE(object(buttonFactory::musicOffName)->isVisible());
    EXPECT_EQ(engine::gamesService().requestCount(engine::GamesOperation::incrementAchievement), increments);

    EXPECT_EQ(tapsThrough, 0) << "the switch consumes its taps";
}

// Acting on the music is left to the callback. Without one the music on channel 1 plays on after
// the tap, although the stored setting is already false.
TEST_F(ButtonFactoryTest, MusicSwitchWithoutCallbackOnlyStoresTheSetting) {
    setSetting("musicOn", true);
    const auto channel = sfx::playMusic(sfx::soundTable().backgroundMusic, {.channel = 1, .loops = -1});
    ASSERT_EQ(channel, 1);
    buttonFactory::createMusicButton({.posX = 240, .posY = 160, .displayGroup = host.get()});

    tapObject(buttonFactory::musicOnName);
    EXPECT_EQ(storedFlag("musicOn"), "false");
    EXPECT_TRUE(engine::audio().isChannelPlaying(1)) << "playing music is not the switch's business";
    EXPECT_TRUE(object(buttonFactory::musicOffName)->isVisible());

    // The next resume or play is refused.
    sfx::pauseMusic(channel);
    // With musicOn false the resume has no effect and the channel stays paused; a fresh play is
    // refused too and returns nullopt.
    sfx::resumeMusic(channel);
    EXPECT_TRUE(engine::audio().isChannelPaused(1));
    EXPECT_EQ(sfx::playMusic(sfx::soundTable().backgroundMusic), std::nullopt);
}

// The click is asked for before the setting changes, so the old value decides. Switching off:
// soundOn is still true, the click plays, then false is stored. Switching on: soundOn is still
// false, the click is refused with a line, then true is stored. Moving the change ahead of the
// click would turn both results round.
TEST_F(ButtonFactoryTest, SoundSwitchClicksWhenSwitchedOffAndNotWhenSwitchedOn) {
    setSetting("soundOn", true);
    buttonFactory::createAudioButton({.posX = 240, .posY = 160, .displayGroup = host.get()});
    engine::audio().stopAll();

    std::size_t from = consoleLines().size();
    tapObject(buttonFactory::audioOnName);
    EXPECT_NE(lineIndex("Toggle sound off", from), std::string::npos);
    EXPECT_TRUE(anySoundChannelActive());
    EXPECT_EQ(lineIndex("Tried to play sound but is disabled in settings", from), std::string::npos);
    EXPECT_EQ(storedFlag("soundOn"), "false");
    EXPECT_TRUE(object(buttonFactory::audioOffName)->isVisible());
    EXPECT_FALSE(object(buttonFactory::audioOnName)->isVisible());

    engine::audio().stopAll();
    from = consoleLines().size();
    tapObject(buttonFactory::audioOffName);
    const std::size_t toggle = lineIndex("Toggle sound on", from);
    const std::size_t refused = lineIndex("Tried to play sound but is disabled in settings", from);
    const std::size_t saved = linePrefixIndex("saveSettings: ", from);
    ASSERT_NE(refused, std::string::npos);
    // The refusal lies between the toggle line and the save, which pins the order and not only the
    // missing sound.
    EXPECT_LT(toggle, refused);
    EXPECT_LT(refused, saved);
    EXPECT_FALSE(anySoundChannelActive());
    EXPECT_EQ(storedFlag("soundOn"), "true");
    EXPECT_TRUE(object(buttonFactory::audioOnName)->isVisible());
    EXPECT_FALSE(object(buttonFactory::audioOffName)->isVisible());

    EXPECT_EQ(tapsThrough, 0);
    // Unlike switching the music off, neither tap on the sound switch asks for an achievement.
    EXPECT_EQ(engine::gamesService().requestCount(engine::GamesOperation::incrementAchievement), 0);
}

TEST_F(ButtonFactoryTest, TapsActOnTheSwitchBuiltLast) {
    // An overlay's switch goes with the overlay; the next opening builds a new one.
    setSetting("soundOn", true);
    auto first = engine::Group::create(host.get());
    buttonFactory::createAudioButton({.posX = 240, .posY = 160, .displayGroup = first.get()});
    // Takes the first switch off the stage, so the name lookup and the taps below meet the second
    // one. Anything still remembered about the removed pictures must not receive the swap.
    first->removeSelf();
    auto second = engine::Group::create(host.get());
    buttonFactory::createAudioButton({.posX = 240, .posY = 160, .displayGroup = second.get()});

    tapObject(buttonFactory::audioOnName);
    EXPECT_FALSE(findByName(*second, buttonFactory::audioOnName)->isVisible());
    EXPECT_TRUE(findByName(*second, buttonFactory::audioOffName)->isVisible());
    tapObject(buttonFactory::audioOffName);
    EXPECT_TRUE(findByName(*second, buttonFactory::audioOnName)->isVisible());
}

// One button with two roles: signed out it shows the disabled picture and a tap asks for a login;
// signed in it shows the enabled one and a tap opens the leaderboard. The same button changes its
// picture when the login succeeds, without being rebuilt.
TEST_F(ButtonFactoryTest, LeaderboardButtonSignsInOrShowsTheLeaderboard) {
    buttonFactory::createLeaderboardsButton({.posX = 240, .posY = 160, .displayGroup = host.get()});
    EXPECT_TRUE(object(buttonFactory::leaderboardDisabledName)->isVisible());
    EXPECT_FALSE(object(buttonFactory::leaderboardName)->isVisible());

    engine::audio().stopAll();
    tapObject(buttonFactory::leaderboardDisabledName);
    EXPECT_TRUE(anySoundChannelActive());
    EXPECT_EQ(engine::gamesService().requestCount(engine::GamesOperation::login), 1);
    // The login's answer takes some frames to arrive; connection and pictures are checked only
    // after that.
    step(3);
    ASSERT_TRUE(gpgs::isConnected());
    EXPECT_TRUE(object(buttonFactory::leaderboardName)->isVisible());
    EXPECT_FALSE(object(buttonFactory::leaderboardDisabledName)->isVisible());

    const std::string competitor = *gpgs::getAchievementId("Competitor");
    tapObject(buttonFactory::leaderboardName);
    step(2);
    EXPECT_EQ(engine::gamesService().shownScreen(), "leaderboard " + gameConfig().leaderboardId);
    // Opening the leaderboard also advances the achievement Competitor by one step.
    EXPECT_EQ(engine::gamesService().achievementSteps(competitor), 1);

    // Built while signed in, it shows the enabled picture at once.
    auto again = engine::Group::create(host.get());
    // Placed away from the first button, which is still in host, and searched for in its own
    // group, so the lookup cannot return the older picture of the same name.
    buttonFactory::createLeaderboardsButton(
        {.posX = 100, .posY = 100, .buttonWidth = 40, .displayGroup = again.get()});
    EXPECT_TRUE(findByName(*again, buttonFactory::leaderboardName)->isVisible());
    EXPECT_EQ(findByName(*again, buttonFactory::leaderboardName)->width(), 40);
}
