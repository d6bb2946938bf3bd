// editor-test.js — the level editor's page (editor.html) in headless Chromium, driven as a
// maker drives it (editor-driver.js): painting with the mouse and a finger, dragging the
// item by its handle and the stranger and the cat with the Move tool, undo and redo by keys
// and buttons, the live verdict after each change (and a change that ends a search under
// way), the file downloaded and checked and solved by the native tools, files and links
// the game cannot read refused with the work kept, the work kept over a reload and a
// storage that refuses it said, the room play-tested in the game's page in a frame and
// left again, the tools for areas (each one undo step), the tile kept after placing
// someone, the stranger, the item and the cat where the native game lets them rest, "No
// route found" and "Search longer", the route's slider, two tabs, a phone at 360 x 640 and
// 390 x 844 (pinch, pan, a finger that scrolls or paints), and the editor opened with no
// network after one visit. Prints (never asserts) how long each shipped room's verdict
// takes, from its opening and from an edit.
//
// Run by ctest (tests/web, web.editor) with the built page and the native tools:
//   QUILL_PAGE=BUILD/page QUILL_CHECK=build/quillibrant-check QUILL_SOLVE=build/quillibrant-solve \
//     QUILL_SIM=build/quillibrant-sim node tools/web/editor-test.js
// With QUILL_EDITOR_PICTURES=DIR it also saves the editor's pictures there (docs/editor).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, openPage } = require('./page.js');
const { watchVerdict, state, settled, afterChange, cellPoint, drag, pickTile, pickTool, keys, goLevel, codeAt } =
  require('./editor-driver.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_CHECK, QUILL_SOLVE, QUILL_SIM, QUILL_EDITOR_PICTURES } = process.env;
const SHIPPED = fs.readFileSync(path.join(ROOT, 'assets', 'level1.txt'), 'utf8');
const FINISHED = /^Can be finished in (\d+) frames \(\d+\.\d\d s\)$/;

let browser, host, scratch;

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_CHECK, QUILL_SOLVE, QUILL_SIM }))
    assert.ok(v && fs.existsSync(v), `${k} must name the built ${k.slice(6).toLowerCase()}`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-editor-test-'));
  host = await serve({ '/': QUILL_PAGE });
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The editor in a fresh browser profile (no storage, no service worker from other tests),
// at 1280 x 800 unless told; `body(page, record, context)` runs once its first verdict
// shows.
async function withEditor(address, body, { viewport = { width: 1280, height: 800 }, beforeLoad = null, fine = null } = {}) {
  const context = await browser.createBrowserContext();
  try {
    const { page, record } = await openPage(context, `${host.base}editor.html${address}`, {
      waitForGame: false,
      beforeLoad: async (p) => {
        await p.setViewport(viewport);
        await watchVerdict(p);
        if (beforeLoad) await beforeLoad(p);
      },
    });
    await settled(page);
    await body(page, record, context);
    assert.deepEqual(record.errors.filter((e) => !(fine && fine.test(e))), [], 'no error in the console');
  } finally {
    await context.close();
  }
}

async function picture(page, name) {
  if (!QUILL_EDITOR_PICTURES) return;
  fs.mkdirSync(QUILL_EDITOR_PICTURES, { recursive: true });
  await page.screenshot({ path: path.join(QUILL_EDITOR_PICTURES, `${name}.png`) });
}

test('a wall painted across the only way stops the room within 2 s; undo and redo, by keys and buttons', async () => {
  await withEditor('', async (page) => {
    const start = await state(page);
    assert.equal(start.text, SHIPPED, 'a first visit opens the shipped levels, as the game holds them');
    assert.match(start.verdict, FINISHED);
    assert.equal(start.undos, 0);
    await picture(page, 'editor-1280x800');

    // Level 1: the goal marker comes to rest at the room's right; a wall from the top
    // to the floor in column 12 keeps Vodiv from it. One quick drag, every cell on the way.
    await pickTile(page, 2);
    const walled = await afterChange(page, () => drag(page, [12, 0], [12, 10]));
    const wall = await state(page);
    for (let row = 0; row <= 10; ++row) assert.equal(codeAt(wall, [12, row]), 2, `row ${row} painted`);
    assert.equal(wall.undos, 1, 'one stroke, one undo step');
    assert.doesNotMatch(walled.verdict, /^Can be finished/);
    assert.match(walled.verdict, /^(Cannot be finished: |No route found: searched \d+ states$)/);
    assert.ok(walled.ms < 2000, `the verdict showed ${walled.ms.toFixed(0)} ms after the stroke began`);
    console.log(`a wall across level 1: "${walled.verdict}" ${walled.ms.toFixed(0)} ms after the stroke`);

    const undone = await afterChange(page, () => page.keyboard.down('Control').then(() => page.keyboard.press('z'))
      .then(() => page.keyboard.up('Control')));
    assert.equal(undone.verdict, start.verdict, 'Ctrl+Z: the same frame count again');
    assert.equal((await state(page)).text, SHIPPED);

    await keys(page, 'Control', 'Shift', 'Z');
    assert.equal((await state(page)).text, wall.text, 'Ctrl+Shift+Z redoes');
    assert.equal(await settled(page), walled.verdict);
    await page.click('#undo');
    assert.equal((await state(page)).text, SHIPPED, 'the Undo button');
    await keys(page, 'Control', 'y');
    assert.equal((await state(page)).text, wall.text, 'Ctrl+Y redoes');
    await page.click('#undo');
    await page.click('#redo');
    assert.equal((await state(page)).text, wall.text, 'the Redo button');
    // A new change after an undo: nothing left to redo.
    await page.click('#undo');
    await pickTile(page, 4);
    await drag(page, [19, 0], [19, 0]);
    const s = await state(page);
    assert.equal(s.redos, 0);
    assert.equal(codeAt(s, [19, 0]), 4);
    assert.equal(await page.$eval('#redo', (b) => b.disabled), true);

    // The keyboard alone: on the room, the arrows move a cursor and Space paints.
    await page.focus('#over');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowDown', ' ']) await page.keyboard.press(key);
    assert.equal(codeAt(await state(page), [2, 1]), 4);
    assert.equal((await state(page)).undos, 2);
  });
});

test('the item dragged out of Vodiv\'s reach: the verdict says so, and the goal marker\'s resting place is shown', async () => {
  await withEditor('', async (page) => {
    const before = await state(page);
    const item = [before.header[5], before.header[6]];
    // Into the window of the house at the room's left, walled in on every side: dragged
    // by its handle (the dot at its placed cell's corner), the brush still in hand.
    const handle = await page.evaluate(() => Editor.handlePoint('item'));
    const to = await cellPoint(page, [1, 10]);
    const moved = await afterChange(page, async () => {
      await page.mouse.move(...handle);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 3 });
      await page.mouse.up();
    });
    const s = await state(page);
    assert.deepEqual([s.header[5], s.header[6]], [1, 10]);
    assert.equal(s.text.split('\n').slice(1).join('\n'), SHIPPED.split('\n').slice(1).join('\n'), 'only the header changed');
    assert.match(moved.verdict, /^Cannot be finished: no place Vodiv can reach brings him within reach of the action item/);
    assert.equal(codeAt(s, item), codeAt(before, item), 'a drag moves, it does not paint');
    const goal = await page.evaluate(() => Editor.goal);
    assert.ok(goal.rest[1] > goal.from[1], 'the goal marker falls to rest');
  });
});

