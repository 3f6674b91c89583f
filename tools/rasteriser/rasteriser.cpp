// rasteriser: turns one SVG picture of art/ into its resource file and the file's "@3x" twin.
//
//   rasteriser --entry PICTURE.json --svg art/PATH.svg --fonts resources/fonts.json --out RESOURCE_DIR
//
// PICTURE.json is one entry of resources/assets.json, whose form is
//
//   { "pictures": [ PICTURE, ... ] }
//
//   PICTURE = {
//     "path": "scene/menu/img/titleLogo.png",   resource path; ".png" keeps alpha, ".jpg" needs an opaque
//                                               picture. The source is art/<path minus extension>.svg and
//                                               the twin is <path minus extension>@3x<extension>.
//     "size": [500, 60],                        width and height in content units: the 1x file has that
//                                               many pixels, the twin three times as many. The SVG's own
//                                               width and height (its viewBox) must have the same aspect.
//     "text": [ TEXT, ... ]                     optional, drawn in order over the picture
//   }
//
//   TEXT = {
//     "text": "Quillbery",                      UTF-8, one line
//     "font": "kenvector_future.ttf",           a font name of resources/fonts.json
//     "size": 44,                               font size in content units (pixels per em at 1x)
//     "x": 250, "y": 30,                        anchor in content units from the picture's top left
//     "align": "center",                        "left", "center" (default) or "right": which side of the
//                                               drawn glyphs' box sits on x; the box's middle sits on y
//     "color": "#FFFFFF",                       #RRGGBB or #RRGGBBAA
//     "outline": { "width": 3, "color": "#2B517A" },                optional, width in content units
//     "shadow": { "dx": 0, "dy": 3, "blur": 2, "color": "#1F243080" }  optional, offsets and blur radius
//   }                                                                  in content units
//
// The glyphs' box (outline included, shadow not) must lie inside the picture. A bad entry (a missing
// key, a wrong value, an unknown font, an aspect that differs from the SVG's, a ".jpg" with transparent
// pixels) stops the tool with a message naming the picture, and no output is left half-written.
//
// Adding a picture: draw art/<path minus extension>.svg (its width and height in content units, any
// viewBox), add its entry to resources/assets.json; the build makes both files. SDL_image's SVG reader
// takes hex colours and only the basic colour names, reads a gradient's plain-number coordinates as
// user units even in the default gradientUnits (write percentages or gradientUnits="userSpaceOnUse"),
// does not multiply nested opacities, draws no <text> or <image> (words come from "text" entries)
// and mis-draws dashed strokes along curves.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kHighResolutionScale = 3;
constexpr int kJpegQuality = 92;
// Glyph pixels at or above this alpha count as drawn when the glyphs' box is measured.
constexpr Uint8 kInkAlpha = 64;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using Font = std::unique_ptr<TTF_Font, FontDeleter>;

struct Rgba {
    Uint8 r = 0, g = 0, b = 0, a = 255;
};

struct Outline {
    float width = 0;
    Rgba color;
};

struct Shadow {
    float dx = 0, dy = 0, blur = 0;
    Rgba color;
};

enum class Align { left, center, right };

struct TextOverlay {
    std::string text;
    std::string fontFile;
    float size = 0;
    float x = 0, y = 0;
    Align align = Align::center;
    Rgba color;
    std::optional<Outline> outline;
    std::optional<Shadow> shadow;
};

struct Picture {
    std::string path;
    int width = 0, height = 0;
    std::vector<TextOverlay> texts;
};

Rgba parseColor(const std::string& text) {
    auto hex = [&](std::size_t at) { return static_cast<Uint8>(std::stoi(text.substr(at, 2), nullptr, 16)); };
    const bool wellFormed = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                            text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!wellFormed) throw Failure("colour \"" + text + "\" is not #RRGGBB or #RRGGBBAA");
    return {hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : Uint8{255}};
}

Json readJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw Failure("cannot read " + file.string());
    try {
        return Json::parse(in);
    } catch (const Json::exception& error) {
        throw Failure(file.string() + ": " + error.what());
    }
}

fs::path fontFile(const Json& fonts, const std::string& name) {
    const Json& table = fonts.at("fonts");
    if (!table.contains(name)) throw Failure("font \"" + name + "\" is not named in fonts.json");
    return table.at(name).at("file").get<std::string>();
}

