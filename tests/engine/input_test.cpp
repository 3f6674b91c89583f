#include "engine/display.hpp"
#include "engine/input.hpp"
#include "support/headless.hpp"

using engine::TouchPhase;
using testing_support::HeadlessTest;

class InputTest : public HeadlessTest {
protected:
    std::shared_ptr<engine::Rect> box(float x, float y, std::vector<std::string>& log, const std::string& name,
                                      bool handles = true) {
        auto rect = engine::Rect::create(engine::stage(), x, y, 40, 40);
        rect->addTouchListener([&log, name, handles](engine::TouchEvent& e) {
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
    auto above = box(100, 100, log, "above", false);
    engine::input().touch(TouchPhase::began, 100, 100, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"above:began", "below:began"}));
}

TEST_F(InputTest, HiddenAndTransparentObjectsGetNoTouches) {
    std::vector<std::string> log;
    auto below = box(100, 100, log, "below");
    auto hidden = box(100, 100, log, "hidden");
    hidden->setVisible(false);
    auto clear = box(100, 100, log, "clear");
    clear->setAlpha(0);
    engine::input().touch(TouchPhase::began, 100, 100, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"below:began"}));
}

TEST_F(InputTest, HitTestableObjectsTakeTouchesHiddenOrTransparent) {
    std::vector<std::string> log;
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
        engine::Rect::create(group.get(), 100, 100, 40, 40); // a shown child elsewhere
        auto child = engine::Rect::create(group.get(), 300, 100, 40, 40);
        child->setVisible(!c.hidden);
        child->setAlpha(c.transparent ? 0 : 1);
        child->setHitTestable(c.hitTestable);
        int touches = 0, taps = 0;
        group->addTouchListener([&](engine::TouchEvent&) { return ++touches, true; });
        group->addTapListener([&](engine::TapEvent&) { return ++taps, true; });
        engine::input().touch(TouchPhase::began, 300, 100, 0, 0);
        engine::input().touch(TouchPhase::ended, 300, 100, 0, 10);
        engine::input().tap(300, 100, 1, 10);
        EXPECT_EQ(touches, c.hit ? 2 : 0);
        EXPECT_EQ(taps, c.hit ? 1 : 0);
        EXPECT_EQ(group->hitTest({300, 100}), c.hit);
        EXPECT_TRUE(group->hitTest({100, 100}));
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
        if (e.phase == TouchPhase::began) engine::input().setFocus(e.target, e.id);
        return true;
    });
    auto& in = engine::input();
    in.touch(TouchPhase::began, 100, 100, 0, 0);
    in.touch(TouchPhase::moved, 300, 100, 0, 10); // over the other object
    in.touch(TouchPhase::ended, 300, 100, 0, 20);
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
    engine::input().setModalRoot(overlay);
    tap(100, 100);
    tap(300, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"button:tap"}));
    engine::input().clearModalRoot();
    tap(100, 100);
    EXPECT_EQ(log.back(), "beneath:tap");
}

TEST_F(InputTest, PointerMakesTapsAndCountsADoubleTap) {
    auto rect = engine::Rect::create(engine::stage(), 100, 100, 40, 40);
    std::vector<int> counts;
    rect->addTapListener([&](engine::TapEvent& e) {
        counts.push_back(e.numTaps);
        return true;
    });
    auto& in = engine::input();
    in.pointer(TouchPhase::began, 100, 100, 0, 0);
    in.pointer(TouchPhase::ended, 101, 100, 0, 80);
    in.pointer(TouchPhase::began, 100, 100, 0, 200);
    in.pointer(TouchPhase::ended, 100, 100, 0, 260);
    in.pointer(TouchPhase::began, 100, 100, 0, 2000); // a drag is no tap
    in.pointer(TouchPhase::moved, 130, 100, 0, 2050);
    in.pointer(TouchPhase::ended, 130, 100, 0, 2100);
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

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
