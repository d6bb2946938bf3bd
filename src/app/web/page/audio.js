// audio.js — the game's sounds in Web Audio: each sound the game uses (by its number),
// its samples from the page's copy (sounds/NAME.webm, Opus, made by the build from
// assets/NAME.wav or .ogg) fetched and decoded after the first frame; the mute (M or the
// mute button), kept for the next visit; audio unlocked by the first gesture.
import { $ } from '../shared/dom.js';
import { storage } from '../shared/storage.js';
import { versioned } from '../shared/version.js';
import { constants } from './game.js';

const MUTED_KEY = 'quillibrant.muted';

// The page's copy of a sound of the assets folder.
const soundCopy = (path) => versioned(`sounds/${path.replace(/^.*\//, '').replace(/\.[^.]*$/, '')}.webm`);

const audio = {
  context: null,  // the AudioContext, after the first frame
  output: null,   // every sound goes through it (its gain is the mute)
  meter: null,    // listens to `output`
  muted: storage.get(MUTED_KEY) === '1',
  sounds: [],             // by the game's sound number
  files: new Map(),       // a sound's path -> the promise of its samples (null: none)
  waiting: [],            // sounds to attach once Web Audio runs
  silent: null,           // the sound of a number the game never used
  readyAt: null,          // when every sound's samples were there (or failed)
};

// One sound, with the states the game asks about: play starts from the beginning or
// resumes a paused sound, pause keeps the place, stop goes back to it. Its samples come
// after the first frame: until they do, a played sound counts as playing and starts, from
// where it would be by then, once they are there; a sound whose file fails stays silent
// and stopped.
class Sound {
  constructor() {
    this.buffer = undefined;  // undefined: not decoded yet; null: cannot be
    this.node = null;
    this.state = constants.sound.Stopped; this.loop = false; this.offset = 0; this.startedAt = 0;
  }
  get audio() { return audio.context; }
  ready() { return this.buffer instanceof AudioBuffer; }
  setBuffer(buffer) {
    this.buffer = buffer;
    if (this.state !== constants.sound.Playing) return;
    if (!buffer) { this.state = constants.sound.Stopped; return; }
    const late = this.audio.currentTime - this.startedAt;
    this.start(this.loop ? late % buffer.duration : Math.min(late, buffer.duration));
  }
  position() {
    if (this.state !== constants.sound.Playing || !this.audio) return this.offset;
    const t = this.audio.currentTime - this.startedAt;
    if (!this.ready()) return t;
    const d = this.buffer.duration;
    return this.loop ? t % d : Math.min(t, d);
  }
  play() {
    if (this.buffer === null) return;  // a sound whose file failed stays silent
    const from = this.state === constants.sound.Paused ? this.offset : 0;
    this.halt();
    this.state = constants.sound.Playing;
    if (this.ready()) this.start(from);
    else this.startedAt = (this.audio ? this.audio.currentTime : 0) - from;
  }
  start(from) {
    const node = this.audio.createBufferSource();
    node.buffer = this.buffer;
    node.loop = this.loop;
    node.connect(audio.output);
    node.onended = () => { if (this.node === node) { this.node = null; this.state = constants.sound.Stopped; } };
    node.start(0, from);
    this.node = node;
    this.startedAt = this.audio.currentTime - from;
  }
  pause() {
    if (this.state !== constants.sound.Playing) return;
    this.offset = this.position();
    this.halt();
    this.state = constants.sound.Paused;
  }
  stop() { this.halt(); this.state = constants.sound.Stopped; this.offset = 0; }
  setLoop(loop) { this.loop = loop; if (this.node) this.node.loop = loop; }
  status() {
    if (this.state === constants.sound.Playing && !this.loop && this.ready() &&
        this.audio.currentTime - this.startedAt >= this.buffer.duration) this.stop();
    return this.state;
  }
  halt() {
    if (!this.node) return;
    const node = this.node;
    this.node = null;
    node.onended = null;
    try { node.stop(); } catch { /* never started */ }
    node.disconnect();
  }
}

// The game binds sound `id` to the file at `path` (its start-up).
export function useSound(id, path) {
  if (audio.sounds[id]) audio.sounds[id].stop();
  const sound = new Sound();
  audio.sounds[id] = sound;
  const attach = () => soundFile(path).then((b) => { if (audio.sounds[id] === sound) sound.setBuffer(b); });
  if (audio.context) attach();
  else audio.waiting.push(attach);
}

// The samples of a sound's page copy, fetched and decoded once.
function soundFile(path) {
  if (!audio.files.has(path)) {
    const url = soundCopy(path);
    audio.files.set(path, fetch(url)
      .then((r) => { if (!r.ok) throw new Error(`${r.status}`); return r.arrayBuffer(); })
      .then((bytes) => audio.context.decodeAudioData(bytes))
      .then((buffer) => { if (!(buffer instanceof AudioBuffer)) throw new Error('no samples'); return buffer; })
      .catch((e) => { console.warn(`${url}: cannot be decoded (${e.message || e})`); return null; }));
  }
  return audio.files.get(path);
}

// The sound of number `id`, as the game plays it.
export function sound(id) {
  if (audio.sounds[id]) return audio.sounds[id];
  if (!audio.silent) {
    audio.silent = new Sound();
    audio.silent.buffer = null;
  }
  return audio.silent;
}

// Web Audio, after the first frame: the audio device, then every sound the game uses;
// `onSounds` once all their samples are there (or failed).
export function startAudio(onSounds) {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;  // no Web Audio: the game plays silent
  audio.context = new Context();
  audio.output = audio.context.createGain();
  audio.output.gain.value = audio.muted ? 0 : 1;
  audio.output.connect(audio.context.destination);
  audio.meter = audio.context.createAnalyser();
  audio.output.connect(audio.meter);
  if (audio.context.state === 'running') $('sound-note').hidden = true;
  for (const attach of audio.waiting.splice(0)) attach();
  Promise.all(audio.files.values()).then(() => {
    audio.readyAt = performance.now();
    onSounds();
  });
}

// Audio may start only after a gesture: the first key press, click or tap resumes it.
export function unlockAudio() {
  if (!audio.context || audio.context.state === 'running') return;
  audio.context.resume().then(() => { $('sound-note').hidden = true; });
}

// M or the mute button: every sound goes on unheard, the music keeps its place.
export function toggleMute() {
  audio.muted = !audio.muted;
  if (audio.output) audio.output.gain.value = audio.muted ? 0 : 1;
  storage.set(MUTED_KEY, audio.muted ? '1' : '0');
  showMute();
}
export function showMute() {
  $('mute').setAttribute('aria-pressed', String(audio.muted));
  $('mute').title = audio.muted ? 'Sound on (M)' : 'Mute (M)';
}

// What the page's audio holds, for the tests (through main.js's Quill).
export { audio as state };

// Every sound stopped (a fresh game).
export function stopAll() {
  for (const s of audio.sounds) if (s) s.stop();
}

// For the tests: the loudness (root mean square) of what the page plays right now, and
// one sound's state.
export function loudness() {
  if (!audio.meter) return 0;
  const samples = new Float32Array(audio.meter.fftSize);
  audio.meter.getFloatTimeDomainData(samples);
  return Math.sqrt(samples.reduce((sum, v) => sum + v * v, 0) / samples.length);
}
export function soundState(id) {
  const s = sound(id);
  return { status: s.status(), position: s.position(), context: audio.context ? audio.context.state : null,
           node: s.node !== null };
}
