// RunCheck.cpp — see RunCheck.h.
#include "platform/scripted/RunCheck.h"

#include <cstdio>

#include "json/Json.h"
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

// A room of the run as a speed runner reads its split: the room's time, and the run's
// time at the room's end (at the run's last frame, for a room it does not leave).
struct RoomTime {
    int room = 0;
    long frames = 0, total = 0;
    bool left = false;
};

std::vector<RoomTime> roomTimes(const std::vector<Split>& splits, long endFrame) {
    std::vector<RoomTime> rooms;
    for (std::size_t i = 0; i < splits.size() && splits[i].room != kEndingSplit; ++i) {
        const bool left = i + 1 < splits.size();
        const long end = left ? splits[i + 1].frame : endFrame;
        rooms.push_back({splits[i].room, end - splits[i].frame, end - splits.front().frame, left});
    }
    return rooms;
}

// A line a room: "  room 2: 1205 frames (10.04 s), total 2024 frames (16.87 s)".
std::string splitLines(const std::vector<RoomTime>& rooms) {
    std::string text;
    for (const RoomTime& r : rooms)
        text += "\n  " + splitName(r.room) + ": " + framesAndSeconds(r.frames) + ", total " +
                framesAndSeconds(r.total) + (r.left ? "" : ", not finished");
    return text;
}

// What the run covers: "the whole game", "level 5 to the ending", "levels 1 to 3, not
// finished", "no play (...)".
std::string spanOf(const RunVerdict& v, int startLevel) {
    if (v.firstRoom == 0)
        return "no play (the run ends before level " + std::to_string(startLevel) + " begins)";
    if (v.finished) return v.firstRoom == 1 ? "the whole game" : "level " + std::to_string(v.firstRoom) + " to the ending";
    if (v.firstRoom == v.lastRoom) return "level " + std::to_string(v.firstRoom) + ", not finished,";
    return "levels " + std::to_string(v.firstRoom) + " to " + std::to_string(v.lastRoom) + ", not finished,";
}

// The levels as a verdict names them: the shipped ones, or by the start of their SHA-256.
std::string levelsName(const RunVerdict& v) {
    constexpr std::size_t kShownDigits = 8;
    if (v.shippedLevels) return "the shipped levels";
    if (v.levelsSha256 == "none") return "no levels (an empty level file)";
    return "levels " + v.levelsSha256.substr(0, kShownDigits) + "\u2026";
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

RunVerdict verifyRun(const Run& run, const LevelNumbers& ownLevels, const std::string& shippedSha256) {
    RunVerdict v;
    const LevelNumbers& levels = run.levels ? *run.levels : ownLevels;
    v.levelsSha256 = levelsSha256(levels);
    v.shippedLevels = v.levelsSha256 == shippedSha256;
    v.carriedLevels = run.levels.has_value();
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
    v.framesShown = r.end.frame;
    for (const Split& s : r.splits) {
        if (s.room == kEndingSplit) v.finished = true;
        else v.lastRoom = s.room;
    }
    v.firstRoom = r.splits.empty() ? 0 : r.splits.front().room;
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
    v.text = "Verified: " + spanOf(v, run.header.startLevel) + " on " + levelsName(v) + ", " +
             framesAndSeconds(r.time) + (assisted.empty() ? "" : ", " + assisted) +
             splitLines(roomTimes(r.splits, r.end.frame));
    return v;
}

std::string verdictJson(const RunVerdict& v) {
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    const std::string firstLine = v.text.substr(0, v.text.find('\n'));
    std::string json = std::string("{\"verified\":") + flag(v.kind == RunVerdict::Kind::Verified) +
                       ",\"verdict\":" + web::quoted(firstLine);
    if (v.kind == RunVerdict::Kind::OtherLevels) return json + ",\"levelsSha256\":" + web::quoted(v.levelsSha256) + "}";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(v.frames) / kFrameRate);
    json += ",\"levelsSha256\":" + web::quoted(v.levelsSha256) + ",\"shippedLevels\":" + flag(v.shippedLevels) +
            ",\"carriedLevels\":" + flag(v.carriedLevels) + ",\"firstRoom\":" + std::to_string(v.firstRoom) +
            ",\"lastRoom\":" + std::to_string(v.lastRoom) + ",\"finished\":" + flag(v.finished) +
            ",\"frames\":" + std::to_string(v.frames) + ",\"seconds\":" + seconds +
            ",\"framesShown\":" + std::to_string(v.framesShown) + ",\"speed\":" + std::to_string(v.speed) +
            ",\"splits\":[";
    const char* gap = "";
    for (const RoomTime& r : roomTimes(v.splits, v.framesShown)) {
        json += gap + std::string("{\"room\":") + std::to_string(r.room) + ",\"frames\":" + std::to_string(r.frames) +
                ",\"total\":" + std::to_string(r.total) + ",\"left\":" + flag(r.left) + "}";
        gap = ",";
    }
    return json + "]}";
}

}  // namespace quill
