/*
 * Makes the drawable objects (images, sheets, sprites, rectangles, lines, texts) and turns each
 * into corner points that a RenderContext draws. The create functions set an object up fully and
 * then insert it into its parent, and drawSelf later hands its picture or quad to the context.
 * Sprites pick their sheet frame from the clock in update, which changes the source region and
 * size that Image's drawing code reads. Text works in two stages: measure settles the font size
 * and box in a TextLayout, and the picture is made there for wrapped text, or at first need for a
 * single line. Setters drop that layout, so each reader of sizes or pictures goes through measure
 * first.
 */
#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "render-context.hpp"

#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

// The corners run round the box: (xMin, yMin), (xMin, yMax), (xMax, yMax), (xMax, yMin), each
// moved by its own offset pair. Text::drawText lists its corners in the same order, so a change
// here has to be made there too.
void boxCorners(const Bounds& box, const PathOffsets& path, Point out[4]) {
    out[0] = {box.xMin + path.x1, box.yMin + path.y1};
    out[1] = {box.xMin + path.x2, box.yMax + path.y2};
    out[2] = {box.xMax + path.x3, box.yMax + path.y3};
    out[3] = {box.xMax + path.x4, box.yMin + path.y4};
}

// A null parent is allowed: the object is then returned without being inserted anywhere, which the
// sized Image::create relies on.
template <typename T> std::shared_ptr<T> attach(Group* parent, std::shared_ptr<T> object) {
    if (parent) parent->insert(object);
    return object;
}

} // namespace

// --- Image -------------------------------------------------------------------

std::shared_ptr<Image> Image::create(Group* parent, const std::string& path) {
    std::shared_ptr<Image> image(new Image());
    image->m_path = path;
    image->m_data = renderer().image(path);
    // When the picture could not be loaded the size is left as constructed, and drawSelf draws
    // nothing.
    if (image->m_data) image->setSize(image->m_data->naturalWidth(), image->m_data->naturalHeight());
    return attach(parent, image);
}

std::shared_ptr<Image> Image::create(Group* parent, const std::string& path, float width, float height) {
    // Made without a parent first, so that the object already has its final size when it is
    // inserted.
    auto image = create(nullptr, path);
    image->setSize(width, height);
    return attach(parent, image);
}

std::shared_ptr<Image> Image::create(Group* parent, const std::shared_ptr<ImageSheet>& sheet, int frame) {
    std::shared_ptr<Image> image(new Image());
    image->m_path = sheet->path();
    image->m_data = sheet->data();
    const SheetFrame& f = sheet->frame(frame);
    // The region is kept in the sheet's content units; drawSelf converts it to the picture's
    // pixels.
    image->m_source = std::array<int, 4>{f.x, f.y, f.width, f.height};
    image->setSize(static_cast<float>(f.width), static_cast<float>(f.height));
    return attach(parent, image);
}

PictureState& DisplayObject::pictureState() const {
    // Made at the first draw and then kept, because SoftwarePictures compares each frame's size,
    // region and angle with those remembered here. A fresh state at every draw would defeat its
    // reuse of turned and rescaled pictures.
    if (!m_pictureState) m_pictureState = std::make_shared<PictureState>();
    return *m_pictureState;
}

void Image::drawSelf(RenderContext& context, const Affine& transform, float alpha) const {
    if (!m_data) return;
    Point corners[4];
    boxCorners(localBox(), pathOffsets(), corners);
    SDL_Rect region{};
    if (m_source) {
        // The frame in the picture's own pixels.
        const float d = m_data->density;
        auto pixels = [d](int units) { return static_cast<int>(std::lround(units * d)); };
        // With a density of 2, a frame at x 33 and 32 wide becomes pixel 66 and 64 pixels wide.
        // The size is held to at least 1, since at a density of 0.25 a frame 1 unit wide would
        // round to 0 and leave an empty region.
        region = {pixels((*m_source)[0]), pixels((*m_source)[1]), std::max(1, pixels((*m_source)[2])),
                  std::max(1, pixels((*m_source)[3]))};
    }
    // A null region stands for the whole picture, which is the case for images not made from a
    // sheet.
    context.picture(*m_data, m_source ? &region : nullptr, corners, fillColor(), alpha, blendMode(),
                    transform, pictureState());
}

// --- ImageSheet ----------------------------------------------------------------

