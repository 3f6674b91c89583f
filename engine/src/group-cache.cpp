// The picture a cached group keeps of its bottom children (see Group::setCached).
#include "engine/display.hpp"
#include "render-context.hpp"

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

} // namespace

struct GroupCache {
    OwnedTexture picture;
    bool opaque = false;
    std::vector<const DisplayObject*> members; // the children it shows, bottom first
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
    // How the group was placed and faded at its latest draw.
    Affine lastTransform;
    float lastAlpha = 1;
};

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

    auto quiet = [&](std::size_t index) {
        const DisplayObject& child = *m_children[index];
        return child.lastChange() <= quietSince && !drawsAdditively(child);
    };
    auto drawPicture = [&] {
        const SDL_FRect whole{0, 0, static_cast<float>(context.outputWidth),
                              static_cast<float>(context.outputHeight)};
        context.draw(copyCommand(cache.picture.get(), nullptr, whole, 0, {255, 255, 255, 255},
                                 cache.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND));
        return cache.members.size();
    };

    const std::size_t composed = cache.members.size();
    bool valid = cache.picture && cache.rendererId == context.rendererId &&
                 cache.outputWidth == context.outputWidth && cache.outputHeight == context.outputHeight &&
                 sameTransform(cache.transform, context.transform) && cache.alpha == context.alpha &&
                 composed <= m_children.size();
    for (std::size_t i = 0; valid && i < composed; ++i)
        valid = m_children[i].get() == cache.members[i] && m_children[i]->lastChange() <= cache.composedAt;

    const bool waiting = cache.composedOnce && context.frame < cache.composedFrame + composeBackoffFrames;
    if (valid && (waiting || composed == m_children.size() || !quiet(composed))) return drawPicture();
    if (!valid) cache.members.clear();
    if (!held && !valid) {
        cache.picture.reset();
        return 0;
    }
    if (waiting) {
        if (!valid) cache.picture.reset();
        return valid ? drawPicture() : 0;
    }

    std::size_t count = 0;
    while (count < m_children.size() && quiet(count))
        ++count;
    cache.picture.reset();
    cache.members.clear();
    if (count == 0) return 0;
    cache.composedFrame = context.frame;
    cache.composedOnce = true;

    cache.picture = context.compose(
        {0, 0, context.outputWidth, context.outputHeight},
        [&](RenderContext& inside) {
            for (std::size_t i = 0; i < count; ++i)
                m_children[i]->draw(inside);
        },
        cache.opaque);
    if (!cache.picture) return 0;
    for (std::size_t i = 0; i < count; ++i)
        cache.members.push_back(m_children[i].get());
    cache.composedAt = now;
    cache.transform = context.transform;
    cache.alpha = context.alpha;
    cache.rendererId = context.rendererId;
    cache.outputWidth = context.outputWidth;
    cache.outputHeight = context.outputHeight;
    return drawPicture();
}

} // namespace engine