test('a checker\'s problem in the room takes the verdict\'s place, on its cell and in the list, until it is put right', async () => {
  await withEditor('', async (page) => {
    const start = await state(page);
    // The stranger dragged into the floor.
    const stranger = [start.header[3], start.header[4]];
    await pickTool(page, 'move');
    const inFloor = await afterChange(page, () => drag(page, stranger, [stranger[0], 11]));
    assert.match(inFloor.verdict, new RegExp(`^level 1: the stranger at \\(${stranger[0]}, 11\\) stands inside a solid tile \\(code 0 at line 13, column \\d+\\)$`));
    assert.equal(inFloor.outcome, 'problem');
    assert.match(await page.$eval('#progress', (e) => e.textContent), /not asked until this is put right/);
    assert.deepEqual(await page.evaluate(() => Editor.problems.map((p) => Editor.problemBox(p))), [[stranger[0], 11, 1, 1]]);
    assert.match(await page.$eval('#problems li', (e) => e.textContent), /^1 line 1, column \d+: level 1: the stranger at .* stands inside a solid tile/);
    // Put right, and an item of a type that does nothing.
    await page.click('#undo');
    assert.equal(await settled(page), start.verdict);
    const idle = await afterChange(page, () => page.select('#item-type', '3'));
    assert.equal(idle.verdict, 'level 1: item type 3 does nothing when used (types 0..2 act): the goal marker is never revealed and the level cannot be finished');
    assert.match(await page.$eval('#item-does', (e) => e.textContent), /^An item of type 3 does nothing/);
    await page.click('#undo');
    assert.equal(await settled(page), start.verdict);
  });
});

test('a change while a search runs ends it; the search shows its progress and the page keeps answering', async () => {
  await withEditor('', async (page) => {
    const start = await state(page);
    await page.evaluate(() => {
      // Count the searches ended, and the longest the page went without running a timer.
      window.ended = 0;
      const terminate = Worker.prototype.terminate;
      Worker.prototype.terminate = function end() { window.ended += 1; return terminate.call(this); };
      window.longestGap = 0;
      let last = performance.now();
      setInterval(() => { const now = performance.now(); window.longestGap = Math.max(window.longestGap, now - last); last = now; }, 10);
    });
    // A wall three tiles high in the middle of level 1: a long search.
    await pickTile(page, 2);
    await drag(page, [10, 8], [10, 10]);
    await page.waitForFunction(() => /states searched so far/.test(document.getElementById('progress').textContent),
                               { timeout: 20000, polling: 10 });
    assert.equal((await state(page)).outcome, 'searching');
    assert.equal((await state(page)).verdict, 'Searching…');
    await page.click('#undo');
    const s = await state(page);
    assert.equal(s.text, start.text);
    assert.equal(await page.evaluate(() => window.ended), 1, 'the search was ended');
    assert.equal(await settled(page), start.verdict);
    await sleep(3000);  // longer than the ended search would have taken
    const log = await page.evaluate(() => window.verdictLog.map((v) => v.text));
    // (A room's first ways through show while its search looks on for a shorter one.)
    const onTheWay = /^Can be finished in \d+ frames \(\d+\.\d\d s\); looking for a shorter route…$/;
    assert.ok(log.every((v) => v === start.verdict || v === 'Searching…' || onTheWay.test(v)),
              `only the verdict asked for shows: ${log}`);
    console.log(`while the solver searched, the page's timers waited at most ${(await page.evaluate(() => window.longestGap)).toFixed(0)} ms`);
  });
});

test('the download is the file the game reads: the native checker accepts it, the native solver agrees, and it reopens', async () => {
  await withEditor('', async (page) => {
    // Level 2, changed: a decoration in its sky and the cat moved.
    await goLevel(page, 2);
    await settled(page);
    const s0 = await state(page);
    const sky = [...Array(20).keys()].reverse().map((c) => [c, 0]).find((at) => codeAt(s0, at) === 1);
    await pickTile(page, 5);
    await drag(page, sky, sky);
    await pickTool(page, 'move');
    await drag(page, [s0.header[7], s0.header[8]], [s0.header[7] - 2, s0.header[8]]);
    const verdict = await settled(page);
    assert.match(verdict, FINISHED);
    const edited = await state(page);
    assert.equal(edited.level, 2);

    const folder = path.join(scratch, 'downloads');
    fs.mkdirSync(folder, { recursive: true });
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder,
                                                    browserContextId: page.browserContext().id });
    await page.click('#download');
    const file = path.join(folder, 'level1.txt');
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await sleep(50);
    const text = fs.readFileSync(file, 'utf8');
    assert.equal(text, edited.text);
    assert.equal(text.split('\n').length, 5 * 13 + 1, '13 lines a level, five levels');
    const check = spawnSync(QUILL_CHECK, [file, '--sprites', 'assets/sprites.png'], { cwd: ROOT });
    assert.equal(check.status, 0, check.stdout.toString() + check.stderr.toString());
    const native = execFileSync(QUILL_SOLVE, [file, '2']).toString().split('\n')[0];
    assert.equal(native, `# level 2: ${verdict}`, 'the native solver gives the same verdict and frames');

    // The download opens again in the editor, as it is, with nothing to say against it.
    await page.click('#shipped');
    await settled(page);
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label.button')]);
    await chooser.accept([file]);
    await page.waitForFunction((t) => Editor.text === t, {}, text);
    assert.match((await state(page)).message, /^Opened level1\.txt\. /);
    assert.equal(await page.$$eval('#problems li:not(.none)', (l) => l.length), 0);
  });
});

