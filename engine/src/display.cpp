/*
 * Keeps the tree of display objects, places it on the screen and passes touches and taps to
 * listeners. A group owns its children through shared pointers while a child has a plain pointer
 * to its parent, so inserting and removing must keep both in step. Drawing goes down the tree,
 * multiplying transforms and alpha on the way; hit tests go the other way, bringing a content
 * point into an object's own coordinates. Removal is final and runs an object's clean-up handlers
 * once. Display fits the content into the window and updates the registered sprites.
 */
#include "engine/display.hpp"

#include "engine/input.hpp"
#include "render-context.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// The result applies `inner` first and this transform second. Moving by 10 times scaling by 2
// takes x = 3 to 16.
Affine Affine::operator*(const Affine& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
}

std::optional<Affine> Affine::inverse() const {
    const float det = a * d - b * c;
    // An object scaled to zero along an axis flattens the plane, and no inverse exists; callers
    // must handle the empty result. Otherwise, for scale 2 and a move of 10, the inverse has scale
    // 0.5 and a move of -5, taking 16 back to 3.
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

DisplayObject::~DisplayObject() = default;

namespace {
// One counter serves all display objects, so stamps from different objects can be compared. It is
// not synchronised: objects must be changed from one thread.
std::uint64_t changes = 0;
} // namespace

std::uint64_t DisplayObject::changeCount() { return changes; }

void DisplayObject::changed() {
    // The object and every group above it get the same stamp, so a group can tell that something
    // below it changed without walking its children. The climb uses m_parent, so this must be
    // called while the object is still linked.
    m_changedAt = ++changes;
    for (Group* group = m_parent; group; group = group->m_parent) group->m_subtreeChangedAt = m_changedAt;
}

void DisplayObject::notifyMoved() {
    if (m_body) m_body->objectMoved();
}

void DisplayObject::setX(float x) {
    assign(m_x, x);
    notifyMoved();
}
void DisplayObject::setY(float y) {
    assign(m_y, y);
    notifyMoved();
}
void DisplayObject::setPosition(float x, float y) {
    assign(m_x, x);
    assign(m_y, y);
    notifyMoved();
}
void DisplayObject::setRotation(float degrees) {
    assign(m_rotation, degrees);
    notifyMoved();
}
// The values come from the physics body here, so unlike the other setters this one does not report
// the move back to it.
void DisplayObject::setTransformFromBody(float x, float y, float rotation) {
    assign(m_x, x);
    assign(m_y, y);
    assign(m_rotation, rotation);
}

std::shared_ptr<Group> DisplayObject::parentShared() const {
    return m_parent ? std::static_pointer_cast<Group>(m_parent->shared_from_this()) : nullptr;
}

void DisplayObject::addCleanup(std::function<void()> handler) {
    m_cleanups.push_back(std::move(handler));
}

void DisplayObject::runRemoval() {
    if (m_removed) return;
    // Set before any handler runs, so that a handler calling removeSelf() on this object returns
    // at once instead of starting the removal again.
    m_removed = true;
    onRemoved(); // groups remove their children first
    // Moved out first: a handler may call addCleanup(), which must not alter the vector being
    // walked.
    auto cleanups = std::move(m_cleanups);
    m_cleanups.clear();
    for (auto& handler : cleanups)
        handler();
    if (m_body) {
        // m_body is emptied before the call, so a move made while the body handles the removal no
        // longer reaches it.
        auto body = std::move(m_body);
        m_body.reset();
        body->objectRemoved();
    }
    m_touchListeners.clear();
    m_tapListeners.clear();
}

void DisplayObject::removeSelf() {
    if (m_removed) return;
    auto keepAlive = weak_from_this().lock(); // the parent may hold the last reference
    if (m_parent) m_parent->remove(this);
    runRemoval();
}

void DisplayObject::toFront() {
    if (!m_parent) return;
    // insert() takes the object out of the group before putting it back, so this reference keeps
    // it alive in between.
    auto self = shared_from_this();
    m_parent->insert(self);
}

void DisplayObject::toBack() {
    if (!m_parent) return;
    auto self = shared_from_this();
    m_parent->insert(0, self);
}

// Scales first, then turns, then moves. With scale 1 and 90 degrees, the point (1, 0) goes to (0,
// 1) before m_x and m_y are added.
Affine DisplayObject::localTransform() const {
    const float radians = m_rotation * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(radians), sn = std::sin(radians);
    return {cs * m_xScale, sn * m_xScale, -sn * m_yScale, cs * m_yScale, m_x, m_y};
}

Affine DisplayObject::contentTransform() const {
    // Each parent is multiplied on the left, so the object's own transform is applied first and
    // the root's last.
    Affine transform = localTransform();
    for (const Group* p = m_parent; p; p = p->m_parent)
        transform = p->localTransform() * transform;
    return transform;
}

Point DisplayObject::localToContent(float x, float y) const {
    return contentTransform().apply({x, y});
}

Point DisplayObject::contentToLocal(float x, float y) const {
    auto inverse = contentTransform().inverse();
    // An object without an inverse, such as one scaled to zero, gives (0, 0), which callers cannot
    // tell from a real result.
    return inverse ? inverse->apply({x, y}) : Point{0, 0};
}

// The origin lies at the anchor: a width of 100 spans -50 to 50 with an anchor of 0.5, and 0 to
// 100 with an anchor of 0.
Bounds DisplayObject::localBox() const {
    const float w = width(), h = height();
    return {-m_anchorX * w, -m_anchorY * h, (1 - m_anchorX) * w, (1 - m_anchorY) * h};
}

std::optional<Bounds> DisplayObject::contentBounds() const {
    if (m_removed) return std::nullopt;
    return toContent(localBox());
}

Bounds DisplayObject::toContent(const Bounds& box) const {
    const Affine t = contentTransform();
    // All four corners are needed, because after a turn any of them may be the outermost. A 10 by
    // 10 box turned by 45 degrees is about 14.1 wide here.
    const Point corners[4] = {t.apply({box.xMin, box.yMin}), t.apply({box.xMin, box.yMax}),
                              t.apply({box.xMax, box.yMax}), t.apply({box.xMax, box.yMin})};
    Bounds out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const auto& c : corners) {
        out.xMin = std::min(out.xMin, c.x), out.yMin = std::min(out.yMin, c.y);
        out.xMax = std::max(out.xMax, c.x), out.yMax = std::max(out.yMax, c.y);
    }
    return out;
}

