// SolverTest.cpp — the solver finishes small levels and the shipped ones, its scripts
// finish them when replayed in a fresh simulation, and each kind of answer comes in its
// own words: finished, proven impossible (an item that does nothing, an item or a goal
// marker out of reach), and no route found within the bound. A progress callback can
// cancel it, and the answer is the same with one thread or two.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "Replay.h"
#include "TestLevels.h"
#include "solve/SolveCommand.h"
#include "game/Keys.h"
#include "levels/Solver.h"
#include "platform/scripted/Simulation.h"

namespace quill::testing {
namespace {

using levels::Outcome;
using levels::SolveOptions;
using levels::SolveResult;
using levels::verdict;
using testlevels::drawn;
using testlevels::LevelBlock;
using testlevels::openRoom;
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
    const SolveResult result = levels::solveLevel(c.level, file);
    ASSERT_EQ(result.outcome, Outcome::Finished) << verdict(result);
    EXPECT_TRUE(result.solved);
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
    const LevelNumbers file = levelsWith(openRoom(), 1, openRoom());
    Script plain;
    plain.commands.push_back({ScriptCommand::Kind::Press, {key::Right, key::X}, EventType::None, 0, 1});
    plain.commands.push_back({ScriptCommand::Kind::Frames, {}, EventType::None, 1000, 2});
    const long plainFrames = replay(plain, file, 1).leftAt;
    ASSERT_GT(plainFrames, 80 + (576 - 81) / 2 + 63 - 10);
    const SolveResult result = levels::solveLevel(1, file);
    ASSERT_TRUE(result.solved) << verdict(result);
    EXPECT_LE(result.frames, plainFrames + 16);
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
// it: no way over, but the reach analysis (which lets Vodiv drift as far as he likes
// while he falls from where he starts) cannot prove it, so only the search's bound
// answers.
const LevelBlock kWallTooHigh =
    LevelBlock{}.fillColumn(10, 0, 8, 10).floorRow(11).setHeader({0, 0, 0, 3, 10, 15, 10, 2, 10});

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
        {"SearchStopsAtItsBound", 1, kWallTooHigh, 2000, Outcome::NoRouteFound, R"(No route found: searched 2000 states)"},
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
    // A proof needs no search at all; a search that found nothing kept exactly its bound.
    if (c.outcome == Outcome::CannotBeFinished) {
        EXPECT_EQ(result.states, 0);
    }
    if (c.outcome == Outcome::NoRouteFound) {
        EXPECT_EQ(result.states, c.maxStates);
    }
}

INSTANTIATE_TEST_SUITE_P(SolverVerdicts, Verdict, ::testing::ValuesIn(verdictCases()),
                         [](const auto& info) { return std::string(info.param.name); });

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

// --- the editor's needs: cancelling, and the same answer on any number of threads ------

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
    const SolveResult result = levels::solveLevel(1, levelsWith(openRoom(), 1, kWallTooHigh), options);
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
// (on a shipped room, where the search is long enough for both threads to work, and on a
// room where it stops at its bound).
TEST(Solver, SameAnswerWithOneThreadOrTwo) {
    const LevelNumbers shipped = readLevelNumbers(std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt");
    struct Case {
        int level;
        LevelNumbers file;
        long maxStates;
    };
    const Case cases[] = {{3, shipped, 300000}, {1, levelsWith(openRoom(), 1, kWallTooHigh), 20000}};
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
        EXPECT_EQ(a.threads, 1);
    }
}

// --- the command line ----------------------------------------------------------------

TEST(SolveCommand, ExitStatus) {
    const std::string good = writeLevels("cli-good.txt", openRoom(), 1, openRoom());
    const std::string bad =
        writeLevels("cli-bad.txt", openRoom(), 1, openRoom().setHeader({0, 0, 3, 14, 10, 4, 10, 9, 10}));
    const std::string wall = writeLevels("cli-wall.txt", openRoom(), 1, kWallTooHigh);
    const std::string short2 = scratchDir().write("cli-two.txt", testlevels::format({openRoom(), openRoom()}));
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
        {{bad, "1"}, 1, "# level 1: Cannot be finished: the action item has type 3"},
        {{wall, "1", "--max-states", "500"}, 1, "# level 1: No route found: searched 500 states"},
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

// --- the shipped levels --------------------------------------------------------------

// Every shipped room is a small climb or puzzle: at least 6 s (720 frames, the fade
// included) by the shortest line the solver finds, and exactly the par times the README
// gives. The search is bounded by its states only (never by the clock, which a busy
// machine would turn into a different answer), so the frames are the same on every run.
TEST(ShippedLevels, EveryLevelCanBeFinishedInItsParTime) {
    const LevelNumbers file = readLevelNumbers(std::string(QUILL_SOURCE_DIR) + "/assets/level1.txt");
    const long par[] = {782, 890, 771, 792, 720};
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
