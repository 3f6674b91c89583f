/*
 * Drives a paged grid of level tiles through real scene changes, taps and swipes, and checks what
 * it draws, plays and stores. The fixture paints its own pictures, registers three scenes and
 * builds a package on a store in the test's data directory. Going to "levels" makes GridScene
 * clear its view and ask the current package to draw; drawing also reads the stored progress, so
 * tests write a file or replace the package first and open the grid afterwards. Sounds end up as
 * paths in a list, and PlayScene notes when it was built and shown. Time passes only through step
 * and advance, which makes slides and fades exact.
 */
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/level-select.hpp"
#include "engine/record-store.hpp"
#include "engine/renderer.hpp"
#include "engine/scene.hpp"
#include "support/headless.hpp"
#include "support/screenshot.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>

using engine::DisplayObject;
using engine::Group;
using engine::LevelSelect;
using testing_support::HeadlessTest;

namespace {

// One opaque rectangle in pixels. Blocks are painted in list order, so a later one covers an
// earlier one where they overlap.
struct Block {
    int x, y, w, h;
    Uint8 r, g, b;
};

// A small PNG made of filled rectangles, the first one covering the whole picture.
void writePicture(const std::filesystem::path& file, int width, int height,
                  std::initializer_list<Block> blocks) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // Starts fully transparent: pixels that no block covers, such as the corners around the star,
    // stay see-through.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 0));
    for (const Block& b : blocks) {
        SDL_Rect rect{b.x, b.y, b.w, b.h};
        SDL_FillRect(surface, &rect, SDL_MapRGBA(surface->format, b.r, b.g, b.b, 255));
    }
    // ASSERT_EQ needs a function returning void, and a failure leaves only this helper, not the
    // test that called it.
    ASSERT_EQ(IMG_SavePNG(surface, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

// A 100 ms mono 16-bit WAV file of a quiet square wave.
void writeWave(const std::filesystem::path& file) {
    // 800 samples at 8000 a second last 100 ms; at two bytes each they take 1600 bytes.
    const std::uint32_t rate = 8000, samples = 800, bytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    // Both helpers write the number's bytes as they lie in memory, which matches WAV's byte order
    // on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8);
    // Format chunk of 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per frame,
    // bits per sample.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>((i / 20) % 2 ? 3000 : -3000));
}

// Searches depth first and returns the first match, or null. A child's own name is tested before
// its descendants are. Names must match whole, so "level1" does not find "level12".
std::shared_ptr<DisplayObject> find(const Group& group, const std::string& name) {
    for (const auto& child : group.children()) {
        if (child->myName() == name) return child;
        if (auto inner = std::dynamic_pointer_cast<Group>(child))
            if (auto found = find(*inner, name)) return found;
    }
    return nullptr;
}

// Counts direct children only, unlike find, so a star or lock counts only when it sits immediately
// inside the tile.
int countNamed(const Group& group, const std::string& name) {
    int count = 0;
    for (const auto& child : group.children())
        count += child->myName() == name;
    return count;
}

// Stands in for the screen that shows the grid: at every showing it clears its view and draws anew.
class GridScene : public engine::Scene {
public:
    explicit GridScene(std::function<void(Group&)> draw) : m_draw(std::move(draw)) {}
    void show(engine::SceneEvent& event) override {
        // Showing has two phases; drawing in both would build the grid twice for one visit.
        if (event.phase != engine::ScenePhase::will) return;
        // Takes the first child each time instead of walking the list, because removal shortens
        // the list during the loop.
        while (view()->numChildren() > 0)
            view()->child(0)->removeSelf();
        m_draw(*view());
    }

private:
    std::function<void(Group&)> m_draw;
};

// What PlayScene reports to the test. A time of -1 means that phase has not come yet.
struct PlayLog {
    int built = 0;
    double willShowAt = -1, didShowAt = -1;
};

class PlayScene : public engine::Scene {
public:
    // Keeps a reference, so the log has to outlive the scene; the fixture owns it.
    explicit PlayScene(PlayLog& log) : m_log(log) {}
    void create(engine::SceneEvent&) override { ++m_log.built; }
    void show(engine::SceneEvent& event) override {
        (event.phase == engine::ScenePhase::will ? m_log.willShowAt : m_log.didShowAt) =
            engine::runtime().now();
    }

private:
    PlayLog& m_log;
};

} // namespace

// Pictures: tile 60 x 50, lock 20 x 24, star 14 x 14, arrows 24 x 30. Twelve levels, six to a page.
class LevelSelectTest : public HeadlessTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the lines below already use the runtime's scenes and
        // data directory.
        HeadlessTest::SetUp();
        const auto& dir = pictures.path();
        writePicture(dir / "back.png", 16, 16, {{0, 0, 16, 16, 40, 90, 140}, {0, 8, 16, 8, 30, 70, 120}});
        writePicture(dir / "tile.png", 60, 50, {{0, 0, 60, 50, 20, 60, 70}, {3, 3, 54, 44, 60, 170, 180}});
        writePicture(dir / "lock.png", 20, 24, {{4, 0, 12, 12, 90, 90, 90}, {0, 10, 20, 14, 230, 180, 40}});
        writePicture(dir / "star.png", 14, 14,
                     {{5, 0, 4, 14, 255, 210, 0}, {0, 5, 14, 4, 255, 210, 0}, {3, 3, 8, 8, 255, 210, 0}});
        writePicture(dir / "prev.png", 24, 30,
                     {{14, 0, 10, 30, 250, 250, 250}, {0, 10, 14, 10, 250, 250, 250}});
        writePicture(dir / "next.png", 24, 30,
                     {{0, 0, 10, 30, 250, 250, 250}, {10, 10, 14, 10, 250, 250, 250}});
        store = std::make_unique<engine::RecordStore>(dataDir(), "");
        // The inner callback reads the package member at each drawing, not at registration. A test
        // can therefore replace the package, and the next showing draws the new one.
        engine::scenes().registerScene("levels", [this] {
            return std::make_shared<GridScene>([this](Group& view) { package->drawGrid(view); });
        });
        engine::scenes().registerScene("play", [this] { return std::make_shared<PlayScene>(playLog); });
        engine::scenes().registerScene("elsewhere", [] { return std::make_shared<engine::Scene>(); });
        package = makePackage();
    }

