/*
 * Runs bombs through building, falling, burning, pausing, dragging and removal in simulated time,
 * checked to the frame. A test makes a bomb in an offset layer, lights it with a callback that
 * counts explosions, moves the clock on and then reads the label, ticks, sound channels, blast
 * sprites and console lines. Bombs share channel 3 for their fuse sound, and the console keeps its
 * lines between cases, so loops remove their bombs and clear the console where a later count
 * depends on it. Touch tests build on the same fixture, with physics running without gravity and a
 * rectangle beneath the bomb that counts what gets through.
 */
#include "scene/game/lib/bomb.hpp"

#include "config/game-config.hpp"
#include "engine/audio.hpp"
#include "engine/console.hpp"
#include "engine/input.hpp"
#include "engine/physics.hpp"
#include "engine/renderer.hpp"
#include "engine/timer.hpp"
#include "scene/sfx.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::GameTest;

namespace {

// One frame is about 16.7 ms. The times used here are whole frames (100 ms is 6, 250 ms is 15), so
// "minus frameMs" means the last frame before something is due.
constexpr double frameMs = 1000.0 / 60;

class BombTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Comes before any bomb is made, because a bomb starts its fuse sound as soon as it is
        // created.
        sfx::init();
        // A layer away from the content origin, so that layer and content positions differ.
        layer = engine::Group::create(engine::display().stage().sceneLayer().get());
        // A bomb at (200, 150) in this layer therefore lies at (240, 180) on the content, the
        // point the touch and blast checks use.
        layer->setPosition(40, 30);
    }

    // Fills in only what the caller left out. Tests of missing values must call Bomb::create
    // directly, since nothing would be missing after this.
    std::shared_ptr<Bomb> make(BombParams params = {}) {
        if (!params.x) params.x = 200;
        if (!params.y) params.y = 150;
        if (!params.frenzyCallback)
            params.frenzyCallback = [this](Bomb& bomb) { frenzyTouched.push_back(&bomb); };
        auto bomb = Bomb::create(params);
        layer->insert(bomb);
        return bomb;
    }
    // Lights the fuse with a callback that counts its calls in `explosions`.
    std::shared_ptr<Bomb> makeLit(BombParams params = {}) {
        auto bomb = make(std::move(params));
        // The counter belongs to the fixture and adds up over all bombs lit here, so tests with
        // several rounds set it back to 0.
        bomb->startBombTimer([this] { ++explosions; });
        return bomb;
    }

    // Counts whole lines that match exactly, over everything printed since the console was last
    // cleared.
    long countLines(const std::string& line) {
        const auto& lines = consoleLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    // The blast sprites lying on the stage's root, above every scene.
    std::vector<std::shared_ptr<engine::Sprite>> blasts() {
        std::vector<std::shared_ptr<engine::Sprite>> found;
        // Looks only at the stage's direct children and keeps the sprites. Scene groups, and the
        // bombs within them, are passed over.
        for (const auto& child : engine::stage()->children())
            if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(child)) found.push_back(sprite);
        return found;
    }
    static engine::Audio& audio() { return engine::audio(); }
    // Channels 4 to 32 that are playing.
    static int busyFreeChannels() {
        int busy = 0;
        // Starts past channel 3 so that a fuse sound is never taken for an explosion, and includes
        // channelCount, the last channel.
        for (int channel = 4; channel <= engine::Audio::channelCount; ++channel)
            busy += audio().isChannelPlaying(channel);
        return busy;
    }
    // Advances to the given time since the test began (a frame boundary), so that checks read as a
    // timeline.
    void advanceTo(double ms) { advance(ms - engine::runtime().now()); }

    std::shared_ptr<engine::Group> layer;
    // Plain pointers, used only to compare which bomb was touched; they keep no bomb alive.
    std::vector<Bomb*> frenzyTouched;
    int explosions = 0;
};

