/*
 * Drives a RatePrompt through simulated starts of an app and through taps on the window it shows.
 * Every simulated start makes a new prompt object, so counts and answers can pass from one to the
 * next only through the stored record. The tests check that record, when the prompt is due, how
 * the window looks and which address is opened. Tests that loop over cases share one fixture, so
 * they reset the record, the opened addresses or the tap count where a case depends on them.
 */
#include "engine/device.hpp"
#include "engine/rate-prompt.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "support/headless.hpp"

#include <climits>
#include <fstream>

using engine::RateAnswer;
using engine::RatePrompt;
using testing_support::HeadlessTest;

namespace {

using testing_support::findByName;

// A screen covered by one tap target that counts what reaches it.
class CountingScene : public engine::Scene {
public:
    // The counter belongs to the fixture and is only referred to here, so it can be read without
    // reaching into the scene.
    explicit CountingScene(int& taps) : m_taps(taps) {}
    void create(engine::SceneEvent&) override {
        auto floor = engine::Rect::create(view(), 240, 160, 480, 320);
        floor->setFillColor({0.2f, 0.5f, 0.3f, 1});
        // The comma counts the tap first and then makes true the listener's result.
        floor->addTapListener([this](engine::TapEvent&) { return ++m_taps, true; });
        engine::Text::create(
            view(), {.text = "Menu", .x = 240, .y = 40, .fontSize = 30, .align = engine::TextAlign::center});
    }

private:
    int& m_taps;
};

} // namespace

class RatePromptTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The store works in the test's own data folder, which the tests also reach into directly
        // to remove or damage the record.
        store = std::make_unique<engine::RecordStore>(dataDir(), "");
        engine::scenes().registerScene("menu", [this] { return std::make_shared<CountingScene>(menuTaps); });
    }

    // A prompt is first due at launch 3. Answering "later" there moves it to launch 3 + 4 = 7.
    engine::RatePromptSettings settings() const {
        return {.recordName = "rate.json",
                .launchesUntilPrompt = 3,
                .launchesAfterLater = 4,
                .iOSAppId = "123456",
                .androidPackage = "org.example.game"};
    }
    // One start of the app: a new prompt object reading the stored state, told of the launch.
    std::shared_ptr<RatePrompt> launch(bool automatic = true) {
        // The address goes into the fixture's list instead of to the device, and the callback
        // reports success. It captures the fixture, so the prompt must not call it after the test
        // has ended.
        auto prompt =
            RatePrompt::create(settings(), {.store = store.get(), .openURL = [this](const std::string& url) {
                                                urls.push_back(url);
                                                return true;
                                            }});
        prompt->appLaunched();
        prompt->setAutomaticPrompting(automatic);
        return prompt;
    }
    // Gives null both when no overlay is open and when the overlay has no object of that name.
    std::shared_ptr<engine::DisplayObject> promptObject(const std::string& name) const {
        auto* overlay = engine::scenes().overlay();
        return overlay ? findByName(*overlay->view(), name) : nullptr;
    }
    // Taps the middle of the object's bounds. A failed ASSERT leaves only this helper, so the
    // calling test carries on after it.
    void tapObject(const std::string& name) {
        auto object = promptObject(name);
        ASSERT_NE(object, nullptr) << name;
        const auto bounds = object->contentBounds().value();
        tap((bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2);
    }
    // The menu is opened first so that the prompt lies over a scene that would count any tap
    // getting through. Time is then advanced before the caller looks for objects or taps them.
    void openOverMenu(RatePrompt& prompt) {
        engine::scenes().gotoScene("menu");
        prompt.show({.message = "Do you like this game? Please rate it!"});
        advance(250);
    }

    // Prompts get a bare pointer to this store, so it has to stay alive while they are in use.
    std::unique_ptr<engine::RecordStore> store;
    std::vector<std::string> urls;
    int menuTaps = 0;
};

TEST_F(RatePromptTest, CountsLaunchesInItsOwnRecordCreatedAtTheFirstLaunch) {
    EXPECT_FALSE(store->read("rate.json"));
    launch();
    EXPECT_EQ(*store->read("rate.json"),
              (engine::Record{{"launches", 1}, {"nextPrompt", 3}, {"answer", "none"}}));
    launch();
    // The third launch is a third object, so a count of 3 must have come through the record.
    EXPECT_EQ(launch()->launches(), 3);
    EXPECT_EQ((*store->read("rate.json"))["launches"], 3);
}

