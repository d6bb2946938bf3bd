// Script.cpp — reading and writing input scripts.
#include "platform/scripted/Script.h"

#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <sstream>

#include "platform/Keys.h"

namespace quill {
namespace {

struct EventName {
    const char* name;
    EventType type;
};
constexpr EventName kEvents[] = {
    {"closed", EventType::Closed},         {"resized", EventType::Resized},
    {"lostfocus", EventType::LostFocus},   {"gainedfocus", EventType::GainedFocus},
    {"mousepress", EventType::MouseButtonPressed},
};

// Frames in one command: enough for days of play, small enough to stay an int count.
constexpr long kMaxFrames = 1'000'000'000;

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

std::optional<Script> parseScript(std::istream& in, const std::string& name, std::string& error) {
    Script script;
    std::string text;
    int lineNumber = 0;
    const auto fail = [&](const std::string& problem) {
        error = name + ":" + std::to_string(lineNumber) + ": " + problem;
        return std::nullopt;
    };
    while (std::getline(in, text)) {
        ++lineNumber;
        if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::string verb;
        if (!(words >> verb)) continue;
        std::vector<std::string> args;
        for (std::string word; words >> word;) args.push_back(word);

        ScriptCommand command;
        command.line = lineNumber;
        if (verb == "press" || verb == "release") {
            command.kind = verb == "press" ? ScriptCommand::Kind::Press : ScriptCommand::Kind::Release;
            if (args.empty()) return fail("'" + verb + "' needs at least one key");
            for (const std::string& k : args) {
                const auto code = keyFromName(k);
                if (!code) return fail("unknown key '" + k + "'");
                command.keys.push_back(*code);
            }
        } else if (verb == "event") {
            command.kind = ScriptCommand::Kind::Event;
            if (args.size() != 1) return fail("'event' takes one event name");
            const auto type = eventFromName(args[0]);
            if (!type)
                return fail("unknown event '" + args[0] +
                            "' (closed, resized, lostfocus, gainedfocus, mousepress)");
            command.event = *type;
        } else if (verb == "frames") {
            command.kind = ScriptCommand::Kind::Frames;
            if (args.size() != 1) return fail("'frames' takes one number");
            const char* begin = args[0].c_str();
            char* end = nullptr;
            errno = 0;
            const long long n = std::strtoll(begin, &end, 10);
            if (end == begin || *end != '\0' || errno == ERANGE || n < 0 || n > kMaxFrames ||
                !std::isdigit(static_cast<unsigned char>(args[0][0])))
                return fail("bad frame count '" + args[0] + "' (a whole number from 0 to " +
                            std::to_string(kMaxFrames) + ")");
            command.frames = static_cast<long>(n);
        } else {
            return fail("unknown command '" + verb + "' (press, release, event, frames)");
        }
        script.commands.push_back(std::move(command));
    }
    if (in.bad()) return fail("read error");
    return script;
}

std::optional<Script> loadScript(const std::string& path, std::string& error) {
    if (path == "-") return parseScript(std::cin, "-", error);
    if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
        error = path + ": cannot read the script (it is a folder)";
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(path);
    if (!in.is_open()) {
        const int reason = errno;
        error = path + ": cannot open the script" +
                (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : std::string());
        return std::nullopt;
    }
    return parseScript(in, path, error);
}

std::string formatScript(const Script& script) {
    std::ostringstream out;
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
        case ScriptCommand::Kind::Press:
        case ScriptCommand::Kind::Release:
            out << (c.kind == ScriptCommand::Kind::Press ? "press" : "release");
            for (int k : c.keys) out << ' ' << keyName(k);
            break;
        case ScriptCommand::Kind::Event: out << "event " << eventName(c.event); break;
        case ScriptCommand::Kind::Frames: out << "frames " << c.frames; break;
        }
        out << '\n';
    }
    return out.str();
}

}  // namespace quill
