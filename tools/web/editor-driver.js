// editor-driver.js — the level editor (editor.html) driven as a maker drives it, for its
// test (editor-test.js) and its benchmark (editor-bench.js): the verdict watched as it
// changes, the editor's state read, a cell's place on the page, a drag, a tile or a tool
// picked, keys pressed together, a level by its key.
'use strict';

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

// The middle of a cell of the room as the view shows it, in the page's pixels.
async function cellPoint(page, cell) {
  const [x, y] = await page.evaluate((c) => Editor.cellPoint(c), cell);
  return { x, y };
}
// A press at one cell, moved to another, let go there.
async function drag(page, from, to) {
  const a = await cellPoint(page, from), b = await cellPoint(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 3 });
  await page.mouse.up();
}
const pickTile = (page, code) => page.click(`#palette [data-code="${code}"]`);
const pickTool = (page, tool) => page.click(`#toolbar [data-tool="${tool}"]`);
// Keys pressed together: the last while the others are held.
async function keys(page, ...held) {
  const last = held.pop();
  for (const k of held) await page.keyboard.down(k);
  await page.keyboard.press(last);
  for (const k of held.reverse()) await page.keyboard.up(k);
}
// Level n, by its key (Shift and the number).
const goLevel = (page, n) => keys(page, 'Shift', `Digit${n}`);
const codeAt = (s, [column, row]) => s.codes[row][column];

module.exports = { watchVerdict, state, settled, afterChange, cellPoint, drag, pickTile, pickTool, keys, goLevel, codeAt };