test('a reload keeps the work and its history; a storage that is full or forbidden is said, and nothing is lost', async () => {
  await withEditor('', async (page) => {
    await pickTile(page, 2);
    await drag(page, [3, 2], [5, 2]);
    await goLevel(page, 3);
    await settled(page);
    const before = await state(page);
    assert.equal(before.undos, 1);
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    const after = await state(page);
    assert.equal(after.text, before.text);
    assert.equal(after.level, 3);
    assert.equal(after.undos, 1, 'the history is kept too');
    assert.equal(await page.$eval('#saved', (e) => e.textContent), 'Kept in this browser');
    await page.click('#undo');
    assert.equal((await state(page)).text, SHIPPED);

    // A history that is not of the file kept with it (another tab's): undo says so, and
    // changes nothing.
    await page.evaluate((text) => localStorage.setItem('quillibrant.editor', JSON.stringify({
      version: 1, text, level: 1, undos: [{ level: 1, lines: [[3, 'not this line', 'nor this one']] }], redos: [] })), SHIPPED);
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    await page.click('#undo');
    const s = await state(page);
    assert.equal(s.text, SHIPPED);
    assert.equal(s.undos, 0);
    assert.match(s.message, /undo history kept here is not of this file/);
  });

  const refusals = {
    forbidden: () => { Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('no', 'SecurityError'); } }); },
    full: () => {
      Storage.prototype.setItem = function full() { throw new DOMException('full', 'QuotaExceededError'); };
    },
  };
  for (const [name, refuse] of Object.entries(refusals)) {
    await withEditor('', async (page) => {
      assert.match(await settled(page), FINISHED, `${name}: the editor opens all the same`);
      await pickTile(page, 2);
      await drag(page, [3, 2], [5, 2]);
      const s = await state(page);
      assert.equal(codeAt(s, [4, 2]), 2, `${name}: the change is made`);
      assert.match(s.message, /cannot be kept in this browser: its storage is full or not allowed/, name);
      assert.equal(await page.$eval('#saved', (e) => e.textContent), 'Not kept in this browser');
      await page.click('#undo');
      assert.equal((await state(page)).text, SHIPPED, `${name}: undo works`);
    }, { beforeLoad: (p) => p.evaluateOnNewDocument(refuse) });
  }
});

test('files: any file the game reads opens with its problems on their cells; one it cannot read is refused and the work stays', async () => {
  const broken = SHIPPED.split('\n').slice(0, 26);  // two levels
  broken[13 + 3] = broken[13 + 3].replace(/^(\S+ \S+ \S+ )\S+/, '$1x7');  // level 2, row 2, column 3
  const cases = [
    { name: 'picture.png', bytes: fs.readFileSync(path.join(ROOT, 'assets', 'sprites.png')), refused: /it is not a text file/ },
    { name: 'words.txt', bytes: Buffer.from('Level one: a wall, then the cat.\n'), refused: /it holds no number the game reads/ },
    { name: 'empty.txt', bytes: Buffer.alloc(0), refused: /it holds no number the game reads/ },
    { name: 'utf16.txt', bytes: Buffer.from(SHIPPED.slice(0, 200), 'utf16le'), refused: /it is not a text file/ },
    { name: 'two-levels.txt', bytes: Buffer.from(broken.join('\n')), problems: true },
  ];
  await withEditor('', async (page) => {
    await pickTile(page, 2);
    await drag(page, [3, 2], [5, 2]);
    const work = (await state(page)).text;
    for (const [i, c] of cases.entries()) {
      const file = path.join(scratch, c.name);
      fs.writeFileSync(file, c.bytes);
      if (i % 2 === 0) {
        const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label.button')]);
        await chooser.accept([file]);
      } else {
        // Dropped on the page.
        await page.evaluate((name, bytes) => {
          const data = new DataTransfer();
          data.items.add(new File([new Uint8Array(bytes)], name));
          document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
        }, c.name, [...c.bytes]);
      }
      await page.waitForFunction((name) => document.getElementById('message').textContent.includes(name), {}, c.name);
      const s = await state(page);
      if (c.refused) {
        assert.match(s.message, new RegExp(`^${c.name.replace('.', '\\.')} cannot be opened: `), c.name);
        assert.match(s.message, c.refused, c.name);
        assert.match(s.message, /What you had stays open\.$/, c.name);
        assert.equal(s.text, work, `${c.name}: the work is as it was`);
        continue;
      }
      // Opened as the game loads it: five levels (the third to fifth as the game reads a
      // file that ends after the second), its problems listed with the file's own lines.
      assert.notEqual(s.text, work);
      assert.equal(s.text.split('\n').length, 66);
      const native = spawnSync(QUILL_CHECK, [file, '--sprites', 'assets/sprites.png'], { cwd: ROOT }).stdout.toString()
        .trimEnd().split('\n').slice(0, -1)
        .map((l) => l.slice(file.length + 1));
      const listed = await page.$$eval('#problems li', (l) => l.map((li) => li.textContent));
      assert.equal(listed.length, native.length);
      native.forEach((line, n) => {
        const [, ln, col, message] = line.match(/^(\d+):(\d+): (.*)$/);
        assert.ok(listed[n].endsWith(`line ${ln}, column ${col}: ${message}`), `${listed[n]} / ${line}`);
      });
      assert.match(s.message, new RegExp(`^Opened two-levels\\.txt: ${native.length} problems in it`));
      // The bad number's problem is on its cell of level 2.
      await goLevel(page, 2);
      await settled(page);
      const box = await page.evaluate(() => Editor.problemsShown().filter((p) => p.level === 2).map((p) => Editor.problemBox(p)));
      assert.deepEqual(box, [[3, 2, 1, 1]]);
      assert.equal(await page.$eval('#levels [data-level="2"]', (b) => b.classList.contains('has-problems')), true);
      // A pointer over that cell shows the message.
      const at = await cellPoint(page, [3, 2]);
      await page.mouse.move(at.x, at.y);
      assert.match(await page.$eval('#tip', (t) => (t.hidden ? '' : t.textContent)), /'x7' is not a whole number/);
      await picture(page, 'editor-problems-1280x800');
      // Undo brings back the work from before the file.
      await page.click('#undo');
      assert.equal((await state(page)).text, work);
    }
  });
});

