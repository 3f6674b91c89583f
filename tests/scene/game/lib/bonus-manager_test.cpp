/*
 * Drives a BonusManager through simulated frames and checks which bonus indicator is visible and
 * when the reset callbacks run. The fixture puts a fresh manager on the stage for every test; a
 * test then starts a bonus with startTimer, lets time pass with advance and step, and reads the
 * outcome through shown and the resets counter. Indicator and timer are checked apart because they
 * can part ways: a bonus may run with no indicator, outlive the manager, or lose its indicator
 * when another bonus ends first.
 */
#include "scene/game/lib/bonus-manager.hpp"

#include "engine/runtime.hpp"
#include "engine/timer.hpp"
#include "engine/transition.hpp"
#include "engine/utility-kit.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// One frame at 60 Hz, about 16.67 ms. Tests advance to one frame short of an expected end, such as
// 1000 - 16.67 = 983.33 ms, and a single step() must then cross it, which pins the end to one
// frame.
constexpr double frameMs = 1000.0 / 60.0;

class BonusManagerTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        manager = BonusManager::create({.posX = 240, .posY = 300, .imageWidth = 100, .imageHeight = 20});
        engine::stage()->insert(manager);
    }

    // Names of the indicators shown now.
    std::vector<std::string> shown() const {
        // Names come in the order of indicatorImages(), so a comparison with more than one name
        // would depend on that order. The result is empty when no indicator is visible.
        std::vector<std::string> names;
        for (const auto& image : manager->indicatorImages())
            if (image->isVisible()) names.push_back(image->myName());
        return names;
    }

    std::shared_ptr<BonusManager> manager;
    int resets = 0;
    std::function<void()> countReset = [this] { ++resets; };
};

TEST_F(BonusManagerTest, BuildsFiveHiddenIndicatorsStackedOnItsOrigin) {
    // Each type shows the carousel's picture of its own bonus, at the size the play screen asks for.
    const std::pair<std::string, std::string> pictureOfType[] = {
        {"doublesScore", "scene/game/img/bonus_doubleScore.png"},
        {"frenzy", "scene/game/img/bonus_frenzy.png"},
        {"slowDown", "scene/game/img/bonus_slowDown.png"},
        {"speedUp", "scene/game/img/bonus_speedUp.png"},
        {"additionalLife", "scene/game/img/bonus_life.png"},
    };
    EXPECT_EQ(manager->x(), 240);
    EXPECT_EQ(manager->y(), 300);
    ASSERT_EQ(manager->indicatorImages().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& image = manager->indicatorImages()[i];
        SCOPED_TRACE(image->myName());
        EXPECT_EQ(image->myName(), pictureOfType[i].first);
        EXPECT_EQ(image->path(), pictureOfType[i].second);
        EXPECT_FALSE(image->isVisible());
        EXPECT_EQ(image->x(), 0);
        EXPECT_EQ(image->y(), 0);
        EXPECT_EQ(image->width(), 100);
        EXPECT_EQ(image->height(), 20);
        EXPECT_EQ(image->fillColor(), engine::colors::white) << "no tint, unlike the carousel's speed-up";
        EXPECT_TRUE(image->loaded());
    }
}

TEST_F(BonusManagerTest, IndicatorsBreatheWhileHidden) {
    const float startWidth = manager->indicatorImages().front()->width();
    // No bonus is started, so the size animation must run by itself: 100 * 0.95 = 95 after 800 ms,
    // with half a unit of tolerance.
    advance(800);
    EXPECT_NEAR(manager->indicatorImages().front()->width(), startWidth * 0.95f, 0.5f);
}

TEST_F(BonusManagerTest, EachTypeShowsItsOwnIndicatorOnly) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"doublesScore", {"doublesScore"}},
        {"frenzy", {"frenzy"}},
        {"speedUp", {"speedUp"}},
        {"slowDown", {"slowDown"}},
        {"additionalLife", {"additionalLife"}},
        {"doubleScore", {}}, // the carousel's value is not an indicator type
    };
    for (const auto& [type, expected] : cases) {
        // No time passes between the cases, so the previous 1000 ms bonus is still running here. A
        // single expected name therefore also proves that a new start hides the indicator before
        // it, and the last case that an unknown type hides it too.
        manager->startTimer({.type = type, .timer = 1000, .resetCallback = countReset});
        EXPECT_EQ(shown(), expected) << type;
    }
}

