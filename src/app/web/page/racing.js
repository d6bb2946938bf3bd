// racing.js — the racer's and the maker's side of the page, and its panel (the flag
// button): the timer shown or not, the ghost (none, the best run, the linked run, the
// solver's route), "Watch a route" through the level being played, the link to the level
// editor; the best run kept for each level file; a finished run's link, to copy. Opening
// the panel is leaving the game (which pauses it); "Back to the game" returns, as a click
// on the picture does. The racer's choices are kept for the next visit. A kept best run
// the game cannot take is never used nor lost: it is kept aside, and the player told.
import { $ } from '../shared/dom.js';
import { LevelTools } from '../shared/level-tools.js';
import { storage } from '../shared/storage.js';
import { startLevel } from './address.js';
import { onPress } from './buttons.js';
import { answerOf, constants, drawing, levelsText, Module, status, windowEvent } from './game.js';
import { fit } from './layout.js';
import { fail, tell } from './message.js';

const TIMER_KEY = 'quillibrant.timer';
const GHOST_KEY = 'quillibrant.ghost';
const bestKey = (sha) => `quillibrant.best.${sha}`;

// The level tools in a Web Worker, started the first time the page needs them (a run to
// check, a route): the checker's and the solver's C++, answering off the page's thread.
export const levelTools = new LevelTools();

export const run = {
  link: null,        // the player's finished run, as a link
  copied: null,      // the address "Copy a link to this run" copied
};
let routesFound = false;  // the solver's routes given to the game, for the route's ghost

// Levels whose kept best run the game cannot take and the storage could not move aside:
// no new best replaces it.
const bestHeld = new Set();

// The best run kept for the levels of this SHA-256 (a run link), or null.
export const bestRun = (sha) => storage.get(bestKey(sha));
export function keepBest(sha, link) {
  if (bestHeld.has(sha)) {
    note('A new best run, but the browser\'s storage holds one the game cannot read in its place, and keeps that.');
    return;
  }
  if (!storage.set(bestKey(sha), link)) note('A new best run, but the browser\'s storage refused to keep it.');
}
// The best run kept for these levels is none the game can take (`problem`, for the
// player): it goes to KEY.REASON (KEY.REASON.2, ... when that is taken), and the player is
// told, once (it is no longer where the next visit looks).
export function setBestAside(sha, reason, problem) {
  const key = bestKey(sha);
  const aside = moveAside(key, reason);
  const what = `The best run this browser kept for these levels is not one the game can read (${problem})`;
  if (aside) {
    tell(`${what}; it is kept as ${aside} in the browser's storage, and your next whole run is the best.`);
  } else {
    bestHeld.add(sha);
    tell(`${what}; the browser's storage could not keep it aside, so no new best run will replace it.`);
  }
}
// Moves the text at `key` to the first free key of KEY.REASON, KEY.REASON.2, ...: that key,
// or null where the storage refuses (the text then stays where it was).
function moveAside(key, reason) {
  const text = storage.get(key);
  if (text === null) return null;
  for (let n = 1; n < 1000; ++n) {
    const aside = `${key}.${reason}${n === 1 ? '' : `.${n}`}`;
    if (storage.get(aside) !== null) continue;
    if (storage.set(aside, text)) return storage.remove(key) ? aside : null;
    // A storage too full for a second copy: the first makes room, and comes back if that fails.
    if (!storage.remove(key)) return null;
    if (storage.set(aside, text)) return aside;
    storage.set(key, text);
    return null;
  }
  return null;
}

// The player's run is over (the ending's first frame): its link, to copy.
export function runFinished(link) {
  run.link = link;
  $('copy-run').hidden = false;
  fit();
}
// The address of the finished run's page, on the clipboard (or shown, to copy by hand,
// where the browser keeps its clipboard closed).
async function copyRun() {
  const address = `${location.href.replace(/[?#].*$/, '')}#run=${run.link}`;
  run.copied = address;
  try {
    await navigator.clipboard.writeText(address);
    $('copy-run').textContent = 'Copied: a link to this run';
  } catch {
    fail('Copy this address to share the run:');
    const field = Object.assign(document.createElement('input'), { value: address, readOnly: true, size: 40 });
    $('message').firstChild.after(' ', field);
    field.select();
  }
}

