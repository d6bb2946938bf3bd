// page-links-test.js — the page's shared addresses and the racer's side, in headless
// Chromium: a level link (#levels=) plays its levels, with a script's native trace from
// any start level (&start=N); a broken address says what is wrong in one line and offers
// the shipped levels; a run link (#run=) is checked in the level tools' worker, its
// verdict in the simulator's words, then played with its splits; a game played with keys
// on the page makes a run link the simulator verifies, kept as the best run and raced as
// a ghost; "Watch a route" plays the solver's script; framed by the level editor, Esc
// goes back to it.
//
// Run by ctest (tests/web) with the built page and the native tools in the environment:
//   QUILL_PAGE=BUILD/page QUILL_SIM=build/quillibrant-sim QUILL_CHECK=build/quillibrant-check \
//     QUILL_SOLVE=build/quillibrant-solve node tools/web/page-links-test.js
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, openPage, status, until } = require('./page.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_SIM, QUILL_CHECK, QUILL_SOLVE } = process.env;

let browser, base, scratch, openLevels, openLink;

// A level file of five open rooms: a floor along the bottom, the stranger, the item and
// the cat on it to the right. Walking right with the action key held finishes each.
function openRooms() {
  const rows = Array(11).fill(Array(20).fill(1).join(' ')).concat([Array(20).fill(0).join(' ')]);
  return `${['0 0 0 16 10 12 10 18 10', ...rows].join('\n')}\n`.repeat(5);
}

const native = (tool, args) => spawnSync(tool, args, { cwd: ROOT, maxBuffer: 1 << 30, encoding: 'utf8' });

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_SIM, QUILL_CHECK, QUILL_SOLVE }))
    assert.ok(v && fs.existsSync(v), `${k} must name the built ${k.slice(6).toLowerCase()}`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-page-links-'));
  openLevels = path.join(scratch, 'open.txt');
  fs.writeFileSync(openLevels, openRooms());
  openLink = execFileSync(QUILL_CHECK, ['--link', openLevels]).toString().trim();
  ({ base } = await serve({ '/': QUILL_PAGE, '/examples/': path.join(ROOT, 'examples'), '/scratch/': scratch }));
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function withPage(url, body, options) {
  const context = await browser.createBrowserContext();  // a storage of its own
  const { page, record } = await openPage(context, url, options);
  try {
    await body(page, record, context);
  } finally {
    await context.close();
  }
}

test('#levels=LINK&start=N: a replay on a level link\'s levels writes the native trace from level N', async () => {
  const script = path.join(scratch, 'walk.txt');
  fs.writeFileSync(script, 'press Return\nframes 1\nrelease Return\npress Right\nframes 30\npress Space\n' +
                           'frames 8\nrelease Space\npress X\nframes 900\n');
  const want = native(QUILL_SIM, ['--screens', '--trace', '--levels', openLevels, '--start-level', '3', script])
    .stdout.trimEnd().split('\n');
  assert.ok(want.some((l) => l.includes('"level":5')), 'the script plays on to level 5 natively');
  await withPage(`${base}?replay=scratch/walk.txt&trace=1#levels=${openLink}&start=3`, async (page, record) => {
    await until(page, (s) => s.ended, 'the end of the replay', 60000);
    assert.equal(record.logs.length, want.length, 'one console line per frame');
    for (let i = 0; i < want.length; ++i) assert.equal(record.logs[i], want[i], `trace line ${i + 1}`);
    assert.deepEqual(record.errors, []);
  });
});

test('&play=room: the level editor\'s play-test begins in the room at once; without it the game starts at its title', async () => {
  for (const [address, screen] of [[`#levels=${openLink}&start=3&play=room`, 'play'], [`#levels=${openLink}&start=3`, 'title']]) {
    await withPage(`${base}?trace=1${address}`, async (page, record) => {
      await until(page, (s) => s.steps > 10, 'a few steps');
      const first = JSON.parse(record.logs[0]);
      assert.deepEqual([first.frame, first.screen, first.level], [1, screen, 3], address);
      assert.deepEqual(record.errors, []);
    });
  }
});

test('a broken address says what is wrong in one line, and offers the shipped levels', async () => {
  const cut = openLink.slice(0, 40);
  const problem = native(QUILL_SIM, ['--levels-link', cut, 'examples/level1.txt']).stderr.trim()
    .replace(/^quillibrant-sim: /, '');
  assert.ok(problem.length > 0);
  const cases = [
    [`#levels=${cut}`, `The level link cannot be played: ${problem}.`],
    [`#levels=${openLink}&start=9`, 'There is no level 9 to start on: the levels are 1 to 5.'],
    [`#levels=${openLink}&run=1abc`, 'A run link carries its own levels: #run= does not go with #levels= in one address.'],
    ['#run=1abc', /^The run link cannot be played: .+\.$/],
  ];
  for (const [address, message] of cases) {
    await withPage(`${base}${address}`, async (page) => {
      await page.waitForFunction(() => document.getElementById('shipped') !== null);
      const shown = await page.$eval('#message', (p) => p.firstChild.textContent);
      if (message instanceof RegExp) assert.match(shown, message, address);
      else assert.equal(shown, message, address);
      assert.equal(await page.evaluate(() => Quill.stepsRun), 0, `${address}: the game does not start`);
      // The button plays the shipped levels: the page's address with nothing after '#'.
      await Promise.all([page.waitForNavigation(), page.click('#shipped')]);
      await page.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, { timeout: 60000 });
      assert.equal(await page.evaluate(() => location.hash), '');
      assert.equal((await status(page)).screen, 'title');
    }, { waitForGame: false });
  }
});

