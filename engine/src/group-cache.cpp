// The picture a cached group keeps of what it draws first (see Group::setCached).
#include "engine/display.hpp"
#include "render-context.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Frames a group draws as usual after a composition went stale, before it composes again: content that
// keeps changing is not composed every frame.
constexpr std::uint64_t composeBackoffFrames = 30;

// Additive objects add to what lies beneath the group, which a composed picture does not hold.
bool drawsAdditively(const DisplayObject& object) {
    if (!object.isVisible() || object.isRemoved()) return false;
    if (object.blendMode() == BlendMode::add) return true;
    if (const auto* group = dynamic_cast<const Group*>(&object))
        for (const auto& child : group->children())
            if (drawsAdditively(*child)) return true;
    return false;
}

bool sameTransform(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// The pixels an upright copy or fill of `box` surely covers on every target: those SDL's software
// renderer covers (it cuts the box's corner and size to whole pixels) whose centres lie in the box.
SDL_Rect surelyCovered(const SDL_FRect& box) {
    constexpr float margin = 0.001f;
    auto first = [](float at) {
        return std::max(static_cast<int>(at), static_cast<int>(std::ceil(at - 0.5f + margin)));
    };
    auto end = [](float at, float size) {
        return std::min(static_cast<int>(at) + static_cast<int>(size + 0.01f),
                        static_cast<int>(std::ceil(at + size - 0.5f - margin)));
    };
    const int x0 = first(box.x), y0 = first(box.y);
    return {x0, y0, std::max(0, end(box.x, box.w) - x0), std::max(0, end(box.y, box.h) - y0)};
}

// Where the recorded calls leave opaque pixels whatever lay beneath: upright opaque copies and fills
// drawn without blending (only opaque pictures and colours are drawn so).
std::vector<SDL_Rect> opaqueAreas(const DrawList& calls) {
    std::vector<SDL_Rect> areas;
    for (const DrawCommand& call : calls) {
        const bool upright =
            call.kind == DrawCommand::Kind::fill || (call.kind == DrawCommand::Kind::copy && call.angle == 0);
        if (!upright || call.blend != SDL_BLENDMODE_NONE || call.color.a != 255) continue;
        const SDL_Rect covered = surelyCovered(call.box);
        if (covered.w > 0 && covered.h > 0) areas.push_back(covered);
    }
    return areas;
}

} // namespace

// How far the composition reaches into the tree: of `group`, the first `whole` children; when a next
// level follows, its group is the child after them, composed in part.
struct ComposedLevel {
    const Group* group = nullptr;
    std::size_t whole = 0;
    bool operator==(const ComposedLevel&) const = default;
};

struct GroupCache {
    OwnedTexture picture;
    SDL_Rect area{}; // the target pixels the picture stands for
    bool opaque = false;
    std::vector<ComposedLevel> levels;         // from the cached group down
    std::vector<ComposedLevel> reach;          // how far a composition made now would reach
    std::vector<const DisplayObject*> members; // the children it shows, level by level, bottom first
    std::uint64_t composedAt = 0;              // the change count when it was composed
    std::uint64_t composedFrame = 0;
    bool composedOnce = false;
    // What it was composed for.
    Affine transform;
    float alpha = 1;
    std::uint64_t rendererId = 0;
    int outputWidth = 0, outputHeight = 0;
    // The change counts at the two latest draws, older first: children changed after the older one
    // are not composed.
    std::uint64_t changesAtDraw[2] = {0, 0};
    int draws = 0;
    // Children whose change made a picture stale: they are not composed again, so that what moves now
    // and then (a light resting between sweeps) does not make the group compose over and over. Only
    // compared, never followed; a few at most.
    std::vector<const DisplayObject*> unsteady;
    static constexpr std::size_t unsteadyKept = 16;
    bool isUnsteady(const DisplayObject& child) const {
        return std::find(unsteady.begin(), unsteady.end(), &child) != unsteady.end();
    }
    void markUnsteady(const DisplayObject& child) {
        if (isUnsteady(child)) return;
        if (unsteady.size() == unsteadyKept) unsteady.erase(unsteady.begin());
        unsteady.push_back(&child);
    }
    // How the group was placed and faded at its latest draw.
    Affine lastTransform;
    float lastAlpha = 1;
};

