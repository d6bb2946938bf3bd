// drawing.js — the room on the editor's page: drawn by the game's own drawing (the game's
// C++ on a canvas of its own, through shared/canvas.js) with the stranger, the item and
// the cat where they come to rest, shown through the room's view (the whole room at the
// largest scale that fits, or zoomed in and panned), and the marks over it: the grid, the
// solid tiles drawn as background, where each of the three was placed (faintly, with the
// handle that drags it), the goal marker's drop and resting place, the route the solver
// found and Vodiv on it where the slider stands, the selection, each problem's cell and
// the keyboard's cursor; and a sheet cell painted on a button's canvas.
import { CanvasDrawing } from '../shared/canvas.js';
import { $ } from '../shared/dom.js';
import { drawRoom, field, header, roomOf } from './bridge.js';
import { editor, WHO } from './state.js';

// The game's drawing, on the room's own picture: a canvas never shown, at a whole number
// of pixels per room pixel, from which the view is drawn.
export const roomDrawing = new CanvasDrawing();
const picture = document.createElement('canvas');
let pictureOf = null;  // what the picture shows: the level, the file and its scale
const MOST_PICTURE_SCALE = 4;  // beyond this the view enlarges the picture's pixels
const MOST_ZOOM_CELL = 96;     // CSS pixels a cell at the most zoom

export function attachRoom() { roomDrawing.attach(picture); }

// The room's view at the largest whole scale that fits beside (or above) the side panel,
// the tools and the palette, on whole device pixels; where not even the room's own size
// fits (a phone), as large as the width allows. Zoomed in, the view keeps that size and
// shows a part of the room.
export function fit() {
  const [w, h] = editor.kinds.picture;
  const wide = window.innerWidth >= 1000;
  const side = wide ? Math.min(520, Math.max(300, window.innerWidth * 0.25)) + 16 : 0;
  const pad = window.innerWidth <= 700 ? 16 : 24;
  const stage = $('stage');
  const top = stage.getBoundingClientRect().top + window.scrollY;
  const below = $('strip').offsetHeight + $('tool-name').offsetHeight + 16;
  const availableWidth = window.innerWidth - side - pad;
  // Below the panel, the room still fits the window's height once the page is scrolled
  // to it (a phone held sideways).
  const availableHeight = wide ? window.innerHeight - top - below : window.innerHeight - 16;
  let css = Math.floor(Math.min(availableWidth / w, availableHeight / h));
  if (css < 1) css = Math.max(0.25, Math.min(1, availableWidth / w, availableHeight / h));
  const dpr = window.devicePixelRatio || 1;
  // The view's canvases in device pixels, so that nothing of them is scaled again.
  const cw = Math.round(w * css * dpr), ch = Math.round(h * css * dpr);
  for (const c of [$('room'), $('over')]) {
    if (c.width !== cw || c.height !== ch) { c.width = cw; c.height = ch; }
    c.style.width = `${cw / dpr}px`;
    c.style.height = `${ch / dpr}px`;
  }
  stage.style.width = `${cw / dpr}px`;
  stage.style.height = `${ch / dpr}px`;
  $('work').style.maxWidth = `${Math.max(cw / dpr, 0)}px`;
  editor.fitCss = cw / dpr / w;
  setZoom(editor.view.zoom);
}

// The most zoom: a cell of MOST_ZOOM_CELL CSS pixels (and never less than twice the room).
export const mostZoom = () => Math.max(2, MOST_ZOOM_CELL / (editor.kinds.tile * editor.fitCss));

// The view at `zoom` (1 to mostZoom), keeping room pixel (ax, ay) where it shows (the
// middle of the view unless told), panned no further than the room's edges.
export function setZoom(zoom, ax = null, ay = null) {
  const [w, h] = editor.kinds.picture;
  const v = editor.view;
  const was = v.zoom;
  v.zoom = Math.max(1, Math.min(mostZoom(), zoom));
  const cx = ax ?? v.x + w / was / 2, cy = ay ?? v.y + h / was / 2;
  // The anchor stays at the same place of the view.
  v.x = cx - (cx - v.x) * was / v.zoom;
  v.y = cy - (cy - v.y) * was / v.zoom;
  panTo(v.x, v.y);
}
// The view's top-left at room pixel (x, y), within the room.
export function panTo(x, y) {
  const [w, h] = editor.kinds.picture;
  const v = editor.view;
  v.x = Math.max(0, Math.min(w - w / v.zoom, x));
  v.y = Math.max(0, Math.min(h - h / v.zoom, y));
  editor.scale = $('room').width / w * v.zoom;
}