test('#run=LINK: checked in the worker, its verdict in the simulator\'s words, then played with its splits', async () => {
  const link = execFileSync(QUILL_CHECK, ['--run-link', 'examples/whole-game.rec'], { cwd: ROOT }).toString().trim();
  const verdict = native(QUILL_SIM, ['--verify-link', link]).stdout.trim();
  assert.match(verdict, /^Verified: the whole game on the shipped levels, \d+ frames \(\d+\.\d\d s\)\n/);
  await withPage(`${base}#run=${link}`, async (page, record) => {
    const shown = await page.$eval('#run-verdict', (p) => p.textContent);
    assert.equal(shown, verdict);
    const ms = await page.evaluate(() => Quill.verifyMs);
    console.log(`figure|run link verified in the page (whole game, ${link.length} characters)|${ms.toFixed(0)} ms|`);
    // Each room's line ends with the run's time at its end: the splits fall on 0 and those.
    const splits = [0, ...[...verdict.matchAll(/total (\d+) frames/g)].map((m) => Number(m[1]))];
    const s = await until(page, (t) => t.ended, 'the run played to its end', 90000);
    assert.deepEqual(s.splits.map((x) => x.frame), splits, 'the splits the page met are the verdict\'s');
    assert.equal(s.screen, 'ending');
    assert.deepEqual(record.errors, []);
  });
});

// Plays the open rooms with keys to the ending: Right and X held.
async function playOpenRooms(page) {
  await page.keyboard.down('ArrowRight');
  await page.keyboard.down('KeyX');
  const s = await until(page, (t) => t.screen === 'ending', 'the ending', 60000);
  await page.keyboard.up('KeyX');
  await page.keyboard.up('ArrowRight');
  return s;
}