test('level links: one opens at its level (and a reload keeps the work, not the link); a broken one says what is wrong', async () => {
  // The shipped levels with level 3's cat a tile further left.
  const lines = SHIPPED.split('\n');
  const header = lines[26].split(' ');
  header[7] = String(Number(header[7]) - 1);
  lines[26] = header.join(' ');
  const file = path.join(scratch, 'linked.txt');
  fs.writeFileSync(file, lines.join('\n'));
  const link = execFileSync(QUILL_CHECK, ['--link', file]).toString().trim();
  const native = execFileSync(QUILL_CHECK, ['--from-link', link]).toString();
  await withEditor(`#levels=${link}&level=3`, async (page) => {
    const s = await state(page);
    assert.equal(s.text, native);
    assert.notEqual(s.text, SHIPPED);
    assert.equal(s.level, 3);
    assert.equal(await page.evaluate(() => location.hash), '', 'the address no longer holds the link');
    assert.equal(await page.$eval('#levels [data-level="3"]', (b) => b.getAttribute('aria-pressed')), 'true');
    await pickTile(page, 2);
    await drag(page, [3, 2], [3, 2]);
    const edited = (await state(page)).text;
    await page.reload({ waitUntil: 'load' });
    await settled(page);
    assert.equal((await state(page)).text, edited);

    // The links it copies: the game page on these levels, and the editor at this level.
    const editedFile = path.join(scratch, 'edited.txt');
    fs.writeFileSync(editedFile, edited);
    const editedLink = execFileSync(QUILL_CHECK, ['--link', editedFile]).toString().trim();
    await page.browserContext().overridePermissions(host.base, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await page.click('#copy-link');
    await page.waitForFunction(() => /^Copied a link/.test(document.getElementById('message').textContent));
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${host.base}index.html#levels=${editedLink}`);
    assert.equal(await page.$eval('#link-out', (i) => i.value), `${host.base}index.html#levels=${editedLink}`);
    await page.click('#copy-editor-link');
    await page.waitForFunction(() => /in the editor, at level 3/.test(document.getElementById('message').textContent));
    const editorLink = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(editorLink, `${host.base}editor.html#levels=${editedLink}&level=3`);
  });
  const broken = {
    [link.slice(0, 100)]: 'the link is cut short',
    [`2${link.slice(1)}`]: 'the link was made by a later version of the game (link format 2)',
    [`${link.slice(0, 50)}${link[50] === 'A' ? 'B' : 'A'}${link.slice(51)}`]: 'the link has been changed or broken',
    'not a link': null,
  };
  for (const [text, says] of Object.entries(broken)) {
    await withEditor(`#levels=${encodeURIComponent(text)}&level=2`, async (page) => {
      const s = await state(page);
      assert.match(s.message, /^The level link cannot be opened: /, text);
      if (says) assert.ok(s.message.includes(says), `${s.message} / ${says}`);
      assert.equal(s.text, SHIPPED, 'the shipped levels open instead');
      assert.match(s.verdict, FINISHED);
    });
  }
});

test('play: P opens the room in the game page in a frame; the game page\'s leave message, or the button, comes back to the editor as it was', async () => {
  await withEditor('', async (page) => {
    await goLevel(page, 4);
    await settled(page);
    await pickTile(page, 4);
    await page.click('#place-cat');
    await page.focus('#over');
    const before = await state(page);
    const tool = await page.evaluate(() => JSON.stringify(Editor.tool));
    const link = await page.evaluate(() => Editor.link());
    await page.keyboard.press('p');
    await page.waitForFunction(() => !document.getElementById('play').hidden);
    const src = await page.$eval('#play-frame', (f) => f.src);
    assert.equal(src, `${host.base}index.html#levels=${link}&start=4&play=room`);
    const file = path.join(scratch, 'played.txt');
    fs.writeFileSync(file, before.text);
    const nativeLink = execFileSync(QUILL_CHECK, ['--link', file]).toString().trim();
    assert.equal(link, nativeLink, 'the link of the whole file, as the native tool makes it');
    const frame = await (await page.$('#play-frame')).contentFrame();
    // The game in the frame, playing the room.
    const gameRuns = () => frame.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0,
                                                 { polling: 50, timeout: 60000 });
    await gameRuns();
    // A play-test: in the room at once, the title and intro skipped.
    const first = await frame.evaluate(() => Quill.status());
    assert.deepEqual([first.screen, first.level], ['play', 4], JSON.stringify(first));
    assert.ok(first.steps < 240, `in the room within 2 s of the game's start (${first.steps} steps)`);
    // A leave message from anywhere but the game's frame is not the game's.
    await page.evaluate(() => window.postMessage({ quillibrant: 'leave' }, '*'));
    await sleep(200);
    assert.equal(await page.$eval('#play', (p) => p.hidden), false);
    await frame.evaluate(() => parent.postMessage({ quillibrant: 'leave' }, '*'));
    await page.waitForFunction(() => document.getElementById('play').hidden);
    const back = await state(page);
    assert.deepEqual(back, before, 'the editor as it was');
    assert.equal(await page.evaluate(() => JSON.stringify(Editor.tool)), tool);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'over', 'the keyboard back on the room');
    assert.equal(await page.$eval('#play-frame', (f) => f.src), 'about:blank', 'the game is gone');

    // The button, and the editor's own Esc.
    await page.click('#play-it');
    await page.waitForFunction(() => !document.getElementById('play').hidden);
    await gameRuns();
    await page.click('#play-back');
    await page.waitForFunction(() => document.getElementById('play').hidden);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'play-it');
    await page.click('#play-it');
    await page.waitForFunction(() => !document.getElementById('play').hidden);
    await gameRuns();
    await page.focus('#play-back');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('play').hidden);
    assert.deepEqual(await state(page), before);
  }, { fine: /^request failed: .* \(net::ERR_ABORTED\)$/ });  // what the game still loaded as it was left
});

