// touch.js — the on-screen controls: each finger presses the control under it, and may
// slide from one to another; a control is held while any finger is on it. Shown on a
// touch screen (or from the first touch on a screen that has a mouse too). A tap on the
// picture itself is the game's tap (focus.js).
import { $ } from '../shared/dom.js';
import { unlockAudio } from './audio.js';
import { constants, Module } from './game.js';
import { fit } from './layout.js';

const fingers = new Map();  // pointer id -> the control under it (null: none)
const held = new Map();     // control -> fingers on it
let shown = false;

// Shows the controls (from then on).
export function showTouch() {
  if (shown) return;
  shown = true;
  document.body.classList.add('touch');
  $('pad').hidden = false;
  fit();
}

function controlAt(x, y) {
  const e = document.elementFromPoint(x, y);
  return e && e.closest ? e.closest('#pad .control') : null;
}
function moveFinger(id, to) {
  const from = fingers.has(id) ? fingers.get(id) : null;
  fingers.set(id, to);
  if (from === to) return;
  if (from) holdControl(from, -1);
  if (to) holdControl(to, 1);
}
function liftFinger(id) {
  if (!fingers.has(id)) return;
  moveFinger(id, null);
  fingers.delete(id);
}
function holdControl(control, change) {
  const count = (held.get(control) || 0) + change;
  held.set(control, count);
  const number = constants.touch[control.dataset.control];
  if (count === 1 && change > 0) Module._quill_touch(number, 1);
  if (count === 0) Module._quill_touch(number, 0);
  control.classList.toggle('held', count > 0);
}

// The focus went away: the game let go of every key, and the page of every finger.
export function forgetFingers() {
  fingers.clear();
  for (const control of held.keys()) control.classList.remove('held');
  held.clear();
}

export function listen() {
  $('pad').addEventListener('pointerdown', (e) => {
    e.preventDefault();
    unlockAudio();
    moveFinger(e.pointerId, controlAt(e.clientX, e.clientY));
  });
  window.addEventListener('pointermove', (e) => {
    if (fingers.has(e.pointerId)) moveFinger(e.pointerId, controlAt(e.clientX, e.clientY));
  });
  for (const type of ['pointerup', 'pointercancel']) window.addEventListener(type, (e) => liftFinger(e.pointerId));
  window.addEventListener('touchstart', () => showTouch(), { passive: true });
  // Some browsers start audio only at the end of a touch.
  window.addEventListener('touchend', () => unlockAudio(), { passive: true });
}
