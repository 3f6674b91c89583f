/*
 * Checks callables that bind a member function to an object without keeping it alive. While the
 * object lives, a call goes through with the bound values first; afterwards it does nothing and
 * returns an empty result. A plain counter covers the call itself, and a display object covers the
 * use with timers and with cleanups that run during removal.
 */
#include "engine/display.hpp"
#include "engine/timer.hpp"
#include "engine/weak-bind.hpp"
#include "support/headless.hpp"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using testing_support::HeadlessTest;

namespace {

// Its methods return an int, a string, a bool and nothing, so each kind of empty answer can be
// tested. The call count shows whether a method really ran.
struct Counter {
    int calls = 0;
    int add(int bound, int called) {
        ++calls;
        return bound + called;
    }
    std::string label(const std::string& prefix, const std::string& name) {
        ++calls;
        return prefix + name;
    }
    bool accept(int value) {
        ++calls;
        return value > 0;
    }
    void tick() { ++calls; }
};

// An object owned through its base's enable_shared_from_this, as every display object is.
class Probe final : public engine::Group {
public:
    // The constructor is private, so std::make_shared cannot reach it and the object is built with
    // new.
    static std::shared_ptr<Probe> create() { return std::shared_ptr<Probe>(new Probe()); }
    // Binds from a plain `this`, so the owner has to be found through the base class. That needs a
    // shared_ptr to own the object already, which rules out a call from the constructor.
    void watchRemoval() { addCleanup(engine::weakBind(this, &Probe::onCleanup)); }
    void onCleanup() { removedWhenCalled.push_back(isRemoved()); }
    void onTick() { ++ticks; }
    void onTimer(const engine::TimerEvent& event) { counts.push_back(event.count); }

    std::vector<bool> removedWhenCalled;
    int ticks = 0;
    std::vector<int> counts;

private:
    Probe() = default;
};

} // namespace

TEST(WeakBind, CallsThroughWithTheBoundValuesFirstAndReturnsTheResult) {
    auto counter = std::make_shared<Counter>();
    auto add = engine::weakBind(counter, &Counter::add, 10);
    // 10 is bound and 5 comes with the call: 10 + 5 = 15, then 10 - 3 = 7.
    EXPECT_EQ(add(5), 15);
    EXPECT_EQ(add(-3), 7);

    std::string prefix = "level ";
    // A weak_ptr is taken as well as a shared_ptr. The prefix is stored as a copy, so the change
    // on the next line does not reach it.
    auto label = engine::weakBind(std::weak_ptr<Counter>(counter), &Counter::label, prefix);
    prefix = "changed after binding";
    EXPECT_EQ(label(std::string("3")), "level 3");
    EXPECT_EQ(counter->calls, 3);

    // The callable has the shape of the member after its bound values, and no other.
    static_assert(std::is_constructible_v<std::function<int(int)>, decltype(add)>);
    static_assert(!std::is_constructible_v<std::function<int()>, decltype(add)>);
    static_assert(!std::is_constructible_v<std::function<int(int, int)>, decltype(add)>);
}

TEST(WeakBind, KeepsNothingAliveAndAnswersEmptyOnceTheObjectIsGone) {
    auto counter = std::make_shared<Counter>();
    std::weak_ptr<Counter> watch = counter;
    auto add = engine::weakBind(counter, &Counter::add, 10);
    auto label = engine::weakBind(counter, &Counter::label, std::string("level "));
    auto accept = engine::weakBind(counter, &Counter::accept);
    auto tick = engine::weakBind(counter, &Counter::tick);
    // Four callables exist and the test's pointer is still the only owner.
    EXPECT_EQ(counter.use_count(), 1);
    EXPECT_TRUE(accept(1));

    counter.reset();
    ASSERT_TRUE(watch.expired());
    // The answers are the empty values of each return type: 0, "" and false. accept(1) was true
    // above, so false here means that the member was not called.
    EXPECT_EQ(add(5), 0);
    EXPECT_EQ(label(std::string("3")), "");
    EXPECT_FALSE(accept(1));
    tick();
}

class WeakBindTest : public HeadlessTest {};

TEST_F(WeakBindTest, TimersReachTheMemberOfTheirShapeUntilTheObjectIsDestroyed) {
    auto probe = Probe::create();
    // A count of 0 repeats without end, while 3 stops after three firings. One member takes the
    // timer event and the other takes nothing, and both fit.
    engine::timers().performWithDelay(100, engine::weakBind(probe, &Probe::onTick), 0);
    engine::timers().performWithDelay(100, engine::weakBind(probe, &Probe::onTimer), 3);
    // Firings fall at 100, 200 and 300 ms, and the next would come at 400, which makes three of
    // each.
    advance(350);
    EXPECT_EQ(probe->ticks, 3);
    EXPECT_EQ(probe->counts, (std::vector<int>{1, 2, 3}));

    // The probe was given no parent, so this was its last owner and it is destroyed here.
    probe.reset();
    advance(500); // the endless timer keeps firing into a destroyed object: nothing happens
}

TEST_F(WeakBindTest, ThisOfAnObjectOwnedThroughItsBaseIsCalledWhileRemovedButAlive) {
    auto probe = Probe::create();
    probe->watchRemoval();
    // The cleanup is stored in the probe itself. If it owned the probe, the two would keep each
    // other alive and the count would be 2.
    EXPECT_EQ(probe.use_count(), 1);
    probe->removeSelf();
    // One entry means one call, and true means that the probe already counted as removed while it
    // ran.
    EXPECT_EQ(probe->removedWhenCalled, std::vector<bool>{true});
}
