// input.js — the mouse, fingers and keys on the editor. On the room, by the tool: a paint
// stroke, a rectangle dragged corner to corner, a fill, a tile picked, a selection made
// or its block carried, the stranger, the item or the cat placed or dragged (by the Move
// tool, or by the handle on its placed cell with any tool), or the view scrolled; the
// file changes as it goes, one undo step for the whole of it. Right-click or Alt+click
// picks the tile under the pointer. Two fingers pinch to zoom and pan the room (a stroke
// a second finger joins is taken back); Ctrl and the wheel zoom, the wheel pans a room
// zoomed in. The problem's message under the pointer, the keyboard's cursor on the room,
// and the editor's keys (tools, palette, levels, undo, selection, zoom, grid, play).
import { $ } from '../shared/dom.js';
import { fileText, header, openText, setHeader, setTile } from './bridge.js';
import { changed, roomNow } from './document.js';
import { cellAt, clientPoint, draw, drawMarks, handleOf, HANDLE_REACH, panTo, problemBox, problemsShown, roomPoint,
         setZoom } from './drawing.js';
import { record, redo, undo } from './history.js';
import { showControls } from './panels.js';
import { leavePlay, play } from './play.js';
import { editor, paints, placing, TOOLS, WHO } from './state.js';
import { rectOf, inRect } from './tiles.js';
import * as tools from './tools.js';

// Who is grabbed first where several stand.
const GRABBED = ['item', 'stranger', 'cat'];

// Which of the stranger, the item and the cat a cell shows: where it was placed, or
// where it comes to rest.
function actorAt([column, row]) {
  const t = editor.kinds.tile;
  for (const who of GRABBED) {
    if (header(`${who}Column`) === column && header(`${who}Row`) === row) return who;
    const r = editor.rest && editor.rest[who];
    if (r && !r.out && Math.floor((r.x + t / 2) / t) === column && Math.floor((r.y + t / 2) / t) === row) return who;
  }
  return null;
}
// Whose handle is under a point of the page.
function handleAt(e) {
  const [x, y] = roomPoint(e.clientX, e.clientY);
  const reach = e.pointerType === 'touch' ? HANDLE_REACH.touch : HANDLE_REACH.mouse;
  return GRABBED.find((who) => {
    const [hx, hy] = handleOf(who);
    return Math.hypot(x - hx, y - hy) <= reach;
  }) || null;
}
function place(who, [column, row]) {
  const a = setHeader(editor.level, `${who}Column`, column);
  const b = setHeader(editor.level, `${who}Row`, row);
  return a || b;
}

// --- the room ----------------------------------------------------------------------------
const touches = new Map();  // the fingers on the room: pointerId -> [clientX, clientY]
let pinch = null;           // two fingers: {distance, zoom, anchor: room point under their middle}

const middle = () => {
  const [[ax, ay], [bx, by]] = [...touches.values()];
  return { x: (ax + bx) / 2, y: (ay + by) / 2, distance: Math.hypot(ax - bx, ay - by) };
};

