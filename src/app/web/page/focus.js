// focus.js — the page's focus as the game window's: every blur and focus is an event, and
// a hidden page has lost the focus (once) even where the browser sends no blur; in another
// page's frame, a click elsewhere in that page is a blur too. A click on the picture is
// the game's click (it resumes a pause) and gives the game the keyboard; a tap is the
// same, and skips the screens a key skips (the game's tap).
import { unlockAudio } from './audio.js';
import { drawing, Module, windowEvent } from './game.js';
import { forgetFingers, showTouch } from './touch.js';

let focused = true;  // as the game begins: it starts in play unpaused, as in its window

export function listen() {
  const lose = () => { focused = false; forgetFingers(); windowEvent('LostFocus'); };
  const gain = () => { focused = true; windowEvent('GainedFocus'); };
  window.addEventListener('blur', lose);
  window.addEventListener('focus', gain);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (focused) lose();
      Module._quill_hidden(1);
    } else {
      Module._quill_hidden(0);
      if (document.hasFocus() && !focused) gain();
    }
  });
  drawing.canvas.addEventListener('pointerdown', (e) => {
    unlockAudio();
    drawing.canvas.focus({ preventScroll: true });
    if (e.pointerType === 'touch') {
      showTouch();
      Module._quill_tap();
    } else {
      windowEvent('MouseButtonPressed');
    }
  });
}
