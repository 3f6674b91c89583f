/*
 * Operates a CashRegister by simulated touches and checks its field, its sounds and the entries it
 * reports. The fixture loads the translations, build puts a register on the stage, and press taps
 * the centre of a key; every callback value lands in reported, in order. The picture is drawn at
 * random during creation, so a test that needs a certain one sets the device time before calling
 * build. Many tests turn on wrongInput, which shows a red message for a fixed time and then
 * empties the field, the numpad and the reported entry together.
 */
#include "scene/game/lib/cash-register.hpp"

#include "config/game-config.hpp"
#include "engine/audio.hpp"
#include "engine/device.hpp"
#include "engine/input.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/translation.hpp"
#include "engine/utility-kit.hpp"
#include "scene/sfx.hpp"
#include "support/game-test.hpp"
#include "support/screenshot.hpp"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

using Entries = std::vector<std::string>;

// The codes of the produce rows (pineapple, bananas, lemon, orange, bell pepper) in barcode set n.
const std::vector<Entries> barcodeSets = {
    {"379", "456", "843", "130", "725"},
    {"197", "043", "772", "412", "958"},
    {"270", "483", "061", "945", "372"},
};

// A device time whose draw picks picture n.
std::int64_t secondsDrawing(int n) {
    // Tries one second after another until a generator seeded with it gives n as its first draw.
    // This works as long as the register seeds and draws the same way, and it would not end for an
    // n outside 1 to 3.
    for (std::int64_t seconds = 1'700'000'000;; ++seconds)
        if (engine::MersenneTwister(static_cast<std::uint32_t>(seconds)).randomInt(1, 3) == n) return seconds;
}

// How long a wrong entry's message shows before the field empties, in ms.
constexpr double wrongMessageTime = 250;

using testing_support::activeSoundChannels;
using testing_support::centreOf;

} // namespace

class CashRegisterTest : public GameTest {
protected:
    // Keys in layout order: 7 8 9 4 5 6 1 2 3 0.
    enum Key : std::size_t { k7, k8, k9, k4, k5, k6, k1, k2, k3, k0 };
    static constexpr float x = 320, y = 110; // where the play screen puts it on a 480 x 320 screen

    void SetUp() override {
        GameTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // messages that were not loaded.
        ASSERT_TRUE(engine::translation().load("scene/translations.json"));
    }

    // Each call adds another register to the stage, and all of them report into the same list.
    // Tests that build in a loop therefore remove the old one before the next turn.
    std::shared_ptr<CashRegister> build() {
        auto reg = CashRegister::create(
            {.x = x,
             .y = y,
             .width = 320,
             .height = 220,
             .textFieldHeight = 25,
             .textFont = "Open_24_Display_St.ttf",
             .textSize = 18,
             .enteredNumberCallback = [this](const std::string& number) { reported.push_back(number); }});
        engine::stage()->insert(reg);
        return reg;
    }

    // Goes through a real touch instead of calling the numpad, so visibility and hit testing take
    // part. The key is a position in the layout, not a digit: k7 is 0 and k0 is 9.
    void press(const CashRegister& reg, Key key) {
        const engine::Point at = centreOf(*reg.numpad()->key(key));
        tap(at.x, at.y);
    }

    Entries reported;
};

TEST_F(CashRegisterTest, DrawnPictureIsTheBarcodeSetAndShowsThatSetsCodesTopToBottom) {
    std::ifstream file(std::string(QUILLBERY_SOURCE_DIR) + "/resources/assets.json");
    const nlohmann::json assets = nlohmann::json::parse(file);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        const std::string picture = "scene/game/img/numpad_device_" + std::to_string(n) + ".png";
        // Must come before build(), because the picture is chosen while the register is being
        // created.
        engine::device().setCurrentTimeSeconds(secondsDrawing(n));
        auto reg = build();
        EXPECT_EQ(reg->getId(), n);
        EXPECT_EQ(reg->deviceImage()->path(), picture);
        EXPECT_TRUE(reg->deviceImage()->loaded());
        EXPECT_EQ(consoleLines().back(), "random image ID: " + std::to_string(n));

        // The picture is the player's only reference for the codes of its set: its three-digit texts,
        // read from the top, are the set's codes in produce order, large enough to read at 1x.
        const auto entry = std::find_if(assets["pictures"].begin(), assets["pictures"].end(),
                                        [&](const nlohmann::json& p) { return p["path"] == picture; });
        // Stops the test here when the picture is not listed, since the entry is dereferenced
        // below.
        ASSERT_NE(entry, assets["pictures"].end());
        std::vector<std::pair<float, std::string>> codes;
        for (const nlohmann::json& text : (*entry)["text"]) {
            const std::string value = text["text"];
            // Skips any other text on the picture; just strings of exactly three ASCII digits
            // count as codes.
            if (value.size() != 3 ||
                !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
                continue;
            EXPECT_GE(text["size"].get<float>(), 16) << value;
            codes.emplace_back(text["y"].get<float>(), value);
        }
        // Pairs sort by their first member, so ordering by y gives top to bottom whatever the
        // order in the file.
        std::sort(codes.begin(), codes.end());
        Entries shown;
        for (const auto& code : codes)
            shown.push_back(code.second);
        EXPECT_EQ(shown, barcodeSets[static_cast<std::size_t>(n - 1)]);
        reg->removeSelf();
    }
}

