// engines-test.js — the page and the level editor in one browser engine: Chromium, Firefox
// ESR or WebKitGTK (engines.js drives each). In each: the page loads with no console error
// or warning (a preload the engine does not use warns), every text of the page and of the
// editor has a contrast of at least 4.5 : 1 against what lies behind it (measured from the
// computed styles, with the messages, panels and lists shown), the editor gives the native
// solver's verdict, paints a stroke and undoes it; and, in Firefox and WebKitGTK, the
// whole-game replay with &trace=1 writes the native simulator's trace line for line
// (Chromium's is web.page's). Prints each engine's lowest contrasts. An engine that is not
// installed is skipped, saying so (exit 77, which ctest counts as skipped).
//
// Run by ctest (tests/web: web.engine_chromium, web.engine_firefox, web.engine_webkit):
//   QUILL_PAGE=BUILD/page QUILL_SIM=build/quillibrant-sim QUILL_SOLVE=build/quillibrant-solve \
//     node tools/web/engines-test.js firefox
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { serve } = require('./page.js');
const engines = require('./engines.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_SIM, QUILL_SOLVE } = process.env;
const NAME = process.argv[2] || process.env.QUILL_ENGINE || 'chromium';
const LEAST_CONTRAST = 4.5;

const missing = engines.available(NAME);
if (missing) {
  console.log(`SKIP: the ${NAME} engine tests need ${missing}; tools/test-packages.txt installs it.`);
  process.exit(77);
}

let host, engine;

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_SIM, QUILL_SOLVE }))
    assert.ok(v && fs.existsSync(v), `${k} must name the built ${k.slice(6).toLowerCase()}`);
  host = await serve({ '/': QUILL_PAGE, '/examples/': path.join(ROOT, 'examples') });
  engine = await engines.open(NAME);
  console.log(`${NAME}: ${engine.version}`);
});

after(async () => {
  if (engine) await engine.close();
  if (host) await host.stop();
});


// Every text at LEAST_CONTRAST or more; the lowest printed.
function contrasts(where, texts) {
  const low = texts.filter((t) => t.ratio < LEAST_CONTRAST);
  console.log(`${NAME}, ${where}: ${texts.length} texts, the lowest ${texts.slice(0, 3).map((t) =>
    `${t.ratio}:1 "${t.text}" (${t.id}, rgb(${t.color}) on rgb(${t.background}))`).join('; ')}`);
  assert.deepEqual(low, [], `${where}: texts under ${LEAST_CONTRAST}:1`);
}

const problemsIn = (logs) => logs.filter((l) => l.type === 'error' || l.type === 'warn' || l.type === 'warning');

test('the page: no console error or warning, and every text at 4.5 : 1 or more, its panels and messages shown', async () => {
  // Past "a few seconds from the window's load event", when an unused preload warns.
  const loaded = await engine.consoleOf(host.base, 'typeof Quill !== "undefined" && Quill.stepsRun > 600', 30000);
  assert.ok(loaded.done, 'the game ran 5 s');
  assert.deepEqual(problemsIn(loaded.logs), [], 'nothing said against the page');
  await engine.goto(host.base);
  await engine.until(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, 'the game\'s first frame');
  // The page's buttons as they show while the mouse moves (they fade out while it rests).
  await engine.evaluate(() => {
    document.getElementById('tools').style.transition = 'none';
    document.body.classList.remove('idle');
  });
  await engine.evaluate(() => {
    const say = (id, text) => { document.getElementById(id).textContent = text; };
    say('message', 'The level link cannot be played: the link is cut short.');
    say('run-verdict', 'Verified: 4099 frames (34.16 s)');
    say('race-note', 'The best run is kept in this browser.');
  });
  contrasts('the page', await engine.evaluate(engines.contrastOf, ['race', 'message', 'run-verdict', 'again', 'copy-run']));
  // The help, opened as the "?" button opens it.
  await engine.evaluate(() => document.body.classList.add('help-open'));
  contrasts('the page\'s help', await engine.evaluate(engines.contrastOf, []));
});

