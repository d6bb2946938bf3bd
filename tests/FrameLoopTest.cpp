// FrameLoopTest.cpp — the frame loop played headless: one event per frame with the last
// one repeated, pause and resume, the simulation running on while paused, the music, the
// fade and the level advance, the camera, the quit, what each frame's picture draws, and
// the solver's frame without the bystanders leaving all the rest as a whole frame does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ScenarioSupport.h"
#include "sim/Script.h"

namespace quill {
namespace {

using scenario::goalRoom;
using scenario::kFloorY;
using scenario::kGoalX;
using scenario::atLevel;
using scenario::Scenario;
using scenario::talkRoom;

std::vector<testlevels::LevelBlock> fiveGoalRooms() { return std::vector(5, goalRoom()); }

// From level 5 of five goal rooms: use the spring, reach the marker, sit out the fade.
bool reachEnding(Scenario& s) {
    if (!s.reachGoal()) return false;
    return s.runUntil([](const GameState& g) { return g.gameFinished; }, 100);
}

DrawItem lastDraw(const Scenario& s) { return s.lastFrame().back(); }

// ---------------------------------------------------------------------------------------
// Events

TEST(FrameLoopEvents, AQuietFrameRepeatsTheLastEventTaken) {
    Scenario s({talkRoom()});
    s.placeVodiv(500);
    s.run("event lostfocus\nframes 1\n");
    EXPECT_TRUE(s.state().paused);
    s.frames(20);
    EXPECT_TRUE(s.state().paused) << "no new event: the focus loss is taken again and again";
    EXPECT_EQ(s.state().lastEvent.type, EventType::LostFocus);

    s.run("event mousepress\nframes 1\n");
    EXPECT_FALSE(s.state().paused);
    s.frames(20);
    EXPECT_FALSE(s.state().paused) << "a click keeps the game running until a pausing event";
}

TEST(TilesDrawn, EveryTileRowByRowAtItsPosition) {
    // Each tile a different non-solid code, so each item drawn names its tile by its cell.
    scenario::LevelBlock block;
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) block.set(c, r, 4 + r * kGridColumns + c);
    block.header[testlevels::kTileRow] = 3;
    Scenario s({block});
    s.frames(1);
    // The world's frame begins with the tiles.
    const std::vector<DrawItem> items = s.lastFrame();
    ASSERT_GE(items.size(), static_cast<std::size_t>(kTileCount));
    for (int i = 0; i < kTileCount; ++i) {
        const int r = i / kGridColumns, c = i % kGridColumns;
        const DrawItem& item = items[static_cast<std::size_t>(i)];
        ASSERT_EQ(item.kind, DrawItem::Kind::Sprite);
        EXPECT_EQ(item.sprite.x, 32.0f * static_cast<float>(c)) << "item " << i;
        EXPECT_EQ(item.sprite.y, 32.0f * static_cast<float>(r)) << "item " << i;
        EXPECT_EQ(item.sprite.image, ImageId::TileSheet);
        EXPECT_EQ(item.sprite.cell, (CellRect{32 * (4 + i + 1), 96, 32, 32})) << "item " << i;
    }
}

TEST(FrameLoopEvents, OneEventIsTakenPerFrameInArrivalOrder) {
    Scenario s({talkRoom()});
    s.placeVodiv(500);
    s.run("event resized\nevent gainedfocus\nevent lostfocus\nevent mousepress\n");
    EXPECT_EQ(s.pendingEvents(), 4u);
    const bool expected[] = {true, false, true, false, false, false};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        s.frames(1);
        EXPECT_EQ(s.state().paused, expected[i]) << "frame " << i + 1;
    }
    EXPECT_EQ(s.pendingEvents(), 0u);
}

TEST(FrameLoopEvents, EachEventKindPausesOrResumes) {
    struct Case {
        const char* script;  // queued before the frame that takes it
        bool pausedBefore;
        bool pausedAfter;
    };
    const Case cases[] = {
        {"event resized", false, true},     {"event lostfocus", false, true},
        {"event gainedfocus", true, false}, {"event mousepress", true, false},
        {"press A", true, true},            {"press A", false, false},
        {"release A", true, true},          {"release A", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + (c.pausedBefore ? " while paused" : " while playing"));
        Scenario s({talkRoom()});
        s.placeVodiv(500);
        if (c.pausedBefore) s.run("event resized\nframes 1\n");
        ASSERT_EQ(s.state().paused, c.pausedBefore);
        s.run(std::string(c.script) + "\nframes 1\n");
        EXPECT_EQ(s.state().paused, c.pausedAfter);
        s.frames(3);
        EXPECT_EQ(s.state().paused, c.pausedAfter) << "the effect lasts over quiet frames";
    }
}

