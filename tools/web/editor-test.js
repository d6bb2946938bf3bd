// editor-test.js — the level editor's page (editor.html) in headless Chromium, driven as a
// maker drives it: painting with the mouse and a finger, dragging the item, undo and redo
// by keys and buttons, the live verdict after each change (and a change that ends a
// search under way), the file downloaded and checked and solved by the native tools,
// files and links the game cannot read refused with the work kept, the work kept over a
// reload and a storage that refuses it said, the room played in the game's page in a
// frame and left again, and the editor opened with no network after one visit. Prints
// (never asserts) how long each shipped room's verdict takes, from its opening and from
// an edit.
//
// Run by ctest (tests/web, web.editor) with the built page and the native tools:
//   QUILL_PAGE=BUILD/page QUILL_CHECK=build/quillibrant-check QUILL_SOLVE=build/quillibrant-solve \
//     node tools/web/editor-test.js
// With QUILL_EDITOR_PICTURES=DIR it also saves the editor's pictures there (docs/editor).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, openPage } = require('./page.js');

const ROOT = path.resolve(__dirname, '../..');
const { QUILL_PAGE, QUILL_CHECK, QUILL_SOLVE, QUILL_EDITOR_PICTURES } = process.env;
const SHIPPED = fs.readFileSync(path.join(ROOT, 'assets', 'level1.txt'), 'utf8');
const FINISHED = /^Can be finished in (\d+) frames \(\d+\.\d\d s\)$/;

let browser, host, scratch;

before(async () => {
  for (const [k, v] of Object.entries({ QUILL_PAGE, QUILL_CHECK, QUILL_SOLVE }))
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

// Every change of the verdict, with when it showed (performance.now(), from the page's
// navigation), kept in the page.
const watchVerdict = (page) => page.evaluateOnNewDocument(() => {
  window.verdictLog = [];
  // When each press of a key, a button or a finger came.
  window.inputs = [];
  for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, (e) => window.inputs.push(e.timeStamp), true);
  document.addEventListener('DOMContentLoaded', () => {
    const v = document.getElementById('verdict');
    if (!v) return;  // a frame of the page: the game's
    new MutationObserver(() => {
      window.verdictLog.push({ at: performance.now(), text: v.textContent, outcome: v.dataset.outcome });
    }).observe(v, { attributes: true, childList: true, characterData: true, subtree: true });
  });
});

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

const state = (page) => page.evaluate(() => ({
  text: Editor.text, level: Editor.level, undos: Editor.undos.length, redos: Editor.redos.length,
  verdict: document.getElementById('verdict').textContent, outcome: document.getElementById('verdict').dataset.outcome,
  message: document.getElementById('message').hidden ? '' : document.getElementById('message').textContent,
  header: Editor.room.header, codes: Editor.room.codes,
}));

// The verdict once no search is under way.
async function settled(page, timeout = 30000) {
  await page.waitForFunction(() => typeof Editor !== 'undefined' && Editor.room &&
    !['searching', undefined].includes(document.getElementById('verdict').dataset.outcome), { timeout, polling: 20 });
  return (await state(page)).verdict;
}

// Does `action`, and resolves to the verdict that shows after it and how long after the
// action's first press (a key, a mouse button, a finger) the page had it showed.
async function afterChange(page, action, timeout = 30000) {
  const mark = await page.evaluate(() => { window.verdictLog.length = 0; return window.inputs.length; });
  await action();
  await page.waitForFunction(() => window.verdictLog.some((v) => v.outcome !== 'searching'), { timeout, polling: 10 });
  const shown = await page.evaluate(() => window.verdictLog.find((v) => v.outcome !== 'searching'));
  // The first way through, where one was shown while the search looked on.
  const first = await page.evaluate(() => window.verdictLog.find((v) => /looking for a shorter route/.test(v.text)));
  const pressed = await page.evaluate((n) => window.inputs[n], mark);
  return { verdict: shown.text, outcome: shown.outcome, ms: shown.at - pressed, firstMs: first ? first.at - pressed : null };
}

// The middle of a cell of the room, in the page's pixels.
async function cellPoint(page, [column, row]) {
  const box = await (await page.$('#over')).boundingBox();
  return { x: box.x + (column + 0.5) * box.width / 20, y: box.y + (row + 0.5) * box.height / 12 };
}
// A press at one cell, moved to another, let go there.
async function drag(page, from, to) {
  const a = await cellPoint(page, from), b = await cellPoint(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 3 });
  await page.mouse.up();
}
const pickTile = (page, code) => page.click(`#tools [data-code="${code}"]`);
const codeAt = (s, [column, row]) => s.codes[row][column];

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

    const keys = async (...held) => {
      const last = held.pop();
      for (const k of held) await page.keyboard.down(k);
      await page.keyboard.press(last);
      for (const k of held.reverse()) await page.keyboard.up(k);
    };
    await keys('Control', 'Shift', 'Z');
    assert.equal((await state(page)).text, wall.text, 'Ctrl+Shift+Z redoes');
    assert.equal(await settled(page), walled.verdict);
    await page.click('#undo');
    assert.equal((await state(page)).text, SHIPPED, 'the Undo button');
    await keys('Control', 'y');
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
    // Into the window of the house at the room's left, walled in on every side.
    const moved = await afterChange(page, () => drag(page, item, [1, 10]));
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
    await page.keyboard.press('2');
    await settled(page);
    const s0 = await state(page);
    const sky = [...Array(20).keys()].reverse().map((c) => [c, 0]).find((at) => codeAt(s0, at) === 1);
    await pickTile(page, 5);
    await drag(page, sky, sky);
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
    await page.keyboard.press('3');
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
      await page.keyboard.press('2');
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
    await page.keyboard.press('4');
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
    assert.equal(src, `${host.base}index.html#levels=${link}&start=4`);
    const file = path.join(scratch, 'played.txt');
    fs.writeFileSync(file, before.text);
    const nativeLink = execFileSync(QUILL_CHECK, ['--link', file]).toString().trim();
    assert.equal(link, nativeLink, 'the link of the whole file, as the native tool makes it');
    const frame = await (await page.$('#play-frame')).contentFrame();
    await frame.waitForFunction(() => document.readyState === 'complete');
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
    await page.click('#play-back');
    await page.waitForFunction(() => document.getElementById('play').hidden);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'play-it');
    await page.click('#play-it');
    await page.waitForFunction(() => !document.getElementById('play').hidden);
    await page.focus('#play-back');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('play').hidden);
    assert.deepEqual(await state(page), before);
  }, { fine: /^request failed: .*\/index\.html#levels=/ });  // the game left before it had loaded
});

