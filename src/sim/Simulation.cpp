// Simulation.cpp — running scripts against the headless game, and the frame trace.
#include "sim/Simulation.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace quill {

Simulation::Simulation(const SimOptions& options)
    : game(platform, options.paths), maxFrames_(options.maxFrames) {
    platform.setStartupSeconds(options.startupSeconds);
    game.startUp();
    // The start-up clock runs from here: the screens begin `startupSeconds` in.
    game.startAtLevel(options.startLevel);
    if (!options.screens) game.skipScreens();
}

bool Simulation::stopped() const {
    return game.finished() || (maxFrames_ >= 0 && frames_ >= maxFrames_);
}

bool Simulation::runFrames(long n, const FrameObserver& onFrame) {
    for (long i = 0; i < n; ++i) {
        if (stopped()) return false;
        game.step();
        ++frames_;
        if (onFrame) onFrame(*this);
    }
    return !stopped();
}

void feedInput(ScriptedPlatform& input, const ScriptCommand& command) {
    switch (command.kind) {
    case ScriptCommand::Kind::Press:
        for (int k : command.keys) input.pressKey(k);
        break;
    case ScriptCommand::Kind::Release:
        for (int k : command.keys) input.releaseKey(k);
        break;
    case ScriptCommand::Kind::Event:
        input.arrive(Event{command.event, command.keys.empty() ? -1 : command.keys.front()});
        break;
    case ScriptCommand::Kind::Held:
        input.hold(command.keys);
        break;
    case ScriptCommand::Kind::Clock:
        input.setClock(command.seconds);
        break;
    case ScriptCommand::Kind::Frames:
        break;
    }
}

bool ScriptCursor::nextFrame(ScriptedPlatform& input) {
    while (framesLeft_ == 0) {
        if (next_ >= script_->commands.size()) return false;
        const ScriptCommand& command = script_->commands[next_++];
        if (command.kind == ScriptCommand::Kind::Frames) framesLeft_ = command.frames;
        else feedInput(input, command);
    }
    --framesLeft_;
    return true;
}

bool Simulation::apply(const ScriptCommand& command, const FrameObserver& onFrame) {
    if (stopped()) return false;
    if (command.kind == ScriptCommand::Kind::Frames) return runFrames(command.frames, onFrame);
    feedInput(platform, command);
    return true;
}

bool Simulation::run(const Script& script, const FrameObserver& onFrame) {
    for (const ScriptCommand& command : script.commands)
        if (!apply(command, onFrame)) return false;
    return !stopped();
}

namespace {

// Floats are written so that they read back to the same float.
void num(std::ostream& out, float v) {
    if (!std::isfinite(v)) {
        out << "null";
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    out << buffer;
}

void str(std::ostream& out, const std::string& s) {
    out << '"';
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') out << '\\' << ch;
        else if (c == '\n') out << "\\n";
        else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out << buffer;
        } else out << ch;
    }
    out << '"';
}

const char* boolean(bool b) { return b ? "true" : "false"; }

void cell(std::ostream& out, const Sprite& sprite) {
    out << "\"cell\":[" << sprite.cell.left << ',' << sprite.cell.top << ']';
}

void body(std::ostream& out, float x, float y, float vx, float vy) {
    out << "\"x\":";
    num(out, x);
    out << ",\"y\":";
    num(out, y);
    out << ",\"vx\":";
    num(out, vx);
    out << ",\"vy\":";
    num(out, vy);
}

void character(std::ostream& out, const Character& c) {
    out << "{\"type\":" << c.type << ',';
    body(out, c.x, c.y, c.vx, c.vy);
    out << ",\"liftDone\":" << boolean(c.liftDone) << ",\"animated\":" << boolean(c.animated)
        << ",\"animFrame\":" << c.animFrame << ',';
    cell(out, c.sprite);
    out << ",\"speech\":";
    str(out, c.speech);
    out << '}';
}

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

const char* screenName(const Game& g) {
    switch (g.shownScreen) {
    case Screen::Title: return "title";
    case Screen::Intro: return "intro";
    case Screen::Play: return g.gameFinished ? "ending" : "play";
    }
    return "?";
}

}  // namespace