bool DisplayObject::hitTest(Point content) const {
    if (m_removed) return false;
    auto inverse = contentTransform().inverse();
    if (!inverse) return false;
    // Testing in local coordinates checks a turned object against its real rectangle and not
    // against the larger upright box around it. Points on the edge count as hits.
    const Point p = inverse->apply(content);
    const Bounds box = localBox();
    return p.x >= box.xMin && p.x <= box.xMax && p.y >= box.yMin && p.y <= box.yMax;
}

int DisplayObject::addTouchListener(TouchListener listener) {
    // Ids run in one sequence over all objects. Taps have a counter of their own, so a touch id
    // and a tap id may be equal and must not be mixed up.
    static int nextId = 1;
    m_touchListeners.push_back({nextId, std::move(listener)});
    return nextId++;
}

int DisplayObject::addTapListener(TapListener listener) {
    static int nextId = 1;
    m_tapListeners.push_back({nextId, std::move(listener)});
    return nextId++;
}

void DisplayObject::removeTouchListener(int id) {
    std::erase_if(m_touchListeners, [id](const auto& e) { return e.id == id; });
}
void DisplayObject::removeTapListener(int id) {
    std::erase_if(m_tapListeners, [id](const auto& e) { return e.id == id; });
}

bool DisplayObject::dispatchTouch(TouchEvent& event) {
    // Keeps the object alive until the loop ends, even if a listener drops the last other
    // reference.
    auto self = shared_from_this();
    auto listeners = m_touchListeners; // a listener may remove itself or the object
    for (auto& entry : listeners) {
        // If an earlier listener removed the object, the event counts as handled and the remaining
        // listeners do not get it.
        if (m_removed) return true;
        event.target = self;
        if (entry.fn(event)) return true;
    }
    return false;
}