test('a phone: the room fits the screen, paints by touch, and nothing is wider than the screen', async () => {
  await withEditor('', async (page) => {
    const fit = await page.evaluate(() => {
      const r = document.getElementById('over').getBoundingClientRect();
      return { left: r.left, right: r.right, width: r.width, height: r.height, inner: innerWidth,
               scroll: document.documentElement.scrollWidth };
    });
    assert.ok(fit.left >= 0 && fit.right <= fit.inner, JSON.stringify(fit));
    assert.ok(fit.scroll <= fit.inner, `nothing wider than the screen: ${JSON.stringify(fit)}`);
    assert.ok(Math.abs(fit.width / fit.height - 5 / 3) < 0.01);
    await page.tap(`#tools [data-code="0"]`);
    const a = await cellPoint(page, [6, 6]), b = await cellPoint(page, [9, 6]);
    await page.touchscreen.touchStart(a.x, a.y);
    await page.touchscreen.touchMove((a.x + b.x) / 2, a.y);
    await page.touchscreen.touchMove(b.x, b.y);
    await page.touchscreen.touchEnd();
    const s = await state(page);
    for (let c = 6; c <= 9; ++c) assert.equal(codeAt(s, [c, 6]), 0, `column ${c} painted by the finger`);
    assert.equal(s.undos, 1);
    assert.doesNotMatch(await settled(page), /^Searching/);
    await page.evaluate(() => window.scrollTo(0, 0));
    await picture(page, 'editor-390x844');
  }, { viewport: { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true } });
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
        opened = await afterChange(page, () => page.keyboard.press(String(level)));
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
