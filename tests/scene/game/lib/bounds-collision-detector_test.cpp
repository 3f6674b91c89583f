/*
 * Moves fake pieces across the edges of the visible screen and checks what a
 * BoundsCollisionDetector does when they leave: whom it reports, whom it removes and where it
 * draws a red cross. The fixture runs physics without gravity, build creates the detector, and
 * onScreen places a piece and lets its contact with the detector's sensor begin. Only then is the
 * piece moved out, since leaving is noticed as the end of that contact. The detector's callback
 * stores a Report at the moment of the call, which lets tests tell a report before removal from
 * one after it.
 */
#include "scene/game/lib/bounds-collision-detector.hpp"

#include "config/game-config.hpp"
#include "engine/physics.hpp"
#include "scene/game/lib/piece.hpp"
#include "support/fake-piece.hpp"
#include "support/game-test.hpp"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::FakePiece;

struct Report {
    PieceKind kind;
    bool wasRemoved = false; // the watched piece, when the report came
    engine::Point centre;    // of the watched piece, when the report came
};

class BoundsCollisionDetectorTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        area = engine::display().visibleArea();
        layer = engine::Group::create(engine::stage());
        // Without gravity a piece stays where a test puts it, so any exit comes from setPosition,
        // setX or a velocity the test sets.
        engine::physics().setGravity(0, 0);
        engine::physics().start();
    }
    void TearDown() override {
        // Fixture members would otherwise live until after TearDown has returned, so the display
        // objects are released here, before the base class tears down.
        watched.reset();
        detector.reset();
        layer.reset();
        GameTest::TearDown();
    }

    // Called by each test rather than by SetUp, so that a test can change gameConfig() before the
    // detector is created; the endless mode test relies on this.
    void build() {
        detector = BoundsCollisionDetector::create([this](PieceKind kind) {
            // Reads the state of whatever piece is in watched at that moment. With none watched,
            // wasRemoved is false whatever happened to the piece.
            reports.push_back({kind, watched && watched->isRemoved(),
                               watched ? engine::Point{watched->x(), watched->y()} : engine::Point{}});
        });
        engine::stage()->insert(detector);
    }

    // A piece that has come onto the screen: its contact with the sensor has begun.
    std::shared_ptr<FakePiece> onScreen(PieceKind kind, float x, float y) {
        // Replaces the piece watched before, so later reports describe the newest piece even if an
        // older one caused them.
        watched = FakePiece::create(*layer, {.kind = kind, .x = x, .y = y});
        step(2);
        return watched;
    }

    // The red crosses shown now.
    std::vector<std::shared_ptr<engine::DisplayObject>> crosses() const {
        std::vector<std::shared_ptr<engine::DisplayObject>> shown;
        // Found by elimination: any child of the detector other than its sensor counts as a cross.
        for (const auto& child : detector->children())
            if (child != detector->sensor()) shown.push_back(child);
        return shown;
    }

    engine::VisibleArea area;
    std::shared_ptr<engine::Group> layer;
    std::shared_ptr<BoundsCollisionDetector> detector;
    std::shared_ptr<FakePiece> watched;
    std::vector<Report> reports;
};

