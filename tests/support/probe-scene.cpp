/*
 * Notes in a caller's ProbeRecord when a scene is built, shown and destroyed, and finds objects by
 * name on the open overlay. The record belongs to the caller, so counts and times outlast the
 * scenes, and a screen built twice under one name adds to the same counts.
 */
#include "support/probe-scene.hpp"

#include "engine/runtime.hpp"
#include "support/headless.hpp"

#include <stdexcept>

namespace testing_support {

void ProbeScene::create(engine::SceneEvent& event) {
    ++m_record.built;
    m_record.params = event.params;
}

void ProbeScene::show(engine::SceneEvent& event) {
    (event.phase == engine::ScenePhase::will ? m_record.willShownAt : m_record.shownAt) =
        engine::runtime().now();
}

void ProbeScene::destroy(engine::SceneEvent&) {
    ++m_record.destroyed;
}

void registerProbe(const std::string& name, ProbeRecord& record) {
    // The factory keeps a reference, so the record must live as long as this registration can
    // still build a scene.
    engine::scenes().registerScene(name, [&record] { return std::make_shared<ProbeScene>(record); });
}

std::shared_ptr<engine::DisplayObject> overlayObject(const std::string& name) {
    const engine::Scene* overlay = engine::scenes().overlay();
    if (!overlay) throw std::logic_error("no overlay is open (looking for " + name + ")");
    auto found = findByName(*overlay->view(), name);
    if (!found) throw std::logic_error("no object " + name + " on " + overlay->name());
    return found;
}

} // namespace testing_support