function pressed(e) {
  if (e.pointerType === 'touch') {
    touches.set(e.pointerId, [e.clientX, e.clientY]);
    if (touches.size === 2) {
      takeBack();
      const m = middle();
      pinch = { distance: Math.max(1, m.distance), zoom: editor.view.zoom, anchor: roomPoint(m.x, m.y) };
      return;
    }
    if (touches.size > 2) return;
  }
  if (editor.stroke || !e.isPrimary) return;
  const mouse = e.pointerType === 'mouse';
  if (mouse && e.button !== 0 && e.button !== 2) return;
  const at = cellAt(e.clientX, e.clientY);
  if (!at) return;
  e.preventDefault();
  $('over').focus({ preventScroll: true });
  try { $('over').setPointerCapture(e.pointerId); } catch { /* the pointer is gone already */ }
  const stroke = { before: editor.text, last: at, from: at, pointer: e.pointerId, client: [e.clientX, e.clientY] };
  if (editor.readOnly || editor.tool === 'scroll') {
    editor.stroke = { ...stroke, kind: 'scroll' };
    return;
  }
  if ((mouse && e.button === 2) || e.altKey || editor.tool === 'pick') {
    tools.pickTile(at);
    return;
  }
  const who = placing() ? editor.tool : handleAt(e) || (editor.tool === 'move' ? actorAt(at) : null);
  if (who) {
    tools.drop();
    editor.stroke = { ...stroke, kind: 'drag', who };
    $('over').classList.add('grabbing');
    if (placing()) stroked(at);
    return;
  }
  if (editor.tool === 'move') return;
  if (editor.tool === 'select') {
    const f = editor.floating;
    const on = (r) => r && inRect(r, at);
    if (on(f && { x: f.x, y: f.y, w: f.block[0].length, h: f.block.length }) || on(editor.selection)) {
      tools.lift();
      editor.stroke = { ...stroke, kind: 'carry', grab: [at[0] - editor.floating.x, at[1] - editor.floating.y] };
    } else {
      tools.select(rectOf(at, at));
      editor.stroke = { ...stroke, kind: 'select' };
    }
    return;
  }
  tools.drop();
  if (editor.tool === 'fill') {
    tools.fill(at);
    return;
  }
  if (editor.tool === 'rect' || editor.tool === 'outline') {
    editor.stroke = { ...stroke, kind: 'rect', base: editor.room.codes.map((r) => r.slice()) };
    tools.rectangle(editor.stroke, at);
    return;
  }
  editor.stroke = { ...stroke, kind: 'paint' };
  stroked(at);
}

function moved(e) {
  if (touches.has(e.pointerId)) touches.set(e.pointerId, [e.clientX, e.clientY]);
  if (pinch) {
    if (touches.size < 2) return;
    const m = middle();
    setZoom(pinch.zoom * m.distance / pinch.distance);
    // The room point that was under the fingers' middle stays under it.
    const css = editor.fitCss * editor.view.zoom;
    const box = $('over').getBoundingClientRect();
    panTo(pinch.anchor[0] - (m.x - box.left) / css, pinch.anchor[1] - (m.y - box.top) / css);
    draw();
    return;
  }
  const s = editor.stroke;
  if (!s) {
    hover(e);
    return;
  }
  if (e.pointerId !== s.pointer) return;
  if (s.kind === 'scroll') {
    scrollBy(e.clientX - s.client[0], e.clientY - s.client[1]);
    s.client = [e.clientX, e.clientY];
    return;
  }
  const at = cellAt(e.clientX, e.clientY);
  if (!at || (at[0] === s.last[0] && at[1] === s.last[1])) return;
  if (s.kind === 'paint') {
    // Every cell on the way from the last one, so that a quick stroke leaves no gap.
    const [x0, y0] = s.last, [x1, y1] = at;
    const steps = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0));
    for (let i = 1; i <= steps; ++i) stroked([Math.round(x0 + (x1 - x0) * i / steps), Math.round(y0 + (y1 - y0) * i / steps)]);
  } else if (s.kind === 'drag') {
    stroked(at);
  } else if (s.kind === 'rect') {
    tools.rectangle(s, at);
  } else if (s.kind === 'select') {
    tools.select(rectOf(s.from, at));
  } else if (s.kind === 'carry') {
    tools.moveFloating(at[0] - s.grab[0], at[1] - s.grab[1]);
  }
  s.last = at;
}

// The view dragged by a finger or the mouse (the Scroll tool): the room zoomed in pans;
// at its edges, or not zoomed, the page scrolls.
function scrollBy(dx, dy) {
  const css = editor.fitCss * editor.view.zoom;
  const { x, y } = editor.view;
  panTo(x - dx / css, y - dy / css);
  const left = [dx + (editor.view.x - x) * css, dy + (editor.view.y - y) * css];
  if (Math.abs(left[0]) > 0.5 || Math.abs(left[1]) > 0.5) window.scrollBy(-left[0], -left[1]);
  draw();
}

function stroked(at) {
  const s = editor.stroke;
  const done = s.kind === 'drag' ? place(s.who, at) : setTile(editor.level, at[0], at[1], editor.code);
  if (!done) return;
  editor.text = fileText();
  roomNow();
  draw();
}

