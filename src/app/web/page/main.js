// quill.js — the page's side of the web platform: the canvas, Web Audio, the keyboard,
// gamepads, touch, focus, mouse and size of the page, the page's own buttons (mute,
// fullscreen, help, "Play again"), its layout on any screen, and offline play; what the
// page's address asks for (levels, a start level, a replay, a run to check and watch);
// and the racer's and maker's side: the timer, ghosts, the best run, a link to a finished
// run, the solver's route, the level editor. The game
// (quillibrant.js, built from the same C++ as the desktop game) calls into the `Quill`
// object below; the page calls the game's exported functions (quill_key_down,
// quill_event, quill_pad_button, quill_touch, quill_tap, quill_hidden, ...). What a key,
// a pad's button or an on-screen control means to the game is the game's input map, in
// C++, the same as the desktop's: the page hands over the keys, buttons and controls as
// they are.
'use strict';

// The picture's size, the window events the page sends, the sound statuses it reports,
// the music's number and the on-screen controls' numbers, as the game has them (read from
// the game once it runs: quill_constants).
let PICTURE = [0, 0];
let EVENT = null;
let MUSIC = null;
let TOUCH = null;
let SOUND_STOPPED, SOUND_PAUSED, SOUND_PLAYING;

// The build's version (tools/web/pack-page.js): every file of the page is fetched at an
// address that carries it, so that no two builds ever mix.
const VERSION = document.documentElement.dataset.version;
const versioned = (file) => `${file}?v=${VERSION}`;
// The page's copy of a sound of the assets folder: sounds/NAME.webm (Opus), made by the
// build from assets/NAME.wav or .ogg.
const soundCopy = (path) => versioned(`sounds/${path.replace(/^.*\//, '').replace(/\.[^.]*$/, '')}.webm`);

// The browser's storage, where the page keeps the mute, the racer's choices and the best
// run of each level file. A storage that throws (a private window, storage turned off, a
// frame denied it, a full one) keeps nothing and changes nothing else; `set` says whether
// it kept the value.
const storage = {
  get(key) {
    try { return window.localStorage.getItem(key); } catch (e) { return null; }
  },
  set(key, value) {
    try { window.localStorage.setItem(key, value); return true; } catch (e) { return false; }
  },
};
const MUTED_KEY = 'quillibrant.muted';
const TIMER_KEY = 'quillibrant.timer';
const GHOST_KEY = 'quillibrant.ghost';
const bestKey = (sha) => `quillibrant.best.${sha}`;

// The level tools in a Web Worker (solver-worker.js), started the first time the page
// needs them (a run to check, a route): the checker's and the solver's C++, answering
// off the page's thread.
const LevelTools = {
  worker: null, job: 0, waiting: new Map(),
  ask(message, onProgress = null) {
    if (!this.worker) {
      this.worker = new Worker(versioned('solver-worker.js'));
      this.worker.onmessage = (e) => {
        const { job, result, progress } = e.data;
        const w = this.waiting.get(job);
        if (!w) return;
        if (progress !== undefined) { if (w.onProgress) w.onProgress(progress); return; }
        this.waiting.delete(job);
        w.resolve(result);
      };
      this.worker.onerror = (e) => {
        e.preventDefault();
        for (const w of this.waiting.values()) w.reject(new Error('the level tools could not start'));
        this.waiting.clear();
        this.worker = null;
      };
    }
    const job = ++this.job;
    return new Promise((resolve, reject) => {
      this.waiting.set(job, { resolve, reject, onProgress });
      this.worker.postMessage({ job, ...message });
    });
  },
};

// A problem with what the page's address asks for: said on the page, with the shipped
// levels offered in its place.
class Refusal extends Error {}

// Whether the page plays in the level editor's frame (the editor's "Play it"): then Esc
// and the back button return to the editor.
const inEditor = (() => {
  try { return window.parent !== window && /(^|\/)editor\.html$/.test(window.parent.location.pathname); } catch (e) { return false; }
})();

// The page's key codes (KeyboardEvent.code) by the game's key names; every other key is
// still a key (code -1), as the desktop window reports keys it has no name for.
function keyNameOf(code) {
  let m;
  if ((m = /^Key([A-Z])$/.exec(code))) return m[1];
  if ((m = /^Digit([0-9])$/.exec(code))) return 'Num' + m[1];
  if ((m = /^Numpad([0-9])$/.exec(code))) return code;
  if ((m = /^F([0-9]+)$/.exec(code))) return code;
  const names = {
    ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down', Space: 'Space',
    Enter: 'Enter', NumpadEnter: 'Enter', Escape: 'Escape', Backspace: 'Backspace', Tab: 'Tab',
    ControlLeft: 'LControl', ShiftLeft: 'LShift', AltLeft: 'LAlt', MetaLeft: 'LSystem',
    ControlRight: 'RControl', ShiftRight: 'RShift', AltRight: 'RAlt', MetaRight: 'RSystem',
    ContextMenu: 'Menu', BracketLeft: 'LBracket', BracketRight: 'RBracket',
    Semicolon: 'Semicolon', Comma: 'Comma', Period: 'Period', Quote: 'Quote', Slash: 'Slash',
    Backslash: 'Backslash', Backquote: 'Tilde', Equal: 'Equal', Minus: 'Hyphen',
    PageUp: 'PageUp', PageDown: 'PageDown', End: 'End', Home: 'Home', Insert: 'Insert',
    Delete: 'Delete', NumpadAdd: 'Add', NumpadSubtract: 'Subtract',
    NumpadMultiply: 'Multiply', NumpadDivide: 'Divide', Pause: 'Pause',
  };
  return names[code] || null;
}
// Keys whose default (scrolling the page, or the page around a frame the game is in)
// must not happen while playing.
const KEYS_KEPT = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space']);

