// page-device-test.js — the page for every player, in headless Chromium with touch and
// mobile emulation: it fits every screen (the whole picture at the largest whole multiple,
// or crisp fraction, that fits; no scrollbar; the help never in the way) and a resize
// pauses; a touch screen gets controls that play the whole game with several fingers at
// once, and a tap is a click that also skips the screens a key skips and ends the ending;
// the mute and fullscreen buttons, the mute kept in the browser's storage and a storage
// that throws changing nothing else; a browser that cannot decode the sounds plays silent; the game in another origin's frame takes the
// keyboard on a click, never lets the arrows or Space scroll the host page, and pauses
// when the host is clicked; after one visit it loads and plays with its server stopped,
// and a new build replaces the kept one on the next visit; its sounds' copies sound as
// the originals do; and a replay's trace is the native simulator's whatever the display's
// rate (a driven clock stands in for the browser's), a display too slow for 120 steps a
// second dropping time rather than running a burst.
//
// Run by ctest (tests/web) with the built page and the native simulator:
//   QUILL_PAGE=BUILD/page QUILL_SIM=build/quillibrant-sim node tools/web/page-device-test.js
// With QUILL_PAGE_PICTURES=DIR it also writes its picture of each screen size there
// (docs/page/make-pictures.sh).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, openPage, status, until } = require('./page.js');
const { pack, onlyWhenAsked } = require('./pack-page.js');
const { RATE, measure, judge, describe } = require('./sound-figures.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_SIM, QUILL_PAGE_PICTURES } = process.env;

let browser, host, base, scratch, native;

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_SIM }))
    assert.ok(v && fs.existsSync(v), `${k} must name the built ${k.slice(6).toLowerCase()}`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-device-test-'));
  host = await serve({ '/': QUILL_PAGE, '/examples/': path.join(ROOT, 'examples'),
                       '/assets/': path.join(ROOT, 'assets') });
  base = host.base;
  // Keyboard scrolling at once, not animated over the browser's frames: the frame's test
  // asks where the host page stands right after the keys.
  browser = await launch(['--disable-smooth-scrolling']);
  native = execFileSync(QUILL_SIM, ['--screens', '--trace', 'examples/whole-game.txt'],
                        { cwd: ROOT, maxBuffer: 1 << 30 }).toString().trimEnd().split('\n');
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Opens `url` in a fresh browser profile (nothing kept from other tests: no service
// worker, no storage) and runs `body(page, record)`, closing both however it ends.
async function withPage(url, body, options = {}) {
  const context = await browser.createBrowserContext();
  try {
    const { page, record } = await openPage(context, url, options);
    await page.bringToFront();
    await body(page, record, context);
  } finally {
    await context.close();
  }
}

// A phone, a tablet or a desktop window, before the page opens.
const device = (width, height, dpr, touch) => (page) =>
  page.setViewport({ width, height, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch });
const both = (...setUps) => async (page) => { for (const s of setUps) await s(page); };

// A driven clock in place of the browser's: performance.now (the clock the page and the
// game read) stands still, and animation frames come only when the test runs them, at
// the times it gives. `window.testClock.frames(n, ms)` runs n frames ms apart;
// `steps(n)` runs n frames on the game's step grid (one step each).
const drivenClock = (page) => page.evaluateOnNewDocument(() => {
  const realNow = performance.now.bind(performance);
  let now = realNow(), anchor = null, step = 0;
  performance.now = () => now;
  let callbacks = [];
  window.requestAnimationFrame = (cb) => { callbacks.push(cb); return callbacks.length; };
  window.cancelAnimationFrame = () => {};
  const frame = () => {
    const due = callbacks;
    callbacks = [];
    for (const cb of due) cb(now);
  };
  window.testClock = {
    frames(count, ms) {
      for (let i = 0; i < count; ++i) { now += ms; frame(); }
    },
    // The grid starts where the game's first step ran (at `now` when the page started);
    // each frame comes just after its step's time.
    steps(count) {
      if (anchor === null) anchor = now;
      for (let i = 0; i < count; ++i) { now = anchor + ++step * 1000 / 120 + 0.05; frame(); }
    },
  };
});
// The console's lines kept in the page (window.lines), not sent to the test one by one.
const keepLines = (page) => page.evaluateOnNewDocument(() => {
  window.lines = [];
  console.log = (line) => { window.lines.push(String(line)); };
});

// The page's boxes: the picture, the bar below it, the buttons and the touch controls.
const layout = (page) => page.evaluate(() => {
  const box = (e) => (e && e.getClientRects().length ? e.getBoundingClientRect().toJSON() : null);
  const shown = (e) => e && getComputedStyle(e).visibility === 'visible' && !e.closest('[hidden]') &&
    e.getClientRects().length > 0;
  const bar = document.getElementById('bar');
  return {
    W: innerWidth, H: innerHeight, dpr: devicePixelRatio, picture: Quill.constants.picture,
    scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight,
             document.body.scrollWidth, document.body.scrollHeight],
    canvas: box(document.getElementById('screen')),
    rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    bar: shown(bar) ? box(bar) : null,
    tools: box(document.getElementById('tools')), toolsOver: document.getElementById('tools').classList.contains('over'),
    controls: [...document.querySelectorAll('#pad .control')].filter(shown).map(box),
  };
});
const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
const inside = (a, L) => a.left >= -0.01 && a.top >= -0.01 && a.right <= L.W + 0.01 && a.bottom <= L.H + 0.01;

function checkLayout(L, touch, where) {
  const [pw, ph] = L.picture, c = L.canvas;
  const exact = Math.min(L.W / pw, L.H / ph);
  if (exact >= 1) {
    const k = Math.floor(exact);
    assert.deepEqual([c.width, c.height], [pw * k, ph * k], `${where}: the picture at ${k}x`);
  } else {
    // The largest fraction whose width is whole device pixels in the picture's shape.
    const gcd = (a, b) => (b ? gcd(b, a % b) : a);
    const unit = pw / gcd(pw, ph) / L.dpr;  // device pixels in the picture's shape (5 : 3)
    assert.ok(c.width <= pw * exact + 1e-6 && c.width > pw * exact - unit - 1e-6, `${where}: width ${c.width}`);
    assert.ok(Math.abs(c.width * ph - c.height * pw) < 1e-3, `${where}: ${c.width} x ${c.height} keeps the shape`);
    assert.ok(Math.abs(c.width * L.dpr - Math.round(c.width * L.dpr)) < 1e-3, `${where}: whole device pixels`);
  }
  assert.ok(inside(c, L), `${where}: the whole picture on the screen (${JSON.stringify(c)})`);
  assert.ok(['pixelated', 'crisp-edges'].includes(L.rendering), `${where}: crisp (${L.rendering})`);
  const [sw, sh, bw, bh] = L.scroll;
  assert.ok(sw <= L.W && sh <= L.H && bw <= L.W && bh <= L.H, `${where}: no scrollbar (${L.scroll})`);
  if (L.bar) {
    assert.ok(inside(L.bar, L), `${where}: the help on the screen`);
    assert.ok(!overlap(L.bar, c), `${where}: the help beside the picture, not over it`);
    for (const control of L.controls) assert.ok(!overlap(L.bar, control), `${where}: the help clear of the controls`);
  }
  assert.ok(inside(L.tools, L), `${where}: the buttons on the screen`);
  if (!L.toolsOver) assert.ok(!overlap(L.tools, c), `${where}: the buttons beside the picture`);
  if (touch) {
    assert.equal(L.controls.length, 4, `${where}: four touch controls`);
    for (const b of L.controls) {
      assert.ok(b.width >= 48 && b.height >= 48, `${where}: a control of ${b.width} x ${b.height} for a thumb`);
      assert.ok(inside(b, L), `${where}: the controls on the screen`);
    }
  } else {
    assert.equal(L.controls.length, 0, `${where}: no touch controls without touch`);
  }
}

// A tap (a finger down and up) at the middle of `selector`'s box, or at a point.
async function tap(page, cdp, at) {
  const p = typeof at === 'string' ? await centre(page, at) : at;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 90 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x: p.x, y: p.y, id: 90 }] });
}
const centre = (page, selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
});
// Fingers on the touch controls: `down(name)` puts one on a control, `up(name)` lifts it.
function fingers(page, cdp) {
  const held = new Map();
  let next = 1;
  return {
    async down(control, at = null) {
      const p = at || await centre(page, `#pad [data-control="${control}"]`);
      held.set(control, { x: p.x, y: p.y, id: next++ });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [...held.values()] });
    },
    async slide(control, to) {
      const p = await centre(page, `#pad [data-control="${to}"]`);
      Object.assign(held.get(control), { x: p.x, y: p.y });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [...held.values()] });
      held.set(to, held.get(control));
      held.delete(control);
    },
    async up(control) {
      const point = held.get(control);
      held.delete(control);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [point] });
    },
    // One more finger taps `selector` while the others stay where they are.
    async tap(selector) {
      const p = await centre(page, selector), point = { x: p.x, y: p.y, id: next++ };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [...held.values(), point] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [point] });
    },
  };
}