TEST(FrameLoopEvents, HeldKeysFollowArrivalWhileTheKeyEventWaitsItsTurn) {
    Scenario s({talkRoom()});
    s.placeVodiv(400);
    s.run("event resized\nevent mousepress\npress Right\n");
    s.frames(1);
    EXPECT_EQ(s.state().lastEvent.type, EventType::Resized);
    // Right is held from its arrival: the walk push (+0.125) less friction (0.1).
    EXPECT_FLOAT_EQ(s.state().player.vx, 0.025f);
    s.frames(1);
    EXPECT_EQ(s.state().lastEvent.type, EventType::MouseButtonPressed);
    s.frames(1);
    EXPECT_EQ(s.state().lastEvent.type, EventType::KeyPressed);
    EXPECT_EQ(s.state().lastEvent.key, key::Right);
}

// ---------------------------------------------------------------------------------------
// Pause: the simulation runs on

TEST(FrameLoopPause, HeldArrowsStillMoveVodivWhilePausedByAResize) {
    Scenario s({talkRoom()});
    s.placeVodiv(400);
    s.run("event resized\npress Right\nframes 40\n");
    EXPECT_TRUE(s.state().paused);
    // 40 frames of +0.125 push and 0.1 friction: 0.025 a frame.
    EXPECT_NEAR(s.state().player.vx, 1.0f, 1e-4);
    EXPECT_GT(s.state().player.x, 400 + 15);
    EXPECT_FALSE(s.state().player.facingLeft);
    // Only the notice and Vodiv are drawn, at his new place.
    const std::vector<DrawItem> drawn = s.lastFrame();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, DrawItem::Kind::Text);
    EXPECT_EQ(drawn[0].text.text, "PAUSED");
    EXPECT_EQ(drawn[1].kind, DrawItem::Kind::Sprite);
    EXPECT_EQ(drawn[1].sprite.x, s.state().player.x);
}

TEST(FrameLoopPause, LosingTheFocusReleasesEveryKey) {
    Scenario s({talkRoom()});
    s.placeVodiv(400);
    s.run("press Right Space X\nframes 20\n");
    ASSERT_NEAR(s.state().player.vx, 0.5f, 1e-4);
    s.run("event lostfocus\nframes 1\n");
    EXPECT_TRUE(s.state().paused);
    EXPECT_FALSE(s.events().isHeld(key::Right));
    EXPECT_FALSE(s.events().isHeld(key::Space));
    EXPECT_FALSE(s.events().isHeld(key::X));
    // No push any more: only friction, 0.1 a frame.
    EXPECT_NEAR(s.state().player.vx, 0.4f, 1e-4);
    s.frames(10);
    EXPECT_EQ(s.state().player.vx, 0.0f) << "he only slides to a stop";
}

// ---------------------------------------------------------------------------------------
// Music

TEST(FrameLoopMusic, SilentOnTheScreensThenLoopingFromTheFirstFrameOfPlay) {
    SimOptions o;
    o.screens = true;
    o.startupSeconds = 8.5;  // 60 intro frames: 8.5 s + 60 / 120 s = 9 s
    Scenario s({talkRoom()}, o);
    s.frames(60);
    EXPECT_EQ(s.state().screen, Screen::Intro);
    EXPECT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Stopped);
    EXPECT_FALSE(s.asked(SoundId::Music, SoundAction::LoopOn));
    s.frames(1);
    EXPECT_EQ(s.state().screen, Screen::Play);
    EXPECT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Playing);
    EXPECT_TRUE(s.asked(SoundId::Music, SoundAction::LoopOn)) << "the music loops from the first frame of play";

    s.run("event lostfocus\nframes 1\n");
    EXPECT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Paused);
    s.frames(5);
    EXPECT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Paused);
    s.run("event mousepress\nframes 1\n");
    EXPECT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Playing);
}