test('tools for areas, each one undo step: clear, rectangle, outline, fill, pick, select, copy, paste, move, cut, delete, a room copied to another level; the palette\'s keys', async () => {
  await withEditor('', async (page) => {
    const start = await state(page);
    const codes = await page.evaluate(() => Editor.kinds.codes.map((c) => c.code));
    const every = (s, test) => s.codes.every((row, r) => row.every((code, c) => test(code, c, r)));
    let undos = 0;
    const step = async (what) => {
      const s = await state(page);
      assert.equal(s.undos, ++undos, `${what}: one undo step`);
      return s;
    };
    await page.click('#clear-room');
    let s = await step('Clear room');
    assert.ok(every(s, (code) => code === 1), 'every tile background');
    assert.deepEqual(s.header, start.header, 'the room\'s look and its people stay');
    // The number keys pick the palette's entries in the order it shows them.
    for (const [key, n] of [['1', 0], ['3', 2], ['4', 3], ['7', 6]]) {
      await page.keyboard.press(key);
      assert.equal(await page.evaluate(() => Editor.code), codes[n], `key ${key}: the palette's entry ${n + 1}`);
    }
    await page.keyboard.press('1');
    await page.keyboard.press('r');
    await drag(page, [0, 10], [19, 11]);
    s = await step('a rectangle');
    assert.ok(every(s, (code, c, r) => code === (r >= 10 ? 0 : 1)), 'the floor, two rows');
    await page.keyboard.press('2');  // the palette's second: the wall
    await pickTool(page, 'outline');
    await drag(page, [6, 5], [3, 2]);
    s = await step('an outline');
    const inBox = (c, r) => c >= 3 && c <= 6 && r >= 2 && r <= 5;
    const edge = (c, r) => inBox(c, r) && (c === 3 || c === 6 || r === 2 || r === 5);
    assert.ok(every(s, (code, c, r) => code === (edge(c, r) ? 2 : r >= 10 ? 0 : 1)), 'its border only');
    await page.keyboard.press('5');
    await page.keyboard.press('f');
    await drag(page, [4, 3], [4, 3]);
    s = await step('a fill');
    assert.ok(every(s, (code, c, r) => code === (edge(c, r) ? 2 : inBox(c, r) ? codes[4] : r >= 10 ? 0 : 1)),
              'the inside of the outline, nothing past its walls');
    // The tile under the pointer: right-click, Alt+click.
    const floor = await cellPoint(page, [0, 11]);
    await page.mouse.click(floor.x, floor.y, { button: 'right' });
    assert.equal(await page.evaluate(() => Editor.code), 0, 'right-click picks the floor');
    await page.keyboard.down('Alt');
    await drag(page, [3, 2], [3, 2]);
    await page.keyboard.up('Alt');
    assert.equal(await page.evaluate(() => Editor.code), 2, 'Alt+click picks the wall');
    assert.equal((await state(page)).undos, undos, 'picking changes nothing');

    // A block: selected, copied, pasted, moved with the arrows, dropped with Esc.
    const box = (await state(page)).codes.slice(2, 6).map((row) => row.slice(3, 7));
    await page.keyboard.press('s');
    await drag(page, [3, 2], [6, 5]);
    await page.focus('#over');
    await keys(page, 'Control', 'c');
    await keys(page, 'Control', 'v');
    for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    s = await step('a block pasted and moved');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => Editor.floating), null, 'Esc drops it');
    s = await state(page);
    assert.equal(s.undos, undos, 'dropping adds no step');
    assert.deepEqual(s.codes.slice(3, 7).map((row) => row.slice(8, 12)), box, 'the block where it was moved');
    assert.deepEqual(s.codes.slice(2, 6).map((row) => row.slice(3, 7)), box, 'the copy left where it was');
    assert.deepEqual(await page.evaluate(() => Editor.selection), { x: 8, y: 3, w: 4, h: 4 }, 'what it covers is selected');
    // Cut: the selection to background, and the block to paste again.
    await keys(page, 'Control', 'x');
    s = await step('a cut');
    assert.ok(s.codes.slice(3, 7).every((row) => row.slice(8, 12).every((code) => code === 1)));
    // A selection dragged: the block goes, background stays behind.
    await drag(page, [3, 2], [6, 5]);
    await drag(page, [4, 3], [14, 3]);
    await page.keyboard.press('Enter');
    s = await step('a block dragged');
    assert.deepEqual(s.codes.slice(2, 6).map((row) => row.slice(13, 17)), box);
    assert.ok(s.codes.slice(2, 6).every((row) => row.slice(3, 7).every((code) => code === 1)), 'background left behind');
    await page.keyboard.press('Delete');
    s = await step('Delete');
    assert.ok(every(s, (code, c, r) => code === (r >= 10 ? 0 : 1)), 'the block cleared');
    // Ctrl+A and Ctrl+V: the cut block pasted at the top-left of a whole-room selection.
    await page.focus('#over');
    await keys(page, 'Control', 'a');
    assert.deepEqual(await page.evaluate(() => Editor.selection), { x: 0, y: 0, w: 20, h: 12 });
    await keys(page, 'Control', 'v');
    await page.keyboard.press('Escape');
    s = await step('a paste');
    assert.deepEqual(s.codes.slice(0, 4).map((row) => row.slice(0, 4)), box);

    // The room copied to level 3: shown there; undo puts level 3 back.
    const made = s;
    await page.select('#copy-to', '3');
    s = await step('a room copied');
    assert.equal(s.level, 3);
    assert.deepEqual([s.header, s.codes], [made.header, made.codes]);
    assert.equal(await page.$eval('#copy-to', (e) => e.value), '', 'the list back to its prompt');
    await page.click('#undo');
    s = await state(page);
    assert.equal(s.text.split('\n').slice(26, 39).join('\n'), SHIPPED.split('\n').slice(26, 39).join('\n'), 'level 3 as it was');
    // Every step undone, one at a time, to the shipped levels.
    for (let n = undos - 1; n > 0; --n) await page.click('#undo');
    s = await state(page);
    assert.equal(s.text, SHIPPED);
    assert.equal(s.undos, 0);
    assert.equal(await settled(page), start.verdict);
  });
});

