#include "support/child-process.hpp"

#include <gtest/gtest.h>

// The sanitizer build must stop at every kind of undefined behaviour the game could run into, the
// conversion of a double too large for its integer type among them (GCC's "undefined" group leaves that
// one out).
TEST(SanitizerBuild, StopsAtAFloatToIntegerConversionThatOverflows) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "not the sanitizer build";
#else
    const testing_support::ChildOutcome outcome = testing_support::runInChild(
        [] {
            volatile double huge = 1e300;
            volatile int cut = static_cast<int>(huge);
            return cut == 0 ? 0 : 0;
        },
        30);
    EXPECT_FALSE(outcome.exitedWith(0)) << "the conversion went unnoticed";
    EXPECT_NE(outcome.output.find("outside the range of representable values"), std::string::npos)
        << outcome.output;
#endif
}