// The room pixel under a point of the page (client pixels), and back.
export function roomPoint(clientX, clientY) {
  const box = $('over').getBoundingClientRect();
  const css = editor.fitCss * editor.view.zoom;
  return [editor.view.x + (clientX - box.left) / css, editor.view.y + (clientY - box.top) / css];
}
export function clientPoint(x, y) {
  const box = $('over').getBoundingClientRect();
  const css = editor.fitCss * editor.view.zoom;
  return [box.left + (x - editor.view.x) * css, box.top + (y - editor.view.y) * css];
}
// The cell under a point of the page, or null outside the room or the view.
export function cellAt(clientX, clientY) {
  const box = $('over').getBoundingClientRect();
  if (clientX < box.left || clientX >= box.right || clientY < box.top || clientY >= box.bottom) return null;
  const [x, y] = roomPoint(clientX, clientY);
  const { columns, rows, tile } = editor.kinds;
  const column = Math.floor(x / tile), row = Math.floor(y / tile);
  return column >= 0 && column < columns && row >= 0 && row < rows ? [column, row] : null;
}

export function draw() {
  showRoom();
  drawMarks();
}

// The room's picture drawn into the view: the game's C++ draws it again when the file,
// the level or the scale the view needs have changed.
function showRoom() {
  const [w, h] = editor.kinds.picture;
  const s = editor.scale, { x, y } = editor.view;
  const scale = Math.min(MOST_PICTURE_SCALE, Math.max(1, Math.ceil(s - 1e-9)));
  const key = `${editor.level}\n${scale}\n${editor.text}`;
  if (pictureOf !== key) {
    if (picture.width !== w * scale) { picture.width = w * scale; picture.height = h * scale; }
    roomDrawing.ctx.imageSmoothingEnabled = false;
    drawRoom(editor.level, picture.width, picture.height);
    pictureOf = key;
  }
  const c = $('room').getContext('2d', { alpha: false });
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.fillStyle = '#000';
  c.fillRect(0, 0, c.canvas.width, c.canvas.height);
  // Made smaller, smoothed (a fraction of a pixel would drop whole rows); made bigger,
  // each pixel kept sharp.
  c.imageSmoothingEnabled = s < scale;
  c.drawImage(picture, 0, 0, picture.width, picture.height, -x * s, -y * s, w * s, h * s);
}

const COLOURS = { stranger: '255,140,40', item: '255,60,60', cat: '200,120,255' };
const HANDLE = 5;  // the radius of an actor's handle, in room pixels

// The handle of `who`'s placed cell: its centre, in room pixels.
export function handleOf(who) {
  const t = editor.kinds.tile;
  return [header(`${who}Column`) * t + t - HANDLE - 1, header(`${who}Row`) * t + HANDLE + 1];
}
export const HANDLE_REACH = { mouse: HANDLE + 3, touch: HANDLE + 10 };

