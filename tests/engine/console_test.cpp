#include "engine/console.hpp"

#include <gtest/gtest.h>

TEST(Console, NumbersInTheirShortestFormWithUpToFourteenDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{90, "90"},          {57.5, "57.5"},      {76.04375, "76.04375"}, {0, "0"},
                 {-0.0, "0"},         {-3, "-3"},          {0.1 + 0.2, "0.3"},     {1.0 / 3, "0.33333333333333"},
                 {123456789012345.0, "1.2345678901234e+14"}, {0.05, "0.05"}};
    for (const auto& c : cases) EXPECT_EQ(engine::formatNumber(c.value), c.text) << c.value;
}

TEST(Console, ConcatJoinsTextsNumbersAndBooleans) {
    EXPECT_EQ(engine::concat("Scale factor: ", 3), "Scale factor: 3");
    EXPECT_EQ(engine::concat("a", 1.5f, true, ' ', std::string("b")), "a1.5true b");
}

TEST(Console, CaptureKeepsLines) {
    engine::Console console;
    console.startCapture();
    console.print("one");
    console.print("two");
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(console.contains("two"));
}
