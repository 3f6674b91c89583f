/*
 * Checks the random number helpers: the seedable twister, the shared generator behind free
 * functions, and the seed taken from the device clock. Fixed seeds make every run draw the same
 * numbers, so range checks over thousands of draws cannot fail by chance now and then. The clock
 * tests set the device time first and then let simulated time pass.
 */
#include "engine/utility-kit.hpp"
#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

using engine::MersenneTwister;
using testing_support::HeadlessTest;

TEST(UtilityKit, MersenneTwisterIsTheStandardSequenceForItsSeed) {
    MersenneTwister twister(5489u);
    // The 10000th draw of MT19937 with its default seed, fixed by the C++ standard.
    std::uint32_t value = 0;
    // The loop works only if generator() gives access to the twister's own state. A copy would
    // repeat the first draw 10000 times.
    for (int i = 0; i < 10000; ++i)
        value = twister.generator()();
    EXPECT_EQ(value, 4123659995u);

    MersenneTwister a(1700000000u), b(1700000000u), c(1700000001u);
    std::vector<double> fromA, fromB, fromC;
    for (int i = 0; i < 20; ++i) {
        fromA.push_back(a.random());
        fromB.push_back(b.random());
        fromC.push_back(c.random());
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
}

TEST(UtilityKit, DrawsStayInTheirRangeAndReachBothEnds) {
    struct Case {
        int m, n;
    };
    // {7, 7} has a single possible value, and INT_MIN to INT_MAX spans 2^32 values, more than an
    // int can count.
    const std::vector<Case> cases = {{1, 30}, {0, 1}, {-15, 14}, {7, 7}, {INT_MIN, INT_MAX}};
    MersenneTwister twister(42u);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m) + ".." + std::to_string(c.n));
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int value = twister.randomInt(c.m, c.n);
            ASSERT_GE(value, c.m);
            ASSERT_LE(value, c.n);
            seen.insert(value);
        }
        // Widened before subtracting, because INT_MAX - INT_MIN overflows an int. Only the small
        // ranges must be seen whole: 5000 draws over at most 30 values practically reach each one.
        if (static_cast<long long>(c.n) - c.m < 100) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.n - c.m + 1));
        }
    }
    // A reversed range gives back its first bound.
    EXPECT_EQ(twister.randomInt(5, 2), 5);
    for (int i = 0; i < 5000; ++i) {
        double value = twister.random();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
    }
}

TEST(UtilityKit, StandardGeneratorRepeatsAfterTheSameSeed) {
    engine::seedRandom(1700000000);
    // A braced list is evaluated from left to right, so both lists draw in the same order. The
    // whole number must follow the seed as well as the fractions do.
    std::vector<double> first = {engine::random(), engine::random(),
                                 static_cast<double>(engine::randomInt(1, 30))};
    engine::seedRandom(1700000000);
    std::vector<double> second = {engine::random(), engine::random(),
                                  static_cast<double>(engine::randomInt(1, 30))};
    EXPECT_EQ(first, second);
    engine::seedRandom(1700000001);
    EXPECT_NE(engine::random(), first[0]);
}

class ClockSeedTest : public HeadlessTest {};

TEST_F(ClockSeedTest, TwistersFromTheClockDrawAsOneSeededWithItsWholeSecondsCutTo32Bits) {
    // Just beyond 32 bits: cutting off 2^32 leaves 1700000000. The shift needs the 64-bit 1, since
    // an int cannot hold the result.
    engine::device().setCurrentTimeSeconds((std::int64_t{1} << 32) + 1700000000);
    auto draws = [](MersenneTwister twister) {
        std::vector<double> values;
        for (int i = 0; i < 20; ++i)
            values.push_back(twister.random());
        return values;
    };
    const auto expected = draws(MersenneTwister(1700000000u));
    EXPECT_EQ(engine::clockSeed(), 1700000000u);
    EXPECT_EQ(draws(engine::clockSeededTwister()), expected);

    advance(900); // still the same whole second
    EXPECT_EQ(draws(engine::clockSeededTwister()), expected);
    // 900 + 200 = 1100 ms, so the clock has passed into the next whole second and the seed goes up
    // by one.
    advance(200);
    EXPECT_EQ(engine::clockSeed(), 1700000001u);
    EXPECT_EQ(draws(engine::clockSeededTwister()), draws(MersenneTwister(1700000001u)));
}