test('the editor: the native verdict, a stroke painted and undone, every text at 4.5 : 1 or more, the lists drawn dark', async () => {
  await engine.goto(`${host.base}editor.html`);
  const verdict = () => engine.until(() => typeof Editor !== 'undefined' && Editor.room &&
    !['searching', undefined].includes(document.getElementById('verdict').dataset.outcome) &&
    document.getElementById('verdict').textContent, 'the verdict', 60000);
  const native = execFileSync(QUILL_SOLVE, [path.join(ROOT, 'assets', 'level1.txt'), '1']).toString().split('\n')[0]
    .replace(/^# level 1: /, '');
  assert.equal(await verdict(), native);
  const shipped = await engine.evaluate(() => Editor.text);
  const points = await engine.evaluate(() => [[3, 2], [4, 2], [5, 2]].map((c) => Editor.cellPoint(c)));
  await engine.click('#palette [data-code="2"]');
  await engine.drag(points);
  const painted = await engine.evaluate(() => Editor.room.codes[2].slice(3, 6));
  assert.deepEqual(painted, [2, 2, 2], 'the stroke painted the wall');
  assert.equal(await engine.evaluate(() => Editor.undos.length), 1, 'one undo step');
  await engine.click('#undo');
  assert.equal(await engine.evaluate(() => Editor.text), shipped);
  assert.equal(await verdict(), native);
  // The lists, as this engine draws them: dark, their text light.
  const lists = await engine.evaluate(() => ['stranger-type', 'item-type'].map((id) => {
    const s = getComputedStyle(document.getElementById(id));
    return [s.color, s.backgroundColor, s.appearance || s.webkitAppearance];
  }));
  for (const [color, background] of lists) assert.deepEqual([color, background], ['rgb(221, 221, 221)', 'rgb(40, 40, 40)']);
  await engine.evaluate(() => {
    const say = (id, text) => { document.getElementById(id).textContent = text; };
    say('message', 'A message: the editor says what went wrong.');
    say('tip', 'A problem under the pointer.');
    say('not-proof', 'This is no proof that the room cannot be finished.');
    say('other-tab-text', 'The editor is open in another tab.');
    document.getElementById('link-out').value = 'http://127.0.0.1/editor.html#levels=1';
  });
  contrasts('the editor', await engine.evaluate(engines.contrastOf, ['message', 'tip', 'longer', 'other-tab', 'link-row', 'route']));
  // Its console, on a page of its own: nothing said against it.
  const opened = await engine.consoleOf(`${host.base}editor.html`, 'typeof Editor !== "undefined" && Editor.result !== null', 30000);
  assert.ok(opened.done, 'the editor gave its verdict');
  assert.deepEqual(problemsIn(opened.logs), [], 'nothing said against the editor');
});

test('the whole game replayed with &trace=1 writes the native trace line for line', { skip: NAME === 'chromium' && 'web.page tests Chromium\'s trace' }, async () => {
  const native = execFileSync(QUILL_SIM, ['--screens', '--trace', 'examples/whole-game.txt'], { cwd: ROOT, maxBuffer: 1 << 30 })
    .toString().trimEnd().split('\n');
  const run = await engine.consoleOf(`${host.base}?replay=examples/whole-game.txt&trace=1`,
                                     'typeof Quill !== "undefined" && Quill.stepsRun > 0 && Quill.status().ended', 180000);
  assert.ok(run.done, 'the whole game played to its end');
  const lines = run.logs.filter((l) => l.type === 'log').map((l) => l.text);
  assert.equal(lines.length, native.length, 'one console line per frame');
  for (let i = 0; i < native.length; ++i) assert.equal(lines[i], native[i], `trace line ${i + 1}`);
  assert.deepEqual(problemsIn(run.logs), []);
});
