// SolverTest.cpp — the solver finishes small levels and the shipped ones, its scripts
// finish them when replayed in a fresh simulation, and levels that cannot be finished
// (a useless item, an item out of reach, a goal marker out of reach) are reported so,
// within the search's bound.
#include <gtest/gtest.h>

#include <sstream>

#include "Replay.h"
#include "TestLevels.h"
#include "levels/Commands.h"
#include "game/Keys.h"
#include "levels/Solver.h"
#include "platform/scripted/Simulation.h"

namespace quill::testing {
namespace {

using levels::SolveOptions;
using levels::SolveResult;
using testlevels::drawn;
using testlevels::LevelBlock;
using testlevels::openRoom;
using testsupport::scratchDir;

// Five of `plain` with `special` as level `at`, written as the level file `name`.
std::string writeLevels(const std::string& name, const LevelBlock& plain, int at, const LevelBlock& special) {
    return scratchDir().write(name, testlevels::format(testlevels::fiveLevels(plain, at, special)));
}

// What a replay of a script from the start of a level shows.
struct Replay {
    long leftAt = -1;             // the first frame of the next level (or of the ending)
    long revealedAt = -1;         // the first frame with the goal marker revealed
    bool levelCompleteFirst = false;  // the goal was touched before the level was left
};

// Replays the solver's printed script (read back from its text) in a Simulation of
// its own, started as `quillibrant-sim --start-level level` starts it.
Replay replay(const Script& script, const std::string& levelFile, int level) {
    std::istringstream text(formatScript(script));
    std::string error;
    const auto parsed = parseScript(text, "solution", error);
    EXPECT_TRUE(parsed) << error;
    Replay r;
    if (!parsed) return r;
    SimOptions options;
    options.paths.levels = levelFile;
    options.startLevel = level;
    options.maxFrames = 20000;
    Simulation sim(options);
    testsupport::replay(sim, *parsed, [&](const Simulation& s) {
        const GameState& g = s.state();
        const bool left = g.levelNumber != level || g.gameFinished;
        if (r.revealedAt < 0 && g.goalMarker.itemUsed) r.revealedAt = s.frames();
        if (!left && g.levelComplete) r.levelCompleteFirst = true;
        if (r.leftAt < 0 && left) r.leftAt = s.frames();
    });
    return r;
}

SolveOptions optionsFor(const std::string& levelFile) {
    SolveOptions options;
    options.paths.levels = levelFile;
    options.maxSeconds = 60;
    return options;
}

// --- levels that can be finished ---------------------------------------------------

struct SolvableCase {
    const char* name;
    int level;
    LevelBlock room;
};
void PrintTo(const SolvableCase& c, std::ostream* os) { *os << c.name; }


std::vector<SolvableCase> solvableCases() {
    return {
        // The gush in an open room, on level 1 (the goal marker falls from (608, 200)).
        {"GushOpenRoomLevel1", 1, openRoom()},
        // The spring on a ledge two tiles up: Vodiv must jump onto it or beside it.
        {"SpringOnLedge", 3,
         drawn({"....................", "....................", "....................",
                   "....................", "....................", "....................",
                   "....................", "....................", "....................",
                   "......####..........", "....................", "####################"},
                  {0, 2, 2, 14, 10, 8, 8, 2, 10})},
        // A turning item set into the floor of the closed box Vodiv starts in: turning
        // it open is the only way out.
        {"TurnOpensTheFloor", 2,
         drawn({"....#...............", "....#...............", "....#...............",
                   "####################", "....................", "....................",
                   "....................", "....................", "....................",
                   "....................", "....................", "####################"},
                  {1, 1, 1, 10, 10, 1, 3, 5, 10})},
        // The last level ends in the ending rather than a sixth level.
        {"LastLevelEndsTheGame", 5, openRoom().setHeader({3, 4, 0, 14, 10, 4, 10, 9, 10})},
    };
}

class SolvableLevel : public ::testing::TestWithParam<SolvableCase> {};

TEST_P(SolvableLevel, ScriptFinishesTheLevelOnReplay) {
    const SolvableCase& c = GetParam();
    const std::string file = writeLevels(std::string("solvable-") + c.name + ".txt", openRoom(), c.level, c.room);
    const SolveResult result = levels::solveLevel(c.level, optionsFor(file));
    ASSERT_TRUE(result.solved) << levels::describe(result);
    EXPECT_TRUE(result.verified);
    const Replay r = replay(result.script, file, c.level);
    // The item is used, the goal touched, and the next level begins exactly when the
    // solver says.
    EXPECT_GE(r.revealedAt, 1);
    EXPECT_TRUE(r.levelCompleteFirst);
    EXPECT_EQ(r.leftAt, result.frames);
}

INSTANTIATE_TEST_SUITE_P(SolverLevels, SolvableLevel, ::testing::ValuesIn(solvableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Holding Right and X from the first frame finishes the open room of level 1: Vodiv
// needs 80 frames to reach his top speed of 2 px a frame (net 0.025 a frame, about 81 px
// on the way), then about (576 - 81) / 2 frames more until his centre is within 32 px of
// the marker resting at (608, 320); the fade adds 63. The solver, which prefers short
// lines, must do at least as well as that plain run, give or take two macro-steps.
TEST(Solver, PrefersShortLines) {
    const std::string file = writeLevels("short-lines.txt", openRoom(), 1, openRoom());
    Script plain;
    plain.commands.push_back({ScriptCommand::Kind::Press, {key::Right, key::X}, EventType::None, 0, 1});
    plain.commands.push_back({ScriptCommand::Kind::Frames, {}, EventType::None, 1000, 2});
    const long plainFrames = replay(plain, file, 1).leftAt;
    ASSERT_GT(plainFrames, 80 + (576 - 81) / 2 + 63 - 10);
    const SolveResult result = levels::solveLevel(1, optionsFor(file));
    ASSERT_TRUE(result.solved) << levels::describe(result);
    EXPECT_LE(result.frames, plainFrames + 16);
}

// --- levels that cannot be finished ------------------------------------------------

// Vodiv's part of these rooms is small (columns 0..4 above a floor on row 3, all else
// solid), so that the search explores all of it well within its bound.
const std::vector<std::string> kSmallRoomWithPocket = {
    ".....###############", ".....###############", ".....##.......######",
    "####################", "####################", "####################",
    "####################", "####################", "####################",
    "####################", "####################", "####################"};

const std::vector<std::string> kSmallRoomAndGoalShaft = {
    ".....###############", ".....###############", ".....###############",
    "####################", "####################", "##################.#",
    "##################.#", "##################.#", "##################.#",
    "##################.#", "##################.#", "####################"};

struct UnsolvableCase {
    const char* name;
    int level;
    LevelBlock room;
    const char* why;  // a phrase the reason must hold
};
void PrintTo(const UnsolvableCase& c, std::ostream* os) { *os << c.name; }


std::vector<UnsolvableCase> unsolvableCases() {
    return {
        {"ItemOfType3", 1, openRoom().setHeader({0, 0, 3, 14, 10, 4, 10, 9, 10}), "type 3"},
        {"ItemOfType7", 1, openRoom().setHeader({0, 0, 7, 14, 10, 4, 10, 9, 10}), "type 7"},
        {"ItemWalledOff", 1, drawn(kSmallRoomWithPocket, {0, 0, 0, 2, 2, 10, 2, 3, 2}),
         "never got within reach of the action item"},
        {"GoalMarkerOutOfReach", 2, drawn(kSmallRoomAndGoalShaft, {0, 0, 0, 1, 2, 3, 2, 2, 2}),
         "never touched the goal marker"},
    };
}

class UnsolvableLevel : public ::testing::TestWithParam<UnsolvableCase> {};

TEST_P(UnsolvableLevel, ReportedAsUnsolvableWithinTheBound) {
    const UnsolvableCase& c = GetParam();
    const std::string file = writeLevels(std::string("unsolvable-") + c.name + ".txt", openRoom(), c.level, c.room);
    SolveOptions options = optionsFor(file);
    options.maxStates = 200000;
    const SolveResult result = levels::solveLevel(c.level, options);
    EXPECT_FALSE(result.solved);
    // Every reachable state was seen: the answer is "no", not "ran out of time".
    EXPECT_TRUE(result.exhausted) << levels::describe(result);
    EXPECT_LT(result.states, options.maxStates);
    EXPECT_NE(result.reason.find(c.why), std::string::npos) << result.reason;
}

INSTANTIATE_TEST_SUITE_P(SolverLevels, UnsolvableLevel, ::testing::ValuesIn(unsolvableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A large room whose item lies behind a wall from floor to ceiling: with a small bound
// the search stops at the bound and says so, rather than searching on.
TEST(Solver, StopsAtItsStateBound) {
    // A wall from floor to ceiling at column 10.
    const LevelBlock room = LevelBlock{}.fillColumn(10, 0, 0, 10).floorRow(11).setHeader({0, 0, 0, 3, 10, 15, 10, 2, 10});
    const std::string file = writeLevels("bound.txt", openRoom(), 1, room);
    SolveOptions options = optionsFor(file);
    options.maxStates = 3000;
    const SolveResult result = levels::solveLevel(1, options);
    EXPECT_FALSE(result.solved);
    EXPECT_FALSE(result.exhausted);
    EXPECT_LE(result.states, options.maxStates + 16);
    EXPECT_NE(result.reason.find("bound was reached"), std::string::npos) << result.reason;
}

// --- the command line ----------------------------------------------------------------

TEST(SolveCommand, ExitStatus) {
    const std::string good = writeLevels("cli-good.txt", openRoom(), 1, openRoom());
    const std::string bad =
        writeLevels("cli-bad.txt", openRoom(), 1, openRoom().setHeader({0, 0, 3, 14, 10, 4, 10, 9, 10}));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* output;  // a phrase on standard output (or error, for status 2)
    };
    const Case cases[] = {
        {{good, "1"}, 0, "finished in"},
        {{bad, "1"}, 1, "cannot be finished"},
        {{}, 2, "no level file"},
        {{scratchDir().missing("no-such-file.txt")}, 2, "cannot read"},
        {{good, "6"}, 2, "from 1 to 5"},
        {{good, "two"}, 2, "from 1 to 5"},
        {{good, "1", "--frobnicate"}, 2, "unknown option"},
        {{good, "1", "--macro", "0"}, 2, "--macro"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(levels::runSolve(c.args, out, err), c.status) << out.str() << err.str();
        const std::string text = c.status == 2 ? err.str() : out.str();
        EXPECT_NE(text.find(c.output), std::string::npos) << text;
    }
}

// --- the shipped levels --------------------------------------------------------------

// Every shipped room is a small climb or puzzle: at least 6 s (720 frames, the fade
// included) by the shortest line the solver finds, and exactly the par times the README
// gives. The search is bounded by its states only here (not by the clock, which a busy
// machine would turn into a different answer), so the frames are the same on every run.
TEST(ShippedLevels, EveryLevelCanBeFinishedInItsParTime) {
    const std::string file = std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt";
    const long par[] = {820, 899, 775, 862, 740};
    for (int level = 1; level <= 5; ++level) {
        SolveOptions options = optionsFor(file);
        options.maxSeconds = 1e6;
        const SolveResult result = levels::solveLevel(level, options);
        ASSERT_TRUE(result.solved) << levels::describe(result);
        const Replay r = replay(result.script, file, level);
        EXPECT_TRUE(r.levelCompleteFirst) << "level " << level;
        EXPECT_EQ(r.leftAt, result.frames) << "level " << level;
        EXPECT_GE(result.frames, 720) << "level " << level << " asks too little";
        EXPECT_EQ(result.frames, par[level - 1]) << "level " << level << ": par time changed";
    }
}

}  // namespace
}  // namespace quill::testing
