// drawing.js — the room on the editor's page: drawn by the game's own drawing (the game's
// C++ on the room's canvas, through shared/canvas.js), at the largest whole scale that
// fits, and the marks over it: the grid, the solid tiles drawn as background, the goal
// marker's drop and resting place, the route the solver found, each problem's cell and the
// keyboard's cursor; and a sheet cell painted on a button's canvas.
import { CanvasDrawing } from '../shared/canvas.js';
import { $ } from '../shared/dom.js';
import { drawRoom, field, roomOf } from './bridge.js';
import { editor } from './state.js';

// The game's drawing on the room's canvas.
export const roomDrawing = new CanvasDrawing();

// The room at the largest whole scale that fits beside (or above) the side panel, on
// whole device pixels; where not even the room's own size fits (a phone), as large as
// the width allows.
export function fit() {
  const [w, h] = editor.kinds.picture;
  const wide = window.innerWidth >= 1000;
  const side = wide ? Math.min(520, Math.max(300, window.innerWidth * 0.25)) + 16 : 0;
  const pad = window.innerWidth <= 700 ? 16 : 24;
  const room = $('room');
  const top = room.getBoundingClientRect().top + window.scrollY;
  const below = 12;
  const availableWidth = window.innerWidth - side - pad;
  // Below the panel, the room still fits the window's height once the page is scrolled
  // to it (a phone held sideways).
  const availableHeight = wide ? window.innerHeight - top - below : window.innerHeight - 16;
  let css = Math.floor(Math.min(availableWidth / w, availableHeight / h));
  if (css < 1) css = Math.max(0.25, Math.min(1, availableWidth / w, availableHeight / h));
  // The canvas in device pixels, so that a room pixel is whole device pixels wherever
  // the screen's pixel ratio allows; elsewhere the next whole scale up, which the
  // browser shrinks (drawn at a fraction, the tiles would leave seams between them).
  const dpr = window.devicePixelRatio || 1;
  const device = Number.isInteger(css * dpr) ? css * dpr : Math.ceil(css * dpr);
  const cw = w * device, ch = h * device;
  room.classList.toggle('shrunk', !Number.isInteger(css * dpr));
  $('over').classList.toggle('shrunk', !Number.isInteger(css * dpr));
  for (const c of [room, $('over')]) {
    if (c.width !== cw || c.height !== ch) { c.width = cw; c.height = ch; }
    c.style.width = `${w * css}px`;
    c.style.height = `${h * css}px`;
  }
  $('work').style.maxWidth = `${w * css}px`;
  editor.scale = cw / w;
  roomDrawing.ctx.imageSmoothingEnabled = false;
}

export function draw() {
  drawRoom(editor.level, $('room').width, $('room').height);
  drawMarks();
}

export function drawMarks() {
  const c = $('over').getContext('2d');
  const k = editor.scale, t = editor.kinds.tile * k, { columns, rows } = editor.kinds;
  c.clearRect(0, 0, c.canvas.width, c.canvas.height);
  if (!editor.room) return;
  const line = Math.max(1, Math.round(k));
  if (editor.grid) {
    c.fillStyle = 'rgba(0,0,0,0.3)';
    for (let x = 1; x < columns; ++x) c.fillRect(Math.round(x * t), 0, 1, rows * t);
    for (let y = 1; y < rows; ++y) c.fillRect(0, Math.round(y * t), columns * t, 1);
  }
  // A solid tile that looks like background would be invisible: marked.
  const hidden = hiddenSolid();
  editor.room.codes.forEach((codes, r) => codes.forEach((code, col) => {
    if (hidden.has(code)) markHidden(c, col * t, r * t, t, k);
  }));
  const half = editor.kinds.tile / 2;
  if (editor.goal) {
    const [fx, fy] = editor.goal.from, [rx, ry] = editor.goal.rest;
    c.strokeStyle = 'rgba(255,220,0,0.9)';
    c.lineWidth = line;
    c.setLineDash([4 * k, 3 * k]);
    c.beginPath();
    c.moveTo((fx + half) * k, (fy + half) * k);
    c.lineTo((rx + half) * k, (ry + half) * k);
    c.stroke();
    c.setLineDash([]);
    if (editor.sheet) {
      c.globalAlpha = 0.6;
      c.imageSmoothingEnabled = false;
      c.drawImage(editor.sheet, editor.goal.cell[0], editor.goal.cell[1], editor.kinds.tile, editor.kinds.tile,
                  rx * k, ry * k, t, t);
      c.globalAlpha = 1;
    }
    c.strokeRect(rx * k, ry * k, t, t);
  }
  const route = editor.result && editor.result.route;
  if (route) {
    c.strokeStyle = 'rgba(40,120,255,0.85)';
    c.lineWidth = 2 * line;
    c.lineJoin = 'round';
    c.beginPath();
    route.path.forEach(([x, y], i) => (i ? c.lineTo : c.moveTo).call(c, (x + half) * k, (y + half) * k));
    c.stroke();
    const dot = (at, color) => {
      if (!at) return;
      c.fillStyle = color;
      c.strokeStyle = '#000';
      c.lineWidth = line;
      c.beginPath();
      c.arc((at[0] + half) * k, (at[1] + half) * k, 5 * k, 0, 2 * Math.PI);
      c.fill();
      c.stroke();
    };
    dot(route.itemUsedAt, 'rgb(255,60,60)');
    dot(route.goalReachedAt, 'rgb(40,200,60)');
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
    c.fillRect(x * t, y * t, 10 * k, 10 * k);
    c.fillStyle = '#fff';
    c.font = `${8 * k}px sans-serif`;
    c.textBaseline = 'top';
    c.fillText(String(n + 1), x * t + 2 * k, y * t + 1 * k);
  }
  if (editor.flash) {
    const [x, y, bw, bh] = editor.flash;
    c.strokeStyle = '#fff';
    c.lineWidth = 3 * line;
    c.strokeRect(x * t, y * t, bw * t, bh * t);
  }
  if (editor.cursor && document.activeElement === $('over')) {
    const [x, y] = editor.cursor;
    c.strokeStyle = '#fff';
    c.lineWidth = line;
    c.strokeRect(x * t + 0.5, y * t + 0.5, t - 1, t - 1);
    c.strokeStyle = '#000';
    c.strokeRect(x * t + 0.5 + line, y * t + 0.5 + line, t - 1 - 2 * line, t - 1 - 2 * line);
  }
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
