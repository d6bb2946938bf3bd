// RulesTest.cpp — how the actors act on one another: who speaks in the caption, the cat's
// one ding per level, the action key by item type (the gush, the turning item, the
// spring, and the items that do nothing), and the goal test with the ending's extra ding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioSupport.h"

namespace quill {
namespace {

using scenario::goalRoom;
using scenario::kFloorY;
using scenario::kGoalX;
using scenario::room;
using scenario::Scenario;
using scenario::talkRoom;
using testlevels::LevelBlock;

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kRed{255, 0, 0, 255};

// Lets the stranger, the item and the cat of a room settle on the floor while Vodiv
// stands far away.
void settle(Scenario& s) {
    s.placeVodiv(500);
    s.frames(12);
}

int countStarts(const Simulation& sim, SoundId id) {
    int n = 0;
    for (SoundId s : scenario::soundsStarted(sim)) n += s == id ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------
// Speech

TEST(RulesSpeech, TheLastRuleThatAppliesWinsTheCaption) {
    enum class Speaker { None, Stranger, Cat, Vodiv };
    struct Case {
        float vodivX;
        const char* keys;
        Speaker speaker;
    };
    const Case cases[] = {
        {500, "", Speaker::None},       {160, "", Speaker::Stranger}, {300, "", Speaker::Cat},
        {224, "", Speaker::Cat},        {224, "X", Speaker::Vodiv},   {160, "X", Speaker::Stranger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Vodiv at " + std::to_string(c.vodivX) + (*c.keys ? " holding X" : ""));
        Scenario s({talkRoom(kLadyType, kSpringItem)});
        settle(s);
        const GameState& g = s.state();
        s.placeVodiv(c.vodivX);
        if (*c.keys) s.run(std::string("press ") + c.keys + "\n");
        const Character stranger = g.stranger, cat = g.cat;
        s.frames(1);
        const ShownText& caption = g.caption;
        // A speaker's line shows in its colour 60 px left of and 16 px above where it stands.
        const auto expectSaid = [&](Line line, Color color, float x, float y) {
            EXPECT_EQ(caption.line, line);
            EXPECT_EQ(caption.color, color);
            EXPECT_EQ(caption.x, x - 60);
            EXPECT_EQ(caption.y, y - 16);
        };
        switch (c.speaker) {
        case Speaker::None: EXPECT_EQ(caption.text(), kHelpText); break;
        case Speaker::Stranger: expectSaid(stranger.speech, kBlack, stranger.x, stranger.y); break;
        case Speaker::Cat: expectSaid(cat.speech, kBlue, cat.x, cat.y); break;
        case Speaker::Vodiv: expectSaid(g.player.speech, kRed, c.vodivX, kFloorY); break;
        }
        EXPECT_EQ(caption.size, 9u);
    }
}

TEST(RulesSpeech, NearMeansACentreDistanceBelowSixtyFour) {
    Scenario s({talkRoom()});
    settle(s);
    const GameState& g = s.state();
    // Level with the stranger, exactly 64 px to its left: not near.
    s.placeVodiv(g.stranger.x - 64, g.stranger.y);
    s.frames(1);
    EXPECT_EQ(g.caption.text(), kHelpText);
    s.placeVodiv(g.stranger.x - 63.5f, g.stranger.y);
    s.frames(1);
    EXPECT_EQ(g.caption.line, g.stranger.speech);
}

TEST(RulesSpeech, ALineStaysAfterVodivWalksAwayAndTheStrangerFallsSilentOnceTheItemIsUsed) {
    Scenario s({talkRoom(kLadyType, kSpringItem)});
    settle(s);
    const GameState& g = s.state();
    s.placeVodiv(160);
    s.frames(1);
    ASSERT_EQ(g.caption.line, g.stranger.speech);
    const ShownText line = g.caption;
    s.placeVodiv(500);
    s.frames(30);
    EXPECT_EQ(g.caption.line, line.line);
    EXPECT_EQ(g.caption.x, line.x);
    EXPECT_EQ(g.caption.y, line.y);

    // The spring flings the stranger far up; back on its spot it says nothing more.
    s.placeVodiv(224);
    s.run("press X\nframes 1\nrelease X\n");
    ASSERT_TRUE(g.goalMarker.itemUsed);
    s.state().stranger.x = 192;  // stand it next to Vodiv again, at rest
    s.state().stranger.y = g.cat.y;
    s.state().stranger.vx = s.state().stranger.vy = 0;
    s.placeVodiv(160);
    s.frames(1);
    EXPECT_EQ(g.caption.line, g.player.speech) << "Vodiv's line stays; the stranger is silent";
}

TEST(RulesSpeech, TheCatDingsOncePerLevelAndAgainOnTheNext) {
    // Level 1: the talking room with a spring; the goal marker falls at (608, 200).
    Scenario s({talkRoom(kLadyType, kSpringItem), talkRoom(kLadyType, kSpringItem)});
    settle(s);
    int dings = 0;
    const auto count = [&](const Simulation& sim) { dings += countStarts(sim, SoundId::Ding); };
    s.placeVodiv(300);
    s.frames(1, count);
    EXPECT_EQ(dings, 1);
    EXPECT_FALSE(s.state().catGreetingPending);
    s.frames(20, count);
    s.placeVodiv(500);
    s.frames(5, count);
    s.placeVodiv(300);
    s.frames(5, count);
    EXPECT_EQ(dings, 1) << "staying near or coming back does not repeat it";
    EXPECT_EQ(s.state().caption.color, kBlue);

    s.placeVodiv(224);
    s.run("press X\nframes 1\nrelease X\n", count);
    s.placeVodiv(600);
    while (!s.state().levelComplete && s.sim().frames() < 400) s.frames(1, count);
    ASSERT_TRUE(s.state().levelComplete);
    EXPECT_EQ(dings, 2) << "the goal's ding";
    while (s.state().levelNumber == 1 && s.sim().frames() < 500) s.frames(1, count);
    ASSERT_EQ(s.state().levelNumber, 2);
    EXPECT_TRUE(s.state().catGreetingPending);
    s.frames(12, count);  // Vodiv falls at the left, far from the cat
    EXPECT_EQ(dings, 2);
    s.placeVodiv(300);
    s.frames(1, count);
    EXPECT_EQ(dings, 3) << "a new level, a new greeting";
}

// ---------------------------------------------------------------------------------------
// The action key

TEST(RulesAction, TheGushThrowsThePiecesAndPushesTheStranger) {
    Scenario s({talkRoom(kLadyType, kHydrantItem)});
    settle(s);
    GameState& g = s.state();
    s.placeVodiv(224);
    g.stranger.vx = 1.0f;  // the push is added to what the stranger already has
    s.run("press X\nframes 1\n");
    EXPECT_TRUE(s.started(SoundId::Gush));
    EXPECT_EQ(g.caption.line, g.player.speech);
    EXPECT_EQ(g.caption.color, kRed);
    EXPECT_EQ(g.actionItem.sprite.cell, (CellRect{160, 32, 32, 32}));
    EXPECT_TRUE(g.goalMarker.itemUsed);
    EXPECT_EQ(g.goalMarker.y, 200.15f) << "revealed: it moves in the same frame";
    // Thrown left, then one step of the props' friction (0.15) and gravity (0.15).
    EXPECT_TRUE(g.flyingPieces[0].visible);
    EXPECT_TRUE(g.flyingPieces[1].visible);
    EXPECT_EQ(g.flyingPieces[0].vx, -5.5f + 0.15f);
    EXPECT_EQ(g.flyingPieces[1].vx, -4.5f + 0.15f);
    EXPECT_EQ(g.flyingPieces[0].vy, -0.5f + 0.15f);
    EXPECT_EQ(g.flyingPieces[0].x, 224.0f + (-5.5f + 0.15f));
    // (1 - 3.5, 0 - 2.5), then the characters' friction (0.05) and gravity (0.15).
    EXPECT_EQ(g.stranger.vx, (1.0f - 3.5f) + 0.05f);
    EXPECT_EQ(g.stranger.vy, -2.5f + 0.15f);

    s.frames(30);
    EXPECT_FALSE(s.started(SoundId::Gush));
    EXPECT_LT(g.flyingPieces[1].x, 224 - 40);
}

TEST(RulesAction, TheTurningItemCompletesOnTheThirtyThirdFrameHeldInReach) {
    Scenario s({talkRoom(kLadyType, kValveItem)});
    settle(s);
    GameState& g = s.state();
    const int solidBefore = s.solidCount();
    int clicks = 0;
    const auto count = [&](const Simulation& sim) { clicks += countStarts(sim, SoundId::Click); };
    s.placeVodiv(224);
    s.run("press X\nframes 10\n", count);
    EXPECT_EQ(g.actionItem.sprite.angle, 335.0f) << "2.5 degrees clockwise a frame";
    EXPECT_EQ(g.caption.color, kRed);
    s.run("release X\nframes 5\n", count);
    EXPECT_EQ(g.actionItem.sprite.angle, 335.0f) << "released: the turn waits";
    s.placeVodiv(400);
    s.run("press X\nframes 5\n", count);
    EXPECT_EQ(g.actionItem.sprite.angle, 335.0f) << "out of reach: the turn waits";
    s.placeVodiv(224);
    s.frames(22, count);
    EXPECT_EQ(g.actionItem.sprite.angle, 280.0f);
    EXPECT_FALSE(g.goalMarker.itemUsed) << "280 is not below 280";
    EXPECT_EQ(clicks, 0);
    s.frames(1, count);
    EXPECT_EQ(g.actionItem.sprite.angle, 277.5f);
    EXPECT_TRUE(g.goalMarker.itemUsed);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(kTurnFrames, 10 + 22 + 1) << "the frames the solver plans a turn with";
    EXPECT_EQ(s.solidCount(), solidBefore) << "its centre lies in its own open cell";
    s.frames(10, count);
    EXPECT_EQ(g.actionItem.sprite.angle, 277.5f);
    EXPECT_EQ(clicks, 1);
}

TEST(RulesAction, TheTurningItemOpensTheTileUnderItsCentreOnlyInsideTheGrid) {
    struct Case {
        const char* what;
        int itemColumn, itemRow;
        int solidColumn, solidRow;  // a solid tile placed in the room (-1: none)
        float vodivX;
        int openColumn, openRow;    // the tile expected to open (-1: none)
    };
    const Case cases[] = {
        {"on the floor", 7, 10, -1, -1, 224, -1, -1},
        {"inside a solid tile", 7, 10, 7, 10, 260, 7, 10},
        {"right of the room", 20, 10, -1, -1, 612, -1, -1},
        // Centre x -16: the column's fraction is dropped toward zero, giving column 0.
        {"half a tile left of the room", -1, 9, 0, 9, -4, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBlock block = room(0, 1, 14, 10, c.itemColumn, c.itemRow, 17, 10);
        if (c.solidColumn >= 0) block.set(c.solidColumn, c.solidRow, 2);
        Scenario s({block});
        settle(s);
        GameState& g = s.state();
        const TileMap before = g.tileMap;
        const float itemY = g.actionItem.y;
        s.placeVodiv(c.vodivX);
        s.run("press X\nframes 33\n");
        ASSERT_TRUE(g.goalMarker.itemUsed);
        for (int col = 0; col < kGridColumns; ++col)
            for (int row = 0; row < kGridRows; ++row) {
                const bool opens = col == c.openColumn && row == c.openRow;
                EXPECT_EQ(g.tileMap.at(col, row).solid, before.at(col, row).solid && !opens)
                    << "tile " << col << "," << row;
                EXPECT_EQ(g.tileMap.at(col, row).code, before.at(col, row).code);
            }
        if (c.openColumn == c.itemColumn) {
            EXPECT_GT(g.actionItem.y, itemY) << "it falls through";
        }
    }
}

TEST(RulesAction, TheInsurerShowsItsStartledCellOnlyWhileInTheAir) {
    struct Case {
        const char* what;
        int strangerType, strangerRow;
        CellRect cellAfter;  // -1 width: anything but the startled cell
        bool cellFrozenAfter;
    };
    const CellRect startled{192, 32, 32, 32};
    const Case cases[] = {
        {"the insurer falling from far above", kInsurerType, -30, startled, true},
        {"the lady falling from far above", kLadyType, -30, {128, 0, 32, 32}, true},
        {"the insurer on the ground", kInsurerType, 10, {-1, -1, -1, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s({room(c.strangerType, kValveItem, 9, c.strangerRow, 7, 10, 17, 10)});
        if (c.strangerRow > 0) settle(s);
        s.placeVodiv(224);
        s.run("press X\nframes 33\n");
        ASSERT_TRUE(s.state().goalMarker.itemUsed);
        const Character& stranger = s.state().stranger;
        EXPECT_EQ(stranger.cellFrozen, c.cellFrozenAfter);
        if (c.cellAfter.width < 0) {
            EXPECT_FALSE(stranger.sprite.cell == startled) << "its landing animated it again";
        } else {
            EXPECT_EQ(stranger.sprite.cell, c.cellAfter);
            s.frames(20);
            EXPECT_EQ(stranger.sprite.cell, c.cellAfter) << "still falling";
        }
    }
}

TEST(RulesAction, TheSpringFlingsTheStranger) {
    Scenario s({talkRoom(kLadyType, kSpringItem)});
    settle(s);
    GameState& g = s.state();
    s.placeVodiv(224);
    g.stranger.vx = 3.0f;  // replaced, not added to
    s.run("press X\nframes 1\n");
    EXPECT_TRUE(s.started(SoundId::Spring));
    EXPECT_EQ(g.actionItem.sprite.cell, (CellRect{96, 96, 32, 32}));
    EXPECT_TRUE(g.goalMarker.itemUsed);
    EXPECT_EQ(g.caption.color, kRed);
    EXPECT_EQ(g.stranger.vx, 1.5f - 0.05f);
    EXPECT_EQ(g.stranger.vy, -28.5f + 0.15f);
    EXPECT_FALSE(g.flyingPieces[0].visible);
}

TEST(RulesAction, ItemsOfOtherTypesNeverReact) {
    for (int type : {3, 4, -1, 7}) {
        SCOPED_TRACE("item type " + std::to_string(type));
        Scenario s({talkRoom(kLadyType, type)});
        settle(s);
        s.placeVodiv(224);
        bool anyEffect = false;
        s.run("press X C\nframes 200\n", [&](const Simulation& sim) {
            for (SoundId id : scenario::soundsStarted(sim))
                anyEffect |= id == SoundId::Gush || id == SoundId::Click || id == SoundId::Spring;
            anyEffect |= sim.state().caption.color == kRed;
        });
        EXPECT_FALSE(anyEffect);
        EXPECT_FALSE(s.state().goalMarker.itemUsed);
        EXPECT_EQ(s.state().actionItem.sprite.angle, 0.0f);
    }
}

TEST(RulesAction, TheKeyIsReadAsHeldNotAsAPress) {
    struct Case {
        const char* what;
        const char* script;
        bool used;
    };
    const Case cases[] = {
        {"C held", "press C\nframes 1\n", true},
        {"X held", "press X\nframes 1\n", true},
        {"X pressed and released before the frame", "press X\nrelease X\nframes 1\n", false},
        {"another key", "press Z\nframes 1\n", false},
        {"X held from afar, then in reach with no new press",
         "press X\nframes 5\n# move\nframes 1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s({talkRoom(kLadyType, kSpringItem)});
        settle(s);
        const bool fromAfar = std::string(c.script).find("# move") != std::string::npos;
        s.placeVodiv(fromAfar ? 400 : 224);
        if (fromAfar) {
            s.run("press X\nframes 5\n");
            ASSERT_FALSE(s.state().goalMarker.itemUsed);
            s.placeVodiv(224);
            s.frames(1);
            EXPECT_EQ(s.state().lastEvent.type, EventType::KeyPressed) << "the old press";
        } else {
            s.run(c.script);
        }
        EXPECT_EQ(s.state().goalMarker.itemUsed, c.used);
    }
}

// ---------------------------------------------------------------------------------------
// The goal

TEST(RulesGoal, AHiddenMarkerCannotBeReached) {
    Scenario s({goalRoom()});
    s.placeVodiv(608, 200);
    s.frames(1);
    EXPECT_FALSE(s.state().levelComplete);
    EXPECT_FALSE(s.started(SoundId::Ding));
}

TEST(RulesGoal, TheLastLevelEndsTheGameWithASecondDingWhenVodivStaysOnTheMarker) {
    Scenario s(std::vector(5, goalRoom()), [] {
        SimOptions o;
        o.startLevel = 5;
        return o;
    }());
    ASSERT_TRUE(s.reachGoal());
    EXPECT_TRUE(s.started(SoundId::Ding));
    EXPECT_EQ(s.state().goalMarker.sprite.cell, (CellRect{224, 96, 32, 32}));
    s.frames(62);
    EXPECT_FALSE(s.state().gameFinished);
    s.frames(1);
    const GameState& g = s.state();
    EXPECT_TRUE(g.gameFinished);
    EXPECT_EQ(g.levelNumber, 6);
    EXPECT_TRUE(g.levelComplete) << "the goal test ran again on the ending's first frame";
    EXPECT_TRUE(s.started(SoundId::Ding));
    EXPECT_TRUE(g.goalMarker.itemUsed) << "level 5 stays as it was";
    EXPECT_EQ(g.lastEventOnEnding, false);
    s.frames(10);
    EXPECT_FALSE(s.started(SoundId::Ding)) << "once only";
}

}  // namespace
}  // namespace quill
