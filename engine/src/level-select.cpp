/*
 * Shows a paged grid of level tiles with locks and stars, and keeps the player's progress in a
 * stored record. The working copy is m_progress: loading fills it from the record, the setters
 * change it and save it, and publish copies it to the lists from which the tiles are built.
 * drawGrid reloads it and builds the view, after which taps, swipes and the arrows drive
 * everything. Page changes all end in slideTo, and a tap on an open tile saves the page if wanted
 * and asks for the play scene. The flags m_sliding and m_leaving hold back input that would
 * disturb either.
 */
#include "engine/level-select.hpp"

#include "engine/file.hpp"
#include "engine/input.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/transition.hpp"
#include "engine/weak-bind.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr float missingStarAlpha = 0.3f;
constexpr float tapGrowScale = 1.2f;
constexpr double tapGrowTime = 50;
constexpr float numberWidthShare = 0.8f; // of a tile, for its level number

// An index past the end counts as an offset of 0, so the list may be shorter than the number of
// stars. The index must not be negative.
float entry(const std::vector<float>& values, int index) {
    return index < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(index)] : 0.0f;
}

} // namespace

// The object has to live in a shared_ptr: the listeners and tweens reach it through
// weak_from_this, which gives an empty pointer otherwise.
std::shared_ptr<LevelSelect> LevelSelect::create(LevelSelectRecord record, LevelSelectServices services) {
    return std::shared_ptr<LevelSelect>(new LevelSelect(std::move(record), std::move(services)));
}

LevelSelect::LevelSelect(LevelSelectRecord record, LevelSelectServices services)
    : LevelSelectRecord(std::move(record)), m_services(std::move(services)) {
    updateNumPages();
}

void LevelSelect::updateNumPages() {
    const int perPage = std::max(1, numCols * numRows);
    // Rounds up: 25 levels at 12 a page give (25 + 11) / 12 = 3 pages. No levels at all still
    // makes one page.
    numPages = std::max(1, (totalLevels + perPage - 1) / perPage);
}

LevelSelect::Progress LevelSelect::firstRun() const {
    Progress progress;
    const auto count = static_cast<std::size_t>(std::max(0, totalLevels));
    progress.locked.resize(count);
    progress.stars.assign(count, 0);
    // Index i is level i + 1. With numUnlocked at 2, index 1 (level 2) starts open and index 2
    // (level 3) starts locked.
    for (std::size_t i = 0; i < count; ++i)
        progress.locked[i] = static_cast<int>(i) + 1 > numUnlocked;
    return progress;
}

