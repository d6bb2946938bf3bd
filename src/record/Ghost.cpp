// Ghost.cpp — see Ghost.h.
#include "record/Ghost.h"

#include "sim/ScriptInput.h"
#include "toolkit/SoundModel.h"

namespace quill {
namespace {

// The room a state is in play in, or 0 (the title and the intro, the ending).
int roomInPlay(const GameState& s) { return s.screen == Screen::Play && !s.gameFinished ? s.levelNumber : 0; }

// A game played from a script, as the simulator plays it, handing each frame's input and
// the state after it to `frame`.
template <typename Frame>
void play(Game& game, const Script& script, ScriptedInput& input, SoundModel& sounds, Frame frame) {
    ScriptCursor cursor(script);
    while (!game.finished() && cursor.nextFrame(input)) {
        const FrameInput in = input.nextFrame(sounds.status(SoundId::Music));
        sounds.play(game.step(in));
        frame(in, game.state);
    }
}

}  // namespace

Ghost Ghost::ofRecording(const Script& recording, const LevelNumbers& levels) {
    Ghost ghost(levels);
    Game game(levels);
    ScriptedInput input;
    SoundModel sounds;
    if (recording.recording) input.setClock(recording.recording->startupSeconds);
    game.startUp();
    game.startAtLevel(recording.recording ? recording.recording->startLevel : 1);
    int room = 0;  // the room whose part is being noted (0: none)
    play(game, recording, input, sounds, [&](const FrameInput& in, const GameState& s) {
        // Every frame after a room's first is part of it, the one that leaves it too.
        if (room != 0) ghost.legs_[room].inputs.push_back(in);
        const int now = roomInPlay(s);
        if (now == room) return;
        room = 0;
        if (now != 0 && ghost.legs_.count(now) == 0) {
            ghost.legs_[now].start = s;  // the room's first frame
            room = now;
        }
    });
    return ghost;
}

Ghost Ghost::ofRoutes(const std::map<int, Script>& routes, const LevelNumbers& levels) {
    Ghost ghost(levels);
    for (const auto& entry : routes) {
        const int room = entry.first;  // (a structured binding cannot be captured in C++17)
        const Script& route = entry.second;
        Game game(levels);
        ScriptedInput input;
        SoundModel sounds;
        game.startUp();
        game.startAtLevel(room);
        sounds.play(game.skipScreens(sounds.status(SoundId::Music)));
        bool first = true;
        bool inRoom = true;
        play(game, route, input, sounds, [&](const FrameInput& in, const GameState& s) {
            if (first) {
                ghost.legs_[room].start = s;  // the room's first frame
                first = false;
                return;
            }
            if (inRoom) ghost.legs_[room].inputs.push_back(in);
            inRoom = inRoom && roomInPlay(s) == room;
        });
    }
    return ghost;
}

void Ghost::follow(const GameState& player) {
    const int room = roomInPlay(player);
    if (room != 0 && room != playerRoom_) {
        // The player's first frame in this room: the other run's part of it begins.
        const auto leg = legs_.find(room);
        legRoom_ = leg == legs_.end() ? 0 : room;
        next_ = 0;
        if (legRoom_ != 0) game_.state = leg->second.start;
    } else if (legRoom_ != 0) {
        const Leg& leg = legs_.at(legRoom_);
        if (next_ < leg.inputs.size()) game_.step(leg.inputs[next_++]);
    }
    playerRoom_ = room;
}

std::optional<DrawSprite> Ghost::sprite() const {
    if (legRoom_ == 0 || playerRoom_ != legRoom_ || roomInPlay(game_.state) != legRoom_) return std::nullopt;
    const Player& vodiv = game_.state.player;
    DrawSprite s = drawnAt(vodiv.sprite, vodiv.x, vodiv.y);
    s.mirrored = vodiv.facingLeft;
    s.color.a = 110;  // translucent: the room shows through
    return s;
}

void drawBehindVodiv(Picture& picture, const DrawSprite& sprite) {
    for (auto it = picture.items.rbegin(); it != picture.items.rend(); ++it)
        if (it->kind == DrawItem::Kind::Sprite) {
            picture.items.insert(it.base() - 1, DrawItem{DrawItem::Kind::Sprite, sprite, {}, {}});
            return;
        }
}

}  // namespace quill