struct Window {
    int width, height;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Window. Parameters then print as 1440x960 instead of raw bytes.
void PrintTo(const Window& window, std::ostream* out) {
    *out << window.width << "x" << window.height;
}

class BoundsOnScreenShapeTest : public testing_support::PerWindowShape<BoundsCollisionDetectorTest, Window> {};

// Aspect ratios of 1.5, about 2.17 and about 1.33, so that the visible area reaches past the
// content area sideways in one window and upwards and downwards in another.
INSTANTIATE_TEST_SUITE_P(Windows, BoundsOnScreenShapeTest,
                         ::testing::Values(Window{1440, 960}, Window{2340, 1080}, Window{1024, 768}),
                         testing_support::WindowShapeName());

TEST_P(BoundsOnScreenShapeTest, SensorCoversTheWholeVisibleArea) {
    build();
    const auto& sensor = *detector->sensor();
    // The centre stays at (240, 160) in every window; just the size follows the visible area.
    EXPECT_FLOAT_EQ(sensor.x(), 240);
    EXPECT_FLOAT_EQ(sensor.y(), 160);
    EXPECT_FLOAT_EQ(sensor.width(), area.width());
    EXPECT_FLOAT_EQ(sensor.height(), area.height());
    EXPECT_EQ(sensor.fillColor().a, 0);
    EXPECT_TRUE(engine::physics().hasBody(sensor));

    // Pieces just inside each edge, outside the content area where the screen reaches past it.
    std::vector<std::shared_ptr<FakePiece>> pieces;
    // A 40 x 40 piece centred 25 from an edge keeps 5 units between its own side and that edge.
    for (engine::Point p : {engine::Point{area.left + 25, 160},
                            {area.right - 25, 160},
                            {240, area.top + 25},
                            {240, area.bottom - 25}})
        pieces.push_back(FakePiece::create(*layer, {.kind = PieceKind::item, .x = p.x, .y = p.y}));
    advance(500);
    EXPECT_TRUE(reports.empty());
    for (const auto& piece : pieces)
        EXPECT_FALSE(piece->isRemoved());
}

TEST_P(BoundsOnScreenShapeTest, ItemWhollyPastAnEdgeHasLeftAtOnce) {
    // The 40 x 40 piece's edge 1.5 past each edge of the visible area.
    const float off = 20 + 1.5f;
    build();
    for (engine::Point p : {engine::Point{area.left - off, 160},
                            {area.right + off, 160},
                            {240, area.top - off},
                            {240, area.bottom + off}}) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        reports.clear();
        auto item = onScreen(PieceKind::item, 240, 160);
        item->setPosition(p.x, p.y);
        // One step has to be enough: the report and the removal are both expected in the very
        // frame after the move.
        step();
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_TRUE(item->isRemoved());
        advance(150);
    }
}

TEST_P(BoundsOnScreenShapeTest, ItemLeavingIsMarkedByItsSideEdgeReportedOnceAndRemoved) {
    struct Case {
        const char* exit;
        engine::Point outside;
        std::optional<engine::Point> cross;
    };
    const float l = area.left, r = area.right, t = area.top, b = area.bottom;
    // The cross lies 60 units inwards from the piece's centre, across the edge it left by: l - 40
    // becomes l + 20, r + 30 becomes r - 30 and t - 50 becomes t + 10. At a corner the side edge
    // wins and y is kept, so the top left cross stays at t - 40. Leaving by the bottom alone draws
    // none.
    const std::vector<Case> cases{
        {"left", {l - 40, 150}, engine::Point{l + 20, 150}},
        {"right", {r + 30, 100}, engine::Point{r - 30, 100}},
        {"top", {200, t - 50}, engine::Point{200, t + 10}},
        {"top, right of the content area", {r - 30, t - 50}, engine::Point{r - 30, t + 10}},
        {"top, left of the content area", {l + 30, t - 50}, engine::Point{l + 30, t + 10}},
        {"bottom", {200, b + 40}, std::nullopt},
        {"top left corner", {l - 40, t - 40}, engine::Point{l + 20, t - 40}},
        {"bottom right corner", {r + 40, b + 40}, engine::Point{r - 20, b + 40}},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        reports.clear();
        auto item = onScreen(PieceKind::item, 240, 160);
        item->setPosition(c.outside.x, c.outside.y);
        step();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].kind, PieceKind::item);
        EXPECT_FALSE(reports[0].wasRemoved);
        EXPECT_TRUE(item->isRemoved());

        const auto shown = crosses();
        if (c.cross) {
            ASSERT_EQ(shown.size(), 1u);
            auto cross = std::dynamic_pointer_cast<engine::Image>(shown[0]);
            ASSERT_TRUE(cross);
            EXPECT_EQ(cross->path(), "scene/game/img/red_cross.png");
            EXPECT_NEAR(cross->x(), c.cross->x, 0.01);
            EXPECT_NEAR(cross->y(), c.cross->y, 0.01);
            EXPECT_FLOAT_EQ(cross->width(), 32);
            EXPECT_FLOAT_EQ(cross->height(), 32);
            // The cross is still there after 50 ms and gone 100 ms later, which brackets its life
            // between about 50 and 150 ms.
            advance(50);
            EXPECT_EQ(crosses().size(), 1u);
        } else {
            EXPECT_TRUE(shown.empty());
        }
        advance(100);
        EXPECT_TRUE(crosses().empty());
        // Taking the piece off the screen must not produce a second report once more frames have
        // run.
        EXPECT_EQ(reports.size(), 1u);
    }
}

