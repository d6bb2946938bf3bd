// document.js — what follows a change of the file or of the room shown: its problems, the
// room, where its stranger, item and cat and its goal marker come to rest; the panels and
// the room drawn again; the work kept; and the solver asked again.
import { goalOf, problemsOf, restOf, roomOf } from './bridge.js';
import { draw } from './drawing.js';
import { keep } from './file.js';
import { showControls, showProblems } from './panels.js';
import { editor } from './state.js';
import { askVerdict } from './verdict.js';

// The room shown, as the file now holds it, and where its things come to rest.
export function roomNow() {
  editor.room = roomOf(editor.level);
  editor.rest = restOf(editor.level);
  editor.goal = goalOf(editor.level);
}

export function changed() {
  roomNow();
  editor.problems = problemsOf();
  showControls();
  showProblems();
  draw();
  keep();
  askVerdict();
}

export function setLevel(level) {
  if (level === editor.level || editor.stroke) return;
  editor.level = level;
  changed();
}
