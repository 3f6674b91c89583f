// Checks the build's resource tree against resources/assets.json and resources/fonts.json: the
// rasterised pictures, the text step (on the test picture test/label.png) and the copied fonts.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The first is the tree the build made, the second the source directory with the lists it is
// checked against.
const fs::path kResources = QUILLBERY_TEST_RESOURCES;
const fs::path kSource = QUILLBERY_SOURCE_DIR;

// Lets unique_ptr release a surface through SDL, also when a failed ASSERT leaves the test early.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Rgba {
    std::uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Without the casts to int the stream would print each std::uint8_t as a character.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// The EXPECT only records that the file did not open. Parsing then throws on the empty input,
// which ends the calling test.
Json readJson(const fs::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    return Json::parse(in);
}

// Returns null when the file cannot be decoded, so callers assert on the result first. The
// conversion gives each picture, whatever its own format, the four-byte layout that pixel() reads.
Surface load(const fs::path& file) {
    Surface loaded(IMG_Load(file.c_str()));
    if (!loaded) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

Rgba pixel(SDL_Surface* surface, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A file shorter than count leaves zero bytes at the end of the string, so comparing it with a
// signature fails instead of matching a part.
std::string firstBytes(const fs::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes;
}

fs::path highResolutionTwin(const fs::path& path) {
    fs::path twin = path;
    twin.replace_filename(path.stem().string() + "@3x" + path.extension().string());
    return twin;
}

// Starts the libraries once for the whole suite and shuts them down in reverse order. SDL starts
// with no subsystems, because surfaces in memory need no video; TTF must be running before a font
// is opened.
class ResourceTree : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    }
    static void TearDownTestSuite() {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
};

TEST_F(ResourceTree, EveryListedPictureExistsAtOneAndThreeTimesItsSizeInItsFormat) {
    const Json assets = readJson(kSource / "resources/assets.json");
    // With an empty list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(assets.at("pictures").empty());
    for (const Json& entry : assets.at("pictures")) {
        const fs::path path = entry.at("path").get<std::string>();
        const int width = entry.at("size").at(0), height = entry.at("size").at(1);
        const bool jpeg = path.extension() == ".jpg";
        for (const int scale : {1, 3}) {
            const fs::path file = kResources / (scale == 1 ? path : highResolutionTwin(path));
            SCOPED_TRACE(file.string());
            Surface picture = load(file);
            ASSERT_TRUE(picture) << IMG_GetError();
            EXPECT_EQ(picture->w, width * scale);
            EXPECT_EQ(picture->h, height * scale);
            // IMG_Load goes by content for these formats, so a JPEG saved under a .png name would
            // load without complaint. The leading signature bytes show what the file really is.
            if (jpeg)
                EXPECT_EQ(firstBytes(file, 3), "\xFF\xD8\xFF");
            else
                EXPECT_EQ(firstBytes(file, 8), "\x89PNG\r\n\x1A\n");
        }
    }
}

TEST_F(ResourceTree, CheckerQuadrantsAreExactFlatColoursAtBothScales) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    for (const int scale : {1, 3}) {
        const fs::path file = kResources / (scale == 1 ? "test/checker.png" : "test/checker@3x.png");
        SCOPED_TRACE(file.string());
        Surface checker = load(file);
        ASSERT_TRUE(checker);
        ASSERT_EQ(checker->w, 32 * scale);
        // The picture is 32 units wide, so the colours meet at 16 units: pixel 16 at scale 1,
        // pixel 48 at scale 3. The comparison is exact, so any smoothing along these edges fails.
        const int half = 16 * scale;
        int wrong = 0;
        for (int y = 0; y < checker->h; ++y)
            for (int x = 0; x < checker->w; ++x) {
                const Rgba expected = y < half ? (x < half ? red : green) : (x < half ? blue : white);
                const Rgba actual = pixel(checker.get(), x, y);
                // The increment runs only for a mismatch. Each one is counted, but just the first
                // five are printed, which keeps a wholly wrong picture from flooding the log.
                if (actual != expected && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << actual << ", not " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// test/label.png is a transparent 96 x 56 picture with two texts: "Lg" left-aligned on (6, 12) and an
// outlined "88" right-aligned on (90, 40).
TEST_F(ResourceTree, TextStepPlacesScalesAndOutlinesTexts) {
    struct Row {
        const char* what;
        int top, bottom; // band of the picture holding this text, in content units
        bool leftAligned;
        float anchorX, anchorY;
        bool outlined;
    };
    // The bands meet at 26 and do not overlap, so the ink of one text never counts towards the
    // other.
    const std::array rows{Row{"Lg", 0, 26, true, 6, 12, false}, Row{"88", 26, 56, false, 90, 40, true}};

    // Filled in the pass at scale 1 and read in the pass at scale 3, so scale 1 has to come first.
    std::array<int, rows.size()> inkHeightAtOne{};
    for (const int scale : {1, 3}) {
        const fs::path file = kResources / (scale == 1 ? "test/label.png" : "test/label@3x.png");
        Surface label = load(file);
        ASSERT_TRUE(label) << file;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(std::string(row.what) + " at scale " + std::to_string(scale));
            // Box of the ink, with right and bottom one past the last pixel. If no pixel
            // qualifies, right stays -1, which the assertion after the loops catches.
            int left = label->w, right = -1, top = label->h, bottom = -1;
            int white = 0, dark = 0;
            for (int y = row.top * scale; y < row.bottom * scale; ++y)
                for (int x = 0; x < label->w; ++x) {
                    const Rgba c = pixel(label.get(), x, y);
                    // Half-covered edge pixels count as ink, fainter ones do not. The colour
                    // counts below take fully opaque pixels only, so the soft rim of a glyph adds
                    // to neither.
                    if (c.a >= 128) {
                        left = std::min(left, x), right = std::max(right, x + 1);
                        top = std::min(top, y), bottom = std::max(bottom, y + 1);
                    }
                    if (c.a == 255 && c.r > 240 && c.g > 240 && c.b > 240) ++white;
                    if (c.a == 255 && c.r < 20 && c.g < 20 && c.b < 20) ++dark;
                }
            ASSERT_GE(right, 0) << "nothing drawn";
            // One and a half units at either scale: the left edge of "Lg" may lie at 4.5 to 7.5
            // pixels at scale 1, and at 13.5 to 22.5 at scale 3. Vertically the anchor is compared
            // with the middle of the ink.
            const float tolerance = 1.5f * scale;
            EXPECT_NEAR(row.leftAligned ? left : right, row.anchorX * scale, tolerance);
            EXPECT_NEAR((top + bottom) / 2.0f, row.anchorY * scale, tolerance);
            // An area grows with the square of the scale, so the threshold is 4 pixels at scale 1
            // and 36 at scale 3.
            EXPECT_GT(white, 4 * scale * scale);
            if (row.outlined)
                EXPECT_GT(dark, 4 * scale * scale);
            else
                EXPECT_EQ(dark, 0);
            if (scale == 1)
                inkHeightAtOne[i] = bottom - top;
            else
                EXPECT_NEAR(bottom - top, 3 * inkHeightAtOne[i], 3)
                    << "the @3x text is not three times as tall";
        }
    }
}

TEST_F(ResourceTree, FontsOpenAndHoldTheCharactersTheGameWrites) {
    const std::u32string words = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 :.,!?-";
    const std::u32string german = U"ÄÖÜäöüß";
    struct Case {
        const char* name;
        std::u32string characters;
    };
    const Case cases[] = {
        {"Open_24_Display_St.ttf", U"0123456789: LevelBESTSCOR"},
        {"kenvector_future.ttf", words + german},
        {"MODES___.ttf", words + german},
        {"system.ttf", words + german},
        {"systemBold.ttf", words + german},
    };
    const Json fonts = readJson(kSource / "resources/fonts.json");
    // Equal counts, together with each name below being found in the list, mean that the two sets
    // of fonts are the same. A font added to the list needs a case here.
    EXPECT_EQ(fonts.at("fonts").size(), std::size(cases))
        << "a font in fonts.json that this test does not check";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(fonts.at("fonts").contains(test.name));
        // The size does not matter for this test: which characters a font holds is the same at
        // every size.
        TTF_Font* font = TTF_OpenFont((kResources / test.name).c_str(), 16);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        for (const char32_t c : test.characters)
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << "U+" << std::hex << static_cast<std::uint32_t>(c);
        TTF_CloseFont(font);
    }
}

} // namespace
