// Trace.cpp — writing a trace line: one buffer per line, numbers by std::to_chars (no
// stream or printf per field).
#include "sim/Trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "game/StateFields.h"
#include "platform/scripted/Script.h"
#include "sim/Simulation.h"

namespace quill {
namespace {

const char* soundName(SoundId id) {
    switch (id) {
    case SoundId::Gush: return "gush";
    case SoundId::Click: return "click";
    case SoundId::Spring: return "spring";
    case SoundId::Ding: return "ding";
    case SoundId::Music: return "music";
    }
    return "?";
}

const char* statusName(SoundStatus s) {
    switch (s) {
    case SoundStatus::Playing: return "playing";
    case SoundStatus::Paused: return "paused";
    case SoundStatus::Stopped: return "stopped";
    }
    return "?";
}

class TraceWriter {
public:
    TraceWriter(std::string& out, const FrameOutput& output) : out_(out), output_(output) {}

    void begin(const char* name) {
        key(name);
        out_ += '{';
        first_ = true;
    }
    void end() {
        out_ += '}';
        first_ = false;
    }
    void beginList(const char* name) {
        key(name);
        out_ += '[';
        first_ = true;
    }
    void endList() {
        out_ += ']';
        first_ = false;
    }
    void field(const char* name, bool b) {
        key(name);
        out_ += b ? "true" : "false";
    }
    void field(const char* name, float f) {
        key(name);
        number(f);
    }
    void field(const char* name, int v) {
        key(name);
        integer(v);
    }
    void field(const char* name, unsigned v) {
        key(name);
        integer(v);
    }
    void field(const char* name, std::uint8_t v) {
        key(name);
        integer(int{v});
    }
    template <typename T>
    void hidden(const char*, const T&) {}
    void screen(const char* name, Screen shown, bool finished) {
        key(name);
        switch (shown) {
        case Screen::Title: out_ += "\"title\""; break;
        case Screen::Intro: out_ += "\"intro\""; break;
        case Screen::Play: out_ += finished ? "\"ending\"" : "\"play\""; break;
        }
    }
    void event(const char* name, const Event& e) {
        key(name);
        if (const char* n = eventName(e.type)) quoted(n);
        else out_ += "null";
    }
    void view(const char* name, const View& v) {
        key(name);
        out_ += '[';
        number(v.centerX);
        out_ += ',';
        number(v.centerY);
        out_ += ',';
        number(v.halfWidth);
        out_ += ',';
        number(v.halfHeight);
        out_ += ']';
    }
    void sprite(const Sprite& s, bool angle) {
        if (angle) field("angle", s.angle);
        key("cell");
        out_ += '[';
        integer(s.cell.left);
        out_ += ',';
        integer(s.cell.top);
        out_ += ']';
    }
    void line(const char* name, Line l) {
        key(name);
        quoted(lineText(l));
    }
    void color(const char* name, Color c) {
        key(name);
        out_ += '[';
        integer(c.r);
        out_ += ',';
        integer(c.g);
        out_ += ',';
        integer(c.b);
        out_ += ',';
        integer(c.a);
        out_ += ']';
    }
    void frameOutput() {
        key("sounds");
        out_ += '[';
        bool firstSound = true;
        for (const SoundId id : output_.soundsStarted) {
            if (id == SoundId::Music) continue;  // the music has its own field
            if (!firstSound) out_ += ',';
            quoted(soundName(id));
            firstSound = false;
        }
        out_ += ']';
        key("music");
        quoted(statusName(output_.music));
    }
    void tiles(const char* name, const TileMap& m) {
        int solid = 0;
        for (const Tile& t : m.tiles) solid += t.solid ? 1 : 0;
        key(name);
        integer(solid);
    }

    // Before a value: the comma, and the key unless inside a list.
    void key(const char* name) {
        if (!first_) out_ += ',';
        first_ = false;
        if (!name) return;
        out_ += '"';
        out_ += name;
        out_ += "\":";
    }
    template <typename T>
    void integer(T v) {
        char buffer[24];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
        out_.append(buffer, r.ptr);
    }
    // A float that reads back to the same float: the digits of %.9g.
    void number(float f) {
        if (!std::isfinite(f)) {
            out_ += "null";
            return;
        }
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(f),
                                     std::chars_format::general, 9);
        out_.append(buffer, r.ptr);
    }
    void quoted(std::string_view s) {
        out_ += '"';
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += ch;
            } else if (c == '\n') {
                out_ += "\\n";
            } else if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out_ += buffer;
            } else {
                out_ += ch;
            }
        }
        out_ += '"';
    }

private:
    std::string& out_;
    const FrameOutput& output_;
    bool first_ = true;
};

}  // namespace

void appendTraceLine(std::string& out, long frame, const GameState& state, const FrameOutput& output) {
    TraceWriter w(out, output);
    out += '{';
    w.key("frame");
    w.integer(frame);
    visitState(w, state);
    w.key("hash");
    char hex[16];
    const auto r = std::to_chars(hex, hex + sizeof hex, stateHash(state), 16);
    out += '"';
    out.append(static_cast<std::size_t>(hex + sizeof hex - r.ptr), '0');  // 16 digits
    out.append(hex, r.ptr);
    out += '"';
    out += '}';
}

std::string traceLine(const Simulation& sim) {
    std::string out;
    out.reserve(1536);
    appendTraceLine(out, sim.frames(), sim.game,
                    FrameOutput{sim.platform.soundsStartedLastFrame(), sim.platform.status(SoundId::Music)});
    return out;
}

}  // namespace quill
