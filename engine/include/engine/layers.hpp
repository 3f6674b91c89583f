#pragma once

#include "engine/display.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A named layer and the layers inside it, bottom to top.
struct LayerSpec {
    std::string name;
    std::vector<LayerSpec> children;
};

// Named layer groups made in one go inside a parent ("scene" holding "background", "content", ...),
// stacked in the order given, reached by name.
class LayerGroups {
public:
    LayerGroups(Group* parent, const std::vector<LayerSpec>& layers);
    // The group of that name; nullptr for an unknown name.
    Group* group(const std::string& name) const;
    std::shared_ptr<Group> shared(const std::string& name) const;

private:
    void build(Group* parent, const std::vector<LayerSpec>& layers);
    std::map<std::string, std::shared_ptr<Group>> m_groups;
};

// The visible area of the current display, in content units.
VisibleArea visibleArea();

} // namespace engine
