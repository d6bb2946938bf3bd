// editor.js — the level editor's page: paint a room, place its stranger, item and cat,
// and see at once whether the room can be finished, and how; play it in the game, keep it
// in the browser, and pass it on as a file or a link.
//
// The level file itself, its problems, the goal marker's resting place, what the game's
// things are and the room's picture are the game's own C++ (quillibrant-editor.js,
// src/app/web/editor); the solver's verdict and route come from the level tools' worker
// (solver-worker.js), asked again after every change (a search still running is ended
// first). This script only keeps the page: the canvas and its marks, the mouse, keys and
// fingers, undo and redo (which lines of the file a change changed), the browser's storage
// and clipboard, and the game page to play the room in.
'use strict';

const $ = (id) => document.getElementById(id);
const VERSION = '@VERSION@';
const versioned = (file) => `${file}?v=${VERSION}`;
const SAVED_KEY = 'quillibrant.editor';
const MAX_FILE_BYTES = 16 << 20;  // far more than any level file; a bigger one is refused
const VERDICTS_KEPT = 64;         // verdicts remembered for texts seen before (undo, redo)

// The browser's storage, every use guarded: a private window's storage that throws, or
// a full one, changes nothing else (the caller is told, to say so).
const storage = {
  get(key) { try { return window.localStorage.getItem(key); } catch (e) { return null; } },
  set(key, value) { try { window.localStorage.setItem(key, value); return true; } catch (e) { return false; } },
};

// Which lines of the file a change changed: [[line, before, after], ...]. The file is
// always the game's tidy layout, 13 lines a level, so a change is a few lines.
function lineChanges(before, after) {
  const a = before.split('\n'), b = after.split('\n');
  if (a.length !== b.length) return [[-1, before, after]];  // the whole text
  const changes = [];
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) changes.push([i, a[i], b[i]]);
  return changes;
}
// The text with a change's lines put back (`side` 1) or put again (2).
function withChanges(text, changes, side) {
  if (changes.length === 1 && changes[0][0] === -1) return changes[0][side];
  const lines = text.split('\n');
  for (const change of changes) lines[change[0]] = change[side];
  return lines.join('\n');
}

// The game's drawing on the room's canvas (canvas.js), as the game page has it.
var Quill = Object.assign({ canvas: null, ctx: null, sheets: [], fontFamily: null, textCanvas: null }, QuillDrawing);

