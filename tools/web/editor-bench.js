// editor-bench.js — the level editor's figures (bench/web.sh), each printed with its
// details and as a "figure|NAME|MEASURED|GOAL" line for bench/run.sh's closing table.
// Figures only: nothing here passes or fails.
//   - the actions a maker needs to make the reference room (bench/editor-room.txt) over
//     the shipped level 1: with the tools for areas, and with the brush alone (each a
//     press of a button or a key, a click, or one stroke), the room made checked against
//     the reference either way;
//   - how long after an edit each shipped room's verdict shows (ROUNDS edits a room:
//     the median, and the least and the most).
//   node tools/web/editor-bench.js PAGE_DIR [ROUNDS]
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, launch, openPage } = require('./page.js');
const { watchVerdict, state, settled, afterChange, drag, pickTile, pickTool, goLevel } = require('./editor-driver.js');

const pageDir = process.argv[2];
const rounds = Number(process.argv[3] || 5);
const ROOM = fs.readFileSync(path.join(__dirname, '../../bench/editor-room.txt'), 'utf8').trimEnd().split('\n');
const figure = (name, measured, goal) => console.log(`figure|${name}|${measured}|${goal}`);
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];

// The reference room, as the steps that make it: [what, cells...] (see editor-room.txt).
const header = ROOM[0].split(' ').map(Number);
const at = (field) => header[['tileRow', 'strangerType', 'itemType', 'strangerColumn', 'strangerRow', 'itemColumn',
                               'itemRow', 'catColumn', 'catRow'].indexOf(field)];
const FLOOR = [[0, 11], [19, 11]], BLOCK = [[14, 9], [19, 10]], LEDGE = [[3, 8], [7, 8]], SHELF = [[9, 6], [13, 6]];
const WALL = [[0, 6], [0, 10]], HOUSE = [[15, 2], [18, 5]], WINDOW = [16, 3];

// Each action counted as it is done.
function counter(page) {
  let n = 0;
  const act = async (fn) => { n += 1; await fn(); };
  return {
    get count() { return n; },
    click: (selector) => act(() => page.click(selector)),
    tile: (code) => act(() => pickTile(page, code)),
    tool: (tool) => act(() => pickTool(page, tool)),
    stroke: (from, to) => act(() => drag(page, from, to)),
    select: (selector, value) => act(() => page.select(selector, String(value))),
  };
}

// The people, the look and the types: the same with either way.
async function finish(page, a) {
  for (const who of ['stranger', 'item', 'cat']) {
    await a.click(`#place-${who}`);
    await a.stroke([at(`${who}Column`), at(`${who}Row`)], [at(`${who}Column`), at(`${who}Row`)]);
  }
  await a.click(`#looks [data-row="${at('tileRow')}"]`);
  await a.select('#stranger-type', at('strangerType'));
  await a.select('#item-type', at('itemType'));
}

const ways = {
  async 'the tools for areas'(page, a) {
    await a.click('#clear-room');
    await a.tile(0);
    await a.tool('rect');
    for (const [from, to] of [FLOOR, BLOCK, LEDGE, SHELF]) await a.stroke(from, to);
    await a.tile(2);
    await a.stroke(...WALL);
    await a.tool('outline');
    await a.stroke(...HOUSE);
    await a.tile(5);
    await a.tool('fill');
    await a.stroke(WINDOW, WINDOW);
    await finish(page, a);
  },
  async 'the brush alone'(page, a) {
    // Cleared a row at a time, then each shape a stroke a row or a column.
    await a.tile(1);
    for (let row = 0; row < 12; ++row) await a.stroke([0, row], [19, row]);
    await a.tile(0);
    for (const [[c0, r0], [c1, r1]] of [FLOOR, BLOCK, LEDGE, SHELF])
      for (let row = r0; row <= r1; ++row) await a.stroke([c0, row], [c1, row]);
    await a.tile(2);
    await a.stroke(...WALL);
    const [[x0, y0], [x1, y1]] = HOUSE;
    await a.stroke([x0, y0], [x1, y0]);
    await a.stroke([x0, y1], [x1, y1]);
    await a.stroke([x0, y0 + 1], [x0, y1 - 1]);
    await a.stroke([x1, y0 + 1], [x1, y1 - 1]);
    await a.tile(5);
    for (let row = y0 + 1; row < y1; ++row) await a.stroke([x0 + 1, row], [x1 - 1, row]);
    await finish(page, a);
  },
};

async function withEditor(browser, base, body) {
  const context = await browser.createBrowserContext();
  try {
    const { page } = await openPage(context, `${base}editor.html`, {
      waitForGame: false, beforeLoad: async (p) => { await p.setViewport({ width: 1280, height: 800 }); await watchVerdict(p); } });
    await settled(page);
    return await body(page);
  } finally {
    await context.close();
  }
}

(async () => {
  const host = await serve({ '/': pageDir });
  const browser = await launch();
  try {
    const counts = {};
    for (const [name, way] of Object.entries(ways)) {
      await withEditor(browser, host.base, async (page) => {
        const a = counter(page);
        await way(page, a);
        const made = (await state(page)).text.split('\n').slice(0, 13);
        const same = made.join('\n') === ROOM.join('\n');
        counts[name] = a.count;
        console.log(`the reference room with ${name}: ${a.count} actions${same ? '' : ' (NOT the reference room: the way is wrong)'}; ${await settled(page, 60000)}`);
      });
    }
    figure('editor reference room, actions with the tools for areas', counts['the tools for areas'], `fewer than with the brush alone (${counts['the brush alone']})`);

    await withEditor(browser, host.base, async (page) => {
      for (let level = 1; level <= 5; ++level) {
        if (level > 1) {
          await goLevel(page, level);
          await settled(page);
        }
        const s = await state(page);
        // Edits that change nothing the game does: a background tile of the sky made a
        // decoration and back (new texts, so new searches), round after round.
        const sky = [...Array(20).keys()].reverse().map((c) => [c, 0]).filter(([c]) => s.codes[0][c] === 1).slice(0, rounds);
        const times = [];
        let verdict = '';
        for (const cell of sky) {
          await pickTile(page, 4);
          const edited = await afterChange(page, () => drag(page, cell, cell));
          times.push(edited.ms);
          verdict = edited.verdict;
        }
        console.log(`level ${level}: ${verdict}; an edit to its verdict ${median(times).toFixed(0)} ms (median of ${times.length}: ${Math.min(...times).toFixed(0)} to ${Math.max(...times).toFixed(0)} ms)`);
        figure(`editor verdict after an edit, level ${level}`, `${median(times).toFixed(0)} ms`, 'under 2000 ms');
        await page.keyboard.down('Control');
        for (let i = 0; i < sky.length; ++i) await page.keyboard.press('z');
        await page.keyboard.up('Control');
      }
    });
  } finally {
    await browser.close();
    await host.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
