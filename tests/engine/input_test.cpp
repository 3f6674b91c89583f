/*
 * Feeds touches, taps, pointer steps and keys straight into engine::input() and checks which
 * listeners hear them, and in what order. Listeners write to a log or count calls, and logs are
 * mostly compared whole, so an extra call fails a test just as a missing one does. What a listener
 * returns says whether it handled the event, which decides if objects beneath get it too. Focus, a
 * modal root and groups closed for input then change who can be reached. The parametrised test
 * checks which taps come out of raw press, move and release steps.
 */
#include "engine/display.hpp"
#include "engine/input.hpp"
#include "support/headless.hpp"

using engine::TouchPhase;
using testing_support::HeadlessTest;

class InputTest : public HeadlessTest {
protected:
    // Puts a rectangle on the stage that logs each touch as "name:phase". Boxes made later lie
    // above earlier ones. With handles false the touch is logged and passed on. The log is held by
    // reference and must outlive the listener's last call, while name and handles are copied.
    std::shared_ptr<engine::Rect> box(float x, float y, std::vector<std::string>& log, const std::string& name,
                                      bool handles = true) {
        auto rect = engine::Rect::create(engine::stage(), x, y, 40, 40);
        rect->addTouchListener([&log, name, handles](engine::TouchEvent& e) {
            // Indexed by the enum's value, so the names must stay in the order of TouchPhase.
            static const char* phases[] = {"began", "moved", "ended", "cancelled"};
            log.push_back(name + ":" + phases[static_cast<int>(e.phase)]);
            return handles;
        });
        return rect;
    }
};

TEST_F(InputTest, TouchGoesToTheTopmostObjectThatHandlesIt) {
    std::vector<std::string> log;
    auto below = box(100, 100, log, "below");
    // Hears the touch first but does not handle it, so the box beneath gets it as well.
    auto above = box(100, 100, log, "above", false);
    engine::input().touch(TouchPhase::began, 100, 100, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"above:began", "below:began"}));
}

TEST_F(InputTest, HiddenAndTransparentObjectsGetNoTouches) {
    std::vector<std::string> log;
    auto below = box(100, 100, log, "below");
    // This box and the next would handle the touch, so if either were reached it would be logged
    // and "below" would hear nothing.
    auto hidden = box(100, 100, log, "hidden");
    hidden->setVisible(false);
    auto clear = box(100, 100, log, "clear");
    clear->setAlpha(0);
    engine::input().touch(TouchPhase::began, 100, 100, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"below:began"}));
}

TEST_F(InputTest, HitTestableObjectsTakeTouchesHiddenOrTransparent) {
    std::vector<std::string> log;
    // Neither box handles the touch, so it passes through both and the log can show that each was
    // reached, the topmost first.
    auto hidden = box(100, 100, log, "hidden", false);
    hidden->setVisible(false);
    hidden->setHitTestable(true);
    auto clear = box(100, 100, log, "clear", false);
    clear->setAlpha(0);
    clear->setHitTestable(true);
    engine::input().touch(TouchPhase::began, 100, 100, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"clear:began", "hidden:began"}));
}

