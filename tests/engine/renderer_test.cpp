// Damaged pictures and fonts: each file gets one console line that names it, however often it is
// asked for, and the renderer goes on with what it still has.
#include "engine/renderer.hpp"

#include "engine/display.hpp"
#include "render-context.hpp"
#include "support/headless.hpp"

#include <gmock/gmock.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;

// Each value picks one way for damaged() to change a file's bytes, except removed, for which
// adjust() deletes the copy and writes nothing back.
enum class Damage {
    garbage,
    empty,
    half,      // cut in the middle
    lastBytes, // all but its last two bytes
    scrambled, // its full length, with bytes in the middle changed
    removed,
};

// Works on the content in memory; adjust() writes the result to disk. For lastBytes the content
// needs at least two bytes: size() is unsigned, so with one byte size() - 2 would wrap round and
// substr() would return everything, undamaged.
std::string damaged(const std::string& whole, Damage damage) {
    switch (damage) {
    case Damage::garbage: {
        std::string bytes(300, '\0');
        // The bytes run 11, 48, 85, 122, 159, 196, 233, then 270 cut down to 14, and so on: fixed
        // values, so each run meets the same garbage.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 37 + 11);
        return bytes;
    }
    case Damage::empty:
        return "";
    case Damage::half:
        return whole.substr(0, whole.size() / 2);
    case Damage::lastBytes:
        return whole.substr(0, whole.size() - 2);
    case Damage::scrambled: {
        std::string bytes = whole;
        // Only the middle third changes: of 300 bytes, 100 to 199 are inverted. The start, the end
        // and the length stay the same, so a check of those alone finds nothing wrong.
        for (std::size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i)
            bytes[i] = static_cast<char>(~bytes[i]);
        return bytes;
    }
    case Damage::removed:
        break;
    }
    return whole;
}

// A resource folder holding the pictures and fonts these tests ask for, one of them damaged.
struct DamagedFile {
    const char* file; // below the resource folder
    Damage damage;
};

// Case is the parameter of the test and must have a member named damaged that lists DamagedFile
// entries.
template <typename Case>
class DamagedResourceTest : public testing_support::HeadlessTest, public ::testing::WithParamInterface<Case> {
protected:
    // Copies the files whole, then damages those the case names, so each damaged entry must be one
    // of the copied files.
    void adjust(engine::RuntimeOptions& options) override {
        for (const char* file : {"test/checker.png", "test/checker@3x.png", "scene/menu/img/background.jpg",
                                 "scene/menu/img/background@3x.jpg", "kenvector_future.ttf", "system.ttf"}) {
            // copy_file() does not create folders, and create_directories() accepts one that is
            // already there, as for the second picture of a pair.
            fs::create_directories((m_resources.path() / file).parent_path());
            // The damage is done to copies, so the shared resources stay whole for other tests.
            fs::copy_file(fs::path(QUILLBERY_TEST_RESOURCES) / file, m_resources.path() / file);
        }
        for (const DamagedFile& change : this->GetParam().damaged) {
            const fs::path file = m_resources.path() / change.file;
            // Read before the file is removed. On POSIX systems a copy takes over the permissions
            // of its source, and a read-only copy could not be opened for writing; after the
            // removal the stream creates a new file.
            const std::string whole = testing_support::readFile(file);
            fs::remove(file);
            // An empty result still creates a file of zero length, which is what sets
            // Damage::empty apart from Damage::removed. Binary mode keeps the bytes from being
            // translated as text.
            if (change.damage != Damage::removed)
                std::ofstream(file, std::ios::binary) << damaged(whole, change.damage);
        }
        options.resourceDir = m_resources.path();
    }
    fs::path resource(const std::string& file) const { return m_resources.path() / file; }

private:
    testing_support::TempDir m_resources;
};

