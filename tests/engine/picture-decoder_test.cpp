// Pictures decoded ahead on the decoder's thread: their pixels and problems are those decoded on the
// spot, whichever thread ends up decoding each, and however the decoder's life ends.
#include "picture-decoder.hpp"

#include "support/headless.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PictureDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path resources(QUILLBERY_TEST_RESOURCES);
        // Large and small pictures, both formats, and files that hold none, so that some are decoded
        // by the decoder's thread and some by their taker while it is busy.
        for (const char* file :
             {"scene/game/img/background@3x.jpg", "test/checker.png", "scene/game/img/bomb@3x.png",
              "test/soft-dot.png", "test/label@3x.png", "scene/game/img/background.jpg"})
            m_files.push_back(resources / file);
        m_folder.write("truncated.png", testing_support::readFile(m_files[1]).substr(0, 60));
        m_files.push_back(m_folder.path() / "truncated.png");
        m_files.push_back(m_folder.path() / "missing.png");
    }

    // Takes each request, last first, and checks it against the file decoded here.
    void expectAsDecodedHere(std::vector<std::shared_ptr<engine::PictureDecoder::Pending>>& pending) {
        ASSERT_EQ(pending.size(), m_files.size());
        for (std::size_t i = pending.size(); i-- > 0;) {
            SCOPED_TRACE(m_files[i].string());
            const engine::DecodedPicture taken = pending[i]->take();
            const engine::DecodedPicture here = engine::decodePicture(m_files[i]);
            EXPECT_EQ(taken.problem, here.problem);
            EXPECT_EQ(taken.missing, here.missing);
            ASSERT_EQ(taken.pixels != nullptr, here.pixels != nullptr);
            if (!here.pixels) continue;
            const SDL_Surface& a = *taken.pixels;
            const SDL_Surface& b = *here.pixels;
            ASSERT_EQ(a.format->format, b.format->format);
            ASSERT_EQ(a.w, b.w);
            ASSERT_EQ(a.h, b.h);
            const int rowBytes = a.w * a.format->BytesPerPixel;
            for (int y = 0; y < a.h; ++y)
                ASSERT_EQ(std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                                      static_cast<const Uint8*>(b.pixels) + y * b.pitch, rowBytes),
                          0)
                    << "row " << y;
        }
    }

    std::vector<fs::path> m_files;

private:
    testing_support::TempDir m_folder;
};

TEST_F(PictureDecoderTest, EachPictureIsTheOneDecodedHere) {
    engine::PictureDecoder decoder;
    std::vector<std::shared_ptr<engine::PictureDecoder::Pending>> pending;
    for (const fs::path& file : m_files)
        pending.push_back(decoder.request(file));
    expectAsDecodedHere(pending);
}

// Requests left over when the decoder goes are decoded by whoever takes them.
TEST_F(PictureDecoderTest, PicturesStillQueuedWhenTheDecoderGoesAreDecodedByTheirTaker) {
    std::vector<std::shared_ptr<engine::PictureDecoder::Pending>> pending;
    {
        engine::PictureDecoder decoder;
        for (const fs::path& file : m_files)
            pending.push_back(decoder.request(file));
    }
    expectAsDecodedHere(pending);
}

} // namespace