const Editor = {
  kinds: null,                // what the game's things are (quill_editor_kinds)
  level: 1,
  text: '',                   // the file being edited, as the game's C++ writes it
  fileName: 'level1.txt',     // the name a download gets
  undos: [], redos: [],       // changes: {level, lines}, the latest last
  opened: null,               // the file as the maker opened it: {name, text (as then written), problems}
  tool: { kind: 'tile', code: 1 },
  grid: false,
  scale: 1,                   // canvas pixels per room pixel
  cursor: null,               // the keyboard's cell on the room
  problems: [], goal: null, room: null,
  sheet: null,                // the sprite sheet, decoded
  worker: null, spare: null, job: 0, searching: null, result: null,
  verdicts: new Map(),        // text + level -> the solver's result
  stroke: null,               // a paint or a drag under way
  flash: null,                // a problem's cell, shown for a moment

  // --- the game's C++ --------------------------------------------------------------------
  call(name, types = [], args = []) { return Module.ccall(name, 'number', types, args); },
  json(name, types = [], args = []) { return JSON.parse(Module.UTF8ToString(this.call(name, types, args))); },
  readText() { this.text = Module.UTF8ToString(this.call('quill_editor_text')); },
  // Opens bytes (a file's, or text as UTF-8) in the C++: its answer.
  openBytes(bytes) {
    const at = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, at);
    try {
      return JSON.parse(Module.UTF8ToString(Module._quill_editor_open(at, bytes.length)));
    } finally {
      Module._free(at);
    }
  },
  field(name) { return this.kinds.header.indexOf(name); },
  header(name) { return this.room.header[this.field(name)]; },

  // --- opening, keeping, sharing -----------------------------------------------------------
  // Opens a level file (bytes, or text) as one change, which undo takes back; false (and
  // the reason said) when the game cannot read it, and then what was open stays.
  open(content, name, { level = null, quiet = false } = {}) {
    const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : content;
    const before = this.text;
    const opened = this.openBytes(bytes);
    if (opened.problem) {
      if (before) this.openBytes(new TextEncoder().encode(before));
      this.say(`${name.startsWith('the ') ? `T${name.slice(1)}` : name} cannot be opened: ${opened.problem}.${before ? ' What you had stays open.' : ''}`);
      return false;
    }
    this.readText();
    this.opened = { name, text: this.text, problems: opened.problems };
    if (level) this.level = level;
    if (before && before !== this.text) this.record({ level: this.level, lines: lineChanges(before, this.text) });
    this.changed();
    if (!quiet) {
      const n = opened.problems.length;
      this.say(`Opened ${name}${n ? `: ${n} problem${n === 1 ? '' : 's'} in it, listed with their lines and columns` : ''}.` +
               (before && before !== this.text ? ' Undo brings back what you had.' : ''), n > 0);
    }
    return true;
  },
  async openShipped() {
    try {
      const r = await fetch(versioned('assets/level1.txt'));
      if (!r.ok) throw new Error(`the server answered ${r.status}`);
      return this.open(new Uint8Array(await r.arrayBuffer()), 'the shipped levels', { quiet: !this.text });
    } catch (e) {
      this.say(`The shipped levels cannot be read (${e.message || e}).${this.text ? ' What you had stays open.' : ''}`);
      return false;
    }
  },
  async openFile(file) {
    if (file.size > MAX_FILE_BYTES) {
      this.say(`${file.name} cannot be opened: at ${(file.size / 1048576).toFixed(1)} MB it is far too big to be a level file. What you had stays open.`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      this.say(`${file.name} cannot be read (${e.message || e}). What you had stays open.`);
      return;
    }
    if (this.open(bytes, file.name)) {
      this.fileName = file.name;
      this.keep();
    }
  },
  // A level link's levels, at level `level`.
  openLink(link, level) {
    const r = this.json('quill_editor_from_link', ['string'], [link]);
    if (r.problem) {
      this.say(`The level link cannot be opened: ${r.problem}.${this.text ? ' What you had stays open.' : ''}`);
      return false;
    }
    return this.open(r.levels, 'the level link', { level: level >= 1 && level <= this.kinds.levels ? level : 1 });
  },
  // editor.html#levels=TEXT&level=N opens a level link at level N. The address is then
  // cleared, so that a reload shows the work as it now is, not the link again.
  openFromAddress() {
    const at = new URLSearchParams(location.hash.slice(1));
    if (!at.has('levels')) return null;
    try { history.replaceState(null, '', location.pathname + location.search); } catch (e) { /* kept as it is */ }
    return this.openLink(at.get('levels'), Number(at.get('level') || 1));
  },
  // The work kept in the browser after every change, with its undo and redo: a reload or
  // a closed tab loses nothing. A storage too full for the whole history keeps the file
  // and as much of the history as fits.
  keep() {
    const saved = (undos, redos) => storage.set(SAVED_KEY, JSON.stringify({
      version: 1, text: this.text, level: this.level, fileName: this.fileName, undos, redos }));
    let undos = this.undos, redos = this.redos, kept = saved(undos, redos);
    while (!kept && (undos.length || redos.length)) {
      undos = undos.slice(Math.ceil(undos.length / 2));
      redos = redos.length > 1 ? redos.slice(Math.ceil(redos.length / 2)) : [];
      kept = saved(undos, redos);
    }
    const cut = kept && (undos.length < this.undos.length || redos.length < this.redos.length);
    $('saved').textContent = !kept ? 'Not kept in this browser'
      : cut ? `Kept in this browser (the last ${undos.length} undo steps)` : 'Kept in this browser';
    if (!kept) {
      this.say('Your work cannot be kept in this browser: its storage is full or not allowed here. Download the file to keep it; nothing on the page is lost.', false, 'storage');
    } else if (this.said === 'storage') {
      this.say('');
    }
  },
  // The work kept here at the last visit, or nothing.
  kept() {
    const raw = storage.get(SAVED_KEY);
    if (!raw) return null;
    try {
      const k = JSON.parse(raw);
      if (typeof k.text !== 'string') return null;
      const steps = (list) => (Array.isArray(list) ? list.filter((s) => s && Array.isArray(s.lines)) : []);
      return { text: k.text, level: Number(k.level) || 1, fileName: typeof k.fileName === 'string' ? k.fileName : null,
               undos: steps(k.undos), redos: steps(k.redos) };
    } catch (e) {
      return null;
    }
  },
  download() {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([this.text], { type: 'text/plain' }));
    a.download = this.fileName;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    this.say(`Downloaded ${this.fileName}: all five levels, as the game reads them (put it in the game's assets folder as level1.txt, or play it with --levels).`, false);
  },
  link() {
    const r = this.json('quill_editor_link');
    if (r.problem) this.say(`No link can be made: ${r.problem}.`);
    return r.link || null;
  },
  // The game page on these levels, from this page's own address.
  gameLink(start = null) {
    const link = this.link();
    return link && new URL(`index.html#levels=${link}${start ? `&start=${start}` : ''}`, location.href).href;
  },
  async copy(url, what) {
    if (!url) return;
    $('link-out').value = url;
    $('link-row').hidden = false;
    try {
      await navigator.clipboard.writeText(url);
      this.say(`Copied a link that ${what}.`, false);
    } catch (e) {
      $('link-out').focus();
      $('link-out').select();
      this.say(`The browser would not copy it: the link that ${what} is below, selected for you to copy.`, false);
    }
  },

  // --- changes -------------------------------------------------------------------------------
  record(step) {
    this.undos.push(step);
    this.redos = [];
  },
  // One change: `apply` changes the file through the C++; one undo step for it.
  change(apply) {
    const before = this.text;
    apply();
    this.readText();
    if (this.text === before) return false;
    this.record({ level: this.level, lines: lineChanges(before, this.text) });
    this.changed();
    return true;
  },
  undo() { this.back(this.undos, this.redos, 1); },
  redo() { this.back(this.redos, this.undos, 2); },
  // Puts a step's lines back (side 1) or again (2), at its level.
  back(from, to, side) {
    if (from.length === 0 || this.stroke) return;
    const step = from[from.length - 1];
    // The step's lines must be as it left them (a history kept by another tab may not be).
    const lines = this.text.split('\n');
    const now = 3 - side;
    const fits = step.lines.every((c) => (c[0] === -1 ? this.text : lines[c[0]]) === c[now]);
    const opened = fits && this.openBytes(new TextEncoder().encode(withChanges(this.text, step.lines, side)));
    if (!fits || opened.problem) {
      if (opened) this.openBytes(new TextEncoder().encode(this.text));
      this.undos = [];
      this.redos = [];
      this.showControls();
      this.keep();
      this.say('The undo history kept here is not of this file (another tab of the editor changed it): it is cleared; the file is as it was.');
      return;
    }
    to.push(from.pop());
    this.readText();
    this.level = step.level;
    this.changed();
  },
  setTile(column, row, code) {
    return this.call('quill_editor_set_tile', ['number', 'number', 'number', 'number'], [this.level, column, row, code]) === 1;
  },
  setHeader(name, value) {
    return this.call('quill_editor_set_header', ['number', 'number', 'number'], [this.level, this.field(name), value]) === 1;
  },
  // What the file now says: its problems, the room, the goal's resting place; the room
  // drawn again; the work kept; and the solver asked again.
  changed() {
    this.room = this.json('quill_editor_room', ['number'], [this.level]);
    this.problems = this.json('quill_editor_problems');
    this.goal = this.json('quill_editor_goal', ['number'], [this.level]);
    this.showControls();
    this.showProblems();
    this.draw();
    this.keep();
    this.askVerdict();
  },
  setLevel(level) {
    if (level === this.level || this.stroke) return;
    this.level = level;
    this.changed();
  },

  // --- the verdict -----------------------------------------------------------------------------
  newWorker() {
    const worker = new Worker(versioned('solver-worker.js'));
    worker.onmessage = (e) => { if (worker === this.worker) this.heard(e.data); };
    worker.onerror = (e) => {
      e.preventDefault();
      if (worker !== this.worker) return;
      this.searching = null;
      this.showVerdict(`The solver cannot run here (${e.message || 'its worker failed to start'}).`, 'problem');
    };
    return worker;
  },
  // A search still running is for a file that is no more: its worker is ended, and the
  // spare one, already started, takes its place.
  stopSearch() {
    if (!this.searching) return;
    this.worker.terminate();
    this.worker = this.spare || this.newWorker();
    this.spare = null;
    this.searching = null;
    setTimeout(() => { if (!this.spare) this.spare = this.newWorker(); }, 0);
  },
  askVerdict() {
    this.stopSearch();
    this.result = null;
    const stop = this.problems.find((p) => p.level === this.level && p.stopsSearch);
    if (stop) {
      this.showVerdict(stop.message, 'problem');
      $('progress').textContent = 'The solver is not asked until this is put right.';
      this.drawMarks();
      return;
    }
    const key = `${this.level}\n${this.text}`;
    const known = this.verdicts.get(key);
    if (known) {
      this.showResult(known, 'the same room as before: its verdict is known');
      return;
    }
    const job = ++this.job;
    this.searching = { job, key, started: performance.now() };
    this.worker.postMessage({ job, op: 'solve', levels: this.text, level: this.level });
    this.showVerdict('Searching…', 'searching');
    $('progress').textContent = '';
    this.drawMarks();
  },
  heard(m) {
    if (!this.searching || m.job !== this.searching.job) return;
    const seconds = (performance.now() - this.searching.started) / 1000;
    if ('progress' in m) {
      // A way through, shown (and its route drawn) while the search looks for a shorter one.
      if (m.found) {
        this.result = m.found;
        this.showVerdict(`${m.found.verdict}; looking for a shorter route…`, 'searching');
        this.drawMarks();
      }
      $('progress').textContent = `${m.progress.toLocaleString('en')} states searched so far (${seconds.toFixed(1)} s)`;
      return;
    }
    const { key } = this.searching;
    this.searching = null;
    // A spare worker, started once the first search is over (not to slow it), waits to
    // take over from one ended.
    if (!this.spare) this.spare = this.newWorker();
    this.verdicts.set(key, m.result);
    if (this.verdicts.size > VERDICTS_KEPT) this.verdicts.delete(this.verdicts.keys().next().value);
    this.showResult(m.result, `${m.result.states.toLocaleString('en')} states searched in ${seconds.toFixed(2)} s`);
  },
  showResult(r, figures) {
    this.result = r;
    this.showVerdict(r.verdict, r.outcome);
    $('progress').textContent = figures;
    this.drawMarks();
  },
  showVerdict(text, outcome) {
    $('verdict').textContent = text;
    $('verdict').dataset.outcome = outcome;
  },

  // --- drawing ---------------------------------------------------------------------------------
  // The room at the largest whole scale that fits beside (or above) the side panel, on
  // whole device pixels; where not even the room's own size fits (a phone), as large as
  // the width allows.
  fit() {
    const [w, h] = this.kinds.picture;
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
    this.scale = cw / w;
    Quill.ctx.imageSmoothingEnabled = false;
  },
  draw() {
    this.call('quill_editor_draw', ['number', 'number', 'number'], [this.level, $('room').width, $('room').height]);
    this.drawMarks();
  },
  // The marks over the room: the grid, the solid tiles drawn as background, the goal
  // marker's drop and resting place, the route the solver found, each problem's cell and
  // the keyboard's cursor.
  drawMarks() {
    const c = $('over').getContext('2d');
    const k = this.scale, t = this.kinds.tile * k, { columns, rows } = this.kinds;
    c.clearRect(0, 0, c.canvas.width, c.canvas.height);
    if (!this.room) return;
    const line = Math.max(1, Math.round(k));
    if (this.grid) {
      c.fillStyle = 'rgba(0,0,0,0.3)';
      for (let x = 1; x < columns; ++x) c.fillRect(Math.round(x * t), 0, 1, rows * t);
      for (let y = 1; y < rows; ++y) c.fillRect(0, Math.round(y * t), columns * t, 1);
    }
    // A solid tile that looks like background would be invisible: marked.
    const hidden = this.hiddenSolid();
    this.room.codes.forEach((codes, r) => codes.forEach((code, col) => {
      if (hidden.has(code)) this.markHidden(c, col * t, r * t, t, k);
    }));
    if (this.goal) {
      const [fx, fy] = this.goal.from, [rx, ry] = this.goal.rest, half = this.kinds.tile / 2;
      c.strokeStyle = 'rgba(255,220,0,0.9)';
      c.lineWidth = line;
      c.setLineDash([4 * k, 3 * k]);
      c.beginPath();
      c.moveTo((fx + half) * k, (fy + half) * k);
      c.lineTo((rx + half) * k, (ry + half) * k);
      c.stroke();
      c.setLineDash([]);
      if (this.sheet) {
        c.globalAlpha = 0.6;
        c.imageSmoothingEnabled = false;
        c.drawImage(this.sheet, this.goal.cell[0], this.goal.cell[1], this.kinds.tile, this.kinds.tile, rx * k, ry * k, t, t);
        c.globalAlpha = 1;
      }
      c.strokeRect(rx * k, ry * k, t, t);
    }
    const route = this.result && this.result.route;
    if (route) {
      const half = this.kinds.tile / 2;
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
    for (const [n, p] of this.problemsShown().entries()) {
      if (p.level !== this.level) continue;
      const box = this.problemBox(p);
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
    if (this.flash) {
      const [x, y, bw, bh] = this.flash;
      c.strokeStyle = '#fff';
      c.lineWidth = 3 * line;
      c.strokeRect(x * t, y * t, bw * t, bh * t);
    }
    if (this.cursor && document.activeElement === $('over')) {
      c.strokeStyle = '#fff';
      c.lineWidth = line;
      c.strokeRect(this.cursor[0] * t + 0.5, this.cursor[1] * t + 0.5, t - 1, t - 1);
      c.strokeStyle = '#000';
      c.strokeRect(this.cursor[0] * t + 0.5 + line, this.cursor[1] * t + 0.5 + line, t - 1 - 2 * line, t - 1 - 2 * line);
    }
  },
  // The codes of solid tiles drawn as another code's background.
  hiddenSolid() {
    return new Set(this.kinds.codes.filter((x) => x.solid && x.looksLike !== x.code).map((x) => x.code));
  },
  // The mark of such a tile: a dashed frame and a cross, `size` pixels at (x, y).
  markHidden(c, x, y, size, k) {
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
  },
  // The cells a problem concerns, as [column, row, columns, rows]: a tile's own, the
  // cell of a header value's actor (kept within the room when it stands outside), the
  // whole room for its look, or nothing for a problem of the whole file.
  problemBox(p) {
    if (p.level === 0 || !this.room) return null;
    const { columns, rows } = this.kinds;
    if (p.field === -1) return [p.tileColumn, p.tileRow, 1, 1];
    const name = this.kinds.header[p.field];
    if (name === 'tileRow') return [0, 0, columns, rows];
    const who = name.startsWith('stranger') ? 'stranger' : name.startsWith('item') ? 'item' : 'cat';
    const room = p.level === this.level ? this.room : this.json('quill_editor_room', ['number'], [p.level]);
    const h = (f) => room.header[this.field(f)];
    const clamp = (v, n) => Math.max(0, Math.min(n - 1, v));
    return [clamp(h(`${who}Column`), columns), clamp(h(`${who}Row`), rows), 1, 1];
  },
  // The problems to show: those of the file as the maker opened it (their lines and
  // columns are that file's) while it is unchanged, else those of the file as it now is.
  problemsShown() {
    return this.opened && this.opened.text === this.text ? this.opened.problems : this.problems;
  },

  // --- the panels --------------------------------------------------------------------------------
  showControls() {
    const row = this.header('tileRow');
    for (const b of $('levels').children) {
      b.setAttribute('aria-pressed', String(Number(b.dataset.level) === this.level));
      b.classList.toggle('has-problems', this.problemsShown().some((p) => p.level === Number(b.dataset.level)));
    }
    $('undo').disabled = this.undos.length === 0;
    $('redo').disabled = this.redos.length === 0;
    // The palette: each code's cell from this room's sheet row (a solid tile drawn as
    // background marked as the room marks it).
    for (const b of $('palette').children) {
      const code = Number(b.dataset.code);
      const canvas = b.querySelector('canvas');
      this.paintCell(canvas, this.json('quill_editor_cell', ['number', 'number'], [row, code]));
      if (this.hiddenSolid().has(code)) this.markHidden(canvas.getContext('2d'), 0, 0, 32, 1);
      b.setAttribute('aria-pressed', String(this.tool.kind === 'tile' && this.tool.code === code));
    }
    const strangerType = this.header('strangerType'), itemType = this.header('itemType');
    const stranger = this.kinds.strangers.find((s) => s.type === strangerType) || { cell: this.kinds.cat };
    const item = this.kinds.items.find((s) => s.type === itemType) || this.kinds.idleItem;
    this.paintCell($('place-stranger').querySelector('canvas'), stranger.cell);
    this.paintCell($('place-item').querySelector('canvas'), item.cell);
    this.paintCell($('place-cat').querySelector('canvas'), this.kinds.cat);
    for (const who of ['stranger', 'item', 'cat'])
      $(`place-${who}`).setAttribute('aria-pressed', String(this.tool.kind === who));
    $('tool-name').textContent = this.toolName();
    // The looks: one of the rooms' rows, or another the file gives.
    const looks = $('looks');
    looks.querySelector('.odd')?.remove();
    if (!this.kinds.tileRows.includes(row)) looks.append(this.lookButton(row, true));
    for (const b of looks.querySelectorAll('button'))
      b.setAttribute('aria-pressed', String(Number(b.dataset.row) === row));
    this.choose($('stranger-type'), strangerType, `${strangerType}: not a stranger (shows the cat)`);
    this.choose($('item-type'), itemType, `${itemType}: ${this.kinds.idleItem.name}`);
    $('item-does').textContent = item === this.kinds.idleItem ? `An item of type ${itemType} ${item.does}.`
      : `T${item.name.slice(1)} ${item.does}.`;
  },
  // Selects `value` in a list of choices, adding it when the file holds one of its own.
  choose(select, value, oddName) {
    select.querySelector('.odd')?.remove();
    if (![...select.options].some((o) => Number(o.value) === value)) {
      const o = new Option(oddName, String(value));
      o.className = 'odd';
      select.append(o);
    }
    select.value = String(value);
  },
  toolName() {
    const t = this.tool;
    if (t.kind !== 'tile') return `Placing the ${t.kind}: click or tap a cell (or drag it on the room).`;
    const code = this.kinds.codes.find((c) => c.code === t.code);
    return `Painting tile ${t.code}, ${code.name}: click or drag on the room.`;
  },
  paintCell(canvas, [left, top], cells = 1) {
    const c = canvas.getContext('2d');
    c.clearRect(0, 0, canvas.width, canvas.height);
    if (this.sheet) c.drawImage(this.sheet, left, top, 32 * cells, 32, 0, 0, 32 * cells, 32);
  },
  showProblems() {
    const list = $('problems');
    list.textContent = '';
    const shown = this.problemsShown();
    const asOpened = shown !== this.problems;
    if (asOpened && shown.length) {
      const h = document.createElement('h3');
      h.textContent = `In ${this.opened.name} as opened (its lines and columns):`;
      list.append(h);
    }
    shown.forEach((p, n) => {
      const li = document.createElement('li');
      li.innerHTML = `<b>${n + 1}</b> `;
      li.append(`line ${p.line}, column ${p.column}: ${p.message}`);
      if (p.level !== this.level) li.className = 'elsewhere';
      li.tabIndex = 0;
      const show = () => this.showProblem(p);
      li.addEventListener('click', show);
      li.addEventListener('keydown', (e) => { if (e.key === 'Enter') show(); });
      list.append(li);
    });
    if (shown.length === 0) {
      const li = document.createElement('li');
      li.className = 'none';
      li.textContent = 'None: the checker finds nothing wrong with the file.';
      list.append(li);
    }
  },
  // Goes to a problem's room and shows its cell for a moment.
  showProblem(p) {
    if (p.level && p.level !== this.level) this.setLevel(p.level);
    this.flash = this.problemBox(p);
    this.drawMarks();
    clearTimeout(this.flashTimer);
    this.flashTimer = setTimeout(() => { this.flash = null; this.drawMarks(); }, 1200);
  },
  say(text, bad = true, tag = null) {
    $('message').textContent = text;
    $('message').hidden = !text;
    $('message').classList.toggle('good', !bad);
    this.said = tag;
  },

  // --- the mouse, fingers and keys on the room ------------------------------------------------------
  cellAt(e) {
    const box = $('over').getBoundingClientRect();
    const { columns, rows } = this.kinds;
    const column = Math.floor((e.clientX - box.left) / box.width * columns);
    const row = Math.floor((e.clientY - box.top) / box.height * rows);
    return column >= 0 && column < columns && row >= 0 && row < rows ? [column, row] : null;
  },
  // Which of the stranger, the item and the cat stands on a cell (by the file's places).
  actorAt([column, row]) {
    for (const who of ['item', 'stranger', 'cat'])
      if (this.header(`${who}Column`) === column && this.header(`${who}Row`) === row) return who;
    return null;
  },
  place(who, [column, row]) {
    const a = this.setHeader(`${who}Column`, column);
    const b = this.setHeader(`${who}Row`, row);
    return a || b;
  },
  pressed(e) {
    if (this.stroke || !e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
    const at = this.cellAt(e);
    if (!at) return;
    e.preventDefault();
    $('over').focus({ preventScroll: true });
    try { $('over').setPointerCapture(e.pointerId); } catch (err) { /* the pointer is gone already */ }
    const who = this.tool.kind === 'tile' ? this.actorAt(at) : this.tool.kind;
    this.stroke = { before: this.text, who, last: at, pointer: e.pointerId };
    $('over').classList.toggle('grabbing', Boolean(who));
    this.stroked(at);
  },
  moved(e) {
    if (!this.stroke) {
      this.hover(e);
      return;
    }
    if (e.pointerId !== this.stroke.pointer) return;
    const at = this.cellAt(e);
    if (!at) return;
    // Every cell on the way from the last one, so that a quick stroke leaves no gap.
    const [x0, y0] = this.stroke.last, [x1, y1] = at;
    const steps = this.stroke.who ? 1 : Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0));
    for (let i = 1; i <= steps; ++i)
      this.stroked([Math.round(x0 + (x1 - x0) * i / steps), Math.round(y0 + (y1 - y0) * i / steps)]);
    this.stroke.last = at;
  },
  // A paint or a drag: the file changes as it goes; one undo step for the whole of it.
  stroked(at) {
    const changed = this.stroke.who ? this.place(this.stroke.who, at) : this.setTile(at[0], at[1], this.tool.code);
    if (!changed) return;
    this.readText();
    this.room = this.json('quill_editor_room', ['number'], [this.level]);
    this.draw();
  },
  released(e) {
    if (!this.stroke || (e && e.pointerId !== this.stroke.pointer)) return;
    const { before, who } = this.stroke;
    this.stroke = null;
    $('over').classList.remove('grabbing');
    if (who && this.tool.kind === who) this.tool = { kind: 'tile', code: this.lastCode || 1 };
    if (this.text !== before) this.record({ level: this.level, lines: lineChanges(before, this.text) });
    this.changed();
  },
  // The problem's message under the pointer, over its cell; a grab hand over an actor.
  hover(e) {
    const at = this.cellAt(e);
    const tip = $('tip');
    $('over').classList.toggle('grab', Boolean(at && this.tool.kind === 'tile' && this.actorAt(at)));
    const here = at ? this.problemsShown().filter((p) => {
      const box = p.level === this.level && this.problemBox(p);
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
  },
  // The keyboard on the room: the arrows move a cursor, Space or Enter paints (or
  // places) at it.
  roomKey(e) {
    const { columns, rows } = this.kinds;
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (moves[e.key]) {
      const [dx, dy] = moves[e.key];
      const [x, y] = this.cursor || [0, 0];
      this.cursor = [Math.max(0, Math.min(columns - 1, x + dx)), Math.max(0, Math.min(rows - 1, y + dy))];
      this.drawMarks();
      return true;
    }
    if (e.key === ' ' || e.key === 'Enter') {
      const at = this.cursor || (this.cursor = [0, 0]);
      const who = this.tool.kind === 'tile' ? null : this.tool.kind;
      this.change(() => (who ? this.place(who, at) : this.setTile(at[0], at[1], this.tool.code)));
      if (who) this.pick({ kind: 'tile', code: this.lastCode || 1 });
      return true;
    }
    return false;
  },
  pick(tool) {
    if (tool.kind === 'tile') this.lastCode = tool.code;
    this.tool = tool;
    this.showControls();
  },

  // --- playing the room ----------------------------------------------------------------------------
  // The game page in a frame over the editor, on these levels from this room's start.
  play() {
    if (!$('play').hidden || this.stroke) return;
    const url = this.gameLink(this.level);
    if (!url) return;
    this.focusBefore = document.activeElement;
    const frame = $('play-frame');
    frame.src = url;
    $('play').hidden = false;
    $('editor').inert = true;
    frame.focus();
  },
  leavePlay() {
    if ($('play').hidden) return;
    $('play').hidden = true;
    $('play-frame').src = 'about:blank';
    $('editor').inert = false;
    const back = this.focusBefore && document.contains(this.focusBefore) ? this.focusBefore : $('over');
    back.focus({ preventScroll: true });
  },

  // --- start -----------------------------------------------------------------------------------------
  build() {
    for (let n = 1; n <= this.kinds.levels; ++n) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = String(n);
      b.dataset.level = String(n);
      b.title = `Level ${n} (${n})`;
      b.addEventListener('click', () => this.setLevel(n));
      $('levels').append(b);
    }
    const tool = (label, title) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'tool';
      b.title = title;
      b.setAttribute('aria-label', title);
      b.innerHTML = '<canvas width="32" height="32"></canvas>';
      b.append(label);
      return b;
    };
    for (const { code, name } of this.kinds.codes) {
      const b = tool(String(code), `Tile ${code}: ${name}`);
      b.dataset.code = String(code);
      b.addEventListener('click', () => this.pick({ kind: 'tile', code }));
      $('palette').append(b);
    }
    for (const who of ['stranger', 'item', 'cat']) {
      const b = tool(who, `Place the ${who}`);
      $('actors').append(b);
      b.id = `place-${who}`;
      b.addEventListener('click', () => this.pick(this.tool.kind === who ? { kind: 'tile', code: this.lastCode || 1 } : { kind: who }));
    }
    for (const row of this.kinds.tileRows) $('looks').append(this.lookButton(row, false));
    for (const s of this.kinds.strangers) $('stranger-type').append(new Option(`${s.type}: ${s.name}`, String(s.type)));
    for (const i of this.kinds.items) $('item-type').append(new Option(`${i.type}: ${i.name}`, String(i.type)));
    const idle = this.kinds.idleItem;
    $('item-type').append(new Option(`${idle.type}: ${idle.name}`, String(idle.type)));
  },
  // A button for a sheet row: its ground and wall, as a room of that look shows them.
  lookButton(row, odd) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = odd ? 'tool odd' : 'tool';
    b.dataset.row = String(row);
    const room = this.kinds.tileRows.indexOf(row) + 1;
    b.title = odd ? `Sheet row ${row}, which is no room's look` : `Sheet row ${row}: the look of the game's room ${room}`;
    b.setAttribute('aria-label', b.title);
    const canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 32;
    const c = canvas.getContext('2d');
    if (this.sheet) {
      for (const [i, code] of [0, 2].entries()) {
        const [left, top] = this.json('quill_editor_cell', ['number', 'number'], [row, code]);
        if (left >= 0 && top >= 0 && left + 32 <= this.sheet.width && top + 32 <= this.sheet.height)
          c.drawImage(this.sheet, left, top, 32, 32, 32 * i, 0, 32, 32);
      }
    }
    b.append(canvas, String(row));
    b.addEventListener('click', () => this.change(() => this.setHeader('tileRow', row)));
    return b;
  },
  listen() {
    $('stranger-type').addEventListener('change', (e) => this.change(() => this.setHeader('strangerType', Number(e.target.value))));
    $('item-type').addEventListener('change', (e) => this.change(() => this.setHeader('itemType', Number(e.target.value))));
    $('undo').addEventListener('click', () => this.undo());
    $('redo').addEventListener('click', () => this.redo());
    $('grid').addEventListener('click', () => this.toggleGrid());
    $('play-it').addEventListener('click', () => this.play());
    $('play-back').addEventListener('click', () => this.leavePlay());
    $('shipped').addEventListener('click', () => this.openShipped());
    $('download').addEventListener('click', () => this.download());
    $('copy-link').addEventListener('click', () => this.copy(this.gameLink(), 'opens the game on these levels'));
    $('copy-editor-link').addEventListener('click', () => {
      const link = this.link();
      if (link) this.copy(new URL(`editor.html#levels=${link}&level=${this.level}`, location.href).href,
                          `opens these levels in the editor, at level ${this.level}`);
    });
    $('link-close').addEventListener('click', () => { $('link-row').hidden = true; });
    $('file').addEventListener('change', (e) => {
      const file = e.target.files[0];
      e.target.value = '';
      if (file) this.openFile(file);
    });
    document.addEventListener('dragover', (e) => {
      e.preventDefault();
      document.body.classList.add('dropping');
    });
    document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) document.body.classList.remove('dropping'); });
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      document.body.classList.remove('dropping');
      const file = e.dataTransfer && e.dataTransfer.files[0];
      if (file) this.openFile(file);
    });
    const over = $('over');
    over.addEventListener('pointerdown', (e) => this.pressed(e));
    over.addEventListener('pointermove', (e) => this.moved(e));
    over.addEventListener('pointerup', (e) => this.released(e));
    over.addEventListener('pointercancel', (e) => this.released(e));
    over.addEventListener('lostpointercapture', (e) => this.released(e));
    over.addEventListener('pointerleave', () => { $('tip').hidden = true; });
    over.addEventListener('focus', () => this.drawMarks());
    over.addEventListener('blur', () => this.drawMarks());
    over.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', (e) => this.key(e));
    // The game page takes the keyboard once it is there; Esc in it leaves, as the game
    // page itself asks below (this only makes sure of it where the frame lets us listen).
    $('play-frame').addEventListener('load', () => {
      if ($('play').hidden) return;
      try {
        const game = $('play-frame').contentWindow;
        game.focus();
        game.addEventListener('keydown', (e) => { if (e.key === 'Escape') this.leavePlay(); });
      } catch (e) { /* not ours to reach: the game page's message does it */ }
    });
    // The game page in the frame asks to leave (its Esc, its own button).
    window.addEventListener('message', (e) => {
      if (e.source === $('play-frame').contentWindow && e.data && e.data.quillibrant === 'leave') this.leavePlay();
    });
    window.addEventListener('resize', () => { this.fit(); this.draw(); });
    window.addEventListener('hashchange', () => this.openFromAddress());
    // Another tab of the editor kept its work over this one's.
    window.addEventListener('storage', (e) => {
      if (e.key === SAVED_KEY) this.say('The editor is open in another tab too: the browser keeps the work of the tab changed last. Download this one to keep it.', false);
    });
  },
  toggleGrid() {
    this.grid = !this.grid;
    $('grid').setAttribute('aria-pressed', String(this.grid));
    this.drawMarks();
  },
  key(e) {
    if (!$('play').hidden) {
      if (e.key === 'Escape') { e.preventDefault(); this.leavePlay(); }
      return;
    }
    const ctrl = e.ctrlKey || e.metaKey;
    const typing = e.target.tagName === 'INPUT' && e.target.type !== 'file';
    if (ctrl && !e.altKey && (e.key === 'z' || e.key === 'Z') && !typing) {
      e.preventDefault();
      if (e.shiftKey) this.redo(); else this.undo();
    } else if (ctrl && !e.altKey && (e.key === 'y' || e.key === 'Y') && !typing) {
      e.preventDefault();
      this.redo();
    } else if (ctrl || e.altKey || typing || e.target.tagName === 'SELECT') {
      // the browser's, or the list's own
    } else if (e.target === $('over') && this.roomKey(e)) {
      e.preventDefault();
    } else if (e.key === 'g' || e.key === 'G') {
      this.toggleGrid();
    } else if (e.key === 'p' || e.key === 'P') {
      e.preventDefault();
      this.play();
    } else if (e.key === 'Escape' && this.tool.kind !== 'tile') {
      this.pick({ kind: 'tile', code: this.lastCode || 1 });
    } else if (/^[1-9]$/.test(e.key) && Number(e.key) <= this.kinds.levels) {
      this.setLevel(Number(e.key));
    }
  },
  // The editor's own files, kept with the game's by the service worker, so that the editor
  // opens with no network after one visit: the ones this visit fetched before the worker
  // kept anything are put in its cache now (the server says "not modified" to each).
  keepForOffline() {
    if (!('serviceWorker' in navigator) || VERSION.startsWith('@')) return;
    navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(async () => {
      const cache = await caches.open(`quillibrant-${VERSION}`);
      const files = ['quillibrant-editor.js', 'quillibrant-editor.wasm', 'solver-worker.js', 'quillibrant-worker.js',
                     'quillibrant-worker.wasm', 'assets/level1.txt', 'assets/sprites.png', 'assets/minecraftia.ttf',
                     'icon.png', 'manifest.webmanifest'].map(versioned);
      const page = location.origin + location.pathname;
      const missing = [];
      for (const f of [page, ...files]) if (!(await cache.match(f))) missing.push(f);
      await cache.addAll(missing.map((f) => new Request(f, { cache: 'no-cache' })));
      this.offline = true;
    }).catch((e) => console.warn(`the editor will not open offline: ${e.message || e}`));
  },
  // What the page starts before the game's C++ is there: the solver's worker, and the
  // game's sprite sheet and font, decoded as the game page decodes them.
  prepare() {
    try {
      this.worker = this.newWorker();
    } catch (e) {  // a page opened from a file, say: no worker may start
      this.worker = { postMessage: () => this.showVerdict(`The solver cannot run here (${e.message || e}).`, 'problem'),
                      terminate() {} };
    }
    this.loading = Promise.all([
      fetch(versioned('assets/sprites.png')).then((r) => {
        if (!r.ok) throw new Error(`the server answered ${r.status}`);
        return r.blob();
      }).then((b) => createImageBitmap(b)).catch((e) => ({ failed: e })),
      new FontFace('quill-room-font', `url(${versioned('assets/minecraftia.ttf')})`).load()
        .then((f) => { document.fonts.add(f); Quill.fontFamily = 'quill-room-font'; }, () => {}),
    ]);
  },
  async start() {
    this.kinds = this.json('quill_editor_kinds');
    Quill.canvas = $('room');
    Quill.ctx = Quill.canvas.getContext('2d', { alpha: false });
    let [sheet] = await this.loading;
    if (sheet && sheet.failed) {
      this.say(`The game's sprite sheet cannot be read (${sheet.failed.message || sheet.failed}): the room is drawn without its pictures.`);
      sheet = null;
    }
    if (sheet) {
      this.sheet = sheet;
      Quill.sheets[1] = Quill.sheets[2] = sheet;  // the actors' copy and the room's
      const c = Object.assign(document.createElement('canvas'), { width: sheet.width, height: sheet.height }).getContext('2d');
      c.drawImage(sheet, 0, 0);
      const rgba = c.getImageData(0, 0, sheet.width, sheet.height).data;
      const pixels = Module._malloc(rgba.length);
      Module.HEAPU8.set(rgba, pixels);
      Module._quill_editor_sheet(pixels, sheet.width, sheet.height);
      Module._free(pixels);
    }
    this.build();
    this.listen();
    // What opens: the work kept here (with its history); over it, a level link in the
    // address (one more change, which undo takes back); else the shipped levels.
    const kept = this.kept();
    if (kept && this.openBytes(new TextEncoder().encode(kept.text)).opened) {
      this.readText();
      this.undos = kept.undos;
      this.redos = kept.redos;
      if (kept.fileName) this.fileName = kept.fileName;
      this.level = kept.level >= 1 && kept.level <= this.kinds.levels ? kept.level : 1;
    } else if (kept) {
      this.say('The work kept in this browser cannot be read; the shipped levels are open instead.');
    }
    this.fit();
    if (!this.openFromAddress()) {
      if (this.text) this.changed();
      else await this.openShipped();
    }
    this.fit();
    this.draw();
    this.keepForOffline();
  },
};

Editor.prepare();

var Module = {
  locateFile: (file, prefix) => prefix + versioned(file),
  onRuntimeInitialized: () => {
    Editor.start().catch((e) => {
      Editor.say(`The editor failed to start: ${e.message || e}`);
      console.error(e);
    });
  },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
