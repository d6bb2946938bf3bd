// PropTest.cpp — the action item, the flying pieces and the goal marker: set-up by type,
// settling onto a floor, slides, walls and the room's edges, and the two reach tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "TestLevels.h"
#include "actors/Player.h"
#include "actors/Prop.h"
#include "game/Picture.h"
#include "world/TileMap.h"

namespace quill {
namespace {

using testlevels::LevelBlock;
using testlevels::mapOf;

constexpr ImageId kSheet = ImageId::ActorSheet;

TEST(Prop, ConstructionValues) {
    const Prop p;
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.vx, 0.0f);
    EXPECT_EQ(p.vy, 0.0f);
    EXPECT_EQ(p.type, 0);
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(p.sprite.image, ImageId::None);
    EXPECT_EQ(drawnAt(p.sprite, p.x, p.y).color, (Color{255, 255, 255, 255})) << "drawn opaque white";
    const GoalMarker g;
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.vx, 0.0f);
    EXPECT_EQ(g.vy, 0.0f);
    EXPECT_FALSE(g.itemUsed);
    EXPECT_EQ(g.sprite.image, ImageId::None);
    EXPECT_EQ(drawnAt(g.sprite, g.x, g.y).color, (Color{255, 255, 255, 255})) << "drawn opaque white";
}

TEST(Prop, SetupActionItemByType) {
    struct Case {
        int type;
        int left, top;
        bool visible;
    };
    const Case cases[] = {{kHydrantItem, 160, 0, true},     {kValveItem, 128, 64, true},
                          {kSpringItem, 64, 96, true},   {kFlyingPiece, 192, 0, false},
                          {4, 32, 96, true},             {-1, 32, 96, true},
                          {7, 32, 96, true},   {INT_MIN, 32, 96, true}};
    for (const Case& c : cases) {
        for (bool visibleBefore : {false, true}) {
            Prop p;
            p.sprite.angle = 123;
            p.vx = -5.5f;
            p.vy = 3;
            p.visible = visibleBefore;
            p.setupActionItem(kSheet, c.type, 128.0f, 320.0f);
            const std::string what = "type " + std::to_string(c.type);
            EXPECT_EQ(p.type, c.type) << what;
            EXPECT_EQ(p.sprite.image, kSheet) << what;
            EXPECT_EQ(p.sprite.cell, (CellRect{c.left, c.top, 32, 32})) << what;
            EXPECT_EQ(p.visible, c.visible) << what;
            EXPECT_EQ(p.sprite.angle, 0.0f) << what;
            EXPECT_EQ(p.x, 128.0f) << what;
            EXPECT_EQ(p.y, 318.0f) << what;
            EXPECT_EQ(p.vx, 0.0f) << what;
            EXPECT_EQ(p.vy, 0.0f) << what;
        }
    }
}

TEST(Prop, SetupGoalMarker) {
    for (bool lastLevel : {false, true}) {
        GoalMarker g;
        g.itemUsed = true;
        g.vx = 1;
        g.vy = 2;
        g.setupGoalMarker(lastLevel, kSheet, 544.0f, 96.0f);
        EXPECT_EQ(g.sprite.image, kSheet);
        EXPECT_EQ(g.sprite.cell, (CellRect{224, lastLevel ? 96 : 64, 32, 32}));
        EXPECT_EQ(g.x, 544.0f);
        EXPECT_EQ(g.y, 94.0f);
        EXPECT_EQ(g.vx, 0.0f);
        EXPECT_EQ(g.vy, 0.0f);
        EXPECT_FALSE(g.itemUsed);
    }
}

