// history.js — undo and redo: each change is the lines of the file it changed, at its
// level (line-changes.js); a paint stroke or a drag is one change, and so is a file or a
// link opened over the work. The history is kept with the work (file.js).
import { fileText, openText } from './bridge.js';
import { changed } from './document.js';
import { keep } from './file.js';
import { fits, lineChanges, withChanges } from './line-changes.js';
import { say, showControls } from './panels.js';
import { editor } from './state.js';

// A change made, from the file as it was (`before`) to the file as it is.
export function record(before) {
  editor.undos.push({ level: editor.level, lines: lineChanges(before, editor.text) });
  editor.redos = [];
}

// A change still under way (a block being moved), from `before` to the file as it is
// now: one undo step, made at its first call and made again at each one after it for the
// same `session`, so that the work kept at every moment has its history.
export function amend(before, session) {
  const last = editor.undos[editor.undos.length - 1];
  const mine = last && last.session === session;
  if (mine) editor.undos.pop();
  if (before === editor.text) return;
  editor.undos.push({ level: editor.level, lines: lineChanges(before, editor.text), session });
  editor.redos = [];
}

// One change: `apply` changes the file through the C++; one undo step for it. Whether it
// changed anything.
export function change(apply) {
  if (editor.readOnly) return false;
  const before = editor.text;
  apply();
  editor.text = fileText();
  if (editor.text === before) return false;
  record(before);
  changed();
  return true;
}

export const undo = () => back(editor.undos, editor.redos, 1);
export const redo = () => back(editor.redos, editor.undos, 2);

// Puts a step's lines back (side 1) or again (2), at its level.
function back(from, to, side) {
  if (from.length === 0 || editor.stroke || editor.readOnly) return;
  const step = from[from.length - 1];
  const ok = fits(editor.text, step.lines, 3 - side);
  const opened = ok && openText(withChanges(editor.text, step.lines, side));
  if (!ok || opened.problem) {
    if (opened) openText(editor.text);
    editor.undos = [];
    editor.redos = [];
    showControls();
    keep();
    say('The undo history kept here is not of this file (another tab of the editor changed it): it is cleared; the file is as it was.');
    return;
  }
  to.push(from.pop());
  editor.text = fileText();
  editor.level = step.level;
  changed();
}