bool DisplayObject::dispatchTap(TapEvent& event) {
    auto self = shared_from_this();
    auto listeners = m_tapListeners;
    for (auto& entry : listeners) {
        if (m_removed) return true;
        event.target = self;
        if (entry.fn(event)) return true;
    }
    return false;
}

void DisplayObject::draw(RenderContext& context) const {
    if (!m_visible || m_removed || m_alpha <= 0) return;
    const Affine transform = context.transform * localTransform();
    // Alpha multiplies down the tree: 0.5 inside a group at 0.5 is drawn at 0.25.
    drawSelf(context, transform, context.alpha * m_alpha);
}

// --- Group -----------------------------------------------------------------

std::shared_ptr<Group> Group::create(Group* parent) {
    std::shared_ptr<Group> group(new Group());
    if (parent) parent->insert(group);
    return group;
}

void Group::insert(const std::shared_ptr<DisplayObject>& child) {
    // An index past the end is cut to the end by the other overload, so the child becomes the last
    // one and is drawn over its siblings.
    insert(m_children.size() + 1, child);
}

void Group::insert(std::size_t index, const std::shared_ptr<DisplayObject>& child) {
    if (!child || child.get() == this || child->m_removed) return;
    // `child` may refer to the very pointer stored in a group's list, which remove() erases; this
    // copy stays valid.
    auto keep = child;
    if (child->m_parent) child->m_parent->remove(child.get());
    // Checked after the child has left its old parent, so within one group the index counts the
    // list without it: insert(2, A) on [A, B, C] gives [B, C, A].
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->m_parent = this;
    // Called once the new parent is set, so that the new ancestors are stamped; remove() has
    // already stamped the old ones.
    keep->changed();
    keep->notifyMoved();
}

// changed() comes before the parent pointer is cleared, since it reaches the ancestors through it.
// The erase may destroy the child if the group held the last reference. Nothing happens when the
// object is not a child of this group.
void Group::remove(DisplayObject* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == m_children.end()) return;
    (*it)->changed();
    (*it)->m_parent = nullptr;
    m_children.erase(it);
}

std::optional<std::size_t> Group::indexOf(const DisplayObject* child) const {
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) return i;
    return std::nullopt;
}

void Group::onRemoved() {
    changed();
    m_cache.reset();
    // The list is moved out and each child is unlinked before its removal runs, so a clean-up
    // handler calling removeSelf() on a child cannot change the list being walked. Children go
    // last to first.
    auto children = std::move(m_children);
    m_children.clear();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->m_parent = nullptr;
        (*it)->runRemoval();
    }
}

std::optional<Bounds> Group::childrenBounds() const {
    std::optional<Bounds> out;
    for (const auto& child : m_children) {
        if (!child->isVisible()) continue;
        auto b = child->contentBounds();
        // For a nested group the union of its children is taken, not its anchored box, which need
        // not lie where the children are. Empty groups give nothing and so do not stretch the
        // result.
        if (auto g = std::dynamic_pointer_cast<Group>(child)) b = g->childrenBounds();
        if (!b) continue;
        if (!out)
            out = b;
        else {
            out->xMin = std::min(out->xMin, b->xMin), out->yMin = std::min(out->yMin, b->yMin);
            out->xMax = std::max(out->xMax, b->xMax), out->yMax = std::max(out->yMax, b->yMax);
        }
    }
    return out;
}

float Group::width() const {
    auto b = childrenBounds();
    if (!b) return 0;
    const Affine t = contentTransform();
    // The length of the transformed x axis is the total scale across, so it turns content units
    // back into the group's own: 200 units wide under a total scale of 2 gives 100.
    const float scale = std::sqrt(t.a * t.a + t.b * t.b);
    return scale > 0 ? b->width() / scale : 0;
}

float Group::height() const {
    auto b = childrenBounds();
    if (!b) return 0;
    const Affine t = contentTransform();
    const float scale = std::sqrt(t.c * t.c + t.d * t.d);
    return scale > 0 ? b->height() / scale : 0;
}

