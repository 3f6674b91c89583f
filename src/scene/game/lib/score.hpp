#pragma once

#include "engine/color.hpp"
#include "engine/display.hpp"
#include "engine/timer.hpp"

#include <memory>
#include <string>

// Every field may be left out.
struct ScoreParams {
    std::string label;  // put before the number, with one space between
    float x = 0, y = 0; // position of the text
    std::string font = "systemBold.ttf";
    float size = 24;                                    // font size, content units
    engine::TextAlign align = engine::TextAlign::right; // within the text box
    engine::Color color{1, 1, 1, 1};
    float width = 256; // width of the text box
    int score = 0;     // number shown at the start
};

// An embossed text that counts its number up to a total: "<label> <num>". The caller inserts it.
class Score final : public engine::EmbossedText {
public:
    static std::shared_ptr<Score> create(const ScoreParams& params = {});

    // Raises the total by amount; the shown number steps toward it every 30 ms, each step
    // ceil((target - num) / 12), on one count-up timer however many calls come in.
    void add(int amount = 10);
    // Shows text in place of label and number; a running count-up writes its number over it at its
    // next step.
    void set(const std::string& text);
    // The total, even while the shown number is still counting up.
    int get() const { return m_target; }

    int num() const { return m_num; }
    int target() const { return m_target; }
    bool isCounting() const { return m_countUpTimer.active(); }

private:
    Score() = default;
    void countUp();
    std::string display() const;

    std::string m_label;
    int m_num = 0;
    int m_target = 0;
    engine::TimerHandle m_countUpTimer;
};