std::shared_ptr<ImageSheet> ImageSheet::create(const std::string& path, int frameWidth, int frameHeight,
                                               int numFrames) {
    auto sheet = std::make_shared<ImageSheet>();
    sheet->m_path = path;
    sheet->m_data = renderer().image(path);
    // Adding 0.5 rounds the width to the nearest whole unit, so 127.6 counts as 128 and gives 4
    // columns of 32. At least one column is kept, even for a frame wider than the picture, because
    // the loop below divides by this number. frameWidth must not be 0.
    const int columns =
        sheet->m_data ? std::max(1, static_cast<int>(sheet->m_data->naturalWidth() + 0.5f) / frameWidth) : 1;
    // Frames are numbered row by row: with 4 columns of 32 x 32 frames, i = 5 lies in column 1 of
    // row 1, at (32, 32).
    for (int i = 0; i < numFrames; ++i)
        sheet->m_frames.push_back(
            {(i % columns) * frameWidth, (i / columns) * frameHeight, frameWidth, frameHeight});
    return sheet;
}

std::shared_ptr<ImageSheet> ImageSheet::create(const std::string& path, std::vector<SheetFrame> frames) {
    auto sheet = std::make_shared<ImageSheet>();
    sheet->m_path = path;
    sheet->m_data = renderer().image(path);
    sheet->m_frames = std::move(frames);
    return sheet;
}

// --- Sprite --------------------------------------------------------------------

std::shared_ptr<Sprite> Sprite::create(Group* parent, const std::shared_ptr<ImageSheet>& sheet,
                                       std::vector<SpriteSequence> sequences) {
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->m_sheet = sheet;
    sprite->m_path = sheet->path();
    sprite->m_data = sheet->data();
    // Without sequences the sprite gets one that starts at sheet frame 1, covers the whole sheet
    // in 1000 ms and, with a loop count of 0, goes round until it is stopped.
    sprite->m_sequences = sequences.empty()
                              ? std::vector<SpriteSequence>{{"default", 1, sheet->frameCount(), {}, 1000, 0}}
                              : std::move(sequences);
    // Gives the sprite its first region and size before the display and the parent get to know it.
    sprite->showFrame();
    display().registerSprite(sprite);
    return attach(parent, sprite);
}

int Sprite::sequenceLength() const {
    const auto& s = m_sequences[m_current];
    // An explicit frame list wins over start and count. The result is at least 1 because play and
    // update divide by it.
    return s.frames.empty() ? std::max(1, s.count) : static_cast<int>(s.frames.size());
}

void Sprite::showFrame() {
    const auto& s = m_sequences[m_current];
    // Sheet frames count from 1 while m_frameIndex counts from 0: start 5 with index 2 shows sheet
    // frame 7, and the list {3, 1, 4} with index 1 shows sheet frame 1.
    const int sheetFrame =
        s.frames.empty() ? s.start + m_frameIndex : s.frames[static_cast<std::size_t>(m_frameIndex)];
    // A frame outside the sheet leaves the last region and size in place.
    if (sheetFrame < 1 || sheetFrame > m_sheet->frameCount()) return;
    const SheetFrame& f = m_sheet->frame(sheetFrame);
    m_source = std::array<int, 4>{f.x, f.y, f.width, f.height};
    setSize(static_cast<float>(f.width), static_cast<float>(f.height));
    changed();
}

// Choosing a sequence rewinds it and stops playback, so play has to be called afterwards. An
// unknown name changes nothing; where two sequences share a name, the search runs on and the last
// one stays chosen.
void Sprite::setSequence(const std::string& name) {
    for (std::size_t i = 0; i < m_sequences.size(); ++i)
        if (m_sequences[i].name == name) {
            m_current = i;
            m_frameIndex = 0;
            m_loops = 0;
            m_playing = false;
            showFrame();
        }
}

void Sprite::play() {
    if (m_playing) return;
    m_playing = true;
    // Going on from the frame shown now.
    const double frameMs = m_sequences[m_current].time / sequenceLength();
    // The start is put back by the time already played, so that update computes the same place
    // again. With 4 frames in 400 ms, index 2 and one finished loop, it lies 200 + 400 ms back;
    // update then counts 6 frames, which is loop 1, frame 2.
    m_startedAt = runtime().appTime() - m_frameIndex * frameMs - m_loops * m_sequences[m_current].time;
    SpriteEvent event{"began", this};
    for (auto& listener : m_listeners)
        listener(event);
}

void Sprite::pause() {
    // Frame and loop count stay as they are, so play goes on from the beginning of the frame
    // shown.
    m_playing = false;
}

void Sprite::setFrame(int frameInSequence) {
    // Takes a number counted from 1 and clamps it: in a sequence of 4 frames, 0 shows the first
    // and 9 the last. While the sprite plays, the next update takes the frame from the clock
    // again.
    m_frameIndex = std::clamp(frameInSequence - 1, 0, sequenceLength() - 1);
    showFrame();
}