test('what tripped a maker: the tile kept after placing someone or Esc, a stroke on someone paints, and each is drawn where the game lets it rest', async () => {
  await withEditor('', async (page) => {
    const start = await state(page);
    await pickTile(page, 0);
    await page.click('#place-cat');
    await drag(page, [9, 10], [9, 10]);
    assert.deepEqual((await state(page)).header.slice(7, 9), [9, 10], 'the cat placed');
    assert.deepEqual(await page.evaluate(() => [Editor.tool, Editor.code]), ['paint', 0], 'back to painting the ground');
    await page.click('#place-stranger');
    await page.keyboard.press('Escape');
    assert.deepEqual(await page.evaluate(() => [Editor.tool, Editor.code]), ['paint', 0], 'Esc: the ground still');
    await drag(page, [19, 0], [19, 0]);
    assert.equal(codeAt(await state(page), [19, 0]), 0, 'painted with the ground');
    // A stroke that starts on the stranger paints, and leaves the stranger be.
    const stranger = [start.header[3], start.header[4]];
    await pickTile(page, 4);
    await drag(page, stranger, [stranger[0] + 2, stranger[1]]);
    const s = await state(page);
    assert.deepEqual(s.header.slice(3, 5), stranger, 'the stranger stays');
    for (let c = 0; c <= 2; ++c) assert.equal(codeAt(s, [stranger[0] + c, stranger[1]]), 4, `column ${stranger[0] + c} painted`);

    // Placed in the air, the cat is drawn where it lands; over nothing solid, it falls out.
    const column = 9;
    const floor = s.codes.findIndex((row, r) => r > 1 && (row[column] === 0 || row[column] === 2));
    await pickTool(page, 'move');
    await drag(page, [9, 10], [column, 1]);
    assert.deepEqual((await state(page)).header.slice(7, 9), [column, 1], 'the cat moved');
    const rest = await page.evaluate(() => Editor.rest.cat);
    assert.equal(rest.x, column * 32);
    assert.ok(Math.abs(rest.y - (floor - 1) * 32) < 3, `the cat rests on the tile below (row ${floor}): ${JSON.stringify(rest)}`);
    assert.equal(rest.out, false);
    // Where the native game has the stranger, the item and the cat after 5 s of play.
    const file = path.join(scratch, 'rest.txt');
    fs.writeFileSync(file, (await state(page)).text);
    fs.writeFileSync(`${file}.script`, 'frames 600\n');
    const last = JSON.parse(execFileSync(QUILL_SIM, ['--levels', file, '--trace', `${file}.script`]).toString().trimEnd().split('\n').pop());
    const rests = await page.evaluate(() => Editor.rest);
    for (const who of ['stranger', 'item', 'cat'])
      assert.deepEqual([rests[who].x, rests[who].y], [last[who].x, last[who].y], `the ${who} where the game has it`);
    // Nothing below: the stranger and the cat fall out of the room; the item stops at its
    // foot, as the game's props do.
    await page.click('#clear-room');
    const out = await page.evaluate(() => Editor.rest);
    assert.deepEqual([out.stranger.out, out.item.out, out.cat.out], [true, false, true], JSON.stringify(out));
    assert.ok(Math.abs(out.item.y - 11 * 32) < 1, `the item on the room's foot: ${out.item.y}`);
  });
});

// Level 1: Vodiv lands on a ledge one tile wide, and the action item waits across a gap of
// five tiles that only a jump at full speed would clear; the ledge gives him no run-up for
// it, and below it a pit he cannot climb out of. The reach analysis (which does not follow
// his speed) cannot prove it shut, and the search finds no way within its bound.
function ledgeAcrossAGap() {
  const rows = Array.from({ length: 12 }, () => Array(20).fill(1));
  rows[8][0] = 0;
  for (let c = 6; c < 20; ++c) rows[8][c] = 0;
  for (let r = 9; r < 12; ++r) rows[r][6] = 2;
  const room = ['4 0 0 14 7 17 7 12 7', ...rows.map((r) => r.join(' '))];
  const lines = SHIPPED.split('\n');
  lines.splice(0, 13, ...room);
  const file = path.join(scratch, 'ledge.txt');
  fs.writeFileSync(file, lines.join('\n'));
  return execFileSync(QUILL_CHECK, ['--link', file]).toString().trim();
}

test('"No route found" says it is no proof; "Search longer" searches ten times the bound with its progress, and stops when asked', async () => {
  await withEditor(`#levels=${ledgeAcrossAGap()}&level=1`, async (page) => {
    assert.equal((await state(page)).verdict, 'No route found: searched 300000 states');
    assert.match(await page.$eval('#not-proof', (e) => e.textContent), /^This is no proof that the room cannot be finished: the search stopped at its bound of 300,000 states/);
    assert.equal(await page.$eval('#search-longer', (e) => e.textContent), 'Search longer (up to 3,000,000 states)');
    await page.click('#search-longer');
    await page.waitForFunction(() => /of 3,000,000 states searched so far/.test(document.getElementById('progress').textContent),
                               { timeout: 30000, polling: 20 });
    assert.equal((await state(page)).verdict, 'Searching longer, up to 3,000,000 states…');
    assert.ok(await page.$eval('#search-progress', (e) => !e.hidden && e.value > 0));
    await page.click('#search-cancel');
    assert.equal((await state(page)).verdict, 'No route found: searched 300000 states', 'stopped: the verdict it had');
    assert.equal(await page.$eval('#search-longer', (e) => e.hidden), false, 'and "Search longer" offered again');
  });
});

test('a route found is stepped through: the slider moves Vodiv along it, frame by frame', async () => {
  await withEditor('', async (page) => {
    const route = await page.evaluate(() => Editor.result.route);
    assert.equal(route.cells.length, route.path.length);
    assert.equal(await page.$eval('#route', (e) => e.hidden), false);
    const at = async (n) => {
      await page.$eval('#route-frame', (e, v) => { e.value = String(v); e.dispatchEvent(new Event('input')); }, n);
      return page.evaluate(() => ({ frame: Editor.routeFrame, says: document.getElementById('route-at').textContent }));
    };
    const n = Math.floor(route.path.length / 2);
    assert.deepEqual(await at(n), { frame: n, says: `frame ${2 * n + 1} of ${route.path.length * 2}` });
    // Vodiv drawn over the room where the route has him: the marks' pixels there change.
    const drawn = () => page.evaluate(([x, y]) => {
      const c = document.getElementById('over');
      const k = c.width / 640;
      const d = c.getContext('2d').getImageData(Math.round((x + 8) * k), Math.round((y + 8) * k), Math.round(16 * k), Math.round(16 * k)).data;
      let sum = 0;
      for (let i = 3; i < d.length; i += 4) sum += d[i];
      return sum;
    }, route.path[n]);
    const withVodiv = await drawn();
    await at(0);
    assert.ok(withVodiv > (await drawn()) + 1000, 'Vodiv is drawn at the slider\'s frame');
  });
});