TEST(FrameLoopMusic, StoppedOnTheEndingAndLeftAloneWhilePausedThere) {
    Scenario playing(fiveGoalRooms(), atLevel(5));
    ASSERT_TRUE(reachEnding(playing));
    EXPECT_EQ(playing.sounds().status(SoundId::Music), SoundStatus::Stopped);

    // Paused before the ending begins: the paused and finished frames neither stop nor
    // resume the paused music; the first ending frame after a click stops it.
    Scenario s(fiveGoalRooms(), atLevel(5));
    ASSERT_TRUE(s.reachGoal());
    s.run("event lostfocus\nframes 1\n");
    ASSERT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Paused);
    ASSERT_TRUE(s.runUntil([](const GameState& g) { return g.gameFinished; }, 100));
    s.frames(5);
    EXPECT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Paused);
    EXPECT_TRUE(s.lastFrame().empty()) << "paused on the ending: a black frame";
    s.run("event mousepress\nframes 1\n");
    EXPECT_EQ(s.sounds().status(SoundId::Music), SoundStatus::Stopped);
}

// ---------------------------------------------------------------------------------------
// Fade and level advance

TEST(FrameLoopFade, SixtyTwoDarkerFramesThenTheNextLevelOnTheSixtyThird) {
    Scenario s({goalRoom(), goalRoom()});
    ASSERT_TRUE(s.reachGoal());
    const GameState& g = s.state();
    // The frame the marker is reached: the ding, the overlay still transparent.
    EXPECT_TRUE(s.started(SoundId::Ding));
    EXPECT_EQ(g.fadeAlpha, 0);
    ASSERT_EQ(lastDraw(s).kind, DrawItem::Kind::Rect);
    EXPECT_EQ(lastDraw(s).rect.color.a, 0);
    const float standX = g.player.x, standY = g.player.y;

    // Keys held during the fade do nothing.
    s.run("press Left Space X\n");
    for (int k = 1; k <= 62; ++k) {
        s.frames(1);
        SCOPED_TRACE("fade frame " + std::to_string(k));
        ASSERT_EQ(g.levelNumber, 1);
        ASSERT_TRUE(g.levelComplete);
        EXPECT_EQ(g.fadeAlpha, 4 * k);
        ASSERT_EQ(lastDraw(s).kind, DrawItem::Kind::Rect);
        EXPECT_EQ(lastDraw(s).rect.color, (Color{0, 0, 0, static_cast<std::uint8_t>(4 * k)}));
        EXPECT_FALSE(g.player.facingLeft);
        EXPECT_EQ(g.player.x, standX);
        EXPECT_EQ(g.player.y, standY);
    }
    // The solver and the soak reason with these two figures of the game's fade.
    EXPECT_EQ(g.fadeAlpha, kLastFadeAlpha) << "the darkest the fade leaves";
    EXPECT_EQ(kFadeFrames, 62 + 1) << "frames from the goal touch to the next level";
    const Color lastLineColor = g.caption.color;
    const float lastLineX = g.caption.x, lastLineY = g.caption.y;

    s.frames(1);
    EXPECT_EQ(g.levelNumber, 2);
    EXPECT_FALSE(g.levelComplete);
    EXPECT_EQ(g.fadeAlpha, 0);
    EXPECT_EQ(lastDraw(s).rect.color, (Color{0, 0, 0, 0})) << "no fade-in";
    // Back at (0, 0), then this frame's update: one step of gravity.
    EXPECT_EQ(g.player.x, 0.0f);
    EXPECT_EQ(g.player.y, 0.15f);
    EXPECT_EQ(g.caption.text(), "");
    EXPECT_EQ(g.caption.color, lastLineColor);
    EXPECT_EQ(g.caption.x, lastLineX);
    EXPECT_EQ(g.caption.y, lastLineY);
    EXPECT_FALSE(g.goalMarker.itemUsed);
    EXPECT_FALSE(s.started(SoundId::Ding)) << "the hidden marker cannot be reached again";
}

TEST(FrameLoopFade, ReachingTheGoalWhilePausedStillAdvancesBehindTheNotice) {
    Scenario s({goalRoom(), goalRoom()});
    s.run("event resized\nframes 1\n");
    ASSERT_TRUE(s.reachGoal()) << "the action key and the goal test run while paused";
    EXPECT_TRUE(s.state().paused);
    s.frames(62);
    EXPECT_EQ(s.state().levelNumber, 1);
    s.frames(1);
    EXPECT_EQ(s.state().levelNumber, 2);
    EXPECT_TRUE(s.state().paused);
    const std::vector<DrawItem> drawn = s.lastFrame();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text.text, "PAUSED");
    EXPECT_EQ(drawn[1].sprite.x, 0.0f);
    EXPECT_EQ(drawn[1].sprite.y, 0.15f);
}

