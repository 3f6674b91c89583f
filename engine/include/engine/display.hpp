#pragma once

#include "engine/color.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Group;
class RenderContext;
struct TouchEvent;
struct TapEvent;
struct ImageData;
struct PictureState;
struct GroupCache;
struct ComposedLevel;

struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
};

struct Point {
    float x = 0, y = 0;
};

enum class BlendMode { normal, add };

// A physics body (or anything else) bound to a display object. The object tells it when game code
// moves it and when the object is removed.
class BodyLink {
public:
    virtual ~BodyLink() = default;
    virtual void objectMoved() = 0;
    virtual void objectRemoved() = 0;
};

// Offsets of the four corners of an image or rectangle, in content units, added to the corners before
// the object's transform: 1 top left, 2 bottom left, 3 bottom right, 4 top right.
struct PathOffsets {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

// A 2D affine transform: content = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& inner) const;
    std::optional<Affine> inverse() const;
};

// Touch and tap listeners return true when they handled the event; unhandled events go on to the
// objects beneath.
using TouchListener = std::function<bool(TouchEvent&)>;
using TapListener = std::function<bool(TapEvent&)>;

// A node of the display tree. Objects live in shared_ptr; a group owns its children. Positions are in
// the parent's coordinates, rotation in degrees clockwise, anchors 0..1 across the object's box.
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    float x() const { return m_x; }
    float y() const { return m_y; }
    void setX(float x);
    void setY(float y);
    void setPosition(float x, float y);
    float rotation() const { return m_rotation; }
    void setRotation(float degrees);
    float xScale() const { return m_xScale; }
    float yScale() const { return m_yScale; }
    void setXScale(float s) { assign(m_xScale, s); }
    void setYScale(float s) { assign(m_yScale, s); }
    void setScale(float sx, float sy) { assign(m_xScale, sx), assign(m_yScale, sy); }
    float alpha() const { return m_alpha; }
    void setAlpha(float a) { assign(m_alpha, a < 0 ? 0 : (a > 1 ? 1 : a)); }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { assign(m_visible, v); }
    float anchorX() const { return m_anchorX; }
    float anchorY() const { return m_anchorY; }
    void setAnchor(float ax, float ay) { assign(m_anchorX, ax), assign(m_anchorY, ay); }

    // The box's size in the object's own units (before scale). Groups report their children's extent.
    virtual float width() const { return m_width; }
    virtual float height() const { return m_height; }
    virtual void setWidth(float w) { assign(m_width, w); }
    virtual void setHeight(float h) { assign(m_height, h); }
    void setSize(float w, float h) { setWidth(w), setHeight(h); }

    // Tint for images and texts, fill for shapes.
    const Color& fillColor() const { return m_fill; }
    void setFillColor(const Color& c) { assign(m_fill, c); }
    BlendMode blendMode() const { return m_blend; }
    void setBlendMode(BlendMode mode) { assign(m_blend, mode); }
    // The offsets may be changed through the reference: the object counts as changed.
    PathOffsets& pathOffsets() {
        changed();
        return m_path;
    }
    const PathOffsets& pathOffsets() const { return m_path; }

    // Objects that are invisible or fully transparent take no touches unless hit-testable.
    bool isHitTestable() const { return m_hitTestable; }
    void setHitTestable(bool on) { m_hitTestable = on; }
    // While off, neither the object nor anything in it takes a new touch or tap; a touch that already
    // has the focus goes on to its object. The scene manager turns it off for a screen that is leaving.
    bool acceptsInput() const { return m_acceptsInput; }
    void setAcceptsInput(bool on) { m_acceptsInput = on; }
    // Whether touches and taps may reach the object at all, and a group counts it in its hit test:
    // not removed, accepting input, and visible and not fully transparent, or hit-testable.
    bool takesTouches() const {
        return !m_removed && m_acceptsInput && ((m_visible && m_alpha > 0) || m_hitTestable);
    }

    const std::string& myName() const { return m_myName; }
    void setMyName(std::string name) { m_myName = std::move(name); }

    Group* parent() const { return m_parent; }
    std::shared_ptr<Group> parentShared() const;
    bool isRemoved() const { return m_removed; }

    // Detaches the object, runs its clean-up handlers (children first, each once), drops its body and
    // listeners and marks it removed. Safe to call twice and on objects never inserted.
    void removeSelf();
    // Clean-up handlers run once, when the object is removed.
    void addCleanup(std::function<void()> handler);

    void toFront();
    void toBack();

    // Bounds in content coordinates; nothing for a removed object.
    std::optional<Bounds> contentBounds() const;
    Point localToContent(float x, float y) const;
    Point contentToLocal(float x, float y) const;
    // The transform from this object's local space to content space.
    Affine contentTransform() const;
    Affine localTransform() const;

    int addTouchListener(TouchListener listener);
    int addTapListener(TapListener listener);
    void removeTouchListener(int id);
    void removeTapListener(int id);
    bool hasTouchListeners() const { return !m_touchListeners.empty(); }
    bool hasTapListeners() const { return !m_tapListeners.empty(); }
    bool dispatchTouch(TouchEvent& event);
    bool dispatchTap(TapEvent& event);

    // Does the content point hit this object (its own box, or for a group any child that takes touches)?
    virtual bool hitTest(Point content) const;

    void setBodyLink(std::shared_ptr<BodyLink> link) { m_body = std::move(link); }
    const std::shared_ptr<BodyLink>& bodyLink() const { return m_body; }
    // Sets the transform without telling the body (the physics world uses it after a step).
    void setTransformFromBody(float x, float y, float rotation);

    // Number of objects in this subtree, itself included.
    virtual int countObjects() const { return 1; }

    virtual void draw(RenderContext& context) const;

    // Tells the groups above that what this object shows changed (every setter calls it), so that a
    // cached group composes its picture anew. An object that changes its look by other means calls it.
    void changed();
    // The change count at this object's latest change, or at the latest change below it for a group.
    std::uint64_t lastChange() const { return m_changedAt > m_subtreeChangedAt ? m_changedAt : m_subtreeChangedAt; }
    // Counts every change of every object; never goes back.
    static std::uint64_t changeCount();

    template <typename T> std::shared_ptr<T> as() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    std::weak_ptr<DisplayObject> weak() { return weak_from_this(); }

