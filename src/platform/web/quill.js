// quill.js — the page's side of the web platform: the canvas, Web Audio, the keyboard,
// gamepads, focus, mouse and size of the page, the assets decoded before the game
// starts, and the "Play again" button. The game (quillibrant.js, built from the same C++
// as the desktop game) calls into the `Quill` object below; the page calls the game's
// exported functions (quill_key_down, quill_event, quill_pad_button, quill_hidden, ...).
// What a key or a pad's button means to the game is the game's input map, in C++, the
// same as the desktop's: the page hands over the keys and buttons as they are.
'use strict';

// The picture's size, the window events the page sends, the sound statuses it reports and
// the music's number, as the game has them (read from the game once it runs:
// quill_constants).
let PICTURE = [0, 0];
let EVENT = null;
let MUSIC = null;
let SOUND_STOPPED, SOUND_PAUSED, SOUND_PLAYING;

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
// Keys whose default (scrolling the page) must not happen while playing.
const KEYS_KEPT = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space']);

// One sound over a decoded buffer, with the states the game asks about: play starts from
// the beginning or resumes a paused sound, pause keeps the place, stop goes back to it.
class QuillSound {
  constructor(audio, output, buffer) {
    this.audio = audio; this.output = output; this.buffer = buffer; this.node = null;
    this.state = SOUND_STOPPED; this.loop = false; this.offset = 0; this.startedAt = 0;
  }
  position() {
    if (this.state !== SOUND_PLAYING) return this.offset;
    const d = this.buffer.duration, t = this.audio.currentTime - this.startedAt;
    return this.loop ? t % d : Math.min(t, d);
  }
  play() {
    if (!this.buffer) return;  // a sound whose file failed stays silent
    const from = this.state === SOUND_PAUSED ? this.offset : 0;
    this.halt();
    const node = this.audio.createBufferSource();
    node.buffer = this.buffer;
    node.loop = this.loop;
    node.connect(this.output);
    node.onended = () => { if (this.node === node) { this.node = null; this.state = SOUND_STOPPED; } };
    node.start(0, from);
    this.node = node;
    this.startedAt = this.audio.currentTime - from;
    this.state = SOUND_PLAYING;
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
    if (this.state === SOUND_PLAYING && !this.loop &&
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

const Quill = {
  canvas: null, ctx: null, audio: null, textCanvas: null,
  output: null, meter: null,  // every sound goes through `output`; `meter` listens to it
  muted: false,
  pads: [],  // what each gamepad held at the last poll: {buttons, axis}
  decoded: { images: {}, fonts: {}, sounds: {} },
  sheets: [], fontFamily: null, sounds: [],
  silent: null,
  focused: true,  // as the game begins: it starts in play unpaused, as in its window
  // For the tests and the benchmarks.
  frameTimes: [], stepsRun: 0, firstFrameAt: null, decodedAt: null,

  // --- start-up ---------------------------------------------------------------------
  // Decodes every file of the packed assets folder by its kind, before the game starts,
  // so that the game's start-up finds them ready.
  async decodeAssets() {
    const jobs = [];
    for (const name of FS.readdir('/assets')) {
      const path = 'assets/' + name;
      if (FS.isDir(FS.stat('/' + path).mode)) continue;
      const bytes = FS.readFile('/' + path);
      const ext = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
      const warn = (e) => console.warn(`${path}: cannot be decoded (${e})`);
      if (ext === 'png') {
        jobs.push(createImageBitmap(new Blob([bytes], { type: 'image/png' }))
          .then((img) => { this.decoded.images[path] = img; }, warn));
      } else if (ext === 'ttf') {
        const family = 'quill-font-' + Object.keys(this.decoded.fonts).length;
        const face = new FontFace(family, bytes);
        this.decoded.fonts[path] = null;
        jobs.push(face.load().then((f) => { document.fonts.add(f); this.decoded.fonts[path] = family; }, warn));
      } else if (ext === 'wav' || ext === 'ogg') {
        const copy = bytes.slice().buffer;
        jobs.push(this.audio.decodeAudioData(copy).then((b) => { this.decoded.sounds[path] = b; }, warn));
      }
    }
    await Promise.all(jobs);
  },
  useImage(id, path) { this.sheets[id] = this.decoded.images[path] || null; },
  useFont(path) { this.fontFamily = this.decoded.fonts[path] || null; },
  useSound(id, path) {
    if (this.sounds[id]) this.sounds[id].stop();
    this.sounds[id] = new QuillSound(this.audio, this.output, this.decoded.sounds[path] || null);
  },
  sound(id) { return this.sounds[id] || this.silent; },
  setTitle(title) { document.title = title; document.getElementById('title').textContent = title; },

  // --- drawing (the canvas is the game's window, PICTURE in size) ------------------------
  clear(r, g, b, a) {
    const c = this.ctx;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = 1;
    c.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
    c.fillRect(0, 0, this.canvas.width, this.canvas.height);
  },
  // A sheet cell at window pixel (x, y), scaled, mirrored within its own area and turned
  // counter-clockwise by `angle` degrees about its top-left corner.
  drawSprite(image, left, top, width, height, x, y, scaleX, scaleY, mirrored, angle, alpha) {
    const sheet = this.sheets[image];
    if (!sheet) return;
    const c = this.ctx;
    c.globalAlpha = alpha / 255;
    if (angle === 0) {
      // On the pixel grid as the desktop's rasteriser puts it: whole pixels, nearest texel.
      c.setTransform(1, 0, 0, 1, Math.round(x), Math.round(y));
    } else {
      c.setTransform(1, 0, 0, 1, x, y);
      c.rotate(-angle * Math.PI / 180);
    }
    c.scale(scaleX, scaleY);
    if (mirrored) { c.translate(width, 0); c.scale(-1, 1); }
    c.drawImage(sheet, left, top, width, height, 0, 0, width, height);
    c.globalAlpha = 1;
  },
  // Text at its on-screen size: the first line's baseline one character size below the
  // top, one em between lines (the font's own line spacing). A view that is not square to
  // the window stretches the text as a picture, as the desktop stretches its glyphs (the
  // font's pixels drawn stretched as outlines would show seams between them).
  drawText(text, x, y, size, stretchY, r, g, b, a) {
    if (!this.fontFamily) return;
    const lines = text.split('\n');
    const paint = (c) => {
      c.font = `${size}px "${this.fontFamily}"`;
      c.textBaseline = 'alphabetic';
      c.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
      lines.forEach((line, i) => c.fillText(line, 0, size * (i + 1)));
    };
    const c = this.ctx;
    if (stretchY === 1) {
      c.setTransform(1, 0, 0, 1, x, y);
      paint(c);
      return;
    }
    const w = this.canvas.width, h = Math.ceil(size * (lines.length + 1));
    if (!this.textCanvas || this.textCanvas.height < h) this.textCanvas = new OffscreenCanvas(w, h);
    const t = this.textCanvas.getContext('2d');
    t.setTransform(1, 0, 0, 1, 0, 0);
    t.clearRect(0, 0, w, this.textCanvas.height);
    paint(t);
    c.setTransform(1, 0, 0, stretchY, x, y);
    c.imageSmoothingEnabled = true;
    c.drawImage(this.textCanvas, 0, 0);
    c.imageSmoothingEnabled = false;
  },
  drawRect(x, y, width, height, r, g, b, a) {
    const c = this.ctx;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
    c.fillRect(x, y, width, height);
  },

  // --- the window's own keys -------------------------------------------------------------
  // M: every sound goes on unheard, the music keeps its place.
  toggleMute() {
    this.muted = !this.muted;
    this.output.gain.value = this.muted ? 0 : 1;
  },
  toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else this.canvas.requestFullscreen().catch(() => {});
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

  // --- the page -----------------------------------------------------------------------
  event(type) { Module._quill_event(type); },
  fail(message) {
    console.error(message);
    const p = document.getElementById('message');
    p.textContent = message;
    p.hidden = false;
  },
  ended() {
    document.getElementById('again').hidden = false;
    document.getElementById('again').focus();
  },
  frameTime(ms, steps) {
    if (steps > 0 && this.firstFrameAt === null) this.firstFrameAt = performance.now();
    this.stepsRun += steps;
    if (this.frameTimes.length < 100000) this.frameTimes.push(ms);
  },
  status() { return JSON.parse(Module.UTF8ToString(Module._quill_status())); },
  // The loudness (root mean square) of what the page plays right now.
  loudness() {
    const samples = new Float32Array(this.meter.fftSize);
    this.meter.getFloatTimeDomainData(samples);
    return Math.sqrt(samples.reduce((sum, v) => sum + v * v, 0) / samples.length);
  },
  soundState(id) {
    const s = this.sound(id);
    return { status: s.status(), position: s.position(), context: this.audio.state,
             node: s.node !== null };
  },

  // The canvas at the largest whole factor that fits the window (or, in a window smaller
  // than the game, the largest exact fit), the controls below it.
  fit() {
    const below = document.getElementById('below').offsetHeight + 16;
    const w = window.innerWidth, h = Math.max(1, window.innerHeight - below);
    const [width, height] = PICTURE;
    const exact = Math.min(w / width, h / height);
    const k = exact >= 1 ? Math.floor(exact) : exact;
    this.canvas.style.width = `${width * k}px`;
    this.canvas.style.height = `${height * k}px`;
  },
  // Audio may start only after a gesture: the first key press or click resumes it.
  unlockAudio() {
    if (this.audio.state === 'running') return;
    this.audio.resume().then(() => { document.getElementById('sound-note').hidden = true; });
  },
  listen() {
    const keyCode = (e) => {
      const name = keyNameOf(e.code);
      return name === null ? -1 : Module.ccall('quill_key_code', 'number', ['string'], [name]);
    };
    window.addEventListener('keydown', (e) => {
      this.unlockAudio();
      if (e.target.tagName === 'BUTTON' && (e.code === 'Enter' || e.code === 'Space')) return;
      if (KEYS_KEPT.has(e.code)) e.preventDefault();
      // No key repeat, as on the desktop.
      if (!e.repeat) Module._quill_key_down(keyCode(e), e.altKey ? 1 : 0);
    });
    window.addEventListener('keyup', (e) => {
      if (KEYS_KEPT.has(e.code)) e.preventDefault();
      Module._quill_key_up(keyCode(e));
    });
    // The page's focus is the window's: every blur and focus is an event, and a hidden
    // page has lost the focus (once) even where the browser sends no blur.
    const lose = () => { this.focused = false; this.event(EVENT.LostFocus); };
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
    this.canvas.addEventListener('mousedown', () => {
      this.unlockAudio();
      this.event(EVENT.MouseButtonPressed);
    });
    window.addEventListener('resize', () => { this.fit(); this.event(EVENT.Resized); });
    document.getElementById('again').addEventListener('click', () => {
      document.getElementById('again').hidden = true;
      for (const s of this.sounds) if (s) s.stop();
      Module._quill_restart();
      this.canvas.focus();
    });
  },

  // ?replay=URL plays an input script in place of the keyboard; trace=1 writes each
  // frame's trace line to the console, of the replay or of live play.
  async arguments() {
    const params = new URLSearchParams(location.search);
    const args = [];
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
  async start() {
    const constants = JSON.parse(Module.UTF8ToString(Module._quill_constants()));
    PICTURE = constants.picture;
    EVENT = constants.event;
    MUSIC = constants.music;
    ({ Stopped: SOUND_STOPPED, Paused: SOUND_PAUSED, Playing: SOUND_PLAYING } = constants.sound);
    this.canvas = document.getElementById('screen');
    [this.canvas.width, this.canvas.height] = PICTURE;
    this.ctx = this.canvas.getContext('2d', { alpha: false });
    this.ctx.imageSmoothingEnabled = false;
    this.audio = new AudioContext();
    this.output = this.audio.createGain();
    this.output.connect(this.audio.destination);
    this.meter = this.audio.createAnalyser();
    this.output.connect(this.meter);
    this.silent = new QuillSound(this.audio, this.output, null);
    if (this.audio.state === 'running') document.getElementById('sound-note').hidden = true;
    this.fit();
    try {
      await this.decodeAssets();
      this.decodedAt = performance.now();
      const args = await this.arguments();
      this.listen();
      Module.callMain(args);
    } catch (e) {
      this.fail(String(e.message || e));
    }
  },
};

var Module = {
  noInitialRun: true,
  onRuntimeInitialized: () => { Quill.start(); },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