// Starts from the first-run values and lays over them each stored value that passes its check, so
// one bad value costs only itself. With no record the first-run values are returned as they are.
LevelSelect::Progress LevelSelect::readProgress() const {
    Progress progress = firstRun();
    const auto record = store().read(dataFile);
    if (!record) return progress;
    // A value that is wrong keeps its first-run value, and the file is named with the first of them.
    std::string firstProblem;
    int problems = 0;
    // Counts the problems but keeps the text of the first alone, for the single report at the end.
    auto wrong = [&](std::string problem) {
        if (problems++ == 0) firstProblem = std::move(problem);
    };
    // Null means the key is absent, which is not a problem: the first-run value simply stays.
    auto member = [](const Record& from, const char* key) -> const Record* {
        const auto it = from.find(key);
        return it == from.end() ? nullptr : &*it;
    };
    if (const Record* soundOn = member(*record, "soundOn")) {
        if (soundOn->is_boolean())
            progress.soundOn = soundOn->get<bool>();
        else
            wrong(wrongMember("soundOn", *soundOn, "true or false"));
    }
    if (const Record* page = member(*record, "page")) {
        if (const auto number = wholeNumber(*page, 1, numPages))
            progress.page = static_cast<int>(*number);
        else
            wrong(wrongMember("page", *page, "a whole number from 1 to " + std::to_string(numPages)));
    }
    if (const Record* levels = member(*record, "levels"); levels && !levels->is_array()) {
        wrong(wrongMember("levels", *levels, "a list"));
    } else if (levels) {
        // Reads the levels that both sides have. A longer stored list is cut off, and after a
        // shorter one the remaining levels keep their first-run values.
        const std::size_t count = std::min(levels->size(), progress.locked.size());
        for (std::size_t i = 0; i < count; ++i) {
            const Record& level = (*levels)[i];
            const std::string place = "for level " + std::to_string(i + 1);
            if (!level.is_object()) {
                wrong(wrongMember("", level, "an object", place));
                continue;
            }
            // A level within numUnlocked stays open whatever the record says, so raising
            // numUnlocked also opens levels for players who already have a record. A value of the
            // wrong type is reported for those levels too.
            if (const Record* locked = member(level, "locked"); locked && !locked->is_boolean())
                wrong(wrongMember("locked", *locked, "true or false", place));
            else if (locked && static_cast<int>(i) + 1 > numUnlocked)
                progress.locked[i] = locked->get<bool>();
            if (const Record* stars = member(level, "stars")) {
                if (const auto number = wholeNumber(*stars, 0, maxStars))
                    progress.stars[i] = static_cast<int>(*number);
                else
                    wrong(wrongMember("stars", *stars, "a whole number from 0 to " + std::to_string(maxStars),
                                      place));
            }
        }
    }
    // With three problems the text ends in "(and 2 more)".
    if (problems > 1) firstProblem += " (and " + std::to_string(problems - 1) + " more)";
    if (problems > 0)
        reportFileProblem("Stored record", store().path(dataFile), firstProblem,
                          "First-run values for what is wrong");
    return progress;
}

// A store given in the services wins over the shared one.
const RecordStore& LevelSelect::store() const {
    return m_services.store ? *m_services.store : recordStore();
}

void LevelSelect::saveProgress() const {
    Record levels = Record::array();
    // One entry per level, in level order, under the names that readProgress looks for.
    for (std::size_t i = 0; i < m_progress.locked.size(); ++i)
        levels.push_back(
            {{"locked", static_cast<bool>(m_progress.locked[i])}, {"stars", m_progress.stars[i]}});
    Record record = {
        {"soundOn", m_progress.soundOn}, {"page", m_progress.page}, {"levels", std::move(levels)}};
    store().write(dataFile, record);
}

// Replaces the progress in memory with the stored one, so a change that was not saved is lost. The
// page count must be brought up to date first, because the stored page is checked against it.
void LevelSelect::loadProgress() {
    updateNumPages();
    m_progress = readProgress();
    m_loaded = true;
    publish();
}

// Loads on first use, and again once totalLevels no longer matches the lists. After this the index
// level - 1 is in range for the setters, which have already checked the level.
void LevelSelect::ensureLoaded() {
    if (!m_loaded || m_progress.locked.size() != static_cast<std::size_t>(std::max(0, totalLevels)))
        loadProgress();
}

// The copy goes one way: what other code writes into these two lists is not saved and is
// overwritten here.
void LevelSelect::publish() {
    levelLocked = m_progress.locked;
    starsOnLevel = m_progress.stars;
}

void LevelSelect::setStars(int stars, int level) {
    if (level < 1 || level > totalLevels) return;
    ensureLoaded();
    // Levels count from 1 and the list from 0. A negative maxStars is taken as 0, since clamp
    // needs an upper bound that is not below its lower one.
    m_progress.stars[static_cast<std::size_t>(level - 1)] = std::clamp(stars, 0, std::max(0, maxStars));
    publish();
    saveProgress();
}

void LevelSelect::unlockNextLevel() {
    // Goes by currentLevel, which is set when a tile is tapped. After the last level there is
    // nothing to unlock, and nothing is written.
    const int next = currentLevel + 1;
    if (next < 1 || next > totalLevels) return;
    ensureLoaded();
    m_progress.locked[static_cast<std::size_t>(next - 1)] = false;
    publish();
    saveProgress();
}

