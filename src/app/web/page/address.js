// address.js — what the page's address asks for, as the game's arguments. The query keeps
// what does not travel (?replay=URL plays an input script in place of the keyboard;
// trace=1 writes each frame's trace line to the console, of the replay or of live play);
// the fragment carries what is shared: #levels=LINK plays a level link's levels
// (&start=N from level N; &play=room, the level editor's play-test, begins in that room
// at once, the title and intro skipped), #run=LINK checks a run by playing it again (in the level
// tools' worker), says the verdict, then plays it with its splits. A run carries its own
// levels and its own recording: it goes with neither #levels= nor ?replay=. Each value
// reaches the game's C as a C string, where a NUL would end it: an address that holds a
// control character, gives a parameter twice or on the wrong side of the #, is refused
// whole rather than played in part.
import { $ } from '../shared/dom.js';
import { constants, Module } from './game.js';
import { Refusal } from './message.js';
import { keptChoices, levelTools, offerLinkedGhost } from './racing.js';

// The level play begins on (&start=N; the game refuses any other start than 1..count).
export let startLevel = 1;
// A run link's verdict ({kind, text, frames}) and how long it took (for the tests).
export const checked = { verdict: null, ms: null };

// What the page reads where: the query's parameters and the fragment's.
const QUERY = ['replay', 'trace'];
const SHARED = ['levels', 'start', 'run', 'play'];
// How long a replay's script (?replay=) may take to come, answer and all.
const REPLAY_WAIT_MS = 10000;

// The value of each parameter in `names` (null when not given), from `params` (the query,
// `mark` '?', or the fragment, '#'); a Refusal for one given twice, one of the other
// side's `misplaced` names, or a value holding a control character.
function readParams(params, mark, names, misplaced) {
  const values = {};
  for (const name of names) {
    const all = params.getAll(name);
    if (all.length > 1) throw new Refusal(`The address cannot be played: it gives ${mark}${name}= twice.`);
    const value = all.length ? all[0] : null;
    const control = [...(value || '')].find((c) => c < ' ' || c === '\x7f');
    if (control !== undefined) {
      const code = `%${control.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`;
      throw new Refusal(`The address cannot be played: ${mark}${name}= holds ${code}, a control character no address of this page has.`);
    }
    values[name] = value;
  }
  for (const name of misplaced) {
    if (!params.has(name)) continue;
    throw new Refusal(mark === '#'
      ? `The address cannot be played: ${name}= goes in its query (?${name}=), not after the # (#${name}=).`
      : `The address cannot be played: ${name}= goes after the # (#${name}=), not in its query (?${name}=).`);
  }
  return values;
}

// The game's arguments for the page's address (throws a Refusal for an address that
// cannot be played).
export async function gameArguments() {
  const { replay, trace } = readParams(new URLSearchParams(location.search), '?', QUERY, SHARED);
  const { levels, start, run, play } = readParams(new URLSearchParams(location.hash.slice(1)), '#', SHARED, QUERY);
  const args = [];
  if (run !== null && levels !== null) {
    throw new Refusal('A run link carries its own levels: #run= does not go with #levels= in one address.');
  }
  if (run !== null && replay !== null) {
    throw new Refusal('A run link plays its own recording: #run= does not go with ?replay= in one address.');
  }
  if (levels !== null) args.push('--levels-link', levels);
  if (start !== null) args.push('--start-level', start);
  if (play === 'room') args.push('--play-test');
  const n = /^[0-9]+$/.test(start || '') ? Number(start) : 0;
  startLevel = n >= 1 && n <= constants.levels ? n : 1;
  if (run !== null) {
    await checkRun(run);
    args.push('--run', run);
    offerLinkedGhost();
  }
  args.push(...keptChoices());
  if (replay !== null) {
    const url = new URL(replay, location.href);
    const bytes = await fetchReplay(replay, url);
    const file = `/replay/${fileName(url)}`;
    Module.FS.mkdirTree('/replay');
    Module.FS.writeFile(file, bytes);
    args.push('--replay', file);
  }
  if (trace === '1') args.push('--trace');
  return args;
}

// The script of ?replay=`replay` (at `url`): from the page's own site only, within
// REPLAY_WAIT_MS, and no more of it than a script may hold and a byte (the game refuses a
// longer one, in its words). Throws an Error naming the address otherwise.
async function fetchReplay(replay, url) {
  if (url.origin !== location.origin || url.protocol !== location.protocol) {
    const where = url.origin === 'null' || url.protocol !== location.protocol ? `a ${url.protocol} address`
      : `on another site (${url.origin})`;
    throw new Error(`${replay}: ${where}; the page plays replays only from its own site (an address relative to the page)`);
  }
  const most = constants.scriptBytes + 1;
  const gaveUp = new AbortController();
  const timer = setTimeout(() => gaveUp.abort(), REPLAY_WAIT_MS);
  let answered = false;
  try {
    const response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin', signal: gaveUp.signal });
    answered = true;
    if (!response.ok) throw new Error(`${replay}: cannot be read (${response.status})`);
    const reader = response.body.getReader();
    const bytes = new Uint8Array(most);
    let size = 0;
    while (size < most) {
      const { done, value } = await reader.read();
      if (done) break;
      const part = value.subarray(0, most - size);
      bytes.set(part, size);
      size += part.length;
    }
    if (size === most) reader.cancel().catch(() => {});
    return bytes.slice(0, size);
  } catch (e) {
    const seconds = `${REPLAY_WAIT_MS / 1000} s`;
    if (gaveUp.signal.aborted) {
      throw new Error(`${replay}: ${answered ? `not sent whole in ${seconds}` : `no answer from the server in ${seconds}`}`);
    }
    if (e.message.startsWith(`${replay}: `)) throw e;
    throw new Error(`${replay}: cannot be read (${e.message || e})`);
  } finally {
    clearTimeout(timer);
  }
}

// The name a replay's script goes by in the game's files (and its messages): the last
// part of its address, or "replay" where that is none a file can have.
function fileName(url) {
  let name = '';
  try {
    name = decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1));
  } catch {
    // a malformed escape: no name
  }
  return name && name !== '.' && name !== '..' && !name.includes('/') && !name.includes('\0') ? name : 'replay';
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
