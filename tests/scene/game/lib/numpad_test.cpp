/*
 * Drives a numpad through simulated touches and checks its layout, the entries it reports, and the
 * sounds it plays. The fixture builds a numpad on the stage whose return handler appends to one
 * shared list, so a test presses keys and then compares that list with the expected sequence.
 * Cases that build several numpads in one test must empty the list and remove the old numpad
 * between rounds. The touch cases send single phases instead of whole taps, to separate typing by
 * a focused touch from typing by an unfocused one.
 */
#include "scene/game/lib/numpad.hpp"

#include "engine/audio.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "scene/sfx.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

using Entries = std::vector<std::string>;

using testing_support::activeSoundChannels;
using testing_support::centreOf;

} // namespace

class NumpadTest : public GameTest {
protected:
    // Keys in layout order: 7 8 9 4 5 6 1 2 3 0.
    enum Key : std::size_t { k7, k8, k9, k4, k5, k6, k1, k2, k3, k0 };

    // The handler captures this, so reports land in the fixture's list however many numpads a test
    // builds. Default maxLength is 3, the length the entry cases count on.
    std::shared_ptr<Numpad> build(std::size_t maxLength = 3) {
        auto numpad = Numpad::create(
            {.x = 100,
             .y = 80,
             .width = 200,
             .height = 200,
             .buttonWidth = 50,
             .buttonHeight = 30,
             .buttonOffset = 5,
             .maxLength = maxLength,
             .returnHandler = [this](const std::string& digits) { reported.push_back(digits); }});
        engine::stage()->insert(numpad);
        return numpad;
    }

    // Goes through the input system at the key's centre, so hit testing, focus and sound take part
    // as in play.
    void press(const Numpad& numpad, Key key) {
        const engine::Point at = centreOf(*numpad.key(key));
        tap(at.x, at.y);
    }

    // What the handler received, oldest first; it grows across numpads until a test clears it.
    Entries reported;
};

// Column pitch is 40 + 6, giving x 100, 146, 192; row pitch is 20 + 6, giving y 50, 76, 102, 128.
// The zero key is three buttons wide, 120, and its x is 100 + 40 + 5 = 145, where the gap of 6
// would have given 146.
TEST_F(NumpadTest, LaysTheKeysOutInRowsOfThreeWithTheWideZeroUnderTheMiddleColumn) {
    // A gap other than 5 shows that the wide key's shift is a fixed 5, not the gap.
    auto numpad = Numpad::create({.x = 100,
                                  .y = 50,
                                  .buttonWidth = 40,
                                  .buttonHeight = 20,
                                  .buttonOffset = 6,
                                  .returnHandler = [](const std::string&) {}});
    struct Expected {
        int digit;
        const char* picture;
        float x, y, width, height;
    };
    const Expected keys[Numpad::keyCount] = {
        {7, "scene/game/img/button7.png", 100, 50, 40, 20},
        {8, "scene/game/img/button8.png", 146, 50, 40, 20},
        {9, "scene/game/img/button9.png", 192, 50, 40, 20},
        {4, "scene/game/img/button4.png", 100, 76, 40, 20},
        {5, "scene/game/img/button5.png", 146, 76, 40, 20},
        {6, "scene/game/img/button6.png", 192, 76, 40, 20},
        {1, "scene/game/img/button1.png", 100, 102, 40, 20},
        {2, "scene/game/img/button2.png", 146, 102, 40, 20},
        {3, "scene/game/img/button3.png", 192, 102, 40, 20},
        {0, "scene/game/img/button0.png", 145, 128, 120, 20},
    };
    // Asserted, because the loop below indexes keys up to this count.
    ASSERT_EQ(numpad->numChildren(), Numpad::keyCount);
    for (std::size_t index = 0; index < Numpad::keyCount; ++index) {
        SCOPED_TRACE("key " + std::to_string(index + 1));
        const auto& key = numpad->key(index);
        EXPECT_EQ(numpad->digit(index), keys[index].digit);
        EXPECT_EQ(key->path(), keys[index].picture);
        EXPECT_TRUE(key->loaded());
        EXPECT_FLOAT_EQ(key->x(), keys[index].x);
        EXPECT_FLOAT_EQ(key->y(), keys[index].y);
        EXPECT_FLOAT_EQ(key->width(), keys[index].width);
        EXPECT_FLOAT_EQ(key->height(), keys[index].height);
    }
}

TEST_F(NumpadTest, RefusesToBuildWithoutAReturnHandler) {
    EXPECT_THAT([&] { Numpad::create({}); },
                testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("No callback function listed")));
}