TEST_F(BombTest, IsBuiltWithFullLabelAndFuseSoundButUnlitFuse) {
    auto bomb = make();
    EXPECT_EQ(bomb->myName(), "bomb");
    EXPECT_EQ(bomb->x(), 200);
    EXPECT_EQ(bomb->y(), 150);
    EXPECT_TRUE(engine::physics().hasBody(*bomb));
    ASSERT_EQ(bomb->numChildren(), 2u);
    EXPECT_EQ(bomb->child(0), bomb->picture());
    EXPECT_EQ(bomb->child(1), bomb->fuseLabel()); // above the picture
    EXPECT_EQ(bomb->picture()->path(), "scene/game/img/bomb.png");
    EXPECT_TRUE(bomb->picture()->loaded());
    EXPECT_EQ(bomb->picture()->x(), 0);
    EXPECT_EQ(bomb->picture()->y(), 0);
    const auto& label = bomb->fuseLabel();
    EXPECT_EQ(label->text(), "10");
    EXPECT_EQ(label->fontSize(), 15);
    EXPECT_EQ(label->font(), "");
    EXPECT_EQ(label->x(), -8);
    EXPECT_EQ(label->y(), 2);
    // The fuse sound plays from creation on, though no fuse timer exists until startBombTimer is
    // called.
    EXPECT_EQ(bomb->fuseSoundChannel(), std::optional<int>(3));
    EXPECT_TRUE(audio().isChannelPlaying(3));
    EXPECT_FALSE(bomb->fuseTimer().valid());

    // Twice the time a lit fuse takes at its usual interval.
    advance(20'000); // no fuse burns until it is lit
    EXPECT_EQ(label->text(), "10");
    EXPECT_EQ(bomb->fuseTickCount(), 0);
    EXPECT_FALSE(bomb->isRemoved());
    EXPECT_EQ(explosions, 0);
}

TEST_F(BombTest, MissingRequiredValuesAreRefusedWithTheirTexts) {
    auto callback = [](Bomb&) {};
    struct Case {
        const char* name;
        BombParams params;
        const char* error;
    };
    // A missing x and a missing y give the same text, as the two are refused together as a
    // position.
    const Case cases[] = {
        {"no x", {.y = 1, .frenzyCallback = callback}, "No bomb position (x, y) listed"},
        {"no y", {.x = 1, .frenzyCallback = callback}, "No bomb position (x, y) listed"},
        {"no frenzy callback", {.x = 1, .y = 1}, "No frenzyCallback function listed"},
    };
    using testing::StrEq;
    using testing::ThrowsMessage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { Bomb::create(c.params); }, ThrowsMessage<std::invalid_argument>(StrEq(c.error)));
    }

    auto bomb = make();
    EXPECT_THAT([&] { bomb->startBombTimer({}); },
                ThrowsMessage<std::invalid_argument>(StrEq("No explosionCallback function listed")));
    // The refused start must leave the fuse unlit, with no timer running towards a callback that
    // does not exist.
    EXPECT_FALSE(bomb->fuseTimer().valid());
    EXPECT_THAT([&] { bomb->startMovement({}); },
                ThrowsMessage<std::invalid_argument>(StrEq("No callback function listed")));
}

// The bomb picture is 42 x 48: never enlarged, shrunk with its aspect kept.
TEST_F(BombTest, PictureIsFittedIntoItsBoxButNeverEnlarged) {
    struct Case {
        float boxWidth, boxHeight, shownWidth, shownHeight;
    };
    // The scale is the smallest of box width / 42, box height / 48 and 1. For 96 x 24 that is 0.5,
    // giving 21 x 24; for 14 x 60 it is a third, giving 14 x 16; for 200 x 48 it stays 1.
    const Case cases[] = {
        {64, 64, 42, 48}, {50, 50, 42, 48}, {200, 48, 42, 48},
        {24, 24, 21, 24}, {96, 24, 21, 24}, {14, 60, 14, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.boxWidth) + " x " + std::to_string(c.boxHeight));
        auto bomb = make({.width = c.boxWidth, .height = c.boxHeight});
        const auto& picture = bomb->picture();
        EXPECT_FLOAT_EQ(picture->width() * picture->xScale(), c.shownWidth);
        EXPECT_FLOAT_EQ(picture->height() * picture->yScale(), c.shownHeight);
        bomb->removeSelf();
    }
}

