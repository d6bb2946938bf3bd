// Ghost.cpp — see Ghost.h.
#include "record/Ghost.h"

namespace quill {
namespace {

// The room a state is in play in, or 0 (the title and the intro, the ending).
int roomInPlay(const GameState& s) { return s.screen == Screen::Play && !s.gameFinished ? s.levelNumber : 0; }

}  // namespace

bool Ghost::playFrame(Game& game, Place& place) {
    if (!place.cursor.nextFrame(place.input)) return false;
    const FrameInput in = place.input.nextFrame(place.sounds.status(SoundId::Music));
    place.sounds.play(game.step(in));
    return true;
}

Ghost Ghost::ofRecording(const Script& recording, const LevelNumbers& levels) {
    Ghost ghost(levels);
    const auto script = std::make_shared<const Script>(recording);
    Game game(levels);
    Place place{ScriptCursor(*script), ScriptedInput(), SoundModel()};
    if (recording.recording) place.input.setClock(recording.recording->startupSeconds);
    game.startUp();
    game.startAtLevel(recording.recording ? recording.recording->startLevel : 1);
    int room = 0;        // the room whose part is being noted (0: none)
    Leg* leg = nullptr;  // and its part
    while (!game.finished() && playFrame(game, place)) {
        // Every frame after a room's first is part of it, the one that leaves it too.
        if (leg != nullptr) ++leg->frames;
        const int now = roomInPlay(game.state);
        if (now == room) continue;
        room = 0;
        leg = nullptr;
        if (now != 0 && ghost.legs_.count(now) == 0) {  // the room's first frame
            leg = &ghost.legs_.emplace(now, Leg{game.state, script, place, 0}).first->second;
            room = now;
        }
    }
    return ghost;
}

Ghost Ghost::ofRoutes(const std::map<int, Script>& routes, const LevelNumbers& levels) {
    Ghost ghost(levels);
    for (const auto& [room, route] : routes) {
        const auto script = std::make_shared<const Script>(route);
        Game game(levels);
        Place place{ScriptCursor(*script), ScriptedInput(), SoundModel()};
        game.startUp();
        game.startAtLevel(room);
        place.sounds.play(game.skipScreens(place.sounds.status(SoundId::Music)));
        if (game.finished() || !playFrame(game, place)) continue;
        // The room's first frame; then every frame while the route stays in it, and the
        // one that leaves it.
        Leg& leg = ghost.legs_.emplace(room, Leg{game.state, script, place, 0}).first->second;
        while (!game.finished() && playFrame(game, place)) {
            ++leg.frames;
            if (roomInPlay(game.state) != room) break;
        }
    }
    return ghost;
}

void Ghost::follow(const GameState& player) {
    const int room = roomInPlay(player);
    if (room != 0 && room != playerRoom_) {
        // The player's first frame in this room: the other run's part of it begins.
        const auto leg = legs_.find(room);
        legRoom_ = leg == legs_.end() ? 0 : room;
        stepped_ = 0;
        at_.reset();
        if (legRoom_ != 0) {
            game_.state = leg->second.start;
            at_ = leg->second.place;
        }
    } else if (legRoom_ != 0) {
        if (stepped_ < legs_.at(legRoom_).frames && playFrame(game_, *at_)) ++stepped_;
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
