#include "resource-cache.hpp"

#include "engine/file.hpp"

#include <SDL_image.h>
#include <algorithm>
#include <string_view>
#include <utility>

namespace engine {

namespace {

constexpr const char* systemFontFallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The size of a picture file in pixels; nothing, with one console line naming the file, when it holds
// no whole picture. A missing file is told only when `missingTold`.
std::optional<std::pair<int, int>> sizeOf(const std::filesystem::path& file, std::string_view consequence,
                                          bool missingTold) {
    const PictureSize size = readPictureSize(file);
    if (size.ok()) return std::pair{size.width, size.height};
    if (!size.missing || missingTold) reportFileProblem("Picture file", file, size.problem, consequence);
    return std::nullopt;
}

} // namespace

ResourceCache::ResourceCache(std::filesystem::path resourceDir) : m_resourceDir(std::move(resourceDir)) {
    if (!TTF_WasInit()) TTF_Init();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

ResourceCache::~ResourceCache() {
    for (auto& [key, font] : m_fonts)
        TTF_CloseFont(font);
}

std::filesystem::path ResourceCache::resolve(const std::string& path) const {
    std::filesystem::path p(path);
    if (p.is_absolute()) return p;
    return m_resourceDir / p;
}

std::shared_ptr<ImageData> ResourceCache::picture(const std::string& path, const std::string& twinSuffix) {
    const std::string key = twinSuffix + ":" + path;
    if (auto it = m_pictures.find(key); it != m_pictures.end()) return it->second;
    // A picture that cannot be read is remembered as such: it is told of once and read no more.
    std::shared_ptr<ImageData>& cached = m_pictures[key];

    auto data = std::make_shared<ImageData>();
    const std::filesystem::path plain = resolve(path);
    auto use = [&data](const std::filesystem::path& file, std::pair<int, int> size, float density) {
        data->file = file;
        std::tie(data->width, data->height) = size;
        data->density = density;
    };
    if (!twinSuffix.empty()) {
        std::filesystem::path twin = plain;
        twin.replace_filename(plain.stem().string() + twinSuffix + plain.extension().string());
        std::error_code ignored;
        if (std::filesystem::exists(twin, ignored))
            if (const auto size = sizeOf(twin, "The plain picture is drawn instead", false)) {
                // The twin's natural size is that of the plain picture.
                const auto plainSize = sizeOf(plain, "Its twin is drawn at three times its size", false);
                use(twin, *size,
                    plainSize ? static_cast<float>(size->first) / std::max(1, plainSize->first) : 3);
                if (plainSize) data->plainFile = plain;
            }
    }
    if (data->file.empty())
        if (const auto size = sizeOf(plain, "Not drawn", true)) use(plain, *size, 1);
    if (data->file.empty()) return cached;
    data->decodeAhead(m_decoder);
    return cached = data;
}

TTF_Font* ResourceCache::font(const std::string& name, int pixelSize) {
    const std::string key = name + "#" + std::to_string(pixelSize);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    const std::filesystem::path file = name.empty() ? resolve("system.ttf") : resolve(name);
    TTF_Font* font = openFont(file, pixelSize);
    if (!font && file != systemFontFallback) font = openFont(systemFontFallback, pixelSize);
    if (font) m_fonts[key] = font;
    return font;
}

// SDL_ttf reads the font's bytes as it renders, so they are kept as long as the cache. A file that is
// not a usable font is told of once and opened no more.
TTF_Font* ResourceCache::openFont(const std::filesystem::path& file, int pixelSize) {
    const std::string_view consequence =
        file == systemFontFallback ? "No text is drawn" : "The system font is used";
    auto [entry, added] = m_fontFiles.try_emplace(file.string());
    FontFile& stored = entry->second;
    if (added) {
        FontBytes read = readFontFile(file);
        if (read.ok())
            stored.bytes = std::move(read.bytes);
        else if (!read.missing)
            reportFileProblem("Font file", file, read.problem, consequence);
    }
    if (!stored.bytes || !stored.usable) return nullptr;
    TTF_Font* font =
        TTF_OpenFontRW(SDL_RWFromConstMem(stored.bytes->data(), static_cast<int>(stored.bytes->size())), 1,
                       std::max(1, pixelSize));
    if (!font) {
        reportFileProblem("Font file", file, std::string("is not a font (") + TTF_GetError() + ")",
                          consequence);
        stored.usable = false;
    }
    return font;
}

void ResourceCache::forgetTextures(std::uint64_t rendererId) {
    for (auto& [key, picture] : m_pictures)
        if (picture) picture->textures.erase(rendererId);
}

} // namespace engine
