// verdict.js — the solver's verdict on the room shown, asked again after every change
// from the level tools' worker (a search still running is for a file that is no more: it
// is ended first), with its progress while it searches; verdicts remembered for texts
// seen before (undo, redo). A problem that keeps the solver from the room takes the
// verdict's place. "No route found" is said to be no proof, with "Search longer" (ten
// times the bound, its progress shown, stopped at any time); a route found can be
// stepped through, Vodiv moved along it by a slider over its frames.
import { $ } from '../shared/dom.js';
import { Cancelled, LevelTools } from '../shared/level-tools.js';
import { drawMarks } from './drawing.js';
import { editor } from './state.js';

const VERDICTS_KEPT = 64;
const LONGER = 10;  // "Search longer" searches this many times the bound searched

const tools = new LevelTools({ keepSpare: true });
const verdicts = new Map();  // level + bound + text -> the solver's result
let searching = null;        // the search under way: {job, key, started, bound}
let jobs = 0;

// Starts the solver's worker before the game's C++ is there.
export function startSolver() {
  try {
    tools.start();
  } catch {
    // A page opened from a file, say: no worker may start (said at the first question).
  }
}

// The verdict of the room shown, at the solver's own bound (`maxStates` 0) or at more.
export function askVerdict(maxStates = 0) {
  tools.cancel();
  searching = null;
  editor.result = null;
  editor.routeFrame = null;
  $('route').hidden = true;
  $('longer').hidden = true;
  const stop = editor.problems.find((p) => p.level === editor.level && p.stopsSearch);
  if (stop) {
    showVerdict(stop.message, 'problem');
    $('progress').textContent = 'The solver is not asked until this is put right.';
    drawMarks();
    return;
  }
  const key = `${editor.level}\n${maxStates}\n${editor.text}`;
  const known = verdicts.get(key);
  if (known) {
    showResult(known, 'the same room as before: its verdict is known');
    return;
  }
  const search = { job: ++jobs, key, started: performance.now(), bound: maxStates };
  searching = search;
  const seconds = () => (performance.now() - search.started) / 1000;
  tools.ask({ op: 'solve', levels: editor.text, level: editor.level, maxStates }, (states, found) => {
    if (searching !== search) return;
    // A way through, shown (and its route drawn) while the search looks for a shorter one.
    if (found) {
      editor.result = found;
      showVerdict(`${found.verdict}; looking for a shorter route…`, 'searching');
      drawMarks();
    }
    const of = maxStates ? ` of ${maxStates.toLocaleString('en')}` : '';
    $('progress').textContent = `${states.toLocaleString('en')}${of} states searched so far (${seconds().toFixed(1)} s)`;
    if (maxStates) $('search-progress').value = states / maxStates;
  }).then((result) => {
    if (searching !== search) return;
    searching = null;
    verdicts.set(key, result);
    if (verdicts.size > VERDICTS_KEPT) verdicts.delete(verdicts.keys().next().value);
    showResult(result, `${result.states.toLocaleString('en')} states searched in ${seconds().toFixed(2)} s`);
  }, (e) => {
    if (e instanceof Cancelled || searching !== search) return;
    searching = null;
    showVerdict(maxStates ? `The longer search could not go on here (${e.message || e}): the room is still unproven.`
      : `The solver cannot run here (${e.message || e}).`, 'problem');
    $('longer').hidden = true;
  });
  showVerdict(maxStates ? `Searching longer, up to ${maxStates.toLocaleString('en')} states…` : 'Searching…', 'searching');
  $('progress').textContent = '';
  if (maxStates) {
    $('longer').hidden = false;
    $('not-proof').textContent = '';
    $('search-longer').hidden = true;
    $('search-cancel').hidden = false;
    $('search-progress').hidden = false;
    $('search-progress').value = 0;
  }
  drawMarks();
}

// "Search longer": the room searched again to ten times the bound it was searched to.
export function searchLonger() {
  const r = editor.result;
  if (!r || r.outcome !== 'none') return;
  askVerdict(r.bound * LONGER);
}
// The longer search stopped: the verdict it stopped after stands again.
export function stopSearch() {
  if (!searching || !searching.bound) return;
  askVerdict(0);
}

function showResult(r, figures) {
  editor.result = r;
  showVerdict(r.verdict, r.outcome);
  $('progress').textContent = figures;
  const unproven = r.outcome === 'none';
  $('longer').hidden = !unproven;
  if (unproven) {
    const longer = r.bound * LONGER;
    $('not-proof').textContent = `This is no proof that the room cannot be finished: the search stopped at its bound of ${r.bound.toLocaleString('en')} states without finding a way, and a way may lie further.`;
    $('search-longer').hidden = r.bound >= (r.mostStates || Infinity) || !Number.isFinite(longer);
    $('search-longer').textContent = `Search longer (up to ${longer.toLocaleString('en')} states)`;
    $('search-cancel').hidden = true;
    $('search-progress').hidden = true;
  }
  const route = r.route;
  $('route').hidden = !route;
  if (route) {
    const slider = $('route-frame');
    slider.max = String(route.path.length - 1);
    slider.value = '0';
    editor.routeFrame = null;
    showRouteFrame(null);
  }
  drawMarks();
}

// Vodiv at point `n` of the route (every other frame of it), or nowhere (null).
export function showRouteFrame(n) {
  editor.routeFrame = n;
  const route = editor.result && editor.result.route;
  if (!route) return;
  $('route-at').textContent = n === null ? `drag to follow him (${route.path.length * 2} frames)`
    : `frame ${2 * n + 1} of ${route.path.length * 2}`;
  drawMarks();
}

export function showVerdict(text, outcome) {
  $('verdict').textContent = text;
  $('verdict').dataset.outcome = outcome;
}
