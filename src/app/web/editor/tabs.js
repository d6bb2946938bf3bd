// tabs.js — two tabs of the editor never lose each other's work. The work kept in the
// browser is one (file.js keeps it after every change), so one tab edits it at a time:
// the tab that holds the browser's lock on it (Web Locks: held for the tab's life, let go
// when it closes). Another tab opens read-only, follows the work as the editing tab keeps
// it, and offers "Edit here instead", which takes the lock over: the tab that edited puts
// down what it had under way, keeps it, and follows from then on. When the editing tab
// closes, a read-only one takes over by itself. Where the browser has no locks, each tab
// edits, and a change kept by another tab is said, never silently dropped.
import { $ } from '../shared/dom.js';
import { storage } from '../shared/storage.js';
import { fileText, openText } from './bridge.js';
import { changed } from './document.js';
import { kept, keep, openFromAddress, SAVED_KEY } from './file.js';
import { record } from './history.js';
import { say, showControls } from './panels.js';
import { editor } from './state.js';
import { drop } from './tools.js';

const LOCK = 'quillibrant.editor';
const HAND_OVER_WAIT_MS = 1500;  // how long a tab taking over waits for the other to keep its work

const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('quillibrant.editor') : null;
let waiting = null;     // the queued request for the lock of a read-only tab: its AbortController
let handedOver = null;  // resolves when the tab that edited has kept its work

// Whether this tab edits; called once at start-up, before the work is opened.
export async function start() {
  window.addEventListener('storage', (e) => { if (e.key === SAVED_KEY) keptElsewhere(); });
  if (channel) channel.onmessage = (e) => { if (e.data === 'handed-over' && handedOver) handedOver(); };
  $('edit-here').addEventListener('click', editHere);
  // Nothing is shared where the storage keeps nothing: each tab on its own.
  if (!navigator.locks || !storage.set(`${LOCK}.probe`, '1')) return;
  if (!(await lock({ ifAvailable: true }))) {
    editor.readOnly = true;
    showReadOnly('The editor is open in another tab, which edits this work: this tab shows it as it changes.');
    queue();
  }
}

// Asks for the lock; resolves to whether it was had. A lock taken over by another tab
// ends here with an AbortError: this tab hands over.
function lock(options) {
  return new Promise((resolve) => {
    navigator.locks.request(LOCK, options, (held) => {
      resolve(Boolean(held));
      if (!held) return null;
      return new Promise(() => {});  // held for the tab's life
    }).catch((e) => {
      if (e && e.name === 'AbortError' && !editor.readOnly) handOver();
      resolve(false);
    });
  });
}

// A read-only tab waits for the lock: it edits once the editing tab has closed.
function queue() {
  waiting = new AbortController();
  lock({ signal: waiting.signal }).then((held) => {
    if (!held || !editor.readOnly) return;
    becomeEditor();
    say('The tab that edited this work has closed: you can edit it here now.', false);
  });
}

async function editHere() {
  if (!editor.readOnly) return;
  if (waiting) waiting.abort();
  waiting = null;
  const kept = new Promise((resolve) => { handedOver = resolve; });
  if (!(await lock({ steal: true }))) return;
  // The other tab keeps what it had under way first.
  await Promise.race([kept, new Promise((r) => setTimeout(r, HAND_OVER_WAIT_MS))]);
  handedOver = null;
  becomeEditor();
  say('You edit the work in this tab now; the other tab shows it.', false);
}

// This tab's lock taken over: what it had under way put down and kept, then read-only.
function handOver() {
  drop();
  if (editor.stroke) {
    if (editor.text !== editor.stroke.before) record(editor.stroke.before);
    editor.stroke = null;
  }
  keep();
  editor.readOnly = true;
  if (channel) channel.postMessage('handed-over');
  showReadOnly('You edit this work in another tab now: this tab shows it as it changes.');
  queue();
}

function becomeEditor() {
  editor.readOnly = false;
  $('other-tab').hidden = true;
  follow();
  openFromAddress();  // a level link waiting in the address
  showControls();
}

function showReadOnly(text) {
  $('other-tab-text').textContent = text;
  $('other-tab').hidden = false;
  showControls();
}

// The work as the editing tab kept it, shown here (this tab's own level kept).
function follow() {
  const k = kept();
  if (!k || k.text === editor.text && k.undos.length === editor.undos.length) return;
  if (!openText(k.text).opened) return;
  editor.text = fileText();
  editor.undos = k.undos;
  editor.redos = k.redos;
  if (k.fileName) editor.fileName = k.fileName;
  changed();
}

// Another tab kept the work: a read-only tab follows it; an editing one (only where the
// browser has no locks, or the storage is shared without them) says so.
function keptElsewhere() {
  if (editor.readOnly) {
    follow();
  } else if (!navigator.locks) {
    say('The editor is open in another tab too, and it has kept its work over this tab\'s: Download this one to keep it as well.', false);
  }
}
