#include "support/child-process.hpp"
#include "support/headless.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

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

// SDL belongs to the engine: code above it, which these tests are compiled as, does not see its headers,
// so game code that includes one does not compile.
#if __has_include(<SDL.h>) || __has_include(<SDL_image.h>) || __has_include(<SDL_ttf.h>)
constexpr bool sdlVisible = true;
#else
constexpr bool sdlVisible = false;
#endif

TEST(LayerRule, SdlHeadersAreHiddenAboveTheEngine) {
    EXPECT_FALSE(sdlVisible);
}

// The include path hides SDL's headers only as SDL names them; Box2D's lie in the system's own folder.
// Every source of the game goes through the engine for both, whatever path it would name.
TEST(LayerRule, NoGameSourceIncludesSdlOrBox2d) {
    const char* const forbidden[] = {"<SDL", "\"SDL", "<box2d", "\"box2d"};
    int sources = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(QUILLBERY_SOURCE_DIR) / "src")) {
        if (!entry.is_regular_file()) continue;
        ++sources;
        std::istringstream text(testing_support::readFile(entry.path()));
        std::string line;
        for (int number = 1; std::getline(text, line); ++number) {
            const auto start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
            const auto path = line.find_first_of("<\"", start);
            if (path == std::string::npos) continue;
            for (const char* prefix : forbidden)
                EXPECT_NE(line.compare(path, std::string(prefix).size(), prefix), 0)
                    << entry.path().string() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(sources, 50);
}
