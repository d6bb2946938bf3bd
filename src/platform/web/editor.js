// editor.js — the level editor's page: paint a room, place its stranger, item and cat,
// and see at once whether the room can be finished, and how.
//
// The level file itself, its problems, the goal marker's resting place and the room's
// picture are the game's own C++ (quillibrant-editor.js, src/app/web/editor); the solver's
// verdict and route come from the level tools' worker (solver-worker.js), asked again
// after every change (a search still running is ended first). This script only keeps the
// page: the canvas and its marks, the mouse and fingers, undo and redo (earlier texts of
// the file), the browser's storage and clipboard, and the game page to play the room in.
'use strict';

const $ = (id) => document.getElementById(id);
const versioned = (file) => `${file}?v=@VERSION@`;
const SAVED_KEY = 'quillibrant.editor';
const CELL = 32, COLUMNS = 20, ROWS = 12;  // the room's grid (checked against the game's at start)
const STRANGERS = ['the old lady', 'the insurance seller', 'the show-off', 'the aunt', 'the delivery clerk'];
const ITEMS = ['a hydrant (knocks back)', 'a wheel (turns, opens its tile)', 'a spring (flings)', 'another (does nothing)'];
const HEADER = { tileRow: 0, strangerType: 1, itemType: 2, strangerColumn: 3, strangerRow: 4,
                 itemColumn: 5, itemRow: 6, catColumn: 7, catRow: 8 };
const CODES = [
  [0, 'ground'], [2, 'wall'], [3, 'solid, seen as background'], [1, 'background'],
  [4, 'decoration'], [5, 'decoration'], [6, 'decoration'],
];

// The browser's storage, every use guarded: a private window's storage that throws, or
// a full one, changes nothing else (the caller is told, to say so).
const storage = {
  get(key) { try { return window.localStorage.getItem(key); } catch (e) { return null; } },
  set(key, value) { try { window.localStorage.setItem(key, value); return true; } catch (e) { return false; } },
};

// The game's drawing on the room's canvas (canvas.js), as the game page has it.
var Quill = Object.assign({ canvas: null, ctx: null, sheets: [], fontFamily: null, textCanvas: null }, QuillDrawing);