int Sprite::addSpriteListener(std::function<void(const SpriteEvent&)> listener) {
    m_listeners.push_back(std::move(listener));
    // The returned number is the listener's place in the list, counted from 1.
    return static_cast<int>(m_listeners.size());
}

// The frame follows from the time since m_startedAt, not from a step per call, so a late update
// skips frames instead of slowing the animation down.
void Sprite::update(double nowMs) {
    if (!m_playing || isRemoved()) return;
    const auto& s = m_sequences[m_current];
    const int length = sequenceLength();
    const double frameMs = std::max(1.0, s.time / length);
    // The small addition makes up for rounding: a quotient of 2.9999999 that stands for 3 would
    // otherwise be cut to 2 and show the old frame once more.
    const auto elapsedFrames = static_cast<long>((nowMs - m_startedAt) / frameMs + 1e-6);
    const long loop = elapsedFrames / length;
    auto notify = [this](const char* phase) {
        auto listeners = m_listeners; // a listener may remove the sprite
        SpriteEvent event{phase, this};
        for (auto& listener : listeners)
            listener(event);
    };
    // Loops count from 0, so with 4 frames and a loop count of 2 the end comes at elapsed frame 8,
    // where loop becomes 2. The last frame stays in view, since 8 % 4 would jump back to the
    // first.
    if (s.loopCount > 0 && loop >= s.loopCount) {
        m_frameIndex = length - 1;
        m_playing = false;
        showFrame();
        notify("ended");
        return;
    }
    const int frame = static_cast<int>(elapsedFrames % length);
    // Both are compared because a sequence of one frame never changes its index, yet still has to
    // report each new loop.
    if (frame == m_frameIndex && loop == m_loops) return;
    const bool looped = loop != m_loops;
    // Frame and loop are stored before the listeners run, so that they see the new state and
    // whatever they set themselves is not overwritten afterwards.
    m_frameIndex = frame;
    m_loops = static_cast<int>(loop);
    showFrame();
    notify(looped ? "loop" : "next");
}

void Sprite::onRemoved() {
    m_playing = false;
    // Releases the callbacks and all they hold. A notification under way in update goes through
    // its own copy of the list and is not cut short.
    m_listeners.clear();
}

// --- Rect ----------------------------------------------------------------------

std::shared_ptr<Rect> Rect::create(Group* parent, float x, float y, float width, float height) {
    std::shared_ptr<Rect> rect(new Rect());
    rect->setPosition(x, y);
    rect->setSize(width, height);
    return attach(parent, rect);
}

void Rect::setFillImage(const std::string& path) {
    // If the picture cannot be loaded this is null, and drawSelf falls back to the plain fill
    // colour.
    m_fillImage = renderer().image(path);
    m_fillImagePath = path;
    changed();
}

void Rect::setStroke(const Color& color, float width) {
    m_strokeColor = color;
    m_strokeWidth = width;
    changed();
}

void Rect::drawSelf(RenderContext& context, const Affine& transform, float alpha) const {
    const Bounds box = localBox();
    Point corners[4];
    boxCorners(box, pathOffsets(), corners);
    if (m_fillImage) {
        context.picture(*m_fillImage, nullptr, corners, fillColor(), alpha, blendMode(), transform,
                        pictureState());
    } else {
        context.solidQuad(corners, fillColor(), alpha, blendMode(), transform);
    }
    // Drawn after the fill, so that the inner half of the stroke lies on top of it.
    if (m_strokeWidth > 0 && m_strokeColor.a > 0) {
        const float s = m_strokeWidth / 2;
        // The stroke is centred on the outline. The first two bars take in the corners and the
        // other two fit between them, so that a translucent stroke is not blended twice there. For
        // a box from 0 to 100 and a width of 4, the first bar runs from (-2, -2) to (102, 2) and
        // the third from (-2, 2) to (2, 98).
        const Bounds edges[4] = {{box.xMin - s, box.yMin - s, box.xMax + s, box.yMin + s},
                                 {box.xMin - s, box.yMax - s, box.xMax + s, box.yMax + s},
                                 {box.xMin - s, box.yMin + s, box.xMin + s, box.yMax - s},
                                 {box.xMax - s, box.yMin + s, box.xMax + s, box.yMax - s}};
        for (const auto& e : edges) {
            Point c[4];
            boxCorners(e, {}, c);
            context.solidQuad(c, m_strokeColor, alpha, blendMode(), transform);
        }
    }
}

// --- Line ----------------------------------------------------------------------

