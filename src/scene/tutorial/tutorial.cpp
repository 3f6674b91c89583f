/*
 * Runs the tutorial overlay as a small state machine whose state is the `shown` flag of its pages.
 * create() builds the pages, the list of positions to go through and the display objects; a touch
 * then reaches onBackdropTouched(), which turns to the next position or records the end and
 * closes. Hiding stops the blink timer and starts the game. A position is a place in
 * m_pagesToShow, an index is a place in m_tutorialPages, and isShown() and turnTo() convert the
 * first into the second.
 */
#include "scene/tutorial/tutorial.hpp"

#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/layers.hpp"
#include "engine/pretty-print.hpp"
#include "engine/record.hpp"
#include "engine/transition.hpp"
#include "engine/weak-bind.hpp"
#include "scene/analytics.hpp"
#include "scene/navigation.hpp"
#include "scene/screen-parts.hpp"
#include "scene/storage-manager.hpp"
#include "scene/translations.hpp"

#include <algorithm>
#include <iterator>

namespace tutorial {

namespace {

// `textKey` is a translation key, not a text: create() resolves it, so the language is the one in
// force when the scene is built.
struct PageDefinition {
    const char* imagePath;
    float width, height;
    const char* textKey;
};

// Page k of the full set is entry k-1.
constexpr PageDefinition pageDefinitions[] = {
    {"scene/tutorial/img/tutorial_item_drag.png", 200, 200, "Tutorial Text Drag"},
    {"scene/tutorial/img/tutorial_scanned_items.png", 200, 200, "Tutorial Text Scan"},
    {"scene/tutorial/img/tutorial_rescan.png", 200, 200, "Tutorial Text Rescan"},
    {"scene/tutorial/img/tutorial_barcode.png", 450, 200, "Tutorial Text Barcode"},
    {"scene/tutorial/img/tutorial_bomb_throw.png", 200, 200, "Tutorial Text Bomb"},
};
constexpr std::size_t fullSetSize = std::size(pageDefinitions);
// Comes to 200 with the table above. A taller picture added there is taken into account when
// create() works out the room for the page text.
constexpr float tallestPage =
    std::max_element(std::begin(pageDefinitions), std::end(pageDefinitions),
                     [](const auto& a, const auto& b) { return a.height < b.height; }) -> height;

constexpr float backdropAlpha = 0.9f;
constexpr float barHeight = 60;
constexpr float pageTextOffsetY = 70; // above the bottom edge
constexpr float pageTextMargin = 50;  // the text box is this much narrower than the visible area
constexpr float pageTextFontSize = 18;
constexpr float pictureTopMargin = 10;
constexpr float hintOffsetY = 15;
constexpr float hintFontSize = 15;

// Longer than blinkFadeTime, so one fade of the hint has ended before the next begins.
constexpr double blinkInterval = 1000; // ms
constexpr double blinkFadeTime = 900;
constexpr double closeFadeTime = 400;

engine::Record describe(const TutorialRecord& record) {
    return engine::Record{{"images", record.images}, {"shown", record.shown}};
}

} // namespace

void TutorialScene::create(engine::SceneEvent& event) {
    engine::LayerGroups layers(view(), {{"background", {}}, {"overlay", {}}, {"image", {}}, {"text", {}}});

    // Pages are built for the whole table, even those not to be shown, so that an index means the
    // same entry in both arrays.
    for (const PageDefinition& page : pageDefinitions)
        m_tutorialPages.push_back(
            {page.imagePath, page.width, page.height, translations::get(page.textKey), false, nullptr});

    // The pointer is kept, not a copy of the record, so the record must outlive the scene: the
    // last touch writes to it.
    if (auto given = event.params.get<TutorialRecord*>(tutorialsToShowParam)) m_tutorialsToShow = *given;
    if (m_tutorialsToShow && !m_tutorialsToShow->images.empty()) {
        engine::print("Tutorial params: ", engine::prettyPrint(describe(*m_tutorialsToShow)));
        // Page numbers outside 1..5 are passed over.
        for (int number : m_tutorialsToShow->images)
            if (number >= 1 && static_cast<std::size_t>(number) <= fullSetSize)
                m_pagesToShow.push_back(static_cast<std::size_t>(number - 1));
    }
    // No list, an empty one or one of unknown pages only: the full set.
    if (m_pagesToShow.empty())
        for (std::size_t i = 0; i < fullSetSize; ++i)
            m_pagesToShow.push_back(i);
    // The list cannot be empty here, so front() is valid. Images {2, 9, 4} give the indices {1,
    // 3}, and page 2 comes first.
    m_tutorialPages[m_pagesToShow.front()].shown = true;

    const engine::VisibleArea area = engine::display().visibleArea();

    auto backdrop = screen::veil(layers.group("background"), backdropAlpha);
    // The listener holds the scene weakly, so the backdrop does not keep alive the scene it
    // belongs to.
    std::weak_ptr<TutorialScene> self = weak_from_this();
    backdrop->addTouchListener([self](engine::TouchEvent& touch) {
        if (touch.phase == engine::TouchPhase::began)
            if (auto scene = self.lock()) scene->onBackdropTouched();
        // The answer is true in every phase, but only `began` acts, so one press turns one page at
        // most.
        return true;
    });

    auto bar =
        engine::Rect::create(layers.group("overlay"), area.centerX(), area.bottom, area.width(), barHeight);
    bar->setFillColor({0, 0, 0, 1});
    bar->setMyName("bar");

    // The page text, centred on its line, stays clear of the bar beneath and the tallest page above.
    const float pictureBottom = area.top + pictureTopMargin + tallestPage;
    const float pageTextY = area.bottom - pageTextOffsetY;
    // The text grows both ways from its centre, so its room is twice the distance to the nearer
    // neighbour. The bar is centred on the bottom edge and reaches 30 above it, which leaves 70 -
    // 30 = 40 and so at most 80. In an area 480 high the picture side has 410 - 210 = 200, and the
    // bar decides.
    const float pageTextRoom = 2 * std::min(pageTextOffsetY - barHeight / 2, pageTextY - pictureBottom);
    m_pageText = engine::Text::create(layers.group("text"),
                                      {.text = m_tutorialPages[m_pagesToShow.front()].tutorialText,
                                       .x = area.centerX(),
                                       .y = pageTextY,
                                       .width = area.width() - pageTextMargin,
                                       .fontSize = pageTextFontSize,
                                       .align = engine::TextAlign::center,
                                       .maxHeight = pageTextRoom});
    m_pageText->setMyName("pageText");

    for (std::size_t index : m_pagesToShow) {
        TutorialPage& page = m_tutorialPages[index];
        if (page.image) continue; // a page listed twice has one picture
        page.image = engine::Image::create(layers.group("image"), page.imagePath, page.width, page.height);
        // Adding half of the page's own height lines up the top edges of all pictures: one 200
        // high has its centre at 110 below the top.
        page.image->setPosition(area.centerX(), area.top + page.height / 2 + pictureTopMargin);
        page.image->setVisible(page.shown);
        page.image->setMyName("page" + std::to_string(index + 1));
    }

    m_hint = engine::Text::create(layers.group("text"), {.text = translations::get("Tap"),
                                                         .x = area.centerX(),
                                                         .y = area.bottom - hintOffsetY,
                                                         .fontSize = hintFontSize,
                                                         .align = engine::TextAlign::center,
                                                         .maxWidth = area.width() - pageTextMargin,
                                                         .maxHeight = barHeight / 2});
    m_hint->setFillColor({1, 1, 1, 1});
    m_hint->setMyName("hint");

    // The handle is kept for hide(), which cancels the timer.
    m_blinkTimer =
        engine::timers().performWithDelay(blinkInterval, engine::weakBind(this, &TutorialScene::blink), 0);
}

void TutorialScene::show(engine::SceneEvent& event) {
    if (event.phase == engine::ScenePhase::did) analytics::logScreenName("Tutorial");
}

void TutorialScene::hide(engine::SceneEvent& event) {
    // Acting in one phase only keeps a single hide from starting the game more than once.
    if (event.phase != engine::ScenePhase::will) return;
    engine::timers().cancel(m_blinkTimer);
    if (event.parent) navigation::startGameThroughLoading({.removeGameFirst = true});
}

// Positions past the end of the list give false, so onBackdropTouched() can ask for the fifth
// position of a two-page list.
bool TutorialScene::isShown(std::size_t position) const {
    return position < m_pagesToShow.size() && m_tutorialPages[m_pagesToShow[position]].shown;
}

// With the pages {2, 4}, the first touch finds position 0 shown and turns to 1. At the second,
// position 1 has no successor and position 4 does not exist, so control falls through to the end,
// where the level's record is marked. The full set ends at position 4 instead and stores the
// setting.
void TutorialScene::onBackdropTouched() {
    // The backdrop can still be touched during the 400 ms closing fade; without this check such a
    // touch would ask for the hide again.
    if (m_closing) return;
    // From one of the first four positions on to the next one, when there is one.
    for (std::size_t position = 0; position + 1 < fullSetSize; ++position)
        if (isShown(position) && position + 1 < m_pagesToShow.size()) {
            turnTo(position + 1);
            return;
        }
    if (isShown(fullSetSize - 1)) {
        m_pageText->setText("");
        storage::saveFirstTimeUseTutorial(false);
        close();
        return;
    }
    // The last position of a list shorter than the full set.
    if (m_tutorialsToShow) m_tutorialsToShow->shown = true;
    m_pageText->setText("");
    close();
}

// All flags are cleared before one is set, which keeps a single page shown. Pages that are not in
// the list have no image, hence the null check below.
void TutorialScene::turnTo(std::size_t position) {
    for (TutorialPage& page : m_tutorialPages)
        page.shown = false;
    TutorialPage& page = m_tutorialPages[m_pagesToShow[position]];
    page.shown = true;
    m_pageText->setText(page.tutorialText);
    for (const TutorialPage& each : m_tutorialPages)
        if (each.image) each.image->setVisible(each.shown);
}

void TutorialScene::close() {
    m_closing = true;
    engine::scenes().hideOverlay(engine::SceneEffect::fade, closeFadeTime);
}

// m_hintVisible holds the end state of the latest fade, not the current alpha. The first call
// fades the hint out, the second brings it back, so a full blink takes two intervals.
void TutorialScene::blink() {
    if (m_hintVisible)
        engine::transitions().to(m_hint, {.alpha = 0.0f, .time = blinkFadeTime});
    else
        engine::transitions().to(m_hint, {.alpha = 1.0f, .time = blinkFadeTime});
    m_hintVisible = !m_hintVisible;
}

// The scene has to be made by make_shared, because create() relies on weak_from_this().
void registerScene() {
    engine::scenes().registerScene(sceneName, [] { return std::make_shared<TutorialScene>(); });
}

} // namespace tutorial