protected:
    DisplayObject() = default;
    // Box of the object in its local space, before the anchor offset is applied.
    Bounds localBox() const;
    // The content-space bounds of a box in this object's local space.
    Bounds toContent(const Bounds& local) const;
    virtual void drawSelf(RenderContext&, const Affine&, float) const {}
    virtual void onRemoved() {}
    void notifyMoved();
    template <typename T> void assign(T& field, const T& value) {
        if (field == value) return;
        field = value;
        changed();
    }
    // What the renderer remembers of this object's last draw.
    PictureState& pictureState() const;

    float m_width = 0, m_height = 0;

private:
    friend class Group;
    void runRemoval();

    float m_x = 0, m_y = 0, m_rotation = 0, m_xScale = 1, m_yScale = 1, m_alpha = 1;
    float m_anchorX = 0.5f, m_anchorY = 0.5f;
    bool m_visible = true, m_removed = false, m_hitTestable = false, m_acceptsInput = true;
    Color m_fill{1, 1, 1, 1};
    BlendMode m_blend = BlendMode::normal;
    PathOffsets m_path;
    std::string m_myName;
    Group* m_parent = nullptr;
    std::vector<std::function<void()>> m_cleanups;
    struct TouchEntry {
        int id;
        TouchListener fn;
    };
    struct TapEntry {
        int id;
        TapListener fn;
    };
    std::vector<TouchEntry> m_touchListeners;
    std::vector<TapEntry> m_tapListeners;
    std::shared_ptr<BodyLink> m_body;
    std::uint64_t m_changedAt = 0, m_subtreeChangedAt = 0;
    mutable std::shared_ptr<PictureState> m_pictureState;
};

// Groups have their origin at (x, y); anchors do not apply to them.
class Group : public DisplayObject {
public:
    static std::shared_ptr<Group> create(Group* parent = nullptr);

