// fuzz_run_check — libFuzzer target for runs checked by playing them again: run links
// decoded, verified and raced as ghosts, on hostile levels that the links carry.
//
// Two kinds of input, by the first byte:
//   '1' ...            a run link's text: decoded; one that reads is verified (on the levels
//                      it carries, or else on none) and raced as a ghost. It must be the
//                      very link of the run it holds.
//   anything else      LEVELS \0 SCRIPT: any level file's text and any script. The script,
//                      made a recording from the title on those levels, is played into a
//                      run that carries them (runOf); its link must read back as that
//                      run, verify ("Verified", saying where it starts and ends as its
//                      splits do), and race as a ghost that stands where Vodiv stands in
//                      every frame it is drawn. One character of the link changed must be
//                      refused or read as another run whose link it is.
// Whatever the bytes: no crash, no hang, no huge allocation. Plays are kept short (a few
// seconds of frames) so that each input takes milliseconds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "links/LevelLink.h"
#include "platform/scripted/RunCheck.h"
#include "platform/scripted/Simulation.h"
#include "record/Ghost.h"
#include "record/Recorder.h"
#include "record/RunLink.h"

namespace {

constexpr long kMaxFuzzFrames = 1200;  // ten seconds of play an input, at most

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "run check: %s\n", what.c_str());
    std::abort();
}

long framesOf(const quill::Script& script) {
    long frames = 0;
    for (const quill::ScriptCommand& c : script.commands)
        if (c.kind == quill::ScriptCommand::Kind::Frames) frames += c.frames;
    return frames;
}

bool sameRun(const quill::Run& a, const quill::Run& b) {
    return quill::formatScript(quill::recordingOf(a)) == quill::formatScript(quill::recordingOf(b)) &&
           a.splits == b.splits && a.end == b.end && a.levels.has_value() == b.levels.has_value() &&
           (!a.levels || *a.levels == *b.levels);
}

// A verified verdict says what its splits say.
void checkVerdict(const quill::RunVerdict& v) {
    if (v.text.empty()) broken("a verdict without words");
    if (v.kind != quill::RunVerdict::Kind::Verified) return;
    const bool finished = !v.splits.empty() && v.splits.back().room == quill::kEndingSplit;
    if (v.finished != finished) broken("a verdict that says finished, and splits that do not (or the other way)");
    if (v.firstRoom != (v.splits.empty() ? 0 : v.splits.front().room)) broken("a verdict's first room is not its first split's");
    const bool whole = v.firstRoom == 1 && v.finished;
    if ((v.text.find("the whole game") != std::string::npos) != whole) broken("'the whole game' said wrongly: " + v.text);
    if (quill::verdictJson(v).find("\"verified\":true") == std::string::npos) broken("the JSON verdict says otherwise");
}

// The run raced as a ghost beside a replay of the same run: wherever the ghost is drawn,
// it is drawn where Vodiv is.
void raceAsGhost(const quill::Run& run, const quill::LevelNumbers& levels) {
    const quill::Script recording = quill::recordingOf(run);
    quill::Ghost ghost = quill::Ghost::ofRecording(recording, levels);
    quill::SimOptions options;
    options.levels = levels;
    options.screens = true;
    options.startupSeconds = run.header.startupSeconds;
    options.startLevel = run.header.startLevel;
    quill::Simulation sim(options);
    sim.run(recording, [&](const quill::Simulation& s) {
        ghost.follow(s.state());
        const auto g = ghost.sprite();
        if (!g) return;
        const quill::Player& vodiv = s.state().player;
        const quill::DrawSprite at = quill::drawnAt(vodiv.sprite, vodiv.x, vodiv.y);
        if (g->x != at.x || g->y != at.y) broken("the ghost of the same run stands elsewhere");
    });
}

void checkLink(std::string_view text) {
    std::string problem;
    const std::optional<quill::Run> run = quill::readRunLink(text, problem);
    if (!run) {
        if (problem.empty()) broken("a text refused without a reason");
        return;
    }
    if (quill::runLink(*run) != text) broken("a text read that is not the link of what it holds");
    if (framesOf(quill::recordingOf(*run)) > kMaxFuzzFrames) return;
    const quill::LevelNumbers none;
    checkVerdict(quill::verifyRun(*run, none, "none"));
    if (run->levels) raceAsGhost(*run, *run->levels);
}

void checkPlayed(std::string_view levelText, std::string_view scriptText, std::uint8_t change) {
    std::string error;
    std::optional<quill::Script> script = quill::parseScriptText(scriptText, "fuzz", error);
    if (!script || framesOf(*script) > kMaxFuzzFrames) return;
    const quill::LevelNumbers levels = quill::levelNumbers(levelText);
    const int startLevel = script->recording ? script->recording->startLevel : 1;
    script->recording = quill::RecordingHeader{quill::levelsSha256(levels), 0, startLevel};
    const quill::Run made = quill::runOf(*script, levels, true);
    const std::string link = quill::runLink(made);
    std::string problem;
    const std::optional<quill::Run> read = quill::readRunLink(link, problem);
    if (!read) {
        // Only what a link may not hold: more numbers than a link carries, or a longer text.
        if (levels.values.size() <= quill::kMaxLinkNumbers && link.size() <= quill::kMaxRunLinkChars)
            broken("a link made here does not read back: " + problem);
        return;
    }
    if (!sameRun(*read, made)) broken("a link reads back to another run");
    const quill::RunVerdict v = quill::verifyRun(*read, quill::LevelNumbers{}, "none");
    if (v.kind != quill::RunVerdict::Kind::Verified) broken("a run played here does not verify: " + v.text);
    checkVerdict(v);
    raceAsGhost(*read, levels);
    // One character changed: refused, or another run whose link it is.
    std::string changed = link;
    const std::size_t at = 1 + change % (changed.size() - 1);
    changed[at] = changed[at] == 'A' ? 'B' : 'A';
    const std::optional<quill::Run> other = quill::readRunLink(changed, problem);
    if (other && (sameRun(*other, made) || quill::runLink(*other) != changed))
        broken("a changed link reads as the same run, or as a run whose link it is not");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text[0] == quill::kRunLinkVersion) {
        checkLink(text);
        return 0;
    }
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return 0;
    const std::uint8_t change = size > 0 ? data[size - 1] : 0;
    checkPlayed(text.substr(0, nul), text.substr(nul + 1), change);
    return 0;
}