const SIZES = [[390, 844], [844, 390], [768, 1024], [1280, 800], [1920, 1080], [3840, 2160]];
const TOUCH_SIZES = new Set(['390x844', '844x390', '768x1024']);

test('the whole picture fits every screen at every pixel ratio, crisp, with no scrollbar; a resize pauses', async () => {
  for (const touch of [false, true]) {
    await withPage(base, async (page) => {
      if (touch) await tap(page, await page.createCDPSession(), '#screen');
      else await page.keyboard.press('Enter');
      await until(page, (s) => s.screen === 'play', 'play');
      let size = '390x844';
      for (const [width, height] of SIZES) {
        for (const dpr of [1, 2, 3]) {
          const where = `${width} x ${height} at ${dpr}x${touch ? ', touch' : ''}`;
          const steps = (await status(page)).steps;
          await page.setViewport({ width, height, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch });
          await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
          const L = await layout(page);
          // The page is the screen's size: nothing in it wider or taller, which a phone's
          // browser would zoom out to show.
          assert.deepEqual([L.W, L.H], [width, height], `${where}: the page the screen's size`);
          checkLayout(L, touch, where);
          if (size !== `${width}x${height}`) {
            size = `${width}x${height}`;
            // The size changed: the game pauses, as when its window is resized; a click or
            // a tap on the picture resumes it. (The pixel ratio alone is no resize.)
            await until(page, (s) => s.paused && s.steps > steps, `${where}: the pause`);
            if (touch) await tap(page, await page.createCDPSession(), '#screen');
            else await page.click('#screen');
            await until(page, (s) => !s.paused, `${where}: resumed`);
          }
        }
        // One picture of each size, with the controls of the screen it is typical of.
        if (touch === TOUCH_SIZES.has(`${width}x${height}`)) {
          const dpr = touch ? 2 : 1;
          await page.setViewport({ width, height, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch });
          if (touch) await tap(page, await page.createCDPSession(), '#screen');
          else await page.click('#screen', { offset: { x: 5, y: 5 } });
          await until(page, (s) => !s.paused, 'resumed');
          await sleep(300);
          for (const dir of [scratch, QUILL_PAGE_PICTURES].filter(Boolean))
            await page.screenshot({ path: path.join(dir, `page-${width}x${height}.png`) });
        }
      }
    }, { beforeLoad: device(390, 844, 1, touch) });
  }
});

