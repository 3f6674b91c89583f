#pragma once

#include <SDL.h>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// The resource files a renderer draws with, read into memory: pictures (PNG, JPEG, or another format
// SDL_image reads) into pixels, fonts into their bytes. Nothing here touches a renderer or the console,
// so that files can be read apart from drawing them; what is wrong with a file is given back, worded to
// follow its name ("is truncated"), for the caller to tell.

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct PictureSize {
    int width = 0, height = 0; // pixels
    bool missing = false;      // there is no file of that name
    std::string problem{};     // why the file holds no whole picture; empty when it does
    bool ok() const { return problem.empty(); }
};

// The size of a PNG or JPEG picture as its header gives it, without decoding it; of another format (or
// a damaged header), the size of the decoded picture.
PictureSize readPictureSize(const std::filesystem::path& file);

struct DecodedPicture {
    OwnedSurface pixels; // in the file's own pixel format
    bool missing = false;
    std::string problem{};
    bool ok() const { return problem.empty(); }
};

// The pixels of a picture file.
DecodedPicture decodePicture(const std::filesystem::path& file);

struct FontBytes {
    std::string bytes;
    bool missing = false;
    std::string problem{};
    bool ok() const { return problem.empty(); }
};

// The bytes of a font file, when its table directory is whole (FreeType opens some fonts with tables
// cut off and draws their glyphs wrong or not at all); whether they are a font FreeType can read is
// for it to tell.
FontBytes readFontFile(const std::filesystem::path& file);

} // namespace engine