TEST_F(CashRegisterTest, PlacesPictureTextFieldAndNumpadAroundTheGivenCentre) {
    auto reg = build();
    ASSERT_EQ(reg->numChildren(), 3u);
    EXPECT_EQ(reg->child(0), reg->deviceImage());
    EXPECT_EQ(reg->child(1), reg->textField());
    EXPECT_EQ(reg->child(2), reg->numpad());

    const engine::Bounds picture = *reg->deviceImage()->contentBounds();
    EXPECT_FLOAT_EQ(picture.xMin, x - 160);
    EXPECT_FLOAT_EQ(picture.yMin, y - 110);
    EXPECT_FLOAT_EQ(picture.width(), 320);
    EXPECT_FLOAT_EQ(picture.height(), 220);

    // A box as wide as the picture centred at (x + 205, y - 80); the text starts at its left edge and
    // hangs from the top of a 25-unit box.
    const auto& field = reg->textField();
    const engine::Bounds box = *field->contentBounds();
    // The box centre is x + 205 and half its width is 160, which gives x + 45 on the left and x +
    // 365 on the right. The top is half of the 25-unit height above y - 80.
    EXPECT_FLOAT_EQ(box.xMin, x + 45);
    EXPECT_FLOAT_EQ(box.xMax, x + 365);
    EXPECT_FLOAT_EQ(box.yMin, y - 80 - 12.5f);
    EXPECT_EQ(field->align(), engine::TextAlign::left);
    EXPECT_EQ(field->font(), "Open_24_Display_St.ttf");
    EXPECT_FLOAT_EQ(field->fontSize(), 18);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->fillColor(), engine::colors::white);

    // Columns at x + 5, x + 60, x + 115, rows at y - 30, y + 5, y + 40; the wide 0 at (x + 60, y + 75).
    const auto& numpad = reg->numpad();
    const struct {
        Key key;
        float x, y, width;
    } keys[] = {{k7, x + 5, y - 30, 50}, {k9, x + 115, y - 30, 50}, {k5, x + 60, y + 5, 50},
                {k1, x + 5, y + 40, 50}, {k3, x + 115, y + 40, 50}, {k0, x + 60, y + 75, 150}};
    // These six keys touch every column and every row, so a wrong spacing in either direction
    // shows up without checking all ten.
    for (const auto& key : keys) {
        SCOPED_TRACE("digit " + std::to_string(numpad->digit(key.key)));
        const engine::Bounds bounds = *numpad->key(key.key)->contentBounds();
        EXPECT_FLOAT_EQ((bounds.xMin + bounds.xMax) / 2, key.x);
        EXPECT_FLOAT_EQ((bounds.yMin + bounds.yMax) / 2, key.y);
        EXPECT_FLOAT_EQ(bounds.width(), key.width);
        EXPECT_FLOAT_EQ(bounds.height(), 30);
    }
}

TEST_F(CashRegisterTest, RefusesToBuildWithoutTheCallbackBeforeDrawingAPicture) {
    EXPECT_THAT([&] { CashRegister::create({.x = x, .y = y, .width = 320, .height = 220}); },
                testing::ThrowsMessage<std::invalid_argument>(
                    testing::StrEq("No enteredNumberCallback function listed")));
    // Building a register logs the drawn picture's number, so an empty console proves that the
    // callback is checked before the draw.
    EXPECT_TRUE(consoleLines().empty()) << "no picture was drawn";
}

TEST_F(CashRegisterTest, ShowsAndReportsEachEntryWithItsLeadingZero) {
    auto reg = build();
    press(*reg, k0);
    press(*reg, k4);
    press(*reg, k3);
    EXPECT_EQ(reg->textField()->text(), "043");
    EXPECT_EQ(reported, (Entries{"0", "04", "043"}));
    // Three digits make a full entry, so the fourth key starts a new one: the field goes from 043
    // to 7, not to 0437.
    press(*reg, k7);
    EXPECT_EQ(reg->textField()->text(), "7");
    EXPECT_EQ(reported.back(), "7");
}

