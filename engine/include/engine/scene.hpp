#pragma once

#include "engine/display.hpp"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Records passed between scenes: numbers, texts, callbacks, whatever the two sides agree on.
class Params {
public:
    Params() = default;
    template <typename T> Params& set(const std::string& key, T value) {
        m_values[key] = std::move(value);
        return *this;
    }
    bool has(const std::string& key) const { return m_values.count(key) > 0; }
    // The value under the key if it holds a T; nothing otherwise.
    template <typename T> std::optional<T> get(const std::string& key) const {
        auto it = m_values.find(key);
        if (it == m_values.end()) return std::nullopt;
        if (const T* value = std::any_cast<T>(&it->second)) return *value;
        return std::nullopt;
    }
    bool empty() const { return m_values.empty(); }

private:
    std::map<std::string, std::any> m_values;
};

enum class ScenePhase { will, did };

class Scene;

struct SceneEvent {
    ScenePhase phase = ScenePhase::will;
    Params params;
    // For an overlay's hide event: the scene beneath it.
    Scene* parent = nullptr;
};

// A screen. The scene manager builds it (create), shows and hides it (will before, did after any
// effect) and destroys it; `view` holds everything it draws and goes away with it.
class Scene {
public:
    virtual ~Scene() = default;
    virtual void create(SceneEvent&) {}
    virtual void show(SceneEvent&) {}
    virtual void hide(SceneEvent&) {}
    virtual void destroy(SceneEvent&) {}

    Group* view() const { return m_view.get(); }
    const std::shared_ptr<Group>& viewShared() const { return m_view; }
    const std::string& name() const { return m_name; }

private:
    friend class Scenes;
    std::shared_ptr<Group> m_view;
    std::string m_name;
};

enum class SceneEffect { none, fade, crossFade };

struct SceneOptions {
    SceneEffect effect = SceneEffect::none;
    double time = 500; // ms for the whole effect
    Params params;
    double delay = 0; // ms from the request until the change begins (the screens left wait meanwhile)
};

struct OverlayOptions {
    bool isModal = false;
    SceneEffect effect = SceneEffect::none;
    double time = 500;
    Params params;
};

// One full scene at a time and at most one overlay above it. Every request is carried out at the
// frame's safe point, in the order asked, never inside the handler that asked; requests made while an
// effect runs (or a delayed change waits) wait for it. A full scene that is left stays built until
// removed; a closed overlay is destroyed. Going to another scene closes an open overlay first.
//
// A screen that a request takes off the screen takes no input from the moment of the request, so that a
// second click in the same frame finds nothing to act on: going to another scene closes the full scene
// and the overlay, hiding or removing a screen closes that screen, and opening a modal overlay closes
// the full scene beneath (and an overlay it replaces). A full scene takes input again when it is shown
// again, the scene beneath an overlay when the overlay is gone; a request that fails gives the screens
// that stay their input back.
class Scenes {
public:
    using Factory = std::function<std::shared_ptr<Scene>()>;

    Scenes(Stage& stage, std::function<double()> clock);
    ~Scenes();

    void registerScene(const std::string& name, Factory factory);
    bool isRegistered(const std::string& name) const { return m_factories.count(name) > 0; }

    void gotoScene(const std::string& name, SceneOptions options = {});
    void showOverlay(const std::string& name, OverlayOptions options = {});
    void hideOverlay(SceneEffect effect = SceneEffect::none, double time = 500);
    void removeScene(const std::string& name);

    Scene* currentScene() const { return m_current.get(); }
    Scene* overlay() const { return m_overlay.get(); }
    std::string currentName() const { return m_current ? m_current->name() : std::string(); }
    std::string overlayName() const { return m_overlay ? m_overlay->name() : std::string(); }
    // A built scene by name (the current one, or one left but not removed).
    Scene* scene(const std::string& name) const;
    bool isBusy() const { return m_effect.has_value() || !m_queue.empty(); }

    // Called by the runtime once a frame, at the safe point.
    void update(double nowMs);
    // Destroys every scene (at shutdown).
    void destroyAll();

private:
    struct Request {
        enum Kind { go, show, hide, remove } kind;
        std::string name;
        SceneEffect effect = SceneEffect::none;
        double time = 0;
        bool isModal = false;
        Params params;
        double due = 0; // virtual ms before which it is not carried out
    };
    struct Effect {
        double start = 0, time = 0;
        SceneEffect kind = SceneEffect::none;
        std::shared_ptr<Scene> leaving, arriving;
        bool overlay = false, closing = false;
        std::function<void()> finish;
    };
    // Queues the request, closing the input of the screens it takes away.
    void ask(Request request);
    void closeInputFor(const Request& request);
    void carryOut(Request& request, double nowMs);
    void go(Request& request, double nowMs);
    void openOverlay(Request& request, double nowMs);
    // uncovers: the scene beneath stays on screen and takes input again once the overlay is gone.
    void closeOverlay(SceneEffect effect, double time, double nowMs, bool uncovers);
    void destroyScene(const std::shared_ptr<Scene>& scene);
    std::shared_ptr<Scene> build(const std::string& name, const Params& params);
    void stepEffect(double nowMs);
    void updateInputBlock();
    static void setAcceptsInput(Scene* scene, bool on);
    // After a request that changed nothing: the screens on screen take input again.
    void reopenInput();

    Stage& m_stage;
    std::function<double()> m_clock;
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::shared_ptr<Scene>> m_built;
    std::shared_ptr<Scene> m_current;
    std::shared_ptr<Scene> m_overlay;
    bool m_overlayModal = false;
    std::vector<Request> m_queue;
    std::optional<Effect> m_effect;
    bool m_processing = false;
};

Scenes& scenes();

} // namespace engine
