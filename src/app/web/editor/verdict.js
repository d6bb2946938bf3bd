// verdict.js — the solver's verdict on the room shown, asked again after every change
// from the level tools' worker (a search still running is for a file that is no more: it
// is ended first), with its progress while it searches; verdicts remembered for texts
// seen before (undo, redo). A problem that keeps the solver from the room takes the
// verdict's place.
import { $ } from '../shared/dom.js';
import { Cancelled, LevelTools } from '../shared/level-tools.js';
import { drawMarks } from './drawing.js';
import { editor } from './state.js';

const VERDICTS_KEPT = 64;

const tools = new LevelTools({ keepSpare: true });
const verdicts = new Map();  // level + text -> the solver's result
let searching = null;        // the search under way: {job, key, started}
let jobs = 0;

// Starts the solver's worker before the game's C++ is there.
export function startSolver() {
  try {
    tools.start();
  } catch {
    // A page opened from a file, say: no worker may start (said at the first question).
  }
}

export function askVerdict() {
  tools.cancel();
  searching = null;
  editor.result = null;
  const stop = editor.problems.find((p) => p.level === editor.level && p.stopsSearch);
  if (stop) {
    showVerdict(stop.message, 'problem');
    $('progress').textContent = 'The solver is not asked until this is put right.';
    drawMarks();
    return;
  }
  const key = `${editor.level}\n${editor.text}`;
  const known = verdicts.get(key);
  if (known) {
    showResult(known, 'the same room as before: its verdict is known');
    return;
  }
  const search = { job: ++jobs, key, started: performance.now() };
  searching = search;
  const seconds = () => (performance.now() - search.started) / 1000;
  tools.ask({ op: 'solve', levels: editor.text, level: editor.level }, (states) => {
    if (searching !== search) return;
    $('progress').textContent = `${states.toLocaleString('en')} states searched so far (${seconds().toFixed(1)} s)`;
  }).then((result) => {
    if (searching !== search) return;
    searching = null;
    verdicts.set(key, result);
    if (verdicts.size > VERDICTS_KEPT) verdicts.delete(verdicts.keys().next().value);
    showResult(result, `${result.states.toLocaleString('en')} states searched in ${seconds().toFixed(2)} s`);
  }, (e) => {
    if (e instanceof Cancelled || searching !== search) return;
    searching = null;
    showVerdict(`The solver cannot run here (${e.message || e}).`, 'problem');
  });
  showVerdict('Searching…', 'searching');
  $('progress').textContent = '';
  drawMarks();
}

function showResult(r, figures) {
  editor.result = r;
  showVerdict(r.verdict, r.outcome);
  $('progress').textContent = figures;
  drawMarks();
}

export function showVerdict(text, outcome) {
  $('verdict').textContent = text;
  $('verdict').dataset.outcome = outcome;
}