const Editor = {
  level: 1,
  text: '',                   // the file being edited, as the game's C++ writes it
  undos: [], redos: [],       // earlier and later texts of the file
  tool: { kind: 'tile', code: 1 },
  grid: false,
  scale: 1,
  problems: [], goal: null, room: null,
  sheet: null,                // the sprite sheet, decoded
  worker: null, job: 0, searching: null, verdict: null, route: null,
  stroke: null,               // the text before a paint or drag began, and what it does

  // --- the game's C++ ------------------------------------------------------------------
  call(name, types = [], args = []) { return Module.ccall(name, 'number', types, args); },
  json(name, types = [], args = []) { return JSON.parse(Module.UTF8ToString(this.call(name, types, args))); },
  readText() { this.text = Module.UTF8ToString(this.call('quill_editor_text')); },

  // --- opening, keeping, sharing ---------------------------------------------------------
  // Opens a level file's text; false (and the reason said) when the game cannot read it,
  // and then what was open stays.
  open(text, where, keepUndo = false) {
    const opened = this.json('quill_editor_open', ['string'], [text]);
    if (opened.problem) {
      this.say(`${where} cannot be opened: ${opened.problem}. What you had stays open.`);
      return false;
    }
    if (keepUndo && this.text) { this.undos.push(this.text); this.redos = []; }
    this.readText();
    this.changed();
    return true;
  },
  async openShipped() {
    try {
      const r = await fetch(versioned('assets/level1.txt'));
      if (!r.ok) throw new Error(`${r.status}`);
      return this.open(await r.text(), 'The shipped levels', true);
    } catch (e) {
      this.say(`The shipped levels cannot be read (${e.message || e}).`);
      return false;
    }
  },
  async openFile(file) {
    let text;
    try {
      text = await file.text();
    } catch (e) {
      this.say(`${file.name} cannot be read (${e.message || e}). What you had stays open.`);
      return;
    }
    if (this.open(text, file.name, true)) this.say(`Opened ${file.name}.`, false);
  },
  openLink(link, level) {
    const r = this.json('quill_editor_from_link', ['string'], [link]);
    if (r.problem) {
      this.say(`The level link cannot be opened: ${r.problem}.`);
      return false;
    }
    if (!this.open(r.levels, 'The level link')) return false;
    if (level >= 1 && level <= 5) this.setLevel(level);
    return true;
  },
  // The work kept in the browser after every change: a reload or a closed tab loses nothing.
  keep() {
    const kept = storage.set(SAVED_KEY, JSON.stringify({ text: this.text, level: this.level }));
    $('saved').textContent = kept ? 'Kept in this browser' : '';
    if (!kept) this.say('Your work cannot be kept in this browser (its storage is full or not allowed): download it to keep it. Nothing here is lost.', true, 'storage');
    else if (this.lastSaid === 'storage') this.say('');
  },
  download() {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([this.text], { type: 'text/plain' }));
    a.download = 'levels.txt';
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  },
  // A link that opens the game on these levels, at the level being edited.
  gameLink() {
    const { link } = this.json('quill_editor_link');
    return new URL(`./#levels=${link}&start=${this.level}`, location.href).href;
  },
  async copyLink() {
    const url = this.gameLink();
    this.lastLink = url;
    try {
      await navigator.clipboard.writeText(url);
      this.say('A link to these levels is copied: it opens the game on them.', false);
    } catch (e) {
      this.say(`Copy this link to these levels: ${url}`, false);
    }
  },

  // --- changes -----------------------------------------------------------------------------
  // One change: `apply` returns whether it changed the file. One undo step for it.
  change(apply) {
    const before = this.text;
    if (!apply()) return false;
    this.readText();
    if (this.text === before) return false;
    this.undos.push(before);
    this.redos = [];
    this.changed();
    return true;
  },
  undo() { this.back(this.undos, this.redos); },
  redo() { this.back(this.redos, this.undos); },
  back(from, to) {
    if (from.length === 0) return;
    to.push(this.text);
    this.call('quill_editor_open', ['string'], [from.pop()]);
    this.readText();
    this.changed();
  },
  setTile(column, row, code) {
    return this.call('quill_editor_set_tile', ['number', 'number', 'number', 'number'], [this.level, column, row, code]) === 1;
  },
  setHeader(field, value) {
    return this.call('quill_editor_set_header', ['number', 'number', 'number'], [this.level, field, value]) === 1;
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
    this.level = level;
    this.route = null;
    this.changed();
  },

  // --- the verdict -----------------------------------------------------------------------
  startWorker() {
    this.worker = new Worker(versioned('solver-worker.js'));
    this.worker.onmessage = (e) => this.heard(e.data);
  },
  askVerdict() {
    // A search still running is for a file that is no more: end it.
    if (this.searching) {
      this.worker.terminate();
      this.startWorker();
    }
    this.verdict = null;
    this.route = null;
    const job = ++this.job;
    this.searching = { job, started: performance.now() };
    this.worker.postMessage({ job, op: 'solve', levels: this.text, level: this.level });
    $('progress').textContent = 'Searching…';
    $('verdict').className = '';
  },
  heard(m) {
    if (!this.searching || m.job !== this.searching.job) return;
    if ('progress' in m) {
      $('progress').textContent = `Searching… ${m.progress.toLocaleString('en')} states so far`;
      return;
    }
    const r = m.result;
    const ms = performance.now() - this.searching.started;
    this.searching = null;
    this.verdict = r;
    this.route = r.route;
    $('verdict').textContent = r.verdict;
    $('verdict').className = r.outcome === 'finished' ? 'finished' : r.outcome === 'cannot' ? 'cannot' : '';
    $('progress').textContent = `level ${r.level}, ${r.states.toLocaleString('en')} states searched in ${(ms / 1000).toFixed(2)} s`;
    this.drawMarks();
  },

  // --- drawing -----------------------------------------------------------------------------
  // The room at the largest whole scale that fits beside the side panel (1 at the least).
  fit() {
    const wide = document.body.clientWidth - (window.innerWidth > 900 ? 300 : 20);
    const high = window.innerHeight - 120;
    this.scale = Math.max(1, Math.min(Math.floor(wide / 640), Math.floor(high / 384)));
    for (const c of [$('room'), $('over')]) {
      c.width = 640 * this.scale;
      c.height = 384 * this.scale;
    }
    Quill.ctx.imageSmoothingEnabled = false;
  },
  draw() {
    this.call('quill_editor_draw', ['number', 'number', 'number'], [this.level, $('room').width, $('room').height]);
    this.drawMarks();
  },
  // The marks over the room: the grid, each problem's cell, the goal marker's drop and
  // resting place, and the route the solver found.
  drawMarks() {
    const c = $('over').getContext('2d');
    const k = this.scale, cell = CELL * k;
    c.clearRect(0, 0, c.canvas.width, c.canvas.height);
    if (this.grid) {
      c.strokeStyle = 'rgba(0,0,0,0.25)';
      c.lineWidth = 1;
      c.beginPath();
      for (let x = 1; x < COLUMNS; ++x) { c.moveTo(x * cell + 0.5, 0); c.lineTo(x * cell + 0.5, ROWS * cell); }
      for (let y = 1; y < ROWS; ++y) { c.moveTo(0, y * cell + 0.5); c.lineTo(COLUMNS * cell, y * cell + 0.5); }
      c.stroke();
    }
    if (this.goal) {
      const [fx, fy] = this.goal.from, [rx, ry] = this.goal.rest;
      c.setLineDash([4 * k, 3 * k]);
      c.strokeStyle = 'rgba(255,220,0,0.9)';
      c.lineWidth = 2 * k;
      c.beginPath();
      c.moveTo((fx + 16) * k, (fy + 16) * k);
      c.lineTo((rx + 16) * k, (ry + 16) * k);
      c.stroke();
      c.setLineDash([]);
      c.strokeRect(rx * k + k, ry * k + k, 30 * k, 30 * k);
    }
    if (this.route) {
      c.strokeStyle = 'rgba(40,120,255,0.8)';
      c.lineWidth = 2 * k;
      c.beginPath();
      this.route.path.forEach(([x, y], i) => (i ? c.lineTo : c.moveTo).call(c, (x + 16) * k, (y + 16) * k));
      c.stroke();
      const mark = (at, color, label) => {
        if (!at) return;
        c.fillStyle = color;
        c.beginPath();
        c.arc((at[0] + 16) * k, (at[1] + 16) * k, 5 * k, 0, 2 * Math.PI);
        c.fill();
        c.font = `${9 * k}px quill, sans-serif`;
        c.fillText(label, (at[0] + 24) * k, (at[1] + 8) * k);
      };
      mark(this.route.itemUsedAt, 'rgb(255,60,60)', 'item used');
      mark(this.route.goalReachedAt, 'rgb(40,200,60)', 'goal');
    }
    c.strokeStyle = 'rgb(255,40,40)';
    c.lineWidth = 2 * k;
    for (const p of this.problems) {
      if (p.level !== this.level) continue;
      const at = this.placeOfProblem(p);
      if (at) c.strokeRect(at[0] * cell + k, at[1] * cell + k, cell - 2 * k, cell - 2 * k);
    }
  },
  // The cell a problem concerns: a tile's own, or the cell of the header value's actor.
  placeOfProblem(p) {
    if (p.field === -1) return [p.tileColumn, p.tileRow];
    const h = this.room.header;
    if (p.field === HEADER.strangerColumn || p.field === HEADER.strangerRow || p.field === HEADER.strangerType)
      return [h[HEADER.strangerColumn], h[HEADER.strangerRow]];
    if (p.field === HEADER.itemColumn || p.field === HEADER.itemRow || p.field === HEADER.itemType)
      return [h[HEADER.itemColumn], h[HEADER.itemRow]];
    if (p.field === HEADER.catColumn || p.field === HEADER.catRow) return [h[HEADER.catColumn], h[HEADER.catRow]];
    return null;
  },

  // --- the side panel ----------------------------------------------------------------------
  showControls() {
    const h = this.room.header;
    $('tile-row').value = String(h[HEADER.tileRow]);
    $('stranger-type').value = String(Math.max(0, Math.min(4, h[HEADER.strangerType])));
    $('item-type').value = String(h[HEADER.itemType] >= 0 && h[HEADER.itemType] <= 2 ? h[HEADER.itemType] : 3);
    for (const b of $('levels').children) b.setAttribute('aria-pressed', String(Number(b.dataset.level) === this.level));
    $('undo').disabled = this.undos.length === 0;
    $('redo').disabled = this.redos.length === 0;
    this.showPalette();
  },
  // Each code's cell in this room's sheet row, drawn from the sheet.
  showPalette() {
    const row = this.room.header[HEADER.tileRow];
    for (const b of $('palette').children) {
      const [left, top] = this.json('quill_editor_cell', ['number', 'number'], [row, Number(b.dataset.code)]);
      const c = b.querySelector('canvas').getContext('2d');
      c.clearRect(0, 0, 32, 32);
      if (this.sheet) c.drawImage(this.sheet, left, top, 32, 32, 0, 0, 32, 32);
      b.setAttribute('aria-pressed', String(this.tool.kind === 'tile' && this.tool.code === Number(b.dataset.code)));
    }
    for (const who of ['stranger', 'item', 'cat'])
      $(`place-${who}`).setAttribute('aria-pressed', String(this.tool.kind === who));
  },
  showProblems() {
    const list = $('problems');
    list.textContent = '';
    const here = this.problems.filter((p) => p.level === this.level);
    for (const p of here) {
      const li = document.createElement('li');
      li.textContent = `line ${p.line}, column ${p.column}: ${p.message}`;
      list.append(li);
    }
    if (here.length === 0) list.textContent = 'None in this room.';
  },
  say(text, bad = true, tag = null) {
    $('message').textContent = text;
    $('message').style.color = bad ? '' : '#9fd49f';
    this.lastSaid = tag;
  },

  // --- the mouse and fingers on the room -----------------------------------------------------
  cellAt(e) {
    const box = $('over').getBoundingClientRect();
    const column = Math.floor((e.clientX - box.left) / box.width * COLUMNS);
    const row = Math.floor((e.clientY - box.top) / box.height * ROWS);
    return column >= 0 && column < COLUMNS && row >= 0 && row < ROWS ? [column, row] : null;
  },
  // Which actor stands on a cell (the places the file gives them).
  actorAt([column, row]) {
    const h = this.room.header;
    for (const who of ['item', 'stranger', 'cat'])
      if (h[HEADER[`${who}Column`]] === column && h[HEADER[`${who}Row`]] === row) return who;
    return null;
  },
  // Places `who` on a cell: its column and row, as one change.
  place(who, [column, row]) {
    return this.setHeader(HEADER[`${who}Column`], column) | this.setHeader(HEADER[`${who}Row`], row);
  },
  pressed(e) {
    const at = this.cellAt(e);
    if (!at) return;
    $('over').setPointerCapture(e.pointerId);
    const who = this.tool.kind === 'tile' ? this.actorAt(at) : this.tool.kind;
    this.stroke = { before: this.text, kind: who ? 'move' : 'paint', who };
    this.stroked(at);
  },
  moved(e) {
    if (!this.stroke) return;
    const at = this.cellAt(e);
    if (at) this.stroked(at);
  },
  // A paint or a drag: the file changes as it goes; one undo step for the whole of it.
  stroked(at) {
    const changed = this.stroke.kind === 'paint' ? this.setTile(at[0], at[1], this.tool.code) : this.place(this.stroke.who, at);
    if (!changed) return;
    this.readText();
    this.room = this.json('quill_editor_room', ['number'], [this.level]);
    this.draw();
  },
  released() {
    if (!this.stroke) return;
    const { before } = this.stroke;
    this.stroke = null;
    if (this.tool.kind !== 'tile') this.tool = { kind: 'tile', code: this.tool.code || 1 };
    if (this.text === before) return;
    this.undos.push(before);
    this.redos = [];
    this.changed();
  },

  // --- playing the room ----------------------------------------------------------------------
  play() {
    $('play-frame').src = this.gameLink();
    $('play').hidden = false;
    $('play-frame').focus();
  },
  leavePlay() {
    if ($('play').hidden) return;
    $('play').hidden = true;
    $('play-frame').src = 'about:blank';
    $('over').focus();
  },

  // --- start -------------------------------------------------------------------------------
  build() {
    for (let n = 1; n <= 5; ++n) {
      const b = document.createElement('button');
      b.textContent = String(n);
      b.dataset.level = String(n);
      b.addEventListener('click', () => this.setLevel(n));
      $('levels').append(b);
    }
    for (const [code, name] of CODES) {
      const b = document.createElement('button');
      b.dataset.code = String(code);
      b.title = `${name} (code ${code})`;
      b.innerHTML = '<canvas width="32" height="32"></canvas>';
      b.append(`${code} ${name.split(',')[0]}`);
      b.addEventListener('click', () => { this.tool = { kind: 'tile', code }; this.showPalette(); });
      $('palette').append(b);
    }
    for (let row = 0; row <= 8; ++row) $('tile-row').append(new Option(row >= 4 ? `row ${row} (room ${row - 3})` : `row ${row}`, String(row)));
    STRANGERS.forEach((name, i) => $('stranger-type').append(new Option(`${i}: ${name}`, String(i))));
    ITEMS.forEach((name, i) => $('item-type').append(new Option(i < 3 ? `${i}: ${name}` : name, String(i))));
  },
  listen() {
    $('tile-row').addEventListener('change', (e) => this.change(() => this.setHeader(HEADER.tileRow, Number(e.target.value))));
    $('stranger-type').addEventListener('change', (e) => this.change(() => this.setHeader(HEADER.strangerType, Number(e.target.value))));
    $('item-type').addEventListener('change', (e) => this.change(() => this.setHeader(HEADER.itemType, Number(e.target.value))));
    for (const who of ['stranger', 'item', 'cat'])
      $(`place-${who}`).addEventListener('click', () => { this.tool = { kind: who, code: this.tool.code }; this.showPalette(); });
    $('undo').addEventListener('click', () => this.undo());
    $('redo').addEventListener('click', () => this.redo());
    $('grid').addEventListener('click', () => this.toggleGrid());
    $('play-it').addEventListener('click', () => this.play());
    $('play-back').addEventListener('click', () => this.leavePlay());
    $('shipped').addEventListener('click', () => this.openShipped());
    $('download').addEventListener('click', () => this.download());
    $('copy-link').addEventListener('click', () => this.copyLink());
    $('file').addEventListener('change', (e) => { if (e.target.files[0]) this.openFile(e.target.files[0]); e.target.value = ''; });
    document.addEventListener('dragover', (e) => e.preventDefault());
    document.addEventListener('drop', (e) => {
      e.preventDefault();
      const file = e.dataTransfer && e.dataTransfer.files[0];
      if (file) this.openFile(file);
    });
    const over = $('over');
    over.addEventListener('pointerdown', (e) => this.pressed(e));
    over.addEventListener('pointermove', (e) => this.moved(e));
    over.addEventListener('pointerup', () => this.released());
    over.addEventListener('pointercancel', () => this.released());
    window.addEventListener('keydown', (e) => this.key(e));
    // The game page in the frame asks to leave when its Esc is pressed.
    window.addEventListener('message', (e) => {
      if (e.origin === location.origin && e.data && e.data.quillibrant === 'leave') this.leavePlay();
    });
    window.addEventListener('resize', () => { this.fit(); this.draw(); });
    window.addEventListener('hashchange', () => this.openFromAddress());
  },
  toggleGrid() {
    this.grid = !this.grid;
    $('grid').setAttribute('aria-pressed', String(this.grid));
    this.drawMarks();
  },
  key(e) {
    if (!$('play').hidden) {
      if (e.key === 'Escape') this.leavePlay();
      return;
    }
    if (e.target.tagName === 'SELECT' || e.target.tagName === 'INPUT') return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 'z' || e.key === 'Z')) { e.preventDefault(); if (e.shiftKey) this.redo(); else this.undo(); }
    else if (ctrl && (e.key === 'y' || e.key === 'Y')) { e.preventDefault(); this.redo(); }
    else if (!ctrl && (e.key === 'g' || e.key === 'G')) this.toggleGrid();
    else if (!ctrl && (e.key === 'p' || e.key === 'P')) this.play();
    else if (!ctrl && e.key >= '1' && e.key <= '5') this.setLevel(Number(e.key));
  },
  // editor.html#levels=TEXT&level=N opens a level link at level N.
  openFromAddress() {
    const at = new URLSearchParams(location.hash.slice(1));
    if (!at.has('levels')) return false;
    return this.openLink(at.get('levels'), Number(at.get('level') || 1));
  },
  async start() {
    if (Module._quill_editor_draw === undefined) return;
    Quill.canvas = $('room');
    Quill.ctx = Quill.canvas.getContext('2d', { alpha: false });
    this.build();
    this.fit();
    // The game's sprite sheet and font, decoded as the game page decodes them.
    const [sheet] = await Promise.all([
      fetch(versioned('assets/sprites.png')).then((r) => r.blob()).then((b) => createImageBitmap(b)),
      new FontFace('quill-editor-font', `url(${versioned('assets/minecraftia.ttf')})`).load()
        .then((f) => { document.fonts.add(f); Quill.fontFamily = 'quill-editor-font'; }, () => {}),
    ]);
    this.sheet = sheet;
    Quill.sheets[1] = Quill.sheets[2] = sheet;  // the actors' copy and the room's
    const c = new OffscreenCanvas(sheet.width, sheet.height).getContext('2d');
    c.drawImage(sheet, 0, 0);
    const rgba = new Uint8Array(c.getImageData(0, 0, sheet.width, sheet.height).data.buffer);
    const pixels = Module._malloc(rgba.length);
    Module.HEAPU8.set(rgba, pixels);
    Module._quill_editor_sheet(pixels, sheet.width, sheet.height);
    Module._free(pixels);
    this.startWorker();
    this.listen();
    // What opens: a level link in the address, else the work kept here, else the shipped levels.
    if (this.openFromAddress()) return;
    const kept = storage.get(SAVED_KEY);
    if (kept) {
      try {
        const { text, level } = JSON.parse(kept);
        if (this.open(text, 'The work kept in this browser')) { this.setLevel(level >= 1 && level <= 5 ? level : 1); return; }
      } catch (e) { /* not ours: the shipped levels instead */ }
    }
    await this.openShipped();
  },
};

var Module = {
  onRuntimeInitialized: () => { Editor.start(); },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