std::shared_ptr<Line> Line::create(Group* parent, float x1, float y1, float x2, float y2) {
    std::shared_ptr<Line> line(new Line());
    line->setPosition(x1, y1);
    // The end point is kept relative to the start, which is the object's position; with the anchor
    // at 0, drawSelf can draw from the local origin to m_end.
    line->m_end = {x2 - x1, y2 - y1};
    line->setAnchor(0, 0);
    line->setSize(std::fabs(x2 - x1), std::fabs(y2 - y1));
    return attach(parent, line);
}

void Line::drawSelf(RenderContext& context, const Affine& transform, float alpha) const {
    const float length = std::hypot(m_end.x, m_end.y);
    // A line without length has no direction, and the division below would be by zero.
    if (length <= 0) return;
    // (nx, ny) stands at right angles to the line and is half the stroke long. For an end of (30,
    // 40) and a stroke of 10 the length is 50 and the offset (-4, 3), so the quad starts at (-4,
    // 3) and (4, -3).
    const float nx = -m_end.y / length * m_strokeWidth / 2, ny = m_end.x / length * m_strokeWidth / 2;
    const Point corners[4] = {
        {nx, ny}, {-nx, -ny}, {m_end.x - nx, m_end.y - ny}, {m_end.x + nx, m_end.y + ny}};
    context.solidQuad(corners, fillColor(), alpha, blendMode(), transform);
}

// --- Text ----------------------------------------------------------------------

// A text drawn once into a picture, at the pixel size the display needs, kept until the text, its
// font or the display's scale changes. A one-line text is measured without drawing it; its picture is
// made when it is first drawn.
struct TextLayout {
    // Null until the text is drawn, and still null afterwards if the rendering failed.
    std::shared_ptr<ImageData> picture;
    // The display scale this layout was made for; measure starts over when the display's differs.
    float scale = 0;
    // Set once drawing was tried, whether or not it gave a picture, so that a failing text is not
    // rendered again at every frame.
    bool rasterised = false;
    int pixelSize = 0;  // the font size the picture is drawn at, in pixels
    float inkWidth = 0; // content units: the longest line, where the picture is wider than its lines
    // The picture's pixels that are not wholly transparent, once looked for; empty (w 0) when none.
    std::optional<SDL_Rect> drawnPixels;
};

std::shared_ptr<Text> Text::create(Group* parent, const TextParams& params) {
    std::shared_ptr<Text> text(new Text());
    // Nothing is measured here; the first call that needs a size or a picture does it.
    text->m_params = params;
    text->setPosition(params.x, params.y);
    return attach(parent, text);
}

std::shared_ptr<EmbossedText> EmbossedText::create(Group* parent, const TextParams& params) {
    std::shared_ptr<EmbossedText> text(new EmbossedText());
    text->m_params = params;
    text->setPosition(params.x, params.y);
    return attach(parent, text);
}

void Text::setText(std::string text) {
    // Setting the same text again keeps the measured size and the picture, so it costs no new
    // rendering.
    if (text == m_params.text) return;
    m_params.text = std::move(text);
    m_measured = false;
    // Takes the picture and the looked-up glyph pixels with it, all of which belong to the old
    // text.
    m_layout.reset();
    changed();
}

void Text::setFontSize(float size) {
    if (size == m_params.fontSize) return;
    m_params.fontSize = size;
    m_measured = false;
    m_layout.reset();
    changed();
}

void Text::setMaxSize(float maxWidth, float maxHeight) {
    // A limit of 0 or less means no limit in that direction, as measure reads it.
    if (maxWidth == m_params.maxWidth && maxHeight == m_params.maxHeight) return;
    m_params.maxWidth = maxWidth;
    m_params.maxHeight = maxHeight;
    m_measured = false;
    m_layout.reset();
}

float Text::shownFontSize() const {
    // The size is known only after measuring: it is the requested one, or a smaller one if the
    // text had to shrink to fit its maximum size.
    measure();
    return m_shownFontSize;
}

