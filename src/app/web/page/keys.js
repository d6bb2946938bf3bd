// keys.js — the page's keyboard: every key down and up goes to the game as the browser
// names it (KeyboardEvent.code; the game's C++ knows which of its keys that is, and what
// the key means: the same input map as the desktop's), with no key repeat, as on the
// desktop. Keys that would scroll the page stay from it; the racing panel's keys are its
// own; Esc in the level editor's frame goes back to the editor.
import { $ } from '../shared/dom.js';
import { unlockAudio } from './audio.js';
import { inEditor, leave } from './frame.js';
import { Module } from './game.js';
import { closeRace } from './racing.js';

// Keys whose default (scrolling the page, or the page around a frame the game is in)
// must not happen while playing.
const KEYS_KEPT = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Space']);

const keyCode = (e) => Module.ccall('quill_key_code', 'number', ['string'], [e.code]);

export function listen() {
  window.addEventListener('keydown', (e) => {
    unlockAudio();
    if (!$('race').hidden) {
      if (e.code === 'Escape') closeRace();
      return;
    }
    if (e.code === 'Escape' && inEditor) { leave(); return; }
    if (e.target.tagName === 'BUTTON' && (e.code === 'Enter' || e.code === 'Space')) return;
    if (KEYS_KEPT.has(e.code)) e.preventDefault();
    if (!e.repeat) Module._quill_key_down(keyCode(e), e.altKey ? 1 : 0);
  });
  window.addEventListener('keyup', (e) => {
    if (!$('race').hidden) return;
    if (KEYS_KEPT.has(e.code)) e.preventDefault();
    Module._quill_key_up(keyCode(e));
  });
}