std::string traceLine(const Simulation& sim) {
    return traceLine(sim.game, TraceFrame{sim.frames(), sim.platform.view(),
                                          &sim.platform.soundsStartedLastFrame(),
                                          sim.platform.status(SoundId::Music)});
}

std::string traceLine(const Game& g, const TraceFrame& frame) {
    std::ostringstream out;
    out << "{\"frame\":" << frame.frame << ",\"screen\":\"" << screenName(g) << '"'
        << ",\"level\":" << g.levelNumber << ",\"paused\":" << boolean(g.paused)
        << ",\"levelComplete\":" << boolean(g.levelComplete)
        << ",\"gameFinished\":" << boolean(g.gameFinished)
        << ",\"quitRequested\":" << boolean(g.quitRequested)
        << ",\"fadeAlpha\":" << static_cast<int>(g.fadeAlpha) << ",\"event\":";
    if (const char* e = eventName(g.lastEvent.type)) out << '"' << e << '"';
    else out << "null";
    const View& v = frame.view;
    out << ",\"view\":[";
    num(out, v.centerX);
    out << ',';
    num(out, v.centerY);
    out << ',';
    num(out, v.halfWidth);
    out << ',';
    num(out, v.halfHeight);
    out << ']';

    const Player& p = g.player;
    out << ",\"player\":{";
    body(out, p.x, p.y, p.vx, p.vy);
    out << ",\"jumping\":" << boolean(p.jumping) << ",\"liftDone\":" << boolean(p.liftDone)
        << ",\"jumpFrames\":" << p.jumpFrames << ",\"facingLeft\":" << boolean(p.facingLeft)
        << ",\"animFrame\":" << p.animFrame << ",\"animTicks\":" << p.animTicks << ',';
    cell(out, p.sprite);
    out << "},\"stranger\":";
    character(out, g.stranger);
    out << ",\"cat\":";
    character(out, g.cat);

    const Prop& item = g.actionItem;
    out << ",\"item\":{\"type\":" << item.type << ',';
    body(out, item.x, item.y, item.vx, item.vy);
    out << ",\"visible\":" << boolean(item.visible) << ",\"angle\":";
    num(out, item.sprite.angle);
    out << ',';
    cell(out, item.sprite);
    out << "},\"pieces\":[";
    for (std::size_t i = 0; i < g.flyingPieces.size(); ++i) {
        const Prop& piece = g.flyingPieces[i];
        out << (i ? ",{" : "{");
        body(out, piece.x, piece.y, piece.vx, piece.vy);
        out << ",\"visible\":" << boolean(piece.visible) << ',';
        cell(out, piece.sprite);
        out << '}';
    }
    const GoalMarker& goal = g.goalMarker;
    out << "],\"goal\":{";
    body(out, goal.x, goal.y, goal.vx, goal.vy);
    out << ",\"itemUsed\":" << boolean(goal.itemUsed) << ',';
    cell(out, goal.sprite);
    const Text& c = g.caption;
    out << "},\"caption\":{\"text\":";
    str(out, c.string);
    out << ",\"color\":[" << int(c.color.r) << ',' << int(c.color.g) << ',' << int(c.color.b)
        << ',' << int(c.color.a) << "],\"x\":";
    num(out, c.x);
    out << ",\"y\":";
    num(out, c.y);
    out << ",\"size\":" << c.size << "},\"sounds\":[";
    bool first = true;
    for (const SoundId id : frame.sounds ? *frame.sounds : std::vector<SoundId>{}) {
        if (id == SoundId::Music) continue;  // the music has its own field
        out << (first ? "" : ",") << '"' << soundName(id) << '"';
        first = false;
    }
    out << "],\"music\":\"" << statusName(frame.music) << '"';
    int solid = 0;
    for (const Tile& t : g.tileMap.tiles) solid += t.solid ? 1 : 0;
    out << ",\"solid\":" << solid << '}';
    return out.str();
}

}  // namespace quill
