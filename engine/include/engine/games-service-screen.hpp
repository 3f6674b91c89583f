#pragma once

#include "engine/color.hpp"
#include "engine/games-service.hpp"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Group;
class Runtime;
struct KeyEvent;

// How the stand-in draws the games service's screens: a window with a title, the rows inside it and a
// line at its foot that says how to close it. Sizes in content units; positions are of centres, from
// the window's centre. Every text is one line, shrunk where it would not fit its room. Without a
// picture the window is a plain framed box.
struct GamesServiceLook {
    std::string windowImage; // stretched to the window's size
    float windowWidth = 440, windowHeight = 300;
    float backdropAlpha = 0.6f; // of the black veil over the app
    std::string font;           // for every text but the scores; empty: the system font
    std::string scoreFont;      // for the leaderboard's scores; empty: `font`
    float titleY = -125, titleWidth = 260, titleHeight = 30, titleSize = 18;
    // The rows' room. The leaderboard lays out GamesService::leaderboardLength rows in one column of
    // leaderboardWidth at its middle, a rank, the player and a score to each; the achievements fill two
    // columns across it, a name and its state to each row.
    float rowsX = 0, rowsY = 0, rowsWidth = 380, rowsHeight = 200;
    float leaderboardWidth = 260;
    float columnGap = 12;
    float rowPadding = 6; // between a row's edge and its texts
    float nameSize = 10, stateSize = 9, rankSize = 12, scoreSize = 13, messageSize = 13;
    float hintY = 130, hintSize = 9;
    Color titleColor{1, 1, 1, 1};
    Color textColor{0.122f, 0.141f, 0.188f, 1};
    Color mutedColor{0.373f, 0.42f, 0.471f, 1};
    Color unlockedColor{0.137f, 0.533f, 0.247f, 1};
    Color stripeColor{0, 0, 0, 0.06f}; // behind every other row
    Color windowColor{0.957f, 0.922f, 0.867f, 1};
    Color borderColor{0.353f, 0.275f, 0.196f, 1};
};

// The stand-in's side of the service's own screens. A screen lies above everything on the stage, in
// the look given; the app beneath is suspended (Runtime::suspend) and every touch, tap and key goes to
// the screen. A tap anywhere, or the release of Escape or of Android's back key, closes it, and the app
// goes on from where it was. Its texts are in the device's language: English or German, English for
// any other.
//
// The open screen's objects, by name: "window", "title", "hint"; the leaderboard's rows "row1",
// "row2", ... (best first), each with a "rank", a "player" and a "score", or an "empty" line; the
// achievements' rows "achievement1", "achievement2", ..., each with a "name" and a "state".
class GamesServiceScreen {
public:
    static constexpr const char* groupName = "gamesServiceScreen";

    explicit GamesServiceScreen(Runtime& runtime);
    // Takes an open screen away without calling its `closed`.
    ~GamesServiceScreen();
    GamesServiceScreen(const GamesServiceScreen&) = delete;
    GamesServiceScreen& operator=(const GamesServiceScreen&) = delete;

    void setLook(GamesServiceLook look) { m_look = std::move(look); }
    const GamesServiceLook& look() const { return m_look; }

    // Shows `view` and suspends the app. An open screen is closed first.
    void open(const GamesServiceView& view, std::function<void()> closed);
    // Closes the open screen as the player does, resumes the app and calls `closed`; nothing when no
    // screen is open.
    void close();
    bool isOpen() const { return m_group != nullptr; }
    // The open screen's group on the stage; null when none is open.
    Group* group() const { return m_group.get(); }

private:
    void onKey(const KeyEvent& event);

    Runtime& m_runtime;
    GamesServiceLook m_look;
    std::shared_ptr<Group> m_group;
    std::function<void()> m_closed;
};

GamesServiceScreen& gamesServiceScreen();

} // namespace engine