test('two tabs lose nothing: the second shows the work read-only and follows it, "Edit here instead" takes it over (and opens the link it was given), a closed tab hands it on', async () => {
  const context = await browser.createBrowserContext();
  const link = execFileSync(QUILL_CHECK, ['--link', path.join(ROOT, 'assets', 'level1.txt')]).toString().trim();
  try {
    const open = async (address = '') => {
      const { page, record } = await openPage(context, `${host.base}editor.html${address}`, {
        waitForGame: false, beforeLoad: async (p) => { await p.setViewport({ width: 1280, height: 800 }); await watchVerdict(p); } });
      await settled(page);
      return { page, record };
    };
    const a = await open();
    await pickTile(a.page, 2);
    await drag(a.page, [3, 2], [5, 2]);
    const b = await open(`#levels=${link}&level=2`);
    assert.equal(await b.page.evaluate(() => Editor.readOnly), true);
    assert.match(await b.page.$eval('#other-tab', (e) => (e.hidden ? '' : e.textContent)), /open in another tab, which edits this work.*Edit here instead/s);
    assert.equal((await state(b.page)).text, (await state(a.page)).text, 'the work as the first tab has it');
    assert.match((await state(b.page)).message, /The level link waits/);
    // Nothing the second does changes the work. (Each tab is brought to the front to be
    // used, as a maker does: a tab behind another draws no frames for the mouse.)
    await b.page.bringToFront();
    const seen = (await state(b.page)).text;
    await drag(b.page, [8, 2], [9, 2]);
    await b.page.keyboard.press('Delete');
    await keys(b.page, 'Control', 'z');
    assert.equal((await state(b.page)).text, seen);
    assert.equal(await b.page.$eval('#palette button', (e) => e.disabled), true);
    // The first tab's changes reach the second.
    await a.page.bringToFront();
    await drag(a.page, [3, 3], [5, 3]);
    const edited = (await state(a.page)).text;
    await b.page.waitForFunction((t) => Editor.text === t, { timeout: 5000 }, edited);
    // The second takes over: it edits (the link it was given opened over the work, one
    // more step), the first shows and follows it.
    await b.page.bringToFront();
    await b.page.click('#edit-here');
    await b.page.waitForFunction(() => !Editor.readOnly, { timeout: 5000 });
    await a.page.waitForFunction(() => Editor.readOnly, { timeout: 5000 });
    let t = await state(b.page);
    assert.deepEqual([t.text, t.level, t.undos], [SHIPPED, 2, 3], 'the link opened, over the first tab\'s history');
    await a.page.waitForFunction((x) => Editor.text === x, { timeout: 5000 }, SHIPPED);
    await b.page.click('#undo');
    await a.page.waitForFunction((x) => Editor.text === x, { timeout: 5000 }, edited);
    await b.page.click('#redo');
    await pickTile(b.page, 4);
    await drag(b.page, [3, 4], [5, 4]);
    const third = (await state(b.page)).text;
    await a.page.waitForFunction((x) => Editor.text === x, { timeout: 5000 }, third);
    // The second closed: the first edits again, with everything the second made.
    await b.page.close();
    await a.page.waitForFunction(() => !Editor.readOnly, { timeout: 5000 });
    t = await state(a.page);
    assert.equal(t.text, third);
    assert.equal(t.undos, 4);
    assert.match(t.message, /has closed: you can edit it here now/);
    assert.deepEqual([...a.record.errors, ...b.record.errors], []);
  } finally {
    await context.close();
  }
});