// A group is hit where one of its children takes touches: not over a transparent or hidden child
// unless that child is hit-testable, as for single objects.
TEST_F(InputTest, GroupIsHitOnlyWhereAChildTakesTouches) {
    struct Case {
        const char* child;
        bool hidden, transparent, hitTestable;
        bool hit;
    };
    const Case cases[] = {
        {"shown", false, false, false, true},
        {"transparent", false, true, false, false},
        {"hidden", true, false, false, false},
        {"transparent, hit-testable", false, true, true, true},
        {"hidden, hit-testable", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        auto group = engine::Group::create(engine::stage());
        // Shown in every case and far from the touched point, so a miss at x = 300 comes from the
        // other child and not from the group being unreachable.
        engine::Rect::create(group.get(), 100, 100, 40, 40); // a shown child elsewhere
        auto child = engine::Rect::create(group.get(), 300, 100, 40, 40);
        child->setVisible(!c.hidden);
        child->setAlpha(c.transparent ? 0 : 1);
        child->setHitTestable(c.hitTestable);
        int touches = 0, taps = 0;
        // The comma expression counts the call and then returns true, so the event is handled.
        group->addTouchListener([&](engine::TouchEvent&) { return ++touches, true; });
        group->addTapListener([&](engine::TapEvent&) { return ++taps, true; });
        engine::input().touch(TouchPhase::began, 300, 100, 0, 0);
        engine::input().touch(TouchPhase::ended, 300, 100, 0, 10);
        engine::input().tap(300, 100, 1, 10);
        // A hit counts 2, one for the press and one for the release.
        EXPECT_EQ(touches, c.hit ? 2 : 0);
        EXPECT_EQ(taps, c.hit ? 1 : 0);
        EXPECT_EQ(group->hitTest({300, 100}), c.hit);
        EXPECT_TRUE(group->hitTest({100, 100}));
        // The listeners refer to this pass's counters, and the next pass touches the same point,
        // so the group has to leave the stage first.
        group->removeSelf();
    }
}

TEST_F(InputTest, FocusSendsEveryLaterPhaseToOneObject) {
    std::vector<std::string> log;
    auto dragged = engine::Rect::create(engine::stage(), 100, 100, 40, 40);
    auto other = box(300, 100, log, "other");
    dragged->addTouchListener([&](engine::TouchEvent& e) {
        static const char* phases[] = {"began", "moved", "ended", "cancelled"};
        log.push_back(std::string("dragged:") + phases[static_cast<int>(e.phase)]);
        // The focus is tied to the touch's id and set during its first phase, so the move and the
        // release come here wherever they happen.
        if (e.phase == TouchPhase::began) engine::input().setFocus(e.target, e.id);
        return true;
    });
    auto& in = engine::input();
    in.touch(TouchPhase::began, 100, 100, 0, 0);
    in.touch(TouchPhase::moved, 300, 100, 0, 10); // over the other object
    in.touch(TouchPhase::ended, 300, 100, 0, 20);
    // The same id as before, yet the touch goes to the object under it again.
    in.touch(TouchPhase::began, 300, 100, 0, 30); // the focus ended with the touch
    EXPECT_EQ(log, (std::vector<std::string>{"dragged:began", "dragged:moved", "dragged:ended", "other:began"}));
}

TEST_F(InputTest, ModalRootBlocksEverythingBeneath) {
    std::vector<std::string> log;
    auto beneath = box(100, 100, log, "beneath");
    auto overlay = engine::Group::create(engine::stage());
    auto button = engine::Rect::create(overlay.get(), 300, 100, 40, 40);
    button->addTapListener([&](engine::TapEvent&) {
        log.push_back("button:tap");
        return true;
    });
    beneath->addTapListener([&](engine::TapEvent&) {
        log.push_back("beneath:tap");
        return true;
    });
    // From here on only the overlay and what is in it can be hit. The tap at 100 finds no button
    // there and is dropped rather than passed down to "beneath".
    engine::input().setModalRoot(overlay);
    tap(100, 100);
    tap(300, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"button:tap"}));
    engine::input().clearModalRoot();
    tap(100, 100);
    // The same tap as the blocked one now arrives, so the modal root alone had kept it away.
    EXPECT_EQ(log.back(), "beneath:tap");
}

// The time is in milliseconds and handed in with the step, so long presses and pauses need no real
// waiting.
struct PointerStep {
    TouchPhase phase;
    float x, y;
    double at;
};

struct PointerCase {
    const char* name;
    std::vector<PointerStep> steps;
    std::vector<int> taps; // numTaps of each tap the object gets
};

class PointerTapTest : public InputTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerTapTest, TapsComeFromShortStillPressesAndCountUpInARow) {
    // Large enough that all the steps below stay on it: a missing tap is then due to distance or
    // time, not to leaving the object.
    auto rect = engine::Rect::create(engine::stage(), 100, 100, 200, 200);
    std::vector<int> counts;
    testing_support::recordTaps(*rect, counts);
    for (const auto& s : GetParam().steps)
        engine::input().pointer(s.phase, s.x, s.y, 0, s.at);
    EXPECT_EQ(counts, GetParam().taps);
}

// Taking the limits from Input lets the edge cases follow when they change. The fixed positions
// still assume a slop of at least 3, for the release at 103, and less than 30, for the drag to
// 130.
constexpr float slop = engine::Input::tapSlop;
constexpr double soon = engine::Input::doubleTapMs;
constexpr auto began = TouchPhase::began;
constexpr auto moved = TouchPhase::moved;
constexpr auto ended = TouchPhase::ended;