// Builds the view from scratch, taking away the earlier grid if it is still there. Progress is
// loaded before anything is drawn, since the current page, the sound setting and the tiles all
// depend on it. The members refer to the display objects weakly, so the grid goes when the view
// lets go of it.
void LevelSelect::drawGrid(Group& view) {
    if (auto old = m_grid.lock()) old->removeSelf();
    loadProgress();
    currentPage = rememberPage ? std::clamp(m_progress.page, 1, numPages) : 1;
    audioOn = m_progress.soundOn;
    m_sliding = false;
    m_leaving = false;

    const VisibleArea area = display().visibleArea();
    const float centreX = display().contentWidth() / 2 + gridOffsetX;
    const float centreY = display().contentHeight() / 2 + gridOffsetY;
    m_pageWidth = area.width();

    auto grid = Group::create(&view);
    m_grid = grid;
    Image::create(grid.get(), imagePrefix + backgroundImage, area.width(), area.height())
        ->setPosition(area.centerX(), area.centerY());

    auto swipeArea = Rect::create(grid.get(), area.centerX(), area.centerY(), area.width(), area.height());
    // Unseen, yet still found by hit tests. It listens for touches while tiles and arrows listen
    // for taps, so a swipe may start on top of a tile.
    swipeArea->setAlpha(0);
    swipeArea->setHitTestable(true);
    m_swipeArea = swipeArea;
    // 0 stands for no listener; onTileTap checks for it before removing one.
    m_swipeListener = 0;
    if (swipe) {
        m_swipeListener = swipeArea->addTouchListener(weakBind(this, &LevelSelect::onSwipeTouch));
    }

    auto pages = Group::create(grid.get());
    // The pages lie side by side in one group, a page width apart, and the group is moved to show
    // one of them. At a width of 320, page 3 puts the group at x = -640.
    pages->setX(-(currentPage - 1) * m_pageWidth);
    m_pages = pages;
    // Made without a parent, just to learn the size of a tile before placing any.
    const auto probe = Image::create(nullptr, imagePrefix + levelSquareImage);
    const float cellWidth = probe->width() + colSpace, cellHeight = probe->height() + rowSpace;
    const int perPage = std::max(1, numCols * numRows);
    for (int level = 1; level <= totalLevels; ++level) {
        // With 4 columns and 3 rows, level 18 gives page 17 / 12 = 1 and index 5, which is column
        // 1 of row 1, all counted from 0.
        const int page = (level - 1) / perPage, index = (level - 1) % perPage;
        const int column = index % std::max(1, numCols), row = index / std::max(1, numCols);
        // Spreads the columns evenly about the centre: of 4 columns, the first lies 1.5 cells to
        // its left and the last 1.5 cells to its right.
        const float x = centreX + (column - (numCols - 1) / 2.0f) * cellWidth + page * m_pageWidth;
        const float y = centreY + (row - (numRows - 1) / 2.0f) * cellHeight;
        buildTile(*pages, level, x, y);
    }

    // Weak, so that listeners stored in the arrows do not keep this object alive.
    std::weak_ptr<LevelSelect> self = weak_from_this();
    auto prev = Image::create(grid.get(), imagePrefix + prevImage);
    prev->setMyName("prev");
    // Half the width is added because the position is that of the image's middle: with no offset,
    // the arrow's edge touches the edge of the visible area.
    prev->setPosition(area.left + prevOffsetX + prev->width() / 2,
                      display().contentHeight() / 2 + prevOffsetY);
    prev->addTapListener([self](TapEvent&) {
        if (auto package = self.lock()) package->showPrevPage();
        return true;
    });
    auto next = Image::create(grid.get(), imagePrefix + nextImage);
    next->setMyName("next");
    next->setPosition(area.right + nextOffsetX - next->width() / 2,
                      display().contentHeight() / 2 + nextOffsetY);
    next->addTapListener([self](TapEvent&) {
        if (auto package = self.lock()) package->showNextPage();
        return true;
    });
    m_prevArrow = prev;
    m_nextArrow = next;
    updateArrows();
}