TEST_F(RatePromptTest, PromptIsDueFromTheSetLaunchWhileAutomaticPromptingIsOn) {
    struct Case {
        int launch;
        bool automatic, due;
    };
    // Launch 3 appears with automatic prompting off and on, which shows that reaching the count is
    // not enough by itself.
    for (const Case& c : {Case{1, true, false}, Case{2, true, false}, Case{3, false, false},
                          Case{3, true, true}, Case{4, true, true}}) {
        SCOPED_TRACE(c.launch);
        // Each case has to count from its own first launch, not from the launches of the case
        // before it.
        std::filesystem::remove(dataDir() / "rate.json");
        std::shared_ptr<RatePrompt> prompt;
        for (int i = 0; i < c.launch; ++i)
            prompt = launch(c.automatic);
        EXPECT_EQ(prompt->shouldPrompt(), c.due);
        EXPECT_EQ(prompt->shouldPrompt(), c.due); // asking changes nothing
    }
}

TEST_F(RatePromptTest, AnswersDecideTheLaterLaunchesAcrossRuns) {
    struct Case {
        const char* what;
        // A pointer to the member function that gives the answer, so that one loop body serves all
        // three.
        void (RatePrompt::*answer)();
        RateAnswer stored;
        std::vector<bool> dueAtLaunches4To8;
    };
    // "later" at launch 3 sets the next prompt to launch 7, so launches 4, 5 and 6 are not due,
    // while 7 and 8 are. The other two answers end the prompting.
    const Case cases[] = {
        {"later", &RatePrompt::later, RateAnswer::later, {false, false, false, true, true}},
        {"never", &RatePrompt::never, RateAnswer::never, {false, false, false, false, false}},
        {"rate", &RatePrompt::rate, RateAnswer::rated, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dataDir() / "rate.json");
        launch();
        launch();
        auto prompt = launch();
        ASSERT_TRUE(prompt->shouldPrompt());
        ((*prompt).*c.answer)();
        EXPECT_FALSE(prompt->shouldPrompt());
        for (bool due : c.dueAtLaunches4To8) {
            // Each pass starts the app once more, and the new object has to find the answer in the
            // record.
            prompt = launch();
            EXPECT_EQ(prompt->answer(), c.stored);
            EXPECT_EQ(prompt->shouldPrompt(), due) << "launch " << prompt->launches();
        }
    }
}

// The three texts are JSON cut short, a list instead of an object, and an object whose members
// have wrong types or values. Nothing is salvaged: the 7 in the first text is dropped, and the
// launch counts as number 1.
TEST_F(RatePromptTest, UnreadableOrWrongRecordStartsAfresh) {
    for (const char* text : {R"({"launches": 7, "nextPr)", "[7]", R"({"launches": "many", "nextPrompt": -4,
                              "answer": "maybe"})"}) {
        SCOPED_TRACE(text);
        std::ofstream(dataDir() / "rate.json") << text;
        auto prompt = launch();
        EXPECT_EQ(prompt->launches(), 1);
        EXPECT_EQ(prompt->nextPrompt(), 3);
        EXPECT_EQ(prompt->answer(), RateAnswer::none);
    }
}

