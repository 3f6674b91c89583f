/*
 * Checks a score display that keeps two numbers: the total, which add() raises at once, and the
 * shown number, which a timer walks up towards it. The tests move time by hand through step() and
 * advance() and compare the text and both numbers with values worked out beforehand. The display
 * is put on the stage before any time passes. Some tests also read the global count of active
 * timers, which a finished or removed count-up must leave at zero.
 */
#include "scene/game/lib/score.hpp"

#include "engine/renderer.hpp"
#include "engine/timer.hpp"
#include "support/game-test.hpp"

#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

class ScoreTest : public GameTest {
protected:
    std::shared_ptr<Score> make(const ScoreParams& params = {}) {
        auto score = Score::create(params);
        engine::stage()->insert(score);
        return score;
    }
    // Steps frame by frame and gives each text the score showed, in order, with no repeats.
    std::vector<std::string> textsOver(const Score& score, int frames) {
        std::vector<std::string> texts;
        for (int i = 0; i < frames; ++i) {
            step();
            // Only the last entry is compared, so a text that came back later would be listed
            // again. The text from before the first frame is recorded only if it is still showing
            // after that frame.
            if (texts.empty() || texts.back() != score.text()) texts.push_back(score.text());
        }
        return texts;
    }
};

std::vector<std::string> labelled(const std::string& label, std::vector<int> numbers) {
    std::vector<std::string> texts;
    for (int n : numbers)
        texts.push_back(label + " " + std::to_string(n));
    return texts;
}

TEST_F(ScoreTest, DefaultsShowASpaceAndZeroInWhiteRightAligned) {
    auto score = make();
    EXPECT_EQ(score->text(), " 0");
    EXPECT_EQ(score->num(), 0);
    EXPECT_EQ(score->get(), 0);
    EXPECT_EQ(score->fontSize(), 24);
    EXPECT_EQ(score->align(), engine::TextAlign::right);
    EXPECT_EQ(score->fillColor(), (engine::Color{1, 1, 1, 1}));
    EXPECT_FALSE(score->isCounting());
}

TEST_F(ScoreTest, StartsAtTheGivenScoreWithItsLabelPositionAndColour) {
    auto score = make({.label = "Points",
                       .x = 40,
                       .y = 12,
                       .size = 18,
                       .align = engine::TextAlign::left,
                       .color = {1, 0.8f, 0, 1},
                       .score = 35});
    EXPECT_EQ(score->text(), "Points 35");
    EXPECT_EQ(score->num(), 35);
    EXPECT_EQ(score->target(), 35);
    EXPECT_EQ(score->x(), 40);
    EXPECT_EQ(score->y(), 12);
    EXPECT_EQ(score->fontSize(), 18);
    EXPECT_EQ(score->align(), engine::TextAlign::left);
    EXPECT_EQ(score->fillColor(), (engine::Color{1, 0.8f, 0, 1}));
}

struct CountUpCase {
    const char* name;
    int start, amount;
    // Leaves out the start. Its length times 30 ms is when the last number appears, so
    // FiveFromZero ends at 150 ms.
    std::vector<int> shown; // every number shown, in order
};

class CountUpTest : public ScoreTest, public ::testing::WithParamInterface<CountUpCase> {};

TEST_P(CountUpTest, StepsByATwelfthOfTheRestRoundedUpEveryThirtyMilliseconds) {
    const auto& c = GetParam();
    auto score = make({.label = "Score", .score = c.start});
    score->add(c.amount);
    const double lastStep = 30.0 * static_cast<double>(c.shown.size());

    // Stops one step short of the end: for FiveFromZero this is 120 ms, where the number is 4. The
    // extra frame added further down covers a step that falls due between two frames.
    advance(lastStep - 30);
    EXPECT_TRUE(score->isCounting());
    EXPECT_NE(score->num(), c.shown.back());
    advance(30 + 1000.0 / 60);
    EXPECT_EQ(score->num(), c.shown.back());
    EXPECT_FALSE(score->isCounting()) << "the timer ends when the total is reached";
    EXPECT_EQ(engine::timers().activeCount(), 0u);
}

