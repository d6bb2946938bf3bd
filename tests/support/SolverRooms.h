// SolverRooms.h — the level solver's rooms of test: rooms a person finishes that make the
// search work (long climbs, the item far from the start, the stranger in the way, a valve
// that opens a wall, a spring on high, narrow gaps), and rooms that cannot be finished
// for a reason the reach analysis must prove (an item walled in or out of reach, a goal
// marker that rests where no one comes, a way in with no way back). The solver's tests
// and its benchmark (bench/SolverRooms.cpp) both take them from here.
//
// Each room is drawn as 12 rows of 20 tiles: '#' ground (code 0), '.' background (1),
// 'W' wall (2); 'I' the action item, 'S' the stranger, 'C' the cat, each on a background
// tile ('k': the item set into a tile that is solid but drawn as background, code 3).
// Where one is not drawn it stands as in the plain room: the stranger at (14, 10), the
// item at (4, 10), the cat at (9, 10). The room is played as level `level` of a file
// whose other levels are the plain open room. Vodiv starts every level at the top left
// and falls: most rooms wall him into a shaft there that lets him out at the bottom.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "TestLevels.h"

namespace quill::testlevels {

struct SolverRoom {
    const char* name;
    int level;
    int strangerType;
    int itemType;  // 0 gush, 1 valve, 2 spring
    std::vector<std::string> rows;
    const char* about;
};

inline void PrintTo(const SolverRoom& room, std::ostream* os) { *os << room.name; }

// The room's level block.
inline LevelBlock blockOf(const SolverRoom& room) {
    int stranger[2] = {14, 10}, item[2] = {4, 10}, cat[2] = {9, 10};
    LevelBlock block;
    for (std::size_t r = 0; r < room.rows.size(); ++r)
        for (std::size_t c = 0; c < room.rows[r].size(); ++c) {
            const char ch = room.rows[r][c];
            const int column = static_cast<int>(c), row = static_cast<int>(r);
            int code = 1;
            switch (ch) {
                case '#': code = 0; break;
                case 'W': code = 2; break;
                case 'k': code = 3; [[fallthrough]];
                case 'I': item[0] = column, item[1] = row; break;
                case 'S': stranger[0] = column, stranger[1] = row; break;
                case 'C': cat[0] = column, cat[1] = row; break;
                default: break;
            }
            block.set(column, row, code);
        }
    return block.setHeader({0, room.strangerType, room.itemType, stranger[0], stranger[1], item[0], item[1], cat[0], cat[1]});
}

// The level file's text: five levels, the room as its own, the plain open room the others.
inline std::string levelFileOf(const SolverRoom& room) {
    return format(fiveLevels(openRoom(), room.level, blockOf(room)));
}

// Rooms a person finishes (each finished by the solver before its rework, e6b6223, too).
inline const std::vector<SolverRoom>& finishableRooms() {
    static const std::vector<SolverRoom> rooms = {
        {"ItemBehindTheCeiling", 2, 1, 0,
         {"..W.................", "..W.I...............", "..W#########........", "..W.................",
          "..WWWWWWWWWWWWWW....", "..W.................", "..W..........#####..", "..W.................",
          "..W......#####......", "..W.................", "..........#####.....", "####################"},
         "the item just above the start, behind a thick ceiling: the long way round, up three ledges"},
        {"DropThroughNarrowHoles", 4, 2, 0,
         {"....................", "....................", "###############.####", "....................",
          "...............W....", "####.###############", "...............W....", "...............W....",
          "###########.######.#", "....................", "..I.................", "####################"},
         "down through one-tile holes in three floors, back along each, the item at the bottom"},
        {"LongClimbOnNarrowLedges", 5, 4, 0,
         {"..W..I..............", "..W####.............", "..W.........##......", "..W.................",
          "..W.....##.....##...", "..W.................", "..W...##.........##.", "..W.................",
          "..W.....##.....##...", "..W.................", "...........##.......", "####################"},
         "up the whole room on ledges two tiles wide, to the item in the top corner"},
        {"ZigZagUpTwoColumns", 2, 1, 0,
         {"..W.................", "..W..............I..", "..W..##.....##..###.", "..W.................",
          "..W.........##......", "..W..##.............", "..W.........##......", "..W..##.............",
          "..W.........##......", "..W..##.............", "..........##........", "####################"},
         "a climb from ledge to ledge across two columns of them, the item high on the right"},
        {"StaircaseToTheFarCorner", 4, 3, 2,
         {"..W.................", "..W.I...............", "..W###..............", "..W.....##..........",
          "..W.........##......", "..W.............##..", "..W.................", "..W............##...",
          "..W..........##.....", "..W........##.......", ".........##.........", "####################"},
         "up a staircase to the right and one back to the left, to the spring at the top"},
        {"ValveOpensTheWall", 3, 1, 1,
         {"..W.................", "..W.................", "..W.................", "..W.................",
          "..W.................", "..W............#####", "..W............k....", "..W........#########",
          "..W.................", "..W.....###.........", "....................", "####################"},
         "up two ledges to the valve set in a wall: turned, it opens the way to the letter"},
        {"SpringOnHigh", 2, 2, 2,
         {"..W.................", "..W..............I..", "..W.............###.", "..W.........##......",
          "..W.................", "..W.....##..........", "..W.................", "..W.........##......",
          "..W.................", "..W.....##..........", "....................", "####################"},
         "a zig-zag of narrow ledges to the spring on the highest"},
        {"OverTheTowerWall", 5, 3, 0,
         {"..W.....W...........", "..W.....W........I..", "..W.##..W.......###.", "..W.....W...........",
          "..W...##W.....##....", "..W.....W...........", "..W.##..W.........##", "..W.....W...........",
          "..W...##W.....##....", "..W.....W...........", ".....##.........##..", "####################"},
         "up beside a tall wall, over it at the top and down, then up again on the far side"},
        {"StrangerInTheCorridor", 4, 0, 2,
         {"..W.................", "..W.................", "..W.................", "..W.................",
          "..W.................", "..W.................", "..W.....##########..", "..W.................",
          "..W..############...", "..W......S.....I....", "....######.###..#...", "####################"},
         "along a low corridor where the stranger stands, to the spring beyond a narrow gap"},
        {"PitsInTheFloor", 2, 4, 0,
         {"..W.................", "..W.................", "..W.................", "..W.................",
          "..W.................", "..W.................", "..W.................", "..W.................",
          "..W..........I......", "..W.......##########", "..................#.", "###.#.#.#.#.#.#.##.#"},
         "over a floor of one-tile pits, which catch a body that slows over them"},
        {"ItemFarInABox", 2, 3, 0,
         {"..W.................", "..W.................", "..W##############...", "..W.................",
          "..W..############W..", "..W..W...........W..", "..W..W.I.........W..", "..W..W####.......W..",
          "..W..W...........W..", "..W..W.......#####..", "....................", "####################"},
         "the item in a box at the middle of the room, its walls thin enough to reach through"},
    };
    return rooms;
}

// Rooms that cannot be finished, and the words of the reason the analysis must give.
struct DeadEnd {
    SolverRoom room;
    const char* reason;  // a regular expression for the reason
};

inline void PrintTo(const DeadEnd& d, std::ostream* os) { *os << d.room.name; }

inline const std::vector<DeadEnd>& deadEnds() {
    static const std::string item = "no place Vodiv can reach brings him within reach of the action item .*";
    static const std::string goal = "no place Vodiv can reach brings him within reach of the goal marker's resting place .*";
    static const std::vector<DeadEnd> rooms = {
        {{"ItemOnAPillarTooHigh", 2, 0, 0,
          {"....................", "................I...", "...............###..", "...............###..",
           "...............###..", "...............###..", "...............###..", "...............###..",
           "...............###..", "...............###..", "...............###..", "####################"},
          "the item on a pillar higher than any jump"},
         item.c_str()},
        {{"ItemAcrossAChasm", 2, 0, 0,
          {"....................", "....................", "................I...", "#####.........######",
           "....W.........W.....", "....W.........W.....", "....W.........W.....", "....W.........W.....",
           "....W.........W.....", "....W.........W.....", "....W...............", "####################"},
          "the item on a ledge across a chasm wider than any flight, over a pit too deep to climb"},
         item.c_str()},
        {{"StuckInTheStartShaft", 3, 0, 0,
          {"..W.................", "..W.................", "..W.................", "..W.................",
           "..W.................", "..W.................", "..W.................", "..W.................",
           "..W.................", "..W.................", "..W.................", "####################"},
          "the shaft where Vodiv lands has no way out"},
         item.c_str()},
        {{"GoalBehindAWallOfItsOwn", 4, 2, 0,
          {"....................", "....................", "###############.####", "....................",
           "...............W....", "####.###############", "...............W....", "...............W....",
           "###########.######.#", ".................W..", "..I..............W..", "####################"},
          "the letter falls into a corner walled off from the rest"},
         goal.c_str()},
        {{"NoWayBackUp", 4, 2, 0,
          {"....................", "....................", "###############.####", "....................",
           "...............W....", "####.###############", "....................", "....................",
           "###########.########", "....................", "..I.................", "####################"},
          "the item at the bottom, the letter on the floor above, out of reach once he has dropped"},
         "the only way to the action item is shut behind Vodiv: .*"},
        {{"ValveOpensTheWrongTile", 3, 1, 1,
          {"..W.................", "..W.................", "..W.................", "..W.................",
           "..W.................", "..W............#####", "..W.........k..W....", "..W........###.W....",
           "..W............W....", "..W.....###....W....", "...............W....", "####################"},
          "the valve opens a tile of its ledge, not the wall before the letter"},
         goal.c_str()},
    };
    return rooms;
}

}  // namespace quill::testlevels