namespace {

// The smallest rectangle holding every pixel of a 32-bit surface that is not wholly transparent; w 0
// when there is none (or the surface is of another depth).
SDL_Rect opaquePixels(SDL_Surface* surface) {
    SDL_Rect found{0, 0, 0, 0};
    if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Amask == 0) return found;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return found;
    // The bounds start inside out, so that the first pixel found sets all four, and right stays
    // below left when there is none.
    int left = surface->w, right = -1, top = surface->h, bottom = -1;
    for (int y = 0; y < surface->h; ++y) {
        // The pitch is in bytes and may include padding, so rows are stepped in bytes before the
        // cast.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if (row[x] & surface->format->Amask) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Both ends are inclusive, hence the 1: columns 3 to 7 make a width of 5.
    if (right >= left) found = {left, top, right - left + 1, bottom - top + 1};
    return found;
}

// The code points of a UTF-8 text, each with the byte where it starts; a byte that starts no valid
// sequence stands for itself.
std::vector<std::pair<Uint32, std::size_t>> codePoints(const std::string& text) {
    std::vector<std::pair<Uint32, std::size_t>> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The leading one bits of the first byte give the length of the sequence: 110 for two
        // bytes, 1110 for three, 11110 for four.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 1;
        // The mask keeps the payload bits of the first byte, 0x1F for two bytes. For C3 A9 that
        // leaves 3, and the next byte's 0x29 makes it 0xE9.
        Uint32 point = length == 1 ? lead : lead & (0x7F >> length);
        std::size_t taken = 1;
        for (; taken < length && i + taken < text.size(); ++taken) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            if ((next >> 6) != 0x2) break;
            point = (point << 6) | (next & 0x3F);
        }
        // A sequence cut short by the end or by a wrong byte gives up only its first byte, so
        // decoding resumes at the very next one.
        if (taken < length) point = lead, taken = 1;
        points.emplace_back(point, i);
        i += taken;
    }
    return points;
}

// Whether the face has a glyph for the character but draws nothing for it, as segment faces do for
// marks their segments cannot show ("!"). Spaces are blank by nature.
bool leftBlank(TTF_Font* face, Uint32 point) {
    // A character the face has no glyph for is not counted as blank, nor is one whose metrics
    // cannot be read.
    if (point <= 0x20 || point == 0x7F || point == 0xA0 || !TTF_GlyphIsProvided32(face, point)) return false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    return TTF_GlyphMetrics32(face, point, &minX, &maxX, &minY, &maxY, &advance) == 0 &&
           (maxX <= minX || maxY <= minY);
}

// Copies the white picture `mark` into the white picture `into` with its top-left pixel at (x, y),
// keeping the more opaque of the two at each pixel. Both are ARGB8888.
void stampWhite(SDL_Surface* into, SDL_Surface* mark, int x, int y) {
    for (int row = 0; row < mark->h; ++row) {
        // Marks may reach beyond the picture on any side; the parts outside are left out.
        if (y + row < 0 || y + row >= into->h) continue;
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(mark->pixels) +
                                                           static_cast<std::ptrdiff_t>(row) * mark->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(into->pixels) +
                                             static_cast<std::ptrdiff_t>(y + row) * into->pitch);
        for (int column = 0; column < mark->w; ++column) {
            if (x + column < 0 || x + column >= into->w) continue;
            // Taking the larger alpha keeps what is already there: 0x40 stamped on 0xC0 stays
            // 0xC0. The colour remains white, because the tint is applied only when the picture is
            // drawn.
            const Uint32 alpha = std::max(from[column] >> 24, to[x + column] >> 24);
            to[x + column] = (alpha << 24) | 0x00FFFFFF;
        }
    }
}

