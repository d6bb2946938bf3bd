// PlayerTest.cpp — Vodiv's keys, jump, walk, collisions with walls and the room's edges,
// fall limit, animation periods and level reset, each in a small room the test writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Sequences.h"
#include "TestLevels.h"
#include "actors/Player.h"
#include "game/Picture.h"
#include "world/TileMap.h"

namespace quill {
namespace {

using testsupport::runs;
using testlevels::LevelBlock;
using testlevels::mapOf;

constexpr HeldKeys kNoKeys{};
constexpr HeldKeys kRight{false, true, false};
constexpr HeldKeys kLeft{true, false, false};
constexpr HeldKeys kSpace{false, false, true};
constexpr HeldKeys kRightSpace{false, true, true};

// One frame for Vodiv: his keys, then his update.
void frame(Player& p, const TileMap& map, const HeldKeys& keys = kNoKeys) {
    p.applyKeys(keys);
    p.update(map);
}

// A room with a floor on row 11 (its top at y = 352).
TileMap floorRoom() { return mapOf(LevelBlock{}.floorRow(11)); }

// Vodiv put at (x, y) in the fresh state, left to fall and settle with no keys held.
Player settledAt(const TileMap& map, float x, float y) {
    Player p;
    p.resetForLevel();
    p.x = x;
    p.y = y;
    for (int i = 0; i < 200; ++i) p.update(map);
    return p;
}

// What a level's start (and a new Player) gives Vodiv: at rest at (0, 0), no jump under way.
void expectAtRestAtTheOrigin(const Player& p) {
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.vx, 0.0f);
    EXPECT_EQ(p.vy, 0.0f);
    EXPECT_FALSE(p.jumping);
    EXPECT_TRUE(p.liftDone);
    EXPECT_EQ(p.jumpFrames, 0);
    EXPECT_EQ(p.jumpFramesMax, 6);
    EXPECT_EQ(p.animFrame, 0);
    EXPECT_EQ(p.animTicks, 0);
}

TEST(Player, ConstructionValues) {
    const Player p;
    expectAtRestAtTheOrigin(p);
    EXPECT_FALSE(p.facingLeft);  // our choice: he starts looking right
    EXPECT_EQ(lineText(p.speech), "I just want to be alone!");
    EXPECT_EQ(p.sprite.image, ImageId::None);
    EXPECT_EQ(drawnAt(p.sprite, p.x, p.y).color, (Color{255, 255, 255, 255})) << "drawn opaque white";
}

TEST(Player, KeysPushTurnAndJump) {
    struct Case {
        const char* name;
        HeldKeys keys;
        bool facingLeftBefore;
        float vx;
        bool facingLeft;
        bool jumping;
        float vy;
    };
    const Case cases[] = {
        {"right", kRight, true, 0.125f, false, false, 0.0f},
        {"left", kLeft, false, -0.125f, true, false, 0.0f},
        {"both arrows", {true, true, false}, false, 0.0f, true, false, 0.0f},
        {"none", kNoKeys, true, 0.0f, true, false, 0.0f},
        {"none, facing right", kNoKeys, false, 0.0f, false, false, 0.0f},
        {"space", kSpace, false, 0.0f, false, true, -4.6f},
        {"space and left", {true, false, true}, false, -0.125f, true, true, -4.6f},
    };
    for (const Case& c : cases) {
        Player p;
        p.liftDone = false;  // on the ground
        p.facingLeft = c.facingLeftBefore;
        p.applyKeys(c.keys);
        EXPECT_EQ(p.vx, c.vx) << c.name;
        EXPECT_EQ(p.facingLeft, c.facingLeft) << c.name;
        EXPECT_EQ(p.jumping, c.jumping) << c.name;
        EXPECT_EQ(p.vy, c.vy) << c.name;
    }
}

TEST(Player, StandingJumpRisesWithoutGravityFirstThenPeaksOnThe31stUpdate) {
    for (const HeldKeys& during : {kNoKeys, kSpace}) {
        const TileMap map = floorRoom();
        Player p = settledAt(map, 300, 300);
        ASSERT_FALSE(p.jumping);
        ASSERT_FALSE(p.liftDone);
        const float start = p.y;

        frame(p, map, kSpace);
        EXPECT_EQ(p.vy, -4.6f);  // no gravity in the first update
        EXPECT_NEAR(start - p.y, 4.6, 1e-4);
        EXPECT_TRUE(p.jumping);
        EXPECT_TRUE(p.liftDone);
        EXPECT_EQ(p.jumpFrames, 1);

        float highest = p.y;
        int highestUpdate = 1;
        for (int update = 2; update <= 60; ++update) {
            frame(p, map, during);
            if (p.y < highest) {
                highest = p.y;
                highestUpdate = update;
            }
        }
        EXPECT_EQ(highestUpdate, 31) << "Space held: " << during.space;
        EXPECT_NEAR(start - highest, 72.85, 0.005) << "Space held: " << during.space;
    }
}

TEST(Player, HeldSpaceJumpsAgainInTheFirstFrameAfterEachLanding) {
    const TileMap map = floorRoom();
    Player p = settledAt(map, 300, 300);
    int landings = 0;
    bool landedLastFrame = true;
    for (int i = 0; i < 400; ++i) {
        const float before = p.vy;
        p.applyKeys(kSpace);
        if (landedLastFrame) {
            EXPECT_TRUE(p.jumping) << "frame " << i;
            EXPECT_EQ(p.vy, -4.6f) << "frame " << i;
        } else {
            EXPECT_EQ(p.vy, before) << "no second impulse in the air, frame " << i;
        }
        p.update(map);
        landedLastFrame = !p.jumping;
        if (landedLastFrame) ++landings;
    }
    EXPECT_GE(landings, 4);
}

// A ledge on row 4, columns 0..5 (its right side at x = 192), and a floor on row 11.
TileMap ledgeRoom() { return mapOf(LevelBlock{}.fillRow(4, 0, 0, 5).floorRow(11)); }

TEST(Player, OneMidAirJumpAfterWalkingOffAnEdge) {
    struct Case {
        float fallSpeed;  // jump once falling at least this fast
    };
    for (const Case& c : {Case{0.5f}, Case{2.0f}, Case{5.0f}}) {
        const TileMap map = ledgeRoom();
        Player p = settledAt(map, 100, 80);
        ASSERT_LT(p.y + 32, 128.0f);
        int guard = 0;
        while (!(p.vy >= c.fallSpeed) && ++guard < 500) frame(p, map, kRight);
        ASSERT_LT(guard, 500);
        ASSERT_FALSE(p.jumping);

        const float before = p.vy;
        p.applyKeys(kRightSpace);
        EXPECT_TRUE(p.jumping);
        EXPECT_EQ(p.vy, before - 4.6f) << "the impulse is added to the fall speed";
        p.update(map);
        EXPECT_EQ(p.vy, before - 4.6f) << "no gravity in the jump's first update";
        EXPECT_EQ(p.jumpFrames, 1);

        // No second jump before he lands: the speed only grows.
        float last = p.vy;
        while (p.jumping && ++guard < 1000) {
            frame(p, map, kRightSpace);
            if (p.jumping) {
                EXPECT_GE(p.vy, last);
                last = p.vy;
            }
        }
        EXPECT_FALSE(p.jumping);
    }
}

TEST(Player, CeilingEndsTheJumpAndBarsTheNextUntilLanding) {
    // A floor on row 11 and a block at (5, 7), whose bottom is y = 256.
    const TileMap map = mapOf(LevelBlock{}.floorRow(11).set(5, 7, 2));
    Player p = settledAt(map, 165, 300);
    const float start = p.y;
    frame(p, map, kSpace);

    int guard = 0;
    while (p.vy < 0 && ++guard < 100) frame(p, map, kSpace);
    ASSERT_LT(p.y, start - 50) << "he should be up at the block";
    EXPECT_EQ(p.vy, 0.0f);
    EXPECT_FALSE(p.jumping);
    EXPECT_FALSE(p.liftDone);
    EXPECT_EQ(p.jumpFrames, 6);
    EXPECT_GT(p.y + 4, 256.0f) << "the move into the block is undone";
    EXPECT_FALSE(map.touchesSolidTile(p.x, p.y));

    // Falling back with Space held: no jump, and the standing frames run in the air.
    const int ticks = p.animTicks;
    frame(p, map, kSpace);
    EXPECT_GT(p.vy, 0.0f);
    EXPECT_EQ(p.animTicks, ticks + 1);
    while (p.jumpFrames != 0 && ++guard < 200) {
        frame(p, map, kSpace);
        EXPECT_GE(p.vy, 0.0f);
        EXPECT_FALSE(p.jumping);
    }
    ASSERT_LT(guard, 200);
    EXPECT_EQ(p.vy, 0.0f) << "landed";
    frame(p, map, kSpace);
    EXPECT_EQ(p.vy, -4.6f) << "the next frame after landing jumps";
}

TEST(Player, SpaceWhileFallingFromTheSpawnPointGetsGravityAtOnce) {
    const TileMap map = floorRoom();
    Player p;
    p.resetForLevel();
    // Late enough in the fall that the jump does not reach the top edge.
    for (int i = 0; i < 25; ++i) p.update(map);
    ASSERT_TRUE(p.liftDone);
    const float before = p.vy;

    p.applyKeys(kSpace);
    EXPECT_TRUE(p.jumping);
    p.update(map);
    EXPECT_EQ(p.vy, before - 4.6f + 0.15f);
    EXPECT_EQ(p.jumpFrames, 0);

    int guard = 0;
    float last = p.vy;
    while (p.jumping && ++guard < 500) {
        frame(p, map, kSpace);
        if (p.jumping) {
            EXPECT_GE(p.vy, last) << "no second jump";
            last = p.vy;
        }
    }
    ASSERT_LT(guard, 500);
    ASSERT_EQ(p.jumpFrames, 0) << "he landed";
    frame(p, map, kSpace);
    EXPECT_EQ(p.vy, -4.6f) << "after landing, a jump with its gravity-free first update";
}

TEST(Player, WalkingReachesTopSpeedAfter80UpdatesAndStops20AfterRelease) {
    struct Case {
        HeldKeys arrow;
        float startX;
        float sign;
    };
    for (const Case& c : {Case{kRight, 100, 1.0f}, Case{kLeft, 500, -1.0f}}) {
        const TileMap map = floorRoom();
        Player p = settledAt(map, c.startX, 300);
        for (int update = 1; update <= 79; ++update) {
            frame(p, map, c.arrow);
            ASSERT_NEAR(c.sign * p.vx, 0.025 * update, 1e-4) << "update " << update;
        }
        frame(p, map, c.arrow);
        EXPECT_NEAR(c.sign * p.vx, 2.0, 1e-5) << "update 80";
        for (int update = 81; update <= 120; ++update) {
            frame(p, map, c.arrow);
            ASSERT_EQ(c.sign * p.vx, 2.0f) << "update " << update;
        }
        for (int update = 1; update <= 19; ++update) {
            frame(p, map);
            ASSERT_GT(c.sign * p.vx, 0.0f) << "release update " << update;
        }
        frame(p, map);
        EXPECT_EQ(p.vx, 0.0f) << "release update 20";
        const float x = p.x;
        for (int i = 0; i < 10; ++i) frame(p, map);
        EXPECT_EQ(p.x, x);
    }
}

TEST(Player, NeverEntersAWall) {
    // Wall: column 10 (x 320..352) on rows 0..10; floor on row 11.
    struct Case {
        HeldKeys arrow;
        float startX;
    };
    for (const Case& c : {Case{kRight, 250}, Case{kLeft, 420}}) {
        const TileMap map = mapOf(LevelBlock{}.fillColumn(10, 2, 0, 10).floorRow(11));
        Player p = settledAt(map, c.startX, 300);
        int undone = 0;
        for (int i = 0; i < 400; ++i) {
            const float before = p.x;
            frame(p, map, c.arrow);
            ASSERT_FALSE(map.touchesSolidTile(p.x, p.y)) << "update " << i;
            if (p.vx == 0.0f) {
                ++undone;
                EXPECT_EQ(p.x, before) << "an undone move leaves him where he was";
            }
        }
        EXPECT_GT(undone, 10);
        // He ends pressed against the wall, within one step of it.
        const float gap = c.arrow.right ? 320.0f - (p.x + 28) : p.x + 4 - 352.0f;
        EXPECT_GT(gap, 0.0f);
        EXPECT_LT(gap, 0.2f);
    }
}

TEST(Player, NeverLeavesTheRoom) {
    struct Case {
        const char* edge;
        LevelBlock room;
        float x, y;
        HeldKeys keys;
        // How far the box's edge ends up from the room's edge.
        float (*gap)(const Player&);
    };
    const Case cases[] = {
        {"left", LevelBlock{}.floorRow(11), 40, 300, kLeft,
         [](const Player& p) { return p.x + 4; }},
        {"right", LevelBlock{}.floorRow(11), 560, 300, kRight,
         [](const Player& p) { return 640 - (p.x + 28); }},
        {"top", LevelBlock{}.floorRow(2), 300, 20, kSpace,
         [](const Player& p) { return p.y + 4; }},
        {"bottom", LevelBlock{}, 300, 0, kNoKeys,
         [](const Player& p) { return 384 - (p.y + 32); }},
    };
    for (const Case& c : cases) {
        const TileMap map = mapOf(c.room);
        Player p = settledAt(map, c.x, c.y);
        float closest = 1000;
        for (int i = 0; i < 300; ++i) {
            frame(p, map, c.keys);
            ASSERT_FALSE(isOutsideLevel(p.x, p.y)) << c.edge << ", update " << i;
            closest = std::min(closest, c.gap(p));
        }
        EXPECT_GE(closest, 0.0f) << c.edge;
        EXPECT_LT(closest, 6.6f) << c.edge << ": he should have been stopped at the edge";
    }
}

TEST(Player, TopEdgeActsAsACeiling) {
    const TileMap map = mapOf(LevelBlock{}.floorRow(2));
    Player p = settledAt(map, 300, 20);
    frame(p, map, kSpace);
    int guard = 0;
    while (p.vy < 0 && ++guard < 100) frame(p, map);
    EXPECT_EQ(p.jumpFrames, 6);
    EXPECT_GE(p.y + 4, 0.0f);
    EXPECT_LT(p.y + 4, 4.6f);
}

TEST(Player, FallSpeedReachesItsLimitAfter44Updates) {
    const TileMap map = mapOf(LevelBlock{});
    Player p;
    p.resetForLevel();
    p.x = 300;
    for (int update = 1; update <= 43; ++update) {
        p.update(map);
        ASSERT_LT(p.vy, 6.6f) << "update " << update;
    }
    p.update(map);
    EXPECT_EQ(p.vy, 6.6f);
    for (int guard = 0; p.vy != 0.0f; ++guard) {
        ASSERT_LT(guard, 1000) << "he should land on the room's bottom edge";
        p.update(map);
        ASSERT_LE(p.vy, 6.6f);
    }
}

TEST(Player, StandingFramesLast57Updates) {
    const TileMap map = floorRoom();
    Player p;
    p.resetForLevel();
    p.x = 300;
    p.y = 318;  // 2 px above the floor
    p.sprite.setCell(ImageId::ActorSheet, 0, 96);
    std::vector<int> shown;
    int firstLanding = -1;
    for (int update = 0; update < 400; ++update) {
        p.update(map);
        if (firstLanding < 0 && !p.liftDone) firstLanding = update;
        if (firstLanding < 0) {
            EXPECT_EQ(p.sprite.cell.top, 96) << "before the first landing the cell stays";
        } else {
            shown.push_back(p.sprite.cell.top);
        }
        EXPECT_EQ(p.sprite.cell.left, 0);
    }
    ASSERT_GE(firstLanding, 0);
    const auto r = runs(shown);
    ASSERT_GE(r.size(), 5u);
    const std::vector<std::pair<int, int>> expected = {{0, 57}, {32, 57}, {0, 57}, {32, 57}};
    const std::vector<std::pair<int, int>> firstFour(r.begin(), r.begin() + 4);
    EXPECT_EQ(firstFour, expected);
}

TEST(Player, WalkingCarriesOnFromTheStandingFrame) {
    const TileMap map = floorRoom();
    Player p;
    p.resetForLevel();
    p.x = 100;
    p.y = 318;
    for (int guard = 0; p.liftDone; ++guard) {  // the first landing: frame 0 shown, ticks 1
        ASSERT_LT(guard, 100);
        p.update(map);
    }
    std::vector<int> shown{p.sprite.cell.top};
    for (int i = 0; i < 100; ++i) {
        frame(p, map, kRight);
        shown.push_back(p.sprite.cell.top);
    }
    const auto walking = runs(shown);
    ASSERT_GE(walking.size(), 7u);
    const std::vector<std::pair<int, int>> expected = {{0, 13},  {32, 13}, {64, 13}, {96, 13},
                                                       {64, 13}, {96, 13}};
    const std::vector<std::pair<int, int>> firstSix(walking.begin(), walking.begin() + 6);
    EXPECT_EQ(firstSix, expected);

    // After release the walking frame on show stays for 57 updates from its start, then
    // the standing frames begin again at frame 0.
    for (int i = 0; i < 300; ++i) {
        frame(p, map);
        shown.push_back(p.sprite.cell.top);
    }
    const auto all = runs(shown);
    std::size_t lastWalk = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].first >= 64) lastWalk = i;
    ASSERT_LE(lastWalk + 3, all.size());
    EXPECT_EQ(all[lastWalk].second, 57);
    EXPECT_EQ(all[lastWalk + 1], (std::pair<int, int>{0, 57}));
    EXPECT_EQ(all[lastWalk + 2], (std::pair<int, int>{32, 57}));
}

