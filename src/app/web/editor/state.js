// state.js — what the level editor holds, shared by its modules: the file being edited
// and the room shown, the tool and the tile it paints with, the selection and a block
// being moved, the view of the room (its zoom and where it is panned to), the marks over
// the room, and the work's history.
export const editor = {
  kinds: null,                // what the game's things are (bridge.js: quill_editor_kinds)
  level: 1,
  text: '',                   // the file being edited, as the game's C++ writes it
  fileName: 'level1.txt',     // the name a download gets
  undos: [], redos: [],       // changes: {level, lines}, the latest last (history.js)
  opened: null,               // the file as the maker opened it: {name, text (as then written), problems}
  // The tool: one of TOOLS below, or 'stranger' | 'item' | 'cat' while placing one of them
  // (then `back` is the tool to return to).
  tool: 'paint',
  back: 'paint',
  code: null,                 // the tile the painting tools paint with (set at start-up)
  grid: false,
  scale: 1,                   // canvas pixels per room pixel, at the zoom shown
  view: { zoom: 1, x: 0, y: 0 },  // the zoom (1: the whole room) and the room pixel at the view's top-left
  fitCss: 1,                  // CSS pixels per room pixel at zoom 1
  cursor: null,               // the keyboard's cell on the room
  problems: [], goal: null, room: null,
  rest: null,                 // where the stranger, the item and the cat come to rest (bridge.js restOf)
  sheet: null,                // the sprite sheet, decoded
  result: null,               // the solver's answer for the room shown
  routeFrame: null,           // the point of the route the slider shows Vodiv at
  stroke: null,               // a paint stroke, a rectangle, a drag or a selection under way
  selection: null,            // the cells selected: {x, y, w, h}
  floating: null,             // a block being moved or pasted: {before, base, block, x, y, session}
  clipboard: null,            // the block copied last (rows of codes)
  flash: null,                // a problem's cell, shown for a moment
  said: null,                 // the tag of the message shown (panels.js: say)
  offline: false,             // the editor's files kept for offline use
  readOnly: false,            // another tab edits the work: this one shows it (tabs.js)
};

// The tools, in the toolbar's order: [tool, its key, its name, whether it paints tiles].
export const TOOLS = [
  ['paint', 'B', 'Paint', true],
  ['rect', 'R', 'Rectangle', true],
  ['outline', 'O', 'Outline', true],
  ['fill', 'F', 'Fill', true],
  ['select', 'S', 'Select', false],
  ['pick', 'I', 'Pick a tile', false],
  ['move', 'M', 'Move someone', false],
  ['scroll', 'H', 'Scroll', false],
];
export const paints = (tool) => TOOLS.some(([t, , , p]) => t === tool && p);
export const WHO = ['stranger', 'item', 'cat'];
export const placing = () => WHO.includes(editor.tool);