Picture parsePicture(const Json& entry, const Json& fonts) {
    Picture picture;
    picture.path = entry.at("path").get<std::string>();
    const Json& size = entry.at("size");
    picture.width = size.at(0).get<int>();
    picture.height = size.at(1).get<int>();
    if (picture.width <= 0 || picture.height <= 0) throw Failure("size must be positive");
    for (const Json& item : entry.value("text", Json::array())) {
        TextOverlay text;
        text.text = item.at("text").get<std::string>();
        text.fontFile = fontFile(fonts, item.at("font").get<std::string>()).string();
        text.size = item.at("size").get<float>();
        text.x = item.at("x").get<float>();
        text.y = item.at("y").get<float>();
        const std::string align = item.value("align", "center");
        if (align == "left")
            text.align = Align::left;
        else if (align == "center")
            text.align = Align::center;
        else if (align == "right")
            text.align = Align::right;
        else
            throw Failure("align \"" + align + "\" is not left, center or right");
        text.color = parseColor(item.at("color").get<std::string>());
        if (item.contains("outline")) {
            const Json& outline = item.at("outline");
            text.outline =
                Outline{outline.at("width").get<float>(), parseColor(outline.at("color").get<std::string>())};
        }
        if (item.contains("shadow")) {
            const Json& shadow = item.at("shadow");
            text.shadow =
                Shadow{shadow.value("dx", 0.0f), shadow.value("dy", 0.0f), shadow.value("blur", 0.0f),
                       parseColor(shadow.at("color").get<std::string>())};
        }
        if (text.text.empty() || text.size <= 0) throw Failure("a text needs words and a positive size");
        picture.texts.push_back(std::move(text));
    }
    return picture;
}

Surface toRgba(Surface surface) {
    if (!surface) throw Failure(SDL_GetError());
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    Surface converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) throw Failure(SDL_GetError());
    return converted;
}

Surface blankRgba(int width, int height) {
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) throw Failure(SDL_GetError());
    SDL_memset(surface->pixels, 0, static_cast<std::size_t>(surface->pitch) * height);
    return surface;
}

Uint8* pixelAt(SDL_Surface* surface, int x, int y) {
    return static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
}

// Straight-alpha "source over destination" of `source` placed with its top left at (left, top);
// SDL's blit would darken the edges of glyphs drawn over transparent parts.
void composite(SDL_Surface* destination, SDL_Surface* source, int left, int top) {
    for (int y = std::max(0, -top); y < source->h && y + top < destination->h; ++y) {
        for (int x = std::max(0, -left); x < source->w && x + left < destination->w; ++x) {
            const Uint8* s = pixelAt(source, x, y);
            Uint8* d = pixelAt(destination, x + left, y + top);
            const float sa = s[3] / 255.0f, da = d[3] / 255.0f;
            const float outA = sa + da * (1 - sa);
            if (outA <= 0) continue;
            for (int c = 0; c < 3; ++c) {
                const float mixed = (s[c] * sa + d[c] * da * (1 - sa)) / outA;
                d[c] = static_cast<Uint8>(std::lround(std::clamp(mixed, 0.0f, 255.0f)));
            }
            d[3] = static_cast<Uint8>(std::lround(outA * 255));
        }
    }
}

Surface renderGlyphs(const std::string& fontFile, int pixelSize, int outlinePixels, const std::string& text,
                     Rgba color) {
    Font font(TTF_OpenFont(fontFile.c_str(), pixelSize));
    if (!font) throw Failure("cannot open font " + fontFile + ": " + TTF_GetError());
    TTF_SetFontOutline(font.get(), outlinePixels);
    Surface glyphs(
        TTF_RenderUTF8_Blended(font.get(), text.c_str(), SDL_Color{color.r, color.g, color.b, 255}));
    if (!glyphs) throw Failure(std::string("cannot draw text: ") + TTF_GetError());
    Surface rgba = toRgba(std::move(glyphs));
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            Uint8* p = pixelAt(rgba.get(), x, y);
            p[3] = static_cast<Uint8>(p[3] * color.a / 255);
        }
    return rgba;
}