// A stroke under way taken back, as if it had not begun (a second finger came).
function takeBack() {
  const s = editor.stroke;
  if (!s) return;
  editor.stroke = null;
  $('over').classList.remove('grabbing');
  if (s.kind === 'carry' || s.kind === 'select' || s.kind === 'scroll') return;
  if (editor.text !== s.before) {
    openText(s.before);
    editor.text = fileText();
    roomNow();
    draw();
  }
}

function released(e) {
  if (e && touches.delete(e.pointerId) && pinch) {
    if (touches.size < 2) pinch = null;
    return;
  }
  const s = editor.stroke;
  if (!s || (e && e.pointerId !== s.pointer)) return;
  editor.stroke = null;
  $('over').classList.remove('grabbing');
  if (s.kind === 'scroll' || s.kind === 'select' || s.kind === 'carry') {
    drawMarks();
    return;
  }
  if (s.kind === 'drag' && placing()) editor.tool = editor.back;
  if (editor.text !== s.before) record(s.before);
  changed();
}

// The problem's message under the pointer, over its cell; a grab hand over a handle.
function hover(e) {
  const at = cellAt(e.clientX, e.clientY);
  const tip = $('tip');
  const grab = at && !editor.readOnly && (handleAt(e) || (editor.tool === 'move' && actorAt(at)));
  $('over').classList.toggle('grab', Boolean(grab));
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

// Ctrl and the wheel zoom about the pointer; the wheel pans a room zoomed in.
function wheel(e) {
  if (e.ctrlKey || e.metaKey) {
    e.preventDefault();
    const [x, y] = roomPoint(e.clientX, e.clientY);
    setZoom(editor.view.zoom * Math.exp(-e.deltaY / 300), x, y);
    // The room point under the pointer stays under it.
    const [cx, cy] = clientPoint(x, y);
    const css = editor.fitCss * editor.view.zoom;
    panTo(editor.view.x + (cx - e.clientX) / css, editor.view.y + (cy - e.clientY) / css);
    draw();
  } else if (editor.view.zoom > 1) {
    e.preventDefault();
    const css = editor.fitCss * editor.view.zoom;
    const [dx, dy] = e.shiftKey ? [e.deltaY, 0] : [e.deltaX, e.deltaY];
    panTo(editor.view.x + dx / css, editor.view.y + dy / css);
    draw();
  }
}

export function zoomBy(factor) {
  setZoom(editor.view.zoom * factor);
  draw();
  showControls();
}

// --- the keyboard ------------------------------------------------------------------------
// On the room: the arrows move a cursor, Space or Enter acts there as a click would.
// Whether the key was the room's.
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
  if ((e.key === ' ' || e.key === 'Enter') && !editor.readOnly) {
    const at = editor.cursor || (editor.cursor = [0, 0]);
    const before = editor.text;
    if (placing()) {
      place(editor.tool, at);
      editor.tool = editor.back;
    } else if (editor.tool === 'fill') {
      tools.fill(at);
      return true;
    } else if (editor.tool === 'pick') {
      tools.pickTile(at);
      return true;
    } else if (paints(editor.tool)) {
      setTile(editor.level, at[0], at[1], editor.code);
    } else {
      return true;
    }
    editor.text = fileText();
    if (editor.text !== before) record(before);
    changed();
    return true;
  }
  return false;
}

// The tool from now on (placing someone returns to the tool before once placed).
export function pickTool(tool) {
  if (editor.readOnly) return;
  if (tool !== 'select') tools.drop();
  if (WHO.includes(tool)) {
    if (!placing()) editor.back = editor.tool;
    if (editor.tool === tool) tool = editor.back;
  }
  editor.tool = tool;
  showControls();
  drawMarks();
}
// The tile painted with from now on; a tool that paints nothing gives way to the brush.
export function pickCode(code) {
  if (editor.readOnly) return;
  editor.code = code;
  if (!paints(editor.tool)) pickTool(placing() && paints(editor.back) ? editor.back : 'paint');
  showControls();
}