test('a game played with keys makes a run link the simulator verifies; kept as the best; raced as a ghost', async () => {
  await withPage(`${base}#levels=${openLink}`, async (page, record, context) => {
    // The timer on, from the racing panel (which pauses the game while it is open): its
    // dark band over the room's top-left corner.
    const corner = () => page.evaluate(() => Array.from(Quill.ctx.getImageData(3, 3, 1, 1).data.slice(0, 3)));
    await page.keyboard.press('Enter');
    await until(page, (s) => s.screen === 'play', 'play');
    const bare = await corner();
    // Opening the panel is a focus loss to the game, which it takes at its next step.
    await page.click('#race-button');
    await until(page, (t) => t.paused, 'the panel pausing the game');
    await page.click('#timer-toggle');
    await page.click('#race-close');
    const resumed = (await until(page, (t) => !t.paused, 'resumed')).steps;
    await until(page, (t) => t.steps > resumed + 10, 'a few frames');
    const banded = await corner();
    assert.ok(banded.every((v, i) => Math.abs(v - bare[i] / 3) <= 2), `the timer's band: ${bare} -> ${banded}`);
    const s = await playOpenRooms(page);
    await page.waitForFunction(() => !document.getElementById('copy-run').hidden);
    const link = await page.evaluate(() => Quill.runLink);
    const sha = s.levels;
    // The simulator checks it with nothing but the link: it carries its levels.
    const verdict = native(QUILL_SIM, ['--verify-link', link]);
    assert.equal(verdict.status, 0, verdict.stdout + verdict.stderr);
    // On the level link's levels, which the run link carries: named by their SHA-256.
    const time = `${s.runTime} frames (${(s.runTime / 120).toFixed(2)} s)`;
    assert.ok(verdict.stdout.startsWith(`Verified: the whole game on levels ${sha.slice(0, 8)}\u2026, ${time}\n`),
              `${verdict.stdout} for a run of ${s.runTime} frames`);
    console.log(`figure|run link of a page game on a level link|${link.length} characters|`);
    // The address it copies opens the run, verified in the page too.
    await page.click('#copy-run');
    const address = await (await page.waitForFunction(() => Quill.copiedRun)).jsonValue();
    assert.equal(address, `${base}#run=${link}`);
    // The best run, kept by its levels' SHA-256 (so without them): the same run.
    const best = await (await page.waitForFunction((k) => localStorage.getItem(k), {}, `quillibrant.best.${sha}`))
      .jsonValue();
    assert.ok(best && best.length < link.length, 'the best run kept for these levels');
    assert.equal(native(QUILL_SIM, ['--verify-link', best, '--levels', openLevels]).stdout, verdict.stdout);
    const other = await context.newPage();
    await other.goto(address);
    await other.waitForFunction(() => !document.getElementById('run-verdict').hidden &&
                                      document.getElementById('run-verdict').textContent.startsWith('Verified'), { timeout: 30000 });
    assert.equal(await other.$eval('#run-verdict', (p) => p.textContent), verdict.stdout.trim());
    await other.close();

    // Play again with the best run as a ghost: it walks the room beside Vodiv.
    await page.click('#race-button');
    await page.select('#ghost-choice', 'best');
    await page.click('#race-close');
    await page.keyboard.press('Enter');  // the ending's key: the game is over
    await until(page, (t) => t.ended, 'the game over');
    await page.click('#again');
    await page.keyboard.press('Enter');
    await until(page, (t) => t.screen === 'play' && t.ghost, 'the ghost in room 1');
    assert.deepEqual(record.errors, []);
  });
});

test('"Watch a route" plays the solver\'s script for the level being played, from its start', async () => {
  const solved = native(QUILL_SOLVE, ['assets/level1.txt', '2']);
  const script = path.join(scratch, 'route2.txt');
  fs.writeFileSync(script, solved.stdout);
  const want = native(QUILL_SIM, ['--trace', '--start-level', '2', script]).stdout.trimEnd().split('\n');
  await withPage(`${base}?trace=1#start=2`, async (page, record) => {
    await page.keyboard.press('Enter');
    await until(page, (s) => s.screen === 'play' && s.level === 2, 'level 2');
    await page.click('#race-button');
    await page.click('#watch-route');
    await page.waitForFunction(() => /^Watching/.test(document.getElementById('race-note').textContent), { timeout: 30000 });
    await until(page, (s) => s.ended, 'the end of the route', 30000);
    // The route's lines: from its first frame (the route's trace starts at frame 1 again).
    const from = record.logs.findIndex((l) => l.startsWith('{"frame":1,') && l.includes('"screen":"play"'));
    assert.ok(from >= 0, 'the route\'s first frame traced');
    const got = record.logs.slice(from);
    assert.equal(got.length, want.length, 'one console line per frame of the route');
    for (let i = 0; i < want.length; ++i) assert.equal(got[i], want[i], `route trace line ${i + 1}`);
    assert.deepEqual(record.errors, []);
  });
});

test('framed by the level editor, Esc and the back button ask to go back to it', async () => {
  fs.writeFileSync(path.join(scratch, 'editor.html'),
    `<!DOCTYPE html><iframe id="game" src="${base}#levels=${openLink}&start=2" width="700" height="500"></iframe>
     <script>window.asked = []; addEventListener('message', (e) => asked.push(e.data));</script>`);
  await withPage(`${base}scratch/editor.html`, async (page) => {
    const frame = await (await page.waitForSelector('#game')).contentFrame();
    await frame.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, { timeout: 60000 });
    assert.equal(await frame.$eval('#leave', (b) => b.hidden), false, 'the back button shows');
    await frame.click('#screen');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.asked.length === 1);
    await frame.click('#leave');
    await page.waitForFunction(() => window.asked.length === 2);
    assert.deepEqual(await page.evaluate(() => window.asked), [{ quillibrant: 'leave' }, { quillibrant: 'leave' }]);
  }, { waitForGame: false });
  // Elsewhere (a page of its own, or another site's frame) there is no editor to go back to.
  await withPage(base, async (page) => {
    assert.equal(await page.$eval('#leave', (b) => b.hidden), true);
  });
});