    // Appends on top (or moves an existing child on top); a child of another group moves here.
    void insert(const std::shared_ptr<DisplayObject>& child);
    void insert(std::size_t index, const std::shared_ptr<DisplayObject>& child);
    void remove(DisplayObject* child); // detaches without removing the child
    std::size_t numChildren() const { return m_children.size(); }
    const std::shared_ptr<DisplayObject>& child(std::size_t index) const { return m_children.at(index); }
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return m_children; }
    std::optional<std::size_t> indexOf(const DisplayObject* child) const;

    float width() const override;
    float height() const override;
    void setWidth(float) override {}
    void setHeight(float) override {}
    bool hitTest(Point content) const override;
    int countObjects() const override;
    void draw(RenderContext& context) const override;

    // Bounds of the visible children in content coordinates, if any.
    std::optional<Bounds> childrenBounds() const;

    // A cached group composes what it draws first and has not changed for two frames into one picture
    // of the pixels that covers, and draws that picture while none of it changes (a property of any
    // object beneath them, an insert, a removal, a text, a visibility), while the group's own transform
    // and alpha and the window's size hold. Its bottom children that hold still are composed whole;
    // when the next child is a group that holds still itself (not cached) while something in it
    // changes, its own bottom children that hold still are composed too, and so on down. What follows
    // is drawn as usual, in its order. For layers whose content holds still: backgrounds, and the
    // still beginning of a screen. Children drawn additively, and those above them, are drawn as usual.
    // Where the composed objects draw an opaque picture or colour first, the picture is opaque and is
    // copied without blending.
    void setCached(bool cached);
    bool isCached() const { return m_cached; }

protected:
    Group() = default;
    void onRemoved() override;

private:
    friend class DisplayObject;
    // Draws the composed picture, composing it first when needed, and what follows it in the groups
    // composed in part; returns how many children it stands for (0: none, draw them all).
    std::size_t drawCachedChildren(RenderContext& context) const;
    // How far a composition made now would reach, into `levels`: children unchanged since `quietSince`
    // count.
    void composable(std::uint64_t quietSince, std::vector<ComposedLevel>& levels) const;
    // The composed objects of `levels` from `depth` on, this group being that level's.
    void drawComposed(RenderContext& context, const std::vector<ComposedLevel>& levels,
                      std::size_t depth) const;
    // What follows the composed objects, from `depth` on.
    void drawAfterCut(RenderContext& context, const std::vector<ComposedLevel>& levels,
                      std::size_t depth) const;
    void drawLevel(RenderContext& context, const std::vector<ComposedLevel>& levels, std::size_t depth,
                   bool composedPart) const;
    std::vector<std::shared_ptr<DisplayObject>> m_children;
    bool m_cached = false;
    mutable std::shared_ptr<GroupCache> m_cache;
};

// Where images come from: the resource folder, with "@3x" twins chosen by the display's scale.
class ImageSheet;

class Image : public DisplayObject {
public:
    // Natural size of the picture (1x content units).
    static std::shared_ptr<Image> create(Group* parent, const std::string& path);
    // Shown at the given size.
    static std::shared_ptr<Image> create(Group* parent, const std::string& path, float width, float height);
    // One frame of a sheet (frames from 1), at the frame's size.
    static std::shared_ptr<Image> create(Group* parent, const std::shared_ptr<ImageSheet>& sheet, int frame);

    const std::string& path() const { return m_path; }
    bool loaded() const { return m_data != nullptr; }

protected:
    Image() = default;
    void drawSelf(RenderContext& context, const Affine& transform, float alpha) const override;

private:
    friend class Sprite;
    std::string m_path;
    std::shared_ptr<ImageData> m_data;
    std::optional<std::array<int, 4>> m_source; // x, y, w, h in 1x pixels of the sheet
};

struct SheetFrame {
    int x = 0, y = 0, width = 0, height = 0; // in 1x pixels
};

// A picture cut into frames: uniform cells (row by row) or listed rectangles.
class ImageSheet {
public:
    static std::shared_ptr<ImageSheet> create(const std::string& path, int frameWidth, int frameHeight,
                                              int numFrames);
    static std::shared_ptr<ImageSheet> create(const std::string& path, std::vector<SheetFrame> frames);

    const std::string& path() const { return m_path; }
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    const SheetFrame& frame(int index) const { return m_frames.at(static_cast<std::size_t>(index - 1)); }
    const std::shared_ptr<ImageData>& data() const { return m_data; }

private:
    std::string m_path;
    std::vector<SheetFrame> m_frames;
    std::shared_ptr<ImageData> m_data;
};

struct SpriteSequence {
    std::string name;
    int start = 1;            // first frame, from 1
    int count = 1;            // frames from start
    std::vector<int> frames;  // or an explicit list, which wins when not empty
    double time = 1000;       // ms for the whole sequence
    int loopCount = 0;        // 0 loops forever
};

struct SpriteEvent {
    std::string phase; // "began", "next", "loop", "ended"
    class Sprite* target = nullptr;
};

