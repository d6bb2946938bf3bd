// Script.cpp — reading and writing input scripts.
#include "sim/Script.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "game/Keys.h"
#include "game/Rules.h"
#include "world/FileText.h"

namespace quill {
namespace {

struct EventName {
    const char* name;
    EventType type;
};
constexpr EventName kEvents[] = {
    {"closed", EventType::Closed},         {"resized", EventType::Resized},
    {"lostfocus", EventType::LostFocus},   {"gainedfocus", EventType::GainedFocus},
    {"mousepress", EventType::MouseButtonPressed}, {"keypress", EventType::KeyPressed},
    {"keyrelease", EventType::KeyReleased},  {"other", EventType::Other},
};

// Seconds on the start-up clock: a million is eleven days.
constexpr double kMaxClockSeconds = 1e6;

bool isSha256(const std::string& s) {
    if (s == "none") return true;
    if (s.size() != 64) return false;
    for (const char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f')) return false;
    return true;
}

// Seconds as a recording writes them: every digit a double needs to read back the same.
std::string secondsText(double seconds) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", seconds);
    return buffer;
}

// Seconds on the clock: a decimal number from 0 to kMaxClockSeconds, nothing around it.
std::optional<double> secondsFromText(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE || !(v >= 0 && v <= kMaxClockSeconds))
        return std::nullopt;
    return v;
}

// A key of a key event: a name, or "Unknown" for a key the window has no name for.
std::optional<int> eventKeyFromName(const std::string& name) {
    if (name == "Unknown") return -1;
    return keyFromName(name);
}

}  // namespace

std::optional<EventType> eventFromName(const std::string& name) {
    for (const EventName& e : kEvents)
        if (name == e.name) return e.type;
    return std::nullopt;
}

const char* eventName(EventType type) {
    switch (type) {
    case EventType::None: return nullptr;
    case EventType::Closed: return "closed";
    case EventType::Resized: return "resized";
    case EventType::LostFocus: return "lostfocus";
    case EventType::GainedFocus: return "gainedfocus";
    case EventType::KeyPressed: return "keypress";
    case EventType::KeyReleased: return "keyrelease";
    case EventType::MouseButtonPressed: return "mousepress";
    case EventType::Other: return "other";
    }
    return nullptr;
}