test('touch controls play the whole game, several fingers at once; a tap is a click and skips or ends a screen', async () => {
  // The whole game of examples/whole-game.txt, its keys pressed on the touch controls:
  // Left and Right walk, Space is the jump control and X the action control; its Return on
  // the title and on the ending become taps on the picture. The clock is driven, one step
  // a frame, so that the game sees each finger at the very frame the script presses its key.
  const CONTROL = { Left: 'Left', Right: 'Right', Space: 'Jump', X: 'Action' };
  const lines = fs.readFileSync(path.join(ROOT, 'examples/whole-game.txt'), 'utf8').split('\n')
    .map((l) => l.replace(/#.*/, '').trim()).filter(Boolean).map((l) => l.split(/\s+/));
  const at = (i, word, key) => lines[i][0] === word && lines[i][1] === key;
  assert.ok(at(0, 'press', 'Return') && at(2, 'release', 'Return'), 'the script skips the title first');
  const n = lines.length;
  assert.ok(at(n - 3, 'press', 'Return') && at(n - 1, 'release', 'Return'), 'the script ends the ending last');
  await withPage(`${base}?trace=1`, async (page, record) => {
    const cdp = await page.createCDPSession();
    const hand = fingers(page, cdp);
    const steps = (count) => page.evaluate((c) => { window.testClock.steps(c); return Quill.status(); }, count);
    const held = (s) => ['left', 'right', 'jump', 'actionKey'].filter((k) => s[k]).join(' ');
    const want = new Set();
    const name = { Left: 'left', Right: 'right', Jump: 'jump', Action: 'actionKey' };
    // A tap on the title: a click, then Start, which skips the title and the intro (the
    // frame that takes it still shows the title, as with a key).
    await tap(page, cdp, '#screen');
    let s = await steps(2);
    assert.equal(s.paused, false, 'the title ended');
    for (const words of lines.slice(3, n - 3)) {
      const [command, ...args] = words;
      if (command === 'frames') {
        const before = s.steps;
        s = await steps(Number(args[0]));
        assert.equal(s.steps, before + Number(args[0]), 'one step a frame');
        continue;
      }
      assert.ok(command === 'press' || command === 'release', `a script line the test reads: ${words}`);
      for (const key of args) {
        assert.ok(CONTROL[key], `a key with a touch control: ${key}`);
        const control = CONTROL[key], on = want.has(name[control]);
        // A key pressed again while held (the script does so between levels) is a finger
        // already there.
        if (command === 'press' && !on) { await hand.down(control); want.add(name[control]); }
        if (command === 'release' && on) { await hand.up(control); want.delete(name[control]); }
      }
      // Every finger reached the game before the next frame.
      const expected = ['left', 'right', 'jump', 'actionKey'].filter((k) => want.has(k)).join(' ');
      s = await until(page, (t) => held(t) === expected, `the controls holding "${expected}"`);
    }
    assert.equal(s.screen, 'ending', 'the whole game played on the touch controls');
    // A tap on the ending ends the game, and the page offers "Play again", as for a key
    // (the finger that walked into the ending still on its control).
    await hand.tap('#screen');
    s = await steps(4);
    assert.ok(s.ended, 'the game ended');
    assert.equal(await page.$eval('#again', (b) => b.hidden), false, '"Play again" shows');
    const trace = await page.evaluate(() => window.lines.map((l) => JSON.parse(l)));
    assert.deepEqual(trace.slice(1, 4).map((l) => l.event), ['mousepress', 'keypress', 'keyrelease'],
                     'the title\'s tap: a click, then Start');
    assert.equal(trace[trace.length - 1].quitRequested, true);
    assert.deepEqual(trace.slice(-2).map((l) => l.event), ['mousepress', 'keypress'], 'the ending\'s tap');
    await hand.tap('#again');
    s = await steps(2);
    assert.equal(s.screen, 'title', '"Play again" by touch: a fresh title');
    assert.deepEqual(record.errors, []);
  }, { beforeLoad: both(device(844, 390, 3, true), drivenClock, keepLines) });
});

test('touch: the intro skips on a tap, a tap in play is only a click, fingers slide between controls', async () => {
  await withPage(`${base}?trace=1`, async (page, record) => {
    const cdp = await page.createCDPSession();
    const hand = fingers(page, cdp);
    const steps = (count) => page.evaluate((c) => { window.testClock.steps(c); return Quill.status(); }, count);
    let s = await steps(4.2 * 120);
    assert.equal(s.screen, 'intro');
    await tap(page, cdp, '#screen');
    s = await steps(3);
    assert.equal(s.screen, 'play', 'a tap skips the intro');
    await steps(200);  // Vodiv lands
    // The focus goes: the pause; a tap on the picture resumes, and is no key in play.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    s = await steps(2);
    assert.ok(s.paused);
    const before = await page.evaluate(() => window.lines.length);
    await tap(page, cdp, '#screen');
    s = await steps(3);
    assert.ok(!s.paused, 'the tap resumed the game');
    const events = await page.evaluate((b) => window.lines.slice(b).map((l) => JSON.parse(l).event), before);
    assert.deepEqual(events, ['mousepress', 'mousepress', 'mousepress'], 'a click alone: no key pressed in play');
    // Walk left and jump at once; slide the walking finger over to the right.
    await hand.down('Left');
    await hand.down('Jump');
    s = await until(page, (t) => t.left && t.jump && !t.right, 'left and jump together');
    const x = (await steps(30)).x;
    await hand.slide('Left', 'Right');
    s = await until(page, (t) => t.right && !t.left && t.jump, 'the finger slid to the right');
    s = await steps(60);
    assert.ok(s.x > x, `Vodiv walked right (${x} -> ${s.x})`);
    await hand.up('Jump');
    await hand.up('Right');
    await hand.down('Action');
    await until(page, (t) => t.actionKey && !t.right && !t.jump, 'the action control alone');
    await hand.up('Action');
    await until(page, (t) => !t.actionKey, 'nothing held');
    assert.deepEqual(record.errors, []);
  }, { beforeLoad: both(device(390, 844, 2, true), drivenClock, keepLines) });
});

test('mute and fullscreen buttons; the mute is kept for the next visit; a storage that throws changes nothing else', async () => {
  await withPage(base, async (page, record, context) => {
    await page.keyboard.press('Enter');
    await until(page, (s) => s.screen === 'play', 'play');
    const muted = () => page.evaluate(() => [Quill.muted, Quill.output.gain.value,
      document.getElementById('mute').getAttribute('aria-pressed'), localStorage.getItem('quillibrant.muted')]);
    await page.click('#mute');
    assert.deepEqual(await muted(), [true, 0, 'true', '1']);
    // The button took neither the keyboard nor a click from the game.
    await page.keyboard.down('KeyX');
    await until(page, (s) => s.actionKey && !s.paused, 'X still reaching the game');
    await page.keyboard.up('KeyX');
    // The next visit starts muted; M brings the sound back, and that is kept too.
    const again = await context.newPage();
    await again.goto(base);
    await again.waitForFunction(() => typeof Quill !== 'undefined' && Quill.output !== null);
    assert.deepEqual(await again.evaluate(() => [Quill.muted, Quill.output.gain.value]), [true, 0]);
    await again.keyboard.press('KeyM');
    await again.waitForFunction(() => Quill.muted === false, { polling: 10, timeout: 10000 });
    assert.deepEqual(await again.evaluate(() => [Quill.muted, localStorage.getItem('quillibrant.muted')]), [false, '0']);
    await again.close();
    // Fullscreen, and back: the whole page, and no pause (as the desktop's fullscreen),
    // though the page's size changes with it (headless Chromium keeps the size: the test
    // gives the page the screen's, as a browser does).
    await page.bringToFront();
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
    await page.setViewport({ width: 1600, height: 1200 });
    await sleep(300);
    assert.equal((await status(page)).paused, false, 'going fullscreen does not pause');
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.setViewport({ width: 1400, height: 1000 });
    await sleep(300);
    assert.equal((await status(page)).paused, false, 'leaving fullscreen does not pause');
    // A resize of its own, a while later, does.
    await sleep(1000);
    await page.setViewport({ width: 1300, height: 900 });
    await until(page, (s) => s.paused, 'the pause of a resize');
    assert.deepEqual(record.errors, []);
  }, { beforeLoad: device(1400, 1000, 1, false) });
  // A private window's storage: every use of it throws.
  await withPage(base, async (page, record) => {
    await page.keyboard.press('KeyM');
    await page.waitForFunction(() => Quill.muted === true, { polling: 10, timeout: 10000 })
      .catch(() => assert.fail('M mutes all the same'));
    await page.keyboard.press('Enter');
    await until(page, (s) => s.screen === 'play', 'play');
    await page.keyboard.down('ArrowRight');
    await until(page, (s) => s.right, 'walking');
    assert.deepEqual(record.errors, []);
  }, { beforeLoad: (p) => p.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } });
  }) });
});

