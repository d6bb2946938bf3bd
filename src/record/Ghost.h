// Ghost.h — a translucent Vodiv that replays another run, room by room, behind the
// player's: the player's best run, a run link's, or the solver's route.
//
// A ghost is a second game state of its own, stepped from another run's recorded inputs.
// At each room's first frame of the player's game it starts that room's part of the other
// run from where that run stood on its own first frame of the room, and goes on frame by
// frame until the other run leaves the room (then it stands still, and is no longer
// drawn). It reads the player's state and never writes it: a game played with a ghost
// plays the very frames it plays without one.
//
// What it keeps is bounded by the rooms, not by the run's length: for each room, the
// state on its first frame and where the other run's script stood then (the script is
// kept once, as the run's commands are), and how many frames the room lasted. A room is
// replayed by reading its frames from the script again.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "game/Frame.h"
#include "game/Game.h"
#include "game/Picture.h"
#include "sim/Script.h"
#include "sim/ScriptInput.h"
#include "toolkit/SoundModel.h"

namespace quill {

class Ghost {
public:
    // The ghost of a recording (or any script played from the title, with its header's
    // clock and start level) on `levels`.
    static Ghost ofRecording(const Script& recording, const LevelNumbers& levels);
    // The ghost of one route a room, each a script from the room's start, as
    // `quillibrant-sim --start-level N` plays it (the solver's routes).
    static Ghost ofRoutes(const std::map<int, Script>& routes, const LevelNumbers& levels);

    // After every frame of the player's game, with its state: starts the room's part of
    // the other run on the room's first frame, or steps the ghost on.
    void follow(const GameState& player);
    // The ghost's Vodiv, drawn translucent, while it runs in the player's room.
    std::optional<DrawSprite> sprite() const;
    // Whether the other run has a part for `room`.
    bool hasRoom(int room) const { return legs_.count(room) != 0; }

private:
    // Where a play of a script stands after a frame: the script's next frame, the input
    // (its queue and clock) and the sounds as they are then.
    struct Place {
        ScriptCursor cursor;
        ScriptedInput input;
        SoundModel sounds;
    };
    // One room's part of the other run: its state on the room's first frame, where the
    // script stood then, and how many frames after it the run stays in the room (the one
    // that leaves it included).
    struct Leg {
        GameState start;
        std::shared_ptr<const Script> script;
        Place place;
        long frames = 0;
    };

    explicit Ghost(const LevelNumbers& levels) : game_(levels) {}
    // Plays the script's next frame from `place`; false when the script has none left.
    static bool playFrame(Game& game, Place& place);

    Game game_;
    std::map<int, Leg> legs_;
    int legRoom_ = 0;                // the room being replayed (0: none)
    std::optional<Place> at_;        // where its replay stands
    long stepped_ = 0;               // frames of it replayed
    int playerRoom_ = 0;             // the player's room at the last frame (0: not in play)
};

// Puts `sprite` into a frame's picture just behind Vodiv (before the last sprite drawn,
// which is his); a picture without him gets nothing.
void drawBehindVodiv(Picture& picture, const DrawSprite& sprite);

}  // namespace quill