// ---------------------------------------------------------------------------------------
// Camera

TEST(FrameLoopCamera, FollowsVodivFromTheSecondFrame) {
    struct Case {
        float x;
        int floorRow;  // Vodiv stands on it: y = 32 * floorRow - 32
        float centreX, centreY;
    };
    const Case cases[] = {
        {100, 11, 160, 288},   {191.5f, 11, 160, 288}, {192, 11, 160, 288},
        {300, 11, 268, 288},   {512, 11, 480, 288},    {512.5f, 11, 480, 288},
        {612, 11, 480, 288},   {300, 9, 268, 288},     {300, 8, 268, 256},
        {300, 3, 268, 96},     {300, 1, 268, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x) + ", floor row " + std::to_string(c.floorRow));
        testlevels::LevelBlock block;
        block.floorRow(c.floorRow).setHeader({0, 0, 4, 0, 0, 1, 0, 2, 0});
        Scenario s({block});
        s.placeVodiv(c.x, 32.0f * static_cast<float>(c.floorRow) - 32.0f);
        s.frames(1);
        // The whole picture is drawn through one view: the frame's.
        const View first = s.picture().view;
        ASSERT_EQ(first.centerX, 320.0f);
        ASSERT_EQ(first.centerY, 192.0f);
        ASSERT_EQ(first.halfWidth, 160.0f);
        ASSERT_EQ(first.halfHeight, 96.0f);
        s.frames(1);
        ASSERT_EQ(s.state().player.x, c.x) << "Vodiv stands still";
        const View v = s.picture().view;
        EXPECT_EQ(v.centerX, c.centreX);
        EXPECT_EQ(v.centerY, c.centreY);
        EXPECT_EQ(v.halfWidth, 160.0f);
        EXPECT_EQ(v.halfHeight, 96.0f);
    }
}

// ---------------------------------------------------------------------------------------
// Quit

TEST(FrameLoopQuit, ACloseEndsTheLoopAfterTheCurrentFrameIsShown) {
    enum class State { Playing, Paused, Fading, Ending };
    for (State state : {State::Playing, State::Paused, State::Fading, State::Ending}) {
        SCOPED_TRACE(static_cast<int>(state));
        Scenario s(fiveGoalRooms(), atLevel(state == State::Ending ? 5 : 1));
        s.placeVodiv(300);
        s.frames(2);
        if (state == State::Paused) {
            s.run("event resized\nframes 1\n");
        } else if (state == State::Fading) {
            ASSERT_TRUE(s.reachGoal());
        } else if (state == State::Ending) {
            ASSERT_TRUE(reachEnding(s));
        }
        const long before = s.sim().frames();
        s.run("event closed\nframes 10\n");
        EXPECT_EQ(s.sim().frames(), before + 1) << "exactly the closing frame is shown";
        EXPECT_TRUE(s.state().quitRequested);
        EXPECT_TRUE(s.game().finished());
        EXPECT_FALSE(s.lastFrame().empty()) << "the closing frame was drawn";
    }
}

// ---------------------------------------------------------------------------------------
// What is drawn, by paused and finished

void expectTiles(const std::vector<DrawItem>& drawn) {
    ASSERT_GE(drawn.size(), static_cast<std::size_t>(kTileCount));
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            const DrawItem& d = drawn[static_cast<std::size_t>(r * kGridColumns + c)];
            ASSERT_EQ(d.kind, DrawItem::Kind::Sprite);
            ASSERT_EQ(d.sprite.image, ImageId::TileSheet);
            ASSERT_EQ(d.sprite.x, 32.0f * static_cast<float>(c));
            ASSERT_EQ(d.sprite.y, 32.0f * static_cast<float>(r));
        }
}

void expectSpriteAt(const DrawItem& d, const Sprite& sprite, float x, float y, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(d.kind, DrawItem::Kind::Sprite);
    EXPECT_EQ(d.sprite.x, x);
    EXPECT_EQ(d.sprite.y, y);
    EXPECT_EQ(d.sprite.cell, sprite.cell);
    EXPECT_EQ(d.sprite.image, ImageId::ActorSheet);
}