namespace {

// The first line of a recording, or the problem with it.
std::optional<std::string> readHeader(const std::vector<std::string>& args, RecordingHeader& header) {
    const auto usage = [] {
        return std::string("a recording starts 'recording VERSION levels-sha256 HEX startup-seconds S "
                           "[start-level N] [speed P]'");
    };
    if (args.size() < 5 || args.size() % 2 == 0 || args[1] != "levels-sha256" || args[3] != "startup-seconds")
        return usage();
    if (args[0] != std::to_string(kRecordingVersion))
        return "recording format version '" + args[0] + "' is not one this game reads (" +
               std::to_string(kRecordingVersion) + ")";
    if (!isSha256(args[2])) return "bad level file SHA-256 '" + args[2] + "' (64 hex digits, or none)";
    const auto seconds = secondsFromText(args[4]);
    if (!seconds) return "bad start-up seconds '" + args[4] + "'";
    int startLevel = 1, speed = kFullSpeed;
    // The optional fields, each at most once and in this order.
    std::size_t at = 5;
    if (at < args.size() && args[at] == "start-level") {
        const std::string& n = args[at + 1];
        if (n.size() != 1 || n[0] < '1' || n[0] > '0' + kLastLevel)
            return "bad start level '" + n + "' (1 to " + std::to_string(kLastLevel) + ")";
        startLevel = n[0] - '0';
        at += 2;
    }
    if (at < args.size() && args[at] == "speed") {
        const std::string& p = args[at + 1];
        const bool digits = p.size() == 2 && std::isdigit(static_cast<unsigned char>(p[0])) &&
                            std::isdigit(static_cast<unsigned char>(p[1]));
        speed = digits ? std::stoi(p) : 0;
        if (!isGameSpeed(speed) || speed == kFullSpeed)
            return "bad speed '" + p + "' (50, 60, 70, 80 or 90: a recording at full speed names none)";
        at += 2;
    }
    if (at != args.size()) return usage();
    header = RecordingHeader{args[2], *seconds, startLevel, speed};
    return std::nullopt;
}

std::optional<std::string> readKeys(const std::string& verb, const std::vector<std::string>& args,
                                    ScriptCommand& command) {
    // A recording's "held" line may name no key at all: nothing was held.
    command.kind = verb == "press"     ? ScriptCommand::Kind::Press
                   : verb == "release" ? ScriptCommand::Kind::Release
                                       : ScriptCommand::Kind::Held;
    if (args.empty() && verb != "held") return "'" + verb + "' needs at least one key";
    for (const std::string& k : args) {
        const auto code = keyFromName(k);
        if (!code) return "unknown key '" + k + "'";
        command.keys.push_back(*code);
    }
    return std::nullopt;
}

std::optional<std::string> readEvent(const std::vector<std::string>& args, ScriptCommand& command) {
    command.kind = ScriptCommand::Kind::Event;
    if (args.empty()) return std::string("'event' takes one event name");
    const auto type = eventFromName(args[0]);
    if (!type)
        return "unknown event '" + args[0] +
               "' (closed, resized, lostfocus, gainedfocus, mousepress, keypress KEY, keyrelease KEY, other)";
    command.event = *type;
    const bool keyEvent = *type == EventType::KeyPressed || *type == EventType::KeyReleased;
    if (keyEvent && args.size() != 2) return "'event " + args[0] + "' takes one key";
    if (!keyEvent && args.size() != 1) return "'event " + args[0] + "' takes nothing more";
    if (keyEvent) {
        const auto code = eventKeyFromName(args[1]);
        if (!code) return "unknown key '" + args[1] + "'";
        command.keys.push_back(*code);
    }
    return std::nullopt;
}

std::optional<std::string> readClock(const std::vector<std::string>& args, ScriptCommand& command) {
    command.kind = ScriptCommand::Kind::Clock;
    if (args.size() != 1) return std::string("'clock' takes one number of seconds");
    const auto seconds = secondsFromText(args[0]);
    if (!seconds) return "bad clock '" + args[0] + "' (seconds from 0 to " + secondsText(kMaxClockSeconds) + ")";
    command.seconds = *seconds;
    return std::nullopt;
}

std::optional<std::string> readFrames(const std::vector<std::string>& args, ScriptCommand& command) {
    command.kind = ScriptCommand::Kind::Frames;
    if (args.size() != 1) return std::string("'frames' takes one number");
    const char* begin = args[0].c_str();
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || n < 0 || n > kMaxScriptFrames ||
        !std::isdigit(static_cast<unsigned char>(args[0][0])))
        return "bad frame count '" + args[0] + "' (a whole number from 0 to " + std::to_string(kMaxScriptFrames) +
               ", an hour of play)";
    command.frames = static_cast<long>(n);
    return std::nullopt;
}

// One command by its verb, or the problem with it.
std::optional<std::string> readCommand(const std::string& verb, const std::vector<std::string>& args,
                                       ScriptCommand& command) {
    if (verb == "press" || verb == "release" || verb == "held") return readKeys(verb, args, command);
    if (verb == "event") return readEvent(args, command);
    if (verb == "clock") return readClock(args, command);
    if (verb == "frames") return readFrames(args, command);
    return "unknown command '" + verb + "' (press, release, event, frames, held, clock)";
}

}  // namespace

namespace {

// The whitespace of the C locale, which is what a stream's >> skips.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The words of a line, in order.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const std::size_t begin = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        if (i > begin) words.push_back(line.substr(begin, i - begin));
    }
    return words;
}

}  // namespace

