// frame.js — the page played in the level editor's frame (the editor's "Play"): then Esc
// and the back button return to the editor.
import { $ } from '../shared/dom.js';
import { onPress } from './buttons.js';

export const inEditor = (() => {
  try {
    return window.parent !== window && /(^|\/)editor\.html$/.test(window.parent.location.pathname);
  } catch {
    return false;
  }
})();

// Back to the level editor this page plays in.
export function leave() { window.parent.postMessage({ quillibrant: 'leave' }, location.origin); }

export function listen() {
  $('leave').hidden = !inEditor;
  onPress($('leave'), leave);
}
