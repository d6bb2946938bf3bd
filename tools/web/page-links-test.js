// page-links-test.js — the page's shared addresses and the racer's side, in headless
// Chromium: a level link (#levels=) plays its levels, with a script's native trace from
// any start level (&start=N); a broken address (an empty link, a NUL in any of its
// parameters, a run of a billion frames) says what is wrong in one line and offers the
// shipped levels; a replay (?replay=) comes only from the page's own site and is given
// up after 10 s; a run link (#run=) is checked in the level tools' worker, its verdict in
// the simulator's words, then played with its splits, and raced as a ghost even when it
// carries its levels; a game played with keys on the page makes a run link the simulator
// verifies, kept as the best run and raced as a ghost; a best run in storage that is none
// is kept aside, said once, and never stops the page; "Watch a route" plays the solver's
// script; framed by the level editor, Esc goes back to it; the server survives a
// malformed address.
//
// Run by ctest (tests/web) with the built page and the native tools in the environment:
//   QUILL_PAGE=BUILD/page QUILL_SIM=build/quillibrant-sim QUILL_CHECK=build/quillibrant-check \
//     QUILL_SOLVE=build/quillibrant-solve node tools/web/page-links-test.js
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, openPage, status, until } = require('./page.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_SIM, QUILL_CHECK, QUILL_SOLVE } = process.env;

let browser, base, server, scratch, openLevels, openLink;

// A run link of one `frames 1000000000` on the shipped levels (87 characters: runLink of
// such a run, as tests/LimitsTest.cpp makes it). Read whole it would be days of play.
const BILLION_FRAMES = '1Py8tH_q2qtgaP0XAIRaCiBx3TjNxrXdw9LuYMLp_f8elmV0YAAAAAAAILenNZQAAAAAAAAAAAAABXKwzCAAAAA';
const TOO_LONG = 'the run is longer than an hour of play (more than 432000 frames), the most a run may hold';

// A level file of five open rooms: a floor along the bottom, the stranger, the item and
// the cat on it to the right. Walking right with the action key held finishes each.
function openRooms() {
  const rows = Array(11).fill(Array(20).fill(1).join(' ')).concat([Array(20).fill(0).join(' ')]);
  return `${['0 0 0 16 10 12 10 18 10', ...rows].join('\n')}\n`.repeat(5);
}

const native = (tool, args) => spawnSync(tool, args, { cwd: ROOT, maxBuffer: 1 << 30, encoding: 'utf8' });

// The SHA-256 of a level file's levels, as recordings and the page's storage name them:
// of their tidy text.
function levelsSha(file) {
  const link = execFileSync(QUILL_CHECK, ['--link', file], { cwd: ROOT }).toString().trim();
  const tidy = execFileSync(QUILL_CHECK, ['--from-link', link]).toString();
  return crypto.createHash('sha256').update(tidy).digest('hex');
}
// The run link of a recording of `commands` on the levels of `file` (carried when they
// are not the shipped ones).
function runLinkOf(file, commands) {
  const recording = path.join(scratch, 'run.rec');
  fs.writeFileSync(recording, `recording 1 levels-sha256 ${levelsSha(file)} startup-seconds 0\n${commands}`);
  return execFileSync(QUILL_CHECK, ['--run-link', recording, '--levels', file], { cwd: ROOT }).toString().trim();
}
// Past the title and the intro, then walking right with the action key held for `frames`.
const walkRight = (frames) => 'press Return\nframes 1\nrelease Return\nframes 1\npress Return\nframes 1\n' +
                              `release Return\npress Right X\nframes ${frames}\n`;

// Answers nothing: the connection is taken and left open (the browser gives up first).
const silent = () => {};
// Answers 200 and then a script that never ends.
function endless(req, res) {
  res.writeHead(200, { 'Content-Type': 'text/plain' });
  const chunk = 'frames 1\n'.repeat(8192);
  const more = () => { while (!res.destroyed && res.write(chunk)); };
  res.on('drain', more);
  more();
}

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_SIM, QUILL_CHECK, QUILL_SOLVE }))
    assert.ok(v && fs.existsSync(v), `${k} must name the built ${k.slice(6).toLowerCase()}`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-page-links-'));
  openLevels = path.join(scratch, 'open.txt');
  fs.writeFileSync(openLevels, openRooms());
  openLink = execFileSync(QUILL_CHECK, ['--link', openLevels]).toString().trim();
  ({ base, server } = await serve({ '/': QUILL_PAGE, '/examples/': path.join(ROOT, 'examples'), '/scratch/': scratch,
                                   '/silent/': silent, '/endless/': endless }));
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
  const whole = execFileSync(QUILL_CHECK, ['--run-link', 'examples/whole-game.rec'], { cwd: ROOT }).toString().trim();
  // What C reads of the address stops at a NUL: a parameter that holds one is refused.
  const nul = (where) => `The address cannot be played: ${where} holds %00, a control character no address of this page has.`;
  const cases = [
    [`#levels=${cut}`, `The level link cannot be played: ${problem}.`],
    [`#levels=${openLink}&start=9`, 'There is no level 9 to start on: the levels are 1 to 5.'],
    [`#levels=${openLink}&start=`, 'The address names no level to start on (#start= is empty): the levels are 1 to 5.'],
    [`#levels=${openLink}&run=1abc`, 'A run link carries its own levels: #run= does not go with #levels= in one address.'],
    ['#run=1abc', /^The run link cannot be played: .+\.$/],
    ['#levels=', 'The level link cannot be played: the text is empty.'],
    ['#run=', 'The run link cannot be played: the text is empty.'],
    ['#levels=%00', nul('#levels=')],
    [`#levels=${openLink}%00junk`, nul('#levels=')],
    [`#run=${whole}%00`, nul('#run=')],
    [`#levels=${openLink}&start=3%00`, nul('#start=')],
    ['?trace=1%00', nul('?trace=')],
    ['?replay=examples/whole-game.txt%00', nul('?replay=')],
    [`#levels=${openLink}&levels=${cut}`, 'The address cannot be played: it gives #levels= twice.'],
    [`?levels=${openLink}`, 'The address cannot be played: levels= goes after the # (#levels=), not in its query (?levels=).'],
    ['#replay=examples/whole-game.txt', 'The address cannot be played: replay= goes in its query (?replay=), not after the # (#replay=).'],
    // The run's length is refused before a frame of it is played (in the worker and in
    // the game): at once, and the page answers.
    [`#run=${BILLION_FRAMES}`, `The run link cannot be played: ${TOO_LONG}.`],
  ];
  for (const [address, message] of cases) {
    await withPage(`${base}${address}`, async (page) => {
      await page.waitForFunction(() => document.getElementById('shipped') !== null);
      const shown = await page.$eval('#message', (p) => p.firstChild.textContent);
      if (message instanceof RegExp) assert.match(shown, message, address);
      else assert.equal(shown, message, address);
      assert.equal(await page.evaluate(() => Quill.stepsRun), 0, `${address}: the game does not start`);
      // The button plays the shipped levels: the page's address with nothing after it.
      await Promise.all([page.waitForNavigation(), page.click('#shipped')]);
      await page.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, { timeout: 60000 });
      assert.deepEqual(await page.evaluate(() => [location.search, location.hash]), ['', '']);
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

test('?replay= is fetched only from the page\'s own site, never waited for past 10 s nor read past a script\'s size', async () => {
  const other = await serve({ '/': scratch });  // another site: another port
  fs.writeFileSync(path.join(scratch, 'ten.txt'), 'frames 10\n');
  const away = `${other.base}ten.txt`;
  const ownOnly = 'the page plays replays only from its own site (an address relative to the page)';
  const cases = [
    ['data:text/plain,frames%2010', `data:text/plain,frames 10: a data: address; ${ownOnly}`],
    [encodeURIComponent(away), `${away}: on another site (${other.base.slice(0, -1)}); ${ownOnly}`],
    [encodeURIComponent(away.replace(/^http:/, '')), `${away.replace(/^http:/, '')}: on another site (${other.base.slice(0, -1)}); ${ownOnly}`],
    ['endless/run.txt', /^\/replay\/run\.txt: cannot read the script \(.*more than 16 MiB.*\)$/],
    ['silent/run.txt', 'silent/run.txt: no answer from the server in 10 s'],
  ];
  for (const [replay, message] of cases) {
    const began = Date.now();
    await withPage(`${base}?replay=${replay}`, async (page, record) => {
      await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
      const shown = await page.$eval('#message', (p) => p.textContent);
      if (message instanceof RegExp) assert.match(shown, message, replay);
      else assert.equal(shown, message, replay);
      assert.ok(record.errors.includes(shown), `${replay}: said on the console too`);
      assert.equal(await page.evaluate(() => Quill.stepsRun), 0, `${replay}: the game does not start`);
    }, { waitForGame: false });
    if (replay.startsWith('silent/')) assert.ok(Date.now() - began >= 10000, 'given up after 10 s, not before');
  }
  assert.deepEqual(other.log, [], 'nothing asked of another site');
  await other.stop();
});

test('a run link that carries its levels is raced as the linked run\'s ghost', async () => {
  const link = runLinkOf(openLevels, walkRight(300));
  await withPage(`${base}#run=${link}`, async (page, record) => {
    await page.waitForFunction(() => document.getElementById('run-verdict').textContent.startsWith('Verified'));
    await until(page, (t) => t.ended, 'the linked run played to its end', 30000);
    await page.click('#race-button');
    await page.select('#ghost-choice', 'link');
    await page.click('#race-close');
    await page.click('#again');
    await page.keyboard.press('Enter');
    const s = await until(page, (t) => t.screen === 'play' && t.ghost, 'the linked run\'s ghost in room 1');
    assert.equal(s.levels, levelsSha(openLevels), 'on the levels the run carries');
    assert.deepEqual(record.errors, []);
  });
});

test('a best run in storage that is none is kept aside under a key that says why, said once; the page plays', async () => {
  const shipped = levelsSha('assets/level1.txt');
  const key = `quillibrant.best.${shipped}`;
  const cases = [
    ['a billion frames', BILLION_FRAMES, 'broken', TOO_LONG],
    ['garbage, beside an earlier one kept aside', 'no run at all', 'broken.2',
     'the text is not a run link (a link starts with its format, 1)', { [`${key}.broken`]: 'kept before' }],
    // Room in the storage for one copy, not two: moved all the same.
    ['a huge text', `1${'A'.repeat((4 << 20) - 1024)}`, 'broken', 'the text is longer than any run link (more than 1 MiB)'],
    ['a later format', `3${BILLION_FRAMES.slice(1)}`, 'later-version', 'the run link was made by a later version of the game (link format 3)'],
    ['a run on other levels', runLinkOf(openLevels, walkRight(300)), 'other-levels', 'it is a run on other levels'],
    ['a run that never finishes', runLinkOf('assets/level1.txt', walkRight(300)), 'not-whole', 'it is not a whole run'],
  ];
  for (const [name, forged, reason, problem, beside = {}] of cases) {
    await withPage(base, async (page, record) => {
      await page.evaluate((entries) => { for (const [k, v] of entries) localStorage.setItem(k, v); },
                          Object.entries({ [key]: forged, ...beside }));
      await page.reload();
      await page.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, { timeout: 60000 });
      const note = await page.$eval('#message', (p) => (p.hidden ? '' : p.firstChild.textContent));
      assert.equal(note, `The best run this browser kept for these levels is not one the game can read (${problem}); ` +
                         `it is kept as ${key}.${reason} in the browser's storage, and your next whole run is the best.`, name);
      const kept = await page.evaluate((k, r) => [localStorage.getItem(k), localStorage.getItem(`${k}.${r}`)], key, reason);
      assert.deepEqual(kept, [null, forged], `${name}: moved aside whole`);
      for (const [k, v] of Object.entries(beside)) assert.equal(await page.evaluate((x) => localStorage.getItem(x), k), v);
      await page.keyboard.press('Enter');
      await until(page, (t) => t.screen === 'play', `${name}: play`);
      // Told once: the next visit finds no best, and says nothing.
      await page.reload();
      await page.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, { timeout: 60000 });
      assert.equal(await page.$eval('#message', (p) => p.hidden), true, `${name}: said once`);
      assert.deepEqual(record.errors.filter((e) => /Aborted|RuntimeError/.test(e)), [], name);
    });
  }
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

test('a best run kept aside is said below the line of an address that cannot be played', async () => {
  const key = `quillibrant.best.${levelsSha('assets/level1.txt')}`;
  const forge = (k) => { if (!sessionStorage.getItem('forged')) { sessionStorage.setItem('forged', '1'); localStorage.setItem(k, 'no run at all'); } };
  await withPage(`${base}#levels=${openLink.slice(0, 40)}`, async (page) => {
    await page.waitForFunction(() => document.getElementById('shipped') !== null);
    const lines = await page.$eval('#message', (p) => [...p.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)
      .map((n) => n.textContent));
    assert.equal(lines.length, 2, String(lines));
    assert.match(lines[0], /^The level link cannot be played: /);
    assert.match(lines[1], new RegExp(`^The best run this browser kept for these levels is not one the game can read .*; it is kept as ${key}\\.broken `));
  }, { waitForGame: false, beforeLoad: (page) => page.evaluateOnNewDocument(forge, key) });
});

test('a best run the storage cannot move aside stays where it is, and no new best replaces it', async () => {
  const key = `quillibrant.best.${levelsSha(openLevels)}`;
  // A storage that refuses every key but the ones it holds already, once the forged best is in.
  const refusing = (k) => {
    if (localStorage.getItem(k) === null) localStorage.setItem(k, 'no run at all');
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (name, value) {
      if (name.startsWith(`${k}.`)) throw new DOMException('full', 'QuotaExceededError');
      return set.call(this, name, value);
    };
  };
  await withPage(`${base}#levels=${openLink}`, async (page) => {
    const note = await page.$eval('#message', (p) => (p.hidden ? '' : p.firstChild.textContent));
    assert.match(note, /^The best run this browser kept for these levels is not one the game can read \(.+\); the browser's storage could not keep it aside, so no new best run will replace it\.$/);
    await page.keyboard.press('Enter');
    await playOpenRooms(page);
    await page.waitForFunction(() => !document.getElementById('copy-run').hidden);
    await page.waitForFunction(() => document.getElementById('race-note').textContent !== '');
    assert.equal(await page.$eval('#race-note', (p) => p.textContent),
                 'A new best run, but the browser\'s storage holds one the game cannot read in its place, and keeps that.');
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), key), 'no run at all', 'never lost');
  }, { beforeLoad: (page) => page.evaluateOnNewDocument(refusing, key) });
});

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

test('the server answers a malformed address 400, and serves on', async () => {
  const get = (target) => new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port: server.address().port, path: target, timeout: 5000 }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    }).on('timeout', function () { this.destroy(new Error(`${target}: no answer in 5 s`)); }).on('error', reject);
  });
  for (const target of ['/%E0%A4%A', '/%zz', '/scratch/%', '/%00', '/examples/%2e%2e/%00x'])
    assert.equal(await get(target), 400, target);
  assert.equal(await get('/index.html'), 200);
  assert.equal(await get('/missing.txt'), 404);
});