TEST_F(BoundsCollisionDetectorTest, ItemIsReportedBeforeRemovalBombAfterBonusBoxNever) {
    struct Case {
        const char* name;
        PieceKind kind;
        std::optional<PieceKind> report;
        bool removedBeforeReport;
    };
    const std::vector<Case> cases{{"item", PieceKind::item, PieceKind::item, false},
                                  {"bomb", PieceKind::bomb, PieceKind::bomb, true},
                                  {"bonusBox", PieceKind::bonusBox, std::nullopt, false}};
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        // Thrown off by the right edge, as a dragged bomb is.
        auto piece = onScreen(c.kind, area.right - 60, 160);
        // At 600 units a second the piece covers 300 units in the 500 ms. Its trailing side starts
        // 80 units inside the edge, so it is clear of the screen after about 133 ms.
        engine::physics().setLinearVelocity(*piece, 600, 0);
        advance(500);
        if (c.report) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].kind, *c.report);
            EXPECT_EQ(reports[0].wasRemoved, c.removedBeforeReport);
            EXPECT_TRUE(piece->isRemoved());
            EXPECT_FALSE(engine::physics().hasBody(*piece));
        } else {
            // A bonus box that leaves is ignored altogether: no report, and it keeps both its
            // place in the scene and its body.
            EXPECT_TRUE(reports.empty());
            EXPECT_FALSE(piece->isRemoved());
            EXPECT_TRUE(engine::physics().hasBody(*piece));
        }
        if (std::string(c.name) != "item") {
            EXPECT_TRUE(crosses().empty());
        }
    }
}

TEST_F(BoundsCollisionDetectorTest, OnlyMovingOutOfTheScreenCounts) {
    build();
    // Removed on the screen (dropped into the basket, exploded).
    auto removed = onScreen(PieceKind::item, 200, 160);
    removed->removeSelf();
    step(2);
    // Its body taken away on the screen (a barcode item parked at the scanner), then moved off.
    auto parked = onScreen(PieceKind::item, 120, 100);
    // With the body gone first, the later move is a plain change of position that physics does not
    // see as an exit.
    engine::physics().removeBody(*parked);
    step();
    parked->setX(area.left - 100);
    step(2);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(parked->isRemoved());

    // Spawned left of the screen: coming in is not reported, going out again is.
    auto spawned = FakePiece::create(*layer, {.kind = PieceKind::bomb, .x = area.left - 100, .y = 160});
    watched = spawned;
    // 300 units a second for 500 ms moves the bomb 150 units, from 100 left of the edge to 50
    // inside it.
    engine::physics().setLinearVelocity(*spawned, 300, 0);
    advance(500);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(spawned->isRemoved());
    engine::physics().setLinearVelocity(*spawned, -600, 0);
    advance(1000);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, PieceKind::bomb);
}

TEST_F(BoundsCollisionDetectorTest, EndlessModeAtBuildingDisarmsItForGood) {
    struct Case {
        bool onAtBuilding, onAfterBuilding;
        bool reports;
    };
    // The two cases flip the setting after the detector is built, so the result shows that the
    // value at creation decides and a later change has no effect either way.
    for (const Case& c : {Case{true, false, false}, Case{false, true, true}}) {
        SCOPED_TRACE(c.onAtBuilding);
        reports.clear();
        gameConfig().debugSettings.endlessMode = c.onAtBuilding;
        build();
        gameConfig().debugSettings.endlessMode = c.onAfterBuilding;
        auto item = onScreen(PieceKind::item, 240, 160);
        item->setX(area.left - 40);
        step(2);
        auto bomb = onScreen(PieceKind::bomb, 240, 160);
        bomb->setX(area.right + 40);
        step(2);
        EXPECT_EQ(reports.size(), c.reports ? 2u : 0u);
        EXPECT_EQ(item->isRemoved(), c.reports);
        EXPECT_EQ(bomb->isRemoved(), c.reports);
        // Just the item leaves a cross. It is counted about five frames, or 83 ms, after the item
        // went out, while the cross is still up.
        EXPECT_EQ(crosses().size(), c.reports ? 1u : 0u);
        // Takes this detector off the stage before the next case builds another, or two sensors
        // would be watching the same pieces.
        detector->removeSelf();
    }
}

TEST_F(BoundsCollisionDetectorTest, RequiresItsCallback) {
    EXPECT_THAT(
        [&] { BoundsCollisionDetector::create({}); },
        testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("No scoreCallback function listed")));
}

} // namespace
