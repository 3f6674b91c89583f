/*
 * Builds a draggable bomb and runs its fuse through two timers in turn: a repeating one that
 * counts the label down, then a single short one that sets off the explosion. Pausing, resuming
 * and cleaning up address both timers, so the callers need not know which stage the fuse has
 * reached. The explosion reports to its owner through a callback that may itself remove the bomb,
 * and the order of steps in explode allows for that.
 */
#include "scene/game/lib/bomb.hpp"

#include "config/game-config.hpp"
#include "engine/console.hpp"
#include "engine/physics.hpp"
#include "engine/weak-bind.hpp"
#include "scene/game/lib/collision.hpp"
#include "scene/sfx.hpp"

#include <stdexcept>
#include <utility>

namespace {
constexpr const char* bombImage = "scene/game/img/bomb.png";
constexpr const char* explosionSheetImage = "scene/game/img/Explosion-Sprite-Sheet.png";
constexpr int explosionFrameCount = 5;
constexpr float fuseLabelOffsetX = -8, fuseLabelOffsetY = 2;
constexpr float fuseLabelFontSize = 15;

// The sequence plays once instead of looping, so it reaches the "ended" phase on which explode
// removes the blast sprite.
engine::SpriteSequence explosionSequence() {
    return {.name = "explosion",
            .start = 1,
            .count = explosionFrameCount,
            .time = Bomb::explosionTime,
            .loopCount = 1};
}
} // namespace

std::shared_ptr<Bomb> Bomb::create(const BombParams& params) {
    // Both checks come before anything is built, so a refused call leaves no picture, body or
    // sound behind.
    if (!params.x || !params.y) throw std::invalid_argument("No bomb position (x, y) listed");
    if (!params.frenzyCallback) throw std::invalid_argument("No frenzyCallback function listed");

    std::shared_ptr<Bomb> bomb(new Bomb());
    bomb->m_params = params;
    bomb->setMovementTimerInterval(params.movementTimerInterval);

    bomb->setPosition(*params.x, *params.y);
    bomb->m_explosionSheet = engine::ImageSheet::create(explosionSheetImage, explosionFrameSize,
                                                        explosionFrameSize, explosionFrameCount);

    bomb->m_picture = engine::Image::create(bomb.get(), bombImage);
    bomb->setMyName(params.name);
    // Scaling has to precede addBody, which takes its size from the picture's width and height
    // times their scales: a picture 100 wide at scale 0.5 gets a body 50 wide.
    scaleToFit(*bomb->m_picture, params.width, params.height, false);

    // The body is the fitted picture alone: the label comes after it.
    engine::physics().addBody(*bomb, {.type = engine::BodyType::dynamicBody,
                                      .density = 1,
                                      .friction = 0.3f,
                                      .bounce = 0.1f,
                                      .categoryBits = collision::piece,
                                      .maskBits = collision::pieceMask,
                                      .width = bomb->m_picture->width() * bomb->m_picture->xScale(),
                                      .height = bomb->m_picture->height() * bomb->m_picture->yScale()});

    bomb->m_fuseLabel = engine::Text::create(bomb.get(), {.text = engine::formatNumber(fuseTicks),
                                                          .x = fuseLabelOffsetX,
                                                          .y = fuseLabelOffsetY,
                                                          .fontSize = fuseLabelFontSize});

    Bomb* raw = bomb.get(); // the drag belongs to the bomb and never outlives it
    bomb->attachDrag(*bomb, [raw] { raw->m_params.frenzyCallback(*raw); });
    bomb->attachMovementCleanup(*bomb);
    bomb->addCleanup(engine::weakBind(bomb, &Bomb::cleanUp));

    bomb->m_fuseChannel = sfx::playSound(sfx::soundTable().bombFuseSound, {.channel = fuseChannel});
    return bomb;
}

void Bomb::startBombTimer(std::function<void()> explosionCallback) {
    if (!explosionCallback) throw std::invalid_argument("No explosionCallback function listed");
    // The callback is stored before the timer is looked at, so a call that only resumes a running
    // fuse still replaces it.
    m_explosionCallback = std::move(explosionCallback);
    if (m_fuseTimer.valid()) {
        engine::timers().resume(m_fuseTimer);
        return;
    }
    if (isRemoved()) return;
    // The timer repeats fuseTicks times and then ends by itself; onFuseTick takes over from there
    // with the explosion timer.
    m_fuseTimer = engine::timers().performWithDelay(m_params.bombTimerInterval,
                                                    engine::weakBind(this, &Bomb::onFuseTick), fuseTicks);
}

// The label shows the ticks left: the first tick turns "10" into "9", the ninth shows "1", and the
// tenth empties it and starts the 100 ms wait.
void Bomb::onFuseTick() {
    ++m_fuseTickCount;
    if (m_fuseTickCount < fuseTicks) {
        m_fuseLabel->setText(engine::formatNumber(fuseTicks - m_fuseTickCount));
        return;
    }
    m_fuseLabel->setText("");
    m_explosionTimer =
        engine::timers().performWithDelay(explosionDelay, engine::weakBind(this, &Bomb::explode));
}

void Bomb::pauseBombTimer() {
    engine::timers().pause(m_fuseTimer);
    engine::timers().pause(m_explosionTimer);
    sfx::pauseSound(m_fuseChannel);
}

void Bomb::resumeBombTimer() {
    engine::timers().resume(m_fuseTimer);
    engine::timers().resume(m_explosionTimer);
    sfx::resumeSound(m_fuseChannel);
}

void Bomb::explode() {
    if (isRemoved() || m_isExploding) return; // the callback may call explode again
    m_isExploding = true;
    auto keepAlive = as<Bomb>(); // the callback may drop the last other owner

    engine::print("BOMB EXPLOSION!");

    // The blast belongs to the stage and not to the bomb, so it goes on playing after the bomb has
    // removed itself.
    auto blast = engine::Sprite::create(engine::stage(), m_explosionSheet, {explosionSequence()});
    // The listener is held by the sprite, so a shared pointer inside it would make the sprite own
    // itself and never be freed.
    std::weak_ptr<engine::Sprite> weakBlast = blast;
    blast->addSpriteListener([weakBlast](const engine::SpriteEvent& event) {
        if (event.phase != "ended") return;
        if (auto sprite = weakBlast.lock()) sprite->removeSelf();
    });

    // In the endless debug mode the explosion is shown but not reported, so it costs nothing.
    if (!gameConfig().debugSettings.endlessMode && m_explosionCallback) m_explosionCallback();

    sfx::playSound(sfx::soundTable().bombExplosionSound);
    cancelMovementTimer();

    // The bomb's position is relative to its layer while the blast stands on the stage, so the
    // bomb's origin is converted to content coordinates first.
    const engine::Point centre = localToContent(0, 0);
    blast->setPosition(centre.x, centre.y);
    blast->setSequence("explosion");
    blast->play();

    removeSelf();
}

// The explosion timer must be cancelled as well: in the 100 ms after the last tick it is the one
// still pending, and it would otherwise call explode later.
void Bomb::cleanUp() {
    engine::timers().cancel(m_fuseTimer);
    engine::timers().cancel(m_explosionTimer);
    sfx::stopSound(m_fuseChannel);
}
