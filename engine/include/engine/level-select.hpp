#pragma once

#include "engine/audio.hpp"
#include "engine/color.hpp"
#include "engine/display.hpp"
#include "engine/scene.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RecordStore;

// The settings of a level-select grid, and its run-time values. Paths are joined as prefix + file and
// name resource files (or absolute files). Lengths are content units, times milliseconds.
struct LevelSelectRecord {
    std::string playScene;         // where a tap on an unlocked tile leads
    std::string imagePrefix;       // folder of the grid's pictures
    std::string audioPrefix;       // folder of the grid's sounds
    std::string backgroundImage;   // behind the grid, stretched over the visible area
    std::string levelSquareImage;  // the tile
    std::string lockImage;         // on a locked tile
    std::string starImage;         // one star
    std::string prevImage;         // previous-page arrow
    std::string nextImage;         // next-page arrow
    std::string selectSoundFile;   // on a tile tap
    std::string nextPageSoundFile; // on a move to the next page
    std::string prevPageSoundFile; // on a move to the previous page
    // Whether the package plays its sounds. Replaced by the stored sound flag at every drawing.
    bool audioOn = true;
    bool showLevelNum = true;     // unlocked tiles show their number
    std::string levelNumFontName; // a font file of the resource folder; empty: the system font
    float levelNumFontSize = 24;
    Color levelNumFontColor{1, 1, 1, 1};
    bool levelNumEmbossedFont = false;
    float levelNumTextXOffset = 0, levelNumTextYOffset = 0; // from the tile's centre
    bool showLevelNumTextWhenLocked = false;
    bool showScore = false; // the package keeps no scores, so tiles show none whatever this says
    int totalLevels = 1;
    int numCols = 3, numRows = 2;           // tiles per page
    float colSpace = 10, rowSpace = 10;     // added to a tile's size to make its cell
    float gridOffsetX = 0, gridOffsetY = 0; // of each page's grid from the content area's centre
    int numUnlocked = 1;         // levels 1..numUnlocked are open from the first run on and stay open
    bool rememberPage = true;    // the page of the last tile tap is stored and shown at the next drawing
    int currentPage = 1;         // the page on screen, from 1
    int currentLevel = 0;        // the level of the last tile tap; 0 before the first one
    bool swipe = true;           // pages change by swiping
    float minSwipeDistance = 20; // a swipe must end farther than this from where it began
    int maxStars = 3;
    // Star i of n stands at i / (n + 1) of the tile's width, its lower edge on the tile's lower edge,
    // moved by (starOffsetX, starOffsetY) and by its own entry of the single-star offsets (missing: 0).
    float starOffsetX = 0, starOffsetY = 0;
    std::vector<float> singleStarOffsetX, singleStarOffsetY;
    bool showMissingStar = true; // stars not earned are drawn at alpha 0.3 instead of left out
    // The next arrow's right edge sits nextOffsetX from the visible area's right edge, the previous
    // arrow's left edge prevOffsetX from its left edge; both centred nextOffsetY / prevOffsetY below
    // the content area's centre.
    float nextOffsetX = 0, nextOffsetY = 0;
    float prevOffsetX = 0, prevOffsetY = 0;
    float lockOffsetX = 0, lockOffsetY = 0;            // of the lock from the tile's centre
    SceneEffect sboardEffect = SceneEffect::crossFade; // from a tile to the play scene
    double sboardTime = 700;
    double slideTime = 300; // a page slides in this time
    std::string dataFile;   // record name of the stored progress
    int numPages = 1;       // set by the package: totalLevels over tiles per page, rounded up
    // Per level (index level - 1): locked or not, and stars 0..maxStars. Filled from the store.
    std::vector<bool> levelLocked;
    std::vector<int> starsOnLevel;
};

// What the package needs from outside; each has a default.
struct LevelSelectServices {
    // Where the progress lives across runs; null: the runtime's record store.
    const RecordStore* store = nullptr;
    // Plays a sound file (audioPrefix + file). Empty: the engine's audio plays it on a free channel,
    // each file loaded once.
    std::function<void(const std::string& path)> playSound;
};

// A paged grid of level tiles with locks and stars, with its stored progress. The record's fields are
// the instance's own public fields: the game reads and raises currentLevel directly.
//
// Stored progress (under dataFile): per level locked and stars, the page of the last tile tap and the
// package's sound flag, which starts on. A missing, unreadable or partly wrong record gives the
// first-run values for whatever it lacks; a value of the wrong kind or out of range (stars 2.5 or -1, a
// page past the last) is named on the console, the first of them, once per reading.
class LevelSelect : public LevelSelectRecord, public std::enable_shared_from_this<LevelSelect> {
public:
    static std::shared_ptr<LevelSelect> create(LevelSelectRecord record, LevelSelectServices services = {});

    // Reads the stored progress into levelLocked and starsOnLevel.
    void loadProgress();

    // Reads the stored progress, sets currentPage to the stored page (1 when pages are not remembered)
    // and audioOn to the stored sound flag, and draws into the view: the background, the tiles of every
    // page with the current page on screen, and the arrows; listens for swipes. A grid drawn earlier by
    // this package is removed first. Only unlocked tiles take taps: a tap stores the page, plays the
    // select sound, sets currentLevel, stops the swipes, grows the tile to 1.2 times in 50 ms and then
    // goes to playScene with sboardEffect over sboardTime (asked for at the tap, so from then on the
    // screen takes no more input).
    void drawGrid(Group& view);

    // Replaces the stored stars of a level (1..totalLevels), also by a lower count. Clamped to
    // 0..maxStars.
    void setStars(int stars, int level);
    // Unlocks level currentLevel + 1 when it is one of the levels; otherwise does nothing.
    void unlockNextLevel();
    // Whether a level follows `level`.
    bool hasNextLevel(int level) const { return level + 1 <= totalLevels; }

    // The grid of the last drawing, while it is displayed.
    std::shared_ptr<Group> grid() const { return m_grid.lock(); }
    bool isSliding() const { return m_sliding; }

    // Shows a neighbouring page as a swipe or an arrow tap does: slides, plays the page sound. False
    // when there is no such page, a slide is under way or a tile was tapped.
    bool showNextPage();
    bool showPrevPage();

protected:
    LevelSelect(LevelSelectRecord record, LevelSelectServices services);

private:
    struct Progress {
        std::vector<bool> locked;
        std::vector<int> stars;
        int page = 1;
        bool soundOn = true;
    };
    Progress firstRun() const;
    Progress readProgress() const;
    void saveProgress() const;
    void ensureLoaded();
    const RecordStore& store() const;
    void publish();
    void updateNumPages();

    void buildTile(Group& page, int level, float x, float y);
    void onTileTap(int level, const std::shared_ptr<DisplayObject>& tile);
    bool onSwipeTouch(const TouchEvent& event);
    bool slideTo(int page, const std::string& soundFile);
    void updateArrows();
    void play(const std::string& file);

    LevelSelectServices m_services;
    std::map<std::string, AudioHandle> m_sounds; // loaded by the default player
    Progress m_progress;
    bool m_loaded = false;
    bool m_sliding = false;
    bool m_leaving = false; // a tile was tapped: the grid takes no more input
    std::weak_ptr<Group> m_grid, m_pages;
    std::weak_ptr<DisplayObject> m_swipeArea, m_prevArrow, m_nextArrow;
    int m_swipeListener = 0;
    float m_pageWidth = 0;
};

} // namespace engine