TEST(FrameLoopDraw, PlayingDrawsTheWorldInItsOrder) {
    Scenario s({talkRoom(0, 0)});
    s.placeVodiv(450);
    s.run("press Left\nframes 10\nrelease Left\nframes 1\n");
    const GameState& g = s.state();
    const std::vector<DrawItem> before = s.lastFrame();
    ASSERT_EQ(before.size(), 240u + 6u);
    expectTiles(before);
    expectSpriteAt(before[240], g.actionItem.sprite, g.actionItem.x, g.actionItem.y, "item");
    expectSpriteAt(before[241], g.stranger.sprite, g.stranger.x, g.stranger.y, "stranger");
    expectSpriteAt(before[242], g.cat.sprite, g.cat.x, g.cat.y, "cat");
    expectSpriteAt(before[243], g.player.sprite, g.player.x, g.player.y, "Vodiv");
    EXPECT_TRUE(before[243].sprite.mirrored) << "he walked left";
    ASSERT_EQ(before[244].kind, DrawItem::Kind::Text);
    EXPECT_EQ(before[244].text.text, kHelpText);
    ASSERT_EQ(before[245].kind, DrawItem::Kind::Rect);
    EXPECT_EQ(before[245].rect.width, 640.0f);
    EXPECT_EQ(before[245].rect.height, 384.0f);

    // After the gush: both pieces and the goal marker join in.
    s.placeVodiv(224);
    s.run("press Right X\nframes 1\n");
    const std::vector<DrawItem> after = s.lastFrame();
    ASSERT_EQ(after.size(), 240u + 9u);
    expectTiles(after);
    expectSpriteAt(after[240], g.actionItem.sprite, g.actionItem.x, g.actionItem.y, "item");
    expectSpriteAt(after[241], g.flyingPieces[0].sprite, g.flyingPieces[0].x, g.flyingPieces[0].y,
                   "first piece");
    expectSpriteAt(after[242], g.flyingPieces[1].sprite, g.flyingPieces[1].x, g.flyingPieces[1].y,
                   "second piece");
    expectSpriteAt(after[243], g.stranger.sprite, g.stranger.x, g.stranger.y, "stranger");
    expectSpriteAt(after[244], g.cat.sprite, g.cat.x, g.cat.y, "cat");
    expectSpriteAt(after[245], g.goalMarker.sprite, g.goalMarker.x, g.goalMarker.y, "goal");
    expectSpriteAt(after[246], g.player.sprite, g.player.x, g.player.y, "Vodiv");
    EXPECT_FALSE(after[246].sprite.mirrored);
    EXPECT_EQ(after[247].text.text, lineText(g.player.speech));
    EXPECT_EQ(after[248].kind, DrawItem::Kind::Rect);
}

TEST(FrameLoopDraw, PausedDrawsOnlyTheNoticeAndVodiv) {
    Scenario s({talkRoom()});
    s.placeVodiv(400);
    s.run("press Left\nframes 1\nevent lostfocus\nframes 1\n");
    const std::vector<DrawItem> drawn = s.lastFrame();
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(drawn[0].kind, DrawItem::Kind::Text);
    EXPECT_EQ(drawn[0].text.text, "PAUSED");
    EXPECT_EQ(drawn[0].text.x, 40.0f);
    EXPECT_EQ(drawn[0].text.y, 260.0f);
    expectSpriteAt(drawn[1], s.state().player.sprite, s.state().player.x, s.state().player.y, "Vodiv");
    EXPECT_TRUE(drawn[1].sprite.mirrored) << "mirrored in the paused picture too";
}

TEST(FrameLoopDraw, TheEndingDrawsItsTextAloneAndPausedItIsBlack) {
    Scenario s(fiveGoalRooms(), atLevel(5));
    ASSERT_TRUE(reachEnding(s));
    for (int i = 0; i < 3; ++i) {
        const Picture picture = s.picture();
        const std::vector<DrawItem>& drawn = picture.items;
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(drawn[0].kind, DrawItem::Kind::Text);
        EXPECT_EQ(drawn[0].text.text, kEndingText);
        EXPECT_EQ(drawn[0].text.size, 30u);
        EXPECT_EQ(drawn[0].text.color, (Color{255, 255, 255, 255}));
        EXPECT_EQ(drawn[0].text.x, 120.0f);
        EXPECT_EQ(drawn[0].text.y, 16.0f);
        EXPECT_EQ(picture.view.centerX, 320.0f);
        EXPECT_EQ(picture.view.centerY, 186.0f);
        EXPECT_EQ(picture.view.halfWidth, 320.0f);
        EXPECT_EQ(picture.view.halfHeight, 186.0f);
        s.frames(1);
    }
    s.run("event lostfocus\nframes 1\n");
    EXPECT_TRUE(s.lastFrame().empty());
}

