// ScriptInput.cpp — a script's commands as the window would have delivered them.
#include "sim/ScriptInput.h"

namespace quill {

KeySet keySet(const std::vector<int>& keys) {
    KeySet set;
    for (const int k : keys) set.add(k);
    return set;
}

void ScriptedInput::feed(const ScriptCommand& command) {
    switch (command.kind) {
    case ScriptCommand::Kind::Press:
        for (int k : command.keys) pressKey(k);
        break;
    case ScriptCommand::Kind::Release:
        for (int k : command.keys) releaseKey(k);
        break;
    case ScriptCommand::Kind::Event:
        arrive(Event{command.event, command.keys.empty() ? -1 : command.keys.front()});
        break;
    case ScriptCommand::Kind::Held:
        hold(keySet(command.keys));
        break;
    case ScriptCommand::Kind::Clock:
        setClock(command.seconds);
        break;
    case ScriptCommand::Kind::Frames:
        break;
    }
}

bool ScriptCursor::nextFrame(ScriptedInput& input) {
    while (framesLeft_ == 0) {
        if (next_ >= script_->commands.size()) return false;
        const ScriptCommand& command = script_->commands[next_++];
        if (command.kind == ScriptCommand::Kind::Frames) framesLeft_ = command.frames;
        else input.feed(command);
    }
    --framesLeft_;
    return true;
}

}  // namespace quill