TEST(Player, CellInTheAirByHorizontalSpeed) {
    const TileMap map = floorRoom();
    // Slow: a standing jump keeps the cell it had from take-off to landing.
    {
        Player p = settledAt(map, 300, 300);
        const CellRect before = p.sprite.cell;
        frame(p, map, kSpace);
        for (int guard = 0; p.jumping; ++guard) {
            ASSERT_LT(guard, 200);
            EXPECT_EQ(p.sprite.cell, before);
            frame(p, map);
        }
    }
    // Fast: the walking frames go on in the air, 13 updates each.
    {
        Player p = settledAt(map, 40, 300);
        for (int i = 0; i < 100; ++i) frame(p, map, kRight);
        std::vector<int> shown;
        frame(p, map, kRightSpace);
        for (int guard = 0; p.jumping; ++guard) {
            ASSERT_LT(guard, 200);
            shown.push_back(p.sprite.cell.top);
            frame(p, map, kRight);
        }
        const auto r = runs(shown);
        ASSERT_GE(r.size(), 3u);
        for (std::size_t i = 1; i + 1 < r.size(); ++i) {
            EXPECT_EQ(r[i].second, 13);
            EXPECT_TRUE(r[i].first == 64 || r[i].first == 96);
        }
    }
}

TEST(Player, ResetForLevelKeepsFacingCellAndSpeech) {
    for (bool facingLeft : {false, true}) {
        Player p;
        p.x = 100;
        p.y = 50;
        p.vx = 1.5f;
        p.vy = -2;
        p.jumping = true;
        p.liftDone = false;
        p.facingLeft = facingLeft;
        p.jumpFrames = 6;
        p.jumpFramesMax = 9;
        p.animFrame = 3;
        p.animTicks = 7;
        p.sprite.setCell(ImageId::ActorSheet, 0, 96);
        p.speech = Line::Cat;
        p.resetForLevel();
        expectAtRestAtTheOrigin(p);
        EXPECT_EQ(p.facingLeft, facingLeft);
        EXPECT_EQ(p.sprite.image, ImageId::ActorSheet);
        EXPECT_EQ(p.sprite.cell, (CellRect{0, 96, 32, 32}));
        EXPECT_EQ(p.speech, Line::Cat);
    }
}

}  // namespace
}  // namespace quill