// Parts are placed around the tile's own origin, so the tap animation can scale them all together.
// A locked tile shows its lock, gets no stars and no tap listener, and so cannot be chosen. The
// level must be within the published lists.
void LevelSelect::buildTile(Group& page, int level, float x, float y) {
    const bool locked = levelLocked[static_cast<std::size_t>(level - 1)];
    auto tile = Group::create(&page);
    tile->setPosition(x, y);
    tile->setMyName("level" + std::to_string(level));
    auto square = Image::create(tile.get(), imagePrefix + levelSquareImage);
    const float width = square->width(), height = square->height();

    if (locked) {
        auto lock = Image::create(tile.get(), imagePrefix + lockImage);
        lock->setPosition(lockOffsetX, lockOffsetY);
        lock->setMyName("lock");
    }
    if (showLevelNum && (!locked || showLevelNumTextWhenLocked)) {
        const TextParams params{.text = std::to_string(level),
                                .x = levelNumTextXOffset,
                                .y = levelNumTextYOffset,
                                .font = levelNumFontName,
                                .fontSize = levelNumFontSize,
                                .align = TextAlign::center,
                                .maxWidth = width * numberWidthShare};
        std::shared_ptr<Text> number = levelNumEmbossedFont ? EmbossedText::create(tile.get(), params)
                                                            : Text::create(tile.get(), params);
        number->setFillColor(levelNumFontColor);
        number->setMyName("number");
        // Centred by its drawn ink, not by its cells: a face may draw a digit off its cell's centre.
        if (const auto glyphs = number->glyphBounds()) {
            // The bounds are in content coordinates and the text is placed in the tile's, hence
            // the conversion. If the ink is centred at 3 and the wanted offset is 1, the text
            // moves by 1 - 3 = -2.
            const Point centre =
                tile->contentToLocal((glyphs->xMin + glyphs->xMax) / 2, (glyphs->yMin + glyphs->yMax) / 2);
            number->setX(number->x() + levelNumTextXOffset - centre.x);
        }
    }
    if (!locked) {
        const int earned = starsOnLevel[static_cast<std::size_t>(level - 1)];
        for (int i = 0; i < maxStars; ++i) {
            // Earned stars fill the first places: with 2 of 3 earned, places 0 and 1 are bright
            // and place 2 is faint or left out.
            if (i >= earned && !showMissingStar) continue;
            auto star = Image::create(tile.get(), imagePrefix + starImage);
            // Stars are lined up by their lower edges, so images of different heights would still
            // stand on one line.
            const float bottom = height / 2 + starOffsetY + entry(singleStarOffsetY, i);
            // The width is divided into maxStars + 1 parts: on a tile 80 wide, three stars lie at
            // -20, 0 and 20 before the offsets.
            star->setPosition(-width / 2 +
                                  width * static_cast<float>(i + 1) / static_cast<float>(maxStars + 1) +
                                  starOffsetX + entry(singleStarOffsetX, i),
                              bottom - star->height() / 2);
            star->setAlpha(i < earned ? 1.0f : missingStarAlpha);
            star->setMyName(i < earned ? "star" : "missingStar");
        }
        std::weak_ptr<LevelSelect> self = weak_from_this();
        // The tile holds this listener, so a strong pointer to the tile in it would be a cycle
        // that keeps the tile alive.
        std::weak_ptr<DisplayObject> weakTile = tile;
        tile->addTapListener([self, weakTile, level](TapEvent&) {
            auto package = self.lock();
            auto tapped = weakTile.lock();
            if (package && tapped) package->onTileTap(level, tapped);
            return true;
        });
    }
}

