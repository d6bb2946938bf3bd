// tools.js — the editor's tools for areas, applied to the room shown through the game's
// C++: a rectangle (filled or its outline) dragged from corner to corner, a flood fill,
// the tile under the pointer picked, the room cleared to background or copied to another
// level, and a selection of cells copied, cut, pasted and moved as a block (dragged, or
// nudged with the arrows) until it is dropped. Each is one undo step; a rectangle or a
// block being moved changes the file as it goes, and its step covers the whole of it.
// The grids themselves are tiles.js's pure functions.
import { fileText, roomOf, setHeader, setTile } from './bridge.js';
import { changed, roomNow, setLevel } from './document.js';
import { draw, drawMarks } from './drawing.js';
import { amend, change, record } from './history.js';
import { say, showControls } from './panels.js';
import { editor, paints } from './state.js';
import { blockOf, clipped, flooded, gridChanges, rectOf, withBlock, withRect } from './tiles.js';

// Writes `grid` as room `level`'s tiles (only the cells that differ); whether any did.
export function writeGrid(grid, level = editor.level) {
  const now = level === editor.level ? editor.room.codes : roomOf(level).codes;
  let any = false;
  for (const [c, r, code] of gridChanges(now, grid)) any = setTile(level, c, r, code) || any;
  return any;
}

// After a change under way (a rectangle, a block moved): the file and the room as they
// now are, drawn.
export function shown() {
  editor.text = fileText();
  roomNow();
  draw();
}

// --- a rectangle, from the press to where the pointer is ------------------------------
export function rectangle(stroke, at) {
  const grid = withRect(stroke.base, rectOf(stroke.from, at), editor.code, editor.tool === 'outline');
  if (writeGrid(grid)) shown();
}

// --- one click -------------------------------------------------------------------------
export const fill = (at) => change(() => writeGrid(flooded(editor.room.codes, at, editor.code)));

// The tile under the pointer becomes the one painted with (a tool that does not paint
// gives way to the brush).
export function pickTile([column, row]) {
  const code = editor.room.codes[row][column];
  editor.code = code;
  if (!paints(editor.tool)) editor.tool = paints(editor.back) ? editor.back : 'paint';
  showControls();
  const named = editor.kinds.codes.find((c) => c.code === code);
  say(`Painting with tile ${code}${named ? `, ${named.name}` : ''}, picked from the room.`, false);
}

export function clearRoom() {
  drop();
  const { background } = editor.kinds;
  if (!change(() => writeGrid(editor.room.codes.map((row) => row.map(() => background))))) {
    say('The room holds only background already.', false);
  }
}

// Room shown copied (its look, its stranger, item and cat and every tile) over level
// `to`, which is then shown; undo puts `to` back.
export function copyRoom(to) {
  drop();
  if (to === editor.level || editor.readOnly) return;
  const from = editor.level, room = editor.room;
  const before = editor.text;
  room.header.forEach((value, field) => setHeader(to, editor.kinds.header[field], value));
  writeGrid(room.codes, to);
  editor.text = fileText();
  editor.level = to;
  if (editor.text !== before) record(before);
  changed();
  say(`Level ${from} copied over level ${to}, which is shown now (undo puts level ${to} back).`, false);
}

// --- the selection and a block ---------------------------------------------------------
export function select(rect) {
  drop();
  editor.selection = rect && clipped(rect, editor.room.codes);
  if (editor.selection && (editor.selection.w === 0 || editor.selection.h === 0)) editor.selection = null;
  drawMarks();
}

export function copySelection() {
  if (editor.floating) {
    editor.clipboard = editor.floating.block.map((r) => r.slice());
  } else if (editor.selection) {
    editor.clipboard = blockOf(editor.room.codes, editor.selection);
  } else {
    return false;
  }
  say(`Copied a block of ${editor.clipboard[0].length} × ${editor.clipboard.length} tiles: Ctrl+V puts it in.`, false);
  return true;
}

export function clearSelection() {
  if (editor.floating) {
    // The block lifted is thrown away: the room as it was under it.
    const f = editor.floating;
    editor.floating = null;
    writeGrid(f.base);
    settle(f);
    return true;
  }
  if (!editor.selection) return false;
  const s = editor.selection;
  return change(() => writeGrid(withRect(editor.room.codes, s, editor.kinds.background)));
}

export function cutSelection() {
  if (!copySelection()) return false;
  return clearSelection();
}

// The block copied last put in as a block being moved: at the selection, else at the
// top-left of the view.
export function paste() {
  if (!editor.clipboard) {
    say('Nothing has been copied yet: select tiles, then Ctrl+C.', false);
    return;
  }
  drop();
  const t = editor.kinds.tile;
  const at = editor.selection || { x: Math.floor(editor.view.x / t), y: Math.floor(editor.view.y / t) };
  float(editor.clipboard, at.x, at.y, editor.room.codes);
  editor.tool = 'select';
  showControls();
}

// The selected block lifted off the room (background left under it), to be moved.
export function lift() {
  if (editor.floating || !editor.selection) return;
  const s = editor.selection;
  const block = blockOf(editor.room.codes, s);
  float(block, s.x, s.y, withRect(editor.room.codes, s, editor.kinds.background));
}

let sessions = 0;
function float(block, x, y, base) {
  // A session's name that no history kept from an earlier visit holds.
  const session = `${Date.now().toString(36)}.${++sessions}`;
  editor.floating = { before: editor.text, base, block, x, y, session };
  editor.selection = null;
  placeFloating();
}

// The block being moved at (x, y): the room under it as it was, the block over it.
export function moveFloating(x, y) {
  const f = editor.floating;
  if (!f) return;
  f.x = x;
  f.y = y;
  placeFloating();
}

function placeFloating() {
  const f = editor.floating;
  writeGrid(withBlock(f.base, f.block, f.x, f.y));
  // One undo step for the whole move, kept with the work as it goes.
  editor.text = fileText();
  amend(f.before, f.session);
  changed();
}

// The block being moved put down where it is (the step it made stays); what it covers is
// selected.
export function drop() {
  const f = editor.floating;
  if (!f) return;
  editor.floating = null;
  settle(f);
}

function settle(f) {
  editor.text = fileText();
  amend(f.before, f.session);
  editor.selection = clipped({ x: f.x, y: f.y, w: f.block[0].length, h: f.block.length }, editor.room.codes);
  if (editor.selection.w === 0 || editor.selection.h === 0) editor.selection = null;
  changed();
}

// The arrows: the selection's block moved a cell (lifted first).
export function nudge(dx, dy) {
  if (!editor.floating) lift();
  const f = editor.floating;
  if (f) moveFloating(f.x + dx, f.y + dy);
}

// Another level shown: a block being moved is dropped first, the selection forgotten.
export function leaveRoom(level) {
  drop();
  editor.selection = null;
  setLevel(level);
}
