// main.js — the game's page: its start-up, and the `Quill` object through which the
// game's C++ (quillibrant.js, built from the same C++ as the desktop game; its web
// platform, src/platform/web) reaches the page: the canvas, Web Audio, the pads, the
// racer's side, the page's messages. Each of the page's other sides is a module of its
// own: audio, keys, gamepads, touch, focus, layout, the racing panel, the address, the
// editor's frame. What a key, a pad's button or an on-screen control means to the game is
// the game's input map, in C++, the same as the desktop's: the page hands over the keys,
// buttons and controls as they are.
//
// Start-up: the game's WebAssembly compiles while its script loads; once the game runs,
// the page reads the game's constants, lays itself out, decodes the packed pictures and
// font, reads its address, listens, and starts the game (its first frame is drawn before
// callMain returns); then Web Audio and the sounds, then the service worker.
import { $ } from '../shared/dom.js';
import { drawingCalls } from '../shared/canvas.js';
import { stamped, versioned } from '../shared/version.js';
import { checked, gameArguments } from './address.js';
import * as audio from './audio.js';
import { keepFocusFromTools, onPress } from './buttons.js';
import * as focus from './focus.js';
import * as frame from './frame.js';
import { constants, drawing, Module, readConstants, status } from './game.js';
import { pollPads } from './gamepads.js';
import * as keys from './keys.js';
import * as layout from './layout.js';
import { fail, Refusal, refuse } from './message.js';
import * as racing from './racing.js';
import * as touch from './touch.js';

// For the tests and the benchmarks.
const stats = { frameTimes: [], stepsRun: 0, firstFrameAt: null, decodedAt: null };
const decoded = { images: {}, fonts: {} };

// Decodes the pictures and the font of the packed assets before the game starts, so that
// its start-up finds them ready; the sounds come after the first frame.
async function decodeAssets() {
  const { FS } = Module;
  const jobs = [];
  for (const name of FS.readdir('/assets')) {
    const path = 'assets/' + name;
    if (FS.isDir(FS.stat('/' + path).mode)) continue;
    const ext = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
    const warn = (e) => console.warn(`${path}: cannot be decoded (${e})`);
    if (ext === 'png') {
      const bytes = FS.readFile('/' + path);
      jobs.push(createImageBitmap(new Blob([bytes], { type: 'image/png' }))
        .then((img) => { decoded.images[path] = img; }, warn));
    } else if (ext === 'ttf') {
      const family = 'quill-font-' + Object.keys(decoded.fonts).length;
      const face = new FontFace(family, FS.readFile('/' + path));
      decoded.fonts[path] = null;
      jobs.push(face.load().then((f) => { document.fonts.add(f); decoded.fonts[path] = family; }, warn));
    }
  }
  await Promise.all(jobs);
}

// The service worker keeps the page for offline play; it starts once the game has its
// sounds, so that it takes nothing from the start-up.
function startServiceWorker() {
  if (!('serviceWorker' in navigator) || !stamped) return;
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`no offline play: ${e.message || e}`));
}

function listen() {
  keepFocusFromTools();
  keys.listen();
  focus.listen();
  touch.listen();
  layout.listen();
  racing.listen();
  frame.listen();
  onPress($('mute'), () => { audio.unlockAudio(); audio.toggleMute(); });
  onPress($('again'), () => {
    audio.stopAll();
    Module._quill_restart();
    racing.freshGame();
  });
}

async function start() {
  readConstants();
  const screen = $('screen');
  [screen.width, screen.height] = constants.picture;  // before its context: a new size resets it
  drawing.attach(screen);
  audio.showMute();
  if (window.matchMedia('(pointer: coarse)').matches) touch.showTouch();
  layout.firstLayout();
  try {
    await decodeAssets();
    stats.decodedAt = performance.now();
    const args = await gameArguments();
    listen();
    Module.callMain(args);  // the first frame is drawn before it returns
  } catch (e) {
    if (e instanceof Refusal) refuse(e.message);
    else fail(String(e.message || e));
    return;
  }
  audio.startAudio(startServiceWorker);
  racing.afterStart();
}

// What the game's C++ calls (src/platform/web: WebPlatform.cpp, Page.cpp; main.cpp), and
// what the tests and the benchmarks read.
const Quill = {
  ...drawingCalls(drawing),
  useImage(id, path) { drawing.sheets[id] = decoded.images[path] || null; },
  useFont(path) { drawing.fontFamily = decoded.fonts[path] || null; },
  useSound: audio.useSound,
  sound: audio.sound,
  toggleMute: audio.toggleMute,
  toggleFullscreen: layout.toggleFullscreen,
  setTitle(title) { document.title = title; $('title').textContent = title; },
  pollPads,
  bestRun: racing.bestRun,
  keepBest: racing.keepBest,
  setBestAside: racing.setBestAside,
  runFinished: racing.runFinished,
  fail,
  refuse,
  // The game has quit (or the replay has run out): "Play again".
  ended() {
    $('again').hidden = false;
    layout.fit();
    $('again').focus();
  },
  frameTime(ms, steps) {
    if (steps > 0 && stats.firstFrameAt === null) stats.firstFrameAt = performance.now();
    stats.stepsRun += steps;
    if (stats.frameTimes.length < 100000) stats.frameTimes.push(ms);
  },
  // For the tests and the benchmarks.
  status,
  constants,
  loudness: audio.loudness,
  soundState: audio.soundState,
  get stepsRun() { return stats.stepsRun; },
  get frameTimes() { return stats.frameTimes; },
  get firstFrameAt() { return stats.firstFrameAt; },
  get decodedAt() { return stats.decodedAt; },
  get soundsAt() { return audio.state.readyAt; },
  get soundFiles() { return audio.state.files; },
  get muted() { return audio.state.muted; },
  get output() { return audio.state.output; },
  get ctx() { return drawing.ctx; },
  get runLink() { return racing.run.link; },
  get copiedRun() { return racing.run.copied; },
  get verifyMs() { return checked.ms; },
};
window.Quill = Quill;

// The game's WebAssembly, compiled as it arrives while the game's script still loads and
// runs, and the game's data (what start-up reads from assets/), both asked for at once by
// this script rather than by preload links: a preload is matched to a fetch() in one
// browser and fetched a second time in another (WebKit), and Emscripten's loader reads
// the data with an XMLHttpRequest, which no preload serves. The game's script, preloaded,
// is added once its data is here: its loader then takes it as already fetched.
const gameData = fetch(versioned('quillibrant.data'), { credentials: 'same-origin' }).then((r) => {
  if (!r.ok) throw new Error(`the server answered ${r.status}`);
  return r.arrayBuffer();
});
const gameCode = (async () => {
  const url = versioned('quillibrant.wasm');
  try {
    return await WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' }));
  } catch {  // a server that does not call it application/wasm
    return WebAssembly.compile(await (await fetch(url, { credentials: 'same-origin' })).arrayBuffer());
  }
})();

Object.assign(Module, {
  instantiateWasm: (imports, done) => {
    gameCode.then((code) => WebAssembly.instantiate(code, imports).then((instance) => done(instance, code)))
      .catch((e) => fail(`quillibrant.wasm: ${e.message || e}`));
    return {};
  },
  onRuntimeInitialized: () => { start(); },
});
window.Module = Module;
gameData.then((data) => {
  Module.getPreloadedPackage = () => data;
  const script = document.createElement('script');
  script.src = versioned('quillibrant.js');
  script.onerror = () => fail('quillibrant.js: cannot be read');
  document.body.append(script);
}, (e) => fail(`quillibrant.data: ${e.message || e}`));