test('a browser that cannot decode the sounds (Safari before 17: no Opus) plays the game silent', async () => {
  await withPage(base, async (page, record) => {
    await page.keyboard.press('Enter');
    await until(page, (s) => s.screen === 'play', 'play');
    await page.keyboard.down('ArrowRight');
    await until(page, (s) => s.right && s.x > 20, 'walking');
    const sounds = await page.evaluate(async () => (await Promise.all(Quill.soundFiles.values())).map((b) => b === null));
    assert.deepEqual(sounds, [true, true, true, true, true], 'no sound decoded');
    const m = await page.evaluate(() => ({ ...Quill.soundState(Quill.constants.music), stopped: Quill.constants.sound.Stopped, loud: Quill.loudness() }));
    assert.equal(m.status, m.stopped, 'the music stays stopped');
    assert.equal(m.loud, 0);
    assert.deepEqual(record.errors, []);
  }, { beforeLoad: (p) => p.evaluateOnNewDocument(() => {
    AudioContext.prototype.decodeAudioData = () => Promise.reject(new DOMException('Unable to decode audio data', 'EncodingError'));
  }) });
});

test('in another origin\'s frame: a click gives the game the keyboard, the arrows and Space never scroll the host, leaving the frame pauses', async () => {
  const other = await serve({ '/': scratch });
  assert.notEqual(other.base, base);
  fs.writeFileSync(path.join(scratch, 'host.html'), `<!DOCTYPE html><html><body style="margin:0">
    <p>A game site</p><iframe id="game" src="${base}" allow="fullscreen; autoplay; gamepad"
    style="width:700px;height:480px;border:0"></iframe><div style="height:3000px">more of the host page</div>
    </body></html>`);
  await withPage(`${other.base}host.html`, async (page, record) => {
    await page.waitForFunction((b) => [...document.querySelectorAll('iframe')].length === 1, {}, base);
    let frame;
    for (let tries = 0; !frame && tries < 100; ++tries, await sleep(50))
      frame = page.frames().find((f) => f.url().startsWith(base));
    await frame.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, { timeout: 60000 });
    const game = () => frame.evaluate(() => Quill.status());
    const scrollY = () => page.evaluate(() => window.scrollY);
    // The host scrolls on the arrows while it has the keyboard.
    await page.mouse.click(5, 600);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => window.scrollY > 0);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.waitForFunction(() => window.scrollY === 0);
    // A click on the game's picture: the game has the keyboard.
    const frameBox = await page.$eval('#game', (e) => e.getBoundingClientRect().toJSON());
    const canvas = await frame.$eval('#screen', (e) => e.getBoundingClientRect().toJSON());
    await page.mouse.click(frameBox.x + canvas.x + canvas.width / 2, frameBox.y + canvas.y + canvas.height / 2);
    await frame.waitForFunction(() => document.hasFocus(), { polling: 10, timeout: 10000 });
    await page.keyboard.press('Enter');
    await until(frame, (s) => s.screen === 'play', 'play in the frame');
    for (const key of ['ArrowDown', 'ArrowUp', 'Space', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space']) {
      await page.keyboard.down(key);
      await sleep(50);
      await page.keyboard.up(key);
    }
    await page.keyboard.down('ArrowRight');
    const start = await game();
    await until(frame, (s) => s.right && s.x > start.x + 10, 'Vodiv walking in the frame');
    await page.keyboard.up('ArrowRight');
    assert.equal(await scrollY(), 0, 'the host page never scrolled');
    // A click on the host outside the frame: the game pauses, its music too.
    await page.mouse.click(5, 600);
    await until(frame, (s) => s.paused, 'the pause');
    const m = await frame.evaluate(() => ({ ...Quill.soundState(Quill.constants.music), paused: Quill.constants.sound.Paused }));
    assert.equal(m.status, m.paused);
    // Back in the frame, a click resumes.
    await page.mouse.click(frameBox.x + canvas.x + canvas.width / 2, frameBox.y + canvas.y + canvas.height / 2);
    await until(frame, (s) => !s.paused, 'resumed');
    assert.deepEqual(record.errors.filter((e) => !/404/.test(e)), []);  // the host has no icon
  }, { waitForGame: false });
  await other.stop();
});

