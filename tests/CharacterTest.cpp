// CharacterTest.cpp — the stranger and the cat: set-up by type, the two-frame standing
// animation and its freeze, the slide after a push, and only solid tiles stopping them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "Sequences.h"
#include "TestLevels.h"
#include "actors/Character.h"
#include "game/Picture.h"
#include "world/TileMap.h"

namespace quill {
namespace {

using testsupport::runs;
using testlevels::LevelBlock;
using testlevels::mapOf;

constexpr ImageId kSheet = ImageId::ActorSheet;

// A floor on row 11; a Character set up at cell (c, 10) starts 2 px above it.
TileMap floorRoom() { return mapOf(LevelBlock{}.floorRow(11)); }

struct Dress {
    int type;
    const char* speech;
    int left, top;
    bool animated;
};

const Dress kDresses[] = {
    {kLadyType, "Can you help me cross\nthe street?.", 128, 0, true},
    {kInsurerType, "I can offer you a GREAT\ndeal on life insurance!", 224, 0, true},
    {kShowOffType, "Heh. You'll never become as cool\nas me.", 160, 64, true},
    {kAuntType, "You never call since you\nentered Tollerfest...", 192, 64, true},
    {kDeliveryClerkType, "I have your package, sir.", 32, 96, false},
    {kCatType, "            =^.^=", 128, 96, false},
    {-1, "            =^.^=", 128, 96, false},
    {7, "            =^.^=", 128, 96, false},
    {INT_MIN, "            =^.^=", 128, 96, false},
    {INT_MAX, "            =^.^=", 128, 96, false},
};

TEST(Character, ConstructionValues) {
    const Character c;
    EXPECT_EQ(c.animFrame, 0);
    EXPECT_EQ(c.animTicks, 0);
    EXPECT_EQ(c.type, 0);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_EQ(c.vx, 0.0f);
    EXPECT_EQ(c.vy, 0.0f);
    EXPECT_FALSE(c.jumping);
    EXPECT_TRUE(c.cellFrozen);
    EXPECT_TRUE(c.animated);
    EXPECT_EQ(c.jumpFrames, 0);
    EXPECT_EQ(c.jumpFramesMax, 6);
    EXPECT_EQ(c.cellLeft, 0.0f);
    EXPECT_EQ(c.cellTop, 0.0f);
    EXPECT_EQ(lineText(c.speech), "I am Error.");
    EXPECT_EQ(c.sprite.image, ImageId::None);
    EXPECT_EQ(drawnAt(c.sprite, c.x, c.y).color, (Color{255, 255, 255, 255})) << "drawn opaque white";
}

TEST(Character, SetupDressesByTypeAndResetsEverything) {
    for (const Dress& d : kDresses) {
        Character c;
        // Left over from a previous level.
        c.animFrame = 1;
        c.animTicks = 30;
        c.vx = 2;
        c.vy = -3;
        c.jumping = true;
        c.cellFrozen = false;
        c.animated = !d.animated;
        c.jumpFrames = 6;
        c.jumpFramesMax = 8;
        c.setup(d.type, kSheet, 96.0f, 320.0f);
        const std::string who = "type " + std::to_string(d.type);
        EXPECT_EQ(c.type, d.type) << who;
        EXPECT_EQ(lineText(c.speech), d.speech) << who;
        EXPECT_EQ(c.cellLeft, static_cast<float>(d.left)) << who;
        EXPECT_EQ(c.cellTop, static_cast<float>(d.top)) << who;
        EXPECT_EQ(c.sprite.image, kSheet) << who;
        EXPECT_EQ(c.sprite.cell, (CellRect{d.left, d.top, 32, 32})) << who;
        EXPECT_EQ(c.animated, d.animated) << who;
        EXPECT_EQ(c.x, 96.0f) << who;
        EXPECT_EQ(c.y, 318.0f) << who;
        EXPECT_EQ(c.vx, 0.0f) << who;
        EXPECT_EQ(c.vy, 0.0f) << who;
        EXPECT_EQ(c.animFrame, 0) << who;
        EXPECT_EQ(c.animTicks, 0) << who;
        EXPECT_FALSE(c.jumping) << who;
        EXPECT_TRUE(c.cellFrozen) << who;
        EXPECT_EQ(c.jumpFrames, 0) << who;
        EXPECT_EQ(c.jumpFramesMax, 6) << who;
    }
}

TEST(Character, TwoFrameAnimationByTypeFromTheFirstLanding) {
    const TileMap map = floorRoom();
    for (const Dress& d : kDresses) {
        const std::string who = "type " + std::to_string(d.type);
        Character c;
        c.setup(d.type, kSheet, 160.0f, 320.0f);
        std::vector<int> tops;
        int firstLanding = -1;
        for (int update = 1; update <= 300; ++update) {
            c.update(map);
            if (firstLanding < 0 && !c.cellFrozen) firstLanding = update;
            EXPECT_EQ(c.sprite.cell.left, d.left) << who;
            if (firstLanding < 0)
                EXPECT_EQ(c.sprite.cell.top, d.top) << who << ": no animation before landing";
            else
                tops.push_back(c.sprite.cell.top);
        }
        ASSERT_GT(firstLanding, 1) << who << ": it starts 2 px above the floor";
        ASSERT_LT(firstLanding, 10) << who;
        EXPECT_LT(c.y + 32, 352.0f) << who << " rests on the floor";
        EXPECT_GT(c.y + 32, 351.8f) << who << " rests on the floor";
        const auto r = runs(tops);
        if (d.animated) {
            ASSERT_GE(r.size(), 4u) << who;
            const std::vector<std::pair<int, int>> expected = {
                {d.top, 57}, {d.top + 32, 57}, {d.top, 57}};
            const std::vector<std::pair<int, int>> firstThree(r.begin(), r.begin() + 3);
            EXPECT_EQ(firstThree, expected) << who;
        } else {
            ASSERT_EQ(r.size(), 1u) << who << ": never animates";
            EXPECT_EQ(r[0].first, d.top) << who;
        }
    }
}

TEST(Character, ShownCellStaysWhileFrozen) {
    const TileMap map = floorRoom();
    Character c;
    c.setup(kShowOffType, kSheet, 160.0f, 320.0f);
    for (int i = 0; i < 80; ++i) c.update(map);  // animating: frame 1 on show
    ASSERT_EQ(c.sprite.cell, (CellRect{160, 96, 32, 32}));

    // On the ground a cell put by setCell lasts until the next update.
    c.setCell(kSheet, 0, 0);
    c.update(map);
    EXPECT_EQ(c.sprite.cell.left, 160);

    // Flung up with cellFrozen set: the cell stays, and the animation does not count on,
    // for the whole flight.
    c.setCell(kSheet, 0, 0);
    c.vy = -4;
    c.cellFrozen = true;
    const int ticks = c.animTicks;
    int airborne = 0;
    while (c.cellFrozen && airborne < 500) {
        c.update(map);
        ++airborne;
        if (c.cellFrozen) {
            EXPECT_EQ(c.sprite.cell, (CellRect{0, 0, 32, 32})) << "update " << airborne;
            EXPECT_EQ(c.animTicks, ticks);
        }
    }
    EXPECT_GT(airborne, 40) << "a flight of about 53 updates";
    // The landing clears cellFrozen and the animation takes over again.
    EXPECT_EQ(c.sprite.cell.left, 160);
    EXPECT_EQ(c.animTicks, ticks + 1);
}

TEST(Character, CellPutOnAStillCharacterStays) {
    const TileMap map = floorRoom();
    for (int type : {int{kDeliveryClerkType}, int{kCatType}, -1}) {
        Character c;
        c.setup(type, kSheet, 160.0f, 320.0f);
        for (int i = 0; i < 20; ++i) c.update(map);
        c.setCell(kSheet, 64, 32);
        for (int i = 0; i < 300; ++i) c.update(map);
        EXPECT_EQ(c.sprite.cell, (CellRect{64, 32, 32, 32})) << "type " << type;
    }
}

TEST(Character, PushedCharacterRestsAfter69Updates) {
    const TileMap map = floorRoom();
    for (float push : {3.5f, -3.5f}) {
        Character c;
        c.setup(kLadyType, kSheet, 288.0f, 320.0f);
        for (int i = 0; i < 20; ++i) c.update(map);
        const float start = c.x;
        c.vx = push;
        for (int update = 1; update <= 68; ++update) {
            c.update(map);
            ASSERT_NE(c.vx, 0.0f) << "update " << update;
        }
        c.update(map);
        EXPECT_EQ(c.vx, 0.0f) << "update 69";
        const float travelled = (c.x - start) * (push > 0 ? 1.0f : -1.0f);
        EXPECT_NEAR(travelled, 121.0, 0.5) << "push " << push;
        const float x = c.x;
        for (int i = 0; i < 20; ++i) c.update(map);
        EXPECT_EQ(c.x, x);
    }
}

TEST(Character, RoomEdgesDoNotStopIt) {
    struct Case {
        const char* way;
        LevelBlock room;
        float x, y, vx, vy;
        bool (*left)(const Character&);  // has left the room this way
    };
    const Case cases[] = {
        {"right", LevelBlock{}.floorRow(11), 560, 320, 3.5f, 0,
         [](const Character& c) { return c.x + 28 > 640; }},
        {"left", LevelBlock{}.floorRow(11), 40, 320, -3.5f, 0,
         [](const Character& c) { return c.x + 4 < 0; }},
        {"up", LevelBlock{}.floorRow(11), 300, 320, 0, -10,
         [](const Character& c) { return c.y + 4 < 0; }},
        {"down", LevelBlock{}, 300, 320, 0, 0,
         [](const Character& c) { return c.y + 32 > 384; }},
    };
    for (const Case& k : cases) {
        const TileMap map = mapOf(k.room);
        Character c;
        c.setup(kLadyType, kSheet, k.x, k.y);
        c.vx = k.vx;
        c.vy = k.vy;
        bool left = false;
        for (int i = 0; i < 100; ++i) {
            c.update(map);
            left = left || k.left(c);
        }
        EXPECT_TRUE(left) << k.way;
    }
}

TEST(Character, BelowTheRoomItFallsForeverAtTheLimit) {
    const TileMap map = mapOf(LevelBlock{});
    Character c;
    c.setup(kCatType, kSheet, 300.0f, 0.0f);
    for (int update = 1; update <= 43; ++update) {
        c.update(map);
        ASSERT_LT(c.vy, 6.6f) << update;
    }
    c.update(map);
    EXPECT_EQ(c.vy, 6.6f) << "update 44";
    for (int update = 45; update <= 2000; ++update) {
        const float before = c.y;
        c.update(map);
        ASSERT_EQ(c.vy, 6.6f) << update;
        ASSERT_NEAR(c.y - before, 6.6, 0.01) << update;
    }
    EXPECT_GT(c.y, 10000.0f);
    EXPECT_TRUE(c.cellFrozen) << "it never lands";
}

TEST(Character, SolidTilesStopIt) {
    // Wall: column 10 (x 320..352) on rows 0..10; a block at (5, 7) (bottom y = 256).
    const TileMap map = mapOf(LevelBlock{}.fillColumn(10, 2, 0, 10).set(5, 7, 2).floorRow(11));
    {
        Character c;
        c.setup(kInsurerType, kSheet, 256.0f, 320.0f);
        for (int i = 0; i < 10; ++i) c.update(map);
        c.vx = 3.5f;
        bool stopped = false;
        for (int i = 0; i < 100; ++i) {
            const float before = c.x;
            c.update(map);
            ASSERT_LT(c.x + 28, 320.0f);
            if (!stopped && c.vx == 0.0f) {
                stopped = true;
                EXPECT_EQ(c.x, before) << "the move into the wall is undone";
            }
        }
        EXPECT_TRUE(stopped);
        EXPECT_GT(c.x + 28, 316.5f) << "stopped by the wall, not by friction";
    }
    {
        Character c;
        c.setup(kInsurerType, kSheet, 160.0f, 320.0f);
        for (int i = 0; i < 10; ++i) c.update(map);
        c.vy = -8;
        c.cellFrozen = true;
        int guard = 0;
        while (c.vy < 0 && ++guard < 100) c.update(map);
        EXPECT_EQ(c.vy, 0.0f);
        EXPECT_GT(c.y + 4, 256.0f);
        EXPECT_LT(c.y + 4, 264.0f) << "stopped by the block";
        EXPECT_FALSE(c.cellFrozen);
        EXPECT_EQ(c.jumpFrames, 6);
    }
}

}  // namespace
}  // namespace quill