// The body is the fitted picture: the bomb falls through another piece (category 1), lands on a
// belt-like floor (category 2) that does not bounce, comes back up at about 0.1 of its impact speed
// and rests with its picture's bottom on the floor.
TEST_F(BombTest, BodyIsTheFittedPictureAndBouncesOffTheFloorAtOneTenthOfItsImpactSpeed) {
    struct Case {
        // The bomb rests half its picture's height above the floor: 290 - 48 / 2 = 266 for the
        // large box, 290 - 24 / 2 = 278 for the small one. A body of unscaled size would fail the
        // second case.
        float box, restingY; // the floor's top is at 290
    };
    for (const Case c : {Case{64, 266}, Case{24, 278}}) {
        SCOPED_TRACE("box " + std::to_string(c.box));
        // Lies across the bomb's way, from y 190 to 210. If the bomb collided with category 1 it
        // would stop here and never reach its resting place.
        auto piece = engine::Rect::create(layer.get(), 200, 200, 400, 20);
        engine::physics().addBody(*piece,
                                  {.type = engine::BodyType::staticBody, .bounce = 0, .categoryBits = 1});
        auto floor = engine::Rect::create(layer.get(), 200, 300, 400, 20);
        engine::physics().addBody(*floor,
                                  {.type = engine::BodyType::staticBody, .bounce = 0, .categoryBits = 2});
        auto bomb = make({.y = 100, .width = c.box, .height = c.box});
        engine::physics().start();
        float impact = 0, rebound = 0;
        for (int frame = 0; frame < 180; ++frame) {
            step();
            // y grows downwards, so a positive speed is falling and a negative one is rising.
            const float vy = engine::physics().getLinearVelocity(*bomb).y;
            impact = std::max(impact, vy);
            // Counts upward speed only after the bomb has fallen, and keeps the largest, which is
            // that of the first bounce.
            if (impact > 0 && vy < 0) rebound = std::max(rebound, -vy);
        }
        EXPECT_NEAR(bomb->y(), c.restingY, 1);
        // Makes sure there was a real fall before dividing by its speed.
        ASSERT_GT(impact, 100);
        EXPECT_NEAR(rebound / impact, 0.1f, 0.05f);
        engine::physics().pause();
        // The three objects differ in type, so each is cast to the common base to fit in one list.
        // All must go, or the next round's bomb would meet this round's pieces.
        for (auto* object : {static_cast<engine::DisplayObject*>(bomb.get()),
                             static_cast<engine::DisplayObject*>(piece.get()),
                             static_cast<engine::DisplayObject*>(floor.get())})
            object->removeSelf();
    }
}

// Label before and at every tick, then the explosion exactly 100 ms after the empty label.
TEST_F(BombTest, LabelCountsDownEachIntervalAndExplosionFollowsEmptyLabelByHundredMilliseconds) {
    // Both intervals are whole numbers of frames, so each tick falls exactly on a checked frame.
    for (const int interval : {1000, 250}) {
        SCOPED_TRACE("interval " + std::to_string(interval));
        const double start = engine::runtime().now();
        explosions = 0;
        auto bomb = makeLit({.bombTimerInterval = interval});
        for (int tick = 1; tick <= 9; ++tick) {
            // Each tick is checked on the frame before and on the frame itself: for tick 1 the
            // label still shows "10" and then "9".
            advanceTo(start + tick * interval - frameMs);
            EXPECT_EQ(bomb->fuseLabel()->text(), std::to_string(11 - tick)) << "before tick " << tick;
            advanceTo(start + tick * interval);
            EXPECT_EQ(bomb->fuseLabel()->text(), std::to_string(10 - tick)) << "at tick " << tick;
        }
        advanceTo(start + 10 * interval);
        // The tenth tick empties the label instead of showing "0".
        EXPECT_EQ(bomb->fuseLabel()->text(), "");
        EXPECT_EQ(bomb->fuseTickCount(), 10);
        advanceTo(start + 10 * interval + 100 - frameMs);
        EXPECT_FALSE(bomb->isRemoved());
        EXPECT_EQ(explosions, 0);
        advanceTo(start + 10 * interval + 100);
        EXPECT_TRUE(bomb->isRemoved());
        EXPECT_EQ(explosions, 1);
        // Five more seconds show that the fuse has really ended: no second explosion and no
        // eleventh tick.
        advance(5000);
        EXPECT_EQ(explosions, 1);
        EXPECT_EQ(bomb->fuseTickCount(), 10);
    }
    // One line for each interval, as the console is not cleared between the rounds.
    EXPECT_EQ(countLines("BOMB EXPLOSION!"), 2);
}