class Sprite : public Image {
public:
    static std::shared_ptr<Sprite> create(Group* parent, const std::shared_ptr<ImageSheet>& sheet,
                                          std::vector<SpriteSequence> sequences);
    void setSequence(const std::string& name);
    void play();
    void pause();
    void setFrame(int frameInSequence);
    int frame() const { return m_frameIndex + 1; }
    bool isPlaying() const { return m_playing; }
    const std::string& sequence() const { return m_sequences[m_current].name; }
    int addSpriteListener(std::function<void(const SpriteEvent&)> listener);

    // Called by the display each frame.
    void update(double nowMs);

protected:
    Sprite() = default;
    void onRemoved() override;

private:
    void showFrame();
    int sequenceLength() const;
    std::shared_ptr<ImageSheet> m_sheet;
    std::vector<SpriteSequence> m_sequences;
    std::size_t m_current = 0;
    int m_frameIndex = 0;
    int m_loops = 0;
    bool m_playing = false;
    double m_startedAt = 0;
    std::vector<std::function<void(const SpriteEvent&)>> m_listeners;
};

class Rect : public DisplayObject {
public:
    static std::shared_ptr<Rect> create(Group* parent, float x, float y, float width, float height);
    // Fills the rectangle with a picture instead of a colour (the fill colour tints it).
    void setFillImage(const std::string& path);
    void setStroke(const Color& color, float width);
    bool hasFillImage() const { return m_fillImage != nullptr; }
    // The path given to setFillImage; empty while filled with a colour.
    const std::string& fillImagePath() const { return m_fillImagePath; }

protected:
    Rect() = default;
    void drawSelf(RenderContext& context, const Affine& transform, float alpha) const override;

private:
    std::shared_ptr<ImageData> m_fillImage;
    std::string m_fillImagePath;
    Color m_strokeColor{0, 0, 0, 0};
    float m_strokeWidth = 0;
};

class Line : public DisplayObject {
public:
    // A line from (x1, y1) to (x2, y2) in the parent's coordinates; the object sits at (x1, y1).
    static std::shared_ptr<Line> create(Group* parent, float x1, float y1, float x2, float y2);
    void setStrokeColor(const Color& color) { setFillColor(color); }
    void setStrokeWidth(float width) { assign(m_strokeWidth, width); }
    float strokeWidth() const { return m_strokeWidth; }
    bool hitTest(Point) const override { return false; }

protected:
    Line() = default;
    void drawSelf(RenderContext& context, const Affine& transform, float alpha) const override;

private:
    Point m_end;
    float m_strokeWidth = 1;
};

enum class TextAlign { left, center, right };

// A text of one line draws the characters that its face has but leaves blank (a segment face's "!")
// from the system font, each in its cell, so that it reads as written.
struct TextParams {
    std::string text;
    float x = 0, y = 0;
    float width = 0;          // 0: one line as wide as the text; otherwise wrapped to this width
    std::string font;         // a font file of the resource folder; empty for the system font
    float fontSize = 14;      // content units
    TextAlign align = TextAlign::left;
    // The room the text has, in content units (0: no limit), taken to the nearest whole pixel as the
    // wrap width is. A text whose lines would be wider or taller is shown at the largest smaller font
    // size at which they fit, the whole text alike; it is never enlarged. A wrapped text keeps its
    // width and may then take fewer lines.
    float maxWidth = 0, maxHeight = 0;
};

struct TextLayout;

class Text : public DisplayObject {
public:
    static std::shared_ptr<Text> create(Group* parent, const TextParams& params);
    const std::string& text() const { return m_params.text; }
    void setText(std::string text);
    float fontSize() const { return m_params.fontSize; }
    void setFontSize(float size);
    // See TextParams::maxWidth and maxHeight.
    void setMaxSize(float maxWidth, float maxHeight);
    float maxWidth() const { return m_params.maxWidth; }
    float maxHeight() const { return m_params.maxHeight; }
    // The width the text wraps to; 0 for one line.
    float wrapWidth() const { return m_params.width; }
    // The size the text is shown at: fontSize, or smaller where it had to fit its room.
    float shownFontSize() const;
    const std::string& font() const { return m_params.font; }
    TextAlign align() const { return m_params.align; }
    // Where the lines are drawn, in content coordinates: as wide as the longest line, placed in the
    // text's box by its alignment (a box wider than its text keeps its own bounds). Nothing once removed.
    std::optional<Bounds> inkBounds() const;
    // Where the glyphs leave ink, in content coordinates: the box of the drawn pixels, narrower than
    // inkBounds by the glyphs' side bearings and by the cells that a face leaves partly blank (a
    // segment face draws "1" with its right-hand segments). inkBounds when nothing is drawn; nothing
    // once removed. Draws the text's picture if it was not drawn yet.
    std::optional<Bounds> glyphBounds() const;