    // The record most tests start from. Spacing and picture size give the cell: 60 + 10 across and
    // 50 + 40 down, so tile centres lie 70 and 90 units apart. The sound files need not exist,
    // since makePackage records their paths instead of playing them.
    engine::LevelSelectRecord settings() const {
        return {.playScene = "play",
                .imagePrefix = pictures.path().string() + "/",
                .audioPrefix = "sounds/",
                .backgroundImage = "back.png",
                .levelSquareImage = "tile.png",
                .lockImage = "lock.png",
                .starImage = "star.png",
                .prevImage = "prev.png",
                .nextImage = "next.png",
                .selectSoundFile = "select.wav",
                .nextPageSoundFile = "next-page.wav",
                .prevPageSoundFile = "prev-page.wav",
                .levelNumFontSize = 30,
                .levelNumEmbossedFont = true,
                .levelNumTextYOffset = -10,
                .totalLevels = 12,
                .colSpace = 10,
                .rowSpace = 40,
                .starOffsetY = -10,
                .singleStarOffsetX = {0, 0, 0},
                .singleStarOffsetY = {0, 3, 0},
                .nextOffsetX = -5,
                .prevOffsetX = 5,
                .lockOffsetY = -5,
                .dataFile = "levels.json"};
    }

    // Every package built here shares the fixture's store, so a second one finds what the first
    // one saved, as a new run of the game would.
    std::shared_ptr<LevelSelect> makePackage(engine::LevelSelectRecord record) {
        return LevelSelect::create(
            std::move(record),
            {.store = store.get(), .playSound = [this](const std::string& path) { sounds.push_back(path); }});
    }
    std::shared_ptr<LevelSelect> makePackage() { return makePackage(settings()); }

    // Goes to the grid screen, which draws the grid before it shows, as the game's screen does.
    void openGrid() {
        engine::scenes().gotoScene("levels");
        step();
    }
    // Leaves the grid screen and comes back to it.
    void reopenGrid() {
        engine::scenes().gotoScene("elsewhere");
        openGrid();
    }
    Group* view() const { return engine::scenes().scene("levels")->view(); }

