// Route.cpp — a route's frame inputs and its script.
#include "levels/Route.h"

#include "game/Keys.h"

namespace quill::levels {
namespace {

// Indexed by bit number, so the order must stay that of kLeft, kRight, kSpace and kAction (bits 0
// to 3).
constexpr int kKeyOf[] = {key::Left, key::Right, key::Space, key::X};

}  // namespace

FrameInput holding(unsigned keys, SoundStatus music) {
    FrameInput in;
    for (unsigned bit = 0; bit < 4; ++bit)
        if ((keys >> bit) & 1u) in.held.add(kKeyOf[bit]);
    in.music = music;
    return in;
}

// Each step is compared with the keys held before it, and only the differences become commands:
// {kRight, 5}, {kRight | kSpace, 3} gives press Right, 5 frames, press Space, 3 frames. Keys held
// in the last step get no release.
Script scriptOf(const Route& route) {
    Script script;
    unsigned held = 0;
    for (const Step& step : route) {
        if (step.frames <= 0) continue;
        ScriptCommand release{ScriptCommand::Kind::Release, {}, EventType::None, 0, 0};
        ScriptCommand press{ScriptCommand::Kind::Press, {}, EventType::None, 0, 0};
        for (unsigned bit = 0; bit < 4; ++bit) {
            const unsigned b = 1u << bit;
            if ((held & b) && !(step.keys & b)) release.keys.push_back(kKeyOf[bit]);
            if (!(held & b) && (step.keys & b)) press.keys.push_back(kKeyOf[bit]);
        }
        if (!release.keys.empty()) script.commands.push_back(release);
        if (!press.keys.empty()) script.commands.push_back(press);
        // With the same keys nothing was pressed or released above, so the last command is still
        // the previous step's frames: 3 and then 4 become 7.
        if (held == step.keys && !script.commands.empty() &&
            script.commands.back().kind == ScriptCommand::Kind::Frames) {
            script.commands.back().frames += step.frames;
        } else {
            script.commands.push_back(ScriptCommand{ScriptCommand::Kind::Frames, {}, EventType::None, step.frames, 0});
        }
        held = step.keys;
    }
    // Numbered from 1 once merging is done, so lines follow the final commands, not the steps.
    for (std::size_t i = 0; i < script.commands.size(); ++i) script.commands[i].line = static_cast<int>(i + 1);
    return script;
}

// Negative counts add nothing, just as scriptOf skips them, so both agree on the length.
long framesOf(const Route& route) {
    long frames = 0;
    for (const Step& step : route) frames += step.frames > 0 ? step.frames : 0;
    return frames;
}

}  // namespace quill::levels