TEST_F(RatePromptTest, StoredCountsAtTheirLimitStayThereAndLaterPutsThePromptOffForGood) {
    struct Case {
        std::string stored;
        int launches;   // after this launch
        int nextPrompt; // after "later"
    };
    const std::string largest = std::to_string(INT_MAX);
    // The first two rows end at INT_MAX instead of overflowing. In the third, the launch makes
    // INT_MAX - 6 into INT_MAX - 5, and "later" adds 4 to reach INT_MAX - 1, which still fits. The
    // last two start from the defaults: launch 1, then 1 + 4 = 5.
    const Case cases[] = {
        {R"({"launches": )" + largest + R"(, "nextPrompt": 3, "answer": "none"})", INT_MAX, INT_MAX},
        {R"({"launches": )" + std::to_string(INT_MAX - 1) + R"(, "nextPrompt": 3, "answer": "later"})", INT_MAX,
         INT_MAX},
        {R"({"launches": )" + std::to_string(INT_MAX - 6) + R"(, "nextPrompt": 3, "answer": "none"})",
         INT_MAX - 5, INT_MAX - 1},
        // Out of range: read as the defaults.
        {R"({"launches": 4294967296, "nextPrompt": -1, "answer": "none"})", 1, 5},
        {R"({"launches": 1e300, "nextPrompt": 1e300, "answer": "none"})", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The unnamed stream is closed at the end of this statement, so the whole text is in the
        // file before the launch reads it.
        std::ofstream(dataDir() / "rate.json") << c.stored;
        auto prompt = launch();
        EXPECT_EQ(prompt->launches(), c.launches);
        prompt->later();
        EXPECT_EQ(prompt->nextPrompt(), c.nextPrompt);
        // A launch count equal to the next prompt already counts as due, as in the rows where both
        // stand at INT_MAX.
        EXPECT_EQ(prompt->shouldPrompt(), c.launches >= c.nextPrompt);
        EXPECT_EQ((*store->read("rate.json"))["nextPrompt"], c.nextPrompt);
    }
}

TEST_F(RatePromptTest, ModalPromptShowsTheTextAndLetsNoTapThrough) {
    auto prompt = launch();
    openOverMenu(*prompt);
    ASSERT_EQ(engine::scenes().overlayName(), RatePrompt::sceneName);
    // The cast gives null for a missing object as well as for one of another type, so the check
    // below covers both.
    auto text = std::dynamic_pointer_cast<engine::Text>(promptObject("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Do you like this game? Please rate it!");

    tap(20, 20);   // the dimmed screen around the window
    tap(240, 160); // the window between text and buttons
    // The menu's floor covers the whole screen, so either tap would have been counted had it
    // passed the prompt.
    EXPECT_EQ(menuTaps, 0);
    EXPECT_EQ(engine::scenes().overlayName(), RatePrompt::sceneName);
    EXPECT_TRUE(urls.empty());
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / "rate-prompt.png"));
}