export function drawMarks() {
  const c = $('over').getContext('2d');
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.clearRect(0, 0, c.canvas.width, c.canvas.height);
  if (!editor.room) return;
  const s = editor.scale, { x: vx, y: vy } = editor.view;
  c.setTransform(s, 0, 0, s, -vx * s, -vy * s);
  const t = editor.kinds.tile, { columns, rows } = editor.kinds;
  const px = 1 / s;                                // one device pixel, in room pixels
  const line = Math.max(1, Math.round(s)) * px;    // about one room pixel, at least one device pixel
  if (editor.grid) {
    c.fillStyle = 'rgba(0,0,0,0.3)';
    for (let x = 1; x < columns; ++x) c.fillRect(x * t, 0, px, rows * t);
    for (let y = 1; y < rows; ++y) c.fillRect(0, y * t, columns * t, px);
  }
  // A solid tile that looks like background would be invisible: marked.
  const hidden = hiddenSolid();
  editor.room.codes.forEach((codes, r) => codes.forEach((code, col) => {
    if (hidden.has(code)) markHidden(c, col * t, r * t, t, 1);
  }));
  const half = t / 2;
  const fall = (from, to) => {
    c.setLineDash([4, 3]);
    c.beginPath();
    c.moveTo(from[0] + half, from[1] + half);
    c.lineTo(to[0] + half, to[1] + half);
    c.stroke();
    c.setLineDash([]);
  };
  const sprite = (cell, x, y, alpha, mirrored = false) => {
    if (!editor.sheet) return;
    c.save();
    c.globalAlpha = alpha;
    c.imageSmoothingEnabled = false;
    c.translate(x, y);
    if (mirrored) { c.translate(t, 0); c.scale(-1, 1); }
    c.drawImage(editor.sheet, cell[0], cell[1], t, t, 0, 0, t, t);
    c.restore();
  };
  if (editor.goal) {
    const { from, rest } = editor.goal;
    c.strokeStyle = 'rgba(255,220,0,0.9)';
    c.lineWidth = line;
    fall(from, rest);
    sprite(editor.goal.cell, rest[0], rest[1], 0.6);
    c.strokeStyle = 'rgba(255,220,0,0.9)';
    c.strokeRect(rest[0], rest[1], t, t);
  }
  // Where the stranger, the item and the cat were placed: the cell faintly, a line down
  // to where each comes to rest (or to the room's foot, where it falls out), and the
  // handle that moves it.
  if (editor.rest) {
    for (const who of WHO) {
      const placed = [header(`${who}Column`) * t, header(`${who}Row`) * t];
      const rest = editor.rest[who];
      c.strokeStyle = `rgba(${COLOURS[who]},0.9)`;
      c.lineWidth = line;
      sprite(actorCell(who), placed[0], placed[1], 0.35);
      c.setLineDash([2, 2]);
      c.strokeRect(placed[0] + line / 2, placed[1] + line / 2, t - line, t - line);
      c.setLineDash([]);
      if (rest.out) {
        fall(placed, [placed[0], rows * t - half]);
        c.fillStyle = `rgb(${COLOURS[who]})`;
        c.beginPath();
        c.moveTo(placed[0] + half - 6, rows * t - 8);
        c.lineTo(placed[0] + half + 6, rows * t - 8);
        c.lineTo(placed[0] + half, rows * t);
        c.fill();
      } else if (Math.abs(rest.y - placed[1]) > 3 || Math.abs(rest.x - placed[0]) > 3) {
        fall(placed, [rest.x, rest.y]);
      }
      const [hx, hy] = handleOf(who);
      c.fillStyle = `rgb(${COLOURS[who]})`;
      c.strokeStyle = '#000';
      c.beginPath();
      c.arc(hx, hy, HANDLE, 0, 2 * Math.PI);
      c.fill();
      c.stroke();
    }
  }
  const route = editor.result && editor.result.route;
  if (route) {
    c.strokeStyle = 'rgba(40,120,255,0.85)';
    c.lineWidth = 2 * line;
    c.lineJoin = 'round';
    c.beginPath();
    route.path.forEach(([x, y], i) => (i ? c.lineTo : c.moveTo).call(c, x + half, y + half));
    c.stroke();
    const dot = (at, color) => {
      if (!at) return;
      c.fillStyle = color;
      c.strokeStyle = '#000';
      c.lineWidth = line;
      c.beginPath();
      c.arc(at[0] + half, at[1] + half, 5, 0, 2 * Math.PI);
      c.fill();
      c.stroke();
    };
    dot(route.itemUsedAt, 'rgb(255,60,60)');
    dot(route.goalReachedAt, 'rgb(40,200,60)');
    const n = editor.routeFrame;
    if (n !== null && route.path[n]) {
      const [x, y] = route.path[n];
      const [left, top, mirrored] = route.cells ? route.cells[n] : [...editor.kinds.vodiv, 0];
      sprite([left, top], x, y, 1, mirrored === 1);
      c.strokeStyle = 'rgb(40,120,255)';
      c.lineWidth = line;
      c.strokeRect(x, y, t, t);
    }
  }
  for (const [n, p] of problemsShown().entries()) {
    if (p.level !== editor.level) continue;
    const box = problemBox(p);
    if (!box) continue;
    const [x, y, bw, bh] = box;
    c.strokeStyle = 'rgb(255,64,64)';
    c.lineWidth = 2 * line;
    c.strokeRect(x * t + line, y * t + line, bw * t - 2 * line, bh * t - 2 * line);
    c.fillStyle = 'rgb(255,64,64)';
    c.fillRect(x * t, y * t, 10, 10);
    c.fillStyle = '#fff';
    c.font = '8px sans-serif';
    c.textBaseline = 'top';
    c.fillText(String(n + 1), x * t + 2, y * t + 1);
  }
  // The selection, and a block being moved.
  const sel = editor.floating ? { x: editor.floating.x, y: editor.floating.y, w: editor.floating.block[0].length,
                                  h: editor.floating.block.length } : editor.selection;
  if (sel) {
    c.lineWidth = 2 * px;
    c.strokeStyle = '#000';
    c.strokeRect(sel.x * t, sel.y * t, sel.w * t, sel.h * t);
    c.strokeStyle = '#fff';
    c.setLineDash([4, 3]);
    c.strokeRect(sel.x * t, sel.y * t, sel.w * t, sel.h * t);
    c.setLineDash([]);
    if (editor.floating) {
      c.fillStyle = 'rgba(255,255,255,0.12)';
      c.fillRect(sel.x * t, sel.y * t, sel.w * t, sel.h * t);
    }
  }
  if (editor.flash) {
    const [x, y, bw, bh] = editor.flash;
    c.strokeStyle = '#fff';
    c.lineWidth = 3 * line;
    c.strokeRect(x * t, y * t, bw * t, bh * t);
  }
  if (editor.cursor && document.activeElement === $('over')) {
    const [x, y] = editor.cursor;
    c.lineWidth = px;
    c.strokeStyle = '#fff';
    c.strokeRect(x * t + px / 2, y * t + px / 2, t - px, t - px);
    c.strokeStyle = '#000';
    c.strokeRect(x * t + 1.5 * px, y * t + 1.5 * px, t - 3 * px, t - 3 * px);
  }
}