// One sound, with the states the game asks about: play starts from the beginning or
// resumes a paused sound, pause keeps the place, stop goes back to it. Its samples come
// after the first frame: until they do, a played sound counts as playing and starts, from
// where it would be by then, once they are there; a sound whose file fails stays silent
// and stopped.
class QuillSound {
  constructor() {
    this.buffer = undefined;  // undefined: not decoded yet; null: cannot be
    this.node = null;
    this.state = SOUND_STOPPED; this.loop = false; this.offset = 0; this.startedAt = 0;
  }
  get audio() { return Quill.audio; }
  ready() { return this.buffer instanceof AudioBuffer; }
  setBuffer(buffer) {
    this.buffer = buffer;
    if (this.state !== SOUND_PLAYING) return;
    if (!buffer) { this.state = SOUND_STOPPED; return; }
    const late = this.audio.currentTime - this.startedAt;
    this.start(this.loop ? late % buffer.duration : Math.min(late, buffer.duration));
  }
  position() {
    if (this.state !== SOUND_PLAYING || !this.audio) return this.offset;
    const t = this.audio.currentTime - this.startedAt;
    if (!this.ready()) return t;
    const d = this.buffer.duration;
    return this.loop ? t % d : Math.min(t, d);
  }
  play() {
    if (this.buffer === null) return;  // a sound whose file failed stays silent
    const from = this.state === SOUND_PAUSED ? this.offset : 0;
    this.halt();
    this.state = SOUND_PLAYING;
    if (this.ready()) this.start(from);
    else this.startedAt = (this.audio ? this.audio.currentTime : 0) - from;
  }
  start(from) {
    const node = this.audio.createBufferSource();
    node.buffer = this.buffer;
    node.loop = this.loop;
    node.connect(Quill.output);
    node.onended = () => { if (this.node === node) { this.node = null; this.state = SOUND_STOPPED; } };
    node.start(0, from);
    this.node = node;
    this.startedAt = this.audio.currentTime - from;
  }
  pause() {
    if (this.state !== SOUND_PLAYING) return;
    this.offset = this.position();
    this.halt();
    this.state = SOUND_PAUSED;
  }
  stop() { this.halt(); this.state = SOUND_STOPPED; this.offset = 0; }
  setLoop(loop) { this.loop = loop; if (this.node) this.node.loop = loop; }
  status() {
    if (this.state === SOUND_PLAYING && !this.loop && this.ready() &&
        this.audio.currentTime - this.startedAt >= this.buffer.duration) this.stop();
    return this.state;
  }
  halt() {
    if (!this.node) return;
    const node = this.node;
    this.node = null;
    node.onended = null;
    try { node.stop(); } catch (e) { /* never started */ }
    node.disconnect();
  }
}

// A gcd, for the picture's shape (640 x 384 is 5 : 3).
const gcd = (a, b) => (b ? gcd(b, a % b) : a);
const $ = (id) => document.getElementById(id);