test('after one visit the page loads and plays with its server stopped; a new build replaces it on the next visit', async () => {
  // A page of its own on a server of its own, so that it can stop and come back with
  // another build at the same address.
  const v1 = path.join(scratch, 'v1'), v2 = path.join(scratch, 'v2'), source2 = path.join(scratch, 'source2');
  fs.cpSync(QUILL_PAGE, v1, { recursive: true });
  const own = await serve({ '/': v1 });
  const port = new URL(own.base).port;
  const context = await browser.createBrowserContext();
  const version = (page) => page.evaluate(() => document.documentElement.dataset.version);
  // The service worker keeps exactly one build: every file of it, at its version's address.
  const kept = (page) => page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => r.url) : [];
    return { names, files: files.map((u) => u.replace(location.origin, '')).sort() };
  });
  const plays = async (page, record) => {
    await page.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, { timeout: 60000 });
    await page.keyboard.press('Enter');
    await until(page, (s) => s.screen === 'play', 'play');
    await page.keyboard.down('ArrowRight');
    await until(page, (s) => s.right && s.x > 20, 'walking');
    await page.keyboard.up('ArrowRight');
    const sounds = await page.evaluate(async () => (await Promise.all(Quill.soundFiles.values())).map((b) => !!b));
    assert.deepEqual(sounds, [true, true, true, true, true], 'every sound decoded');
    assert.deepEqual(record.errors.filter((e) => !/sw\.js/.test(e)), []);
  };
  try {
    const { page, record } = await openPage(context, own.base);
    const first = await version(page);
    const files = fs.readdirSync(v1, { recursive: true }).filter((f) => fs.statSync(path.join(v1, f)).isFile() &&
      !['index.html', 'sw.js'].includes(f) && !onlyWhenAsked(f)).map((f) => `/${f}?v=${first}`);
    await page.waitForFunction(async () => (await caches.keys()).length === 1 && Quill.soundsAt !== null);
    const was = await kept(page);
    assert.deepEqual(was.names, [`quillibrant-${first}`]);
    assert.deepEqual(was.files, ['/', ...files].sort());
    // What the worker keeps it took as the page's own: no file came twice.
    const sent = own.log.filter((l) => l.status === 200).map((l) => l.path);
    assert.deepEqual(sent.filter((p, i) => sent.indexOf(p) !== i), [], 'no file sent twice');
    await plays(page, record);

    // The server goes away: the page comes from what the worker kept, and plays.
    await own.stop();
    record.errors.length = 0;
    await page.goto(own.base);
    assert.equal(await version(page), first);
    await plays(page, record);

    // A new build at the same address, and the server back: the next visit is the new
    // build, and the worker keeps it in place of the old.
    fs.cpSync(path.join(ROOT, 'src/app/web'), source2, { recursive: true });
    fs.appendFileSync(path.join(source2, 'page/main.js'), '\nconsole.debug(\'a later build\');\n');
    fs.cpSync(v1, v2, { recursive: true });
    const { version: second } = await pack(source2, v2);
    assert.notEqual(second, first);
    const back = await serve({ '/': v2 }, Number(port));
    record.errors.length = 0;
    await page.goto(back.base);
    assert.equal(await version(page), second, 'the next visit is the new build');
    await page.waitForFunction((v) => caches.keys().then((n) => n.length === 1 && n[0] === `quillibrant-${v}`),
                               { timeout: 30000 }, second);
    await plays(page, record);
    await back.stop();
    record.errors.length = 0;
    await page.goto(back.base);
    assert.equal(await version(page), second, 'offline, the new build');
    await plays(page, record);
  } finally {
    await context.close();
    await own.stop();
  }
});

