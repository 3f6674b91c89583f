/*
 * Shows a labelled number that catches up with its total in shrinking steps: add raises the total
 * and starts a timer if none runs, and countUp moves the shown number until the two meet.
 */
#include "scene/game/lib/score.hpp"

#include "engine/console.hpp"
#include "engine/weak-bind.hpp"

#include <cmath>

namespace {
constexpr double countUpInterval = 30; // ms between two steps of the shown number
constexpr double countUpDivisor = 12;
} // namespace

std::shared_ptr<Score> Score::create(const ScoreParams& params) {
    std::shared_ptr<Score> score(new Score());
    score->m_label = params.label;
    score->m_num = params.score;
    score->m_target = params.score;
    // Filled in after the label and number, because display() reads both.
    score->m_params = {.text = score->display(),
                       .x = params.x,
                       .y = params.y,
                       .width = params.width,
                       .font = params.font,
                       .fontSize = params.size,
                       .align = params.align};
    score->setPosition(params.x, params.y);
    score->setFillColor(params.color);
    Score* raw = score.get(); // clean-up handlers belong to the object and never outlive it
    score->addCleanup([raw] { engine::timers().cancel(raw->m_countUpTimer); });
    return score;
}

void Score::add(int amount) {
    m_target += amount;
    // A running count-up reads m_target at each step, so it picks up the new total by itself.
    if (m_countUpTimer.active()) return;
    m_countUpTimer =
        engine::timers().performWithDelay(countUpInterval, engine::weakBind(this, &Score::countUp), 0);
}

void Score::set(const std::string& text) {
    setText(text);
}

void Score::countUp() {
    // Dividing by a double and rounding up gives at least 1 while anything is left, so counting up
    // cannot stall short of the total: 100 to go gives 9, then 91 gives 8, and 10 gives 1.
    m_num += static_cast<int>(std::ceil((m_target - m_num) / countUpDivisor));
    setText(display());
    if (m_num >= m_target) engine::timers().cancel(m_countUpTimer);
}

std::string Score::display() const {
    return engine::concat(m_label, " ", m_num);
}
