#include "resource-files.hpp"

#include "engine/file.hpp"

#include <SDL_image.h>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace engine {

namespace {

// Pictures and fonts larger than this are not ours.
constexpr std::uintmax_t maximumPictureFileBytes = 64 * 1024 * 1024;
constexpr std::uintmax_t maximumFontFileBytes = 64 * 1024 * 1024;

std::uint64_t bigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(const std::string& bytes) {
    return bytes.size() >= 8 &&
           std::equal(pngSignature, pngSignature + 8, reinterpret_cast<const unsigned char*>(bytes.data()));
}
bool isJpeg(const std::string& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
           static_cast<unsigned char>(bytes[1]) == 0xd8;
}

// Whether a PNG file's chunks run whole up to its end chunk, or a JPEG file ends with its end marker.
// SDL_image draws a JPEG cut short with its missing rows grey, and a PNG cut short makes libpng print
// lines of its own before it gives up.
bool wholePicture(const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = bytes.size();
    if (isJpeg(bytes)) return length >= 4 && b[length - 2] == 0xff && b[length - 1] == 0xd9;
    if (!isPng(bytes)) return true;
    std::size_t at = 8;
    while (length - at >= 12) {
        const std::uint64_t data = bigEndian(b + at, 4);
        if (data > length - at - 12) return false;
        const bool end = std::equal(b + at + 4, b + at + 8, "IEND");
        at += 12 + data;
        if (end) return true;
    }
    return false;
}

// The bytes of a picture file that holds a whole picture, as far as can be told without decoding it;
// otherwise nothing, and why in `problem`.
std::optional<std::string> readWholePicture(const std::filesystem::path& file, bool& missing,
                                            std::string& problem) {
    FileText read = readRegularFile(file, maximumPictureFileBytes);
    missing = read.missing;
    problem = std::move(read.problem);
    if (!problem.empty()) return std::nullopt;
    if (read.text.empty())
        problem = "is empty";
    else if (!wholePicture(read.text))
        problem = "is truncated";
    if (!problem.empty()) return std::nullopt;
    return std::move(read.text);
}

OwnedSurface decodeBytes(const std::string& bytes, std::string& problem) {
    OwnedSurface pixels(IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
    if (!pixels) problem = std::string("cannot be decoded (") + IMG_GetError() + ")";
    return pixels;
}

// Why a font file's bytes cannot be used, as far as its table directory tells: empty, or a table that
// reaches past the end of the file. Empty when nothing is wrong that far.
std::string fontDamage(const std::string& bytes) {
    if (bytes.empty()) return "is empty";
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = bytes.size();
    const std::string_view version(bytes.data(), std::min<std::size_t>(length, 4));
    const bool sfnt = version == std::string_view("\0\1\0\0", 4) || version == "true" || version == "OTTO";
    if (!sfnt) return {};
    if (length < 12) return "is truncated";
    const std::uint64_t tables = bigEndian(b + 4, 2);
    if (length < 12 + 16 * tables) return "is truncated";
    for (std::uint64_t table = 0; table < tables; ++table) {
        const unsigned char* record = b + 12 + 16 * table;
        if (bigEndian(record + 8, 4) + bigEndian(record + 12, 4) > length) return "is truncated";
    }
    return {};
}

} // namespace

PictureSize readPictureSize(const std::filesystem::path& file) {
    PictureSize result;
    const auto bytes = readWholePicture(file, result.missing, result.problem);
    if (!bytes) return result;
    const auto* head = reinterpret_cast<const unsigned char*>(bytes->data());
    const std::size_t length = bytes->size();
    auto sized = [&result](std::uint64_t width, std::uint64_t height) {
        result.width = static_cast<int>(width), result.height = static_cast<int>(height);
        return result;
    };
    if (length >= 24 && isPng(*bytes) && std::equal(head + 12, head + 16, "IHDR"))
        return sized(bigEndian(head + 16, 4), bigEndian(head + 20, 4));
    if (isJpeg(*bytes)) {
        // JPEG: segments up to a start of frame (SOF0 to SOF15 but DHT, JPG and DAC), which holds
        // precision, height and width.
        std::size_t at = 2;
        while (at + 4 <= length && head[at] == 0xff) {
            const int type = head[at + 1];
            const std::uint64_t segment = bigEndian(head + at + 2, 2);
            if (type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc) {
                if (at + 9 > length) break;
                return sized(bigEndian(head + at + 7, 2), bigEndian(head + at + 5, 2));
            }
            if (segment < 2) break;
            at += 2 + segment;
        }
    }
    const OwnedSurface decoded = decodeBytes(*bytes, result.problem);
    return decoded ? sized(decoded->w, decoded->h) : result;
}

DecodedPicture decodePicture(const std::filesystem::path& file) {
    DecodedPicture result;
    if (const auto bytes = readWholePicture(file, result.missing, result.problem))
        result.pixels = decodeBytes(*bytes, result.problem);
    return result;
}

FontBytes readFontFile(const std::filesystem::path& file) {
    FileText read = readRegularFile(file, maximumFontFileBytes);
    FontBytes result{.missing = read.missing, .problem = std::move(read.problem)};
    if (!result.ok()) return result;
    result.problem = fontDamage(read.text);
    if (result.ok()) result.bytes = std::move(read.text);
    return result;
}

} // namespace engine