test('the web app manifest: installable, its icons the game\'s own, every pixel scaled whole', async () => {
  await withPage(base, async (page) => {
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.display, 'fullscreen');
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const bad = await page.evaluate(async (src, original) => {
        const pixels = async (url) => {
          const img = await createImageBitmap(await (await fetch(url)).blob());
          const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
          c.drawImage(img, 0, 0);
          return { w: img.width, data: c.getImageData(0, 0, img.width, img.height).data };
        };
        const big = await pixels(src), small = await pixels(original);
        const k = big.w / small.w;
        let differ = 0;
        for (let y = 0; y < big.w; ++y) for (let x = 0; x < big.w; ++x) for (let ch = 0; ch < 4; ++ch)
          if (big.data[(y * big.w + x) * 4 + ch] !== small.data[(Math.floor(y / k) * small.w + Math.floor(x / k)) * 4 + ch]) ++differ;
        return { k, differ };
      }, new URL(icon.src, `${base}manifest.webmanifest`).href, `${base}assets/icon.png`);
      assert.ok(Number.isInteger(bad.k), `${icon.src}: a whole multiple of the icon`);
      assert.equal(bad.differ, 0, `${icon.src}: every pixel the icon's`);
    }
  });
});

test('the page\'s sounds sound as the originals: band energies, length, and the music\'s own figures', async () => {
  await withPage(base, async (page) => {
    const sounds = fs.readdirSync(path.join(ROOT, 'assets')).filter((f) => /\.(wav|ogg)$/.test(f));
    assert.equal(sounds.length, 5);
    const results = await page.evaluate(measure,
      sounds.map((f) => [`${base}assets/${f}`, `${base}sounds/${f.replace(/\.[^.]*$/, '.webm')}`]), RATE);
    for (const r of results) {
      const music = r.original.endsWith('.ogg');  // as the build tells them: the Ogg is the music
      console.log(`${path.basename(r.copy)}: ${describe(r, music)}`);
      assert.deepEqual(judge(r, music), [], `${path.basename(r.copy)} sounds as ${path.basename(r.original)}`);
    }
  });
});