// ---------------------------------------------------------------------------------------
// The solver's frame: the cat, the stranger and the flying pieces stand still, and every
// other field the game's outcome can depend on is as a whole frame leaves it.

// Vodiv's motion, the action item, the goal marker, the tiles, the fade and the level:
// equal in both, or the first that differs.
std::string outcomeDifference(const GameState& a, const GameState& b) {
    const Player &p = a.player, &q = b.player;
    if (p.x != q.x || p.y != q.y || p.vx != q.vx || p.vy != q.vy || p.jumping != q.jumping ||
        p.liftDone != q.liftDone || p.jumpFrames != q.jumpFrames || p.jumpFramesMax != q.jumpFramesMax)
        return "Vodiv";
    const Prop &i = a.actionItem, &j = b.actionItem;
    if (i.x != j.x || i.y != j.y || i.vx != j.vx || i.vy != j.vy || i.sprite.angle != j.sprite.angle || i.type != j.type)
        return "the action item";
    const GoalMarker &g = a.goalMarker, &h = b.goalMarker;
    if (g.x != h.x || g.y != h.y || g.vx != h.vx || g.vy != h.vy || g.itemUsed != h.itemUsed) return "the goal marker";
    for (int t = 0; t < kTileCount; ++t)
        if (a.tileMap.tiles[static_cast<std::size_t>(t)].solid != b.tileMap.tiles[static_cast<std::size_t>(t)].solid)
            return "tile " + std::to_string(t);
    if (a.levelComplete != b.levelComplete || a.fadeAlpha != b.fadeAlpha || a.levelNumber != b.levelNumber ||
        a.gameFinished != b.gameFinished)
        return "the fade or the level";
    return "";
}

bool bystandersDiffer(const GameState& a, const GameState& b) {
    return a.cat.y != b.cat.y || a.stranger.x != b.stranger.x || a.stranger.y != b.stranger.y ||
           a.flyingPieces[0].x != b.flyingPieces[0].x || a.flyingPieces[1].y != b.flyingPieces[1].y;
}

// Each shipped level played by its example script (every kind of item used: the gush
// throws the pieces and knocks the stranger, the valve opens its tile, the spring flings
// the stranger) and then by keys held at random, X among them, through the level changes:
// each frame of the whole game beside the same frame without the bystanders.
TEST(FrameLoopBystanders, WithoutThemTheOutcomeIsAsAWholeFrameLeavesIt) {
    const std::string root = QUILL_SOURCE_DIR;
    const LevelNumbers shipped = readLevelNumbers(root + "/assets/level1.txt");
    std::mt19937 rng(31);
    int levelsWhereTheyDiffered = 0;
    for (int level = 1; level <= kLastLevel; ++level) {
        SimOptions options;
        options.levels = shipped;
        options.startLevel = level;
        Simulation sim(options);
        Game still = sim.game;
        bool differed = false;
        std::string difference;
        const auto compare = [&](const Simulation& s) {
            still.stepWithoutBystanders(s.lastInput());
            if (difference.empty()) difference = outcomeDifference(s.state(), still.state);
            if (difference.empty() && s.frames() > 0) differed = differed || bystandersDiffer(s.state(), still.state);
        };
        std::string error;
        const auto script = loadScript(root + "/examples/level" + std::to_string(level) + ".txt", error);
        ASSERT_TRUE(script) << error;
        sim.run(*script, compare);
        ASSERT_EQ(difference, "") << "level " << level << ", frame " << sim.frames();
        const int keys[] = {key::Left, key::Right, key::Space, key::X};
        for (int frame = 0; frame < 3000 && !sim.stopped(); ++frame) {
            FrameInput input;
            input.music = sim.music();
            for (int k : keys)
                if (rng() % 3 == 0) input.held.add(k);
            sim.runFrame(input);
            compare(sim);
            ASSERT_EQ(difference, "") << "level " << level << ", random frame " << frame;
        }
        levelsWhereTheyDiffered += differed ? 1 : 0;
    }
    // The bystanders did stay behind: the comparison saw frames where only they differed.
    EXPECT_EQ(levelsWhereTheyDiffered, kLastLevel);
}

}  // namespace
}  // namespace quill