// The sheet cell `who` shows, by the room's types.
export function actorCell(who) {
  const { kinds } = editor;
  if (who === 'cat') return kinds.cat;
  if (who === 'stranger') return (kinds.strangers.find((s) => s.type === header('strangerType')) || { cell: kinds.cat }).cell;
  return (kinds.items.find((s) => s.type === header('itemType')) || kinds.idleItem).cell;
}

// The codes of solid tiles drawn as another code's background.
export function hiddenSolid() {
  return new Set(editor.kinds.codes.filter((x) => x.solid && x.looksLike !== x.code).map((x) => x.code));
}
// The mark of such a tile: a dashed frame and a cross, `size` pixels at (x, y).
export function markHidden(c, x, y, size, k) {
  c.save();
  c.strokeStyle = 'rgba(0,0,0,0.6)';
  c.lineWidth = Math.max(1, Math.round(k));
  c.setLineDash([3 * k, 3 * k]);
  const m = 3 * k;
  c.strokeRect(x + m, y + m, size - 2 * m, size - 2 * m);
  c.beginPath();
  c.moveTo(x + m, y + m);
  c.lineTo(x + size - m, y + size - m);
  c.moveTo(x + size - m, y + m);
  c.lineTo(x + m, y + size - m);
  c.stroke();
  c.restore();
}

// The cells a problem concerns, as [column, row, columns, rows]: a tile's own, the
// cell of a header value's actor (kept within the room when it stands outside), the
// whole room for its look, or nothing for a problem of the whole file.
export function problemBox(p) {
  if (p.level === 0 || !editor.room) return null;
  const { columns, rows } = editor.kinds;
  if (p.field === -1) return [p.tileColumn, p.tileRow, 1, 1];
  const name = editor.kinds.header[p.field];
  if (name === 'tileRow') return [0, 0, columns, rows];
  const who = name.startsWith('stranger') ? 'stranger' : name.startsWith('item') ? 'item' : 'cat';
  const room = p.level === editor.level ? editor.room : roomOf(p.level);
  const h = (f) => room.header[field(f)];
  const clamp = (v, n) => Math.max(0, Math.min(n - 1, v));
  return [clamp(h(`${who}Column`), columns), clamp(h(`${who}Row`), rows), 1, 1];
}
// The problems to show: those of the file as the maker opened it (their lines and
// columns are that file's) while it is unchanged, else those of the file as it now is.
export function problemsShown() {
  return editor.opened && editor.opened.text === editor.text ? editor.opened.problems : editor.problems;
}

// A sheet cell ([left, top]: `cells` cells wide) on a button's canvas.
export function paintCell(canvas, [left, top], cells = 1) {
  const c = canvas.getContext('2d');
  const size = editor.kinds.cell;
  c.clearRect(0, 0, canvas.width, canvas.height);
  if (editor.sheet) c.drawImage(editor.sheet, left, top, size * cells, size, 0, 0, size * cells, size);
}