// Draws the characters that the text's face leaves blank from the system font, each centred in its
// cell on the line's baseline and as tall as the face's other glyphs, so that a segment face's
// "Wrong!" reads as written. For a text of one line; `lineLeft` is where its line starts in `drawn`.
void drawBlankMarks(SDL_Surface* drawn, TTF_Font* face, const TextParams& params, int pixelSize,
                    int lineLeft) {
    // The stamping reads whole 32-bit pixels with alpha in the top byte, so no other format is
    // accepted.
    if (params.font.empty() || !drawn || drawn->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    const auto points = codePoints(params.text);
    int faceTop = 0; // how far the face's drawn glyphs reach above the baseline
    bool anyBlank = false;
    for (const auto& [point, at] : points) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (leftBlank(face, point))
            anyBlank = true;
        else if (TTF_GlyphMetrics32(face, point, &minX, &maxX, &minY, &maxY, &advance) == 0)
            faceTop = std::max(faceTop, maxY);
    }
    if (!anyBlank) return;
    // A text made up of blank marks alone, such as "!", has no drawn glyph to match, so the face's
    // ascent sets the height.
    if (faceTop <= 0) faceTop = TTF_FontAscent(face);
    auto* probe = renderer().font("", pixelSize);
    if (!probe) return;
    if (SDL_MUSTLOCK(drawn) && SDL_LockSurface(drawn) != 0) return;
    for (const auto& [point, at] : points) {
        if (!leftBlank(face, point)) continue;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0, cellLeft = 0, cellWidth = 0;
        // Measures the mark at the text's own size first. One that does not rise above the
        // baseline is left out, since its height is the divisor below.
        if (TTF_GlyphMetrics32(probe, point, &minX, &maxX, &minY, &maxY, &advance) != 0 || maxY <= 0)
            continue;
        // Scales the font so that the mark reaches as high as the face's glyphs: at size 40, with
        // faceTop 30 and a mark 24 high, size 50 is taken, as 24 * 50 / 40 = 30.
        auto* fallback =
            renderer().font("", std::max(1, static_cast<int>(std::lround(1.0 * pixelSize * faceTop / maxY))));
        // The width of the text before the mark, cut at its byte offset, is where its cell starts;
        // the face's own advance for the character is the width of the cell.
        if (!fallback || TTF_SizeUTF8(face, params.text.substr(0, at).c_str(), &cellLeft, nullptr) != 0 ||
            TTF_GlyphMetrics32(face, point, &minX, &maxX, &minY, &maxY, &cellWidth) != 0)
            continue;
        SDL_Surface* mark = TTF_RenderGlyph32_Blended(fallback, point, SDL_Color{255, 255, 255, 255});
        if (!mark) continue;
        if (mark->format->format == SDL_PIXELFORMAT_ARGB8888) {
            const SDL_Rect ink = opaquePixels(mark);
            // Centres the visible pixels, not the glyph's surface: for a cell at 60 that is 20
            // wide and ink 6 wide starting at 2, the surface goes to 65 and the ink covers 67 to
            // 73. The difference of the ascents puts both baselines on the same row, and may be
            // negative.
            stampWhite(drawn, mark, lineLeft + cellLeft + (cellWidth - ink.w) / 2 - ink.x,
                       TTF_FontAscent(face) - TTF_FontAscent(fallback));
        }
        SDL_FreeSurface(mark);
    }
    if (SDL_MUSTLOCK(drawn)) SDL_UnlockSurface(drawn);
}

// The text in white (tinted when drawn) at a font size of `pixelSize` pixels; null when the font or the
// rendering fails.
SDL_Surface* renderText(const TextParams& params, int pixelSize, float scale) {
    auto* font = renderer().font(params.font, pixelSize);
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    // SDL_ttf refuses a text of no width, so a space stands in for it; sizeText does the same,
    // which keeps the measured and the drawn size alike.
    const std::string& text = params.text.empty() ? std::string(" ") : params.text;
    if (params.width <= 0) {
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, text.c_str(), white);
        drawBlankMarks(drawn, font, params, pixelSize, 0);
        return drawn;
    }
    TTF_SetFontWrappedAlign(font, params.align == TextAlign::center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : params.align == TextAlign::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                     : TTF_WRAPPED_ALIGN_LEFT);
    const int wrapWidth = static_cast<int>(std::lround(params.width * scale));
    SDL_Surface* drawn =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth));
    // A wrapped text that keeps to one line has its line placed in the picture by its alignment.
    int lineWidth = 0;
    // The cell positions in drawBlankMarks are measured along a single line, so a text that breaks
    // is left as the face draws it.
    if (drawn && text.find('\n') == std::string::npos &&
        TTF_SizeUTF8(font, text.c_str(), &lineWidth, nullptr) == 0 && lineWidth <= wrapWidth) {
        // The room left beside the line: in a picture 200 wide, a line of 140 leaves 60, so it
        // starts at 30 when centred and at 60 when aligned right.
        const int spare = std::max(0, drawn->w - lineWidth);
        drawBlankMarks(drawn, font, params, pixelSize,
                       params.align == TextAlign::center  ? spare / 2
                       : params.align == TextAlign::right ? spare
                                                          : 0);
    }
    return drawn;
}

// The size of the text at a font size of `pixelSize` pixels, in pixels: a one line text as SDL_ttf sizes
// it without drawing it, a wrapped one by drawing it (kept in `drawn`). False when the font fails.
bool sizeText(const TextParams& params, int pixelSize, float scale, int& width, int& height,
              SDL_Surface*& drawn) {
    // The caller owns the surface returned here and has to free it or pass it on. It is null for
    // one-line text and whenever the result is false.
    drawn = nullptr;
    if (params.width <= 0) {
        auto* font = renderer().font(params.font, pixelSize);
        return font &&
               TTF_SizeUTF8(font, params.text.empty() ? " " : params.text.c_str(), &width, &height) == 0;
    }
    drawn = renderText(params, pixelSize, scale);
    if (!drawn) return false;
    width = drawn->w, height = drawn->h;
    return true;
}

} // namespace