const Quill = {
  canvas: null, ctx: null, audio: null, textCanvas: null,
  output: null, meter: null,  // every sound goes through `output`; `meter` listens to it
  muted: storage.get(MUTED_KEY) === '1',
  pads: [],  // what each gamepad held at the last poll: {buttons, axis}
  decoded: { images: {}, fonts: {} },
  soundFiles: new Map(),  // a sound's path -> the promise of its samples (null: none)
  sheets: [], fontFamily: null, sounds: [],
  silent: null,
  focused: true,  // as the game begins: it starts in play unpaused, as in its window
  touchShown: false,
  fullscreenAt: -Infinity,  // when the page last went into or out of fullscreen
  startLevel: 1,         // the level play begins on (&start=N)
  runLink: null,         // the player's finished run, as a link
  routesFound: false,    // the solver's routes given to the game, for the route's ghost
  runVerdict: null,      // a run link's verdict ({kind, text, frames}) and how long it took
  verifyMs: null,
  // For the tests and the benchmarks.
  frameTimes: [], stepsRun: 0, firstFrameAt: null, decodedAt: null, soundsAt: null,

  // --- start-up ---------------------------------------------------------------------
  // Decodes the pictures and the font of the packed assets before the game starts, so
  // that its start-up finds them ready; the sounds come after the first frame.
  async decodeAssets() {
    const jobs = [];
    for (const name of FS.readdir('/assets')) {
      const path = 'assets/' + name;
      if (FS.isDir(FS.stat('/' + path).mode)) continue;
      const ext = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
      const warn = (e) => console.warn(`${path}: cannot be decoded (${e})`);
      if (ext === 'png') {
        const bytes = FS.readFile('/' + path);
        jobs.push(createImageBitmap(new Blob([bytes], { type: 'image/png' }))
          .then((img) => { this.decoded.images[path] = img; }, warn));
      } else if (ext === 'ttf') {
        const family = 'quill-font-' + Object.keys(this.decoded.fonts).length;
        const face = new FontFace(family, FS.readFile('/' + path));
        this.decoded.fonts[path] = null;
        jobs.push(face.load().then((f) => { document.fonts.add(f); this.decoded.fonts[path] = family; }, warn));
      }
    }
    await Promise.all(jobs);
  },
  useImage(id, path) { this.sheets[id] = this.decoded.images[path] || null; },
  useFont(path) { this.fontFamily = this.decoded.fonts[path] || null; },
  useSound(id, path) {
    if (this.sounds[id]) this.sounds[id].stop();
    const sound = new QuillSound();
    this.sounds[id] = sound;
    const attach = () => this.soundFile(path).then((b) => { if (this.sounds[id] === sound) sound.setBuffer(b); });
    if (this.audio) attach();
    else this.waitingForAudio.push(attach);
  },
  waitingForAudio: [],
  // The samples of a sound's page copy, fetched and decoded once.
  soundFile(path) {
    if (!this.soundFiles.has(path)) {
      const url = soundCopy(path);
      this.soundFiles.set(path, fetch(url)
        .then((r) => { if (!r.ok) throw new Error(`${r.status}`); return r.arrayBuffer(); })
        .then((bytes) => this.audio.decodeAudioData(bytes))
        .then((buffer) => { if (!(buffer instanceof AudioBuffer)) throw new Error('no samples'); return buffer; })
        .catch((e) => { console.warn(`${url}: cannot be decoded (${e.message || e})`); return null; }));
    }
    return this.soundFiles.get(path);
  },
  // Web Audio, after the first frame: the audio device, then every sound the game uses.
  startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;  // no Web Audio: the game plays silent
    this.audio = new Context();
    this.output = this.audio.createGain();
    this.output.gain.value = this.muted ? 0 : 1;
    this.output.connect(this.audio.destination);
    this.meter = this.audio.createAnalyser();
    this.output.connect(this.meter);
    if (this.audio.state === 'running') $('sound-note').hidden = true;
    const waiting = this.waitingForAudio.splice(0);
    for (const attach of waiting) attach();
    Promise.all(this.soundFiles.values()).then(() => {
      this.soundsAt = performance.now();
      this.startWorker();
    });
  },
  sound(id) { return this.sounds[id] || this.silent; },
  setTitle(title) { document.title = title; $('title').textContent = title; },

  // --- drawing: QuillDrawing (canvas.js), mixed in below --------------------------------

  // --- the window's own keys and the page's buttons ------------------------------------
  // M or the mute button: every sound goes on unheard, the music keeps its place. The
  // page remembers it for the next visit.
  toggleMute() {
    this.muted = !this.muted;
    if (this.output) this.output.gain.value = this.muted ? 0 : 1;
    storage.set(MUTED_KEY, this.muted ? '1' : '0');
    this.showMute();
  },
  showMute() {
    $('mute').setAttribute('aria-pressed', String(this.muted));
    $('mute').title = this.muted ? 'Sound on (M)' : 'Mute (M)';
  },
  // The whole page goes fullscreen (its buttons and controls with the picture). The
  // switch is no resize to the game, as on the desktop: it does not pause.
  fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement || null; },
  toggleFullscreen() {
    this.fullscreenAt = performance.now();
    const root = document.documentElement;
    const done = (p) => { if (p && p.catch) p.catch(() => {}); };
    if (this.fullscreenElement()) done((document.exitFullscreen || document.webkitExitFullscreen).call(document));
    else if (root.requestFullscreen) done(root.requestFullscreen());
    else if (root.webkitRequestFullscreen) root.webkitRequestFullscreen();
  },

  // --- gamepads -----------------------------------------------------------------------
  // The Gamepad API is read, not heard: each animation frame the game asks for the pads
  // (pollPads), and every button and the left stick's position that changed since the
  // last poll go to the game's input map, with the pad's layout ("standard" or not).
  pollPads() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const count = Math.max(pads.length, this.pads.length);
    for (let i = 0; i < count; ++i) {
      const pad = pads[i] && pads[i].connected ? pads[i] : null;
      const was = this.pads[i] || null;
      if (!pad) {
        if (was) { Module._quill_pad_disconnected(i); this.pads[i] = null; }
        continue;
      }
      if (!was) Module._quill_pad_connected(i, pad.mapping === 'standard' ? 1 : 0);
      const now = { buttons: pad.buttons.map((b) => b.pressed), axis: pad.axes.length ? pad.axes[0] : 0 };
      now.buttons.forEach((down, b) => {
        if (down !== (was ? !!was.buttons[b] : false)) Module._quill_pad_button(i, b, down ? 1 : 0);
      });
      if (!was || now.axis !== was.axis) Module._quill_pad_axis(i, 0, now.axis * 100);
      this.pads[i] = now;
    }
  },

  // --- touch --------------------------------------------------------------------------
  // The on-screen controls: each finger presses the control under it, and may slide from
  // one to another; a control is held while any finger is on it. Shown on a touch screen
  // (or from the first touch on a screen that has a mouse too).
  fingers: new Map(),  // pointer id -> the control under it (null: none)
  held: new Map(),     // control -> fingers on it
  showTouch() {
    if (this.touchShown) return;
    this.touchShown = true;
    document.body.classList.add('touch');
    $('pad').hidden = false;
    this.fit();
  },
  controlAt(x, y) {
    const e = document.elementFromPoint(x, y);
    return e && e.closest ? e.closest('#pad .control') : null;
  },
  moveFinger(id, to) {
    const from = this.fingers.has(id) ? this.fingers.get(id) : null;
    this.fingers.set(id, to);
    if (from === to) return;
    if (from) this.holdControl(from, -1);
    if (to) this.holdControl(to, 1);
  },
  liftFinger(id) {
    if (!this.fingers.has(id)) return;
    this.moveFinger(id, null);
    this.fingers.delete(id);
  },
  holdControl(control, change) {
    const count = (this.held.get(control) || 0) + change;
    this.held.set(control, count);
    if (count === 1 && change > 0) Module._quill_touch(TOUCH[control.dataset.control], 1);
    if (count === 0) Module._quill_touch(TOUCH[control.dataset.control], 0);
    control.classList.toggle('held', count > 0);
  },
  // The focus went away: the game let go of every key, and the page of every finger.
  forgetFingers() {
    this.fingers.clear();
    for (const control of this.held.keys()) control.classList.remove('held');
    this.held.clear();
  },

  // --- the page -----------------------------------------------------------------------
  event(type) { Module._quill_event(type); },
  fail(message) {
    console.error(message);
    const p = $('message');
    p.textContent = message;
    p.hidden = false;
  },
  // What the address asks cannot be played: one line saying why, and a button for the
  // shipped levels (the page's own address, with nothing after '#').
  refuse(message) {
    this.fail(message);
    const shipped = document.createElement('button');
    shipped.id = 'shipped';
    shipped.textContent = 'Play the shipped levels';
    shipped.addEventListener('click', () => location.assign(location.href.replace(/#.*$/, '')));
    $('message').append(shipped);
  },
  ended() {
    $('again').hidden = false;
    this.fit();
    $('again').focus();
  },

  // --- racing -------------------------------------------------------------------------
  // The timer's lines over the picture's top-left corner, on a dark band, at the size of
  // the captions in play (as the desktop draws them): the time, then a line a split with
  // its difference from the best run's (green ahead, red behind).
  drawTimer(lines) {
    if (!this.fontFamily) return;
    const c = this.ctx, size = 18, lineHeight = size + 4;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.font = `${size}px "${this.fontFamily}"`;
    c.textBaseline = 'alphabetic';
    const width = Math.max(...lines.map((l) => c.measureText(l.text).width));
    c.fillStyle = 'rgba(0,0,0,0.667)';
    c.fillRect(0, 0, Math.ceil(width + 12), lines.length * lineHeight + 6);
    lines.forEach((l, i) => {
      c.fillStyle = l.tone < 0 ? 'rgb(110,230,110)' : l.tone > 0 ? 'rgb(250,110,100)' : '#fff';
      c.fillText(l.text, 6, 3 + i * lineHeight + size);
    });
  },
  // The best run kept for the levels of this SHA-256 (a run link), or null.
  bestRun(sha) { return storage.get(bestKey(sha)); },
  keepBest(sha, link) {
    if (!storage.set(bestKey(sha), link)) this.note('A new best run, but the browser\'s storage refused to keep it.');
  },
  // The player's run is over (the ending's first frame): its link, to copy.
  runFinished(link) {
    this.runLink = link;
    $('copy-run').hidden = false;
    this.fit();
  },
  // The address of the finished run's page, on the clipboard (or shown, to copy by hand,
  // where the browser keeps its clipboard closed).
  async copyRun() {
    const address = `${location.href.replace(/[?#].*$/, '')}#run=${this.runLink}`;
    this.copiedRun = address;
    try {
      await navigator.clipboard.writeText(address);
      $('copy-run').textContent = 'Copied: a link to this run';
    } catch (e) {
      this.fail('Copy this address to share the run:');
      const field = Object.assign(document.createElement('input'), { value: address, readOnly: true, size: 40 });
      $('message').append(' ', field);
      field.select();
    }
  },
  // A line in the racing panel.
  note(text) { $('race-note').textContent = text; },
  levelsText() { return Module.UTF8ToString(Module._quill_levels_text()); },
  // The level being played (the start level before play begins).
  levelPlayed() {
    const s = this.status();
    return s.screen === 'play' ? s.level : this.startLevel;
  },
  // The solver's route through level `level` of the levels played: its answer.
  solve(level, what) {
    this.note(`${what}: searching…`);
    return LevelTools.ask({ op: 'solve', levels: this.levelsText(), level },
      (states) => this.note(`${what}: ${states} states searched…`));
  },
  // "Watch a route": the solver's script for the level being played, played in the game
  // from the level's start.
  async watchRoute() {
    const level = this.levelPlayed();
    const button = $('watch-route');
    button.disabled = true;
    try {
      const r = await this.solve(level, `A route through level ${level}`);
      if (!r.script) { this.note(`Level ${level}: ${r.verdict}`); return; }
      const problem = Module.UTF8ToString(Module.ccall('quill_watch_route', 'number', ['number', 'string'], [level, r.script]));
      if (problem) { this.note(problem); return; }
      this.note(`Watching the solver's route through level ${level}: ${r.verdict}. "Play again" plays on.`);
      this.afterRestart();
      this.closeRace();
    } catch (e) {
      this.note(`No route: ${e.message || e}`);
    } finally {
      button.disabled = false;
    }
  },
  // The ghost: none, the best run, the linked run, or the solver's route (each level's,
  // found once).
  async chooseGhost(choice, keep = true) {
    if (keep && choice !== 'link') storage.set(GHOST_KEY, choice);
    if (choice === 'route' && !this.routesFound) {
      try {
        for (let level = 1; level <= 5; ++level) {
          const r = await this.solve(level, `The solver's routes (level ${level} of 5)`);
          if (r.script) Module.ccall('quill_add_route', null, ['number', 'string'], [level, r.script]);
        }
        this.routesFound = true;
        this.note('The ghost takes the solver\'s route from the next room on.');
      } catch (e) {
        this.note(`No routes: ${e.message || e}`);
        return;
      }
      if ($('ghost-choice').value !== 'route') return;  // chosen otherwise meanwhile
    }
    Module.ccall('quill_set_ghost', null, ['string'], [choice]);
  },
  setTimer(on) {
    storage.set(TIMER_KEY, on ? '1' : '0');
    Module._quill_set_timer(on ? 1 : 0);
  },
  // The racing panel: opening it is leaving the game (which pauses it); "Back to the
  // game" returns, as a click on the picture does.
  openRace() {
    const s = this.status();
    const link = new URLSearchParams(location.hash.slice(1)).get('levels');
    $('editor-link').href = link ? `editor.html#levels=${link}&level=${s.level || this.startLevel}` : 'editor.html';
    $('race').hidden = false;
    $('race-button').setAttribute('aria-expanded', 'true');
    this.event(EVENT.LostFocus);
    $('timer-toggle').focus();
  },
  closeRace() {
    if ($('race').hidden) return;
    $('race').hidden = true;
    $('race-button').setAttribute('aria-expanded', 'false');
    this.event(EVENT.GainedFocus);
    this.event(EVENT.MouseButtonPressed);
    this.canvas.focus({ preventScroll: true });
  },
  // A fresh game or replay began: what belonged to the last one goes.
  afterRestart() {
    for (const id of ['again', 'copy-run']) $(id).hidden = true;
    $('copy-run').textContent = 'Copy a link to this run';
    this.runLink = null;
    this.fit();
    this.canvas.focus({ preventScroll: true });
  },
  // Back to the level editor this page plays in.
  leave() { window.parent.postMessage({ quillibrant: 'leave' }, location.origin); },
  frameTime(ms, steps) {
    if (steps > 0 && this.firstFrameAt === null) this.firstFrameAt = performance.now();
    this.stepsRun += steps;
    if (this.frameTimes.length < 100000) this.frameTimes.push(ms);
  },
  status() { return JSON.parse(Module.UTF8ToString(Module._quill_status())); },
  // The loudness (root mean square) of what the page plays right now.
  loudness() {
    if (!this.meter) return 0;
    const samples = new Float32Array(this.meter.fftSize);
    this.meter.getFloatTimeDomainData(samples);
    return Math.sqrt(samples.reduce((sum, v) => sum + v * v, 0) / samples.length);
  },
  soundState(id) {
    const s = this.sound(id);
    return { status: s.status(), position: s.position(), context: this.audio ? this.audio.state : null,
             node: s.node !== null };
  },

  // The layout, on any screen. The picture at the largest whole multiple of its size that
  // fits the window, or, where even 1x does not fit, at the largest fraction (on whole
  // device pixels), crisp; centred. The bar below it (title, help, sound note, with the
  // page's buttons on top) only where it fits whole; elsewhere the buttons go to a
  // margin beside or above the picture, or over its corner (fading while the mouse
  // rests), and the help opens from "?". The touch controls sit at the bottom corners,
  // below the picture where the screen has room, over it where not.
  fit() {
    document.body.classList.remove('help-open');
    const W = window.innerWidth, H = window.innerHeight, dpr = window.devicePixelRatio || 1;
    const [pw, ph] = PICTURE;
    const exact = Math.min(W / pw, H / ph);
    let w, h;
    if (exact >= 1) {
      w = pw * Math.floor(exact);
      h = ph * Math.floor(exact);
    } else {
      const g = gcd(pw, ph), unit = pw / g;  // whole device pixels in the picture's shape
      const devW = Math.max(unit, Math.floor(pw * exact * dpr / unit) * unit);
      w = devW / dpr;
      h = devW * (ph / g) / unit / dpr;
    }
    const snap = (v) => Math.round(v * dpr) / dpr;
    const gap = 8;
    const tools = $('tools'), bar = $('bar'), pad = $('pad');
    const padHeight = this.touchShown ? pad.querySelector('.walk').offsetHeight + 2 * 12 : 0;
    tools.className = 'row';
    bar.style.width = `${Math.min(W, Math.max(w, Math.min(W, 640)))}px`;
    // Below the picture: "Copy a link to this run" and "Play again" once the game has
    // ended, the buttons, the bar.
    const enders = [$('copy-run'), $('again')].filter((b) => !b.hidden);
    const endersWidth = enders.reduce((sum, b) => sum + b.offsetWidth, 0) + gap * Math.max(0, enders.length - 1);
    const againHeight = enders.length ? Math.max(...enders.map((b) => b.offsetHeight)) + gap : 0;
    const below = gap + againHeight + tools.offsetHeight + gap + bar.scrollHeight;
    const barShown = H - h >= below + padHeight;
    document.body.classList.toggle('bar-below', barShown);
    const block = h + (barShown ? below : 0);
    const room = H - h >= padHeight + (block - h) ? H - padHeight : H;
    const top = snap(Math.max(0, (room - block) / 2)), left = snap((W - w) / 2);
    Object.assign(this.canvas.style, { left: `${left}px`, top: `${top}px`, width: `${w}px`, height: `${h}px` });
    const placeEnders = (y) => {
      let x = left + (w - endersWidth) / 2;
      for (const b of enders) {
        Object.assign(b.style, { left: `${snap(x)}px`, top: `${snap(y)}px` });
        x += b.offsetWidth + gap;
      }
    };
    if (barShown) {
      const y = top + h + gap;
      placeEnders(y);
      tools.style.left = `${snap((W - tools.offsetWidth) / 2)}px`;
      tools.style.top = `${y + againHeight}px`;
      bar.style.left = `${snap((W - bar.offsetWidth) / 2)}px`;
      bar.style.top = `${y + againHeight + tools.offsetHeight + gap}px`;
    } else {
      // "Play again" over the picture's lower part; the buttons in a margin, or over a corner.
      placeEnders(top + h - (againHeight - gap) - Math.min(24, h / 10));
      bar.style.left = bar.style.top = '';
      tools.className = 'column';
      if (left >= tools.offsetWidth + 2 * gap) {
        tools.style.left = `${W - gap - tools.offsetWidth}px`;
        tools.style.top = `${gap}px`;
      } else {
        tools.className = top >= tools.offsetHeight + 2 * gap ? 'row' : 'row over';
        tools.style.left = `${W - gap - tools.offsetWidth}px`;
        tools.style.top = `${gap}px`;
      }
    }
    // Messages over the picture's upper part; a run's verdict over its top-right corner.
    Object.assign($('message').style, { left: `${left}px`, top: `${top}px`, width: `${w}px` });
    // (below the buttons where they sit over that corner).
    const t = tools.getBoundingClientRect();
    const over = t.left < left + w && t.right > left && t.top < top + h && t.bottom > top;
    Object.assign($('run-verdict').style, { right: `${snap(W - left - w)}px`, top: `${over ? t.bottom + gap : top}px`,
                                            maxWidth: `${Math.max(200, w / 2)}px` });
  },
  // The mouse resting over the picture: the buttons over its corner fade away.
  restless() {
    document.body.classList.remove('idle');
    clearTimeout(this.idleTimer);
    this.idleTimer = setTimeout(() => document.body.classList.add('idle'), 2500);
  },
  // Audio may start only after a gesture: the first key press, click or tap resumes it.
  unlockAudio() {
    if (!this.audio || this.audio.state === 'running') return;
    this.audio.resume().then(() => { $('sound-note').hidden = true; });
  },
  listen() {
    const keyCode = (e) => {
      const name = keyNameOf(e.code);
      return name === null ? -1 : Module.ccall('quill_key_code', 'number', ['string'], [name]);
    };
    window.addEventListener('keydown', (e) => {
      this.unlockAudio();
      // The racing panel's keys are its own; Esc closes it.
      if (!$('race').hidden) {
        if (e.code === 'Escape') this.closeRace();
        return;
      }
      if (e.code === 'Escape' && inEditor) { this.leave(); return; }
      if (e.target.tagName === 'BUTTON' && (e.code === 'Enter' || e.code === 'Space')) return;
      if (KEYS_KEPT.has(e.code)) e.preventDefault();
      // No key repeat, as on the desktop.
      if (!e.repeat) Module._quill_key_down(keyCode(e), e.altKey ? 1 : 0);
    });
    window.addEventListener('keyup', (e) => {
      if (!$('race').hidden) return;
      if (KEYS_KEPT.has(e.code)) e.preventDefault();
      Module._quill_key_up(keyCode(e));
    });
    // The page's focus is the window's: every blur and focus is an event, and a hidden
    // page has lost the focus (once) even where the browser sends no blur. In another
    // page's frame, a click elsewhere in that page is a blur too.
    const lose = () => { this.focused = false; this.forgetFingers(); this.event(EVENT.LostFocus); };
    const gain = () => { this.focused = true; this.event(EVENT.GainedFocus); };
    window.addEventListener('blur', lose);
    window.addEventListener('focus', gain);
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) {
        if (this.focused) lose();
        Module._quill_hidden(1);
      } else {
        Module._quill_hidden(0);
        if (document.hasFocus() && !this.focused) gain();
      }
    });
    // A click on the picture is the game's click (it resumes a pause) and gives the game
    // the keyboard; a tap is the same, and skips the screens a key skips (the game's tap).
    this.canvas.addEventListener('pointerdown', (e) => {
      this.unlockAudio();
      this.canvas.focus({ preventScroll: true });
      if (e.pointerType === 'touch') {
        this.showTouch();
        Module._quill_tap();
      } else {
        this.event(EVENT.MouseButtonPressed);
      }
    });
    const pad = $('pad');
    pad.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      this.unlockAudio();
      this.moveFinger(e.pointerId, this.controlAt(e.clientX, e.clientY));
    });
    window.addEventListener('pointermove', (e) => {
      if (this.fingers.has(e.pointerId)) this.moveFinger(e.pointerId, this.controlAt(e.clientX, e.clientY));
      if (e.pointerType === 'mouse') this.restless();
    });
    for (const type of ['pointerup', 'pointercancel']) window.addEventListener(type, (e) => this.liftFinger(e.pointerId));
    window.addEventListener('touchstart', () => this.showTouch(), { passive: true });
    // Some browsers start audio only at the end of a touch.
    window.addEventListener('touchend', () => this.unlockAudio(), { passive: true });
    // A resize pauses the game, as the desktop window's does; going into or out of
    // fullscreen does not (the browser resizes the page just before it says so, in the same
    // frame: the resize is judged a moment later).
    const sawFullscreen = () => { this.fullscreenAt = performance.now(); this.fit(); };
    document.addEventListener('fullscreenchange', sawFullscreen);
    document.addEventListener('webkitfullscreenchange', sawFullscreen);
    // A new pixel ratio alone (the window moved to another screen) moves the picture onto
    // the new device pixels; it is no resize to the game.
    const watchRatio = () => {
      const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
      const changed = () => {
        if (query.removeEventListener) query.removeEventListener('change', changed);
        else query.removeListener(changed);  // Safari before 14
        this.fit();
        watchRatio();
      };
      if (query.addEventListener) query.addEventListener('change', changed);
      else query.addListener(changed);
    };
    watchRatio();
    window.addEventListener('resize', () => {
      this.fit();
      setTimeout(() => {
        if (performance.now() - this.fullscreenAt > 1000) this.event(EVENT.Resized);
      }, 50);
    });
    // The page's buttons take no focus from the game: a click on one leaves the keyboard
    // where it was.
    for (const b of document.querySelectorAll('#tools button')) b.addEventListener('mousedown', (e) => e.preventDefault());
    // A button acts on a click, and on a finger lifted from it: a tap while another
    // finger holds a control is no click to the browser.
    const onPress = (button, act) => {
      let tappedAt = -Infinity;
      button.addEventListener('pointerup', (e) => {
        if (e.pointerType === 'mouse') return;
        tappedAt = e.timeStamp;
        act();
      });
      button.addEventListener('click', (e) => { if (e.timeStamp - tappedAt > 1000) act(); });
    };
    onPress($('mute'), () => { this.unlockAudio(); this.toggleMute(); });
    onPress($('fullscreen'), () => this.toggleFullscreen());
    onPress($('help-button'), () => document.body.classList.toggle('help-open'));
    onPress($('race-button'), () => { if ($('race').hidden) this.openRace(); else this.closeRace(); });
    $('race-close').addEventListener('click', () => this.closeRace());
    $('timer-toggle').addEventListener('change', (e) => this.setTimer(e.target.checked));
    $('ghost-choice').addEventListener('change', (e) => this.chooseGhost(e.target.value));
    $('watch-route').addEventListener('click', () => this.watchRoute());
    onPress($('copy-run'), () => this.copyRun());
    onPress($('leave'), () => this.leave());
    $('leave').hidden = !inEditor;
    $('bar').addEventListener('click', () => document.body.classList.remove('help-open'));
    onPress($('again'), () => {
      for (const s of this.sounds) if (s) s.stop();
      Module._quill_restart();
      this.afterRestart();
    });
  },

  // The page's address: the query keeps what does not travel (?replay=URL plays an input
  // script in place of the keyboard; trace=1 writes each frame's trace line to the
  // console, of the replay or of live play); the fragment carries what is shared:
  // #levels=LINK plays a level link's levels (&start=N from level N), #run=LINK checks a
  // run by playing it again (in the level tools' worker), says the verdict, then plays it
  // with its splits. A run carries its own levels and its own recording: it goes with
  // neither #levels= nor ?replay=.
  async arguments() {
    const params = new URLSearchParams(location.search);
    const shared = new URLSearchParams(location.hash.slice(1));
    const levels = shared.get('levels'), start = shared.get('start'), run = shared.get('run');
    const args = [];
    if (run !== null && levels !== null) {
      throw new Refusal('A run link carries its own levels: #run= does not go with #levels= in one address.');
    }
    if (run !== null && params.get('replay') !== null) {
      throw new Refusal('A run link plays its own recording: #run= does not go with ?replay= in one address.');
    }
    if (levels !== null) args.push('--levels-link', levels);
    if (start !== null) args.push('--start-level', start);
    this.startLevel = /^[1-5]$/.test(start || '') ? Number(start) : 1;
    if (run !== null) {
      await this.checkRun(run);
      args.push('--run', run);
      $('ghost-choice').querySelector('[value=link]').hidden = false;
    }
    // The racer's choices, as kept.
    const timer = storage.get(TIMER_KEY) === '1';
    $('timer-toggle').checked = timer;
    if (timer) args.push('--timer');
    const ghost = storage.get(GHOST_KEY);
    if (ghost === 'best') args.push('--ghost', 'best');
    if (ghost === 'best' || ghost === 'route') $('ghost-choice').value = ghost;
    const replay = params.get('replay');
    if (replay !== null) {
      const url = new URL(replay, location.href);
      const response = await fetch(url);
      if (!response.ok) throw new Error(`${replay}: cannot be read (${response.status})`);
      const name = decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1)) || 'replay';
      FS.mkdirTree('/replay');
      FS.writeFile('/replay/' + name, new Uint8Array(await response.arrayBuffer()));
      args.push('--replay', '/replay/' + name);
    }
    if (params.get('trace') === '1') args.push('--trace');
    return args;
  },
  // A run link played again in the level tools' worker, on the game's own levels when it
  // carries none: its verdict in #run-verdict, in the simulator's words. A text that is no
  // run, or a run on other levels, is the game's to refuse, in one line.
  async checkRun(link) {
    const verdict = $('run-verdict');
    verdict.textContent = 'Checking the run: playing it again…';
    verdict.hidden = false;
    const began = performance.now();
    const shipped = FS.readFile('/assets/level1.txt', { encoding: 'utf8' });
    let v;
    try {
      v = await LevelTools.ask({ op: 'verify', link, levels: shipped });
    } catch (e) {
      v = { kind: 'unchecked', text: `The run could not be checked: ${e.message || e}` };
    }
    this.verifyMs = performance.now() - began;
    this.runVerdict = v;
    verdict.hidden = v.kind === 'broken' || v.kind === 'other';
    // The verdict's first line; its splits open with a click.
    const [first, ...splits] = v.text.split('\n');
    verdict.textContent = first;
    if (splits.length) {
      verdict.append(Object.assign(document.createElement('span'), { className: 'splits', textContent: `\n${splits.join('\n')}` }));
      verdict.title = 'Show or hide the splits';
      verdict.addEventListener('click', () => verdict.classList.toggle('open'));
    }
    verdict.classList.toggle('not', v.kind !== 'verified');
  },
  // The service worker keeps the page for offline play; it starts once the game has
  // its sounds, so that it takes nothing from the start-up.
  startWorker() {
    if (!('serviceWorker' in navigator) || !VERSION) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`no offline play: ${e.message || e}`));
  },
  async start() {
    const constants = JSON.parse(Module.UTF8ToString(Module._quill_constants()));
    PICTURE = constants.picture;
    EVENT = constants.event;
    MUSIC = constants.music;
    TOUCH = constants.touch;
    ({ Stopped: SOUND_STOPPED, Paused: SOUND_PAUSED, Playing: SOUND_PLAYING } = constants.sound);
    this.canvas = $('screen');
    [this.canvas.width, this.canvas.height] = PICTURE;
    this.ctx = this.canvas.getContext('2d', { alpha: false });
    this.ctx.imageSmoothingEnabled = false;
    this.silent = new QuillSound();
    this.silent.buffer = null;
    this.showMute();
    if (!(document.fullscreenEnabled || document.webkitFullscreenEnabled)) $('fullscreen').hidden = true;
    if (window.matchMedia('(pointer: coarse)').matches) this.showTouch();
    this.fit();
    this.restless();
    try {
      await this.decodeAssets();
      this.decodedAt = performance.now();
      const args = await this.arguments();
      this.listen();
      Module.callMain(args);  // the first frame is drawn before it returns
    } catch (e) {
      if (e instanceof Refusal) this.refuse(e.message);
      else this.fail(String(e.message || e));
      return;
    }
    this.startAudio();
    if ($('ghost-choice').value === 'route') this.chooseGhost('route', false);
  },
};
Object.assign(Quill, QuillDrawing);

// The game's WebAssembly, compiled as it arrives while the game's script still loads and
// runs (the page asked for it first of all, with a preload link).
const gameCode = (async () => {
  const url = versioned('quillibrant.wasm');
  try {
    return await WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' }));
  } catch (e) {  // a server that does not call it application/wasm
    return WebAssembly.compile(await (await fetch(url, { credentials: 'same-origin' })).arrayBuffer());
  }
})();

var Module = {
  noInitialRun: true,
  locateFile: (file, prefix) => prefix + versioned(file),
  instantiateWasm: (imports, done) => {
    gameCode.then((code) => WebAssembly.instantiate(code, imports).then((instance) => done(instance, code)))
      .catch((e) => Quill.fail(`quillibrant.wasm: ${e.message || e}`));
    return {};
  },
  onRuntimeInitialized: () => { Quill.start(); },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
