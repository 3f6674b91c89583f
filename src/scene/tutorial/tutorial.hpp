#pragma once

#include "config/level-config.hpp"
#include "engine/display.hpp"
#include "engine/scene.hpp"
#include "engine/timer.hpp"
#include "scene/navigation.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tutorial {

inline constexpr const char* sceneName = navigation::tutorialScene;
// Scene parameter: a TutorialRecord* to the level record's own tutorial record, so that setting its
// `shown` here reaches the level table. Absent (or null, or with no images) for the full tutorial.
inline constexpr const char* tutorialsToShowParam = "tutorialsToShow";

struct TutorialPage {
    std::string imagePath;
    float width = 0, height = 0; // content units
    std::string tutorialText;
    bool shown = false; // true for the one page on screen
    std::shared_ptr<engine::Image> image;
};

// The modal overlay that the play screen opens before its countdown: pages turned by a touch anywhere.
// Passing the last page stores `firstTimeUseTutorial` off (the full set of five) or sets the given
// record's `shown` (a level's pages), and closes in 400 ms; the close always removes the play screen
// beneath and goes to the loading screen, so the game starts on a new play screen.
class TutorialScene final : public engine::Scene, public std::enable_shared_from_this<TutorialScene> {
public:
    // Reads "tutorialsToShow" of the opening's parameters.
    void create(engine::SceneEvent& event) override;
    void show(engine::SceneEvent& event) override;
    void hide(engine::SceneEvent& event) override;

private:
    void onBackdropTouched();
    void turnTo(std::size_t position); // 0-based
    void close();
    void blink();
    bool isShown(std::size_t position) const;

    std::vector<TutorialPage> m_tutorialPages;
    std::vector<std::size_t> m_pagesToShow; // indices into m_tutorialPages, position order
    TutorialRecord* m_tutorialsToShow = nullptr;
    std::shared_ptr<engine::Text> m_pageText;
    std::shared_ptr<engine::Text> m_hint;
    engine::TimerHandle m_blinkTimer;
    bool m_hintVisible = true;
    bool m_closing = false; // the closing touch came; later touches do nothing
};

// Registers "scene/tutorial/tutorial".
void registerScene();

} // namespace tutorial