void Text::measure() const {
    // A display scaled below 1 still gets text rendered at full size.
    const float scale = std::max(1.0f, display().scale());
    // The scale is compared as well, because the display can change it without any setter of the
    // text being called.
    if (m_measured && m_layout && m_layout->scale == scale) return;
    if (!m_layout) m_layout = std::make_shared<TextLayout>();
    auto& layout = *m_layout;
    layout = {};
    layout.scale = scale;
    // Marked as measured before the sizing can fail, so the values below also serve as the result
    // for a font that fails: a font size of 20 then gives a height of 24. Another try is made only
    // after a change of the text's settings or of the scale.
    m_measured = true;
    m_measuredWidth = m_params.width;
    m_measuredHeight = m_params.fontSize * 1.2f;
    m_shownFontSize = m_params.fontSize;

    // The full size, or the largest smaller one at which the text fits its room. The room is taken in
    // whole pixels, rounded as the wrap width is, so that a wrapped text fits a room as wide as it.
    const int fullSize = static_cast<int>(std::lround(m_params.fontSize * scale));
    const auto roomPixels = [scale](float room) { return std::lround(room * scale); };
    const auto fits = [&](int width, int height) {
        return (m_params.maxWidth <= 0 || width <= roomPixels(m_params.maxWidth)) &&
               (m_params.maxHeight <= 0 || height <= roomPixels(m_params.maxHeight));
    };
    int shownSize = fullSize, width = 0, height = 0;
    SDL_Surface* drawn = nullptr;
    if (!sizeText(m_params, fullSize, scale, width, height, drawn)) return;
    if (!fits(width, height)) {
        if (drawn) SDL_FreeSurface(drawn);
        drawn = nullptr;
        // Binary search for the largest size that fits, taking it that any size below a fitting
        // one fits too. From a full size of 40 where 17 is the largest fit, it tries 20, 10, 15,
        // 17 and 18, and keeps 17.
        int low = 1, high = fullSize - 1;
        shownSize = 1;
        while (low <= high) {
            const int size = (low + high) / 2;
            int w = 0, h = 0;
            SDL_Surface* candidate = nullptr;
            if (sizeText(m_params, size, scale, w, h, candidate) && fits(w, h)) {
                if (drawn) SDL_FreeSurface(drawn);
                // `drawn` holds the picture of the best size so far; the one before it is freed
                // first, and a candidate that does not fit is freed in the other branch.
                drawn = candidate, shownSize = size, width = w, height = h, low = size + 1;
            } else {
                if (candidate) SDL_FreeSurface(candidate);
                high = size - 1;
            }
        }
        // No size fitted, so size 1 is taken regardless. The stored width and height are still
        // those of the full size, which tells this case from a size 1 that did fit; no surface is
        // held at this point.
        if (shownSize == 1 && !fits(width, height)) sizeText(m_params, 1, scale, width, height, drawn);
    }
    layout.pixelSize = shownSize;
    // Rounding to whole pixels can go upwards: 10.4 at a scale of 1.5 becomes 16 pixels, or 10.67
    // units, so the result is capped at the requested size.
    m_shownFontSize = std::min(m_params.fontSize, shownSize / scale);
    m_measuredHeight = height / scale;
    if (m_params.width <= 0) {
        // SDL_ttf sizes a line as it draws it: the picture made when first drawn has this very size.
        m_measuredWidth = width / scale;
        return;
    }
    // Wrapped text has to be drawn to be sized, so its picture is kept here and rasterise is not
    // needed later. Its measured width remains the width of the box.
    layout.rasterised = true;
    if (drawn) layout.picture = ImageData::fromSurface(drawn, scale);
    // One line in a wider box: the wrapped picture may be as wide as the box, the line is not.
    int lineWidth = 0;
    // For a text with line breaks, or one too long for the box, inkWidth stays 0 and inkBox
    // returns the picture's box untrimmed.
    if (m_params.text.find('\n') == std::string::npos)
        if (auto* font = renderer().font(m_params.font, shownSize))
            if (TTF_SizeUTF8(font, m_params.text.c_str(), &lineWidth, nullptr) == 0 &&
                lineWidth <= std::lround(m_params.width * scale))
                layout.inkWidth = static_cast<float>(lineWidth) / scale;
}

// Needs the layout, pixel size and scale that measure leaves behind, so measure has to run first.
void Text::rasterise() const {
    auto& layout = *m_layout;
    layout.rasterised = true;
    if (SDL_Surface* surface = renderText(m_params, layout.pixelSize, layout.scale))
        layout.picture = ImageData::fromSurface(surface, layout.scale);
}