    // Gives null when the grid has no such level. It searches the package's current grid, so a
    // handle taken before a redraw belongs to the old grid and has to be fetched again.
    std::shared_ptr<Group> tile(int level) const {
        return std::dynamic_pointer_cast<Group>(find(*package->grid(), "level" + std::to_string(level)));
    }
    std::shared_ptr<DisplayObject> named(const std::string& name) const {
        return find(*package->grid(), name);
    }

    // Taps where the object is drawn at this moment; a tile on a page that is not showing lies
    // outside the visible area.
    void tapObject(const DisplayObject& object) {
        const auto at = testing_support::centreOf(object);
        tap(at.x, at.y);
    }
    // Takes exactly two frames, about 33 ms, and none after the release. Tests that measure time
    // across a swipe depend on this.
    void swipe(float x, float y, float dx, float dy) {
        press(x, y);
        step();
        moveTo(x + dx / 2, y + dy / 2);
        step();
        release(x + dx, y + dy);
    }
    // The temporary stream closes at the end of the statement, so the whole text is on disk when
    // this returns. It replaces any earlier file.
    void writeProgressFile(const std::string& text) {
        std::ofstream(dataDir() / "levels.json", std::ios::binary) << text;
    }

    testing_support::TempDir pictures;
    // Declared before the package, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the store goes last of the two.
    std::unique_ptr<engine::RecordStore> store;
    std::shared_ptr<LevelSelect> package;
    std::vector<std::string> sounds;
    PlayLog playLog;
};

TEST_F(LevelSelectTest, FirstRunOpensOnlyLevelOneWithThreeFaintStars) {
    openGrid();
    EXPECT_EQ(package->numPages, 2);
    EXPECT_EQ(package->currentPage, 1);
    ASSERT_EQ(package->levelLocked.size(), 12u);
    // Levels count from 1 while the vectors count from 0, hence level - 1. A locked tile carries a
    // lock in place of its number and stars, so the expected counts swap between level 1 and the
    // rest.
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        auto t = tile(level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(package->levelLocked[level - 1], level > 1);
        EXPECT_EQ(countNamed(*t, "lock"), level > 1 ? 1 : 0);
        EXPECT_EQ(countNamed(*t, "number"), level > 1 ? 0 : 1);
        EXPECT_EQ(countNamed(*t, "missingStar"), level > 1 ? 0 : 3);
        EXPECT_EQ(countNamed(*t, "star"), 0);
    }
    auto number = std::dynamic_pointer_cast<engine::EmbossedText>(find(*tile(1), "number"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), "1");
    EXPECT_FLOAT_EQ(find(*tile(1), "missingStar")->alpha(), 0.3f);
}

// 1920 x 1080: the visible area is 568.9 units wide, from -44.4 to 524.4.
class LevelSelectWideTest : public testing_support::AtWindowShape<LevelSelectTest, 1920, 1080> {};