// A fresh game or replay began: what belonged to the last one goes.
export function freshGame() {
  for (const id of ['again', 'copy-run']) $(id).hidden = true;
  $('copy-run').textContent = 'Copy a link to this run';
  run.link = null;
  fit();
  drawing.canvas.focus({ preventScroll: true });
}

// A line in the racing panel.
const note = (text) => { $('race-note').textContent = text; };
// The level being played (the start level before play begins).
function levelPlayed() {
  const s = status();
  return s.screen === 'play' ? s.level : startLevel;
}
// The solver's route through level `level` of the levels played: its answer.
function solve(level, what) {
  note(`${what}: searching…`);
  return levelTools.ask({ op: 'solve', levels: levelsText(), level },
    (states) => note(`${what}: ${states} states searched…`));
}
// "Watch a route": the solver's script for the level being played, played in the game
// from the level's start.
async function watchRoute() {
  const level = levelPlayed();
  const button = $('watch-route');
  button.disabled = true;
  try {
    const r = await solve(level, `A route through level ${level}`);
    if (!r.script) { note(`Level ${level}: ${r.verdict}`); return; }
    const problem = answerOf('quill_watch_route', ['number', 'string'], [level, r.script]);
    if (problem) { note(problem); return; }
    note(`Watching the solver's route through level ${level}: ${r.verdict}. "Play again" plays on.`);
    freshGame();
    closeRace();
  } catch (e) {
    note(`No route: ${e.message || e}`);
  } finally {
    button.disabled = false;
  }
}
// The ghost: none, the best run, the linked run, or the solver's route (each level's,
// found once).
async function chooseGhost(choice, keep = true) {
  if (keep && choice !== 'link') storage.set(GHOST_KEY, choice);
  if (choice === 'route' && !routesFound) {
    try {
      for (let level = 1; level <= constants.levels; ++level) {
        const r = await solve(level, `The solver's routes (level ${level} of ${constants.levels})`);
        if (r.script) Module.ccall('quill_add_route', null, ['number', 'string'], [level, r.script]);
      }
      routesFound = true;
      note('The ghost takes the solver\'s route from the next room on.');
    } catch (e) {
      note(`No routes: ${e.message || e}`);
      return;
    }
    if ($('ghost-choice').value !== 'route') return;  // chosen otherwise meanwhile
  }
  Module.ccall('quill_set_ghost', null, ['string'], [choice]);
}
function setTimer(on) {
  storage.set(TIMER_KEY, on ? '1' : '0');
  Module._quill_set_timer(on ? 1 : 0);
}

// The racer's choices, as kept: shown in the panel, and the game's arguments for them.
export function keptChoices() {
  const args = [];
  const timer = storage.get(TIMER_KEY) === '1';
  $('timer-toggle').checked = timer;
  if (timer) args.push('--timer');
  const ghost = storage.get(GHOST_KEY);
  if (ghost === 'best') args.push('--ghost', 'best');
  if (ghost === 'best' || ghost === 'route') $('ghost-choice').value = ghost;
  return args;
}
// The linked run (#run=) may be the ghost.
export function offerLinkedGhost() { $('ghost-choice').querySelector('[value=link]').hidden = false; }
// Once the game runs: the route's ghost, when it was the kept choice, needs its routes.
export function afterStart() {
  if ($('ghost-choice').value === 'route') chooseGhost('route', false);
}

function openRace() {
  const s = status();
  const link = new URLSearchParams(location.hash.slice(1)).get('levels');
  $('editor-link').href = link ? `editor.html#levels=${link}&level=${s.level || startLevel}` : 'editor.html';
  $('race').hidden = false;
  $('race-button').setAttribute('aria-expanded', 'true');
  windowEvent('LostFocus');
  $('timer-toggle').focus();
}
export function closeRace() {
  if ($('race').hidden) return;
  $('race').hidden = true;
  $('race-button').setAttribute('aria-expanded', 'false');
  windowEvent('GainedFocus');
  windowEvent('MouseButtonPressed');
  drawing.canvas.focus({ preventScroll: true });
}

export function listen() {
  onPress($('race-button'), () => { if ($('race').hidden) openRace(); else closeRace(); });
  $('race-close').addEventListener('click', closeRace);
  $('timer-toggle').addEventListener('change', (e) => setTimer(e.target.checked));
  $('ghost-choice').addEventListener('change', (e) => chooseGhost(e.target.value));
  $('watch-route').addEventListener('click', watchRoute);
  onPress($('copy-run'), copyRun);
}
