#pragma once

#include "engine/scene.hpp"

#include <memory>
#include <string>

namespace testing_support {

// What the scene manager did with a stand-in screen.
struct ProbeRecord {
    int built = 0;
    int destroyed = 0;
    engine::Params params;   // as handed to create
    double willShownAt = -1; // virtual ms of the last "will" show
    double shownAt = -1;     // virtual ms of the last "did" show
};

// A stand-in screen that records its handlers into a ProbeRecord.
class ProbeScene : public engine::Scene {
public:
    explicit ProbeScene(ProbeRecord& record) : m_record(record) {}
    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    void destroy(engine::SceneEvent& event) override;

private:
    ProbeRecord& m_record;
};

// Registers a ProbeScene under the name, recording into `record` (which must outlive the scene).
void registerProbe(const std::string& name, ProbeRecord& record);

// The object of that name on the open overlay; throws std::logic_error when the overlay or the object
// is missing, so a test fails with the reason instead of crashing.
std::shared_ptr<engine::DisplayObject> overlayObject(const std::string& name);

} // namespace testing_support