TEST_F(LevelSelectWideTest, PagesLieOneVisibleWidthApartAroundTheContentCentre) {
    openGrid();
    const auto area = engine::display().visibleArea();
    // Cells 70 x 90 around (240, 160): columns at 170, 240, 310 and rows at 115, 205.
    struct Case {
        // Page 2 repeats page 1's positions one visible width to the right: level 7 takes level
        // 1's cell and level 12 takes level 6's.
        int level;
        float x, y;
    };
    for (const Case& c : {Case{1, 170, 115}, Case{3, 310, 115}, Case{5, 240, 205},
                          Case{7, 170 + area.width(), 115}, Case{12, 310 + area.width(), 205}}) {
        SCOPED_TRACE(c.level);
        const auto at = tile(c.level)->localToContent(0, 0);
        EXPECT_NEAR(at.x, c.x, 0.01);
        EXPECT_NEAR(at.y, c.y, 0.01);
    }
    // The lock 5 above the tile's centre; the number 10 above it.
    EXPECT_NEAR(testing_support::centreOf(*find(*tile(2), "lock")).y, 110, 0.01);
    EXPECT_NEAR(find(*tile(1), "number")->y(), -10, 0.01);
    // Stars at a quarter, half and three quarters of the tile, lower edges 10 above its bottom (the
    // middle one 3 lower).
    std::vector<engine::Bounds> stars;
    for (const auto& child : tile(1)->children())
        if (child->myName() == "missingStar") stars.push_back(child->contentBounds().value());
    ASSERT_EQ(stars.size(), 3u);
    // Tile 1 is centred at (170, 115) and measures 60 x 50, so it runs from x 140 to 200 and ends
    // at y 140. A quarter across is 155, and 10 above the bottom is 130.
    const float xs[] = {155, 170, 185}, bottoms[] = {130, 133, 130};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR((stars[i].xMin + stars[i].xMax) / 2, xs[i], 0.01) << i;
        EXPECT_NEAR(stars[i].yMax, bottoms[i], 0.01) << i;
    }
    // Arrows 5 in from the visible edges, centred on the content area's middle.
    const auto next = named("next")->contentBounds().value();
    EXPECT_NEAR(next.xMax, area.right - 5, 0.01);
    EXPECT_NEAR((next.yMin + next.yMax) / 2, 160, 0.01);
    const auto prev = named("prev")->contentBounds().value();
    EXPECT_NEAR(prev.xMin, area.left + 5, 0.01);
}

