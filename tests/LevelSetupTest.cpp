// LevelSetupTest.cpp — where every object of a level is put: once for level 1 at start-up,
// and at each level change for levels 2 to 5; types outside the tables and positions
// outside the room are used as the level file gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioSupport.h"

namespace quill {
namespace {

using scenario::goalRoom;
using scenario::kGoalX;
using scenario::room;
using scenario::atLevel;
using scenario::Scenario;
using testlevels::LevelBlock;

constexpr const char* kCatLine = "            =^.^=";
constexpr const char* kInsuranceLine = "I can offer you a GREAT\ndeal on life insurance!";

void expectAt(float x, float y, float wantX, float wantY, const char* what) {
    EXPECT_EQ(x, wantX) << what;
    EXPECT_EQ(y, wantY) << what;
}

// The header of this room: stranger of type 1 at (14, 10), a gush item at (4, 10) and
// the cat at (9, 10).
LevelBlock headerRoom() { return room(1, 0, 14, 10, 4, 10, 9, 10); }

TEST(LevelSetup, TheFirstPlacementPutsEveryObjectOfLevelOne) {
    Scenario s({headerRoom()});
    const GameState& g = s.state();
    EXPECT_EQ(g.levelNumber, 1);
    EXPECT_FALSE(g.levelComplete);
    EXPECT_TRUE(g.catGreetingPending);

    expectAt(g.goalMarker.x, g.goalMarker.y, 608, 200, "goal marker: no 2-px lift");
    EXPECT_EQ(g.goalMarker.sprite.cell, (CellRect{224, 64, 32, 32}));
    EXPECT_EQ(g.goalMarker.vx, 0.0f);
    EXPECT_EQ(g.goalMarker.vy, 0.0f);
    EXPECT_FALSE(g.goalMarker.itemUsed);

    expectAt(g.stranger.x, g.stranger.y, 448, 318, "stranger");
    EXPECT_EQ(g.stranger.type, kInsurerType);
    EXPECT_EQ(lineText(g.stranger.speech), kInsuranceLine);
    EXPECT_EQ(g.stranger.sprite.cell, (CellRect{224, 0, 32, 32}));

    expectAt(g.cat.x, g.cat.y, 288, 318, "cat");
    EXPECT_EQ(g.cat.type, kCatType);
    EXPECT_EQ(lineText(g.cat.speech), kCatLine);
    EXPECT_EQ(g.cat.sprite.cell, (CellRect{128, 96, 32, 32}));
    EXPECT_FALSE(g.cat.animated);

    expectAt(g.actionItem.x, g.actionItem.y, 128, 318, "item");
    EXPECT_EQ(g.actionItem.type, kHydrantItem);
    EXPECT_EQ(g.actionItem.sprite.cell, (CellRect{160, 0, 32, 32}));
    EXPECT_TRUE(g.actionItem.visible);
    for (const Prop& piece : g.flyingPieces) {
        expectAt(piece.x, piece.y, 128, 318, "piece, lying on the item");
        EXPECT_EQ(piece.type, kFlyingPiece);
        EXPECT_EQ(piece.sprite.cell, (CellRect{192, 0, 32, 32}));
        EXPECT_FALSE(piece.visible);
    }

    expectAt(g.player.x, g.player.y, 0, 0, "Vodiv as constructed");
    EXPECT_EQ(g.caption.text(), kHelpText);
    EXPECT_EQ(g.caption.color, (Color{128, 96, 71, 255}));
    EXPECT_EQ(g.caption.x, 12.0f);
    EXPECT_EQ(g.caption.y, 260.0f);
    EXPECT_EQ(g.caption.size, 9u);
}

TEST(LevelSetup, ALevelChangePutsEveryObjectOfTheNewLevel) {
    // Levels 2 to 5 differ in their header so that nothing can come from another block.
    std::vector<LevelBlock> levels = {goalRoom()};
    for (int n = 2; n <= 5; ++n) levels.push_back(room(n - 2, n - 2, 10 + n, 10, n, 10, 2 * n, 9));
    for (int n = 2; n <= 5; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        Scenario s(levels, atLevel(n));
        const GameState& g = s.state();
        EXPECT_EQ(g.levelNumber, n);
        EXPECT_TRUE(g.catGreetingPending);
        expectAt(g.goalMarker.x, g.goalMarker.y, 576, 190, "goal marker");
        EXPECT_EQ(g.goalMarker.sprite.cell, (CellRect{224, n == 5 ? 96 : 64, 32, 32}));
        EXPECT_FALSE(g.goalMarker.itemUsed);
        expectAt(g.stranger.x, g.stranger.y, 32.0f * static_cast<float>(10 + n), 318, "stranger");
        EXPECT_EQ(g.stranger.type, n - 2);
        expectAt(g.cat.x, g.cat.y, 64.0f * static_cast<float>(n), 286, "cat");
        EXPECT_EQ(g.cat.type, kCatType);
        expectAt(g.actionItem.x, g.actionItem.y, 32.0f * static_cast<float>(n), 318, "item");
        EXPECT_EQ(g.actionItem.type, n - 2);
        for (const Prop& piece : g.flyingPieces) {
            expectAt(piece.x, piece.y, 32.0f * static_cast<float>(n), 318, "piece");
            EXPECT_FALSE(piece.visible);
        }
        expectAt(g.player.x, g.player.y, 0, 0, "Vodiv");
        EXPECT_EQ(g.caption.text(), "");
    }
}

TEST(LevelSetup, ALevelChangeResetsWhatTheLastLevelChangedAndKeepsTheRest) {
    // Level 1 with a gush item beside the goal: throw the pieces, reach the goal, and
    // look at level 2 on the frame it first shows.
    LevelBlock first = room(0, 0, 3, 10, 18, 10, 1, 10);
    LevelBlock second = room(1, 1, 12, 10, 8, 10, 15, 10);
    Scenario s({first, second});
    GameState& g = s.state();
    s.placeVodiv(kGoalX);
    s.run("press Left\nframes 1\nrelease Left\npress X\nframes 1\nrelease X\n");
    ASSERT_TRUE(g.flyingPieces[0].visible);
    ASSERT_TRUE(g.player.facingLeft);
    const Color lineColor = g.caption.color;
    const float lineX = g.caption.x, lineY = g.caption.y;
    ASSERT_EQ(g.caption.line, g.player.speech);
    ASSERT_TRUE(s.runUntil([](const GameState& state) { return state.levelNumber == 2; }, 400));

    // The frame of the change also ran each object's first update: 0.15 of gravity
    // for everything that falls; the hidden marker does not move.
    expectAt(g.player.x, g.player.y, 0, 0.15f, "Vodiv");
    EXPECT_TRUE(g.player.facingLeft) << "his facing carries over";
    EXPECT_EQ(g.player.vx, 0.0f);
    EXPECT_EQ(g.caption.text(), "");
    EXPECT_EQ(g.caption.color, lineColor);
    EXPECT_EQ(g.caption.x, lineX);
    EXPECT_EQ(g.caption.y, lineY);
    expectAt(g.goalMarker.x, g.goalMarker.y, 576, 190, "hidden marker");
    EXPECT_FALSE(g.goalMarker.itemUsed);
    EXPECT_TRUE(g.catGreetingPending);
    expectAt(g.stranger.x, g.stranger.y, 384, 318.15f, "stranger");
    EXPECT_EQ(g.stranger.vx, 0.0f);
    EXPECT_TRUE(g.stranger.cellFrozen) << "not landed yet";
    EXPECT_EQ(g.stranger.type, kInsurerType);
    expectAt(g.cat.x, g.cat.y, 480, 318.15f, "cat");
    expectAt(g.actionItem.x, g.actionItem.y, 256, 318.15f, "item");
    EXPECT_EQ(g.actionItem.sprite.angle, 0.0f);
    EXPECT_EQ(g.actionItem.sprite.cell, (CellRect{128, 64, 32, 32}));
    for (const Prop& piece : g.flyingPieces) {
        expectAt(piece.x, piece.y, 256, 318.15f, "piece");
        EXPECT_FALSE(piece.visible) << "hidden again";
        EXPECT_EQ(piece.vx, 0.0f);
    }
}

TEST(LevelSetup, TypesOutsideTheTablesTakeTheirLastRow) {
    struct Case {
        int strangerType, itemType;
        const char* speech;
        CellRect strangerCell, itemCell;
        bool itemVisible;
    };
    const Case cases[] = {
        {7, 3, kCatLine, {128, 96, 32, 32}, {192, 0, 32, 32}, false},
        {-1, 4, kCatLine, {128, 96, 32, 32}, {32, 96, 32, 32}, true},
        {5, -1, kCatLine, {128, 96, 32, 32}, {32, 96, 32, 32}, true},
        {4, 9, "I have your package, sir.", {32, 96, 32, 32}, {32, 96, 32, 32}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stranger " + std::to_string(c.strangerType) + ", item " +
                     std::to_string(c.itemType));
        for (int level : {1, 2}) {
            Scenario s({room(c.strangerType, c.itemType, 14, 10, 4, 10, 9, 10),
                        room(c.strangerType, c.itemType, 14, 10, 4, 10, 9, 10)},
                       atLevel(level));
            const GameState& g = s.state();
            EXPECT_EQ(g.stranger.type, c.strangerType) << "the type is stored as given";
            EXPECT_EQ(lineText(g.stranger.speech), c.speech);
            EXPECT_EQ(g.stranger.sprite.cell, c.strangerCell);
            EXPECT_FALSE(g.stranger.animated);
            EXPECT_EQ(g.actionItem.type, c.itemType);
            EXPECT_EQ(g.actionItem.sprite.cell, c.itemCell);
            EXPECT_EQ(g.actionItem.visible, c.itemVisible);
        }
    }
}

TEST(LevelSetup, PositionsOutsideTheRoomAreUsedAsGiven) {
    // Item left of the room, stranger right of it and high up, cat below the floor.
    Scenario s({room(0, 0, 25, -3, -3, 2, 9, 14)});
    const GameState& g = s.state();
    expectAt(g.actionItem.x, g.actionItem.y, -96, 62, "item");
    expectAt(g.stranger.x, g.stranger.y, 800, -98, "stranger");
    expectAt(g.cat.x, g.cat.y, 288, 446, "cat");
    s.frames(100);
    expectAt(g.actionItem.x, g.actionItem.y, -96, 62, "an item outside the room cannot move");
    expectAt(g.flyingPieces[0].x, g.flyingPieces[0].y, -96, 62, "nor can a piece");
    EXPECT_EQ(g.stranger.x, 800.0f);
    EXPECT_GT(g.stranger.y, 300.0f) << "a character falls with no tile to stop it";
    EXPECT_EQ(g.stranger.vy, 6.6f);
    EXPECT_EQ(g.cat.vy, 6.6f) << "below the floor nothing stops the cat";
}

}  // namespace
}  // namespace quill
