// file.js — the level file, in and out: opened from the shipped levels, a file (chosen or
// dropped) or a level link; kept in the browser after every change, with its history;
// downloaded; passed on as a link to the game or to the editor; and the editor's own
// files kept for offline use.
import { $ } from '../shared/dom.js';
import { storage } from '../shared/storage.js';
import { stamped, VERSION, versioned } from '../shared/version.js';
import { fileText, fromLink, linkOf, openBytes, openText } from './bridge.js';
import { changed } from './document.js';
import { record } from './history.js';
import { say } from './panels.js';
import { editor } from './state.js';

export const SAVED_KEY = 'quillibrant.editor';
const MAX_FILE_BYTES = 16 << 20;  // far more than any level file; a bigger one is refused
// The files the editor fetches beyond its page (the build writes the list: the editor's
// and the worker's code, the assets it reads), kept for offline use with the game's.
const EDITOR_FILES = '@EDITOR_FILES@';

// Opens a level file (bytes, or text) as one change, which undo takes back; false (and
// the reason said) when the game cannot read it, and then what was open stays.
export function open(content, name, { level = null, quiet = false } = {}) {
  if (editor.readOnly) {
    say(`${name.startsWith('the ') ? `T${name.slice(1)}` : name} is not opened: another tab edits this work, and this one only shows it ("Edit here instead" first).`);
    return false;
  }
  const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : content;
  const before = editor.text;
  const opened = openBytes(bytes);
  if (opened.problem) {
    if (before) openText(before);
    say(`${name.startsWith('the ') ? `T${name.slice(1)}` : name} cannot be opened: ${opened.problem}.${before ? ' What you had stays open.' : ''}`);
    return false;
  }
  editor.text = fileText();
  editor.opened = { name, text: editor.text, problems: opened.problems };
  if (level) editor.level = level;
  if (before && before !== editor.text) record(before);
  changed();
  if (!quiet) {
    const n = opened.problems.length;
    say(`Opened ${name}${n ? `: ${n} problem${n === 1 ? '' : 's'} in it, listed with their lines and columns` : ''}.` +
        (before && before !== editor.text ? ' Undo brings back what you had.' : ''), n > 0);
  }
  return true;
}

export async function openShipped() {
  try {
    const r = await fetch(versioned(editor.kinds.levelFile));
    if (!r.ok) throw new Error(`the server answered ${r.status}`);
    return open(new Uint8Array(await r.arrayBuffer()), 'the shipped levels', { quiet: !editor.text });
  } catch (e) {
    say(`The shipped levels cannot be read (${e.message || e}).${editor.text ? ' What you had stays open.' : ''}`);
    return false;
  }
}

