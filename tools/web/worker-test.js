// worker-test.js — the level tools in the page's Web Worker give exactly the native
// tools' answers to what the page and the editor ask of it: the solver's verdict, frames
// and script for each shipped room (with how long each took in headless Chromium,
// printed, never asserted), its progress while it searches, a search cancelled by ending
// the worker, after which a new worker answers; and a run link's check, in the
// simulator's words. The worker answers nothing else (the checker, level links and the
// goal marker are the native tools' and the editor's, tested there).
//
// Run by ctest (tests/web) with the built page and the native tools in the environment:
//   QUILL_PAGE=BUILD/page QUILL_SIM=build/quillibrant-sim QUILL_CHECK=build/quillibrant-check \
//     QUILL_SOLVE=build/quillibrant-solve node tools/web/worker-test.js
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch } = require('./page.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_SIM, QUILL_CHECK, QUILL_SOLVE } = process.env;
const SHIPPED = fs.readFileSync(path.join(ROOT, 'assets', 'level1.txt'), 'utf8');

let browser, base, page, scratch;

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_SIM, QUILL_CHECK, QUILL_SOLVE }))
    assert.ok(v && fs.existsSync(v), `${k} must name the built ${k.slice(6).toLowerCase()}`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-worker-test-'));
  ({ base } = await serve({ '/': QUILL_PAGE }));
  browser = await launch();
  page = await browser.newPage();
  await page.goto(`${base}solver-worker.js`);  // any page of the origin will do
  // A worker, and a way to ask it and hear its progress.
  await page.evaluate(async () => {
    window.jobs = 0;
    window.startWorker = () => { window.worker = new Worker('solver-worker.js'); };
    window.ask = (message, onProgress) => new Promise((resolve) => {
      const job = ++window.jobs;
      const listen = (e) => {
        if (e.data.job !== job) return;
        if ('progress' in e.data) { if (onProgress) onProgress(e.data.progress, e.data.found); return; }
        window.worker.removeEventListener('message', listen);
        resolve(e.data.result);
      };
      window.worker.addEventListener('message', listen);
      window.worker.postMessage({ job, ...message });
    });
    window.startWorker();
  });
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

test('the solver in the worker gives the native solver\'s verdict, frames and script, live', async () => {
  const file = path.join(scratch, 'levels.txt');
  fs.writeFileSync(file, SHIPPED);
  for (let level = 1; level <= 5; ++level) {
    const native = execFileSync(QUILL_SOLVE, [file, String(level)]).toString();
    const verdict = native.split('\n')[0].replace(/^# level \d+: /, '');
    const script = native.split('\n').slice(2).join('\n').trimEnd() + '\n';
    const { result, ms, progress, found } = await page.evaluate(async (levels, level) => {
      let progress = 0;
      const found = [];
      const start = performance.now();
      const result = await window.ask({ op: 'solve', levels, level }, (states, way) => {
        progress = states;
        if (way) found.push({ frames: way.frames, verdict: way.verdict, ms: performance.now() - start, route: !!way.route });
      });
      return { result, ms: performance.now() - start, progress, found };
    }, SHIPPED, level);
    assert.equal(result.verdict, verdict, `level ${level}`);
    assert.equal(result.script, script, `level ${level}'s script`);
    assert.match(result.verdict, /^Can be finished in \d+ frames \(\d+\.\d\d s\)$/);
    assert.ok(progress > 0, `level ${level}: the search said how far it had gone`);
    assert.ok(result.route.path.length > 100 && result.route.itemUsedAt && result.route.goalReachedAt,
              `level ${level}: the route is there to draw`);
    // The first way through comes first, each after it shorter, the last the answer.
    assert.ok(found.length >= 1, `level ${level}: the first way through was reported before the answer`);
    found.forEach((f, i) => {
      assert.match(f.verdict, /^Can be finished in \d+ frames/);
      assert.ok(f.route, `level ${level}: each way found comes with its route`);
      if (i > 0) assert.ok(f.frames < found[i - 1].frames, `level ${level}: each way found is shorter`);
    });
    assert.equal(found[found.length - 1].frames, result.frames, `level ${level}: the last way found is the answer`);
    console.log(`level ${level}: first way through ${found[0].frames} frames in ${found[0].ms.toFixed(0)} ms, ` +
                `${result.verdict} in ${ms.toFixed(0)} ms in the worker (${result.states} states)`);
  }
});

test('a search asked to keep more states (the editor\'s "Search longer") searches to that bound, as the native solver does, and no further than ten times its own', async () => {
  // Level 1 with a wall five tiles high in column 12 (the reach analysis proves it shut; at
  // a small bound the search's own words say how far it looked).
  const wall = SHIPPED.split('\n');
  for (let row = 8; row <= 12; ++row) {
    const codes = wall[row].split(' ');
    codes[12] = '2';
    wall[row] = codes.join(' ');
  }
  const file = path.join(scratch, 'wall.txt');
  fs.writeFileSync(file, wall.join('\n'));
  const results = await page.evaluate(async (levels, shipped) => ({
    own: await window.ask({ op: 'solve', levels, level: 1 }),
    fewer: await window.ask({ op: 'solve', levels, level: 1, maxStates: 5000 }),
    // A room finished long before the bound: only the bound it was given is looked at.
    tooMany: await window.ask({ op: 'solve', levels: shipped, level: 2, maxStates: 1e12 }),
  }), wall.join('\n'), SHIPPED);
  // (the native solver's status says no route was found: its line is what counts)
  const native = (states) => spawnSync(QUILL_SOLVE, [file, '1', '--max-states', String(states)]).stdout.toString()
    .split('\n')[0].replace(/^# level \d+: /, '');
  assert.ok(results.own.bound > 5000, 'the solver\'s own bound');
  assert.equal(results.fewer.verdict, native(5000));
  assert.equal(results.fewer.bound, 5000);
  assert.equal(results.tooMany.bound, 10 * results.own.bound, 'at most ten times the solver\'s own bound');
});

test('a search is cancelled by ending the worker, and a new worker checks a run link as the simulator does', async () => {
  const wall = SHIPPED.split('\n');
  // Level 1 with a wall three tiles high across the room: a long search, no proof.
  for (const row of [9, 10, 11]) {
    const codes = wall[row].split(' ');
    codes[10] = '2';
    wall[row] = codes.join(' ');
  }
  const link = execFileSync(QUILL_CHECK, ['--run-link', 'examples/whole-game.rec'], { cwd: ROOT }).toString().trim();
  const cut = link.slice(0, 60);
  const result = await page.evaluate(async (levels, shipped, link, cut) => {
    const asked = window.ask({ op: 'solve', levels, level: 1 });
    const answered = await Promise.race([asked.then(() => 'answered'),
                                         new Promise((r) => setTimeout(() => r('still searching'), 150))]);
    window.worker.terminate();
    window.startWorker();
    return { answered, verified: await window.ask({ op: 'verify', link, levels: shipped }),
             broken: await window.ask({ op: 'verify', link: cut, levels: shipped }),
             checker: await window.ask({ op: 'check', levels: shipped }) };
  }, wall.join('\n'), SHIPPED, link, cut);
  assert.equal(result.answered, 'still searching');
  const native = spawnSync(QUILL_SIM, ['--verify-link', link], { cwd: ROOT, encoding: 'utf8' });
  assert.equal(native.status, 0, native.stderr);
  assert.deepEqual({ kind: result.verified.kind, text: result.verified.text }, { kind: 'verified', text: native.stdout.trim() });
  assert.match(native.stdout, new RegExp(`^Verified: the whole game on the shipped levels, ${result.verified.frames} frames `));
  const refused = spawnSync(QUILL_SIM, ['--verify-link', cut], { cwd: ROOT, encoding: 'utf8' });
  assert.notEqual(refused.status, 0);
  assert.equal(result.broken.kind, 'broken');
  assert.ok(refused.stderr.includes(result.broken.text), `${refused.stderr} / ${result.broken.text}`);
  // Only what the pages ask: no checker in the worker.
  assert.deepEqual(result.checker, { problem: 'no such job: check' });
});