// Blast, report, sound, stopped movement and removal; with endlessMode everything but the report.
TEST_F(BombTest, ExplosionShowsBlastPlaysSoundRemovesBombAndReportsUnlessEndlessMode) {
    for (const bool endlessMode : {false, true}) {
        SCOPED_TRACE(endlessMode ? "endlessMode" : "normal");
        gameConfig().debugSettings.endlessMode = endlessMode;
        explosions = 0;
        auto bomb = makeLit({.width = 50, .height = 50});
        int moves = 0;
        bomb->startMovement([&moves] { ++moves; });
        // Taken before the explosion so that only the one channel it adds is counted.
        const int busyBefore = busyFreeChannels();

        // Ten ticks of 1000 ms and the 100 ms after the empty label.
        advance(10'100);
        EXPECT_TRUE(bomb->isRemoved());
        EXPECT_EQ(explosions, endlessMode ? 0 : 1);
        EXPECT_EQ(countLines("BOMB EXPLOSION!"), 1);
        EXPECT_FALSE(audio().isChannelActive(3)) << "fuse sound stopped";
        EXPECT_EQ(busyFreeChannels(), busyBefore + 1) << "explosion sound on a free channel";
        const int movesAtExplosion = moves;
        advance(100);
        // The movement callback must fall silent with the bomb, or it would go on working on a
        // removed object.
        EXPECT_EQ(moves, movesAtExplosion);

        const auto sprites = blasts();
        ASSERT_EQ(sprites.size(), 1u);
        const auto& blast = sprites[0];
        EXPECT_EQ(engine::stage()->children().back(), blast) << "on top of the display";
        EXPECT_EQ(blast->sequence(), "explosion");
        EXPECT_TRUE(blast->isPlaying());
        EXPECT_EQ(blast->path(), "scene/game/img/Explosion-Sprite-Sheet.png");
        // The blast keeps the sheet's own frame size, though this bomb was fitted into a box of
        // 50.
        EXPECT_FLOAT_EQ(blast->width(), 118);
        EXPECT_FLOAT_EQ(blast->height(), 118);
        EXPECT_FLOAT_EQ(blast->x(), 240); // the bomb's content position: layer (40, 30) + (200, 150)
        EXPECT_FLOAT_EQ(blast->y(), 180);
        EXPECT_EQ(blast->frame(), 2); // 100 ms into five frames of 100 ms
        advance(300);
        EXPECT_EQ(blast->frame(), 5);
        EXPECT_FALSE(blast->isRemoved());
        // 500 ms after the explosion all five frames have been shown, and the blast removes
        // itself.
        advance(100);
        EXPECT_TRUE(blast->isRemoved());
        EXPECT_TRUE(blasts().empty());

        // Without this the endless round would find the first round's line too and count two.
        engine::runtime().console().clear();
        advance(2000); // the explosion sound ends
    }
}

TEST_F(BombTest, ExplodeRunsAtOnceReportsOnceAndNeverOnARemovedBomb) {
    auto bomb = make();
    // Neither a lit fuse nor a callback is needed: the bomb still goes off and is removed.
    bomb->explode();
    EXPECT_TRUE(bomb->isRemoved());

    auto reentered = make();
    // The callback sets off the same bomb while it is exploding. The inner call must do nothing,
    // or the two would call each other without end.
    reentered->startBombTimer([this, &reentered] {
        ++explosions;
        reentered->explode();
    });
    reentered->explode();
    EXPECT_EQ(explosions, 1);
    // One line and one blast each for the unlit bomb and the one with the inner call.
    EXPECT_EQ(countLines("BOMB EXPLOSION!"), 2);
    EXPECT_EQ(blasts().size(), 2u);
    explosions = 0;

    auto removed = makeLit();
    removed->removeSelf();
    // Once removed, a bomb ignores explode: no report, no line, no blast.
    removed->explode();
    auto lateLit = make();
    lateLit->removeSelf();
    // Lighting a removed bomb throws nothing and starts nothing.
    lateLit->startBombTimer([this] { ++explosions; });
    EXPECT_FALSE(lateLit->fuseTimer().valid());
    // Longer than the 10.1 s a full fuse takes, so a timer left running would show up here.
    advance(12'000);
    EXPECT_EQ(lateLit->fuseLabel()->text(), "10");
    EXPECT_EQ(explosions, 0);
    EXPECT_EQ(countLines("BOMB EXPLOSION!"), 2);
}

// However and whenever a bomb is removed before its explosion, it never explodes and its fuse stops.
TEST_F(BombTest, RemovedBombNeverExplodesAndStopsItsFuseSound) {
    struct Case {
        const char* name;
        double removedAt; // ms after lighting
        bool viaLayer;    // removed with the layer that holds it, not by itself
    };
    // The last two fall 4 frames, about 67 ms, after the tenth tick, when the label is empty and
    // only the pending explosion is left to cancel.
    const Case cases[] = {
        {"while the label counts", 5000, false},
        {"at the empty label", 10'000, false},
        {"within the last 100 ms", 10'000 + 4 * frameMs, false},
        {"with its layer, within the last 100 ms", 10'000 + 4 * frameMs, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::runtime().console().clear();
        explosions = 0;
        auto bomb = makeLit();
        int moves = 0;
        bomb->startMovement([&moves] { ++moves; });
        ASSERT_TRUE(audio().isChannelPlaying(3));
        advance(c.removedAt);
        // Removing the layer never calls removeSelf on the bomb directly, yet its fuse, movement
        // and sound must stop just the same.
        if (c.viaLayer)
            layer->removeSelf();
        else
            bomb->removeSelf();
        EXPECT_FALSE(audio().isChannelActive(3));
        const int movesAtRemoval = moves;
        advance(15'000);
        EXPECT_EQ(explosions, 0);
        EXPECT_EQ(countLines("BOMB EXPLOSION!"), 0);
        EXPECT_TRUE(blasts().empty());
        EXPECT_EQ(moves, movesAtRemoval);
        if (c.viaLayer) {
            // The fixture's layer is gone after that case, so a new one with the same offset takes
            // its place for whatever is made next.
            layer = engine::Group::create(engine::display().stage().sceneLayer().get());
            layer->setPosition(40, 30);
        }
    }
}

TEST_F(BombTest, PausedFuseKeepsTheTimeLeftToItsNextTickAndPausesItsSound) {
    auto bomb = makeLit();
    // Six ticks have passed, so the label shows 10 - 6 = 4, and tick 7 is due at 7000.
    advanceTo(6400); // label "4", 600 ms to the next tick
    ASSERT_EQ(bomb->fuseLabel()->text(), "4");
    bomb->pauseBombTimer();
    EXPECT_TRUE(audio().isChannelPaused(3));
    advance(7000);
    EXPECT_EQ(bomb->fuseLabel()->text(), "4");
    EXPECT_TRUE(audio().isChannelPaused(3));

    bomb->resumeBombTimer();
    EXPECT_TRUE(audio().isChannelPlaying(3));
    // The pause moved everything by 7000 ms: the fuse goes on at 13,400 with its 600 ms left, so
    // tick 7 comes at 14,000, tick 10 at 17,000 and the explosion at 17,100.
    advanceTo(13'400 + 600 - frameMs);
    EXPECT_EQ(bomb->fuseLabel()->text(), "4");
    advanceTo(13'400 + 600);
    EXPECT_EQ(bomb->fuseLabel()->text(), "3");
    advanceTo(13'400 + 3600); // tick 10
    EXPECT_EQ(bomb->fuseLabel()->text(), "");
    EXPECT_EQ(explosions, 0);
    advanceTo(13'400 + 3700);
    EXPECT_EQ(explosions, 1);
}

// A pause in the 100 ms between the empty label and the explosion holds the explosion back too.
TEST_F(BombTest, PauseAfterTheLastTickHoldsTheExplosion) {
    auto bomb = makeLit();
    advanceTo(10'000 + 3 * frameMs); // 50 ms left
    ASSERT_EQ(bomb->fuseLabel()->text(), "");
    bomb->pauseBombTimer();
    advance(3000);
    EXPECT_FALSE(bomb->isRemoved());
    EXPECT_EQ(explosions, 0);
    bomb->resumeBombTimer();
    // 50 ms are three frames: nothing may happen after two, and the third sets the bomb off.
    advance(50 - frameMs);
    EXPECT_EQ(explosions, 0);
    advance(frameMs);
    EXPECT_EQ(explosions, 1);
    EXPECT_TRUE(bomb->isRemoved());
}

TEST_F(BombTest, SecondStartResumesTheFirstFuseAndStoresTheNewCallback) {
    int first = 0, second = 0;
    auto bomb = make();
    bomb->startBombTimer([&first] { ++first; });
    advanceTo(3400); // label "7", 600 ms to the next tick
    ASSERT_EQ(bomb->fuseLabel()->text(), "7");
    bomb->pauseBombTimer();
    advance(2000);
    // Resumes at 5400 with 600 ms left, so tick 4 comes at 6000. A new fuse would have started
    // again from "10".
    bomb->startBombTimer([&second] { ++second; });
    EXPECT_TRUE(audio().isChannelPaused(3)) << "a start resumes only the fuse";
    advanceTo(6000);
    EXPECT_EQ(bomb->fuseLabel()->text(), "6");
    advanceTo(6500);
    bomb->startBombTimer([&second] { ++second; }); // on a running fuse: no new fuse
    advanceTo(7000);
    EXPECT_EQ(bomb->fuseLabel()->text(), "5");
    // Tick 10 falls at 12,000 and the explosion 100 ms later, so the start at 6500 did not shift
    // the running fuse.
    advanceTo(12'100 - frameMs);
    EXPECT_FALSE(bomb->isRemoved());
    advanceTo(12'100);
    EXPECT_TRUE(bomb->isRemoved());
    // The callback from the first start was replaced and must not be called.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// After the bomb is gone its fuse stays finished; its pause and resume still reach its channel,
// which a later bomb may be using now.
TEST_F(BombTest, PauseAndResumeAfterRemovalTouchOnlyTheFuseChannel) {
    for (const bool exploded : {true, false}) {
        SCOPED_TRACE(exploded ? "exploded" : "removed");
        auto gone = makeLit();
        advance(4000);
        // 4000 + 6100 ms reach the explosion at 10,100; in the other round the bomb is removed
        // with its fuse still burning.
        if (exploded)
            advance(6100);
        else
            gone->removeSelf();
        ASSERT_TRUE(gone->isRemoved());
        const int ticks = gone->fuseTickCount();
        const std::string label = gone->fuseLabel()->text();

        // Channel 3 is free again after the first bomb, so the new one takes it and the old bomb's
        // pause now reaches the new bomb's sound.
        auto next = make();
        ASSERT_EQ(next->fuseSoundChannel(), std::optional<int>(3));
        gone->pauseBombTimer();
        EXPECT_TRUE(audio().isChannelPaused(3));
        advance(3000);
        gone->resumeBombTimer();
        EXPECT_TRUE(audio().isChannelPlaying(3));
        advance(3000);
        // About six seconds on, the resume has not brought the old fuse back to life.
        EXPECT_EQ(gone->fuseTickCount(), ticks);
        EXPECT_EQ(gone->fuseLabel()->text(), label);
        EXPECT_EQ(countLines("BOMB EXPLOSION!"), exploded ? 1 : 0);
        next->removeSelf();
        advance(2000);
        engine::runtime().console().clear();
    }
}

// A bomb without a fuse channel passes none on: another bomb's fuse sound is left alone.
TEST_F(BombTest, BombWithoutFuseChannelLeavesChannelThreeAlone) {
    struct Case {
        const char* name;
        bool soundOn;
    };
    // The two ways to end up without a channel: sound switched off when the bomb is made, or
    // channel 3 already held by another bomb.
    const Case cases[] = {{"sound off", false}, {"channel 3 busy", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before may have left sound off, and the holder needs it on to get channel 3.
        gameConfig().settings["soundOn"] = true;
        auto holder = make();
        ASSERT_EQ(holder->fuseSoundChannel(), std::optional<int>(3));
        gameConfig().settings["soundOn"] = c.soundOn;
        auto bomb = makeLit();
        EXPECT_EQ(bomb->fuseSoundChannel(), std::nullopt);

        // Pausing, resuming and removing the bomb without a channel must each leave the holder's
        // sound playing; only the holder's own removal ends it.
        bomb->pauseBombTimer();
        EXPECT_TRUE(audio().isChannelPlaying(3));
        bomb->resumeBombTimer();
        bomb->removeSelf();
        EXPECT_TRUE(audio().isChannelPlaying(3));
        holder->removeSelf();
        EXPECT_FALSE(audio().isChannelActive(3));
    }
    gameConfig().settings["soundOn"] = false;
    auto silent = makeLit();
    // The fuse runs on its timer and not on its sound, so a silent bomb explodes and reports at
    // the usual time.
    advance(10'100);
    EXPECT_TRUE(silent->isRemoved());
    EXPECT_EQ(explosions, 1);
    EXPECT_EQ(busyFreeChannels(), 0) << "no explosion sound";
}

// Order matters in this set-up: the rectangle goes into the layer first, so the bomb made last
// lies above it and gets each touch before it.
class BombDragTest : public BombTest {
protected:
    void SetUp() override {
        BombTest::SetUp();
        // Without gravity the bomb stays where it was put, and movement in these tests comes from
        // the drag alone.
        engine::physics().setGravity(0, 0);
        engine::physics().start();
        // Beneath the bomb: takes every touch that reaches it.
        beneath = engine::Rect::create(layer.get(), 200, 150, 200, 200);
        beneath->addTouchListener([this](engine::TouchEvent&) {
            ++touchesBeneath;
            return true;
        });
        bomb = make();
    }

    std::shared_ptr<engine::Rect> beneath;
    std::shared_ptr<Bomb> bomb;
    int touchesBeneath = 0;
};

TEST_F(BombDragTest, TouchDragsTheBombWithAJointAndReleasesItAtTheEnd) {
    pointer(engine::TouchPhase::began, 240, 180);
    EXPECT_TRUE(bomb->isFocus());
    ASSERT_TRUE(bomb->tempJoint());
    // A copy is kept because the bomb lets go of its own at the end, and the test must still ask
    // physics whether the joint is gone.
    const auto joint = bomb->tempJoint();
    EXPECT_TRUE(engine::physics().hasJoint(joint));
    // The finger moves 2 to the right per frame, 60 in all, with a physics step after each move so
    // that the joint can pull the bomb along.
    for (int i = 1; i <= 30; ++i) {
        pointer(engine::TouchPhase::moved, 240 + 2.0f * i, 180);
        step();
    }
    EXPECT_GT(bomb->x(), 240);
    EXPECT_NEAR(bomb->y(), 150, 2);
    pointer(engine::TouchPhase::ended, 300, 180);
    EXPECT_FALSE(bomb->isFocus());
    EXPECT_FALSE(bomb->tempJoint());
    EXPECT_FALSE(engine::physics().hasJoint(joint));
    // The bomb takes every phase of the touch while it is dragged, so none reaches the rectangle.
    EXPECT_EQ(touchesBeneath, 0);
}

TEST_F(BombDragTest, DragThatStartsOffCentrePullsTheBombsCentreToTheFinger) {
    // The bomb's centre is at (240, 180) on the content; held 15 right of and 12 below it, the joint is
    // made at the centre, which then follows the finger.
    press(255, 192);
    ASSERT_TRUE(bomb->isFocus());
    moveTo(300, 220);
    // One second lets the bomb catch up with the finger.
    step(60);
    const engine::Point centre = bomb->localToContent(0, 0);
    // With the joint at the touched point the centre would end 15 left of and 12 above the finger,
    // near (285, 208).
    EXPECT_NEAR(centre.x, 300, 2);
    EXPECT_NEAR(centre.y, 220, 2);
    release(300, 220);
    EXPECT_EQ(touchesBeneath, 0);
}

TEST_F(BombDragTest, FrenzyTouchGoesToTheFrenzyCallbackAndOnBeneath) {
    // Set after the bomb was made: the flag is read when the touch comes, not at creation.
    gameConfig().isFrenzyActive = true;
    pointer(engine::TouchPhase::began, 240, 180);
    ASSERT_EQ(frenzyTouched.size(), 1u);
    EXPECT_EQ(frenzyTouched[0], bomb.get());
    EXPECT_FALSE(bomb->isFocus());
    EXPECT_FALSE(bomb->tempJoint());
    EXPECT_EQ(touchesBeneath, 1);
    pointer(engine::TouchPhase::ended, 240, 180);
    // The callback is called for the start of the touch only, not for its end.
    EXPECT_EQ(frenzyTouched.size(), 1u);
}

TEST_F(BombDragTest, TouchInputGoesOnAfterAHeldBombIsRemoved) {
    pointer(engine::TouchPhase::began, 240, 180);
    ASSERT_TRUE(bomb->isFocus());
    // Removed while it holds the touch focus. If the focus stayed with it, later touches would go
    // nowhere.
    bomb->removeSelf();
    step();
    pointer(engine::TouchPhase::moved, 250, 180);
    pointer(engine::TouchPhase::ended, 250, 180);
    // Counted from here, so it does not matter whether the rest of the interrupted touch reached
    // the rectangle. The new touch must reach it twice, at its start and at its end.
    const int before = touchesBeneath;
    pointer(engine::TouchPhase::began, 240, 180);
    pointer(engine::TouchPhase::ended, 240, 180);
    EXPECT_EQ(touchesBeneath, before + 2);

    // At 300 in the layer and so at 340 on the content; a new bomb can take the focus again.
    auto other = make({.x = 300});
    pointer(engine::TouchPhase::began, 340, 180);
    EXPECT_TRUE(other->isFocus());
}

// For a person to look at: bombs at their two usual sizes and the five frames of the blast.
TEST_F(BombTest, Screenshot) {
    auto backdrop = engine::Rect::create(layer.get(), 200, 130, 480, 320);
    backdrop->setFillColor({0.957f, 0.922f, 0.867f, 1});
    auto big = make({.x = 40, .y = 40});
    auto small = make({.x = 110, .y = 40, .width = 50, .height = 50});
    auto lit = makeLit({.x = 180, .y = 40, .width = 50, .height = 50});
    // Three ticks, so the lit bomb shows "7" beside the others' "10".
    advance(3000);
    auto sheet = engine::ImageSheet::create("scene/game/img/Explosion-Sprite-Sheet.png", 118, 118, 5);
    for (int frame = 1; frame <= 5; ++frame) {
        auto image = engine::Image::create(engine::stage(), sheet, frame);
        // The centres lie 95 apart, from 50 to 430. At three quarters of 118 a frame is 88.5 wide,
        // so the five do not overlap.
        image->setPosition(50 + 95.0f * static_cast<float>(frame - 1), 240);
        image->setScale(0.75f, 0.75f);
    }
    // Fails only if the picture cannot be made; what it shows is not compared.
    EXPECT_TRUE(engine::renderer().screenshot(testing_support::outputDir() / "bomb.png"));
}

} // namespace
