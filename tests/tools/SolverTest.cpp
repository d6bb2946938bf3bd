// SolverTest.cpp — the solver finishes small levels, hard rooms of our own and the shipped
// ones, its scripts finish them when replayed in a fresh simulation, and each kind of
// answer comes in its own words: finished, proven impossible (an item that does nothing,
// an item or a goal marker out of reach, a way with no way back), and no route found
// within the bound. The reach analysis never calls a room impossible that the search
// finishes (rooms generated at random). The first way through is reported, then each
// shorter one, each confirmed; a progress callback can cancel, and the answer is the same
// with one thread or two.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <sstream>

#include "Replay.h"
#include "SolverRooms.h"
#include "TestLevels.h"
#include "game/Keys.h"
#include "levels/Reach.h"
#include "levels/Search.h"
#include "levels/Solver.h"
#include "platform/scripted/Simulation.h"
#include "solve/SolveCommand.h"

namespace quill::testing {
namespace {

using levels::Outcome;
using levels::SolveOptions;
using levels::SolveResult;
using levels::verdict;
using testlevels::drawn;
using testlevels::LevelBlock;
using testlevels::openRoom;
using testlevels::SolverRoom;
using testsupport::scratchDir;

// The numbers of a level file: five of `plain` with `special` as level `at`.
LevelNumbers levelsWith(const LevelBlock& plain, int at, const LevelBlock& special) {
    return levelNumbers(testlevels::format(testlevels::fiveLevels(plain, at, special)));
}

// The same, written as the level file `name` (for the command line).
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
Replay replay(const Script& script, const LevelNumbers& file, int level) {
    std::istringstream text(formatScript(script));
    std::string error;
    const auto parsed = parseScript(text, "solution", error);
    EXPECT_TRUE(parsed) << error;
    Replay r;
    if (!parsed) return r;
    SimOptions options;
    options.levels = file;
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

// The result finishes `level` of `file` as it says: the item used, the goal touched, the
// next level begun on the frame it gives.
void expectFinishes(const SolveResult& result, const LevelNumbers& file, int level) {
    ASSERT_EQ(result.outcome, Outcome::Finished) << verdict(result);
    EXPECT_TRUE(result.solved);
    EXPECT_TRUE(result.verified);
    const Replay r = replay(result.script, file, level);
    EXPECT_GE(r.revealedAt, 1);
    EXPECT_TRUE(r.levelCompleteFirst);
    EXPECT_EQ(r.leftAt, result.frames);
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
    const LevelNumbers file = levelsWith(openRoom(), c.level, c.room);
    expectFinishes(levels::solveLevel(c.level, file), file, c.level);
}

INSTANTIATE_TEST_SUITE_P(SolverLevels, SolvableLevel, ::testing::ValuesIn(solvableCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Rooms of our own that a person finishes and that make the search work (SolverRooms.h):
// every one is finished at the default bound, never "No route found". Only the first way
// through is asked for (the refinement changes how long, not whether).
class HardRoom : public ::testing::TestWithParam<SolverRoom> {};

TEST_P(HardRoom, IsFinishedAtTheDefaultBound) {
    const SolverRoom& room = GetParam();
    const LevelNumbers file = levelNumbers(testlevels::levelFileOf(room));
    SolveOptions options;
    options.refine = false;
    expectFinishes(levels::solveLevel(room.level, file, options), file, room.level);
}

INSTANTIATE_TEST_SUITE_P(SolverRooms, HardRoom, ::testing::ValuesIn(testlevels::finishableRooms()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A room made at random (the reach analysis's test made it): scattered walls, and a way
// through of some 1,300 frames that the search at its first weight misses within the
// bound, its estimate leading it astray, and finds once it searches on less greedily.
// (The solver before the rework, e6b6223, finished it in 1,418 frames.)
TEST(Solver, SearchesWiderWhereTheEstimateLeadsItAstray) {
    const LevelBlock room = drawn({
         "....................",
         ".......#.....###..#.",
         "....W.#W.#W..#..W#..",
         "#W#.######..#.#..#..",
         "...W...##.#.#.W.#..#",
         ".#####......W###W#..",
         "...##....W.#.....WW#",
         ".W.....W..##.W......",
         "#...........##.#.#W.",
         "....#..#W.#....#..#W",
         ".....#W..........W..",
         "####################"},
        {0, 0, 2, 14, 10, 17, 8, 9, 10});
    const LevelNumbers file = levelsWith(openRoom(), 5, room);
    SolveOptions options;
    options.refine = false;
    expectFinishes(levels::solveLevel(5, file, options), file, 5);
}

// Holding Right and X from the first frame finishes the open room of level 1: Vodiv
// needs 80 frames to reach his top speed of 2 px a frame (net 0.025 a frame, about 81 px
// on the way), then about (576 - 81) / 2 frames more until his centre is within 32 px of
// the marker resting at (608, 320); the fade adds 63. The solver, which prefers short
// lines, must do at least as well as that plain run.
TEST(Solver, PrefersShortLines) {
    const LevelNumbers file = levelsWith(openRoom(), 1, openRoom());
    Script plain;
    plain.commands.push_back({ScriptCommand::Kind::Press, {key::Right, key::X}, EventType::None, 0, 1});
    plain.commands.push_back({ScriptCommand::Kind::Frames, {}, EventType::None, 1000, 2});
    const long plainFrames = replay(plain, file, 1).leftAt;
    ASSERT_GT(plainFrames, 80 + (576 - 81) / 2 + 63 - 10);
    const SolveResult result = levels::solveLevel(1, file);
    ASSERT_TRUE(result.solved) << verdict(result);
    EXPECT_LE(result.frames, plainFrames);
}

// --- the verdicts, word for word ------------------------------------------------------

// Vodiv's part of these rooms is small (columns 0..4 above a floor on row 3, all else
// solid), and what he must reach lies beyond it.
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

// A wall three tiles high across the room (higher than any jump), with the item beyond
// it: the analysis follows every jump to its height and proves the item out of reach.
const LevelBlock kWallTooHigh =
    LevelBlock{}.fillColumn(10, 0, 8, 10).floorRow(11).setHeader({0, 0, 0, 3, 10, 15, 10, 2, 10});

// A room that can be finished, but only by a long climb: a small bound stops the search
// before it.
const SolverRoom& longClimb() { return testlevels::finishableRooms()[2]; }

struct VerdictCase {
    const char* name;
    int level;
    LevelBlock room;
    long maxStates;
    Outcome outcome;
    const char* words;  // a regular expression for the whole verdict
};
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

std::vector<VerdictCase> verdictCases() {
    return {
        {"Finished", 1, openRoom(), 300000, Outcome::Finished, R"(Can be finished in \d+ frames \(\d+\.\d\d s\))"},
        {"ItemOfType3", 1, openRoom().setHeader({0, 0, 3, 14, 10, 4, 10, 9, 10}), 300000, Outcome::CannotBeFinished,
         R"(Cannot be finished: the action item has type 3, which does nothing when used \(only types 0, 1 and 2 act\))"},
        {"ItemOfTypeMinus1", 4, openRoom().setHeader({0, 0, -1, 14, 10, 4, 10, 9, 10}), 300000,
         Outcome::CannotBeFinished, R"(Cannot be finished: the action item has type -1, which does nothing .*)"},
        {"ItemWalledOff", 1, drawn(kSmallRoomWithPocket, {0, 0, 0, 2, 2, 10, 2, 3, 2}), 300000,
         Outcome::CannotBeFinished,
         R"(Cannot be finished: no place Vodiv can reach brings him within reach of the action item \(he comes no nearer than \d+ px to its centre; reach is under 64\))"},
        {"GoalMarkerOutOfReach", 2, drawn(kSmallRoomAndGoalShaft, {0, 0, 0, 1, 2, 3, 2, 2, 2}), 300000,
         Outcome::CannotBeFinished,
         R"(Cannot be finished: no place Vodiv can reach brings him within reach of the goal marker's resting place at \(576, \d+\) .*touching is under 32\))"},
        {"WallTooHigh", 1, kWallTooHigh, 300000, Outcome::CannotBeFinished,
         R"(Cannot be finished: no place Vodiv can reach brings him within reach of the action item .*)"},
        {"SearchStopsAtItsBound", longClimb().level, testlevels::blockOf(longClimb()), 2000, Outcome::NoRouteFound,
         R"(No route found: searched 2000 states)"},
    };
}

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, SaysWhatItFoundInItsOwnWords) {
    const VerdictCase& c = GetParam();
    SolveOptions options;
    options.maxStates = c.maxStates;
    const SolveResult result = levels::solveLevel(c.level, levelsWith(openRoom(), c.level, c.room), options);
    EXPECT_EQ(result.outcome, c.outcome) << verdict(result);
    EXPECT_TRUE(std::regex_match(verdict(result), std::regex(c.words))) << verdict(result);
    EXPECT_EQ(result.solved, c.outcome == Outcome::Finished);
    // A search that found nothing kept exactly its bound.
    if (c.outcome == Outcome::NoRouteFound) {
        EXPECT_EQ(result.states, c.maxStates);
    }
}

INSTANTIATE_TEST_SUITE_P(SolverVerdicts, Verdict, ::testing::ValuesIn(verdictCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Rooms walled in or shut some other way (SolverRooms.h): each proven, in the words of
// its reason, without a route ever being reported.
class DeadEnd : public ::testing::TestWithParam<testlevels::DeadEnd> {};

TEST_P(DeadEnd, IsProvenImpossible) {
    const testlevels::DeadEnd& d = GetParam();
    SolveOptions options;
    bool heard = false;
    options.found = [&](const SolveResult&) { return heard = true; };
    const SolveResult result =
        levels::solveLevel(d.room.level, levelNumbers(testlevels::levelFileOf(d.room)), options);
    EXPECT_EQ(result.outcome, Outcome::CannotBeFinished) << verdict(result);
    EXPECT_TRUE(std::regex_match(result.reason, std::regex(d.reason))) << result.reason;
    EXPECT_FALSE(heard);
}

INSTANTIATE_TEST_SUITE_P(SolverDeadEnds, DeadEnd, ::testing::ValuesIn(testlevels::deadEnds()),
                         [](const auto& testCase) { return std::string(testCase.param.room.name); });

// The frames are given as N and as N / 120 seconds with two decimals.
TEST(Solver, VerdictOfAFinishedLevelGivesFramesAndSeconds) {
    SolveResult r;
    r.outcome = Outcome::Finished;
    for (const auto& [frames, words] : {std::pair{782L, "Can be finished in 782 frames (6.52 s)"},
                                        std::pair{720L, "Can be finished in 720 frames (6.00 s)"},
                                        std::pair{899L, "Can be finished in 899 frames (7.49 s)"}}) {
        r.frames = frames;
        EXPECT_EQ(verdict(r), words);
    }
}

// --- the reach analysis never says impossible where the search finds a way -----------

// Rooms at random: a floor, solid tiles scattered (more of them in some rooms than in
// others), ledges, the item and its type anywhere, any level. For each, the analysis's
// verdict beside the search's (bounded, its route replayed in the whole game): where the
// search finds a way the analysis must not have proven there is none. Both kinds of room
// must turn up, or the test tells nothing.
TEST(ReachAnalysis, NeverCallsImpossibleWhatTheSearchFinishes) {
    std::mt19937 random(31);
    int finished = 0, proven = 0;
    for (int n = 0; n < 160; ++n) {
        LevelBlock room;
        room.floorRow(11);
        const auto density = static_cast<unsigned>(8 + random() % 22);
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 1; r < kGridRows - 1; ++r)
                if (random() % 100 < density) room.set(c, r, random() % 3 == 0 ? 2 : 0);
        for (int ledges = static_cast<int>(random() % 4); ledges > 0; --ledges) {
            const int r = 2 + static_cast<int>(random() % 9), c = static_cast<int>(random() % 15);
            room.fillRow(r, 0, c, c + 2 + static_cast<int>(random() % 4));
        }
        const int level = 1 + static_cast<int>(random() % 5);
        const int itemType = static_cast<int>(random() % 3);
        const int itemColumn = static_cast<int>(random() % kGridColumns), itemRow = static_cast<int>(random() % 11);
        if (itemType == 1 && random() % 2) room.set(itemColumn, itemRow, 3);  // the valve set into a tile
        room.setHeader({0, 0, itemType, 14, 10, itemColumn, itemRow, 9, 10});
        const LevelNumbers file = levelsWith(openRoom(), level, room);

        SimOptions sim;
        sim.levels = file;
        sim.startLevel = level;
        const Simulation start(sim);
        const levels::ReachProof proof = levels::proveUnfinishable(start.game.state);
        levels::Search search(start.game.state, start.music(), 8, 1, nullptr);
        search.untilGoal(1.5f, 30000, 0, {});
        if (search.found()) {
            ++finished;
            levels::Route route = search.bestRoute();
            route.push_back({route.back().keys, kFadeFrames});
            ASSERT_EQ(levels::replayLevel(levels::scriptOf(route), level, file, 5000), search.bestFrames() + kFadeFrames)
                << "room " << n;
            EXPECT_EQ(proof.reason, "") << "room " << n << " (level " << level << ") was finished in "
                                         << search.bestFrames() << " frames:\n" << testlevels::format({room});
        }
        if (!proof.reason.empty()) ++proven;
    }
    std::printf("%d rooms finished by the search, %d proven impossible by the analysis\n", finished, proven);
    EXPECT_GE(finished, 30);
    EXPECT_GE(proven, 30);
}

// --- the first way through, then shorter ones; cancelling; any number of threads -------

// The editor hears the first route found and then each shorter one: every one confirmed
// (its script finishes the level in its frames on replay), each shorter than the one
// before, the last the answer. A false from the callback ends the refinement there.
TEST(Solver, ReportsTheFirstWayThroughThenEachShorter) {
    const LevelNumbers shipped = readLevelNumbers(std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt");
    std::vector<SolveResult> heard;
    SolveOptions options;
    options.found = [&](const SolveResult& r) {
        heard.push_back(r);
        return true;
    };
    const SolveResult result = levels::solveLevel(5, shipped, options);
    ASSERT_GE(heard.size(), 2u) << "the first route and at least one shorter";
    for (std::size_t i = 0; i < heard.size(); ++i) {
        expectFinishes(heard[i], shipped, 5);
        if (i > 0) {
            EXPECT_LT(heard[i].frames, heard[i - 1].frames);
        }
    }
    EXPECT_EQ(heard.front().frames, result.firstFrames);
    EXPECT_EQ(heard.back().frames, result.frames);
    EXPECT_EQ(formatScript(heard.back().script), formatScript(result.script));

    // Stopped at the first: the first is the answer.
    options.found = [](const SolveResult&) { return false; };
    const SolveResult first = levels::solveLevel(5, shipped, options);
    EXPECT_EQ(first.frames, heard.front().frames);
    EXPECT_EQ(formatScript(first.script), formatScript(heard.front().script));
    // Not refining gives the same first.
    SolveOptions plain;
    plain.refine = false;
    EXPECT_EQ(formatScript(levels::solveLevel(5, shipped, plain).script), formatScript(first.script));
}

// The callback hears the states searched so far, every `progressEvery` states, and a
// false from it stops the search at once, which says so.
TEST(Solver, ProgressCallbackCanCancel) {
    SolveOptions options;
    options.progressEvery = 500;
    std::vector<long> heard;
    options.progress = [&](long states) {
        heard.push_back(states);
        return heard.size() < 3;
    };
    const SolveResult result =
        levels::solveLevel(longClimb().level, levelNumbers(testlevels::levelFileOf(longClimb())), options);
    EXPECT_EQ(result.outcome, Outcome::Cancelled) << verdict(result);
    EXPECT_FALSE(result.solved);
    ASSERT_EQ(heard.size(), 3u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_GE(heard[i], 500 * static_cast<long>(i + 1));
        EXPECT_LT(heard[i], 500 * static_cast<long>(i + 1) + 200);  // within the batch that crossed it
    }
    EXPECT_EQ(result.states, heard.back());
    EXPECT_EQ(verdict(result), "Search cancelled after " + std::to_string(heard.back()) + " states");
}

// One thread or two, the same search: the same states, the same script, the same verdict
// (on a shipped room, refined, and on a room where it stops at its bound).
TEST(Solver, SameAnswerWithOneThreadOrTwo) {
    const LevelNumbers shipped = readLevelNumbers(std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt");
    struct Case {
        int level;
        LevelNumbers file;
        long maxStates;
    };
    const Case cases[] = {{3, shipped, 300000},
                          {longClimb().level, levelNumbers(testlevels::levelFileOf(longClimb())), 20000}};
    for (const Case& c : cases) {
        SolveOptions one, two;
        one.threads = 1;
        two.threads = 2;
        one.maxStates = two.maxStates = c.maxStates;
        const SolveResult a = levels::solveLevel(c.level, c.file, one);
        const SolveResult b = levels::solveLevel(c.level, c.file, two);
        EXPECT_EQ(verdict(a), verdict(b));
        EXPECT_EQ(formatScript(a.script), formatScript(b.script));
        EXPECT_EQ(a.states, b.states);
        EXPECT_EQ(a.expanded, b.expanded);
        EXPECT_EQ(a.simulatedFrames, b.simulatedFrames);
        EXPECT_EQ(a.changesTried, b.changesTried);
        EXPECT_EQ(a.threads, 1);
    }
}

// --- the command line ----------------------------------------------------------------

TEST(SolveCommand, ExitStatus) {
    const std::string good = writeLevels("cli-good.txt", openRoom(), 1, openRoom());
    const std::string bad =
        writeLevels("cli-bad.txt", openRoom(), 1, openRoom().setHeader({0, 0, 3, 14, 10, 4, 10, 9, 10}));
    const std::string short2 = scratchDir().write("cli-two.txt", testlevels::format({openRoom(), openRoom()}));
    const std::string climb = scratchDir().write("cli-climb.txt", testlevels::levelFileOf(longClimb()));
    const std::string climbLevel = std::to_string(longClimb().level);
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* output;  // a phrase on standard output (or error, for status 2)
    };
    const Case cases[] = {
        {{good, "1"}, 0, "# level 1: Can be finished in "},
        // A file without a level is said to be one, not solved as the loader's empty rooms.
        {{scratchDir().write("cli-empty.txt", "")}, 2, "cli-empty.txt: no level in it (the game reads 0 numbers"},
        {{scratchDir().write("cli-words.txt", "no numbers here\n")}, 2, "no level in it"},
        {{short2, "3"}, 1, "# level 3: not in the file (it holds 2 whole levels)"},
        {{short2}, 1, "# level 5: not in the file (it holds 2 whole levels)"},
        {{good, "1", "--threads", "1", "--stats"}, 0, "# search: "},
        {{good, "1", "--first", "--stats"}, 0, "local search 0 changes tried"},
        {{bad, "1"}, 1, "# level 1: Cannot be finished: the action item has type 3"},
        {{climb, climbLevel, "--max-states", "500"}, 1, "No route found: searched 500 states"},
        {{}, 2, "no level file"},
        {{scratchDir().missing("no-such-file.txt")}, 2, "cannot read"},
        {{good, "6"}, 2, "from 1 to 5"},
        {{good, "two"}, 2, "from 1 to 5"},
        {{good, "1", "--frobnicate"}, 2, "unknown option"},
        {{good, "1", "--macro", "0"}, 2, "--macro"},
        // The search has no clock bound: its answer never depends on the machine.
        {{good, "1", "--max-seconds", "5"}, 2, "unknown option '--max-seconds'"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(levels::runSolve(c.args, out, err), c.status) << out.str() << err.str();
        const std::string text = c.status == 2 ? err.str() : out.str();
        EXPECT_NE(text.find(c.output), std::string::npos) << text;
    }
}

// --first prints the first way through; without it, the refined route, never longer.
TEST(SolveCommand, FirstPrintsTheFirstWayThrough) {
    const std::string shipped = std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt";
    std::ostringstream first, refined, err;
    ASSERT_EQ(levels::runSolve({shipped, "2", "--first"}, first, err), 0) << err.str();
    ASSERT_EQ(levels::runSolve({shipped, "2"}, refined, err), 0) << err.str();
    const std::regex frames(R"(# level 2: Can be finished in (\d+) frames)");
    std::smatch a, b;
    const std::string firstText = first.str(), refinedText = refined.str();
    ASSERT_TRUE(std::regex_search(firstText, a, frames)) << firstText;
    ASSERT_TRUE(std::regex_search(refinedText, b, frames)) << refinedText;
    SolveOptions plain;
    plain.refine = false;
    EXPECT_EQ(std::stol(a[1]), levels::solveLevel(2, readLevelNumbers(shipped), plain).frames);
    EXPECT_LT(std::stol(b[1]), std::stol(a[1]));
}

// --- the shipped levels --------------------------------------------------------------

// Every shipped room is a small climb or puzzle: at least 6 s (720 frames, the fade
// included) by the shortest line the solver finds, and exactly the par times the README
// gives. The search is bounded by its states only (never by the clock, which a busy
// machine would turn into a different answer), so the frames are the same on every run.
TEST(ShippedLevels, EveryLevelCanBeFinishedInItsParTime) {
    const LevelNumbers file = readLevelNumbers(std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt");
    const long par[] = {776, 888, 736, 788, 739};
    for (int level = 1; level <= 5; ++level) {
        const SolveResult result = levels::solveLevel(level, file);
        ASSERT_TRUE(result.solved) << "level " << level << ": " << verdict(result);
        const Replay r = replay(result.script, file, level);
        EXPECT_TRUE(r.levelCompleteFirst) << "level " << level;
        EXPECT_EQ(r.leftAt, result.frames) << "level " << level;
        EXPECT_GE(result.frames, 720) << "level " << level << " asks too little";
        EXPECT_EQ(result.frames, par[level - 1]) << "level " << level << ": par time changed";
    }
}

}  // namespace
}  // namespace quill::testing
