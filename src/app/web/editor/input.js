// input.js — the mouse, fingers and keys on the editor: a paint stroke or a drag of the
// stranger, the item or the cat on the room (the file changes as it goes; one undo step
// for the whole of it), the problem's message under the pointer, the keyboard's cursor on
// the room, and the editor's keys (undo, redo, grid, play, level).
import { $ } from '../shared/dom.js';
import { fileText, header, roomOf, setHeader, setTile } from './bridge.js';
import { changed, setLevel } from './document.js';
import { draw, drawMarks, problemBox, problemsShown } from './drawing.js';
import { change, record, redo, undo } from './history.js';
import { showControls } from './panels.js';
import { leavePlay, play } from './play.js';
import { editor, paintTool } from './state.js';

const WHO = ['item', 'stranger', 'cat'];  // who is grabbed first where several stand

function cellAt(e) {
  const box = $('over').getBoundingClientRect();
  const { columns, rows } = editor.kinds;
  const column = Math.floor((e.clientX - box.left) / box.width * columns);
  const row = Math.floor((e.clientY - box.top) / box.height * rows);
  return column >= 0 && column < columns && row >= 0 && row < rows ? [column, row] : null;
}
// Which of the stranger, the item and the cat stands on a cell (by the file's places).
function actorAt([column, row]) {
  for (const who of WHO) if (header(`${who}Column`) === column && header(`${who}Row`) === row) return who;
  return null;
}
function place(who, [column, row]) {
  const a = setHeader(editor.level, `${who}Column`, column);
  const b = setHeader(editor.level, `${who}Row`, row);
  return a || b;
}
const paint = (who, at) => (who ? place(who, at) : setTile(editor.level, at[0], at[1], editor.tool.code));

function pressed(e) {
  if (editor.stroke || !e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
  const at = cellAt(e);
  if (!at) return;
  e.preventDefault();
  $('over').focus({ preventScroll: true });
  try { $('over').setPointerCapture(e.pointerId); } catch { /* the pointer is gone already */ }
  const who = editor.tool.kind === 'tile' ? actorAt(at) : editor.tool.kind;
  editor.stroke = { before: editor.text, who, last: at, pointer: e.pointerId };
  $('over').classList.toggle('grabbing', Boolean(who));
  stroked(at);
}
function moved(e) {
  if (!editor.stroke) {
    hover(e);
    return;
  }
  if (e.pointerId !== editor.stroke.pointer) return;
  const at = cellAt(e);
  if (!at) return;
  // Every cell on the way from the last one, so that a quick stroke leaves no gap.
  const [x0, y0] = editor.stroke.last, [x1, y1] = at;
  const steps = editor.stroke.who ? 1 : Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0));
  for (let i = 1; i <= steps; ++i)
    stroked([Math.round(x0 + (x1 - x0) * i / steps), Math.round(y0 + (y1 - y0) * i / steps)]);
  editor.stroke.last = at;
}
function stroked(at) {
  if (!paint(editor.stroke.who, at)) return;
  editor.text = fileText();
  editor.room = roomOf(editor.level);
  draw();
}
function released(e) {
  if (!editor.stroke || (e && e.pointerId !== editor.stroke.pointer)) return;
  const { before, who } = editor.stroke;
  editor.stroke = null;
  $('over').classList.remove('grabbing');
  if (who && editor.tool.kind === who) editor.tool = paintTool();
  if (editor.text !== before) record(before);
  changed();
}
// The problem's message under the pointer, over its cell; a grab hand over an actor.
function hover(e) {
  const at = cellAt(e);
  const tip = $('tip');
  $('over').classList.toggle('grab', Boolean(at && editor.tool.kind === 'tile' && actorAt(at)));
  const here = at ? problemsShown().filter((p) => {
    const box = p.level === editor.level && problemBox(p);
    return box && at[0] >= box[0] && at[0] < box[0] + box[2] && at[1] >= box[1] && at[1] < box[1] + box[3];
  }) : [];
  if (here.length === 0 || e.pointerType === 'touch') {
    tip.hidden = true;
    return;
  }
  tip.textContent = here.map((p) => p.message).join('\n');
  tip.style.whiteSpace = 'pre-wrap';
  tip.hidden = false;
  const stage = $('stage').getBoundingClientRect();
  const x = e.clientX - stage.left + 14, y = e.clientY - stage.top + 14;
  tip.style.left = `${Math.min(x, Math.max(0, stage.width - tip.offsetWidth))}px`;
  tip.style.top = `${y + tip.offsetHeight > stage.height ? Math.max(0, y - tip.offsetHeight - 24) : y}px`;
}

// The keyboard on the room: the arrows move a cursor, Space or Enter paints (or places)
// at it. Whether the key was the room's.
function roomKey(e) {
  const { columns, rows } = editor.kinds;
  const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  if (moves[e.key]) {
    const [dx, dy] = moves[e.key];
    const [x, y] = editor.cursor || [0, 0];
    editor.cursor = [Math.max(0, Math.min(columns - 1, x + dx)), Math.max(0, Math.min(rows - 1, y + dy))];
    drawMarks();
    return true;
  }
  if (e.key === ' ' || e.key === 'Enter') {
    const at = editor.cursor || (editor.cursor = [0, 0]);
    const who = editor.tool.kind === 'tile' ? null : editor.tool.kind;
    change(() => paint(who, at));
    if (who) pick(paintTool());
    return true;
  }
  return false;
}

// The tool from now on.
export function pick(tool) {
  if (tool.kind === 'tile') editor.lastCode = tool.code;
  editor.tool = tool;
  showControls();
}

export function toggleGrid() {
  editor.grid = !editor.grid;
  $('grid').setAttribute('aria-pressed', String(editor.grid));
  drawMarks();
}

function key(e) {
  if (!$('play').hidden) {
    if (e.key === 'Escape') { e.preventDefault(); leavePlay(); }
    return;
  }
  const ctrl = e.ctrlKey || e.metaKey;
  const typing = e.target.tagName === 'INPUT' && e.target.type !== 'file';
  if (ctrl && !e.altKey && (e.key === 'z' || e.key === 'Z') && !typing) {
    e.preventDefault();
    if (e.shiftKey) redo(); else undo();
  } else if (ctrl && !e.altKey && (e.key === 'y' || e.key === 'Y') && !typing) {
    e.preventDefault();
    redo();
  } else if (ctrl || e.altKey || typing || e.target.tagName === 'SELECT') {
    // the browser's, or the list's own
  } else if (e.target === $('over') && roomKey(e)) {
    e.preventDefault();
  } else if (e.key === 'g' || e.key === 'G') {
    toggleGrid();
  } else if (e.key === 'p' || e.key === 'P') {
    e.preventDefault();
    play();
  } else if (e.key === 'Escape' && editor.tool.kind !== 'tile') {
    pick(paintTool());
  } else if (/^[1-9]$/.test(e.key) && Number(e.key) <= editor.kinds.levels) {
    setLevel(Number(e.key));
  }
}

export function listen() {
  const over = $('over');
  over.addEventListener('pointerdown', pressed);
  over.addEventListener('pointermove', moved);
  over.addEventListener('pointerup', released);
  over.addEventListener('pointercancel', released);
  over.addEventListener('lostpointercapture', released);
  over.addEventListener('pointerleave', () => { $('tip').hidden = true; });
  over.addEventListener('focus', drawMarks);
  over.addEventListener('blur', drawMarks);
  over.addEventListener('contextmenu', (e) => e.preventDefault());
  window.addEventListener('keydown', key);
}
