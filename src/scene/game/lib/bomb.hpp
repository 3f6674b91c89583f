#pragma once

#include "engine/display.hpp"
#include "engine/timer.hpp"
#include "scene/game/lib/piece.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Bomb;

struct BombParams {
    std::optional<float> x, y;     // required: the centre, in the layer that receives the bomb
    float width = 64, height = 64; // the box the picture is fitted into, never enlarged
    std::string name = "bomb";
    int bombTimerInterval = 1000; // ms between fuse ticks
    int movementTimerInterval = 10;
    // Required: called with the bomb when a touch on it begins while the frenzy bonus runs; that touch
    // then goes on to the objects beneath.
    std::function<void(Bomb&)> frenzyCallback;
};

// A piece with a ten-tick fuse that a touch drags (Piece). Built with its fuse sound playing on channel 3 and
// the label "10"; startBombTimer lights the fuse, which counts the label down once every bombTimerInterval ms
// to "", and 100 ms after that the bomb explodes: a blast sprite on the stage, the explosion callback, the
// explosion sound, and the bomb removes itself. The caller inserts the bomb into its layer.
//
// Removing the bomb, by any path, cancels its movement timer, its fuse and a pending explosion and
// stops its fuse channel, so a removed bomb never explodes. Its methods stay safe to call afterwards.
class Bomb final : public engine::Group, public Piece {
public:
    static constexpr int fuseTicks = 10;
    static constexpr double explosionDelay = 100;  // ms from the empty label to the explosion
    static constexpr int fuseChannel = 3;          // reserved for fuse sounds, shared by all bombs
    static constexpr int explosionFrameSize = 118; // the blast shows at this size whatever the bomb's
    static constexpr double explosionTime = 500;   // ms for the blast's five frames, played once

    // Throws std::invalid_argument for a missing x or y or no frenzyCallback.
    static std::shared_ptr<Bomb> create(const BombParams& params);

    // Stores the callback (replacing an earlier one) and starts the fuse, or resumes it when it was
    // started before. Throws std::invalid_argument("No explosionCallback function listed") for an
    // empty callback. A removed bomb keeps the callback but lights nothing.
    void startBombTimer(std::function<void()> explosionCallback);
    // Hold and go on with the fuse (a pending explosion included), keeping the time left, and pause or
    // resume the fuse channel through the sound service. A finished fuse stays finished; the channel
    // is still passed on, and no channel (sound off) leaves every channel untouched.
    void pauseBombTimer();
    void resumeBombTimer();
    // The explosion, at once; at most once per bomb, and nothing on a removed bomb.
    void explode();

    const std::function<void()>& explosionCallback() const { return m_explosionCallback; }

    // Fuse ticks so far, 0 to 10.
    int fuseTickCount() const { return m_fuseTickCount; }
    // The channel the fuse sound got when the bomb was built; nothing when it did not play.
    std::optional<int> fuseSoundChannel() const { return m_fuseChannel; }
    const engine::TimerHandle& fuseTimer() const { return m_fuseTimer; }
    const std::shared_ptr<engine::Image>& picture() const { return m_picture; }
    const std::shared_ptr<engine::Text>& fuseLabel() const { return m_fuseLabel; }

private:
    Bomb() : Piece(PieceKind::bomb) {}
    void onFuseTick();
    void cleanUp();

    BombParams m_params;
    std::shared_ptr<engine::Image> m_picture;
    std::shared_ptr<engine::Text> m_fuseLabel;
    std::shared_ptr<engine::ImageSheet> m_explosionSheet;
    int m_fuseTickCount = 0;
    engine::TimerHandle m_fuseTimer;
    engine::TimerHandle m_explosionTimer;
    std::optional<int> m_fuseChannel;
    std::function<void()> m_explosionCallback;
    bool m_isExploding = false;
};
