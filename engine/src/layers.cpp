/*
 * Builds nested groups from a tree of layer specs and finds them again by name through one flat
 * map.
 */
#include "engine/layers.hpp"

namespace engine {

LayerGroups::LayerGroups(Group* parent, const std::vector<LayerSpec>& layers) { build(parent, layers); }

void LayerGroups::build(Group* parent, const std::vector<LayerSpec>& layers) {
    for (const auto& layer : layers) {
        auto group = Group::create(parent);
        // Names share this map at every depth, so a name used twice finds the group that was built
        // last.
        m_groups[layer.name] = group;
        build(group.get(), layer.children);
    }
}

Group* LayerGroups::group(const std::string& name) const {
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second.get();
}

std::shared_ptr<Group> LayerGroups::shared(const std::string& name) const {
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second;
}

VisibleArea visibleArea() { return display().visibleArea(); }

} // namespace engine
