// StateFields.h — the one list of the game state's fields, in the order the simulator's
// trace writes them. The state hash (StateHash.cpp) and the trace writer (src/sim/Trace.cpp)
// both walk this list, so a field cannot be hashed and left out of the trace's reach, or
// traced and left out of the hash: a new field of GameState goes here, or the hash test
// that checks the list covers the whole record fails.
//
// A visitor `v` provides:
//   v.begin(name) / v.end()            an actor's object ({...}); name null inside a list
//   v.beginList(name) / v.endList()    a list ([...])
//   v.field(name, value)               a traced number or flag (bool, int, unsigned, std::uint8_t, float)
//   v.hidden(name, value)              hashed but not traced (also enums and Color)
// Values are passed by reference to the state's own members.
// The lists below look alike line for line (a name, then the member): each names the
// fields of its own record, and writing them out is what makes the trace's order and
// names plain to read, so they are kept as lists rather than generated.
//   v.screen(name, state)              the screen on show: title, intro, play or ending
//   v.event(name, event)               the last event taken, by name, or null
//   v.view(name, view)                 the camera as [centre x, centre y, half width, half height]
//   v.sprite(sprite, angle)            an actor's look: "angle" (Angle::Traced) and "cell" [left, top]
//   v.line(name, line)                 a line of text, written out
//   v.color(name, color)               [r, g, b, a]
//   v.frameOutput()                    where the trace writes what the frame sent out
//                                      (sounds started, the music's status); no state
//   v.tiles(name, map)                 the grid: the trace counts the solid tiles
#pragma once

#include "game/GameState.h"

namespace quill {

// Whether a sprite's angle is traced (only the action item turns) or only hashed.
enum class Angle : bool { Hidden, Traced };
// The action item traces its type and angle; the flying pieces, Props too, neither.
enum class PropFields : bool { Piece, Item };

template <typename V>
void visitTileHeader(V& v, const TileMap& m) {
    v.hidden("tileRow", m.tileRow);
    v.hidden("strangerType", m.strangerType);
    v.hidden("itemType", m.itemType);
    v.hidden("strangerPos.x", m.strangerPos.x);
    v.hidden("strangerPos.y", m.strangerPos.y);
    v.hidden("itemPos.x", m.itemPos.x);
    v.hidden("itemPos.y", m.itemPos.y);
    v.hidden("catPos.x", m.catPos.x);
    v.hidden("catPos.y", m.catPos.y);
}

template <typename V>
void visitBody(V& v, const float& x, const float& y, const float& vx, const float& vy) {
    v.field("x", x);
    v.field("y", y);
    v.field("vx", vx);
    v.field("vy", vy);
}

template <typename V>
void visitShownText(V& v, const ShownText& t) {
    v.line("text", t.line);
    v.color("color", t.color);
    v.field("x", t.x);
    v.field("y", t.y);
    v.field("size", t.size);
}

template <typename V>
void visitCharacter(V& v, const Character& c) {
    v.field("type", c.type);
    visitBody(v, c.x, c.y, c.vx, c.vy);
    v.field("liftDone", c.cellFrozen);  // the trace keeps the name it has always had
    v.field("animated", c.animated);
    v.field("animFrame", c.animFrame);
    v.hidden("animTicks", c.animTicks);
    v.hidden("jumping", c.jumping);
    v.hidden("jumpFrames", c.jumpFrames);
    v.hidden("jumpFramesMax", c.jumpFramesMax);
    v.hidden("cellLeft", c.cellLeft);
    v.hidden("cellTop", c.cellTop);
    v.sprite(c.sprite, Angle::Hidden);
    v.line("speech", c.speech);
}

template <typename V>
void visitProp(V& v, const Prop& p, PropFields fields) {
    if (fields == PropFields::Item) v.field("type", p.type);
    else v.hidden("type", p.type);
    visitBody(v, p.x, p.y, p.vx, p.vy);
    v.field("visible", p.visible);
    v.sprite(p.sprite, fields == PropFields::Item ? Angle::Traced : Angle::Hidden);
}

// Every field of `s`, in the trace's order.
template <typename V>
void visitState(V& v, const GameState& s) {
    v.screen("screen", s);
    v.field("level", s.levelNumber);
    v.field("paused", s.paused);
    v.field("levelComplete", s.levelComplete);
    v.field("gameFinished", s.gameFinished);
    v.field("quitRequested", s.quitRequested);
    v.field("fadeAlpha", s.fadeAlpha);
    v.event("event", s.lastEvent);
    v.hidden("lastEventOnEnding", s.lastEventOnEnding);
    v.hidden("catGreetingPending", s.catGreetingPending);
    v.view("view", s.view);
    v.hidden("screenText.line", s.screenText.line);
    v.hidden("screenText.size", s.screenText.size);
    v.hidden("screenText.color", s.screenText.color);
    v.hidden("screenText.x", s.screenText.x);
    v.hidden("screenText.y", s.screenText.y);

    const Player& p = s.player;
    v.begin("player");
    visitBody(v, p.x, p.y, p.vx, p.vy);
    v.field("jumping", p.jumping);
    v.field("liftDone", p.liftDone);
    v.field("jumpFrames", p.jumpFrames);
    v.field("facingLeft", p.facingLeft);
    v.field("animFrame", p.animFrame);
    v.field("animTicks", p.animTicks);
    v.hidden("jumpFramesMax", p.jumpFramesMax);
    v.hidden("speech", p.speech);
    v.sprite(p.sprite, Angle::Hidden);
    v.end();

    v.begin("stranger");
    visitCharacter(v, s.stranger);
    v.end();
    v.begin("cat");
    visitCharacter(v, s.cat);
    v.end();

    v.begin("item");
    visitProp(v, s.actionItem, PropFields::Item);
    v.end();
    v.beginList("pieces");
    for (const Prop& piece : s.flyingPieces) {
        v.begin(nullptr);
        visitProp(v, piece, PropFields::Piece);
        v.end();
    }
    v.endList();

    const GoalMarker& g = s.goalMarker;
    v.begin("goal");
    visitBody(v, g.x, g.y, g.vx, g.vy);
    v.field("itemUsed", g.itemUsed);
    v.sprite(g.sprite, Angle::Hidden);
    v.end();

    v.begin("caption");
    visitShownText(v, s.caption);
    v.end();

    v.frameOutput();
    visitTileHeader(v, s.tileMap);
    v.tiles("solid", s.tileMap);
}

}  // namespace quill