std::optional<Script> parseScriptText(std::string_view text, const std::string& name, std::string& error) {
    Script script;
    int lineNumber = 0;
    const auto fail = [&](const std::string& problem) {
        error = name + ":" + std::to_string(lineNumber) + ": " + problem;
        return std::nullopt;
    };
    if (text.size() > kMaxScriptBytes) {
        lineNumber = 1;
        return fail("the script holds more than " + sizeText(kMaxScriptBytes) + ", the most a script may");
    }
    bool firstCommand = true;
    long frames = 0;  // in the commands so far
    // Room for every line's command at once (within the cap): no copies as it grows.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    script.commands.reserve(std::min(lines, kMaxScriptCommands));
    std::size_t at = 0;
    while (at < text.size()) {
        ++lineNumber;
        const std::size_t end = text.find('\n', at);
        const bool lineEnded = end != std::string_view::npos;
        std::string_view line = text.substr(at, (lineEnded ? end : text.size()) - at);
        at = lineEnded ? end + 1 : text.size();
        if (line.size() > kMaxScriptLineBytes)
            return fail("the line is longer than " + std::to_string(kMaxScriptLineBytes) +
                        " characters, more than any script's");
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) continue;
        const std::string verb(words.front());
        // The recorder writes whole lines: a command without its end of line was cut short.
        if (!lineEnded && (script.recording || verb == "recording"))
            return fail("the recording is cut short (its last line has no end)");
        const std::vector<std::string> args(words.begin() + 1, words.end());
        const bool first = firstCommand;
        firstCommand = false;
        if (verb == "recording") {
            if (!first) return fail("'recording' belongs on the first line of a recording");
            RecordingHeader header;
            if (const auto problem = readHeader(args, header)) return fail(*problem);
            script.recording = header;
            continue;
        }
        ScriptCommand command;
        command.line = lineNumber;
        if (const auto problem = readCommand(verb, args, command)) return fail(*problem);
        frames += command.frames;
        if (frames > kMaxScriptFrames)
            return fail("the script runs past an hour of play (" + std::to_string(kMaxScriptFrames) +
                        " frames), the most a script may hold");
        if (script.commands.size() == kMaxScriptCommands)
            return fail("the script holds more than " + std::to_string(kMaxScriptCommands) +
                        " commands (four for each frame of an hour), the most a script may");
        script.commands.push_back(std::move(command));
    }
    return script;
}

std::optional<Script> parseScript(std::istream& in, const std::string& name, std::string& error) {
    std::string problem;
    const std::optional<std::string> text = readStreamText(in, kMaxScriptBytes, problem);
    if (!text) {
        error = name + ": cannot read the script (" + problem + ")";
        return std::nullopt;
    }
    return parseScriptText(*text, name, error);
}

std::optional<Script> loadScript(const std::string& path, std::string& error) {
    if (path == "-") return parseScript(std::cin, "-", error);
    std::string problem;
    const std::optional<std::string> text = readFileText(path, kMaxScriptBytes, problem);
    if (!text) {
        error = path + ": cannot read the script (" + problem + ")";
        return std::nullopt;
    }
    return parseScriptText(*text, path, error);
}

std::string recordingHeaderLine(const RecordingHeader& header) {
    return "recording " + std::to_string(kRecordingVersion) + " levels-sha256 " + header.levelsSha256 +
           " startup-seconds " + secondsText(header.startupSeconds) +
           (header.startLevel != 1 ? " start-level " + std::to_string(header.startLevel) : "") +
           (header.speed != kFullSpeed ? " speed " + std::to_string(header.speed) : "");
}

std::string formatCommand(const ScriptCommand& c) {
    std::string out;
    switch (c.kind) {
    case ScriptCommand::Kind::Press: out = "press"; break;
    case ScriptCommand::Kind::Release: out = "release"; break;
    case ScriptCommand::Kind::Held: out = "held"; break;
    case ScriptCommand::Kind::Event: out = std::string("event ") + eventName(c.event); break;
    case ScriptCommand::Kind::Frames: return "frames " + std::to_string(c.frames);
    case ScriptCommand::Kind::Clock: return "clock " + secondsText(c.seconds);
    }
    for (int k : c.keys) out += ' ' + keyName(k);
    return out;
}

std::string formatScript(const Script& script) {
    std::string out;
    if (script.recording) out += recordingHeaderLine(*script.recording) + '\n';
    for (const ScriptCommand& c : script.commands) out += formatCommand(c) + '\n';
    return out;
}

}  // namespace quill