// Only the first tap counts. From then on m_leaving turns away further taps, swipes and page
// changes until drawGrid clears it.
void LevelSelect::onTileTap(int level, const std::shared_ptr<DisplayObject>& tile) {
    if (m_leaving) return;
    m_leaving = true;
    if (rememberPage) {
        // Turning a page does not write the record by itself; the page is put into the progress
        // here, on the way out.
        m_progress.page = currentPage;
        saveProgress();
    }
    play(selectSoundFile);
    currentLevel = level;
    if (auto area = m_swipeArea.lock(); area && m_swipeListener) area->removeTouchListener(m_swipeListener);
    m_swipeListener = 0;

    // The change is asked for now, so that the screen takes no more input, and begins once the tile
    // has grown.
    transitions().to(tile, {.xScale = tapGrowScale,
                            .yScale = tapGrowScale,
                            .time = tapGrowTime,
                            .onComplete = weakBind(tile, &DisplayObject::setScale, 1.0f, 1.0f)});
    scenes().gotoScene(playScene, {.effect = sboardEffect, .time = sboardTime, .delay = tapGrowTime});
}

bool LevelSelect::onSwipeTouch(const TouchEvent& event) {
    if (m_leaving) return true;
    if (event.phase == TouchPhase::began) {
        // With the focus set, the rest of this touch comes here wherever the finger goes, so the
        // release that decides the swipe is not missed.
        input().setFocus(m_swipeArea.lock(), event.id);
    } else if (event.phase == TouchPhase::ended) {
        const float dx = event.x - event.xStart, dy = event.y - event.yStart;
        // A swipe must be long enough and more sideways than upright. With a minimum of 50, a move
        // of dx = -60 and dy = 20 is about 63 long and shows the next page.
        if (std::hypot(dx, dy) > minSwipeDistance && std::abs(dx) > std::abs(dy)) {
            if (dx < 0)
                showNextPage();
            else
                showPrevPage();
        }
    }
    return true;
}

// False means that nothing moved: either this is the last page, or slideTo refused.
bool LevelSelect::showNextPage() {
    if (currentPage >= numPages) return false;
    return slideTo(currentPage + 1, nextPageSoundFile);
}

bool LevelSelect::showPrevPage() {
    if (currentPage <= 1) return false;
    return slideTo(currentPage - 1, prevPageSoundFile);
}

// Refuses while another slide runs, so two tweens do not pull at the same group. The page number
// changes at once, not at the end of the slide, so a tap made meanwhile already remembers the new
// page.
bool LevelSelect::slideTo(int page, const std::string& soundFile) {
    auto pages = m_pages.lock();
    if (!pages || m_sliding || m_leaving) return false;
    currentPage = page;
    play(soundFile);
    m_sliding = true;
    updateArrows();
    std::weak_ptr<LevelSelect> self = weak_from_this();
    transitions().to(
        pages,
        {.x = -(page - 1) * m_pageWidth, .time = slideTime, .easing = easing::outQuad, .onComplete = [self] {
             if (auto package = self.lock()) {
                 package->m_sliding = false;
                 package->updateArrows();
             }
         }});
    return true;
}

// Both arrows are hidden during a slide; afterwards each shows only if there is a page on its
// side. This has to run after every change of m_sliding or currentPage.
void LevelSelect::updateArrows() {
    if (auto prev = m_prevArrow.lock()) prev->setVisible(!m_sliding && currentPage > 1);
    if (auto next = m_nextArrow.lock()) next->setVisible(!m_sliding && currentPage < numPages);
}

// A playSound service takes over entirely and gets the path unresolved. Without one, a sound is
// loaded at its first use and kept under its path for the next.
void LevelSelect::play(const std::string& file) {
    if (!audioOn || file.empty()) return;
    const std::string path = audioPrefix + file;
    if (m_services.playSound) {
        m_services.playSound(path);
        return;
    }
    auto sound = m_sounds.find(path);
    if (sound == m_sounds.end())
        sound = m_sounds.emplace(path, audio().loadSound(renderer().resolve(path))).first;
    audio().play(sound->second);
}

} // namespace engine
