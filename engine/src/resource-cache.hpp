#pragma once

#include "picture.hpp"

#include <SDL_ttf.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace engine {

// The pictures and fonts of the resource folder, each file read once. A file that is there but cannot
// be used is told of in one console line naming it, and read no more.
class ResourceCache {
public:
    explicit ResourceCache(std::filesystem::path resourceDir);
    ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // A path below the resource folder; an absolute one as it stands.
    std::filesystem::path resolve(const std::string& path) const;
    // A picture, sized from its file's header; its pixels are decoded from now on, off this thread,
    // for its first draw. With a
    // `twinSuffix` ("@3x"), the twin of that suffix where one can be read, drawn at the plain picture's
    // natural size. Nothing when no file of it can be read.
    std::shared_ptr<ImageData> picture(const std::string& path, const std::string& twinSuffix);
    // A font file (empty: the system font) at a pixel size; the system font where the file cannot be
    // used, nothing where neither can.
    TTF_Font* font(const std::string& name, int pixelSize);
    // Lets go of the pictures' textures of a renderer that is going away, which frees them.
    void forgetTextures(std::uint64_t rendererId);

private:
    TTF_Font* openFont(const std::filesystem::path& file, int pixelSize);

    // The font files, by path: their bytes (nothing for a file that cannot be read), which the fonts
    // opened from them read as long as they live, and whether SDL_ttf could open them.
    struct FontFile {
        std::optional<std::string> bytes;
        bool usable = true;
    };
    std::filesystem::path m_resourceDir;
    // By twin suffix and path; null for a picture that cannot be read.
    std::unordered_map<std::string, std::shared_ptr<ImageData>> m_pictures;
    std::unordered_map<std::string, TTF_Font*> m_fonts; // by name and pixel size
    std::unordered_map<std::string, FontFile> m_fontFiles;
    PictureDecoder m_decoder;
};

} // namespace engine