TEST_F(LevelSelectTest, SwipeChangesPageOnlyWhenLongerThanTheLeastDistanceAndMostlySideways) {
    struct Case {
        const char* what;
        int startPage;
        float dx, dy;
        int page;
    };
    // The length is measured along the swipe and must exceed 20: (-15, -14) is 20.5 long and turns
    // the page, (-14, -14) is 19.8 and does not. The sideways part must also be larger than the
    // vertical one, so equal parts fail. On the first and last page a swipe outwards changes
    // nothing.
    const Case cases[] = {
        {"20 to the left", 1, -20, 0, 1},
        {"21 to the left", 1, -21, 0, 2},
        {"20.5 diagonal, more across", 1, -15, -14, 2},
        {"19.8 diagonal", 1, -14, -14, 1},
        {"as far down as across", 1, -30, 30, 1},
        {"more down than across", 1, -30, 31, 1},
        {"to the right on the first page", 1, 40, 0, 1},
        {"21 to the right", 2, 21, 0, 1},
        {"20 to the right", 2, 20, 0, 2},
        {"to the left on the last page", 2, -40, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts each case back on page 1: a redraw returns to the page of the last tapped tile, and
        // no case here taps an open one.
        reopenGrid();
        if (c.startPage == 2) {
            ASSERT_TRUE(package->showNextPage());
            // Longer than a slide, so the page has come to rest before the swipe begins.
            advance(400);
        }
        // Getting to page 2 played a page sound of its own, which must not count towards the case.
        sounds.clear();
        // Starts on a tile: tiles take taps, not touches, so the swipe still counts.
        const auto at = tile(c.startPage == 1 ? 2 : 8)->localToContent(0, 0);
        swipe(at.x, at.y, c.dx, c.dy);
        advance(400);
        EXPECT_EQ(package->currentPage, c.page);
        // The pages move together, so tile 1 shows which one is in view: x is 170 on page 1 and
        // 170 - 480 = -310 on page 2.
        EXPECT_NEAR(tile(1)->localToContent(0, 0).x, 170 - (c.page - 1) * 480.0f, 0.01);
        const bool moved = c.page != c.startPage;
        EXPECT_EQ(sounds, moved ? std::vector<std::string>{c.page == 2 ? "sounds/next-page.wav"
                                                                       : "sounds/prev-page.wav"}
                                : std::vector<std::string>{});
    }
}

TEST_F(LevelSelectTest, ArrowsTurnPagesAndHideWhileAPageSlides) {
    openGrid();
    auto prev = named("prev"), next = named("next");
    EXPECT_FALSE(prev->isVisible());
    EXPECT_TRUE(next->isVisible());

    tapObject(*next);
    // The page number changes at the tap, before the slide has moved anything; isSliding tells the
    // two moments apart.
    EXPECT_EQ(package->currentPage, 2);
    EXPECT_TRUE(package->isSliding());
    EXPECT_FALSE(prev->isVisible());
    EXPECT_FALSE(next->isVisible());
    advance(150);
    const float midway = tile(1)->localToContent(0, 0).x;
    EXPECT_LT(midway, 170);
    EXPECT_GT(midway, 170 - 480);
    tapObject(*next); // hidden: takes no tap
    advance(200);
    EXPECT_FALSE(package->isSliding());
    EXPECT_EQ(package->currentPage, 2);
    EXPECT_TRUE(prev->isVisible());
    EXPECT_FALSE(next->isVisible());

    tapObject(*prev);
    advance(350);
    EXPECT_EQ(package->currentPage, 1);
    EXPECT_NEAR(tile(1)->localToContent(0, 0).x, 170, 0.01);
    // Exactly two sounds: the tap on the hidden arrow added none.
    EXPECT_EQ(sounds, (std::vector<std::string>{"sounds/next-page.wav", "sounds/prev-page.wav"}));
}

TEST_F(LevelSelectTest, LockedTileTakesNoTap) {
    openGrid();
    tapObject(*tile(2));
    // Long enough for the tile's growth and the whole cross-fade, so a scene change started by
    // mistake would show up below.
    advance(1000);
    EXPECT_EQ(package->currentLevel, 0);
    EXPECT_EQ(engine::scenes().currentName(), "levels");
    EXPECT_EQ(playLog.built, 0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(LevelSelectTest, UnlockedTileTapGrowsTheTileThenCrossFadesToThePlayScene) {
    openGrid();
    auto first = tile(1);
    tapObject(*first);
    tapObject(*first); // a second tap while leaving does nothing more
    EXPECT_EQ(package->currentLevel, 1);
    EXPECT_EQ(sounds, std::vector<std::string>{"sounds/select.wav"});

    // Swipes are no longer heard once a tile was tapped.
    swipe(300, 160, -100, 0);
    EXPECT_GT(first->xScale(), 1.1f); // 33 ms into its 50 ms growth
    EXPECT_EQ(playLog.built, 0);
    // The third frame brings the time to 50 ms: the growth ends, the scale returns to 1 and only
    // then does the scene change start. An extra step anywhere above would upset the check on the
    // growing tile.
    step();
    EXPECT_FLOAT_EQ(first->xScale(), 1);
    ASSERT_EQ(playLog.built, 1);
    EXPECT_EQ(engine::scenes().currentName(), "play");
    EXPECT_EQ(package->currentPage, 1);

    // A cross-fade: halfway through both screens are half drawn.
    advance(350);
    EXPECT_NEAR(engine::scenes().scene("play")->view()->alpha(), 0.5, 0.01);
    EXPECT_NEAR(view()->alpha(), 0.5, 0.01);
    advance(400);
    // The fade lasts 700 ms; the tolerance is about one frame at 60 frames a second.
    EXPECT_NEAR(playLog.didShowAt - playLog.willShowAt, 700, 17);
    EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(LevelSelectTest, StarsAndUnlocksAreStoredAndDrawnByTheNextInstance) {
    package->currentLevel = 3;
    package->setStars(3, 3);
    package->setStars(2, 3); // a lower count replaces a higher one
    package->unlockNextLevel();
    package->currentLevel = 12;
    package->unlockNextLevel(); // no level 13: nothing happens
    package->setStars(3, 13);   // nor a level 13's stars
    package->setStars(7, 1);    // more than the most stars counts as the most

    package = makePackage();
    openGrid();
    // Level 1 was given 7 stars and keeps 3, level 3 went from 3 down to 2, and the calls for
    // level 13 left no trace.
    EXPECT_EQ(package->starsOnLevel, (std::vector<int>{3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    std::vector<bool> locked(12, true);
    // Index 3 is level 4, opened by unlockNextLevel while currentLevel was 3. Level 3 itself was
    // never unlocked.
    locked[0] = locked[3] = false;
    EXPECT_EQ(package->levelLocked, locked);
    EXPECT_EQ(countNamed(*tile(1), "star"), 3);
    EXPECT_EQ(countNamed(*tile(3), "lock"), 1); // stars of a level still locked are stored, not drawn
    EXPECT_EQ(countNamed(*tile(4), "lock"), 0);
    EXPECT_EQ(countNamed(*tile(4), "missingStar"), 3);

    package->setStars(0, 1); // a failed attempt after three stars
    reopenGrid();
    EXPECT_EQ(countNamed(*tile(1), "star"), 0);
    EXPECT_EQ(countNamed(*tile(1), "missingStar"), 3);
}

TEST_F(LevelSelectTest, WhetherAnotherLevelFollows) {
    // With twelve levels the answer turns at 12. Level 0, the value of currentLevel before any
    // tile was tapped, still has a level after it.
    for (auto [level, follows] : {std::pair{0, true}, {1, true}, {11, true}, {12, false}, {13, false}})
        EXPECT_EQ(package->hasNextLevel(level), follows) << level;
}

TEST_F(LevelSelectTest, PageOfTheLastTileTapIsShownAgainButPagesOnlySwipedToAreNot) {
    package->currentLevel = 6;
    package->unlockNextLevel();
    // Unlocking level 7 beforehand matters: a locked tile takes no tap, so its page would not be
    // remembered.
    openGrid();
    package->showNextPage();
    advance(400);
    tapObject(*tile(7));
    // Lets the growth and the cross-fade to the play scene finish before the grid is opened again.
    advance(800);
    EXPECT_EQ(package->currentLevel, 7);

    package = makePackage(); // a new run
    openGrid();
    EXPECT_EQ(package->currentPage, 2);
    EXPECT_NEAR(tile(7)->localToContent(0, 0).x, 170, 0.01);
    EXPECT_TRUE(named("prev")->isVisible());

    package->showPrevPage();
    advance(400);
    // The grid was left on page 1, but the last tapped tile, level 7, is on page 2, so that page
    // comes back.
    reopenGrid();
    EXPECT_EQ(package->currentPage, 2);

    auto forgetful = settings();
    forgetful.rememberPage = false;
    package = makePackage(forgetful);
    // The screen still shows the grid of the package just replaced; only a new showing draws the
    // forgetful one, which ignores the stored page.
    reopenGrid();
    EXPECT_EQ(package->currentPage, 1);
}

TEST_F(LevelSelectTest, UnreadableOrWrongProgressGivesFirstRunValues) {
    struct Case {
        const char* what;
        std::string file;
        // True means open, the opposite of levelLocked.
        std::vector<bool> openLevels; // levels 1 to 4
        std::vector<int> stars;       // levels 1 to 4
        int page;
        bool soundOn;
        std::string named{}; // what the console says of the file at each drawing; empty: nothing
    };
    // The console names only the first wrong value and counts the others. In "wrong values" seven
    // are wrong: the sound flag, the page, 9 stars, "no", -1, 2.5 and the bare 7, so one is named
    // and 6 more are counted. The "locked": true of level 1 is not among them, yet level 1 opens
    // all the same.
    const std::string wrongValues = " --> First-run values for what is wrong";
    // A file that cannot be parsed loses everything: the truncated one says sound off and page 2,
    // but first-run values apply. Its 62 characters put the error at column 63. In a file that
    // parses, each value stands alone, so level 3 opens even though its 2.5 stars become 0, and
    // 1.0 counts as the whole number 1. Levels missing from a short list get first-run values.
    const Case cases[] = {
        {"truncated",
         R"({"soundOn": false, "page": 2, "levels": [{"locked": false, "st)",
         {true, false, false, false},
         {0, 0, 0, 0},
         1,
         true,
         "is not valid JSON at line 1, column 63 --> Moved aside to levels.json.bad at the next save"},
        {"not an object",
         "[1, 2, 3]",
         {true, false, false, false},
         {0, 0, 0, 0},
         1,
         true,
         "is not a JSON object --> Moved aside to levels.json.bad at the next save"},
        {"empty",
         "",
         {true, false, false, false},
         {0, 0, 0, 0},
         1,
         true,
         "is empty --> Moved aside to levels.json.bad at the next save"},
        {"wrong values",
         R"({"soundOn": "yes", "page": 99, "levels": [{"locked": true, "stars": 9},
             {"locked": "no", "stars": -1}, {"locked": false, "stars": 2.5}, 7]})",
         {true, false, true, false},
         {0, 0, 0, 0},
         1,
         true,
         R"(holds "soundOn": "yes", which is not true or false (and 6 more))" + wrongValues},
        {"one fractional star among good values",
         R"({"page": 2, "levels": [{"locked": false, "stars": 3}, {"locked": false, "stars": 2.5},
             {"locked": false, "stars": 1.0}]})",
         {true, true, true, false},
         {3, 0, 1, 0},
         2,
         true,
         R"(holds "stars": 2.5 for level 2, which is not a whole number from 0 to 3)" + wrongValues},
        {"a level that is no record",
         R"({"levels": [{"locked": false, "stars": 2}, [], {"stars": -1}]})",
         {true, false, false, false},
         {2, 0, 0, 0},
         1,
         true,
         R"(holds [] for level 2, which is not an object (and 1 more))" + wrongValues},
        {"levels not a list",
         R"({"levels": {"1": 3}})",
         {true, false, false, false},
         {0, 0, 0, 0},
         1,
         true,
         R"(holds "levels": {"1":3}, which is not a list)" + wrongValues},
        {"good values",
         R"({"soundOn": false, "page": 2, "levels": [{"locked": false, "stars": 3},
             {"locked": false, "stars": 1}]})",
         {true, true, false, false},
         {3, 1, 0, 0},
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeProgressFile(c.file);
        package = makePackage();
        // Cleared just before the drawing, so the lines compared below come from this one reading
        // of the file.
        rt().console().clear();
        reopenGrid();
        const std::string file = (dataDir() / "levels.json").string();
        EXPECT_EQ(consoleLines(), c.named.empty()
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{"Stored record " + file + " " + c.named});
        ASSERT_EQ(package->levelLocked.size(), 12u);
        for (int level = 1; level <= 4; ++level) {
            EXPECT_EQ(!package->levelLocked[level - 1], c.openLevels[level - 1]) << level;
            EXPECT_EQ(package->starsOnLevel[level - 1], c.stars[level - 1]) << level;
        }
        EXPECT_EQ(package->currentPage, c.page);
        EXPECT_EQ(package->audioOn, c.soundOn);
    }
    // The next change writes a whole, good record over a bad one.
    writeProgressFile("{\"levels\": 5");
    package = makePackage();
    package->setStars(2, 1);
    const auto stored = store->read("levels.json");
    ASSERT_TRUE(stored);
    // All twelve levels are written, not only the one that changed.
    EXPECT_EQ((*stored)["levels"].size(), 12u);
    EXPECT_EQ((*stored)["levels"][0]["stars"], 2);
}