// One pass of a box blur of the alpha channel along x (horizontal) or y; colour is left alone.
void blurAlpha(SDL_Surface* surface, int radius, bool horizontal) {
    const int length = horizontal ? surface->w : surface->h;
    const int lines = horizontal ? surface->h : surface->w;
    std::vector<int> line(length);
    for (int i = 0; i < lines; ++i) {
        auto at = [&](int j) { return pixelAt(surface, horizontal ? j : i, horizontal ? i : j) + 3; };
        for (int j = 0; j < length; ++j)
            line[j] = *at(j);
        int sum = 0;
        for (int j = -radius; j <= radius; ++j)
            sum += (j >= 0 && j < length) ? line[j] : 0;
        for (int j = 0; j < length; ++j) {
            *at(j) = static_cast<Uint8>(sum / (2 * radius + 1));
            const int leaving = j - radius, entering = j + radius + 1;
            if (leaving >= 0) sum -= line[leaving];
            if (entering < length) sum += line[entering];
        }
    }
}

SDL_Rect inkBox(SDL_Surface* surface) {
    int left = surface->w, top = surface->h, right = -1, bottom = -1;
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            if (pixelAt(surface, x, y)[3] >= kInkAlpha) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}

void drawText(SDL_Surface* picture, const TextOverlay& text, int scale, const std::string& where) {
    const int pixelSize = std::max(1, static_cast<int>(std::lround(text.size * scale)));
    const int outlinePixels = text.outline ? static_cast<int>(std::lround(text.outline->width * scale)) : 0;

    // The glyphs with their outline; a font's outline glyphs are `outlinePixels` larger on every side.
    Surface label = renderGlyphs(text.fontFile, pixelSize, 0, text.text, text.color);
    if (outlinePixels > 0) {
        Surface outlined =
            renderGlyphs(text.fontFile, pixelSize, outlinePixels, text.text, text.outline->color);
        composite(outlined.get(), label.get(), outlinePixels, outlinePixels);
        label = std::move(outlined);
    }

    const SDL_Rect ink = inkBox(label.get());
    if (ink.w == 0) throw Failure(where + ": text \"" + text.text + "\" draws nothing in its font");
    const float anchorX = text.x * scale, anchorY = text.y * scale;
    const float inkLeft = text.align == Align::left     ? anchorX
                          : text.align == Align::center ? anchorX - ink.w / 2.0f
                                                        : anchorX - ink.w;
    const int left = static_cast<int>(std::lround(inkLeft)) - ink.x;
    const int top = static_cast<int>(std::lround(anchorY - ink.h / 2.0f)) - ink.y;
    if (left + ink.x < 0 || top + ink.y < 0 || left + ink.x + ink.w > picture->w ||
        top + ink.y + ink.h > picture->h)
        throw Failure(where + ": text \"" + text.text + "\" reaches outside the picture");

    if (text.shadow) {
        const Shadow& shadow = *text.shadow;
        const int blur = static_cast<int>(std::lround(shadow.blur * scale));
        Surface shade = blankRgba(label->w + 2 * blur, label->h + 2 * blur);
        for (int y = 0; y < shade->h; ++y)
            for (int x = 0; x < shade->w; ++x) {
                Uint8* p = pixelAt(shade.get(), x, y);
                p[0] = shadow.color.r, p[1] = shadow.color.g, p[2] = shadow.color.b;
                const bool onLabel = x >= blur && y >= blur && x - blur < label->w && y - blur < label->h;
                p[3] = onLabel ? static_cast<Uint8>(pixelAt(label.get(), x - blur, y - blur)[3] *
                                                    shadow.color.a / 255)
                               : Uint8{0};
            }
        for (int pass = 0; blur > 0 && pass < 2; ++pass) {
            blurAlpha(shade.get(), blur, true);
            blurAlpha(shade.get(), blur, false);
        }
        composite(picture, shade.get(), left - blur + static_cast<int>(std::lround(shadow.dx * scale)),
                  top - blur + static_cast<int>(std::lround(shadow.dy * scale)));
    }
    composite(picture, label.get(), left, top);
}