// The limits themselves still count: a move of exactly the slop, a press of 1000 ms, and a second
// release doubleTapMs after the first. One unit more fails each time: 1001 ms gives no tap, and a
// second release at 81 + soon after one at 80 starts again at 1. A drag that returns to its start
// is no tap either. The lambda at the end names each case, and such names must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Pointer, PointerTapTest,
    ::testing::Values(
        PointerCase{"PressAndRelease", {{began, 100, 100, 0}, {ended, 100, 100, 80}}, {1}},
        PointerCase{"WobbleWithinTheSlop", {{began, 100, 100, 0}, {moved, 100 + slop, 100, 40}, {ended, 103, 100, 80}}, {1}},
        PointerCase{"ReleasedPastTheSlop", {{began, 100, 100, 0}, {ended, 100 + slop + 1, 100, 80}}, {}},
        PointerCase{"MovedPastTheSlopAndBack",
                    {{began, 100, 100, 0}, {moved, 130, 100, 40}, {moved, 100, 100, 60}, {ended, 100, 100, 80}},
                    {}},
        PointerCase{"ReleasedAfterASecond", {{began, 100, 100, 0}, {ended, 100, 100, 1000}}, {1}},
        PointerCase{"HeldLongerThanASecond", {{began, 100, 100, 0}, {ended, 100, 100, 1001}}, {}},
        PointerCase{"ReleaseWithoutAPress", {{ended, 100, 100, 0}}, {}},
        PointerCase{"CancelledIsNoTap", {{began, 100, 100, 0}, {TouchPhase::cancelled, 100, 100, 80}}, {}},
        PointerCase{"TwoInTimeAtOnePlace",
                    {{began, 100, 100, 0}, {ended, 101, 100, 80}, {began, 100, 100, 200}, {ended, 100, 100, 80 + soon}},
                    {1, 2}},
        PointerCase{"ThreeInARow",
                    {{began, 100, 100, 0}, {ended, 100, 100, 0}, {began, 100, 100, 0}, {ended, 100, 100, 0},
                     {began, 100, 100, 0}, {ended, 100, 100, 0}},
                    {1, 2, 3}},
        PointerCase{"SecondTooLate",
                    {{began, 100, 100, 0}, {ended, 100, 100, 80}, {began, 100, 100, 300}, {ended, 100, 100, 81 + soon}},
                    {1, 1}},
        PointerCase{"SecondTooFarAway",
                    {{began, 100, 100, 0}, {ended, 100, 100, 80}, {began, 150, 100, 150}, {ended, 150, 100, 200}},
                    {1, 1}},
        PointerCase{"ADragBetweenIsNoTap",
                    {{began, 100, 100, 0}, {ended, 100, 100, 80}, {began, 100, 100, 2000}, {moved, 130, 100, 2050},
                     {ended, 130, 100, 2100}},
                    {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// touch() makes no taps of its own, even from a short still press; in these tests taps come from
// tap() or from pointer().
TEST_F(InputTest, TapsAndTouchesAreSeparateEvents) {
    auto rect = engine::Rect::create(engine::stage(), 100, 100, 40, 40);
    int taps = 0;
    rect->addTapListener([&](engine::TapEvent&) { return ++taps, true; });
    engine::input().touch(TouchPhase::began, 100, 100, 0, 0);
    engine::input().touch(TouchPhase::ended, 100, 100, 0, 10);
    EXPECT_EQ(taps, 0);
}

TEST_F(InputTest, KeyListenersGetPhaseAndName) {
    std::vector<std::string> keys;
    engine::input().addKeyListener([&](const engine::KeyEvent& e) {
        keys.push_back(e.phase + ":" + e.keyName);
        return false;
    });
    engine::input().key("down", "p");
    engine::input().key("up", "p");
    EXPECT_EQ(keys, (std::vector<std::string>{"down:p", "up:p"}));
}

// A group closed for input lets no new touch or tap reach anything in it; a touch that already has the
// focus goes on to its end, so a drag in progress is let go.
TEST_F(InputTest, ClosedGroupTakesNoNewInputButAFocusedTouchEnds) {
    std::vector<std::string> log;
    auto group = engine::Group::create(engine::stage());
    auto held = box(100, 100, log, "held");
    // box() creates on the stage, so the rectangle is moved into the group here.
    group->insert(held);
    auto other = box(300, 100, log, "other");
    group->insert(other);
    int taps = 0;
    other->addTapListener([&](engine::TapEvent&) { return ++taps, true; });
    engine::input().touch(TouchPhase::began, 100, 100, 0, 0);
    engine::input().setFocus(held, 0);
    // Closed while touch 0 is down and focused on "held": its release is still delivered.
    group->setAcceptsInput(false);
    engine::input().touch(TouchPhase::ended, 100, 100, 0, 10);
    // A different id, so the focus of touch 0 plays no part and only the closed group can keep
    // this touch out.
    engine::input().touch(TouchPhase::began, 300, 100, 1, 20);
    engine::input().tap(300, 100, 1, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"held:began", "held:ended"}));
    EXPECT_EQ(taps, 0);
    // The tap that was lost before gets through once the group is open again.
    group->setAcceptsInput(true);
    engine::input().tap(300, 100, 1, 40);
    EXPECT_EQ(taps, 1);
}