    float width() const override;
    float height() const override;
    void setWidth(float) override {}
    void setHeight(float) override {}

protected:
    Text() = default;
    void drawSelf(RenderContext& context, const Affine& transform, float alpha) const override;
    void drawText(RenderContext& context, const Affine& transform, const Color& color, float alpha) const;
    void measure() const;
    void rasterise() const;
    // The text picture's box, and the drawn lines' box within it, in local coordinates.
    Bounds pictureBox() const;
    Bounds inkBox() const;

    TextParams m_params;
    mutable float m_measuredWidth = 0, m_measuredHeight = 0, m_shownFontSize = 0;
    mutable bool m_measured = false;
    mutable std::shared_ptr<TextLayout> m_layout;
};

// Text with a light edge (up left) and a shadow (down right).
class EmbossedText : public Text {
public:
    static std::shared_ptr<EmbossedText> create(Group* parent, const TextParams& params);
    void setEmbossColors(const Color& highlight, const Color& shadow) { assign(m_highlight, highlight), assign(m_shadow, shadow); }

protected:
    EmbossedText() = default;
    void drawSelf(RenderContext& context, const Affine& transform, float alpha) const override;

private:
    Color m_highlight{1, 1, 1, 0.6f};
    Color m_shadow{0, 0, 0, 0.6f};
};

// The visible area in content units: the window, which may reach past the content area.
struct VisibleArea {
    float left = 0, right = 0, top = 0, bottom = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
    float centerX() const { return (left + right) / 2; }
    float centerY() const { return (top + bottom) / 2; }
};

class Stage;

// Content scaling and the display tree's root.
class Display {
public:
    Display(float contentWidth, float contentHeight, int pixelWidth, int pixelHeight,
            std::string imageSuffix, float imageSuffixScale);
    ~Display();

    Stage& stage() { return *m_stage; }
    const std::shared_ptr<Group>& stageGroup() const;

    void setPixelSize(int width, int height);
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    float contentWidth() const { return m_contentWidth; }
    float contentHeight() const { return m_contentHeight; }
    // Pixels per content unit (letter-box: the whole content area fits, centred).
    float scale() const { return m_scale; }
    // Pixel position of the content origin.
    float offsetX() const { return m_offsetX; }
    float offsetY() const { return m_offsetY; }
    VisibleArea visibleArea() const;
    Point contentToPixel(Point content) const { return {m_offsetX + content.x * m_scale, m_offsetY + content.y * m_scale}; }
    Point pixelToContent(Point pixel) const { return {(pixel.x - m_offsetX) / m_scale, (pixel.y - m_offsetY) / m_scale}; }
    bool useHighResolution() const { return m_scale >= m_imageSuffixScale; }
    const std::string& imageSuffix() const { return m_imageSuffix; }

    // Called by the runtime each frame (sprites).
    void update(double nowMs);
    void registerSprite(const std::shared_ptr<Sprite>& sprite);

    int countObjects() const;

private:
    float m_contentWidth, m_contentHeight;
    int m_pixelWidth, m_pixelHeight;
    std::string m_imageSuffix;
    float m_imageSuffixScale;
    float m_scale = 1, m_offsetX = 0, m_offsetY = 0;
    std::unique_ptr<Stage> m_stage;
    std::vector<std::weak_ptr<Sprite>> m_sprites;
    std::vector<std::weak_ptr<Sprite>> m_spritesRunning; // reused each frame
};

// The top of the tree. Scenes draw in a layer at the bottom of it; objects inserted into the stage
// later lie above every scene.
class Stage {
public:
    Stage();
    const std::shared_ptr<Group>& root() const { return m_root; }
    const std::shared_ptr<Group>& sceneLayer() const { return m_sceneLayer; }
    void insert(const std::shared_ptr<DisplayObject>& object) { m_root->insert(object); }
    Group* group() const { return m_root.get(); }

private:
    std::shared_ptr<Group> m_root;
    std::shared_ptr<Group> m_sceneLayer;
};

Display& display();
// The stage's root group: the parent of objects that belong to no screen.
Group* stage();

} // namespace engine