TEST_F(LevelSelectTest, OwnSoundFlagDecidesOverTheOneGivenAtLoad) {
    package->audioOn = false; // the game's sound switch was off when the record was loaded
    openGrid();
    // With no progress file the first-run value, sound on, replaces the flag set above when the
    // grid is drawn.
    EXPECT_TRUE(package->audioOn);
    package->showNextPage();
    EXPECT_EQ(sounds, std::vector<std::string>{"sounds/next-page.wav"});

    // The same package picks this up at its next drawing, without being built again.
    writeProgressFile(R"({"soundOn": false})");
    sounds.clear();
    reopenGrid();
    EXPECT_FALSE(package->audioOn);
    tapObject(*tile(1));
    // Sound off silences the tap but does not block it.
    EXPECT_EQ(package->currentLevel, 1);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(LevelSelectTest, EachDrawingLeavesOneGridAndForgetsTheOldOne) {
    openGrid();
    // Holding this handle keeps the old grid alive, so it can still be asked whether it was
    // removed.
    auto first = package->grid();
    package->drawGrid(*view()); // drawn again without the screen clearing its view
    EXPECT_TRUE(first->isRemoved());
    EXPECT_EQ(view()->numChildren(), 1u);
    reopenGrid();
    EXPECT_EQ(view()->numChildren(), 1u);
    tapObject(*tile(2));
    advance(100);
    EXPECT_EQ(package->currentLevel, 0);
}

TEST_F(LevelSelectTest, ByDefaultProgressGoesToTheRuntimesStoreAndSoundsToTheEngineAudio) {
    writeWave(pictures.path() / "page.wav");
    auto record = settings();
    record.audioPrefix = pictures.path().string() + "/";
    record.nextPageSoundFile = "page.wav";
    package = LevelSelect::create(record);
    package->currentLevel = 1;
    package->unlockNextLevel();
    // Index 1 is level 2, opened by unlockNextLevel from level 1. Reading it through the engine's
    // own store shows where a package created without a store writes.
    EXPECT_EQ(engine::recordStore().read("levels.json").value()["levels"][1]["locked"], false);

    openGrid();
    auto active = [] {
        int count = 0;
        // Channels count from 1, so the last one is included.
        for (int channel = 1; channel <= engine::Audio::channelCount; ++channel)
            count += engine::audio().isChannelActive(channel);
        return count;
    };
    EXPECT_EQ(active(), 0);
    tapObject(*named("next"));
    step();
    EXPECT_EQ(active(), 1);
    // Outlasts both the slide and the 100 ms sound, leaving every channel free before the next
    // tap.
    advance(400);
    tapObject(*named("prev")); // its sound file is not there: nothing plays, the page turns
    step();
    EXPECT_EQ(package->currentPage, 1);
    EXPECT_EQ(active(), 0);
}

TEST_F(LevelSelectWideTest, Screenshot) {
    package->setStars(3, 1);
    package->currentLevel = 1;
    package->unlockNextLevel();
    package->setStars(1, 2);
    package->currentLevel = 2;
    package->unlockNextLevel();
    openGrid();
    // Checks only that the picture was written. It shows a tile with three stars, one with a
    // single star, one open without stars, and locked ones.
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / "level-select-grid.png"));
}

