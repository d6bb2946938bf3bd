// RunLinkTest.cpp — runs that anyone can check: the timer's splits fall on each room's
// first frame and the ending's, a run link holds a whole game in under 1,000 characters
// and reads back whole, and playing a run again says "Verified", names the first split
// where a changed run parts from the game, refuses a run made on other levels, and
// refuses a broken text.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "LinkChanges.h"
#include "TempDir.h"
#include "TestLevels.h"
#include "platform/scripted/RunCheck.h"
#include "platform/scripted/Simulation.h"
#include "record/Recorder.h"
#include "record/Racing.h"
#include "record/RunLink.h"
#include "runner/FrameRunner.h"
#include "links/LevelLink.h"
#include "world/FileText.h"

namespace quill {
namespace {

const std::string kRoot = QUILL_SOURCE_DIR;

Script load(const std::string& path) {
    std::string error;
    const auto script = loadScript(path, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script.value_or(Script{});
}

LevelNumbers shipped() { return readLevelNumbers(kRoot + "/assets/level1.txt"); }
std::string shippedSha() { return levelsSha256(shipped()); }

TEST(RunTimer, SplitsFallOnEachRoomsFirstFrameAndTheEndings) {
    // The whole game, frame by frame: where the state first shows each room in play, and
    // the ending, is where the timer splits, each with the state's hash on that frame.
    SimOptions options;
    options.screens = true;
    options.paths.levels = kRoot + "/assets/level1.txt";
    Simulation sim(options);
    RunTimer timer;
    std::vector<Split> seen;
    int lastRoom = 0;
    sim.run(load(kRoot + "/examples/whole-game.txt"), [&](const Simulation& s) {
        timer.frame(s.frames(), s.state());
        const GameState& g = s.state();
        if (g.gameFinished && (seen.empty() || seen.back().room != kEndingSplit))
            seen.push_back({kEndingSplit, s.frames(), stateHash(g)});
        else if (!g.gameFinished && g.screen == Screen::Play && g.levelNumber != lastRoom)
            seen.push_back({g.levelNumber, s.frames(), stateHash(g)});
        if (g.screen == Screen::Play) lastRoom = g.levelNumber;
    });
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(timer.splits(), seen);
    EXPECT_TRUE(timer.finished());
    EXPECT_EQ(timer.time(sim.frames()), seen.back().frame - seen.front().frame) << "the time stops at the ending";
    EXPECT_EQ(framesAndSeconds(820), "820 frames (6.83 s)");
}

TEST(RunLink, AWholeGameFitsAndReadsBackWhole) {
    const Script recording = load(kRoot + "/examples/whole-game.rec");
    const quill::Run run = runOf(recording, shipped(), false);
    ASSERT_EQ(run.splits.size(), 6u);
    const std::string link = runLink(run);
    EXPECT_LE(link.size(), 1000u);
    std::printf("[ run link ] the whole-game recording: %zu characters\n", link.size());
    std::string problem;
    const auto back = readRunLink(link, problem);
    ASSERT_TRUE(back.has_value()) << problem;
    EXPECT_EQ(formatScript(recordingOf(*back)), formatScript(recording));
    EXPECT_EQ(back->splits, run.splits);
    EXPECT_EQ(back->end, run.end);
    EXPECT_FALSE(back->levels.has_value()) << "the shipped levels are named, not carried";
}

// A recording of the whole game's first `commands` commands (all of them: -1), on levels
// named `sha`, from `startLevel`.
Script partOfTheWholeGame(long commands, const std::string& sha) {
    Script s = load(kRoot + "/examples/whole-game.rec");
    if (commands >= 0) s.commands.resize(static_cast<std::size_t>(commands));
    s.recording->levelsSha256 = sha;
    return s;
}

TEST(RunLink, AVerdictSaysWhatItVerified) {
    // The levels (the shipped ones, or those the run carries, by their SHA-256), where the
    // run begins and where it ends: a run from level 5, or one that never finishes, is no
    // whole game. Then each room's time and the total at its end.
    LevelNumbers more = shipped();
    more.values.push_back(7);  // past the fifth level: played the same, but other levels
    const std::string moreSha = levelsSha256(more);
    // Level 5 from the title: Enter, then the level's own script.
    Script fromFive = partOfTheWholeGame(3, moreSha);
    fromFive.recording->startLevel = 5;
    const Script five = load(kRoot + "/examples/level5.txt");
    fromFive.commands.insert(fromFive.commands.end(), five.commands.begin(), five.commands.end());
    struct Case {
        const char* name;
        Script recording;
        const LevelNumbers* levels;
        const char* text;
    } cases[] = {
        {"the whole game", partOfTheWholeGame(-1, shippedSha()), nullptr,
         "Verified: the whole game on the shipped levels, 4129 frames (34.41 s)\n"
         "  room 1: 819 frames (6.83 s), total 819 frames (6.83 s)\n"
         "  room 2: 899 frames (7.49 s), total 1718 frames (14.32 s)\n"
         "  room 3: 775 frames (6.46 s), total 2493 frames (20.77 s)\n"
         "  room 4: 862 frames (7.18 s), total 3355 frames (27.96 s)\n"
         "  room 5: 774 frames (6.45 s), total 4129 frames (34.41 s)"},
        {"from level 5, on levels it carries", fromFive, &more,
         "Verified: level 5 to the ending on levels ${more}\u2026, 774 frames (6.45 s)\n"
         "  room 5: 774 frames (6.45 s), total 774 frames (6.45 s)"},
        {"into room 1", partOfTheWholeGame(39, shippedSha()), nullptr,
         "Verified: level 1, not finished, on the shipped levels, 336 frames (2.80 s)\n"
         "  room 1: 336 frames (2.80 s), total 336 frames (2.80 s), not finished"},
        {"into room 3", partOfTheWholeGame(139, shippedSha()), nullptr,
         "Verified: levels 1 to 3, not finished, on the shipped levels, 1934 frames (16.12 s)\n"
         "  room 1: 819 frames (6.83 s), total 819 frames (6.83 s)\n"
         "  room 2: 899 frames (7.49 s), total 1718 frames (14.32 s)\n"
         "  room 3: 216 frames (1.80 s), total 1934 frames (16.12 s), not finished"},
        {"an empty recording", partOfTheWholeGame(0, shippedSha()), nullptr,
         "Verified: no play (the run ends before level 1 begins) on the shipped levels, 0 frames (0.00 s)"},
    };
    for (const Case& c : cases) {
        const LevelNumbers& levels = c.levels ? *c.levels : shipped();
        std::string problem;
        const std::optional<quill::Run> run = readRunLink(runLink(runOf(c.recording, levels, c.levels)), problem);
        ASSERT_TRUE(run.has_value()) << c.name << ": " << problem;
        const RunVerdict v = verifyRun(*run, shipped(), shippedSha());
        std::string want = c.text;
        if (const auto at = want.find("${more}"); at != std::string::npos) want.replace(at, 7, moreSha.substr(0, 8));
        EXPECT_EQ(v.kind, RunVerdict::Kind::Verified) << c.name;
        EXPECT_EQ(v.text, want) << c.name;
        EXPECT_EQ(v.carriedLevels, c.levels != nullptr) << c.name;
    }
}

TEST(RunLink, OneRunHasOneLink) {
    // The coder's last characters have slack: a decoder that took every text that decodes
    // verified 155 one-character changes of the whole game's link as the identical run.
    // Each is refused now, or reads as another run (whose link it is).
    const quill::Run run = runOf(load(kRoot + "/examples/whole-game.rec"), shipped(), false);
    const std::string link = runLink(run);
    const auto sameRun = [&](const quill::Run& other) {
        return formatScript(recordingOf(other)) == formatScript(recordingOf(run)) && other.splits == run.splits &&
               other.end == run.end && !other.levels;
    };
    long changes = 0, same = 0, others = 0;
    testsupport::forEachOneCharacterChange(link, [&](const std::string& changed) {
        ++changes;
        std::string problem;
        const std::optional<quill::Run> read = readRunLink(changed, problem);
        if (!read) return;
        (sameRun(*read) ? same : others) += 1;
        EXPECT_EQ(runLink(*read), changed) << "a link read is the link of what it holds";
    });
    EXPECT_EQ(same, 0) << "of " << changes << " one-character changes";
    std::printf("[ run link ] %ld one-character changes of the whole game's link: %ld read as other runs, the rest refused\n",
                changes, others);
}

TEST(RunLink, PlayingARunAgainVerifiesItOrNamesWhereItParts) {
    const Script recording = load(kRoot + "/examples/whole-game.rec");
    const quill::Run run = runOf(recording, shipped(), false);
    std::string problem;
    const quill::Run read = *readRunLink(runLink(run), problem);

    const RunVerdict good = verifyRun(read, shipped(), shippedSha());
    EXPECT_EQ(good.kind, RunVerdict::Kind::Verified);
    const long time = run.splits.back().frame - run.splits.front().frame;
    EXPECT_EQ(good.frames, time);
    EXPECT_EQ(good.text.rfind("Verified: the whole game on the shipped levels, " + framesAndSeconds(time) + "\n", 0), 0u)
        << good.text;

    // One key event changed in room 3: the run says what it was before, so the replay
    // parts from it at room 4's first frame, the first split after the change.
    quill::Run changed = read;
    long frame = 0;
    for (ScriptCommand& c : changed.commands) {
        if (c.kind == ScriptCommand::Kind::Frames) frame += c.frames;
        if (c.kind == ScriptCommand::Kind::Event && c.event == EventType::KeyPressed &&
            frame > run.splits[2].frame + 200) {
            c.event = EventType::KeyReleased;
            break;
        }
    }
    const RunVerdict bad = verifyRun(*readRunLink(runLink(changed), problem), shipped(), shippedSha());
    EXPECT_EQ(bad.kind, RunVerdict::Kind::NotVerified);
    EXPECT_EQ(bad.text.rfind("Not verified: ", 0), 0u) << bad.text;
    EXPECT_NE(bad.text.find("room 4 (frame " + std::to_string(run.splits[3].frame) + " of the run)"), std::string::npos)
        << bad.text;

    // On other levels: refused as made on them, unless the run carries its own.
    testlevels::LevelBlock other;
    other.floorRow(10);
    const LevelNumbers otherLevels = levelNumbers(testlevels::format({other}));
    const RunVerdict elsewhere = verifyRun(read, otherLevels, shippedSha());
    EXPECT_EQ(elsewhere.kind, RunVerdict::Kind::OtherLevels);
    EXPECT_NE(elsewhere.text.find("made on other levels"), std::string::npos) << elsewhere.text;
    const quill::Run carried = runOf(recording, shipped(), true);
    EXPECT_EQ(verifyRun(*readRunLink(runLink(carried), problem), otherLevels, shippedSha()).kind, RunVerdict::Kind::Verified)
        << problem;
}

// Traces kept in memory, as a front end's trace file would keep them.
class TraceText final : public TraceSink {
public:
    void lineAdded() override {
        text += lines;
        lines.clear();
    }
    std::string text;
};

TEST(Ghost, AGhostNeverTouchesThePlayersGame) {
    // The whole game played a second late, with the recording of it on time as the ghost:
    // the trace is byte for byte the trace without a ghost, and the ghost and the timer
    // were drawn into the frames' pictures.
    std::string text = formatScript(load(kRoot + "/examples/whole-game.txt"));
    text.insert(text.find("frames"), "frames 120\n");
    std::istringstream late(text);
    std::string error;
    const std::optional<Script> script = parseScript(late, "late", error);
    ASSERT_TRUE(script.has_value()) << error;
    std::string traces[2];
    long ghosts = 0, timers = 0;
    for (int withGhost = 0; withGhost < 2; ++withGhost) {
        RacingOptions racing;
        racing.timer = true;
        racing.levelsSha256 = levelsSha256(shipped());
        if (withGhost) racing.ghost = Ghost::ofRecording(load(kRoot + "/examples/whole-game.rec"), shipped());
        HeadlessDevices devices;
        FrameRunner runner(devices);
        runner.start(AssetPaths(), GameStart{shipped(), 1, true});
        runner.replay(*script);
        runner.race(std::move(racing));
        TraceText trace;
        runner.trace(&trace);
        while (runner.runFrame()) {
            const Picture& picture = runner.picture();
            for (const DrawItem& item : picture.items)
                if (item.kind == DrawItem::Kind::Sprite && item.sprite.color.a < 255) ++ghosts;
            if (!picture.panels.empty() && !picture.panels[0].lines.empty()) ++timers;
        }
        traces[withGhost] = trace.text;
    }
    EXPECT_GT(traces[0].size(), 100000u);
    EXPECT_TRUE(traces[0] == traces[1]) << "the ghost changed the player's game";
    EXPECT_GT(ghosts, 1000) << "the ghost was drawn in that many frames";
    EXPECT_GT(timers, 2 * 3000) << "the timer was drawn in every frame of play, in both games";
}

TEST(Ghost, TheGhostOfTheSameRunStandsWhereThePlayerStands) {
    // The whole game played with its own recording as the ghost: in every frame the ghost
    // is drawn, it is drawn where Vodiv is, room after room.
    const Script recording = load(kRoot + "/examples/whole-game.rec");
    Ghost ghost = Ghost::ofRecording(recording, shipped());
    SimOptions options;
    options.levels = shipped();
    options.screens = true;
    Simulation sim(options);
    long shown = 0, elsewhere = 0;
    sim.run(recording, [&](const Simulation& s) {
        ghost.follow(s.state());
        const std::optional<DrawSprite> g = ghost.sprite();
        if (!g) return;
        ++shown;
        const Player& vodiv = s.state().player;
        const DrawSprite player = drawnAt(vodiv.sprite, vodiv.x, vodiv.y);
        if (g->x != player.x || g->y != player.y || g->mirrored != vodiv.facingLeft) ++elsewhere;
    });
    EXPECT_GT(shown, 3500) << "frames with the ghost drawn";
    EXPECT_EQ(elsewhere, 0) << "frames with the ghost away from Vodiv";
}

TEST(RunLink, ABrokenTextIsRefusedWithItsReason) {
    const std::string link = runLink(runOf(load(kRoot + "/examples/level1.txt"), shipped(), false));
    std::string changed = link;
    changed[60] = changed[60] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "the text is empty"},
        {"a level link", *levelLink(shipped()), "the run link"},
        {"no version", link.substr(1), "not a run link"},
        {"a later version", "3" + link.substr(1), "a later version of the game"},
        {"cut short", link.substr(0, link.size() - 3), "cut short"},
        {"one character changed", changed, "changed or broken"},
        {"a space", link.substr(0, 9) + " " + link.substr(9), "a character that no link has"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_FALSE(readRunLink(c.text, problem).has_value()) << c.name;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
    }
}

// The whole-game recording's run link as format 1 has always made it: a run at full speed
// still makes exactly this text.
constexpr const char* kWholeGameLink =
    "1uAM2TnOeljpIcr2WzPR60FClaHjwx3FzB3Avaa0Pha5mWBymHAAAAAAACSclXTHaV9ZV1RYKYK6SrCXNwXMsPLYHc"
    "xNIFqq-3zO-BI5tj5vxajt4bH7rb8QymKNWSARU9kl___BD9utVvIOdxcqvIbPAVPfV6HSxhGUX8KFxzkPo5PTAvKr"
    "YISFdIK1i1i6FXSf8lMvP4HpF8Xgxr9DpaL_rTjMpvIy7Zv2NPe1I1eJi0LyDybBuAL6HH1ABz4Vu0w6gN7dHVambz"
    "dHWPHszIbeDAqdKem9bVPJm0D9r9qYkDaVkU42oobIzRu2iDUDxBMHGSvr_5BmmPcRm7RenNrBhyYYqgcRK4pl8497"
    "BQn4KFyRGTqSItRqYw3f6FY2LMAgQNuP9AyeLWnAH1lsKvoiO9BH13rg7ibXtEhrzJpdcQlveTyiGvnWnA6TTKaqNs"
    "MIbDlWpYwHpb2RLr4KcdQXu3j-9kMaBfQHzETrjdxWfunV5BENJSpWCqoMuHvowD7hEZqqgDIfH6wA3_RT4Ci9Q-eB"
    "9TVclaAknJTIfyK-vm9Y5gXHmY-9VPI9aNdoiyb-BCdIHjfsRgA";

// A run played slower is assisted, and says so everywhere it goes: its recording's header
// ("speed 70"), its run link (format 2, which a game reading only format 1 refuses as a
// later version's) and its verdict. A run at full speed is as it always was.
TEST(RunLink, AnAssistedRunSaysItsSpeedAndAFullSpeedRunIsAsBefore) {
    const Script recording = load(kRoot + "/examples/whole-game.rec");
    ASSERT_TRUE(recording.recording);
    EXPECT_EQ(recording.recording->speed, 100) << "a recording without the field is at full speed";
    const quill::Run full = runOf(recording, shipped(), false);
    EXPECT_EQ(runLink(full), kWholeGameLink);

    Script slow = recording;
    slow.recording->speed = 70;
    const std::string text = formatScript(slow);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "recording 1 levels-sha256 " + recording.recording->levelsSha256 + " startup-seconds 0 speed 70");
    std::istringstream in(text);
    std::string error;
    const std::optional<Script> back = parseScript(in, "slow", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->recording->speed, 70);