TEST_F(BonusManagerTest, ExtraLifeIndicatorShowsForExactlyOneSecond) {
    manager->startTimer({.type = std::string(BonusManager::bonusTypes.additionalLife),
                         .timer = BonusManager::bonusDurations.additionalLife,
                         .resetCallback = countReset});
    advance(1000 - frameMs);
    EXPECT_EQ(shown(), std::vector<std::string>{"additionalLife"});
    EXPECT_EQ(resets, 0);
    step();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(resets, 1);
}

TEST_F(BonusManagerTest, DoubleScoreRunsTenSecondsThroughAGamePause) {
    manager->startTimer({.type = "doublesScore",
                         .timer = BonusManager::bonusDurations.doubleScore,
                         .resetCallback = countReset});
    // The 5000 ms spent paused count in full: 2000 + 5000 + 3000 = 10000.
    advance(2000);
    engine::transitions().pauseAll(); // what the pause screen holds; the bonus time is not among it
    advance(5000);
    engine::transitions().resumeAll();
    advance(3000 - frameMs);
    EXPECT_EQ(resets, 0);
    step();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(shown().empty());
}

TEST_F(BonusManagerTest, UnknownTypeStillRunsItsTimeAndResets) {
    manager->startTimer({.type = "doubleScore", .timer = 10000, .resetCallback = countReset});
    EXPECT_TRUE(shown().empty());
    advance(10000);
    EXPECT_EQ(resets, 1);
}

TEST_F(BonusManagerTest, BonusTimeRunsToItsEndAfterTheManagerIsRemoved) {
    manager->startTimer(
        {.type = "frenzy", .timer = BonusManager::bonusDurations.frenzy, .resetCallback = countReset});
    advance(2000);
    manager->removeSelf();
    // Drops the fixture's own reference as well, so the callback cannot depend on the test keeping
    // the manager. It is still due at 2000 + 6000 = 8000 ms.
    manager.reset();
    advance(6000 - frameMs);
    EXPECT_EQ(resets, 0);
    step();
    EXPECT_EQ(resets, 1);
}

TEST_F(BonusManagerTest, EarlierEndHidesTheLaterIndicatorAndEachResetsItsOwn) {
    std::vector<std::string> order;
    manager->startTimer(
        {.type = "speedUp", .timer = 8000, .resetCallback = [&] { order.push_back("speedUp"); }});
    advance(4000);
    manager->startTimer(
        {.type = "doublesScore", .timer = 10000, .resetCallback = [&] { order.push_back("double"); }});
    EXPECT_EQ(shown(), std::vector<std::string>{"doublesScore"});
    // The first bonus ends at 8000 ms and takes the visible indicator with it, although the second
    // runs from 4000 to 14000 ms and still has 6000 ms left.
    advance(4000);
    EXPECT_EQ(order, std::vector<std::string>{"speedUp"});
    EXPECT_TRUE(shown().empty());
    advance(6000);
    EXPECT_EQ(order, (std::vector<std::string>{"speedUp", "double"}));
}

TEST_F(BonusManagerTest, RefusesIncompleteParamsAndShowsNothing) {
    const std::vector<BonusTimerParams> cases = {
        {.type = std::nullopt, .timer = 1000, .resetCallback = countReset},
        {.type = "frenzy", .timer = std::nullopt, .resetCallback = countReset},
        {.type = "frenzy", .timer = 1000, .resetCallback = {}},
        {},
    };
    // Compared with the count after the refusals, so a timer started before the parameters were
    // checked would show up here.
    const auto timersBefore = engine::timers().activeCount();
    for (const auto& params : cases) {
        EXPECT_THAT([&] { manager->startTimer(params); },
                    testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("Invalid params")));
    }
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(engine::timers().activeCount(), timersBefore);
}

} // namespace