TEST_F(CashRegisterTest, WrongInputShowsTheTranslatedMessageInRedThenEmptiesEverything) {
    const struct {
        const char* language;
        const char* message;
    } cases[] = {{"en", "Wrong!"}, {"de", "Falsch!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        gameConfig().debugSettings.testLanguage = c.language;
        reported.clear();
        auto reg = build();
        advance(2000); // every channel free
        press(*reg, k1);
        press(*reg, k2);
        press(*reg, k3);
        reported.clear();
        // The three key sounds may still be playing, so the wrong-entry sound is checked as one
        // channel more than this count.
        const int keySounds = activeSoundChannels();

        reg->wrongInput();
        EXPECT_EQ(reg->textField()->text(), c.message);
        EXPECT_EQ(reg->textField()->fillColor(), engine::colors::red);
        EXPECT_EQ(activeSoundChannels(), keySounds + 1);
        // The call itself reports nothing. The single empty entry comes when the message time is
        // over, at 230 + 20 = 250 ms.
        EXPECT_TRUE(reported.empty());

        advance(wrongMessageTime - 20);
        EXPECT_EQ(reg->textField()->text(), c.message);
        EXPECT_TRUE(reported.empty());

        advance(20);
        EXPECT_EQ(reg->textField()->text(), "");
        EXPECT_EQ(reg->textField()->fillColor(), engine::colors::white);
        EXPECT_EQ(reported, Entries{""});
        EXPECT_EQ(reg->numpad()->enteredDigits(), "");
        reg->removeSelf();
    }
}

// The digital face draws "!" as an unlit cell; the player still reads the mark.
TEST_F(CashRegisterTest, WrongInputShowsEveryCharacterOfTheMessageLit) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        gameConfig().debugSettings.testLanguage = language;
        auto reg = build();
        reg->wrongInput();
        const auto file =
            testing_support::outputDir() / ("cash-register-wrong-" + std::string(language) + ".png");
        ASSERT_TRUE(engine::renderer().screenshot(file));
        const testing_support::Screenshot shot(file);
        ASSERT_TRUE(shot.loaded());

        // The face gives every character a cell of one width: count the red pixels in each cell.
        const std::string message = reg->textField()->text();
        // Measures the drawn glyphs instead of the field's box, which is as wide as the picture
        // and would spoil the cell width.
        const engine::Bounds line = reg->textField()->inkBounds().value();
        // The size counts bytes, which equals the number of characters because both messages are
        // plain ASCII. Wrong! is split into six cells and Falsch! into seven.
        const float cell = line.width() / static_cast<float>(message.size());
        for (std::size_t i = 0; i < message.size(); ++i) {
            SCOPED_TRACE(std::string("'") + message[i] + "'");
            const float left = line.xMin + cell * static_cast<float>(i);
            const int lit =
                shot.pick({left, line.yMin, left + cell, line.yMax},
                          [](const testing_support::Pixel& p) { return p.r > 180 && p.g < 90 && p.b < 90; })
                    .count;
            EXPECT_GE(lit, 20) << "an unlit cell";
        }
        reg->removeSelf();
    }
}

TEST_F(CashRegisterTest, WrongInputPlaysTheWrongBarcodeSound) {
    auto reg = build();
    const auto& sound = sfx::soundTable().wrongBarcodeSound;
    ASSERT_TRUE(sound.valid());
    // The checks below sample 40 ms before the end and 40 ms after it, which needs a sound clearly
    // longer than that.
    ASSERT_GT(sound.durationMs(), 100);
    reg->wrongInput();
    step();
    // No key was pressed, so the one busy channel can just be the wrong-entry sound.
    ASSERT_EQ(activeSoundChannels(), 1);
    advance(sound.durationMs() - 40);
    EXPECT_EQ(activeSoundChannels(), 1);
    advance(80);
    EXPECT_EQ(activeSoundChannels(), 0);
}

TEST_F(CashRegisterTest, DigitTypedWhileWrongInputShowsIsRedAndLost) {
    auto reg = build();
    press(*reg, k9);
    press(*reg, k9);
    press(*reg, k9);
    reg->wrongInput();
    advance(100);
    reported.clear();

    // The tap comes about 100 ms into the message. The 5 replaces the text at once but takes on
    // the red colour, as the running message time is neither stopped nor restarted.
    press(*reg, k5);
    EXPECT_EQ(reg->textField()->text(), "5");
    EXPECT_EQ(reg->textField()->fillColor(), engine::colors::red);
    EXPECT_EQ(reported, Entries{"5"});

    // Counted from the tap, this reaches about 350 ms after wrongInput(), well past the end at 250
    // ms, where the typed 5 is cleared too.
    advance(wrongMessageTime);
    EXPECT_EQ(reg->textField()->text(), "");
    EXPECT_EQ(reg->textField()->fillColor(), engine::colors::white);
    EXPECT_EQ(reported, (Entries{"5", ""}));
    press(*reg, k6);
    EXPECT_EQ(reported.back(), "6") << "the 5 was dropped with the wrong entry";
}

