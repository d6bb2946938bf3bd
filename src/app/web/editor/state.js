// state.js — what the level editor holds, shared by its modules: the file being edited
// and the room shown, the tool, the marks over the room, and the work's history.
export const editor = {
  kinds: null,                // what the game's things are (bridge.js: quill_editor_kinds)
  level: 1,
  text: '',                   // the file being edited, as the game's C++ writes it
  fileName: 'level1.txt',     // the name a download gets
  undos: [], redos: [],       // changes: {level, lines}, the latest last (history.js)
  opened: null,               // the file as the maker opened it: {name, text (as then written), problems}
  tool: null,                 // {kind: 'tile', code} or {kind: 'stranger' | 'item' | 'cat'}
  lastCode: null,             // the tile painted with last
  grid: false,
  scale: 1,                   // canvas pixels per room pixel
  cursor: null,               // the keyboard's cell on the room
  problems: [], goal: null, room: null,
  sheet: null,                // the sprite sheet, decoded
  result: null,               // the solver's answer for the room shown
  stroke: null,               // a paint or a drag under way
  flash: null,                // a problem's cell, shown for a moment
  said: null,                 // the tag of the message shown (panels.js: say)
  offline: false,             // the editor's files kept for offline use
};

// The tile a maker paints with when no other is picked (and after placing someone).
export const paintTool = () => ({ kind: 'tile', code: editor.lastCode ?? editor.kinds.background });
