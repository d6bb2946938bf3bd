// play.js — the room played: the game page in a frame over the editor, on these levels
// from this room's start (or another level's), at once, as a play-test (the title and
// intro skipped: index.html#...&play=room); Esc (the editor's, or the game page's own
// message) or the back button returns to the editor as it was.
import { $ } from '../shared/dom.js';
import { gameLink } from './file.js';
import { editor } from './state.js';

let focusBefore = null;  // what had the keyboard before the game

export function play(level = editor.level) {
  if (!$('play').hidden || editor.stroke) return;
  const url = gameLink(level, { playTest: true });
  if (!url) return;
  focusBefore = document.activeElement;
  const frame = $('play-frame');
  frame.src = url;
  $('play').hidden = false;
  $('editor').inert = true;
  frame.focus();
}

export function leavePlay() {
  if ($('play').hidden) return;
  $('play').hidden = true;
  $('play-frame').src = 'about:blank';
  $('editor').inert = false;
  const back = focusBefore && document.contains(focusBefore) ? focusBefore : $('over');
  back.focus({ preventScroll: true });
}

export function listen() {
  $('play-it').addEventListener('click', () => play());
  $('play-back').addEventListener('click', leavePlay);
  // The game page takes the keyboard once it is there; Esc in it leaves, as the game
  // page itself asks below (this only makes sure of it where the frame lets us listen).
  $('play-frame').addEventListener('load', () => {
    if ($('play').hidden) return;
    try {
      const game = $('play-frame').contentWindow;
      game.focus();
      game.addEventListener('keydown', (e) => { if (e.key === 'Escape') leavePlay(); });
    } catch { /* not ours to reach: the game page's message does it */ }
  });
  // The game page in the frame asks to leave (its Esc, its own button).
  window.addEventListener('message', (e) => {
    if (e.source === $('play-frame').contentWindow && e.data && e.data.quillibrant === 'leave') leavePlay();
  });
}