void Group::composable(std::uint64_t quietSince, std::vector<ComposedLevel>& levels) const {
    auto quiet = [&](const DisplayObject& child) {
        return child.lastChange() <= quietSince && !drawsAdditively(child) && !m_cache->isUnsteady(child);
    };
    levels.clear();
    const Group* group = this;
    while (true) {
        std::size_t count = 0;
        while (count < group->m_children.size() && quiet(*group->m_children[count]))
            ++count;
        levels.push_back({group, count});
        if (count == group->m_children.size()) break;
        // A group that changes only beneath it, itself held still, is composed in part.
        const auto* next = dynamic_cast<const Group*>(group->m_children[count].get());
        if (!next || next->m_cached || !next->isVisible() || next->isRemoved() || next->alpha() <= 0 ||
            next->m_changedAt > quietSince || m_cache->isUnsteady(*next))
            break;
        group = next;
    }
    while (levels.size() > 1 && levels.back().whole == 0)
        levels.pop_back();
}

void Group::drawComposed(RenderContext& context, const std::vector<ComposedLevel>& levels,
                         std::size_t depth) const {
    const ComposedLevel& level = levels[depth];
    for (std::size_t i = 0; i < level.whole; ++i)
        m_children[i]->draw(context);
    if (depth + 1 < levels.size()) levels[depth + 1].group->drawLevel(context, levels, depth + 1, true);
}

void Group::drawAfterCut(RenderContext& context, const std::vector<ComposedLevel>& levels,
                         std::size_t depth) const {
    std::size_t from = levels[depth].whole;
    if (depth + 1 < levels.size()) {
        levels[depth + 1].group->drawLevel(context, levels, depth + 1, false);
        ++from;
    }
    for (std::size_t i = from; i < m_children.size(); ++i)
        m_children[i]->draw(context);
}

// A group composed in part, in its own transform and alpha: the part composed, or the rest.
void Group::drawLevel(RenderContext& context, const std::vector<ComposedLevel>& levels, std::size_t depth,
                      bool composedPart) const {
    const Affine saved = context.transform;
    const float savedAlpha = context.alpha;
    context.transform = saved * localTransform();
    context.alpha = savedAlpha * alpha();
    if (composedPart)
        drawComposed(context, levels, depth);
    else
        drawAfterCut(context, levels, depth);
    context.transform = saved;
    context.alpha = savedAlpha;
}

