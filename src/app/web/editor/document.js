// document.js — what follows a change of the file or of the room shown: its problems, the
// room, the goal's resting place; the panels and the room drawn again; the work kept; and
// the solver asked again.
import { goalOf, problemsOf, roomOf } from './bridge.js';
import { draw } from './drawing.js';
import { keep } from './file.js';
import { showControls, showProblems } from './panels.js';
import { editor } from './state.js';
import { askVerdict } from './verdict.js';

export function changed() {
  editor.room = roomOf(editor.level);
  editor.problems = problemsOf();
  editor.goal = goalOf(editor.level);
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