// The item, both flying pieces and the goal marker set up at cell (6, 9), with one
// solid tile below it at (6, 10): its top is y = 320.
TEST(Prop, SettlesOntoTheFloorFromTwoPixelsAbove) {
    const TileMap map = mapOf(LevelBlock{}.set(6, 10, 0));
    Prop item, first, second;
    item.setupActionItem(kSheet, kHydrantItem, 192.0f, 288.0f);
    first.setupActionItem(kSheet, kFlyingPiece, 192.0f, 288.0f);
    second.setupActionItem(kSheet, kFlyingPiece, 192.0f, 288.0f);
    GoalMarker goal;
    goal.setupGoalMarker(false, kSheet, 192.0f, 288.0f);
    goal.itemUsed = true;

    // Below 286: 0.15, 0.45, 0.9, 1.5; the fifth update would touch and is undone; the
    // sixth and seventh move on by 0.15 and 0.3.
    const double fallen[] = {0.15, 0.45, 0.9, 1.5, 1.5, 1.65, 1.95};
    for (int update = 1; update <= 7; ++update) {
        item.update(map);
        first.update(map);
        second.update(map);
        goal.update(map);
        EXPECT_NEAR(item.y - 286.0, fallen[update - 1], 1e-4) << "update " << update;
        EXPECT_NEAR(goal.y - 286.0, fallen[update - 1], 1e-4) << "update " << update;
        EXPECT_EQ(first.y, item.y);
        EXPECT_EQ(second.y, item.y);
    }
    EXPECT_NEAR(item.y, 320.0 - 32 - 0.05, 1e-4);
    const float rest = item.y;
    for (int update = 8; update <= 200; ++update) {
        item.update(map);
        first.update(map);
        second.update(map);
        goal.update(map);
        ASSERT_EQ(item.y, rest) << "update " << update;
        ASSERT_EQ(goal.y, rest) << "update " << update;
        ASSERT_EQ(first.y, rest);
        ASSERT_EQ(second.y, rest);
        ASSERT_EQ(item.x, 192.0f);
        ASSERT_EQ(first.x, 192.0f);
    }
}

TEST(Prop, ItemInsideASolidTileNeverMoves) {
    const TileMap map = mapOf(LevelBlock{}.set(6, 10, 2).floorRow(11));
    Prop item;
    item.setupActionItem(kSheet, kValveItem, 192.0f, 320.0f);
    for (int update = 1; update <= 100; ++update) {
        if (update == 50) item.vx = 3;
        item.update(map);
        ASSERT_EQ(item.x, 192.0f) << "update " << update;
        ASSERT_EQ(item.y, 318.0f) << "update " << update;
        ASSERT_EQ(item.vx, 0.0f) << "update " << update;
    }
}

TEST(Prop, FlyingPiecesSlideToAStop) {
    struct Case {
        float vx;
        int updates;      // updates in which it moves
        double distance;  // how far it gets
    };
    const Case cases[] = {{-5.5f, 36, 98.1}, {-4.5f, 29, 65.25}, {5.5f, 36, 98.1}, {4.5f, 29, 65.25}};
    const TileMap map = mapOf(LevelBlock{}.floorRow(11));
    for (const Case& c : cases) {
        Prop piece;
        piece.setupActionItem(kSheet, kFlyingPiece, 288.0f, 320.0f);
        for (int i = 0; i < 20; ++i) piece.update(map);
        const float start = piece.x;
        piece.visible = true;
        piece.vx = c.vx;
        for (int update = 1; update <= c.updates; ++update) {
            const float before = piece.x;
            piece.update(map);
            ASSERT_NE(piece.x, before) << "vx " << c.vx << ", update " << update;
        }
        const float end = piece.x;
        piece.update(map);
        EXPECT_EQ(piece.vx, 0.0f) << "vx " << c.vx;
        EXPECT_EQ(piece.x, end) << "vx " << c.vx;
        EXPECT_NEAR(std::abs(end - start), c.distance, 0.01) << "vx " << c.vx;
    }
}

TEST(Prop, AWallStopsAThrownPieceAtOnce) {
    // Wall: column 8 (x 256..288) on rows 0..10; floor on row 11.
    const TileMap map = mapOf(LevelBlock{}.fillColumn(8, 2, 0, 10).floorRow(11));
    Prop piece;
    piece.setupActionItem(kSheet, kFlyingPiece, 320.0f, 320.0f);
    for (int i = 0; i < 20; ++i) piece.update(map);
    piece.vx = -5.5f;
    int update = 0;
    while (piece.vx != 0.0f && ++update < 100) {
        const float before = piece.x;
        piece.update(map);
        if (piece.vx == 0.0f) {
            EXPECT_EQ(piece.x, before) << "the move into the wall is undone";
        }
    }
    EXPECT_LT(update, 10) << "stopped by the wall, well before friction would";
    EXPECT_GT(piece.x + 4, 288.0f);
    EXPECT_FALSE(map.touchesSolidTile(piece.x, piece.y));
}

