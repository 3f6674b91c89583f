#include "engine/display.hpp"
#include "engine/renderer.hpp"
#include "engine/runtime.hpp"
#include "render-context.hpp"

#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

void boxCorners(const Bounds& box, const PathOffsets& path, Point out[4]) {
    out[0] = {box.xMin + path.x1, box.yMin + path.y1};
    out[1] = {box.xMin + path.x2, box.yMax + path.y2};
    out[2] = {box.xMax + path.x3, box.yMax + path.y3};
    out[3] = {box.xMax + path.x4, box.yMin + path.y4};
}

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
    if (image->m_data) image->setSize(image->m_data->naturalWidth(), image->m_data->naturalHeight());
    return attach(parent, image);
}

std::shared_ptr<Image> Image::create(Group* parent, const std::string& path, float width, float height) {
    auto image = create(nullptr, path);
    image->setSize(width, height);
    return attach(parent, image);
}

std::shared_ptr<Image> Image::create(Group* parent, const std::shared_ptr<ImageSheet>& sheet, int frame) {
    std::shared_ptr<Image> image(new Image());
    image->m_path = sheet->path();
    image->m_data = sheet->data();
    const SheetFrame& f = sheet->frame(frame);
    image->m_source = std::array<int, 4>{f.x, f.y, f.width, f.height};
    image->setSize(static_cast<float>(f.width), static_cast<float>(f.height));
    return attach(parent, image);
}

PictureState& DisplayObject::pictureState() const {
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
        region = {pixels((*m_source)[0]), pixels((*m_source)[1]), std::max(1, pixels((*m_source)[2])),
                  std::max(1, pixels((*m_source)[3]))};
    }
    context.picture(*m_data, m_source ? &region : nullptr, corners, fillColor(), alpha, blendMode(),
                    transform, pictureState());
}

// --- ImageSheet ----------------------------------------------------------------

std::shared_ptr<ImageSheet> ImageSheet::create(const std::string& path, int frameWidth, int frameHeight,
                                               int numFrames) {
    auto sheet = std::make_shared<ImageSheet>();
    sheet->m_path = path;
    sheet->m_data = renderer().image(path);
    const int columns =
        sheet->m_data ? std::max(1, static_cast<int>(sheet->m_data->naturalWidth() + 0.5f) / frameWidth) : 1;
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
    sprite->m_sequences = sequences.empty()
                              ? std::vector<SpriteSequence>{{"default", 1, sheet->frameCount(), {}, 1000, 0}}
                              : std::move(sequences);
    sprite->showFrame();
    display().registerSprite(sprite);
    return attach(parent, sprite);
}

int Sprite::sequenceLength() const {
    const auto& s = m_sequences[m_current];
    return s.frames.empty() ? std::max(1, s.count) : static_cast<int>(s.frames.size());
}

void Sprite::showFrame() {
    const auto& s = m_sequences[m_current];
    const int sheetFrame =
        s.frames.empty() ? s.start + m_frameIndex : s.frames[static_cast<std::size_t>(m_frameIndex)];
    if (sheetFrame < 1 || sheetFrame > m_sheet->frameCount()) return;
    const SheetFrame& f = m_sheet->frame(sheetFrame);
    m_source = std::array<int, 4>{f.x, f.y, f.width, f.height};
    setSize(static_cast<float>(f.width), static_cast<float>(f.height));
    changed();
}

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
    m_startedAt = runtime().appTime() - m_frameIndex * frameMs - m_loops * m_sequences[m_current].time;
    SpriteEvent event{"began", this};
    for (auto& listener : m_listeners)
        listener(event);
}

void Sprite::pause() {
    m_playing = false;
}

void Sprite::setFrame(int frameInSequence) {
    m_frameIndex = std::clamp(frameInSequence - 1, 0, sequenceLength() - 1);
    showFrame();
}

int Sprite::addSpriteListener(std::function<void(const SpriteEvent&)> listener) {
    m_listeners.push_back(std::move(listener));
    return static_cast<int>(m_listeners.size());
}

void Sprite::update(double nowMs) {
    if (!m_playing || isRemoved()) return;
    const auto& s = m_sequences[m_current];
    const int length = sequenceLength();
    const double frameMs = std::max(1.0, s.time / length);
    const auto elapsedFrames = static_cast<long>((nowMs - m_startedAt) / frameMs + 1e-6);
    const long loop = elapsedFrames / length;
    auto notify = [this](const char* phase) {
        auto listeners = m_listeners; // a listener may remove the sprite
        SpriteEvent event{phase, this};
        for (auto& listener : listeners)
            listener(event);
    };
    if (s.loopCount > 0 && loop >= s.loopCount) {
        m_frameIndex = length - 1;
        m_playing = false;
        showFrame();
        notify("ended");
        return;
    }
    const int frame = static_cast<int>(elapsedFrames % length);
    if (frame == m_frameIndex && loop == m_loops) return;
    const bool looped = loop != m_loops;
    m_frameIndex = frame;
    m_loops = static_cast<int>(loop);
    showFrame();
    notify(looped ? "loop" : "next");
}

