/*
 * Builds the full-screen window that shows a leaderboard or a list of achievements, and takes it
 * down again. Opening turns a view into display objects under one group: a backdrop over the
 * visible area, then a panel with window, title, rows and hint, placed by the numbers in the look.
 * It then hands that group and a key handler to the input as the system screen and suspends the
 * runtime. Closing, by tap, key, reopening or destruction, undoes these steps and runs the
 * caller's callback last, except on destruction. The group pointer tells whether the screen is
 * open.
 */
#include "engine/games-service-screen.hpp"

#include "engine/device.hpp"
#include "engine/display.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"

#include <algorithm>
#include <string_view>

namespace engine {

namespace {

// Used only when the window is drawn as a rectangle; a window image gets no stroke.
constexpr float borderWidth = 2;
// Of a row of the achievements: where its two lines sit (from the row's centre) and the share of the
// row each may take, as shares of the row's height.
constexpr float nameShareY = -0.23f, stateShareY = 0.27f;
// The two lines meet without overlapping: the name spans -0.23 ± 0.275, so -0.505 to 0.045 of the
// row's height, and the state 0.27 ± 0.225, so 0.045 to 0.495. Change a position and its share
// together.
constexpr float nameHeightShare = 0.55f, stateHeightShare = 0.45f;
// Of a row of the leaderboard: where the player's name begins, and the shares of the row's width the
// rank, the name and the score may take.
constexpr float playerShareX = 0.2f;
// The rank starts and the score ends rowPadding inside the row. At full width the rank reaches
// 0.18 plus the padding while the name starts at 0.2, and the name ends at 0.6 while the score
// starts at 0.62 minus the padding, so a padding of up to 2% of the width keeps them apart.
constexpr float rankWidthShare = 0.18f, playerWidthShare = 0.4f, scoreWidthShare = 0.38f;
// The hint's room, as a share of its font size.
constexpr float hintHeightShare = 1.5f;

// The service's own texts, in the languages its screens speak.
struct ScreenTexts {
    // Two lower-case letters, since textsFor compares exactly the first two characters.
    std::string_view language;
    // The table below fills these by position, so a new text must go into the same place in each
    // of its rows. The plural text starts with a space because stateOf joins it directly to the
    // number.
    std::string_view leaderboard, achievements, player, unlocked, locked, oneStep, steps, noScores,
        noAchievements, hint;
};

// The first row doubles as the fallback for languages that are not listed.
constexpr ScreenTexts screenTexts[] = {
    {"en", "Leaderboard", "Achievements", "You", "Unlocked", "Locked", "1 step", " steps", "No scores yet",
     "No achievements yet", "Tap to close"},
    {"de", "Bestenliste", "Erfolge", "Du", "Freigeschaltet", "Gesperrt", "1 Schritt", " Schritte",
     "Noch keine Punkte", "Noch keine Erfolge", "Zum Schlie\u00dfen tippen"},
};

// "de-AT" is cut to "de" and finds the German row; "fr" or an empty language matches nothing and
// gets the first row. The result refers to the constant table, so it may be kept after the
// argument is gone.
const ScreenTexts& textsFor(std::string_view language) {
    for (const ScreenTexts& texts : screenTexts)
        if (language.substr(0, 2) == texts.language) return texts;
    return screenTexts[0];
}

// Unlocked wins over any step count. Otherwise 1 gives "1 step", 3 gives "3 steps", and 0 or less
// falls through to the locked text.
std::string stateOf(const GamesServiceView::Achievement& achievement, const ScreenTexts& texts) {
    if (achievement.unlocked) return std::string(texts.unlocked);
    if (achievement.steps == 1) return std::string(texts.oneStep);
    if (achievement.steps > 1) return std::to_string(achievement.steps) + std::string(texts.steps);
    return std::string(texts.locked);
}

// A one-line text, its left edge (anchorX 0), centre (0.5) or right edge (1) at (x, y), shrunk to
// its room.
void addText(Group* parent, const std::string& name, const TextParams& params, float anchorX,
             const Color& color) {
    auto text = Text::create(parent, params);
    // The vertical anchor is fixed at the middle, so y is the centre of the line whichever edge x
    // refers to.
    text->setAnchor(anchorX, 0.5f);
    text->setFillColor(color);
    text->setMyName(name);
}

// A line in place of rows that are not there.
void addEmptyLine(Group* panel, std::string_view text, const GamesServiceLook& look) {
    // The rows' position is the centre of their area, so the line stands in the middle of the
    // space the rows would have filled.
    addText(panel, "empty",
            {.text = std::string(text),
             .x = look.rowsX,
             .y = look.rowsY,
             .font = look.font,
             .fontSize = look.messageSize,
             .maxWidth = look.rowsWidth,
             .maxHeight = look.rowsHeight},
            0.5f, look.mutedColor);
}

void addLeaderboard(Group* panel, const GamesServiceView& view, const GamesServiceLook& look,
                    const ScreenTexts& texts) {
    if (view.scores.empty()) {
        addEmptyLine(panel, texts.noScores, look);
        return;
    }
    // Divided by the full length of a leaderboard, not by the scores at hand, so a short list
    // keeps its row height and fills the area from the top.
    const float rowHeight = look.rowsHeight / static_cast<float>(GamesService::leaderboardLength);
    const float width = std::min(look.leaderboardWidth, look.rowsWidth);
    // Positions inside a row count from its centre; inner is the distance from there to where the
    // outer texts begin or end.
    const float top = look.rowsY - look.rowsHeight / 2, inner = width / 2 - look.rowPadding;
    const std::string& scoreFont = look.scoreFont.empty() ? look.font : look.scoreFont;
    // A view may hold more scores than there is room for; the surplus at the end is left out.
    const std::size_t rows = std::min(view.scores.size(), GamesService::leaderboardLength);
    for (std::size_t index = 0; index < rows; ++index) {
        auto row = Group::create(panel);
        // The half places the row by its centre: with a row height of 30, the first lies at top +
        // 15 and the second at top + 45.
        row->setPosition(look.rowsX, top + (static_cast<float>(index) + 0.5f) * rowHeight);
        row->setMyName("row" + std::to_string(index + 1));
        // Created before the texts so that it lies beneath them.
        if (index % 2 == 1) Rect::create(row.get(), 0, 0, width, rowHeight)->setFillColor(look.stripeColor);
        addText(row.get(), "rank",
                {.text = std::to_string(index + 1) + ".",
                 .x = -inner,
                 .font = look.font,
                 .fontSize = look.rankSize,
                 .maxWidth = width * rankWidthShare,
                 .maxHeight = rowHeight},
                0, look.mutedColor);
        // The same word stands in each row, as the scores listed are the player's own.
        addText(row.get(), "player",
                {.text = std::string(texts.player),
                 .x = -width / 2 + width * playerShareX,
                 .font = look.font,
                 .fontSize = look.rankSize,
                 .maxWidth = width * playerWidthShare,
                 .maxHeight = rowHeight},
                0, look.textColor);
        addText(row.get(), "score",
                {.text = std::to_string(view.scores[index]),
                 .x = inner,
                 .font = scoreFont,
                 .fontSize = look.scoreSize,
                 .maxWidth = width * scoreWidthShare,
                 .maxHeight = rowHeight},
                1, look.textColor);
    }
}

void addAchievements(Group* panel, const GamesServiceView& view, const GamesServiceLook& look,
                     const ScreenTexts& texts) {
    // Returning here also keeps perColumn at 1 or more, which the divisions below rely on.
    if (view.achievements.empty()) {
        addEmptyLine(panel, texts.noAchievements, look);
        return;
    }
    // Down the first column, then down the second.
    const std::size_t perColumn = (view.achievements.size() + 1) / 2;
    // The rows share the height among themselves, so a longer list gives lower rows and smaller
    // room for their texts.
    const float rowHeight = look.rowsHeight / static_cast<float>(perColumn);
    // Two columns and the gap fill the rows' width: 600 with a gap of 20 gives columns of 290,
    // centred 145 and 455 from the left.
    const float columnWidth = (look.rowsWidth - look.columnGap) / 2;
    const float left = look.rowsX - look.rowsWidth / 2, top = look.rowsY - look.rowsHeight / 2;
    const float textX = -columnWidth / 2 + look.rowPadding, textWidth = columnWidth - 2 * look.rowPadding;
    for (std::size_t index = 0; index < view.achievements.size(); ++index) {
        const GamesServiceView::Achievement& achievement = view.achievements[index];
        const std::size_t column = index / perColumn, line = index % perColumn;
        auto row = Group::create(panel);
        row->setPosition(left + columnWidth / 2 + static_cast<float>(column) * (columnWidth + look.columnGap),
                         top + (static_cast<float>(line) + 0.5f) * rowHeight);
        row->setMyName("achievement" + std::to_string(index + 1));
        // Goes by the line, not the index, so the stripes of both columns lie side by side even
        // when perColumn is odd.
        if (line % 2 == 1)
            Rect::create(row.get(), 0, 0, columnWidth, rowHeight)->setFillColor(look.stripeColor);
        addText(row.get(), "name",
                {.text = achievement.name,
                 .x = textX,
                 .y = rowHeight * nameShareY,
                 .font = look.font,
                 .fontSize = look.nameSize,
                 .maxWidth = textWidth,
                 .maxHeight = rowHeight * nameHeightShare},
                0, look.textColor);
        addText(row.get(), "state",
                {.text = stateOf(achievement, texts),
                 .x = textX,
                 .y = rowHeight * stateShareY,
                 .font = look.font,
                 .fontSize = look.stateSize,
                 .maxWidth = textWidth,
                 .maxHeight = rowHeight * stateHeightShare},
                0, achievement.unlocked ? look.unlockedColor : look.mutedColor);
    }
}

} // namespace

// The runtime is kept by reference and must outlive the screen, whose destructor may still resume
// it.
GamesServiceScreen::GamesServiceScreen(Runtime& runtime) : m_runtime(runtime) {}

GamesServiceScreen::~GamesServiceScreen() {
    // Dropped before closing, so that destroying an open screen does not call back into its owner.
    m_closed = nullptr;
    close();
}

void GamesServiceScreen::open(const GamesServiceView& view, std::function<void()> closed) {
    // An earlier screen is closed completely first, and its callback runs before the new one is
    // stored. This also keeps suspend and resume paired.
    close();
    const GamesServiceLook& look = m_look;
    const ScreenTexts& texts = textsFor(m_runtime.device().language());
    const VisibleArea area = m_runtime.display().visibleArea();
    m_group = Group::create(m_runtime.display().stage().group());
    m_group->setMyName(groupName);
    m_closed = std::move(closed);

    auto backdrop = Rect::create(m_group.get(), area.centerX(), area.centerY(), area.width(), area.height());
    backdrop->setFillColor({0, 0, 0, look.backdropAlpha});
    backdrop->addTouchListener([](TouchEvent&) { return true; });
    // The listener holds this; it goes with the group, which the destructor removes through
    // close().
    backdrop->addTapListener([this](TapEvent&) {
        close();
        return true;
    });

    auto panel = Group::create(m_group.get());
    // From here on the look's positions are offsets from the centre of the visible area.
    panel->setPosition(area.centerX(), area.centerY());
    if (!look.windowImage.empty()) {
        Image::create(panel.get(), look.windowImage, look.windowWidth, look.windowHeight)
            ->setMyName("window");
    } else {
        auto window = Rect::create(panel.get(), 0, 0, look.windowWidth, look.windowHeight);
        window->setFillColor(look.windowColor);
        window->setStroke(look.borderColor, borderWidth);
        // Both kinds of window carry the same name, so a search by name need not know which was
        // built.
        window->setMyName("window");
    }
    const bool leaderboard = view.kind == GamesServiceView::Kind::leaderboard;
    addText(panel.get(), "title",
            {.text = std::string(leaderboard ? texts.leaderboard : texts.achievements),
             .y = look.titleY,
             .font = look.font,
             .fontSize = look.titleSize,
             .maxWidth = look.titleWidth,
             .maxHeight = look.titleHeight},
            0.5f, look.titleColor);
    if (leaderboard)
        addLeaderboard(panel.get(), view, look, texts);
    else
        addAchievements(panel.get(), view, look, texts);
    addText(panel.get(), "hint",
            {.text = std::string(texts.hint),
             .y = look.hintY,
             .font = look.font,
             .fontSize = look.hintSize,
             .maxWidth = look.rowsWidth,
             .maxHeight = look.hintSize * hintHeightShare},
            0.5f, look.mutedColor);

    // Nothing on the screen changes while it is open: it is drawn from one composed picture.
    m_group->setCached(true);
    // Registered once the group is complete; close() clears it again.
    m_runtime.input().setSystemScreen(m_group, [this](const KeyEvent& event) { onKey(event); });
    m_runtime.suspend();
}

void GamesServiceScreen::close() {
    // Makes a second call harmless: input and runtime are released once for each opening.
    if (!m_group) return;
    // The member is emptied before anything else happens, so a nested close() returns at once,
    // while the local pointer holds the group until this call ends.
    auto group = std::move(m_group);
    m_group.reset();
    group->removeSelf();
    m_runtime.input().clearSystemScreen();
    m_runtime.resume();
    // Taken out of the member and called last, when the screen is fully closed, so the callback
    // may open it again and store a new callback without losing it here.
    auto closed = std::move(m_closed);
    m_closed = nullptr;
    if (closed) closed();
}

void GamesServiceScreen::onKey(const KeyEvent& event) {
    // Acts on the release of the key; its press and other keys leave the screen open.
    if (event.phase == "up" && (event.keyName == "escape" || event.keyName == "back")) close();
}

} // namespace engine