std::size_t Group::drawCachedChildren(RenderContext& context) const {
    if (!m_cache) m_cache = std::make_shared<GroupCache>();
    GroupCache& cache = *m_cache;
    const std::uint64_t now = changeCount();
    // Nothing counts as quiet before the group has been drawn twice: a picture composed at the first
    // frame would be thrown away at the second by whatever moves.
    const std::uint64_t quietSince = cache.draws >= 2 ? cache.changesAtDraw[0] : 0;
    cache.changesAtDraw[0] = cache.changesAtDraw[1];
    cache.changesAtDraw[1] = now;
    ++cache.draws;
    // A group that moved or faded as a whole since its latest draw is likely to again at the next, as
    // in a transition: it is drawn as usual, and composed once it holds still.
    const bool held = cache.draws > 1 && sameTransform(cache.lastTransform, context.transform) &&
                      cache.lastAlpha == context.alpha;
    cache.lastTransform = context.transform;
    cache.lastAlpha = context.alpha;

    // Draws the picture and what follows it inside the groups composed in part; returns how many of
    // this group's children that stands for.
    auto drawPicture = [&] {
        const SDL_FRect box{static_cast<float>(cache.area.x), static_cast<float>(cache.area.y),
                            static_cast<float>(cache.area.w), static_cast<float>(cache.area.h)};
        context.draw(copyCommand(cache.picture.get(), nullptr, box, 0, {255, 255, 255, 255},
                                 cache.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND));
        if (cache.levels.size() > 1) cache.levels[1].group->drawLevel(context, cache.levels, 1, false);
        return cache.levels[0].whole + (cache.levels.size() > 1 ? 1 : 0);
    };

    // Marks what changed since the picture was composed as unsteady: the objects themselves, not the
    // groups they lie in.
    auto markChanged = [&cache](auto& self, const DisplayObject& object) -> void {
        const auto* group = dynamic_cast<const Group*>(&object);
        if (!group || object.m_changedAt > cache.composedAt) return cache.markUnsteady(object);
        for (const auto& child : group->m_children)
            if (child->lastChange() > cache.composedAt) self(self, *child);
    };
    bool valid = cache.picture && !cache.levels.empty() && cache.rendererId == context.rendererId &&
                 cache.outputWidth == context.outputWidth && cache.outputHeight == context.outputHeight &&
                 sameTransform(cache.transform, context.transform) && cache.alpha == context.alpha;
    for (std::size_t depth = 0, member = 0; valid && depth < cache.levels.size(); ++depth) {
        const ComposedLevel& level = cache.levels[depth];
        const std::size_t needed = level.whole + (depth + 1 < cache.levels.size() ? 1 : 0);
        valid = level.group->m_children.size() >= needed;
        for (std::size_t i = 0; valid && i < level.whole; ++i, ++member) {
            const DisplayObject& child = *level.group->m_children[i];
            valid = &child == cache.members[member] && child.lastChange() <= cache.composedAt;
            if (!valid && &child == cache.members[member]) markChanged(markChanged, child);
        }
        if (valid && depth + 1 < cache.levels.size()) {
            const DisplayObject* next = level.group->m_children[level.whole].get();
            valid = next == cache.levels[depth + 1].group && next->m_changedAt <= cache.composedAt;
            if (!valid && next == cache.levels[depth + 1].group) cache.markUnsteady(*next);
        }
    }

    const bool waiting = cache.composedOnce && context.frame < cache.composedFrame + composeBackoffFrames;
    if (valid && waiting) return drawPicture();
    if (waiting || (!valid && !held)) {
        cache.picture.reset();
        cache.levels.clear();
        return 0;
    }
    // Asked every frame of a valid picture, so the answer goes into a list the cache keeps.
    std::vector<ComposedLevel>& levels = cache.reach;
    composable(quietSince, levels);
    if (valid && levels == cache.levels) return drawPicture();

    cache.picture.reset();
    cache.levels.clear();
    cache.members.clear();
    if (levels.size() == 1 && levels[0].whole == 0) return 0;
    cache.composedFrame = context.frame;
    cache.composedOnce = true;

    // Recorded first: where the composed objects draw, and where they leave opaque pixels.
    DrawList calls;
    RenderContext recorder = context;
    recorder.recording = &calls;
    recorder.targetPixels = nullptr;
    drawComposed(recorder, levels, 0);
    SDL_Rect area{};
    for (const DrawCommand& call : calls) {
        if (call.bounds.w <= 0 || call.bounds.h <= 0) continue;
        if (area.w <= 0)
            area = call.bounds;
        else
            SDL_UnionRect(&area, &call.bounds, &area);
    }
    const SDL_Rect whole{0, 0, context.outputWidth, context.outputHeight};
    if (!SDL_IntersectRect(&area, &whole, &area)) return 0;

    cache.picture = context.compose(
        area, [&](RenderContext& inside) { drawComposed(inside, levels, 0); }, cache.opaque,
        opaqueAreas(calls));
    if (!cache.picture) return 0;
    cache.area = area;
    cache.levels = levels;
    for (const ComposedLevel& level : levels)
        for (std::size_t i = 0; i < level.whole; ++i)
            cache.members.push_back(level.group->m_children[i].get());
    cache.composedAt = now;
    cache.transform = context.transform;
    cache.alpha = context.alpha;
    cache.rendererId = context.rendererId;
    cache.outputWidth = context.outputWidth;
    cache.outputHeight = context.outputHeight;
    return drawPicture();
}

} // namespace engine