void Sprite::onRemoved() {
    m_playing = false;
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
    m_fillImage = renderer().image(path);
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
    if (m_strokeWidth > 0 && m_strokeColor.a > 0) {
        const float s = m_strokeWidth / 2;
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
    line->m_end = {x2 - x1, y2 - y1};
    line->setAnchor(0, 0);
    line->setSize(std::fabs(x2 - x1), std::fabs(y2 - y1));
    return attach(parent, line);
}

void Line::drawSelf(RenderContext& context, const Affine& transform, float alpha) const {
    const float length = std::hypot(m_end.x, m_end.y);
    if (length <= 0) return;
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
    std::shared_ptr<ImageData> picture;
    float scale = 0;
    bool rasterised = false;
    int pixelSize = 0;  // the font size the picture is drawn at, in pixels
    float inkWidth = 0; // content units: the longest line, where the picture is wider than its lines
};

std::shared_ptr<Text> Text::create(Group* parent, const TextParams& params) {
    std::shared_ptr<Text> text(new Text());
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
    if (text == m_params.text) return;
    m_params.text = std::move(text);
    m_measured = false;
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
    if (maxWidth == m_params.maxWidth && maxHeight == m_params.maxHeight) return;
    m_params.maxWidth = maxWidth;
    m_params.maxHeight = maxHeight;
    m_measured = false;
    m_layout.reset();
}

float Text::shownFontSize() const {
    measure();
    return m_shownFontSize;
}

namespace {

// The text in white (tinted when drawn) at a font size of `pixelSize` pixels; null when the font or the
// rendering fails.
SDL_Surface* renderText(const TextParams& params, int pixelSize, float scale) {
    auto* font = static_cast<TTF_Font*>(renderer().font(params.font, pixelSize));
    if (!font) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    const std::string& text = params.text.empty() ? std::string(" ") : params.text;
    if (params.width <= 0) return TTF_RenderUTF8_Blended(font, text.c_str(), white);
    TTF_SetFontWrappedAlign(font, params.align == TextAlign::center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : params.align == TextAlign::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                     : TTF_WRAPPED_ALIGN_LEFT);
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                          static_cast<Uint32>(std::lround(params.width * scale)));
}

// The size of the text at a font size of `pixelSize` pixels, in pixels: a one line text as SDL_ttf sizes
// it without drawing it, a wrapped one by drawing it (kept in `drawn`). False when the font fails.
bool sizeText(const TextParams& params, int pixelSize, float scale, int& width, int& height,
              SDL_Surface*& drawn) {
    drawn = nullptr;
    if (params.width <= 0) {
        auto* font = static_cast<TTF_Font*>(renderer().font(params.font, pixelSize));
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
    const float scale = std::max(1.0f, display().scale());
    if (m_measured && m_layout && m_layout->scale == scale) return;
    if (!m_layout) m_layout = std::make_shared<TextLayout>();
    auto& layout = *m_layout;
    layout = {};
    layout.scale = scale;
    m_measured = true;
    m_measuredWidth = m_params.width;
    m_measuredHeight = m_params.fontSize * 1.2f;
    m_shownFontSize = m_params.fontSize;

    // The full size, or the largest smaller one at which the text fits its room.
    const int fullSize = static_cast<int>(std::lround(m_params.fontSize * scale));
    const auto fits = [&](int width, int height) {
        return (m_params.maxWidth <= 0 || width / scale <= m_params.maxWidth) &&
               (m_params.maxHeight <= 0 || height / scale <= m_params.maxHeight);
    };
    int shownSize = fullSize, width = 0, height = 0;
    SDL_Surface* drawn = nullptr;
    if (!sizeText(m_params, fullSize, scale, width, height, drawn)) return;
    if (!fits(width, height)) {
        if (drawn) SDL_FreeSurface(drawn);
        drawn = nullptr;
        int low = 1, high = fullSize - 1;
        shownSize = 1;
        while (low <= high) {
            const int size = (low + high) / 2;
            int w = 0, h = 0;
            SDL_Surface* candidate = nullptr;
            if (sizeText(m_params, size, scale, w, h, candidate) && fits(w, h)) {
                if (drawn) SDL_FreeSurface(drawn);
                drawn = candidate, shownSize = size, width = w, height = h, low = size + 1;
            } else {
                if (candidate) SDL_FreeSurface(candidate);
                high = size - 1;
            }
        }
        if (shownSize == 1 && !fits(width, height)) sizeText(m_params, 1, scale, width, height, drawn);
    }
    layout.pixelSize = shownSize;
    m_shownFontSize = std::min(m_params.fontSize, shownSize / scale);
    m_measuredHeight = height / scale;
    if (m_params.width <= 0) {
        // SDL_ttf sizes a line as it draws it: the picture made when first drawn has this very size.
        m_measuredWidth = width / scale;
        return;
    }
    layout.rasterised = true;
    if (drawn) layout.picture = ImageData::fromSurface(drawn, scale);
    // One line in a wider box: the wrapped picture may be as wide as the box, the line is not.
    int lineWidth = 0;
    if (m_params.text.find('\n') == std::string::npos)
        if (auto* font = static_cast<TTF_Font*>(renderer().font(m_params.font, shownSize)))
            if (TTF_SizeUTF8(font, m_params.text.c_str(), &lineWidth, nullptr) == 0 &&
                lineWidth <= std::lround(m_params.width * scale))
                layout.inkWidth = static_cast<float>(lineWidth) / scale;
}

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
    if (m_params.width > 0 && m_params.align == TextAlign::center) left = box.xMin + (box.width() - w) / 2;
    if (m_params.width > 0 && m_params.align == TextAlign::right) left = box.xMax - w;
    return {left, box.yMin, left + w, box.yMin + h};
}

Bounds Text::inkBox() const {
    Bounds ink = pictureBox();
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

void Text::drawText(RenderContext& context, const Affine& transform, const Color& color, float alpha) const {
    measure();
    if (!m_layout) return;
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
    const Affine up = transform * Affine{1, 0, 0, 1, -1, -1};
    const Affine down = transform * Affine{1, 0, 0, 1, 1, 1};
    drawText(context, up, m_highlight, alpha);
    drawText(context, down, m_shadow, alpha);
    drawText(context, transform, fillColor(), alpha);
}

} // namespace engine
