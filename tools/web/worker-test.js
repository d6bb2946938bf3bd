// worker-test.js — the level tools in the page's Web Worker give exactly the native
// tools' answers: the checker's problems (line, column, words) for the shipped levels
// and for level files broken in the ways a hand edit breaks them, the solver's verdict,
// frames and script for each shipped room (with how long the first way through and the
// answer took in headless Chromium, printed, never asserted), its progress and each way
// through it found on the way while it searches, and a search cancelled by ending the
// worker, after which a new worker answers.
//
// Run by ctest (tests/web) with the built page and the native tools in the environment:
//   QUILL_PAGE=BUILD/page QUILL_CHECK=build/quillibrant-check QUILL_SOLVE=build/quillibrant-solve \
//     node tools/web/worker-test.js
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch } = require('./page.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_CHECK, QUILL_SOLVE } = process.env;
const SHIPPED = fs.readFileSync(path.join(ROOT, 'assets', 'level1.txt'), 'utf8');

let browser, base, page, scratch;

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_CHECK, QUILL_SOLVE }))
    assert.ok(v && fs.existsSync(v), `${k} must name the built ${k.slice(6).toLowerCase()}`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-worker-test-'));
  ({ base } = await serve({ '/': QUILL_PAGE, '/assets/': path.join(ROOT, 'assets') }));
  browser = await launch();
  page = await browser.newPage();
  await page.goto(`${base}solver-worker.js`);  // any page of the origin will do
  // A worker, with the sprite sheet's pixels, and a way to ask it and hear its progress.
  await page.evaluate(async () => {
    const img = await createImageBitmap(await (await fetch('/assets/sprites.png')).blob());
    const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
    c.drawImage(img, 0, 0);
    const rgba = new Uint8Array(c.getImageData(0, 0, img.width, img.height).data.buffer);
    window.sheet = { rgba, width: img.width, height: img.height };
    window.jobs = 0;
    window.startWorker = () => {
      window.worker = new Worker('solver-worker.js');
      window.worker.postMessage({ job: ++window.jobs, op: 'sheet', ...window.sheet });
    };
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

// The shipped file broken one way each, as a hand edit would.
function brokenFiles() {
  const tokens = SHIPPED.split(/\s+/).filter((t) => t);
  const tidy = (ts) => ts.map((t, i) => t + ((i % 249 === 8 || (i % 249 > 8 && (i % 249 - 8) % 20 === 0)) ? '\n' : ' '))
    .join('').trimEnd() + '\n';
  const item3 = tokens.slice(); item3[249 + 2] = '3';
  const letter = tokens.slice(); letter[2 * 249 + 9 + 45] = '12abc';
  const offSheet = tokens.slice(); offSheet[3 * 249 + 9 + 5] = '9';
  const outside = tokens.slice(); outside[4 * 249 + 5] = '25';
  return {
    'shipped.txt': SHIPPED,
    'item-type-3.txt': tidy(item3),
    'letter.txt': tidy(letter),
    'two-levels.txt': tidy(tokens.slice(0, 2 * 249 + 100)),
    'off-sheet.txt': tidy(offSheet),
    'outside.txt': tidy(outside),
  };
}

test('the checker in the worker lists exactly the native checker\'s problems', async () => {
  for (const [name, text] of Object.entries(brokenFiles())) {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, text);
    const run = spawnSync(QUILL_CHECK, [file, '--sprites', 'assets/sprites.png'], { cwd: ROOT });
    const native = run.stdout.toString().trimEnd().split('\n').slice(0, -1);  // less the summary
    const got = await page.evaluate((levels) => window.ask({ op: 'check', levels }), text);
    const lines = got.problems.map((p) => `${file}:${p.line}:${p.column}: ${p.message}`);
    assert.deepEqual(lines, native, name);
    console.log(`${name}: ${lines.length} problems, as the native checker`);
  }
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

test('a search is cancelled by ending the worker, and a new worker answers', async () => {
  const wall = SHIPPED.split('\n');
  // Level 1 with a wall three tiles high across the room: a long search, no proof.
  for (const row of [9, 10, 11]) {
    const codes = wall[row].split(' ');
    codes[10] = '2';
    wall[row] = codes.join(' ');
  }
  const result = await page.evaluate(async (levels) => {
    let heard = 0;
    const asked = window.ask({ op: 'solve', levels, level: 1 }, () => { heard += 1; });
    const answered = await Promise.race([asked.then(() => 'answered'),
                                         new Promise((r) => setTimeout(() => r('still searching'), 150))]);
    window.worker.terminate();
    window.startWorker();
    const link = await window.ask({ op: 'link', levels });
    const back = await window.ask({ op: 'fromLink', link: link.link });
    const goal = await window.ask({ op: 'goal', levels, level: 2 });
    return { answered, link, back, goal };
  }, wall.join('\n'));
  assert.equal(result.answered, 'still searching');
  assert.match(result.link.link, /^1[A-Za-z0-9_-]+$/);
  const native = execFileSync(QUILL_CHECK, ['--from-link', result.link.link]).toString();
  assert.equal(result.back.levels, native, 'the link reads back as natively');
  assert.equal(result.goal.from.length, 2);
  assert.ok(result.goal.rest[1] > result.goal.from[1], 'the marker falls to rest');
});
