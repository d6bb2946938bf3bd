// address.js — what the page's address asks for, as the game's arguments. The query keeps
// what does not travel (?replay=URL plays an input script in place of the keyboard;
// trace=1 writes each frame's trace line to the console, of the replay or of live play);
// the fragment carries what is shared: #levels=LINK plays a level link's levels
// (&start=N from level N; &play=room, the level editor's play-test, begins in that room
// at once, the title and intro skipped), #run=LINK checks a run by playing it again (in the level
// tools' worker), says the verdict, then plays it with its splits. A run carries its own
// levels and its own recording: it goes with neither #levels= nor ?replay=.
import { $ } from '../shared/dom.js';
import { constants, Module } from './game.js';
import { Refusal } from './message.js';
import { keptChoices, levelTools, offerLinkedGhost } from './racing.js';

// The level play begins on (&start=N; the game refuses any other start than 1..count).
export let startLevel = 1;
// A run link's verdict ({kind, text, frames}) and how long it took (for the tests).
export const checked = { verdict: null, ms: null };

// The game's arguments for the page's address (throws a Refusal for an address that
// cannot be played).
export async function gameArguments() {
  const params = new URLSearchParams(location.search);
  const shared = new URLSearchParams(location.hash.slice(1));
  const levels = shared.get('levels'), start = shared.get('start'), run = shared.get('run');
  const args = [];
  if (run !== null && levels !== null) {
    throw new Refusal('A run link carries its own levels: #run= does not go with #levels= in one address.');
  }
  if (run !== null && params.get('replay') !== null) {
    throw new Refusal('A run link plays its own recording: #run= does not go with ?replay= in one address.');
  }
  if (levels !== null) args.push('--levels-link', levels);
  if (start !== null) args.push('--start-level', start);
  if (shared.get('play') === 'room') args.push('--play-test');
  const n = /^[0-9]+$/.test(start || '') ? Number(start) : 0;
  startLevel = n >= 1 && n <= constants.levels ? n : 1;
  if (run !== null) {
    await checkRun(run);
    args.push('--run', run);
    offerLinkedGhost();
  }
  args.push(...keptChoices());
  const replay = params.get('replay');
  if (replay !== null) {
    const url = new URL(replay, location.href);
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${replay}: cannot be read (${response.status})`);
    const name = decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1)) || 'replay';
    Module.FS.mkdirTree('/replay');
    Module.FS.writeFile('/replay/' + name, new Uint8Array(await response.arrayBuffer()));
    args.push('--replay', '/replay/' + name);
  }
  if (params.get('trace') === '1') args.push('--trace');
  return args;
}

// A run link played again in the level tools' worker, on the game's own levels when it
// carries none: its verdict in #run-verdict, in the simulator's words. A text that is no
// run, or a run on other levels, is the game's to refuse, in one line.
async function checkRun(link) {
  const verdict = $('run-verdict');
  verdict.textContent = 'Checking the run: playing it again…';
  verdict.hidden = false;
  const began = performance.now();
  const shipped = Module.FS.readFile(`/${constants.levelFile}`, { encoding: 'utf8' });
  let v;
  try {
    v = await levelTools.ask({ op: 'verify', link, levels: shipped });
  } catch (e) {
    v = { kind: 'unchecked', text: `The run could not be checked: ${e.message || e}` };
  }
  checked.ms = performance.now() - began;
  checked.verdict = v;
  verdict.hidden = v.kind === 'broken' || v.kind === 'other';
  // The verdict's first line; its splits open with a click.
  const [first, ...splits] = v.text.split('\n');
  verdict.textContent = first;
  if (splits.length) {
    verdict.append(Object.assign(document.createElement('span'), { className: 'splits', textContent: `\n${splits.join('\n')}` }));
    verdict.title = 'Show or hide the splits';
    verdict.addEventListener('click', () => verdict.classList.toggle('open'));
  }
  verdict.classList.toggle('not', v.kind !== 'verified');
}