Surface rasterise(const std::string& svg, const Picture& picture, int scale) {
    SDL_RWops* source = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    Surface drawn =
        toRgba(Surface(IMG_LoadSizedSVG_RW(source, picture.width * scale, picture.height * scale)));
    SDL_RWclose(source);
    if (drawn->w != picture.width * scale || drawn->h != picture.height * scale)
        throw Failure(picture.path + ": the SVG came out " + std::to_string(drawn->w) + "x" +
                      std::to_string(drawn->h) + " pixels");
    for (const TextOverlay& text : picture.texts)
        drawText(drawn.get(), text, scale, picture.path);
    return drawn;
}

void checkAspect(const std::string& svg, const Picture& picture, const fs::path& svgFile) {
    SDL_RWops* source = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    Surface natural(IMG_LoadSizedSVG_RW(source, 0, 0));
    SDL_RWclose(source);
    if (!natural) throw Failure(svgFile.string() + ": " + SDL_GetError());
    const double listed = static_cast<double>(picture.width) / picture.height;
    const double drawn = static_cast<double>(natural->w) / natural->h;
    if (std::abs(listed / drawn - 1) > 0.01)
        throw Failure(svgFile.string() + " is " + std::to_string(natural->w) + "x" +
                      std::to_string(natural->h) + " but the list gives " + picture.path + " the size " +
                      std::to_string(picture.width) + "x" + std::to_string(picture.height));
}

void checkOpaque(SDL_Surface* surface, const std::string& path) {
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x)
            if (pixelAt(surface, x, y)[3] != 255)
                throw Failure(path + " must be opaque for JPEG, but pixel (" + std::to_string(x) + ", " +
                              std::to_string(y) + ") is not");
}

fs::path highResolutionTwin(const fs::path& path) {
    fs::path twin = path;
    twin.replace_filename(path.stem().string() + "@3x" + path.extension().string());
    return twin;
}

void save(SDL_Surface* surface, const fs::path& file) {
    fs::create_directories(file.parent_path());
    const std::string name = file.string();
    const bool jpeg = file.extension() == ".jpg";
    if (jpeg) checkOpaque(surface, name);
    const int result =
        jpeg ? IMG_SaveJPG(surface, name.c_str(), kJpegQuality) : IMG_SavePNG(surface, name.c_str());
    if (result != 0) throw Failure("cannot write " + name + ": " + IMG_GetError());
}

struct Arguments {
    fs::path entry, svg, fonts, out;
};

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--entry")
            arguments.entry = argv[i + 1];
        else if (option == "--svg")
            arguments.svg = argv[i + 1];
        else if (option == "--fonts")
            arguments.fonts = argv[i + 1];
        else if (option == "--out")
            arguments.out = argv[i + 1];
        else
            throw Failure("unknown option " + option);
    }
    if (argc % 2 == 0 || arguments.entry.empty() || arguments.svg.empty() || arguments.fonts.empty() ||
        arguments.out.empty())
        throw Failure("usage: rasteriser --entry PICTURE.json --svg FILE.svg --fonts fonts.json --out DIR");
    return arguments;
}

int run(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv);
    const Json entry = readJson(arguments.entry);
    const Json fonts = readJson(arguments.fonts);
    Picture picture;
    try {
        picture = parsePicture(entry, fonts);
    } catch (const std::exception& error) {
        throw Failure(entry.value("path", arguments.entry.string()) + ": " + error.what());
    }
    const fs::path extension = fs::path(picture.path).extension();
    if (extension != ".png" && extension != ".jpg")
        throw Failure(picture.path + ": the extension must be .png or .jpg");

    std::ifstream in(arguments.svg, std::ios::binary);
    if (!in) throw Failure("cannot read " + arguments.svg.string());
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    checkAspect(svg, picture, arguments.svg);

    const fs::path plain = arguments.out / picture.path;
    const fs::path twin = highResolutionTwin(plain);
    Surface plainSurface = rasterise(svg, picture, 1);
    Surface twinSurface = rasterise(svg, picture, kHighResolutionScale);
    try {
        save(plainSurface.get(), plain);
        save(twinSurface.get(), twin);
    } catch (...) {
        std::error_code ignored;
        fs::remove(plain, ignored);
        fs::remove(twin, ignored);
        throw;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (SDL_Init(0) != 0 || TTF_Init() != 0 || IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0) {
        std::fprintf(stderr, "rasteriser: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    int status = 1;
    try {
        status = run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rasteriser: %s\n", error.what());
    }
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return status;
}