export function toggleGrid() {
  editor.grid = !editor.grid;
  $('grid').setAttribute('aria-pressed', String(editor.grid));
  drawMarks();
}

const TOOL_KEYS = Object.fromEntries(TOOLS.map(([tool, key]) => [key.toLowerCase(), tool]));
const NUDGES = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

function key(e) {
  if (!$('play').hidden) {
    if (e.key === 'Escape') { e.preventDefault(); leavePlay(); }
    return;
  }
  const ctrl = e.ctrlKey || e.metaKey;
  const typing = (e.target.tagName === 'INPUT' && e.target.type !== 'file' && e.target.type !== 'range') ||
    e.target.tagName === 'TEXTAREA';
  const lower = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const onRoom = e.target === $('over') || e.target === document.body;
  if (typing || e.target.tagName === 'SELECT') return;  // the field's, or the list's own
  if (ctrl && !e.altKey) {
    const edits = { z: () => (e.shiftKey ? redo() : undo()), y: redo };
    const blocks = { c: tools.copySelection, x: tools.cutSelection, v: tools.paste };
    if (edits[lower]) {
      e.preventDefault();
      tools.drop();
      edits[lower]();
    } else if (blocks[lower] && !editor.readOnly && onRoom && !String(window.getSelection() || '')) {
      // (text selected on the page is the browser's to copy)
      e.preventDefault();
      blocks[lower]();
    } else if (lower === 'a' && e.target === $('over') && !editor.readOnly) {
      e.preventDefault();
      pickTool('select');
      tools.select({ x: 0, y: 0, w: editor.kinds.columns, h: editor.kinds.rows });
    }
    return;
  }
  if (e.altKey) return;
  const block = editor.floating || editor.selection;
  if (NUDGES[e.key] && block && !editor.readOnly && onRoom) {
    e.preventDefault();
    tools.nudge(...NUDGES[e.key]);
  } else if ((e.key === 'Delete' || e.key === 'Backspace') && block && !editor.readOnly) {
    e.preventDefault();
    tools.clearSelection();
  } else if (e.key === 'Enter' && editor.floating) {
    e.preventDefault();
    tools.drop();
  } else if (e.target === $('over') && roomKey(e)) {
    e.preventDefault();
  } else if (e.key === 'Escape') {
    if (editor.floating) tools.drop();
    else if (placing()) pickTool(editor.back);
    else if (editor.selection) tools.select(null);
  } else if (e.shiftKey && /^Digit[1-9]$/.test(e.code) && Number(e.code.slice(5)) <= editor.kinds.levels) {
    tools.leaveRoom(Number(e.code.slice(5)));
  } else if (e.key === 'PageUp' || e.key === 'PageDown') {
    e.preventDefault();
    const n = editor.level + (e.key === 'PageUp' ? -1 : 1);
    if (n >= 1 && n <= editor.kinds.levels) tools.leaveRoom(n);
  } else if (e.shiftKey) {
    // no other key with Shift is the editor's
  } else if (/^[0-9]$/.test(e.key)) {
    // The palette's entries in the order it shows them: 1 the first, 0 the tenth.
    const entry = editor.kinds.codes[(Number(e.key) + 9) % 10];
    if (entry) pickCode(entry.code);
  } else if (TOOL_KEYS[lower]) {
    pickTool(TOOL_KEYS[lower]);
  } else if (lower === 'g') {
    toggleGrid();
  } else if (lower === 'p') {
    e.preventDefault();
    play();
  } else if (e.key === '+' || e.key === '=') {
    zoomBy(1.25);
  } else if (e.key === '-') {
    zoomBy(0.8);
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
  over.addEventListener('wheel', wheel, { passive: false });
  window.addEventListener('keydown', key);
}

// For the tests: the page point at the middle of a cell as the view now shows it.
export const cellPoint = ([column, row]) => {
  const t = editor.kinds.tile;
  return clientPoint((column + 0.5) * t, (row + 0.5) * t);
};
// The page point of `who`'s handle.
export const handlePoint = (who) => clientPoint(...handleOf(who));
