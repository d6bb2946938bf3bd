// fuzz_script — libFuzzer target for the simulator's input-script reader (parseScript).
//
// Whatever the bytes, the reader must return: either a script whose every command is
// well formed (known keys, a known window event with its key for a key event, a frame
// count from 0 to an hour's frames, and no more than an hour in all, a clock from 0 to
// 10^6 s, a recording's header only before its first command) and that reads back the
// same after being written out with formatScript, or one error line "NAME:LINE: problem"
// naming a line that holds a command (or one longer than any script's line).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/Keys.h"
#include "sim/Script.h"

namespace {

constexpr const char* kName = "fuzz.script";

[[noreturn]] void broken(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "script reader: %s %s\n", what, detail.c_str());
    std::abort();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line that holds a command: something other than blanks before any '#'.
bool holdsCommand(std::string line) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    return static_cast<bool>(words >> word);
}

bool sameCommands(const quill::Script& a, const quill::Script& b) {
    if (a.commands.size() != b.commands.size()) return false;
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        const quill::ScriptCommand &p = a.commands[i], &q = b.commands[i];
        if (p.kind != q.kind || p.keys != q.keys || p.event != q.event || p.frames != q.frames ||
            p.seconds != q.seconds)
            return false;
    }
    if (a.recording.has_value() != b.recording.has_value()) return false;
    return !a.recording || (a.recording->levelsSha256 == b.recording->levelsSha256 &&
                            a.recording->startupSeconds == b.recording->startupSeconds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = linesOf(text);
    std::istringstream in(text);
    std::string error;
    const auto script = quill::parseScript(in, kName, error);

    if (!script) {
        // One line: "fuzz.script:LINE: problem", LINE a line with a command on it.
        if (error.find('\n') != std::string::npos || error.find('\r') != std::string::npos)
            broken("error spans lines:", error);
        const std::string prefix = std::string(kName) + ":";
        if (error.compare(0, prefix.size(), prefix) != 0) broken("error does not name the file:", error);
        char* end = nullptr;
        const long line = std::strtol(error.c_str() + prefix.size(), &end, 10);
        if (end == error.c_str() + prefix.size() || std::string(end).compare(0, 2, ": ") != 0 ||
            std::string(end).size() <= 2)
            broken("error is not NAME:LINE: problem:", error);
        if (line < 1 || line > static_cast<long>(lines.size()))
            broken("error names a line outside the script:", error);
        const std::string& named = lines[static_cast<std::size_t>(line - 1)];
        if (!holdsCommand(named) && named.size() <= quill::kMaxScriptLineBytes)
            broken("error names a line without a command:", error);
        return 0;
    }

    int lastLine = 0;
    long frames = 0;
    for (const quill::ScriptCommand& c : script->commands) {
        if (c.line <= lastLine || c.line > static_cast<int>(lines.size()))
            broken("command line numbers out of order or range");
        lastLine = c.line;
        if (!holdsCommand(lines[static_cast<std::size_t>(c.line - 1)]))
            broken("a command from a line without one");
        switch (c.kind) {
        case quill::ScriptCommand::Kind::Press:
        case quill::ScriptCommand::Kind::Release:
            if (c.keys.empty()) broken("a press or release without keys");
            [[fallthrough]];
        case quill::ScriptCommand::Kind::Held:
            for (int k : c.keys)
                if (k < 0 || k >= quill::key::Count) broken("a key code out of range");
            break;
        case quill::ScriptCommand::Kind::Event: {
            if (!quill::eventName(c.event)) broken("an event a script cannot name");
            const bool keyEvent = c.event == quill::EventType::KeyPressed ||
                                  c.event == quill::EventType::KeyReleased;
            if (c.keys.size() != (keyEvent ? 1u : 0u)) broken("an event with the wrong keys");
            if (keyEvent && (c.keys[0] < -1 || c.keys[0] >= quill::key::Count))
                broken("a key event's key out of range");
            break;
        }
        case quill::ScriptCommand::Kind::Clock:
            if (!(c.seconds >= 0 && c.seconds <= 1e6)) broken("a clock out of range");
            break;
        case quill::ScriptCommand::Kind::Frames:
            if (c.frames < 0 || c.frames > quill::kMaxScriptFrames) broken("a frame count out of range");
            frames += c.frames;
            if (frames > quill::kMaxScriptFrames) broken("more than an hour of frames in all");
            break;
        }
    }

    // Written out and read back, the script is the same.
    std::istringstream again(quill::formatScript(*script));
    std::string againError;
    const auto reread = quill::parseScript(again, kName, againError);
    if (!reread) broken("formatScript wrote a script that does not read back:", againError);
    if (!sameCommands(*script, *reread)) broken("formatScript changed the script");
    return 0;
}