export async function openFile(file) {
  if (file.size > MAX_FILE_BYTES) {
    say(`${file.name} cannot be opened: at ${(file.size / 1048576).toFixed(1)} MB it is far too big to be a level file. What you had stays open.`);
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (e) {
    say(`${file.name} cannot be read (${e.message || e}). What you had stays open.`);
    return;
  }
  if (open(bytes, file.name)) {
    editor.fileName = file.name;
    keep();
  }
}

// A level link's levels, at level `level`.
function openLink(link, level) {
  const r = fromLink(link);
  if (r.problem) {
    say(`The level link cannot be opened: ${r.problem}.${editor.text ? ' What you had stays open.' : ''}`);
    return false;
  }
  return open(r.levels, 'the level link', { level: level >= 1 && level <= editor.kinds.levels ? level : 1 });
}
// editor.html#levels=TEXT&level=N opens a level link at level N. The address is then
// cleared, so that a reload shows the work as it now is, not the link again. Null when
// the address holds no link.
export function openFromAddress() {
  const at = new URLSearchParams(location.hash.slice(1));
  if (!at.has('levels')) return null;
  if (editor.readOnly) {
    say('The level link waits: another tab edits this work, and this one only shows it. "Edit here instead" opens the link over the work.', false);
    return null;
  }
  try { history.replaceState(null, '', location.pathname + location.search); } catch { /* kept as it is */ }
  return openLink(at.get('levels'), Number(at.get('level') || 1));
}

// The work kept in the browser after every change, with its undo and redo: a reload or
// a closed tab loses nothing. A storage too full for the whole history keeps the file
// and as much of the history as fits.
export function keep() {
  if (editor.readOnly) return;
  const saved = (undos, redos) => storage.set(SAVED_KEY, JSON.stringify({
    version: 1, text: editor.text, level: editor.level, fileName: editor.fileName, undos, redos }));
  let undos = editor.undos, redos = editor.redos, kept = saved(undos, redos);
  while (!kept && (undos.length || redos.length)) {
    undos = undos.slice(Math.ceil(undos.length / 2));
    redos = redos.length > 1 ? redos.slice(Math.ceil(redos.length / 2)) : [];
    kept = saved(undos, redos);
  }
  const cut = kept && (undos.length < editor.undos.length || redos.length < editor.redos.length);
  $('saved').textContent = !kept ? 'Not kept in this browser'
    : cut ? `Kept in this browser (the last ${undos.length} undo steps)` : 'Kept in this browser';
  if (!kept) {
    say('Your work cannot be kept in this browser: its storage is full or not allowed here. Download the file to keep it; nothing on the page is lost.', false, 'storage');
  } else if (editor.said === 'storage') {
    say('');
  }
}
// The work kept here at the last visit, or nothing.
export function kept() {
  const raw = storage.get(SAVED_KEY);
  if (!raw) return null;
  try {
    const k = JSON.parse(raw);
    if (typeof k.text !== 'string') return null;
    const steps = (list) => (Array.isArray(list) ? list.filter((s) => s && Array.isArray(s.lines)) : []);
    return { text: k.text, level: Number(k.level) || 1, fileName: typeof k.fileName === 'string' ? k.fileName : null,
             undos: steps(k.undos), redos: steps(k.redos) };
  } catch {
    return null;
  }
}

export function download() {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([editor.text], { type: 'text/plain' }));
  a.download = editor.fileName;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  const file = editor.kinds.levelFile;
  say(`Downloaded ${editor.fileName}: all five levels, as the game reads them (put it in the game's ${file.slice(0, file.lastIndexOf('/'))} folder as ${file.slice(file.lastIndexOf('/') + 1)}, or play it with --levels).`, false);
}

// The file as a level link, or null (and the reason said).
export function link() {
  const r = linkOf();
  if (r.problem) say(`No link can be made: ${r.problem}.`);
  return r.link || null;
}
// The game page on these levels (from level `start`; at once, the title and intro
// skipped, for a play-test), from this page's own address.
export function gameLink(start = null, { playTest = false } = {}) {
  const l = link();
  return l && new URL(`index.html#levels=${l}${start ? `&start=${start}` : ''}${playTest ? '&play=room' : ''}`,
                      location.href).href;
}
export async function copy(url, what) {
  if (!url) return;
  $('link-out').value = url;
  $('link-row').hidden = false;
  try {
    await navigator.clipboard.writeText(url);
    say(`Copied a link that ${what}.`, false);
  } catch {
    $('link-out').focus();
    $('link-out').select();
    say(`The browser would not copy it: the link that ${what} is below, selected for you to copy.`, false);
  }
}

// The editor's own files, kept with the game's by the service worker, so that the editor
// opens with no network after one visit: the ones this visit fetched before the worker
// kept anything are put in its cache now (the server says "not modified" to each).
export function keepForOffline() {
  if (!('serviceWorker' in navigator) || !stamped) return;
  navigator.serviceWorker.register('sw.js').then(() => navigator.serviceWorker.ready).then(async () => {
    const cache = await caches.open(`quillibrant-${VERSION}`);
    const files = [...EDITOR_FILES, 'icon.png', 'manifest.webmanifest'].map(versioned);
    const page = location.origin + location.pathname;
    const missing = [];
    for (const f of [page, ...files]) if (!(await cache.match(f))) missing.push(f);
    await cache.addAll(missing.map((f) => new Request(f, { cache: 'no-cache' })));
    editor.offline = true;
  }).catch((e) => console.warn(`the editor will not open offline: ${e.message || e}`));
}