TEST_P(CountUpTest, ShowsEveryIntermediateNumberWithItsLabel) {
    const auto& c = GetParam();
    auto score = make({.label = "Score", .score = c.start});
    score->add(c.amount);
    auto expected = labelled("Score", {c.start});
    for (int n : c.shown)
        expected.push_back("Score " + std::to_string(n));
    // The start text goes in first because it shows before any frame runs. The loop then drops the
    // copy that the first frame brings along, as a frame is shorter than a 30 ms step. Sixty
    // frames last about 1000 ms, and the longest case needs 23 steps, or 690 ms.
    std::vector<std::string> texts{score->text()};
    for (auto& t : textsOver(*score, 60))
        if (t != texts.back()) texts.push_back(t);
    EXPECT_EQ(texts, expected);
}

// In FortyFromZero a rest of 40 gives a step of 4, a rest of 36 gives 3 and a rest of 24 gives 2.
// From a rest of 12 downwards each step is 1.
INSTANTIATE_TEST_SUITE_P(
    Amounts, CountUpTest,
    ::testing::Values(
        CountUpCase{"FiveFromZero", 0, 5, {1, 2, 3, 4, 5}},
        CountUpCase{"TwentyFromZero", 0, 20, {2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        CountUpCase{"TenFromThirty", 30, 10, {31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
        CountUpCase{"FortyFromZero", 0, 40, {4,  7,  10, 13, 16, 18, 20, 22, 24, 26, 28, 29,
                                             30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreTest, AddsInQuickSuccessionRunOneCountUpToTheirSum) {
    auto score = make();
    score->add(5);
    advance(35);
    score->add(20);
    // Without an amount add() counts as 10, which makes the total 5 + 20 + 10 = 35.
    score->add();
    EXPECT_EQ(engine::timers().activeCount(), 1u);
    EXPECT_EQ(score->get(), 35);
    advance(2000);
    EXPECT_EQ(score->num(), 35);
    EXPECT_EQ(score->text(), " 35");
    EXPECT_FALSE(score->isCounting());
}

TEST_F(ScoreTest, GetGivesTheNewTotalWhileTheTextStillShowsLess) {
    auto score = make({.score = 10});
    score->add(20);
    EXPECT_EQ(score->get(), 30);
    EXPECT_EQ(score->text(), " 10");
    // The steps up to here are 12, 14 and 16, so the shown number is still well below the total.
    advance(100);
    EXPECT_EQ(score->get(), 30);
    EXPECT_LT(score->num(), 30);
}

TEST_F(ScoreTest, SetShowsATextWithoutTouchingTheNumbersUntilTheNextStep) {
    auto score = make({.label = "Score", .score = 5});
    score->set("00:00");
    EXPECT_EQ(score->text(), "00:00");
    EXPECT_EQ(score->num(), 5);
    EXPECT_EQ(score->get(), 5);
    advance(1000);
    EXPECT_EQ(score->text(), "00:00") << "nothing counts, so nothing writes over it";

    score->add(5);
    // A single frame is shorter than 30 ms, so the count-up is running but has written nothing yet
    // when the text is set. The next 30 ms bring its first step, from 5 to 6.
    step();
    score->set("01:07");
    EXPECT_EQ(score->text(), "01:07");
    advance(30);
    EXPECT_EQ(score->text(), "Score 6") << "the running count-up writes its number over the text";
}

TEST_F(ScoreTest, RemovalCancelsTheRunningCountUp) {
    auto score = make();
    score->add(20);
    // Two steps in, the text has reached 4, so a timer that outlived the removal would change it
    // within the next second.
    advance(70);
    const std::string shown = score->text();
    ASSERT_NE(shown, " 20");
    score->removeSelf();
    EXPECT_EQ(engine::timers().activeCount(), 0u);
    advance(1000);
    EXPECT_EQ(score->text(), shown);
}

TEST_F(ScoreTest, Screenshot) {
    auto score = make({.label = "Score:", .x = 240, .y = 40, .score = 120});
    score->add(20);
    advance(2000);
    auto time =
        make({.x = 240, .y = 80, .font = "Open_24_Display_St.ttf", .size = 20, .color = {1, 0.8f, 0, 1}});
    time->set("01:07");
    step();
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / "score.png"));
}

} // namespace
