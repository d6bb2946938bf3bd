// RunLink.cpp — packing a run into a link, and back.
#include "record/RunLink.h"

#include <algorithm>
#include <cstring>

#include "links/LevelLink.h"
#include "links/Packing.h"
#include "world/FileText.h"

namespace quill {
namespace {

using namespace packing;

constexpr unsigned kNoKey = 127;  // a key event of a key the window has no name for

// Everything a run is told with.
struct Models {
    Probability levelsCarried = kHalf;
    Probability noSum = kHalf;
    BitTree<3> startLevel;
    BitTree<3> speed;  // format 2: (speed - 50) / 10
    CountModel commandCount;
    BitTree<3> kind;
    CountModel frames;
    BitTree<4> keyCount[3];  // press, release, held
    BitTree<7> key[4];       // press, release, held, a key event's
    BitTree<4> event;
    CountModel splitCount;
    BitTree<3> room;
    CountModel splitFrame;
};

std::uint64_t bitsOf(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}
double doubleOf(std::uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

int hexValue(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }
constexpr char kHex[] = "0123456789abcdef";

// A checksum of what the link says (FNV-1a over the recording's text, the splits and
// the end), so that a changed text is refused rather than read as another run.
std::uint32_t checksum(const Run& run) {
    std::uint32_t h = 2166136261u;
    const auto add = [&h](std::string_view s) {
        for (const char c : s) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        h ^= '\n';
        h *= 16777619u;
    };
    add(formatScript(recordingOf(run)));
    for (const Split& s : run.splits)
        add(std::to_string(s.room) + " " + std::to_string(s.frame) + " " + std::to_string(s.hash));
    add(std::to_string(run.end.frame) + " " + std::to_string(run.end.hash));
    if (run.levels) add(tidyLevelText(*run.levels));
    return h;
}

int keysIndex(ScriptCommand::Kind kind) {
    return kind == ScriptCommand::Kind::Press ? 0 : kind == ScriptCommand::Kind::Release ? 1 : 2;
}

}  // namespace

Script recordingOf(const Run& run) {
    Script script;
    script.recording = run.header;
    script.commands = run.commands;
    return script;
}

std::string runLink(const Run& run) {
    Encoder e;
    Models m;
    e.bit(m.levelsCarried, run.levels ? 1 : 0);
    const bool noSum = run.header.levelsSha256.size() != 64;
    e.bit(m.noSum, noSum ? 1 : 0);
    if (!noSum)
        for (int i = 0; i < 64; i += 8) {
            std::uint32_t word = 0;
            for (int k = 0; k < 8; ++k) word = word << 4 | static_cast<std::uint32_t>(hexValue(run.header.levelsSha256[static_cast<std::size_t>(i + k)]));
            e.direct(word, 32);
        }
    put64(e, bitsOf(run.header.startupSeconds));
    m.startLevel.put(e, static_cast<unsigned>(run.header.startLevel));
    const bool assisted = run.header.speed != kFullSpeed;
    if (assisted) m.speed.put(e, static_cast<unsigned>((run.header.speed - kSlowestSpeed) / kSpeedStep));
    if (run.levels) packLevelNumbers(e, *run.levels);
    m.commandCount.put(e, run.commands.size());
    for (const ScriptCommand& c : run.commands) {
        m.kind.put(e, static_cast<unsigned>(c.kind));
        switch (c.kind) {
        case ScriptCommand::Kind::Frames: m.frames.put(e, static_cast<std::uint64_t>(c.frames)); break;
        case ScriptCommand::Kind::Press:
        case ScriptCommand::Kind::Release:
        case ScriptCommand::Kind::Held: {
            const int k = keysIndex(c.kind);
            m.keyCount[k].put(e, static_cast<unsigned>(std::min<std::size_t>(c.keys.size(), 15)));
            if (c.keys.size() >= 15) m.frames.put(e, c.keys.size() - 15);
            for (const int key : c.keys) m.key[k].put(e, static_cast<unsigned>(key));
            break;
        }
        case ScriptCommand::Kind::Event:
            m.event.put(e, static_cast<unsigned>(c.event));
            if (c.event == EventType::KeyPressed || c.event == EventType::KeyReleased)
                m.key[3].put(e, c.keys.empty() || c.keys.front() < 0 ? kNoKey : static_cast<unsigned>(c.keys.front()));
            break;
        case ScriptCommand::Kind::Clock: put64(e, bitsOf(c.seconds)); break;
        }
    }
    m.splitCount.put(e, run.splits.size());
    for (const Split& s : run.splits) {
        m.room.put(e, static_cast<unsigned>(s.room));
        m.splitFrame.put(e, static_cast<std::uint64_t>(s.frame));
        put64(e, s.hash);
    }
    m.splitFrame.put(e, static_cast<std::uint64_t>(run.end.frame));
    put64(e, run.end.hash);
    e.direct(checksum(run), 32);
    return std::string(1, assisted ? kAssistedRunLinkVersion : kRunLinkVersion) + toBase64(framed(e.finish()));
}

std::optional<Run> readRunLink(std::string_view text, std::string& problem) {
    const auto fail = [&](const std::string& why) {
        problem = why;
        return std::nullopt;
    };
    const auto changed = [&] { return fail("the run link has been changed or broken (it does not add up)"); };
    if (text.empty()) return fail("the text is empty");
    if (text.size() > kMaxRunLinkChars)
        return fail("the text is longer than any run link (more than " + sizeText(kMaxRunLinkChars) + ")");
    const bool assisted = text[0] == kAssistedRunLinkVersion;
    if (text[0] != kRunLinkVersion && !assisted) {
        if (text[0] > kAssistedRunLinkVersion && text[0] <= '9')
            return fail(std::string("the run link was made by a later version of the game (link format ") +
                        text[0] + ")");
        return fail("the text is not a run link (a link starts with its format, 1)");
    }
    std::vector<std::uint8_t> packed;
    switch (unframe(text.substr(1), packed)) {
    case Unframed::BadCharacter:
        return fail("the run link holds a character that no link has (only A-Z, a-z, 0-9, - and _)");
    case Unframed::CutShort: return fail("the run link is cut short");
    case Unframed::Changed: return changed();
    case Unframed::Whole: break;
    }
    Decoder d(packed);
    Models m;
    Run run;
    const bool carried = d.bit(m.levelsCarried) != 0;
    if (d.bit(m.noSum)) {
        run.header.levelsSha256 = "none";
    } else {
        for (int i = 0; i < 8; ++i) {
            const std::uint32_t word = d.direct(32);
            for (int k = 7; k >= 0; --k) run.header.levelsSha256 += kHex[(word >> (4 * k)) & 15u];
        }
    }
    run.header.startupSeconds = doubleOf(get64(d));
    run.header.startLevel = static_cast<int>(m.startLevel.get(d));
    if (assisted) {
        run.header.speed = kSlowestSpeed + kSpeedStep * static_cast<int>(m.speed.get(d));
        if (run.header.speed >= kFullSpeed) return changed();
    }
    if (run.header.startLevel < 1 || run.header.startLevel > kLastLevel || !(run.header.startupSeconds >= 0) ||
        run.header.startupSeconds > 1e6)
        return changed();
    if (carried) {
        run.levels = unpackLevelNumbers(d, problem);
        if (!run.levels) return changed();
    }
    // Each command takes some of the text; a count beyond what a text of this length can
    // hold (or a game longer than a day's play) was never written by a game.
    const std::uint64_t commands = m.commandCount.get(d);
    if (d.overran() || commands > 8 * packed.size() + 8) return changed();
    const auto tooLong = [&] {
        return fail("the run is longer than an hour of play (more than " + std::to_string(kMaxScriptFrames) +
                    " frames), the most a run may hold");
    };
    if (commands > kMaxScriptCommands) return tooLong();
    long frames = 0;  // in the commands so far
    for (std::uint64_t i = 0; i < commands; ++i) {
        ScriptCommand c;
        const unsigned kind = m.kind.get(d);
        if (kind > static_cast<unsigned>(ScriptCommand::Kind::Clock)) return changed();
        c.kind = static_cast<ScriptCommand::Kind>(kind);
        switch (c.kind) {
        case ScriptCommand::Kind::Frames: {
            const std::uint64_t n = m.frames.get(d);
            if (d.overran()) return changed();
            if (n > static_cast<std::uint64_t>(kMaxScriptFrames - frames)) return tooLong();
            c.frames = static_cast<long>(n);
            frames += c.frames;
            break;
        }
        case ScriptCommand::Kind::Press:
        case ScriptCommand::Kind::Release:
        case ScriptCommand::Kind::Held: {
            const int k = keysIndex(c.kind);
            std::uint64_t count = m.keyCount[k].get(d);
            if (count >= 15) count += m.frames.get(d);
            if (count > key::Count) return changed();
            for (std::uint64_t j = 0; j < count; ++j) {
                const unsigned key = m.key[k].get(d);
                if (key >= key::Count) return changed();
                c.keys.push_back(static_cast<int>(key));
            }
            break;
        }
        case ScriptCommand::Kind::Event: {
            const unsigned type = m.event.get(d);
            if (type == 0 || type > static_cast<unsigned>(EventType::Other)) return changed();
            c.event = static_cast<EventType>(type);
            if (c.event == EventType::KeyPressed || c.event == EventType::KeyReleased) {
                const unsigned key = m.key[3].get(d);
                if (key >= key::Count && key != kNoKey) return changed();
                c.keys.push_back(key == kNoKey ? -1 : static_cast<int>(key));
            }
            break;
        }
        case ScriptCommand::Kind::Clock:
            c.seconds = doubleOf(get64(d));
            if (!(c.seconds >= 0) || c.seconds > 1e6) return changed();
            break;
        }
        if (d.overran()) return changed();
        c.line = static_cast<int>(i + 2);
        run.commands.push_back(std::move(c));
    }
    const std::uint64_t splits = m.splitCount.get(d);
    if (d.overran() || splits > kEndingSplit) return changed();
    for (std::uint64_t i = 0; i < splits; ++i) {
        Split s;
        s.room = static_cast<int>(m.room.get(d));
        s.frame = static_cast<long>(std::min<std::uint64_t>(m.splitFrame.get(d), 1ull << 40));
        s.hash = get64(d);
        if (s.room < 1 || s.room > kEndingSplit) return changed();
        run.splits.push_back(s);
    }
    run.end.frame = static_cast<long>(std::min<std::uint64_t>(m.splitFrame.get(d), 1ull << 40));
    run.end.hash = get64(d);
    const std::uint32_t sum = d.direct(32);
    if (d.overran() || d.leftover() || sum != checksum(run)) return changed();
    // The coder's last characters have slack: another text may decode to this same run.
    // Only the one runLink makes is its link.
    if (runLink(run) != text) return changed();
    return run;
}

}  // namespace quill
