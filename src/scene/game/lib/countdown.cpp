/*
 * Shows four pictures in turn at one point, driven by a repeating timer. show runs the first step
 * itself and leaves the other four to the timer, whose tick number is turned into the counter that
 * step switches on. step keeps no record of its own: it hides the picture that the counter before
 * it showed, so the counters have to come in falling order, one by one.
 */
#include "scene/game/lib/countdown.hpp"

#include "engine/timer.hpp"

#include <stdexcept>

namespace {

struct PictureSize {
    float width, height;
};
// Paired by index with pictureFiles, so both lists must keep the order 1, 2, 3, GO.
constexpr std::array<PictureSize, 4> pictureSizes = {{{80, 150}, {100, 150}, {100, 150}, {300, 150}}};

// Steps of one sequence, counted down: the first shows 3, the last hides GO.
constexpr int firstStep = 4;

} // namespace

std::shared_ptr<Countdown> Countdown::create(const CountdownParams& params) {
    std::shared_ptr<Countdown> countdown(new Countdown());
    countdown->m_delay = params.delay;
    std::array<std::shared_ptr<engine::Image>, 4> pictures;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i] = engine::Image::create(countdown.get(), pictureFiles[i], pictureSizes[i].width,
                                            pictureSizes[i].height);
        pictures[i]->setPosition(params.posX, params.posY);
        pictures[i]->setVisible(false);
    }
    countdown->m_one = pictures[0];
    countdown->m_two = pictures[1];
    countdown->m_three = pictures[2];
    countdown->m_go = pictures[3];
    return countdown;
}

void Countdown::show(std::function<void()> finishedCallback) {
    if (!finishedCallback) throw std::invalid_argument("No finishedCallback function listed");

    step(firstStep, finishedCallback);
    // The timer keeps the countdown alive until its last step: a sequence that has begun always ends
    // with its callback.
    auto self = std::static_pointer_cast<Countdown>(shared_from_this());
    engine::timers().performWithDelay(
        m_delay,
        [self, finishedCallback = std::move(finishedCallback)](const engine::TimerEvent& event) {
            // Ticks count from 1: with firstStep 4 they give the counters 3, 2, 1 and 0, as the
            // direct call has already used 4.
            self->step(firstStep - event.count, finishedCallback);
        },
        firstStep);
}

void Countdown::step(int counter, const std::function<void()>& finishedCallback) {
    switch (counter) {
    case 4:
        m_three->setVisible(true);
        break;
    case 3:
        m_three->setVisible(false);
        m_two->setVisible(true);
        break;
    case 2:
        m_two->setVisible(false);
        m_one->setVisible(true);
        break;
    case 1:
        m_one->setVisible(false);
        m_go->setVisible(true);
        break;
    default:
        // Counter 0 ends up here. GO is hidden before the callback runs, so the callback can start
        // the game at once.
        m_go->setVisible(false);
        finishedCallback();
        break;
    }
}