// The cases below fill this in by position, so the order of the fields matters. naturalWidth comes
// last with a default, which lets the cases that draw nothing leave it out.
struct PictureCase {
    const char* name;
    std::vector<DamagedFile> damaged;
    const char* picture;     // what is asked for
    const char* lineFile;    // the file the line names
    const char* lineProblem; // how the line goes on after the file's name (the decoder's own words
                             // may follow)
    const char* consequence; // and how it ends
    const char* drawnFrom;   // the file whose pixels are drawn; nullptr: none
    float naturalWidth = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PictureCase.
void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

using DamagedPictureTest = DamagedResourceTest<PictureCase>;

// At scale 3 the "@3x" twin is read, and the plain picture where the twin is damaged.
TEST_P(DamagedPictureTest, OneLineNamesTheFileReadAndTheWholeOneIsDrawn) {
    const PictureCase& c = GetParam();
    // Without high resolution the twin would not be the file read first, and the cases that damage
    // it would have no line to find.
    ASSERT_TRUE(engine::display().useHighResolution());
    // Three images ask for the same picture and three frames are drawn, so a message repeated per
    // image or per frame would show up as extra lines.
    std::vector<std::shared_ptr<engine::Image>> images;
    for (int i = 0; i < 3; ++i)
        images.push_back(engine::Image::create(engine::stage(), c.picture));
    for (int frame = 0; frame < 3; ++frame) {
        // Drawing comes before the console is read because some damage, as in TwinScrambled, is
        // found only when the pixels are decoded.
        engine::renderer().renderOffscreen();
        step();
    }

    const std::string named = resource(c.lineFile).string();
    // ElementsAre with one matcher asks for exactly one console line, so any additional line fails
    // the test too. Start and end are matched separately because the text between them may vary.
    EXPECT_THAT(consoleLines(), ElementsAre(AllOf(StartsWith("Picture file " + named + " " + c.lineProblem),
                                                  EndsWith(std::string(" --> ") + c.consequence))));
    const std::shared_ptr<engine::ImageData> data = engine::renderer().image(c.picture);
    // A picture with no usable file has no image data and its images are 0 wide. The return keeps
    // the null data from being dereferenced below.
    if (!c.drawnFrom) {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(images[0]->width(), 0);
        return;
    }
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->pixels(), nullptr);
    EXPECT_EQ(data->file, resource(c.drawnFrom));
    // The checker must measure 32 both in TwinGarbage, where the plain picture is drawn, and in
    // PlainGarbage, where the twin is.
    EXPECT_FLOAT_EQ(data->naturalWidth(), c.naturalWidth) << "the picture keeps its size on the screen";
    EXPECT_FLOAT_EQ(images[2]->width(), c.naturalWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DamagedPictureTest,
    ::testing::Values(
        PictureCase{"TwinGarbage",
                    {{"test/checker@3x.png", Damage::garbage}},
                    "test/checker.png",
                    "test/checker@3x.png",
                    "cannot be decoded (",
                    "The plain picture is drawn instead",
                    "test/checker.png",
                    32},
        PictureCase{"TwinEmpty",
                    {{"test/checker@3x.png", Damage::empty}},
                    "test/checker.png",
                    "test/checker@3x.png",
                    "is empty",
                    "The plain picture is drawn instead",
                    "test/checker.png",
                    32},
        PictureCase{"TwinHalf",
                    {{"test/checker@3x.png", Damage::half}},
                    "test/checker.png",
                    "test/checker@3x.png",
                    "is truncated",
                    "The plain picture is drawn instead",
                    "test/checker.png",
                    32},
        PictureCase{"TwinEndMissing",
                    {{"test/checker@3x.png", Damage::lastBytes}},
                    "test/checker.png",
                    "test/checker@3x.png",
                    "is truncated",
                    "The plain picture is drawn instead",
                    "test/checker.png",
                    32},
        // Whole in its length, so found wrong only when its pixels are decoded, as it is first drawn.
        PictureCase{"TwinScrambled",
                    {{"test/checker@3x.png", Damage::scrambled}},
                    "test/checker.png",
                    "test/checker@3x.png",
                    "cannot be decoded (",
                    "The plain picture is drawn instead",
                    "test/checker.png",
                    32},
        PictureCase{"JpegTwinHalf",
                    {{"scene/menu/img/background@3x.jpg", Damage::half}},
                    "scene/menu/img/background.jpg",
                    "scene/menu/img/background@3x.jpg",
                    "is truncated",
                    "The plain picture is drawn instead",
                    "scene/menu/img/background.jpg",
                    570},
        PictureCase{"JpegTwinEndMissing",
                    {{"scene/menu/img/background@3x.jpg", Damage::lastBytes}},
                    "scene/menu/img/background.jpg",
                    "scene/menu/img/background@3x.jpg",
                    "is truncated",
                    "The plain picture is drawn instead",
                    "scene/menu/img/background.jpg",
                    570},
        PictureCase{"PlainGarbage",
                    {{"test/checker.png", Damage::garbage}},
                    "test/checker.png",
                    "test/checker.png",
                    "cannot be decoded (",
                    "Its twin is drawn at three times its size",
                    "test/checker@3x.png",
                    32},
        PictureCase{"PlainHalfWithoutTwin",
                    {{"test/checker.png", Damage::half}, {"test/checker@3x.png", Damage::removed}},
                    "test/checker.png",
                    "test/checker.png",
                    "is truncated",
                    "Not drawn",
                    nullptr},
        PictureCase{"Missing",
                    {{"test/checker.png", Damage::removed}, {"test/checker@3x.png", Damage::removed}},
                    "test/checker.png",
                    "test/checker.png",
                    "does not exist",
                    "Not drawn",
                    nullptr}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// Has no field for the consequence, since the test expects the same ending for all cases.
struct FontCase {
    const char* name;
    std::vector<DamagedFile> damaged;
    const char* lineProblem; // as for pictures
};

void PrintTo(const FontCase& c, std::ostream* out) {
    *out << c.name;
}

using DamagedFontTest = DamagedResourceTest<FontCase>;

// Texts in a damaged font are drawn in the system font, at every size asked for.
TEST_P(DamagedFontTest, OneLineNamesTheFileAndTheSystemFontIsUsed) {
    constexpr const char* systemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Three sizes mean three requests for the damaged font, and still only one line is allowed
    // below.
    for (const float size : {10.0f, 20.0f, 31.0f}) {
        SCOPED_TRACE(size);
        auto text = engine::Text::create(
            engine::stage(), {.text = "Quillbery", .font = "kenvector_future.ttf", .fontSize = size});
        auto inSystemFont = engine::Text::create(engine::stage(),
                                                 {.text = "Quillbery", .font = systemFont, .fontSize = size});
        // Guards the comparison that follows: two texts of width 0 would be equal as well.
        EXPECT_GT(text->width(), 0);
        EXPECT_FLOAT_EQ(text->width(), inSystemFont->width());
    }
    engine::renderer().renderOffscreen();

    const std::string named = resource("kenvector_future.ttf").string();
    EXPECT_THAT(consoleLines(),
                ElementsAre(AllOf(StartsWith("Font file " + named + " " + GetParam().lineProblem),
                                  EndsWith(" --> The system font is used"))));
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, DamagedFontTest,
    ::testing::Values(FontCase{"Garbage", {{"kenvector_future.ttf", Damage::garbage}}, "is not a font ("},
                      FontCase{"Empty", {{"kenvector_future.ttf", Damage::empty}}, "is empty"},
                      FontCase{"Half", {{"kenvector_future.ttf", Damage::half}}, "is truncated"},
                      // FreeType opens this one and draws what glyphs it still finds.
                      FontCase{"EndMissing", {{"kenvector_future.ttf", Damage::lastBytes}}, "is truncated"}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

} // namespace