test('a phone, 360 x 640 and 390 x 844: the tools and the palette beside the room, never over it; a finger scrolls until a tile is picked, two fingers pinch to zoom and pan, one paints', async () => {
  for (const viewport of [{ width: 360, height: 640, deviceScaleFactor: 2 }, { width: 390, height: 844, deviceScaleFactor: 3 }]) {
    await withEditor('', async (page) => {
      const name = `${viewport.width} x ${viewport.height}`;
      const boxes = () => page.evaluate(() => Object.fromEntries(['stage', 'toolbar', 'strip', 'bar'].map((id) =>
        [id, document.getElementById(id).getBoundingClientRect().toJSON()])));
      const overlaps = (p, q) => p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
      const fits = async (when) => {
        const b = await boxes();
        for (const id of ['toolbar', 'strip']) {
          assert.ok(!overlaps(b[id], b.stage), `${name}, ${when}: the ${id} is not over the room`);
          assert.ok(b[id].top >= 0 && b[id].bottom <= viewport.height && b[id].height > 40, `${name}, ${when}: the ${id} on the screen: ${JSON.stringify(b[id])}`);
        }
        assert.ok(b.stage.top >= 0 && b.stage.bottom <= viewport.height && b.stage.right <= viewport.width, `${name}, ${when}: the room on the screen`);
        assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), 'nothing wider than the screen');
      };
      await fits('at the top');
      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      await fits('scrolled to the foot of the page');
      await page.evaluate(() => window.scrollTo(0, 0));
      // A finger's swipe over the room scrolls: it paints nothing.
      const text = (await state(page)).text;
      assert.equal(await page.evaluate(() => Editor.tool), 'scroll');
      const cdp = await page.createCDPSession();
      const touch = async (type, points) => cdp.send('Input.dispatchTouchEvent', {
        type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 2, radiusY: 2, force: 1 })) });
      const a = await cellPoint(page, [6, 2]), b = await cellPoint(page, [6, 9]);
      await touch('touchStart', [[a.x, a.y]]);
      for (let i = 1; i <= 5; ++i) await touch('touchMove', [[a.x, a.y + (b.y - a.y) * i / 5]]);
      await touch('touchEnd', []);
      assert.equal((await state(page)).text, text, `${name}: a swipe paints nothing`);
      // Two fingers spread apart: the room zoomed until a cell is 40 CSS pixels or more.
      const c = await cellPoint(page, [10, 6]);
      await touch('touchStart', [[c.x - 20, c.y], [c.x + 20, c.y]]);
      for (let i = 1; i <= 8; ++i) await touch('touchMove', [[c.x - 20 - 15 * i, c.y], [c.x + 20 + 15 * i, c.y]]);
      await touch('touchEnd', []);
      const cell = await page.evaluate(() => Editor.fitCss * Editor.view.zoom * Editor.kinds.tile);
      assert.ok(cell >= 40, `${name}: a cell of ${cell.toFixed(1)} CSS pixels`);
      // Two fingers moved together pan the room.
      const before = await page.evaluate(() => ({ ...Editor.view }));
      await touch('touchStart', [[c.x - 40, c.y], [c.x + 40, c.y]]);
      for (let i = 1; i <= 5; ++i) await touch('touchMove', [[c.x - 40 - 12 * i, c.y], [c.x + 40 - 12 * i, c.y]]);
      await touch('touchEnd', []);
      const panned = await page.evaluate(() => ({ ...Editor.view }));
      assert.ok(panned.x > before.x + 10 && Math.abs(panned.zoom - before.zoom) < 0.01, `${name}: panned ${JSON.stringify([before, panned])}`);
      await fits('zoomed in');
      // A tile picked: one finger paints, at the zoom shown. (Right after two fingers,
      // the browser waits a moment before it takes a touch for a tap, as a phone does.)
      await sleep(1000);
      await page.tap('#palette [data-code="0"]');
      await page.waitForFunction(() => Editor.tool === 'paint' && Editor.code === 0, { timeout: 5000 });
      const at = await page.evaluate(() => [Math.floor((Editor.view.x + 40) / 32), Math.floor((Editor.view.y + 40) / 32)]);
      const p = await cellPoint(page, at), q = await cellPoint(page, [at[0] + 2, at[1]]);
      await touch('touchStart', [[p.x, p.y]]);
      for (let i = 1; i <= 4; ++i) await touch('touchMove', [[p.x + (q.x - p.x) * i / 4, p.y]]);
      await touch('touchEnd', []);
      const s = await state(page);
      const seen = JSON.stringify({ at, p, q, view: await page.evaluate(() => Editor.view) });
      for (let col = at[0]; col <= at[0] + 2; ++col) assert.equal(codeAt(s, [col, at[1]]), 0, `${name}: column ${col} painted by the finger ${seen}`);
      assert.equal(s.undos, 1);
      // A second finger joining a stroke takes it back: it was a pinch.
      await touch('touchStart', [[q.x, q.y + 40]]);
      await touch('touchMove', [[q.x + 30, q.y + 40]]);
      await touch('touchStart', [[q.x + 30, q.y + 40], [q.x + 90, q.y + 40]]);
      await touch('touchMove', [[q.x + 20, q.y + 40], [q.x + 100, q.y + 40]]);
      await touch('touchEnd', []);
      assert.equal((await state(page)).text, s.text, `${name}: the pinch painted nothing`);
      assert.doesNotMatch(await settled(page), /^Searching/);
      // Zoomed out again, by the button.
      while (!(await page.$eval('#zoom-out', (b) => b.disabled))) await page.tap('#zoom-out');
      assert.equal(await page.evaluate(() => Editor.view.zoom), 1);
      if (viewport.width === 390) {
        await page.evaluate(() => { window.scrollTo(0, 0); document.getElementById('toolbar').scrollLeft = 0; });
        await picture(page, 'editor-390x844');
      }
    }, { viewport: { ...viewport, hasTouch: true, isMobile: true } });
  }
});

test('the verdict\'s time for each shipped room, from its opening and from an edit (figures, printed)', async () => {
  const figures = [];
  await withEditor('', async (page) => {
    for (let level = 1; level <= 5; ++level) {
      let opened;
      if (level === 1) {
        // From the navigation: the page, its WebAssembly, the worker's and the search.
        const shown = await page.evaluate(() => window.verdictLog.find((v) => v.outcome !== 'searching'));
        const first = await page.evaluate(() => window.verdictLog.find((v) => /looking for a shorter route/.test(v.text)));
        opened = { verdict: shown.text, ms: shown.at, firstMs: first ? first.at : null };
      } else {
        opened = await afterChange(page, () => goLevel(page, level));
      }
      assert.match(opened.verdict, FINISHED);
      // An edit that changes nothing the game does: a background tile of the sky made a
      // decoration (a new text, so a new search).
      const s = await state(page);
      const sky = [...Array(20).keys()].reverse().map((c) => [c, 0]).find((at) => codeAt(s, at) === 1);
      await pickTile(page, 4);
      const edited = await afterChange(page, () => drag(page, sky, sky));
      assert.equal(edited.verdict, opened.verdict, `level ${level}: a decoration changes nothing`);
      figures.push({ level, opened: opened.ms, edited: edited.ms, verdict: opened.verdict });
      const ms = (c) => `${c.firstMs === null ? '-' : c.firstMs.toFixed(0)} ms (the first way through), ${c.ms.toFixed(0)} ms`;
      console.log(`level ${level}: ${opened.verdict}; shown ${ms(opened)} after ${level === 1 ? 'the page was asked for' : 'the level was picked'}, ${ms(edited)} after an edit`);
    }
  });
  assert.equal(figures.length, 5);
});

test('after one visit the editor opens, with its verdict, with the server stopped', async () => {
  const own = await serve({ '/': QUILL_PAGE });
  const context = await browser.createBrowserContext();
  try {
    const { page, record } = await openPage(context, `${own.base}editor.html`, {
      waitForGame: false, beforeLoad: (p) => watchVerdict(p) });
    await settled(page);
    await pickTile(page, 2);
    await drag(page, [3, 2], [5, 2]);
    const work = (await state(page)).text;
    await page.waitForFunction(() => Editor.offline === true, { timeout: 30000 });
    const sent = own.log.filter((l) => l.status === 200).map((l) => l.path);
    assert.deepEqual(sent.filter((p, i) => sent.indexOf(p) !== i), [], 'no file sent twice');
    await own.stop();
    await page.reload({ waitUntil: 'load' });
    assert.match(await settled(page), FINISHED);
    assert.equal((await state(page)).text, work);
    assert.deepEqual(record.errors.filter((e) => !/favicon/.test(e)), []);
  } finally {
    await context.close();
    await own.stop();
  }
});
