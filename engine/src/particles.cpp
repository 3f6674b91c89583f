/*
 * Emits short-lived display objects that fly, fade and scale, as children of the emitter itself. A
 * system hook calls update on each frame, which ages and moves the particles, drops those whose
 * life is over, and then emits new ones if the timer is on. Particles can also be emitted by hand
 * with burst, whether or not the timer runs. The hook lasts from create until the emitter is
 * removed or destroyed, whichever comes first.
 */
#include "engine/particles.hpp"

#include "engine/runtime.hpp"
#include "engine/weak-bind.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// Frame times are sums of 1000/60; a particle due at a frame must not slip to the next by rounding.
constexpr double timeEpsilon = 1e-6;

// Stretches a fraction from 0 up to, but not including, 1 over the 32-bit range: 0.5 gives
// 2147483648.
std::uint32_t seedFromStandardGenerator() {
    return static_cast<std::uint32_t>(engine::random() * 4294967296.0);
}
} // namespace

// A given seed makes the colours, places and angles repeatable. The generator reads it from
// m_options, so that member must be declared before m_random.
Emitter::Emitter(EmitterOptions options)
    : m_options(std::move(options)),
      m_random(m_options.seed ? *m_options.seed : seedFromStandardGenerator()) {}

std::shared_ptr<Emitter> Emitter::create(Group* parent, EmitterOptions options) {
    std::shared_ptr<Emitter> emitter(new Emitter(std::move(options)));
    // Remembered so that detachHook can tell whether the hook still belongs to the runtime in use.
    emitter->m_runtime = &runtime();
    emitter->m_hook = runtime().addSystemHook(weakBind(emitter, &Emitter::update));
    if (parent) parent->insert(emitter);
    return emitter;
}

Emitter::~Emitter() {
    detachHook();
}

// The hook goes first, so that no later frame updates a removed emitter. Clearing m_emitting also
// ends the loop in update if the removal came from within a burst.
void Emitter::onRemoved() {
    detachHook();
    m_emitting = false;
    Group::onRemoved();
    m_particles.clear();
}

void Emitter::detachHook() {
    if (m_hook == 0) return;
    // The hook id means something only to the runtime that gave it, so a runtime that is gone or
    // replaced is left alone. Setting the id to 0 lets the destructor call this again after a
    // removal.
    if (Runtime::exists() && &Runtime::current() == m_runtime) m_runtime->removeSystemHook(m_hook);
    m_hook = 0;
}

void Emitter::burst() {
    burst(m_options.emitCount);
}

void Emitter::burst(int count) {
    if (isRemoved()) return;
    const double now = runtime().appTime();
    for (int i = 0; i < count; ++i)
        emitOne(now);
}

void Emitter::startEmitTimer() {
    if (isRemoved()) return;
    m_emitting = true;
    const double now = runtime().appTime();
    // With a delay, the first burst is left to update. Without one it comes right away, and the
    // timer counts on from now.
    if (m_options.emitStartDelay > 0) {
        m_nextEmitAt = now + m_options.emitStartDelay;
        return;
    }
    burst();
    m_nextEmitAt = now + m_options.emitInterval;
}

void Emitter::stopEmitTimer() {
    m_emitting = false;
}

// Velocity and gravity are applied once per call and not scaled by elapsed time, so they are in
// units per frame.
void Emitter::update(double nowMs) {
    const double life = m_options.fadeInTime + m_options.holdTime + m_options.fadeOutTime;
    const float kept = m_options.velocityKept;
    std::size_t alive = 0;
    // Closes the gaps in place: alive is the next free slot, and each survivor moves down to it.
    // If the second of four dies, the third and fourth move to slots 1 and 2 and the last slot is
    // cut off.
    for (std::size_t i = 0; i < m_particles.size(); ++i) {
        Particle& particle = m_particles[i];
        if (particle.object->isRemoved()) continue; // removed by someone else
        const double age = nowMs - particle.bornAt;
        if (age >= life - timeEpsilon) {
            // Taken out of the list first, because removing the object may remove the emitter too,
            // which clears the list that particle refers into.
            auto object = std::move(particle.object);
            object->removeSelf();
            if (isRemoved()) return; // its clean-up removed the emitter
            continue;
        }
        DisplayObject& object = *particle.object;
        object.setPosition(object.x() + particle.vx, object.y() + particle.vy);
        // The move above used the old velocity, so gravity shows from the next frame. With vy =
        // -4, half kept and gravity 1, the next move is -4 * 0.5 + 1 = -1.
        particle.vx *= kept;
        particle.vy = particle.vy * kept + m_options.gravity;
        applyLook(particle, age);
        if (alive != i) m_particles[alive] = std::move(particle);
        ++alive;
    }
    m_particles.erase(m_particles.begin() + static_cast<std::ptrdiff_t>(alive), m_particles.end());

    if (!m_emitting) return;
    // Without an interval there is one burst per frame; the loop below would not get past the
    // current time.
    if (m_options.emitInterval <= 0) {
        burst();
        return;
    }
    // Makes up for bursts missed in a long frame: with the next due at 100 and an interval of 10,
    // a frame at 125 emits for 100, 110 and 120.
    while (m_emitting && nowMs >= m_nextEmitAt - timeEpsilon) {
        burst();
        m_nextEmitAt += m_options.emitInterval;
    }
}