test('a replay\'s trace is the native one at 30, 60, 120 and 144 Hz; too slow a display drops time, never a burst', async () => {
  for (const hz of [30, 60, 120, 144, 8]) {
    await withPage(`${base}?replay=examples/whole-game.txt&trace=1`, async (page, record) => {
      // Frames 1000/hz ms apart, each running the steps that fell due: the grid's steps
      // in its time, one more where the frame before it fell just short of a step's time,
      // never a burst (at 8 Hz each frame is late and runs one step).
      const most = hz < 16 ? 1 : Math.ceil(120 / hz) + 1;
      const run = await page.evaluate((ms, most) => {
        const counts = new Map();
        for (let frames = 0; !Quill.status().ended && frames < 100000; ++frames) {
          const before = Quill.stepsRun;
          window.testClock.frames(1, ms);
          const n = Quill.stepsRun - before;
          counts.set(n, (counts.get(n) || 0) + 1);
          if (n > most) return { burst: n };
        }
        return { counts: [...counts], status: Quill.status(), lines: window.lines.length };
      }, 1000 / hz, most);
      assert.equal(run.burst, undefined, `${hz} Hz: a frame ran ${run.burst} steps`);
      assert.equal(run.lines, native.length, `${hz} Hz: one trace line a step`);
      for (let from = 0; from < native.length; from += 1000) {
        const got = await page.evaluate((a, b) => window.lines.slice(a, b), from, from + 1000);
        got.forEach((line, i) => assert.equal(line, native[from + i], `${hz} Hz: trace line ${from + i + 1}`));
      }
      const counts = new Map(run.counts);
      if (hz === 8) assert.ok(run.status.skips >= native.length - 2, `8 Hz: time dropped at every frame (${run.status.skips})`);
      else {
        const frames = [...counts.values()].reduce((a, b) => a + b, 0);
        const rate = native.length / frames * hz;
        assert.ok(Math.abs(rate - 120) < 1 && run.status.skips === 0,
                  `${hz} Hz: ${rate.toFixed(2)} steps a second, ${JSON.stringify(run.counts)}, ${run.status.skips} drops`);
      }
      assert.deepEqual(record.errors, []);
    }, { beforeLoad: both(drivenClock, keepLines) });
  }
  // A stall of two seconds in live play: one step for it, the time dropped, then a
  // second of frames runs a second of steps from there.
  await withPage(base, async (page) => {
    const r = await page.evaluate(() => {
      const count = (ms) => { const b = Quill.stepsRun; window.testClock.frames(1, ms); return Quill.stepsRun - b; };
      for (let i = 0; i < 30; ++i) count(1000 / 60);
      const skips = Quill.status().skips;
      const stall = count(2000);
      const dropped = Quill.status().skips - skips;
      let after = 0;
      for (let i = 0; i < 60; ++i) after += count(1000 / 60);
      return { stall, dropped, after };
    });
    assert.deepEqual([r.stall, r.dropped], [1, 1], `the stall: ${JSON.stringify(r)}`);
    assert.ok(Math.abs(r.after - 120) <= 1, `a second after it: ${r.after} steps`);
  }, { beforeLoad: drivenClock });
});