    const quill::Run assisted = runOf(slow, shipped(), false);
    const std::string link = runLink(assisted);
    EXPECT_EQ(link[0], '2');
    std::string problem;
    const std::optional<quill::Run> read = readRunLink(link, problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->header.speed, 70);
    EXPECT_EQ(formatScript(recordingOf(*read)), text);
    const RunVerdict verdict = verifyRun(*read, shipped(), shippedSha());
    EXPECT_EQ(verdict.kind, RunVerdict::Kind::Verified);
    EXPECT_EQ(verdict.speed, 70);
    const long time = full.splits.back().frame - full.splits.front().frame;
    EXPECT_EQ(verdict.text.rfind("Verified: the whole game on the shipped levels, " + framesAndSeconds(time) +
                                     ", assisted (70 % speed)\n  room 1:",
                                 0),
              0u)
        << verdict.text;
    EXPECT_EQ(verifyRun(full, shipped(), shippedSha()).text.find("assisted"), std::string::npos);
    // The speed cannot be taken off: the link's checksum covers it.
    std::string asFormat1 = link;
    asFormat1[0] = '1';
    EXPECT_FALSE(readRunLink(asFormat1, problem));
    for (int speed : {50, 60, 80, 90}) {
        quill::Run r = assisted;
        r.header.speed = speed;
        EXPECT_EQ(readRunLink(runLink(r), problem)->header.speed, speed) << problem;
    }
}

TEST(Recording, TheSpeedFieldIsCheckedAndKeptInItsPlace) {
    const std::string head = "recording 1 levels-sha256 none startup-seconds 0";
    struct Case {
        std::string line;
        int speed;  // 0: refused
    } cases[] = {
        {head, 100},
        {head + " speed 50", 50},
        {head + " start-level 3 speed 90", 90},
        {head + " speed 100", 0},  // full speed names none
        {head + " speed 75", 0},
        {head + " speed 7O", 0},
        {head + " speed", 0},
        {head + " speed 70 start-level 2", 0},
        {head + " speed 70 speed 70", 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.line + "\nframes 1\n");
        std::string error;
        const std::optional<Script> s = parseScript(in, "rec", error);
        EXPECT_EQ(s.has_value(), c.speed != 0) << c.line << ": " << error;
        if (s) {
            EXPECT_EQ(s->recording->speed, c.speed) << c.line;
            EXPECT_EQ(recordingHeaderLine(*s->recording), c.line);
        }
    }
}

}  // namespace
}  // namespace quill
