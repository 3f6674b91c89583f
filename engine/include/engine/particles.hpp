#pragma once

#include "engine/color.hpp"
#include "engine/display.hpp"
#include "engine/utility-kit.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Runtime;

enum class ParticleKind { image, rect, custom };

// Everything an emitter needs, fixed when it is made. Positions are in the emitter's own coordinates,
// times in virtual ms, speeds in content units per frame.
struct EmitterOptions {
    ParticleKind kind = ParticleKind::rect;
    // kind image: a picture of the resource folder (or an absolute path), shown at width x height;
    // a size of 0 takes the picture's natural size.
    std::string imagePath;
    // kind image and rect: the particle's size in content units.
    float width = 10, height = 10;
    // kind custom: called once for each particle; the emitter inserts what it returns into itself and
    // owns it from then on. Returning nothing skips that particle.
    std::function<std::shared_ptr<DisplayObject>()> build;
    // Each particle takes one at random: the fill of a rectangle, the tint of a picture or a built object.
    // Empty: rectangles are white, pictures and built objects keep their own colour.
    std::vector<Color> colors;
    bool additive = false;

    // Emission area: a random point of the areaWidth x areaHeight rectangle centred on (x, y); the point
    // (x, y) when both are 0.
    float x = 0, y = 0;
    float areaWidth = 0, areaHeight = 0;

    // Direction in whole degrees, 0 to the right and 90 up, drawn per particle from angleMin to angleMax
    // (both included); a fixed direction when they are equal. Each frame a particle first moves by its
    // velocity, then the velocity is scaled by velocityKept and gravity is added to its downward part.
    int angleMin = 0, angleMax = 0;
    float speed = 0;        // units per frame at birth
    float velocityKept = 1; // share of the velocity a particle keeps each frame (0.97: loses 3 %)
    float gravity = 0;      // units per frame added to the downward speed each frame; negative rises

    // A particle's life is fadeInTime + holdTime + fadeOutTime ms, after which it is removed. Alpha goes
    // from startAlpha to 1 during the fade-in, stays 1, and goes to 0 during the fade-out.
    double fadeInTime = 100;
    double holdTime = 100;
    double fadeOutTime = 100;
    float startAlpha = 0;
    // Scale stays startScale until the fade-out begins and reaches endScale at the end of it.
    float startScale = 1, endScale = 1;

    // Particles made by burst() and by each timed emission.
    int emitCount = 1;
    // Timed emission: the first emission comes emitStartDelay ms after startEmitTimer (0: at once), then
    // one every emitInterval ms (0: every frame) until stopEmitTimer.
    double emitInterval = 100;
    double emitStartDelay = 0;

    // The emitter's own generator; without a seed it is seeded by one draw of the engine's standard
    // generator when the emitter is made.
    std::optional<std::uint32_t> seed;
};

// A group of particles that move, fade and scale on the virtual clock. The emitter is a display group:
// put it where its particles belong; removing it removes its particles and stops it.
class Emitter : public Group {
public:
    // parent may be null; the caller then inserts the emitter itself.
    static std::shared_ptr<Emitter> create(Group* parent, EmitterOptions options);
    ~Emitter() override;

    // Emits emitCount particles at once, or the given number.
    void burst();
    void burst(int count);

    // Restarting a running timer starts it afresh. Particles already out live on after a stop.
    void startEmitTimer();
    void stopEmitTimer();
    bool isEmitting() const { return m_emitting; }

    // Particles alive now.
    std::size_t particleCount() const { return m_particles.size(); }
    const EmitterOptions& options() const { return m_options; }

protected:
    explicit Emitter(EmitterOptions options);
    void onRemoved() override;

private:
    struct Particle {
        std::shared_ptr<DisplayObject> object;
        double bornAt; // virtual ms
        float vx, vy;  // units per frame
    };

    void update(double nowMs);
    void emitOne(double nowMs);
    void applyLook(Particle& particle, double ageMs) const;
    void detachHook();

    EmitterOptions m_options;
    MersenneTwister m_random;
    Runtime* m_runtime = nullptr; // the runtime that holds the frame hook
    std::vector<Particle> m_particles;
    int m_hook = 0;
    bool m_emitting = false;
    double m_nextEmitAt = 0;
};

} // namespace engine