// A group has no area of its own; gaps between its children are not hits.
bool Group::hitTest(Point content) const {
    if (isRemoved()) return false;
    for (const auto& child : m_children)
        if (child->takesTouches() && child->hitTest(content)) return true;
    return false;
}

void Group::setCached(bool cached) {
    if (cached == m_cached) return;
    m_cached = cached;
    if (!cached) m_cache.reset();
}

int Group::countObjects() const {
    int count = 1;
    for (const auto& child : m_children)
        count += child->countObjects();
    return count;
}

void Group::draw(RenderContext& context) const {
    if (!isVisible() || isRemoved() || alpha() <= 0) return;
    const Affine saved = context.transform;
    const float savedAlpha = context.alpha;
    context.transform = saved * localTransform();
    context.alpha = savedAlpha * alpha();
    // The result is the number of leading children already drawn from the cache. If it is 3 of 5,
    // the loop goes on with the children at index 3 and 4.
    const std::size_t composed = m_cached ? drawCachedChildren(context) : 0;
    for (std::size_t i = composed; i < m_children.size(); ++i) m_children[i]->draw(context);
    // The context is shared with the siblings drawn next, so both values must be put back.
    context.transform = saved;
    context.alpha = savedAlpha;
}

// --- Stage and Display -------------------------------------------------------

Stage::Stage() : m_root(Group::create()), m_sceneLayer(Group::create(m_root.get())) {}

Display::Display(float contentWidth, float contentHeight, int pixelWidth, int pixelHeight,
                 std::string imageSuffix, float imageSuffixScale)
    : m_contentWidth(contentWidth), m_contentHeight(contentHeight), m_pixelWidth(pixelWidth),
      m_pixelHeight(pixelHeight), m_imageSuffix(std::move(imageSuffix)), m_imageSuffixScale(imageSuffixScale),
      m_stage(std::make_unique<Stage>()) {
    setPixelSize(pixelWidth, pixelHeight);
}

Display::~Display() {
    // Clean-up handlers of everything still on the stage run before the engine goes away.
    if (m_stage) m_stage->root()->removeSelf();
}

const std::shared_ptr<Group>& Display::stageGroup() const {
    return m_stage->root();
}

void Display::setPixelSize(int width, int height) {
    // At least one pixel keeps the scale above zero, which visibleArea() divides by.
    m_pixelWidth = std::max(1, width);
    m_pixelHeight = std::max(1, height);
    // The smaller ratio lets the whole content fit, and the rest is split evenly on both sides.
    // Content of 320 by 480 in a window of 640 by 1136 gets scale 2 and offsets 0 and 88.
    m_scale = std::min(m_pixelWidth / m_contentWidth, m_pixelHeight / m_contentHeight);
    m_offsetX = (m_pixelWidth - m_contentWidth * m_scale) / 2;
    m_offsetY = (m_pixelHeight - m_contentHeight * m_scale) / 2;
}

VisibleArea Display::visibleArea() const {
    // The window's edges in content units, borders included: with scale 2 and a vertical offset of
    // 88 in a window 1136 high, the area runs from -44 to 524.
    const float left = -m_offsetX / m_scale, top = -m_offsetY / m_scale;
    return {left, left + m_pixelWidth / m_scale, top, top + m_pixelHeight / m_scale};
}

void Display::registerSprite(const std::shared_ptr<Sprite>& sprite) {
    // Held weakly, so registering a sprite does not keep it alive; update() drops those that are
    // gone.
    m_sprites.push_back(sprite);
}

void Display::update(double nowMs) {
    std::erase_if(m_sprites, [](const auto& w) {
        auto s = w.lock();
        return !s || s->isRemoved();
    });
    // The pass walks a copy, because a sprite's update may register further sprites. Those get
    // their first update in the next pass.
    m_spritesRunning.assign(m_sprites.begin(), m_sprites.end());
    for (auto& weak : m_spritesRunning)
        if (auto sprite = weak.lock()) sprite->update(nowMs);
    m_spritesRunning.clear();
}

int Display::countObjects() const {
    return m_stage->root()->countObjects();
}

} // namespace engine