// A digital face draws "1" with its right-hand segments only: centred by its cell, the "1" would sit
// to the right of its tile's centre.
TEST_F(LevelSelectTest, NumbersAreCentredOnTheirTilesByTheirDrawnInk) {
    engine::LevelSelectRecord record = settings();
    record.levelNumFontName = "Open_24_Display_St.ttf";
    record.levelNumTextXOffset = 4;
    // Opens every level from the start, because a locked tile shows no number to measure.
    record.numUnlocked = 12;
    package = makePackage(std::move(record));
    openGrid();
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        if (page == 2) {
            ASSERT_TRUE(package->showNextPage());
            // The slide has to be over before the picture is taken, or the tiles would be caught
            // between pages.
            advance(400);
        }
        const auto file =
            testing_support::outputDir() / ("level-select-numbers-" + std::to_string(page) + ".png");
        ASSERT_TRUE(engine::renderer().screenshot(file));
        const testing_support::Screenshot shot(file);
        ASSERT_TRUE(shot.loaded());
        // Page 1 covers levels 1 to 6 and page 2 covers 7 to 12.
        for (int level = 6 * page - 5; level <= 6 * page; ++level) {
            SCOPED_TRACE(level);
            // The number's fill is the only white on the tile and above it, where the number may reach.
            const engine::Bounds tileBox = tile(level)->contentBounds().value();
            // The search box reaches one tile height above the tile: a tile from y 90 to 140 is
            // searched from 2 * 90 - 140 = 40. The threshold of 230 on all three channels leaves
            // out the yellow stars, whose blue is 0, and the tile's own colours.
            const testing_support::PickedPixels fill = shot.pick(
                {tileBox.xMin, 2 * tileBox.yMin - tileBox.yMax, tileBox.xMax, tileBox.yMax},
                [](const testing_support::Pixel& p) { return p.r > 230 && p.g > 230 && p.b > 230; });
            ASSERT_GT(fill.count, 0) << "no number drawn";
            const float inkCentre = (fill.box.xMin + fill.box.xMax) / 2;
            const float tileCentre = (tileBox.xMin + tileBox.xMax) / 2;
            // The 4 is the record's text offset, which moves the number after it was centred by
            // its ink. One unit of slack allows for edges falling between pixels.
            EXPECT_NEAR(inkCentre, tileCentre + 4, 1);
        }
    }
}
