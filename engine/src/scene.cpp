/*
 * Switches between full scenes and one overlay above them, by way of a queue. The public calls
 * only close the input of the screens concerned and add a request; update() carries requests out
 * in order, and holds them back while a fade is running. A scene is built on its first visit and
 * kept until removed, while an overlay is built for each showing and destroyed when closed.
 * Handlers get a "will" event before a change and a "did" event after it, which for a fade is some
 * frames later. The clock and the time given to update() must be the same one, as due times are
 * compared across them.
 */
#include "engine/scene.hpp"

#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"

#include <algorithm>

namespace engine {

Scenes::Scenes(Stage& stage, std::function<double()> clock) : m_stage(stage), m_clock(std::move(clock)) {}

Scenes::~Scenes() = default;

// A name registered again takes the new factory, but a scene already built under it stays in use
// until it is removed.
void Scenes::registerScene(const std::string& name, Factory factory) { m_factories[name] = std::move(factory); }

void Scenes::gotoScene(const std::string& name, SceneOptions options) {
    // A negative delay counts as none. Asked for at 1000 ms with a delay of 500, the change is
    // made by the first update at 1500 ms or later; requests queued behind it wait as well.
    const double due = m_clock() + std::max(0.0, options.delay);
    ask({Request::go, name, options.effect, options.time, false, std::move(options.params), due});
}

void Scenes::showOverlay(const std::string& name, OverlayOptions options) {
    ask({Request::show, name, options.effect, options.time, options.isModal, std::move(options.params), 0});
}

void Scenes::hideOverlay(SceneEffect effect, double time) {
    ask({Request::hide, {}, effect, time, false, {}, 0});
}

void Scenes::removeScene(const std::string& name) {
    ask({Request::remove, name, {}, 0, false, {}, 0});
}

// Input closes at once, not when the request is carried out, so further taps don't reach a screen
// that is about to go.
void Scenes::ask(Request request) {
    closeInputFor(request);
    m_queue.push_back(std::move(request));
}

void Scenes::closeInputFor(const Request& request) {
    switch (request.kind) {
    case Request::go:
        setAcceptsInput(m_overlay.get(), false);
        // Going to the scene already shown leaves its input open.
        if (m_current && m_current->name() != request.name) setAcceptsInput(m_current.get(), false);
        break;
    case Request::show:
        setAcceptsInput(m_overlay.get(), false);
        // Beneath an overlay that is not modal, the scene stays usable.
        if (request.isModal) setAcceptsInput(m_current.get(), false);
        break;
    case Request::hide:
        setAcceptsInput(m_overlay.get(), false);
        break;
    case Request::remove:
        setAcceptsInput(scene(request.name), false);
        break;
    }
}

// Takes null, so callers can pass the current scene or overlay without checking that there is one.
void Scenes::setAcceptsInput(Scene* scene, bool on) {
    if (scene && scene->m_view) scene->m_view->setAcceptsInput(on);
}

// For requests that come to nothing: ask() has closed the input already, and without this the
// screen would stay dead.
void Scenes::reopenInput() {
    setAcceptsInput(m_current.get(), true);
    setAcceptsInput(m_overlay.get(), true);
}

// The overlay is not among the built scenes, so it is looked at first and wins over a built scene
// of the same name.
Scene* Scenes::scene(const std::string& name) const {
    if (m_overlay && m_overlay->name() == name) return m_overlay.get();
    auto it = m_built.find(name);
    return it == m_built.end() ? nullptr : it->second.get();
}

// Gives null for an unknown name, with an error printed, or when the factory makes nothing. The
// view is on the stage before create() runs, so the handler can fill it. Keeping the scene is up
// to the caller.
std::shared_ptr<Scene> Scenes::build(const std::string& name, const Params& params) {
    auto factory = m_factories.find(name);
    if (factory == m_factories.end()) {
        print("ERROR: scene \"", name, "\" does not exist; staying on \"",
              m_overlay ? m_overlay->name() : currentName(), "\"");
        return nullptr;
    }
    auto scene = factory->second();
    if (!scene) return nullptr;
    scene->m_name = name;
    scene->m_view = Group::create(m_stage.sceneLayer().get());
    SceneEvent event{ScenePhase::will, params, nullptr};
    scene->create(event);
    return scene;
}

// The destroy handler runs while the view is still on the stage.
void Scenes::destroyScene(const std::shared_ptr<Scene>& scene) {
    if (!scene) return;
    SceneEvent event{ScenePhase::did, {}, nullptr};
    scene->destroy(event);
    if (scene->m_view) scene->m_view->removeSelf();
}

void Scenes::updateInputBlock() {
    // input() throws when there is no Runtime.
    if (!Runtime::exists()) return;
    input().setBlocked(m_effect.has_value());
    if (m_overlay && m_overlayModal) input().setModalRoot(m_overlay->viewShared());
    else input().clearModalRoot();
}

// `uncovers` says whether the scene beneath gets its input back: not when go() is about to leave
// it, nor when a modal overlay takes this one's place. With a fade, the overlay stays m_overlay
// until `finish` has run.
void Scenes::closeOverlay(SceneEffect effect, double time, double nowMs, bool uncovers) {
    if (!m_overlay) return;
    auto overlay = m_overlay;
    Scene* beneath = m_current.get();
    SceneEvent will{ScenePhase::will, {}, beneath};
    overlay->hide(will);
    auto finish = [this, overlay, beneath, uncovers] {
        SceneEvent did{ScenePhase::did, {}, beneath};
        overlay->hide(did);
        if (m_overlay == overlay) m_overlay.reset();
        destroyScene(overlay);
        if (uncovers && beneath == m_current.get()) setAcceptsInput(beneath, true);
        updateInputBlock();
    };
    if (effect == SceneEffect::none || time <= 0) {
        finish();
        return;
    }
    m_effect = Effect{nowMs, time, effect, overlay, nullptr, true, true, finish};
    updateInputBlock();
}

void Scenes::openOverlay(Request& request, double nowMs) {
    // Checked before anything is closed, so a wrong name leaves the screen as it was.
    if (!m_factories.count(request.name)) {
        build(request.name, request.params); // reports the unknown name
        reopenInput();
        return;
    }
    // A modal overlay had closed the scene's input; one that is not modal opens it again by
    // replacing it.
    if (m_overlay) closeOverlay(SceneEffect::none, 0, nowMs, !request.isModal);
    auto overlay = build(request.name, request.params);
    if (!overlay) {
        reopenInput();
        return;
    }
    overlay->m_view->toFront();
    m_overlay = overlay;
    m_overlayModal = request.isModal;
    SceneEvent will{ScenePhase::will, request.params, m_current.get()};
    overlay->show(will);
    // Copies the parameters, because the request is gone by the time a fade ends.
    auto finish = [overlay, params = request.params, this] {
        overlay->m_view->setAlpha(1);
        SceneEvent did{ScenePhase::did, params, m_current.get()};
        overlay->show(did);
    };
    if (request.effect == SceneEffect::none || request.time <= 0) {
        updateInputBlock();
        finish();
        return;
    }
    // The first step of the fade comes with a later update; until then the overlay must not show
    // at full strength.
    overlay->m_view->setAlpha(0);
    m_effect = Effect{nowMs, request.time, request.effect, nullptr, overlay, true, false, finish};
    updateInputBlock();
}

void Scenes::go(Request& request, double nowMs) {
    if (!m_factories.count(request.name) && !m_built.count(request.name)) {
        build(request.name, request.params); // reports the unknown name
        reopenInput();
        return;
    }
    if (m_overlay) closeOverlay(SceneEffect::none, 0, nowMs, false);

    std::shared_ptr<Scene> arriving;
    if (auto it = m_built.find(request.name); it != m_built.end()) arriving = it->second;
    else {
        arriving = build(request.name, request.params);
        if (!arriving) {
            reopenInput();
            return;
        }
        m_built[request.name] = arriving;
    }
    auto leaving = m_current;
    // Going to the current scene hides nothing, but its show events run again with the new
    // parameters.
    if (leaving == arriving) leaving.reset();
    if (leaving) {
        SceneEvent will{ScenePhase::will, {}, nullptr};
        leaving->hide(will);
    }
    arriving->m_view->setVisible(true);
    arriving->m_view->setAcceptsInput(true);
    arriving->m_view->toFront();
    m_current = arriving;
    SceneEvent will{ScenePhase::will, request.params, nullptr};
    arriving->show(will);

    auto finish = [leaving, arriving, params = request.params] {
        if (leaving) {
            leaving->m_view->setVisible(false);
            // The fade took it down to 0; from here on visibility hides it.
            leaving->m_view->setAlpha(1);
            SceneEvent did{ScenePhase::did, {}, nullptr};
            leaving->hide(did);
        }
        arriving->m_view->setAlpha(1);
        SceneEvent did{ScenePhase::did, params, nullptr};
        arriving->show(did);
    };
    if (request.effect == SceneEffect::none || request.time <= 0) {
        finish();
        updateInputBlock();
        return;
    }
    arriving->m_view->setAlpha(0);
    m_effect = Effect{nowMs, request.time, request.effect, leaving, arriving, false, false, finish};
    updateInputBlock();
}

void Scenes::carryOut(Request& request, double nowMs) {
    switch (request.kind) {
    case Request::go: go(request, nowMs); break;
    case Request::show: openOverlay(request, nowMs); break;
    case Request::hide:
        closeOverlay(request.effect, request.time, nowMs, true);
        break;
    // Removal sends only the destroy event, no hide. The scene is taken out of the members first,
    // so a handler that looks it up no longer finds it. Removing the current scene leaves none
    // shown until the next go().
    case Request::remove: {
        if (m_overlay && m_overlay->name() == request.name) {
            auto overlay = m_overlay;
            m_overlay.reset();
            destroyScene(overlay);
            setAcceptsInput(m_current.get(), true);
            updateInputBlock();
            break;
        }
        auto it = m_built.find(request.name);
        if (it == m_built.end()) break;
        auto scene = it->second;
        m_built.erase(it);
        if (m_current == scene) m_current.reset();
        destroyScene(scene);
        break;
    }
    }
}

void Scenes::stepEffect(double nowMs) {
    auto& e = *m_effect;
    const double t = e.time <= 0 ? 1.0 : std::clamp((nowMs - e.start) / e.time, 0.0, 1.0);
    auto setAlpha = [](const std::shared_ptr<Scene>& s, double a) {
        if (s && s->m_view) s->m_view->setAlpha(static_cast<float>(a));
    };
    if (e.overlay) {
        setAlpha(e.closing ? e.leaving : e.arriving, e.closing ? 1 - t : t);
    } else if (e.kind == SceneEffect::crossFade) {
        setAlpha(e.leaving, 1 - t);
        setAlpha(e.arriving, t);
    } else { // fade: out, then in
        setAlpha(e.leaving, t < 0.5 ? 1 - 2 * t : 0);
        setAlpha(e.arriving, t < 0.5 ? 0 : 2 * t - 1);
    }
    if (t < 1) return;
    // Moved out first, since the reset destroys what `e` refers to. `finish` must find m_effect
    // empty, or updateInputBlock() would leave input blocked.
    auto finish = std::move(e.finish);
    m_effect.reset();
    updateInputBlock();
    if (finish) finish();
}

void Scenes::update(double nowMs) {
    // A handler that calls update() itself gets nothing done, so requests don't run inside one
    // another.
    if (m_processing) return;
    m_processing = true;
    if (m_effect) stepEffect(nowMs);
    // Requests made by handlers join the queue and run here too, one after the other.
    int guard = 0;
    // The limit of 64 keeps two scenes that send each other back and forth from hanging the frame;
    // the rest waits for the next update.
    while (!m_effect && !m_queue.empty() && m_queue.front().due <= nowMs && guard++ < 64) {
        Request request = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
        carryOut(request, nowMs);
    }
    // What was carried out may have given input back to a screen that a waiting request takes away.
    for (const Request& waiting : m_queue)
        closeInputFor(waiting);
    m_processing = false;
}

// Drops waiting requests and a running fade without its `finish`. The scenes move into locals
// before their handlers run, so that lookups from there find none.
void Scenes::destroyAll() {
    m_queue.clear();
    m_effect.reset();
    if (m_overlay) {
        auto overlay = m_overlay;
        m_overlay.reset();
        destroyScene(overlay);
    }
    auto built = std::move(m_built);
    m_built.clear();
    m_current.reset();
    for (auto& [name, scene] : built) destroyScene(scene);
}

} // namespace engine