// The handler gets the whole entry after each digit. With length 3, the keys 0 4 3 fill it to 043,
// and the 7 that follows replaces it instead of being dropped.
TEST_F(NumpadTest, EntriesGrowToMaxLengthKeepLeadingZerosAndTheNextDigitStartsAgain) {
    struct Case {
        const char* name;
        std::size_t maxLength;
        std::vector<Key> keys;
        Entries reported;
    };
    const Case cases[] = {
        {"fourth digit starts a new entry", 3, {k0, k4, k3, k7}, {"0", "04", "043", "7"}},
        {"zeros are digits like any other", 3, {k0, k0, k0, k0, k1}, {"0", "00", "000", "0", "01"}},
        {"every key types its own digit",
         3,
         {k1, k2, k3, k4, k5, k6, k7, k8, k9},
         {"1", "12", "123", "4", "45", "456", "7", "78", "789"}},
        {"a shorter entry", 2, {k9, k8, k7}, {"9", "98", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports of the previous case are still in the shared list.
        reported.clear();
        auto numpad = build(c.maxLength);
        for (Key key : c.keys)
            press(*numpad, key);
        EXPECT_EQ(reported, c.reported);
        // A full entry stays readable until the next digit, so the numpad's own text equals the
        // last report.
        EXPECT_EQ(numpad->enteredDigits(), c.reported.back());
        // The next numpad is built at the same spot and has to be the one the touches reach.
        numpad->removeSelf();
    }
}

// The list still ends with 42 after the clear, so clearing made no call to the handler; the
// following 5 arrives alone, not as 425.
TEST_F(NumpadTest, ClearEmptiesTheEntryWithoutReporting) {
    auto numpad = build();
    press(*numpad, k4);
    press(*numpad, k2);
    numpad->clear();
    EXPECT_EQ(numpad->enteredDigits(), "");
    EXPECT_EQ(reported, (Entries{"4", "42"}));
    press(*numpad, k5);
    EXPECT_EQ(reported.back(), "5");
}

// Touches as a finger gives them; "beside" is a point on no key. Every event that reaches a key plays
// the key sound, whatever its phase.
TEST_F(NumpadTest, TypesOnReleaseOfAFocusedTouchOrOnEveryUnfocusedEventThatReachesAKey) {
    using engine::TouchPhase;
    struct Event {
        TouchPhase phase;
        std::optional<Key> on; // nothing: beside the keys
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        Entries reported;
        int sounds;
    };
    // Sounds count events on a key or of a touch it holds, typed or not. In the last case the
    // first event meets nothing, so five events give four sounds; the moves type 7, 77, 778, and
    // the release finds a full entry and starts again with 8.
    const Case cases[] = {
        {"a tap types once", {{TouchPhase::began, k7}, {TouchPhase::ended, k7}}, {"7"}, 2},
        {"moves of a held key type nothing",
         {{TouchPhase::began, k4}, {TouchPhase::moved, k4}, {TouchPhase::moved, k4}},
         {},
         3},
        {"slid onto other keys and lifted there: the first key's digit, once",
         {{TouchPhase::began, k7}, {TouchPhase::moved, k8}, {TouchPhase::moved, k9}, {TouchPhase::ended, k9}},
         {"7"},
         4},
        {"lifted beside the keys: still the focused key",
         {{TouchPhase::began, k0}, {TouchPhase::moved, std::nullopt}, {TouchPhase::ended, std::nullopt}},
         {"0"},
         3},
        {"a cancelled touch types like a release",
         {{TouchPhase::began, k5}, {TouchPhase::cancelled, k5}},
         {"5"},
         2},
        {"begun beside and slid across: each event on a key types",
         {{TouchPhase::began, std::nullopt},
          {TouchPhase::moved, k7},
          {TouchPhase::moved, k7},
          {TouchPhase::moved, k8},
          {TouchPhase::ended, k8}},
         {"7", "77", "778", "8"},
         4},
    };
    // Well left of the first column, which is at x 100 with keys 50 wide.
    const engine::Point beside{20, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh numpad and a free set of channels for each case.
        reported.clear();
        auto numpad = build();
        // Sounds of the previous case must run out first, or they would be added to this case's
        // count.
        advance(2000);
        ASSERT_EQ(activeSoundChannels(), 0);
        for (const Event& event : c.events) {
            const engine::Point at = event.on ? centreOf(*numpad->key(*event.on)) : beside;
            pointer(event.phase, at.x, at.y);
        }
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(activeSoundChannels(), c.sounds);
        // A case that ends on a move still holds its key, so focus is checked only after a release
        // or cancel.
        if (c.events.back().phase != TouchPhase::moved) {
            for (std::size_t index = 0; index < Numpad::keyCount; ++index)
                EXPECT_FALSE(numpad->isFocused(index)) << "key " << index + 1;
        }
        numpad->removeSelf();
        // The held-key case sends no release; its focus would otherwise carry into the next case
        // and take that touch.
        rt().input().clearFocus(0);
    }
}

// One press is a began and an ended event, hence two channels. The sound is identified by its
// length: both channels are busy shortly before the table's duration has passed and free shortly
// after.
TEST_F(NumpadTest, KeySoundIsTheButtonPressedSound) {
    auto numpad = build();
    const auto& sound = sfx::soundTable().buttonPressedSound;
    ASSERT_TRUE(sound.valid());
    press(*numpad, k1);
    step();
    ASSERT_EQ(activeSoundChannels(), 2);
    advance(sound.durationMs() - 40);
    EXPECT_EQ(activeSoundChannels(), 2);
    advance(80);
    EXPECT_EQ(activeSoundChannels(), 0);
}