TEST(Prop, NeverLeavesTheRoom) {
    struct Case {
        const char* edge;
        LevelBlock room;
        float x, y, vx, vy;
        float (*gap)(const Prop&);  // from the box's edge to the room's edge
    };
    const Case cases[] = {
        {"left", LevelBlock{}.floorRow(11), 40, 320, -5.5f, 0,
         [](const Prop& p) { return p.x + 4; }},
        {"right", LevelBlock{}.floorRow(11), 570, 320, 5.5f, 0,
         [](const Prop& p) { return 640 - (p.x + 28); }},
        {"top", LevelBlock{}.floorRow(11), 300, 320, 0, -12,
         [](const Prop& p) { return p.y + 4; }},
        {"bottom", LevelBlock{}, 300, 100, 0, 0,
         [](const Prop& p) { return 384 - (p.y + 32); }},
    };
    for (const Case& c : cases) {
        const TileMap map = mapOf(c.room);
        Prop p;
        p.setupActionItem(kSheet, kHydrantItem, c.x, c.y);
        p.vx = c.vx;
        p.vy = c.vy;
        float closest = 1000;
        for (int i = 0; i < 300; ++i) {
            p.update(map);
            ASSERT_FALSE(isOutsideLevel(p.x, p.y)) << c.edge << ", update " << i;
            closest = std::min(closest, c.gap(p));
        }
        EXPECT_GE(closest, 0.0f) << c.edge;
        EXPECT_LT(closest, 6.6f) << c.edge << ": it should have met the edge";
    }
}

TEST(Prop, WithinReachBelowSixtyFour) {
    struct Case {
        float playerX, playerY;
        bool within;
    };
    // The item's cell at (100, 100).
    const Case cases[] = {
        {164.0f, 100.0f, false}, {163.9f, 100.0f, true}, {36.0f, 100.0f, false},
        {36.1f, 100.0f, true},   {100.0f, 164.0f, false}, {100.0f, 163.9f, true},
        {100.0f, 36.0f, false},  {100.0f, 100.0f, true},  {145.0f, 145.0f, true},
        {146.0f, 146.0f, false},
    };
    Prop item;
    item.x = 100;
    item.y = 100;
    for (const Case& c : cases) {
        Player p;
        p.x = c.playerX;
        p.y = c.playerY;
        EXPECT_EQ(withinReach(item, p), c.within) << "(" << c.playerX << ", " << c.playerY << ")";
    }
}

TEST(Prop, ReachesGoalBelowThirtyTwoOnceRevealed) {
    struct Case {
        float playerX, playerY;
        bool itemUsed;
        bool reaches;
    };
    // The goal marker's cell at (200, 300).
    const Case cases[] = {
        {232.0f, 300.0f, true, false}, {231.9f, 300.0f, true, true},
        {168.0f, 300.0f, true, false}, {200.0f, 268.0f, true, false},
        {200.0f, 268.1f, true, true},  {200.0f, 300.0f, true, true},
        {200.0f, 300.0f, false, false}, {210.0f, 300.0f, false, false},
    };
    for (const Case& c : cases) {
        GoalMarker goal;
        goal.x = 200;
        goal.y = 300;
        goal.itemUsed = c.itemUsed;
        Player p;
        p.x = c.playerX;
        p.y = c.playerY;
        EXPECT_EQ(reachesGoal(p, goal), c.reaches)
            << "(" << c.playerX << ", " << c.playerY << "), itemUsed " << c.itemUsed;
    }
}

// Positions right at the limits where only the rounding the game's rules name (each
// centre coordinate, the sum of squares and the root, each to float; the differences
// exact) gives the answer; rounding the differences to float as well flips each one.
// The expected answers were worked out in exact rational arithmetic.
TEST(Prop, DistanceRoundsOnlyTheCentresTheSumAndTheRoot) {
    struct Case {
        float ax, ay, bx, by;
        float limit;
        bool below;  // distance < limit
    };
    const Case cases[] = {
        {505.091187f, 63.8381767f, 519.703552f, 1.52864301f, 64, true},   // sum 4095.99976
        {3.05182481f, 666.04364f, 65.0965195f, 681.742554f, 64, false},    // sum 4096
        {11.6159801f, -29.3979301f, -51.278862f, -17.5556889f, 64, true},
        {369.069946f, -35.3781815f, 365.523315f, -3.57532978f, 32, true},  // sum 1023.99994
        {25.611763f, 384.444336f, -1.06433368f, 402.118774f, 32, true},
    };
    for (const Case& c : cases) {
        Player p;
        p.x = c.ax;
        p.y = c.ay;
        const std::string where = "(" + std::to_string(c.ax) + ", " + std::to_string(c.ay) +
                                  ") to (" + std::to_string(c.bx) + ", " + std::to_string(c.by) + ")";
        if (c.limit == 64) {
            Prop item;
            item.x = c.bx;
            item.y = c.by;
            EXPECT_EQ(withinReach(item, p), c.below) << where;
        } else {
            GoalMarker goal;
            goal.x = c.bx;
            goal.y = c.by;
            goal.itemUsed = true;
            EXPECT_EQ(reachesGoal(p, goal), c.below) << where;
        }
    }
}

}  // namespace
}  // namespace quill