void Emitter::emitOne(double nowMs) {
    std::shared_ptr<DisplayObject> object;
    switch (m_options.kind) {
    case ParticleKind::image:
        object = Image::create(nullptr, m_options.imagePath);
        if (m_options.width > 0 && m_options.height > 0) object->setSize(m_options.width, m_options.height);
        break;
    case ParticleKind::rect:
        object = Rect::create(nullptr, 0, 0, m_options.width, m_options.height);
        break;
    case ParticleKind::custom:
        if (m_options.build) object = m_options.build();
        break;
    }
    // Nothing is emitted if there is no builder or it gives no usable object. No random number has
    // been drawn by then.
    if (!object || object->isRemoved()) return;

    const auto& colors = m_options.colors;
    if (!colors.empty())
        object->setFillColor(
            colors[static_cast<std::size_t>(m_random.randomInt(0, static_cast<int>(colors.size()) - 1))]);
    if (m_options.additive) object->setBlendMode(BlendMode::add);

    float x = m_options.x, y = m_options.y;
    // The area is centred on x and y: a width of 40 spreads particles from 20 left to 20 right of
    // x.
    if (m_options.areaWidth > 0) x += static_cast<float>((m_random.random() - 0.5) * m_options.areaWidth);
    if (m_options.areaHeight > 0) y += static_cast<float>((m_random.random() - 0.5) * m_options.areaHeight);
    object->setPosition(x, y);

    const int degrees = m_options.angleMin == m_options.angleMax
                            ? m_options.angleMin
                            : m_random.randomInt(m_options.angleMin, m_options.angleMax);
    const double radians = degrees * std::numbers::pi / 180.0;
    // Angles turn anticlockwise from the right while y grows downwards, so the sine is negated: 90
    // degrees gives vy = -speed, straight up.
    Particle particle{object, nowMs, static_cast<float>(m_options.speed * std::cos(radians)),
                      static_cast<float>(-m_options.speed * std::sin(radians))};
    insert(object);
    applyLook(particle, 0);
    m_particles.push_back(std::move(particle));
}

// Alpha climbs from startAlpha to 1, holds, then falls to 0 while the scale goes to endScale. With
// a fade-in of 100 and a startAlpha of 0.2, age 50 gives 0.2 + 0.8 * 0.5 = 0.6. A fade-in of 0
// skips the first branch, so nothing is divided by it.
void Emitter::applyLook(Particle& particle, double ageMs) const {
    const EmitterOptions& o = m_options;
    DisplayObject& object = *particle.object;
    const double fadeOutStart = o.fadeInTime + o.holdTime;
    float alpha = 1;
    float scale = o.startScale;
    if (ageMs < o.fadeInTime) {
        alpha = o.startAlpha + static_cast<float>((1.0 - o.startAlpha) * ageMs / o.fadeInTime);
    } else if (ageMs >= fadeOutStart) {
        // With no fade-out time the end look applies at once, which also avoids a division by
        // zero.
        const double done = o.fadeOutTime > 0 ? std::min(1.0, (ageMs - fadeOutStart) / o.fadeOutTime) : 1.0;
        alpha = static_cast<float>(1.0 - done);
        scale = o.startScale + static_cast<float>((o.endScale - o.startScale) * done);
    }
    object.setAlpha(alpha);
    object.setScale(scale, scale);
}

} // namespace engine
