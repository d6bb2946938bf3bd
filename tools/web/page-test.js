// page-test.js — the page in headless Chromium, driven like a player: it loads with no
// console error and no outside request; the title, the intro and play come at their
// times; held arrows walk Vodiv, Space jumps, X and C are the action keys; the desktop's
// input map reaches the page (Up, W and Z jump, A and D walk, M mutes without reaching the
// game, a gamepad plays); &trace=1 traces live play; a hidden page stops without
// a burst of steps after it; losing the focus shows the pause picture and pauses the
// music, a click resumes; frames of replays match the
// desktop game's picture of it; a replay with &trace=1 writes the native simulator's
// trace line for line and ends with "Play again"; a malformed replay is reported.
//
// Run by ctest (tests/web) with the built page and the native tools in the environment:
//   QUILL_PAGE=BUILD/page QUILL_SIM=build/quillibrant-sim QUILL_SHOT=build/quillibrant-shot \
//     node tools/web/page-test.js
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, openPage, status, until } = require('./page.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_SIM, QUILL_SHOT } = process.env;
const WINDOW_TITLE = 'Quillibrant by morvane :: TF22 48-hr Game';

let browser, base, scratch;

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_SIM, QUILL_SHOT }))
    assert.ok(v && fs.existsSync(v), `${k} must name the built ${k.slice(6).toLowerCase()}`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-page-test-'));
  ({ base } = await serve({ '/': QUILL_PAGE, '/examples/': path.join(ROOT, 'examples'),
                            '/scratch/': scratch }));
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Milliseconds from the first frame to the moment the page shows `screen`.
const timeOf = (page, screen) => page.waitForFunction(
  (s) => Quill.status().screen === s && performance.now() - Quill.firstFrameAt,
  { polling: 'raf', timeout: 30000 }, screen).then((h) => h.jsonValue());
// The music's state, by the game's own numbers (the page has them from the game).
const music = (page) => page.evaluate(() => ({ ...Quill.soundState(Quill.constants.music),
                                                paused: Quill.constants.sound.Paused,
                                                playing: Quill.constants.sound.Playing }));
// The canvas's own pixels (640 x 384 RGBA), as an array of bytes.
const canvasPixels = (page) => page.evaluate(() =>
  Array.from(Quill.ctx.getImageData(0, 0, 640, 384).data));

// Opens the page at `url` and runs `body(page, record)`, closing the page however it ends.
async function withPage(url, body, options) {
  const { page, record } = await openPage(browser, url, options);
  try {
    await body(page, record);
  } finally {
    await page.close();
  }
}

// The canvas against the desktop game's picture of frame `frame` of `script` (a file in
// the repository or in the scratch folder), taken by quillibrant-shot: the same within a
// small tolerance per pixel.
async function matchesDesktop(page, name, frame, script) {
  execFileSync('xvfb-run', ['-a', QUILL_SHOT, '--screens', script, scratch, `${frame}=${name}-desktop`],
               { cwd: ROOT, stdio: 'ignore' });
  const diff = await page.evaluate(async (png) => {
    const img = await createImageBitmap(await (await fetch(png)).blob());
    const c = new OffscreenCanvas(640, 384).getContext('2d');
    c.drawImage(img, 0, 0);
    const want = c.getImageData(0, 0, 640, 384).data;
    const got = Quill.ctx.getImageData(0, 0, 640, 384).data;
    let worst = 0, off = 0, sum = 0;
    for (let i = 0; i < want.length; i += 4) {
      const d = Math.max(...[0, 1, 2].map((k) => Math.abs(want[i + k] - got[i + k])));
      worst = Math.max(worst, d);
      sum += d;
      if (d > 24) ++off;
    }
    return { worst, off, mean: sum / (640 * 384), size: [img.width, img.height] };
  }, `scratch/${name}-desktop.png`);
  console.log(`${name}: the canvas against the desktop picture: ${JSON.stringify(diff)}`);
  assert.deepEqual(diff.size, [640, 384]);
  assert.ok(diff.off < 0.002 * 640 * 384, `${name}: ${diff.off} pixels differ by more than 24`);
  assert.ok(diff.mean < 1, `${name}: mean difference ${diff.mean}`);
}

async function playing(page) {
  await page.keyboard.press('Enter');  // a key skips the title and the intro
  await until(page, (s) => s.screen === 'play', 'play');
  // Vodiv drops in and lands (the room's start is over solid ground): he stays put while
  // the game steps on.
  for (let tries = 0; tries < 100; ++tries) {
    const a = await status(page);
    await sleep(200);
    const b = await status(page);
    if (b.y === a.y && b.steps > a.steps + 5 && !b.jumping) return;
  }
  throw new Error('Vodiv never landed');
}

test('the page loads with no error and no outside request; title, intro and play at their times', async () => {
  await withPage(base, async (page, record) => {
    assert.equal(await page.title(), WINDOW_TITLE);
    assert.equal((await status(page)).screen, 'title');
    const intro = await timeOf(page, 'intro');
    const play = await timeOf(page, 'play');
    assert.ok(Math.abs(intro - 4000) < 300, `the intro at ${intro} ms, not 4 s`);
    assert.ok(Math.abs(play - 9000) < 300, `play at ${play} ms, not 9 s`);
    // The canvas at the largest whole factor that fits the 1400 x 1000 window: 2.
    const box = await page.$eval('#screen', (c) => c.getBoundingClientRect().toJSON());
    assert.deepEqual([box.width, box.height], [1280, 768]);
    assert.ok(Math.abs(box.x + box.width / 2 - 700) <= 1, 'centred');
    await page.setViewport({ width: 1000, height: 700 });  // a smaller window: factor 1
    await page.waitForFunction(() => document.getElementById('screen').style.width === '640px');
    assert.deepEqual(record.errors, []);
    const outside = record.requests.filter((u) => !u.startsWith(base));
    assert.deepEqual(outside, []);
  });
});

test('held arrows walk Vodiv, Space jumps, X and C are the action keys, and the music plays', async () => {
  await withPage(base, async (page, record) => {
    await playing(page);
    const start = await status(page);
    await page.keyboard.down('ArrowRight');
    const walked = await until(page, (s) => s.x >= start.x + 30, 'Vodiv walking right');
    assert.equal(walked.y, start.y, 'on the ground');
    await page.keyboard.down('Space');
    await until(page, (s) => s.jumping && s.y < start.y - 30, 'a jump');
    await page.keyboard.up('Space');
    await page.keyboard.up('ArrowRight');
    const landed = await until(page, (s) => !s.jumping && Math.abs(s.y - start.y) < 1, 'Vodiv landing');
    await page.keyboard.down('ArrowLeft');
    await until(page, (s) => s.x < landed.x - 10, 'Vodiv walking left');
    await page.keyboard.up('ArrowLeft');
    // X and C reach the game as the action keys (whichever is held), and only while held.
    for (const key of ['KeyX', 'KeyC']) {
      assert.equal((await status(page)).actionKey, false);
      await page.keyboard.down(key);
      await until(page, (s) => s.actionKey, `${key} held`);
      await page.keyboard.up(key);
      await until(page, (s) => !s.actionKey, `${key} released`);
    }
  // The key press started the audio; the music loops on in play.
    const m1 = await music(page);
    await sleep(300);
    const m2 = await music(page);
    assert.equal(m1.context, 'running');
    assert.equal(m2.status, m2.playing);
    assert.ok(m2.node, 'an audio node is playing');
    assert.ok(m2.position > m1.position + 0.1, `the music moves on (${m1.position} -> ${m2.position})`);
    const loud = await page.evaluate(() => Quill.loudness());
    assert.ok(loud > 0.01, `the page is silent in play (loudness ${loud})`);
    assert.ok(await page.$eval('#sound-note', (p) => p.hidden), 'the note about sound is gone');
    assert.deepEqual(record.errors, []);
  });
});

// A stand-in for the browser's Gamepad API (headless Chromium has no pad): the page reads
// window.testPads, which the test fills in.
const standInPads = (page) => page.evaluateOnNewDocument(() => {
  window.testPads = [];
  navigator.getGamepads = () => window.testPads;
});
// Pad 0 in the standard layout with `pressed` buttons held and the left stick at `x`;
// null unplugs it.
const setPad = (page, pressed, x = 0) => page.evaluate((pressed, x) => {
  window.testPads = pressed === null ? [] : [{
    connected: true, mapping: 'standard', axes: [x, 0, 0, 0],
    buttons: Array.from({ length: 17 }, (_, b) => ({ pressed: pressed.includes(b), value: 0 })),
  }];
}, pressed, x);

test('the desktop\'s input map: Up, W and Z jump, A and D walk, M mutes and never reaches the game', async () => {
  await withPage(base, async (page, record) => {
    // M on the title mutes the page but is not a key press to the game: the title stays
    // (the game's input map takes the key at its next step, which mutes).
    const mutedAfter = async (key, muted) => {
      await page.keyboard.press(key);
      await page.waitForFunction((m) => Quill.muted === m, { polling: 10, timeout: 10000 }, muted);
      return page.evaluate(() => [Quill.muted, Quill.output.gain.value]);
    };
    assert.deepEqual(await mutedAfter('KeyM', true), [true, 0]);
    assert.equal((await status(page)).screen, 'title');
    assert.deepEqual(await mutedAfter('KeyM', false), [false, 1]);
    await playing(page);
    for (const [key, game] of [['ArrowUp', 'jump'], ['KeyW', 'jump'], ['KeyZ', 'jump'], ['Space', 'jump'],
                               ['KeyA', 'left'], ['KeyD', 'right']]) {
      await page.keyboard.down(key);
      await until(page, (s) => s[game], `${key} held as ${game}`);
      await page.keyboard.up(key);
      await until(page, (s) => !s[game], `${key} let go`);
    }
    assert.deepEqual(record.errors, []);
  });
});

test('a gamepad plays as on the desktop: Start skips, the d-pad and stick walk, buttons jump and act', async () => {
  await withPage(base, async (page, record) => {
    await setPad(page, [9]);  // Start
    await until(page, (s) => s.screen === 'play', 'Start skipping the title');
    await setPad(page, []);
    await until(page, (s) => !s.right && !s.left, 'nothing held');
    for (const [pressed, x, game] of [[[15], 0, 'right'], [[14], 0, 'left'], [[], -1, 'left'], [[], 0.8, 'right'],
                                      [[0], 0, 'jump'], [[2], 0, 'actionKey'], [[1], 0, 'actionKey']]) {
      await setPad(page, pressed, x);
      await until(page, (s) => s[game], `${JSON.stringify(pressed)} at ${x} holding ${game}`);
      await setPad(page, []);
      await until(page, (s) => !s[game], `${game} let go`);
    }
    // A stick inside its dead zone holds nothing; unplugged, a pad lets go of everything.
    await setPad(page, [], 0.2);
    await sleep(100);
    assert.equal((await status(page)).right, false);
    await setPad(page, [15, 0]);
    await until(page, (s) => s.right && s.jump, 'right and jump together');
    await setPad(page, null);
    await until(page, (s) => !s.right && !s.jump, 'the unplugged pad letting go');
    assert.deepEqual(record.errors, []);
  }, { beforeLoad: standInPads });
});

test('the browser\'s key codes are the game\'s keys, numbered as the desktop window library numbers them', async () => {
  // KeyboardEvent.code -> the game's key code (game/Keys.h); -1: a key the game has no name for.
  const cases = {
    KeyA: 0, KeyZ: 25, Digit0: 26, Digit9: 35, Escape: 36, ControlLeft: 37, MetaRight: 44, ContextMenu: 45,
    BracketLeft: 46, Backquote: 54, Minus: 56, Space: 57, Enter: 58, NumpadEnter: 58, Backspace: 59, Tab: 60,
    Delete: 66, NumpadAdd: 67, NumpadDivide: 70, ArrowLeft: 71, ArrowDown: 74, Numpad0: 75, Numpad9: 84,
    F1: 85, F12: 96, F15: 99, Pause: 100,
    F16: -1, F0: -1, Keya: -1, KeyAB: -1, Digit10: -1, Numpad: -1, IntlBackslash: -1, '': -1,
  };
  await withPage(base, async (page) => {
    const got = await page.evaluate((codes) => Object.fromEntries(codes.map((c) =>
      [c, Module.ccall('quill_key_code', 'number', ['string'], [c])])), Object.keys(cases));
    assert.deepEqual(got, cases);
  });
});

test('&trace=1 without a replay traces live play to the console, frame by frame', async () => {
  await withPage(`${base}?trace=1`, async (page, record) => {
    await playing(page);
    const steps = (await status(page)).steps;
    const lines = record.logs.slice(0, steps).map((l) => JSON.parse(l));
    assert.ok(lines.length >= steps - 1, `${lines.length} trace lines for ${steps} steps`);
    lines.forEach((l, i) => assert.equal(l.frame, i + 1));
    assert.equal(lines[0].screen, 'title');
    assert.equal(lines[lines.length - 1].screen, 'play');
    assert.match(lines[lines.length - 1].hash, /^[0-9a-f]{16}$/);
    assert.deepEqual(record.errors, []);
  });
});

test('a hidden page stops the game and runs no catch-up steps; coming back resumes it', async () => {
  await withPage(base, async (page, record) => {
    await playing(page);
    // Another tab in front: the page is hidden and loses the focus.
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden');
    const hidden = await until(page, (s) => s.paused, 'the pause');
    await sleep(1000);
    assert.equal((await status(page)).steps, hidden.steps, 'no steps while hidden');
    const m = await music(page);
    assert.equal(m.status, m.paused);
    await page.evaluate(() => document.addEventListener('visibilitychange', () => {
      if (!document.hidden) window.shownAgain = performance.now();
    }));
    await other.close();
    await page.bringToFront();
    // The focus comes back with the page: play again at 120 steps a second from the
    // moment it shows, with no burst of steps for the second spent hidden.
    await until(page, (s) => !s.paused, 'the game resumed');
    await sleep(250);
    const [stepsBack, now, shownAgain] = await page.evaluate(
      () => [Quill.status().steps, performance.now(), window.shownAgain]);
    const most = 1 + Math.ceil((now - shownAgain) / 1000 * 120);
    assert.ok(stepsBack - hidden.steps <= most,
              `${stepsBack - hidden.steps} steps in ${(now - shownAgain).toFixed(0)} ms back (at most ${most})`);
    assert.deepEqual(record.errors, []);
  });
});

test('losing the focus shows the pause picture and pauses the music; a click resumes', async () => {
  await withPage(base, async (page, record) => {
    await playing(page);
    const before = await canvasPixels(page);
    // The window loses the focus while the page stays in view.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await until(page, (s) => s.paused, 'the pause');
    await sleep(100);
    const m1 = await music(page);
    await sleep(300);
    const m2 = await music(page);
    assert.equal(m2.status, m2.paused);
    assert.equal(m2.node, false);
    assert.equal(m2.position, m1.position, 'a paused music stays where it was');
    const quiet = await page.evaluate(() => Quill.loudness());
    assert.ok(quiet < 1e-4, `the page sounds while paused (loudness ${quiet})`);
    // The pause picture: black but for "PAUSED" (where the view shows it) and Vodiv.
    const paused = await canvasPixels(page);
    let lit = 0;
    for (let i = 0; i < paused.length; i += 4) if (paused[i] + paused[i + 1] + paused[i + 2] > 60) ++lit;
    assert.ok(lit > 200 && lit < 0.05 * 640 * 384, `${lit} lit pixels in the pause picture`);
    assert.notDeepEqual(paused, before);
    // A click in the canvas resumes, the music from where it stopped.
    const box = await page.$eval('#screen', (c) => c.getBoundingClientRect().toJSON());
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await until(page, (s) => !s.paused, 'the game resumed');
    await sleep(200);
    const m3 = await music(page);
    assert.equal(m3.status, m3.playing);
    assert.ok(m3.position > m2.position && m3.position < m2.position + 1, `resumed at ${m3.position}`);
    assert.deepEqual(record.errors, []);
  });
});

// Replays that run out on the frame to compare (the page keeps the last frame). The title
// is all text; the walk ends with Vodiv turned left, mirrored.
const PICTURES = [
  { name: 'title', script: 'frames 1\n', frame: 1 },
  { name: 'walk', frame: 281,
    script: 'press Return\nframes 1\nrelease Return\nframes 150\npress Right\nframes 100\n' +
            'release Right\npress Left\nframes 30\n' },
];

test('frames of a replay match the desktop game\'s pictures of them', async () => {
  for (const { name, script, frame } of PICTURES) {
    const file = path.join(scratch, `${name}.txt`);
    fs.writeFileSync(file, script);
    await withPage(`${base}?replay=scratch/${name}.txt`, async (page, record) => {
      await until(page, (s) => s.ended, `the end of the replay ${name}`);
      assert.equal((await status(page)).steps, frame);
      await matchesDesktop(page, name, frame, file);
      assert.deepEqual(record.errors, []);
    });
  }
});

test('?replay=examples/whole-game.txt&trace=1 writes the native trace and ends with "Play again"', async () => {
  const native = execFileSync(QUILL_SIM, ['--screens', '--trace', 'examples/whole-game.txt'],
                              { cwd: ROOT, maxBuffer: 1 << 30 }).toString().trimEnd().split('\n');
  await withPage(`${base}?replay=examples/whole-game.txt&trace=1`, async (page, record) => {
    await until(page, (s) => s.ended, 'the end of the whole game', 120000);
    const s = await status(page);
    assert.equal(s.screen, 'ending');
    assert.equal(record.logs.length, native.length, 'one console line per frame');
    for (let i = 0; i < native.length; ++i)
      assert.equal(record.logs[i], native[i], `trace line ${i + 1}`);
    assert.ok(native[native.length - 1].includes('"quitRequested":true'));
  // The ending's text, in a view not square to the window, stretched as on the desktop.
  await matchesDesktop(page, 'ending', native.length, 'examples/whole-game.txt');
    assert.equal(await page.$eval('#again', (b) => b.hidden), false, '"Play again" shows');
    assert.equal(await page.$eval('#again', (b) => b.textContent), 'Play again');
    // The last frame stays; "Play again" starts a fresh game on the keyboard.
    await page.click('#again');
    await until(page, (t) => !t.ended && t.screen === 'title', 'a fresh title');
    await page.keyboard.press('Enter');
    await until(page, (t) => t.screen === 'play' && t.level === 1, 'a fresh level 1');
    assert.deepEqual(record.errors, []);
  });
});

test('a replay that cannot be read or is malformed is reported on the page', async () => {
  fs.writeFileSync(path.join(scratch, 'bad.txt'), 'frames 10\npress Banana\n');
  let expected = '';
  try {
    execFileSync(QUILL_SIM, [path.join(scratch, 'bad.txt')], { stdio: 'pipe' });
  } catch (e) {
    expected = e.stderr.toString().trim().replace(/^quillibrant-sim: .*bad\.txt/, 'bad.txt');
  }
  assert.match(expected, /^bad\.txt:2: /);
  for (const [url, message] of [['scratch/bad.txt', expected],
                                ['scratch/missing.txt', 'scratch/missing.txt: cannot be read (404)']]) {
    await withPage(`${base}?replay=${url}`, async (page, record) => {
      await page.waitForFunction(() => !document.getElementById('message').hidden);
      const shown = await page.$eval('#message', (p) => p.textContent);
      assert.ok(shown.endsWith(message), `"${shown}" for ${url}`);
      assert.ok(record.errors.some((e) => e.endsWith(message)));
    }, { waitForGame: false });
  }
});
