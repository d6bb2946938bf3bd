// RunReplay.cpp — see RunReplay.h.
#include "server/RunReplay.h"

#include "platform/scripted/RunCheck.h"
#include "record/Recorder.h"
#include "record/RunLink.h"
#include "toolkit/GameSpeed.h"
#include "toolkit/RunTimer.h"

namespace quill::server {
namespace {

// The verifier's first line, as one sentence.
std::string sentence(const std::string& text) {
    // Without a line break `find` gives npos and the whole text is kept; an empty text stays
    // empty, which both checks below rely on before touching `back()` or `line[0]`.
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() != '.') line += '.';
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
    return line;
}

}  // namespace

// A chain of gates, each returning early with its outcome and words: the link must parse, the
// levels must match, the replay must verify. Frames, splits and link are filled only past the last
// gate.
RunReplay replayRun(std::string_view text, const LevelNumbers& levels, const std::string& shippedSha256) {
    RunReplay r;
    std::string problem;
    // The reader refuses a run of more than an hour of frames before anything is played.
    const std::optional<Run> run = readRunLink(text, problem);
    if (!run) {
        r.words = sentence(problem);
        return r;
    }
    const std::string sha = levelsSha256(levels);
    // The hash the header states and the hash of any levels carried inside the run must both
    // match, so a header cannot name one set while the run carries another.
    if (run->header.levelsSha256 != sha || (run->levels && levelsSha256(*run->levels) != sha)) {
        r.outcome = RunReplay::Outcome::OtherLevels;
        r.words = "The run was played on other levels (SHA-256 " + run->header.levelsSha256 + ") than these (SHA-256 " +
                  sha + ").";
        return r;
    }
    const RunVerdict verdict = verifyRun(*run, levels, shippedSha256);
    r.words = sentence(verdict.text);
    if (verdict.kind != RunVerdict::Kind::Verified) {
        r.outcome = verdict.kind == RunVerdict::Kind::OtherLevels ? RunReplay::Outcome::OtherLevels
                                                                  : RunReplay::Outcome::NotVerified;
        return r;
    }
    r.outcome = RunReplay::Outcome::Verified;
    // A run played below full speed is kept apart from the others: its speed names its board.
    if (verdict.speed != kFullSpeed) r.assist = std::to_string(verdict.speed) + " % speed";
    r.frames = verdict.frames;
    r.link = runLink(*run);
    const std::vector<Split>& splits = verdict.splits;
    const bool whole = verdict.firstRoom == 1 && verdict.finished;
    r.wholeGame = whole;
    // Times count from the first split, which gives no entry itself: splits at frames 100, 400 and
    // 900 become 300 and 800. Starting at 1 also keeps `front()` from being called on an empty
    // list.
    for (std::size_t i = 1; i < splits.size(); ++i) r.splits.push_back(splits[i].frame - splits.front().frame);
    if (!whole) {
        // A first room of 0 falls back to the header's start level. The outcome stays Verified
        // here; only the words change.
        const int first = verdict.firstRoom == 0 ? run->header.startLevel : verdict.firstRoom;
        const bool ends = verdict.finished;
        r.words = "Verified, but it does not play the whole game: it " +
                  (first == 1 ? std::string("starts on level 1") : "starts on level " + std::to_string(first)) +
                  (ends ? " and reaches the ending" : " and does not reach the ending") +
                  "; a ranked run plays from level 1 through the ending.";
    }
    return r;
}

}  // namespace quill::server
