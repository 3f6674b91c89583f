#pragma once

#include "engine/display.hpp"

#include <memory>
#include <vector>

// Every field may be left out.
struct LifesBarParams {
    float x = 0, y = 0;            // position of the bar's group
    int max = 3;                   // lives, and icons
    float spacing = 20;            // icon i (from 1) is centred at x = (i - 1) * (its width / 2 + spacing)
    float width = 32, height = 32; // full size of an icon; the first two are shown at 0.7 and 0.8 of it
};

// A row of cross icons, one per life; the lost ones (leftmost first) are tinted red. The caller
// inserts the bar.
class LifesBar final : public engine::Group {
public:
    static std::shared_ptr<LifesBar> create(const LifesBarParams& params = {});

    // Takes lives away (held within 0 and max) and draws every icon anew: each lost one red, with an
    // impact and one "Lost life" line.
    void removeLife(int lives = 1);
    // removeLife with the negated number, so the lives still lost are shown and printed again.
    void addLife(int lives = 1);
    bool hasLifes() const { return m_count > 0; }
    bool hasAllLifes() const { return m_count == m_max; }

    int count() const { return m_count; }
    int max() const { return m_max; }
    const std::vector<std::shared_ptr<engine::Rect>>& lifeIcons() const { return m_lifeIcons; }

private:
    LifesBar() = default;
    void drawIcons();

    LifesBarParams m_params;
    int m_max = 3;
    int m_count = 3;
    std::vector<std::shared_ptr<engine::Rect>> m_lifeIcons;
};