TEST_F(RatePromptTest, PromptIsDrawnInTheGivenLookWithTheGivenTexts) {
    engine::RatePromptSettings given = settings();
    // Starts from the common settings and replaces only the look, so that counts and store names
    // stay as in the other tests.
    given.look = {.windowImage = "scene/menu/img/window_empty_wide_with_banner.png",
                  .windowWidth = 380,
                  .windowHeight = 230,
                  .buttonImage = "scene/menu/img/button_wide.png",
                  .buttonWidth = 96,
                  .buttonHeight = 33,
                  .buttonSpacing = 104,
                  .buttonsY = 50,
                  .font = "kenvector_future.ttf",
                  .titleY = -95,
                  .labelSize = 13};
    auto prompt =
        RatePrompt::create(given, {.store = store.get(), .openURL = [](const std::string&) { return true; }});
    engine::scenes().gotoScene("menu");
    prompt->show({.title = "Quillbery bewerten",
                  .message = "Macht dir Quillbery Spaß?",
                  .rate = "Jetzt sofort bewerten",
                  .later = "Später",
                  .never = "Nie"});
    advance(250);

    auto window = std::dynamic_pointer_cast<engine::Image>(promptObject("window"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->path(), "scene/menu/img/window_empty_wide_with_banner.png");
    EXPECT_FLOAT_EQ(window->width(), 380);
    EXPECT_FLOAT_EQ(window->height(), 230);
    auto title = std::dynamic_pointer_cast<engine::Text>(promptObject("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Quillbery bewerten");
    // Heights in the look are measured from the middle of the 320-high screen: -95 puts the title
    // at 65, and the buttons' 50 puts them at 210.
    EXPECT_NEAR(title->y(), 160 - 95, 0.01);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(promptObject("text"))->text(),
              "Macht dir Quillbery Spaß?");

    struct Case {
        const char* button;
        const char* label;
        float x;
    };
    // The buttons stand one spacing of 104 apart around the middle at 240, so their centres are at
    // 136, 240 and 344.
    for (const Case& c : {Case{"rate", "Jetzt sofort bewerten", 240 - 104}, Case{"later", "Später", 240},
                          Case{"never", "Nie", 240 + 104}}) {
        SCOPED_TRACE(c.button);
        auto button = std::dynamic_pointer_cast<engine::Group>(promptObject(c.button));
        ASSERT_NE(button, nullptr);
        // The picture is the button's first child; the label is looked up by name.
        auto picture = std::dynamic_pointer_cast<engine::Image>(button->child(0));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->path(), "scene/menu/img/button_wide.png");
        auto label = std::dynamic_pointer_cast<engine::Text>(findByName(*button, "label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(label->font(), "kenvector_future.ttf");
        const auto face = picture->contentBounds().value(), text = label->contentBounds().value();
        EXPECT_NEAR((face.xMin + face.xMax) / 2, c.x, 0.01);
        EXPECT_NEAR((face.yMin + face.yMax) / 2, 160 + 50, 0.01);
        EXPECT_NEAR((text.xMin + text.xMax) / 2, c.x, 0.01);
        // The label may take 85 percent of the button's width, here 0.85 * 96 = 81.6.
        EXPECT_LE(text.width(), 0.85f * 96 + 0.01f) << "a long label is shrunk to its button";
    }
    // The long label has to be drawn below the requested size of 13, which shows that it was made
    // to fit by shrinking.
    EXPECT_LT(std::dynamic_pointer_cast<engine::Text>(
                  findByName(*promptObject("rate")->as<engine::Group>(), "label"))
                  ->shownFontSize(),
              13);
    tapObject("later");
    advance(250);
    EXPECT_EQ(prompt->answer(), RateAnswer::later);
}

TEST_F(RatePromptTest, EachButtonAnswersOnceAndClosesThePrompt) {
    struct Case {
        const char* button;
        RateAnswer answer;
        std::size_t urlsOpened;
    };
    for (const Case& c : {Case{"rate", RateAnswer::rated, 1}, Case{"later", RateAnswer::later, 0},
                          Case{"never", RateAnswer::never, 0}}) {
        SCOPED_TRACE(c.button);
        std::filesystem::remove(dataDir() / "rate.json");
        urls.clear();
        launch();
        launch();
        auto prompt = launch();
        openOverMenu(*prompt);
        tapObject(c.button);
        // The object must still exist for this tap, because tapObject fails when it cannot find
        // it. The tap must neither open a second address nor reach the menu.
        tapObject(c.button); // a second tap while the prompt fades out
        advance(250);
        EXPECT_EQ(engine::scenes().overlayName(), "");
        EXPECT_EQ(urls.size(), c.urlsOpened);
        if (c.urlsOpened > 0) {
            EXPECT_EQ(urls[0], "https://play.google.com/store/apps/details?id=org.example.game");
        }
        EXPECT_EQ(prompt->answer(), c.answer);
        EXPECT_EQ(menuTaps, 0);
        tap(240, 160); // the menu takes taps again
        EXPECT_EQ(menuTaps, 1);
        // The counter is shared by all the cases, and the next one expects it to start at 0.
        menuTaps = 0;
    }
}

TEST_F(RatePromptTest, ByDefaultTheDeviceOpensTheStorePageOfItsPlatform) {
    // Has to come before the first rate(), so that what the device is asked to start can be read
    // back as a list of arguments.
    engine::device().recordLaunches();
    struct Case {
        const char* platform;
        const char* url;
    };
    for (const Case& c : {Case{"ios", "itms-apps://itunes.apple.com/app/id123456"},
                          Case{"android", "market://details?id=org.example.game"},
                          Case{"linux", "https://play.google.com/store/apps/details?id=org.example.game"}}) {
        SCOPED_TRACE(c.platform);
        engine::device().setProfile({.platformName = c.platform});
        // Neither a store nor a way to open addresses is given, so both defaults are used. The
        // record is not removed between rows, so the later rows call rate() with "rated" already
        // stored.
        auto prompt = RatePrompt::create(settings());
        prompt->rate();
        ASSERT_FALSE(engine::device().launches().empty());
        EXPECT_EQ(engine::device().launches().back(), (std::vector<std::string>{"xdg-open", c.url}));
        // With no store given the state is in the runtime's record store.
        EXPECT_EQ(engine::recordStore().read("rate.json").value()["answer"], "rated");
    }
    // One start for each row: no call to rate() opened a page twice.
    EXPECT_EQ(engine::device().launches().size(), 3u);
}