float Text::width() const {
    measure();
    return m_measuredWidth;
}

float Text::height() const {
    measure();
    return m_measuredHeight;
}

Bounds Text::pictureBox() const {
    measure();
    const Bounds box = localBox();
    if (!m_layout || !m_layout->picture) return box;
    const float w = m_layout->picture->naturalWidth(), h = m_layout->picture->naturalHeight();
    // In a wrapped box the picture is as wide as its longest line; align it in the box.
    float left = box.xMin;
    // A picture 180 wide in a box of 300 that starts at 0 is placed at 60 when centred, and at 120
    // when aligned right.
    if (m_params.width > 0 && m_params.align == TextAlign::center) left = box.xMin + (box.width() - w) / 2;
    if (m_params.width > 0 && m_params.align == TextAlign::right) left = box.xMax - w;
    return {left, box.yMin, left + w, box.yMin + h};
}

Bounds Text::inkBox() const {
    // Called before m_layout is read, because it runs measure, which makes or renews the layout.
    Bounds ink = pictureBox();
    // The part of the picture's width that its single line does not fill. For a picture 300 wide
    // and a line of 120 it is 180; centred, 90 go from each side and the ink spans 90 to 210.
    const float spare = ink.width() - (m_layout ? m_layout->inkWidth : 0);
    if (!m_layout || m_layout->inkWidth <= 0 || spare <= 0) return ink;
    if (m_params.align == TextAlign::center)
        ink.xMin += spare / 2, ink.xMax -= spare / 2;
    else if (m_params.align == TextAlign::right)
        ink.xMin += spare;
    else
        ink.xMax -= spare;
    return ink;
}

std::optional<Bounds> Text::inkBounds() const {
    if (isRemoved()) return std::nullopt;
    return toContent(inkBox());
}

std::optional<Bounds> Text::glyphBounds() const {
    if (isRemoved()) return std::nullopt;
    measure();
    // One-line text is measured without being drawn, so the pixels to search may have to be made
    // here.
    if (m_layout && !m_layout->rasterised) rasterise();
    if (!m_layout || !m_layout->picture) return toContent(inkBox());
    auto& layout = *m_layout;
    // The search visits every pixel, so its result is kept with the layout, even when it found
    // nothing.
    if (!layout.drawnPixels) layout.drawnPixels = opaquePixels(layout.picture->pixels());
    const SDL_Rect& drawn = *layout.drawnPixels;
    // A picture without a visible pixel, as for a text of spaces, has no glyph box, so the line's
    // box is given instead.
    if (drawn.w == 0) return toContent(inkBox());
    const Bounds box = pictureBox();
    const float density = layout.picture->density;
    // Picture pixels become content units by dividing by the density: with the box at 10 and a
    // density of 2, ink starting at pixel 6 begins at 13.
    return toContent({box.xMin + static_cast<float>(drawn.x) / density,
                      box.yMin + static_cast<float>(drawn.y) / density,
                      box.xMin + static_cast<float>(drawn.x + drawn.w) / density,
                      box.yMin + static_cast<float>(drawn.y + drawn.h) / density});
}

void Text::drawText(RenderContext& context, const Affine& transform, const Color& color, float alpha) const {
    measure();
    if (!m_layout) return;
    // Has to come before pictureBox, which takes its size from the picture once there is one.
    if (!m_layout->rasterised) rasterise();
    if (!m_layout->picture) return;
    auto& layout = *m_layout;
    const Bounds box = pictureBox();
    const Point corners[4] = {
        {box.xMin, box.yMin}, {box.xMin, box.yMax}, {box.xMax, box.yMax}, {box.xMax, box.yMin}};
    context.picture(*layout.picture, nullptr, corners, color, alpha, blendMode(), transform, pictureState());
}

void Text::drawSelf(RenderContext& context, const Affine& transform, float alpha) const {
    drawText(context, transform, fillColor(), alpha);
}

void EmbossedText::drawSelf(RenderContext& context, const Affine& transform, float alpha) const {
    // The highlight is shifted by -1 and the shadow by 1 on both axes, and the fill goes last so
    // that it covers all but their edges. The three draws share one picture and one PictureState;
    // the shifts change neither size nor angle, so what the state remembers holds from one draw to
    // the next.
    const Affine up = transform * Affine{1, 0, 0, 1, -1, -1};
    const Affine down = transform * Affine{1, 0, 0, 1, 1, 1};
    drawText(context, up, m_highlight, alpha);
    drawText(context, down, m_shadow, alpha);
    drawText(context, transform, fillColor(), alpha);
}

} // namespace engine