TEST_F(CashRegisterTest, ClearReportsAnEmptyEntryEveryTimeAndKeepsTheColour) {
    auto reg = build();
    reg->clear();
    reg->clear();
    EXPECT_EQ(reported, (Entries{"", ""})) << "also when nothing was typed";

    press(*reg, k4);
    press(*reg, k2);
    reg->clear();
    EXPECT_EQ(reg->textField()->text(), "");
    EXPECT_EQ(reg->numpad()->enteredDigits(), "");
    // Typing after a clear must start from nothing: the report is 1, not 421.
    press(*reg, k1);
    EXPECT_EQ(reported.back(), "1");

    // During a wrong entry the field stays red until its time is over.
    reg->wrongInput();
    // Clearing empties the text at once, but the colour is left to the end of the message time.
    reg->clear();
    EXPECT_EQ(reg->textField()->text(), "");
    EXPECT_EQ(reg->textField()->fillColor(), engine::colors::red);
    advance(wrongMessageTime + 20);
    EXPECT_EQ(reg->textField()->fillColor(), engine::colors::white);
}

TEST_F(CashRegisterTest, RemovedDuringAWrongEntryReportsNothingMore) {
    auto reg = build();
    reg->wrongInput();
    reg->removeSelf();
    // Emptied after the removal, so the check covers just what the message time might still report
    // once the register is gone.
    reported.clear();
    advance(wrongMessageTime + 20);
    EXPECT_TRUE(reported.empty());
}

TEST_F(CashRegisterTest, HiddenRegisterTakesNoTouches) {
    auto reg = build();
    // Lets any earlier sound run out, so that the zero channels below can be blamed on the hidden
    // register alone.
    advance(2000);
    reg->setVisible(false);
    press(*reg, k8);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(activeSoundChannels(), 0) << "no key sound either";
    reg->setVisible(true);
    press(*reg, k8);
    EXPECT_EQ(reported, Entries{"8"});
}

// Each picture with an entry on its field, for a person to read the codes at 1x and 3x.
struct Shot {
    int width, height; // of the window
    int picture;
};

class CashRegisterScreenshot : public testing_support::PerWindowShape<CashRegisterTest, Shot> {};

TEST_P(CashRegisterScreenshot, DrawsThePictureTheFieldAndTheKeys) {
    const Shot& shot = GetParam();
    engine::device().setCurrentTimeSeconds(secondsDrawing(shot.picture));
    auto reg = build();
    ASSERT_EQ(reg->getId(), shot.picture);
    // Takes the second code of the set, 456, 043 or 483, so picture 2 also shows a leading zero on
    // the field.
    const std::string code = barcodeSets[static_cast<std::size_t>(shot.picture - 1)][1];
    for (char digit : code) {
        // Keys are stored in layout order, so the index is found by comparing digits: the
        // character 4 becomes the number 4, which sits at index 3.
        for (std::size_t index = 0; index < Numpad::keyCount; ++index)
            if (reg->numpad()->digit(index) == digit - '0') press(*reg, static_cast<Key>(index));
    }
    EXPECT_EQ(reg->textField()->text(), code);
    // Runs a frame after the last key before the picture is taken.
    step();
    const std::string name = "cash-register-" + std::to_string(shot.picture) + "-" +
                             std::to_string(shot.width) + "x" + std::to_string(shot.height);
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / (name + ".png")));

    // The longer of the two messages.
    gameConfig().debugSettings.testLanguage = "de";
    reg->wrongInput();
    step();
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / (name + "-wrong.png")));
}

INSTANTIATE_TEST_SUITE_P(Pictures, CashRegisterScreenshot,
                         ::testing::Values(Shot{1440, 960, 1}, Shot{1440, 960, 2}, Shot{1440, 960, 3},
                                           Shot{480, 320, 1}, Shot{480, 320, 2}, Shot{480, 320, 3}),
                         [](const auto& info) {
                             // GoogleTest allows letters, digits and underscores in these names
                             // and needs them to be unique. Three pictures share each window size,
                             // so the picture number goes in too, as in picture1_1440x960.
                             return "picture" + std::to_string(info.param.picture) + "_" +
                                    std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
