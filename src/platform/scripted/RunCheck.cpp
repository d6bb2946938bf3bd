// RunCheck.cpp — see RunCheck.h.
#include "platform/scripted/RunCheck.h"

#include "platform/scripted/Simulation.h"
#include "record/Recorder.h"

namespace quill {
namespace {

struct Replayed {
    std::vector<Split> splits;
    Split end;
    long time = 0;
};

Replayed replay(const Script& recording, const LevelNumbers& levels) {
    SimOptions options;
    options.levels = levels;
    options.screens = true;
    options.startupSeconds = recording.recording ? recording.recording->startupSeconds : 0;
    options.startLevel = recording.recording ? recording.recording->startLevel : 1;
    Simulation sim(options);
    RunTimer timer;
    sim.run(recording, [&](const Simulation& s) { timer.frame(s.frames(), s.state()); });
    Replayed r;
    r.splits = timer.splits();
    r.end = Split{0, sim.frames(), stateHash(sim.state())};
    r.time = timer.time(sim.frames());
    return r;
}

std::string splitLines(const std::vector<Split>& splits) {
    std::string text;
    const long start = splits.empty() ? 0 : splits.front().frame;
    for (const Split& s : splits) text += "\n  " + splitName(s.room) + ": " + framesAndSeconds(s.frame - start);
    return text;
}

}  // namespace

Run runOf(const Script& recording, const LevelNumbers& levels, bool carryLevels) {
    const Replayed r = replay(recording, levels);
    Run run;
    run.header = recording.recording ? *recording.recording : RecordingHeader{levelsSha256(levels), 0, 1};
    run.commands = recording.commands;
    if (carryLevels) run.levels = levels;
    run.splits = r.splits;
    run.end = r.end;
    return run;
}

RunVerdict verifyRun(const Run& run, const LevelNumbers& ownLevels) {
    RunVerdict v;
    const LevelNumbers& levels = run.levels ? *run.levels : ownLevels;
    if (levelsSha256(levels) != run.header.levelsSha256) {
        if (run.levels) {
            v.text = "Not verified: the levels the link carries are not the ones it names";
            return v;
        }
        v.kind = RunVerdict::Kind::OtherLevels;
        v.text = "the run was made on other levels (SHA-256 " + run.header.levelsSha256 +
                 ") than this game's (SHA-256 " + levelsSha256(levels) + ")";
        return v;
    }
    const Replayed r = replay(recordingOf(run), levels);
    v.splits = r.splits;
    v.frames = r.time;
    for (std::size_t i = 0; i < run.splits.size(); ++i) {
        const Split& want = run.splits[i];
        if (i >= r.splits.size()) {
            v.text = "Not verified: the replay never reaches " + splitName(want.room) + " (frame " +
                     std::to_string(want.frame) + " of the run)";
            return v;
        }
        if (!(r.splits[i] == want)) {
            v.text = "Not verified: " + splitName(want.room) + " (frame " + std::to_string(want.frame) +
                     " of the run) is not what the replay makes of it" +
                     (r.splits[i].room != want.room || r.splits[i].frame != want.frame
                          ? " (the replay meets " + splitName(r.splits[i].room) + " on frame " +
                                std::to_string(r.splits[i].frame) + ")"
                          : "");
            return v;
        }
    }
    if (r.splits.size() > run.splits.size()) {
        v.text = "Not verified: the replay meets " + splitName(r.splits[run.splits.size()].room) +
                 ", which the run does not have";
        return v;
    }
    if (!(r.end == run.end)) {
        v.text = "Not verified: the last frame (frame " + std::to_string(run.end.frame) +
                 " of the run) is not what the replay makes of it";
        return v;
    }
    v.kind = RunVerdict::Kind::Verified;
    v.speed = run.header.speed;
    const std::string assisted = assistedWords(run.header.speed);
    v.text = "Verified: " + framesAndSeconds(r.time) + (assisted.empty() ? "" : ", " + assisted) + splitLines(r.splits);
    return v;
}

}  // namespace quill
