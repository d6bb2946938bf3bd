// units-test.mjs — the web side's pure functions, on their own in Node (no browser, no
// build): the editor's undo as the lines a change changed (src/app/web/editor/
// line-changes.js), its tools for areas on a room's grid (editor/tiles.js) and the page's
// picture size on any screen (src/app/web/page/layout.js).
//   node --test tools/web/units-test.mjs     (ctest: web.units)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import { fits, lineChanges, withChanges } from '../../src/app/web/editor/line-changes.js';
import { blockOf, clipped, flooded, gridChanges, inRect, rectOf, withBlock, withRect } from '../../src/app/web/editor/tiles.js';
import { pictureSize } from '../../src/app/web/page/layout.js';

const SHIPPED = fs.readFileSync(new URL('../../assets/level1.txt', import.meta.url), 'utf8');

test('a change is the lines it changed, and puts back and again to the very texts', () => {
  const lines = SHIPPED.split('\n');
  const edited = (changes) => {
    const copy = lines.slice();
    for (const [i, text] of changes) copy[i] = text;
    return copy.join('\n');
  };
  const cases = {
    'nothing': [SHIPPED, []],
    'one tile': [edited([[5, lines[5].replace(/^\S+/, '4')]]), [5]],
    'a header and a row of another level': [edited([[13, lines[13].replace(/^\S+/, '2')], [40, lines[40].replace(/\S+$/, '7')]]), [13, 40]],
    'the last line': [edited([[lines.length - 1, 'x']]), [lines.length - 1]],
  };
  for (const [name, [after, changed]] of Object.entries(cases)) {
    const changes = lineChanges(SHIPPED, after);
    assert.deepEqual(changes.map((c) => c[0]), changed, name);
    for (const [i, before, now] of changes) assert.deepEqual([before, now], [lines[i], after.split('\n')[i]], name);
    assert.equal(withChanges(after, changes, 1), SHIPPED, `${name}: undone`);
    assert.equal(withChanges(SHIPPED, changes, 2), after, `${name}: redone`);
    assert.ok(fits(after, changes, 2) && fits(SHIPPED, changes, 1), `${name}: fits the texts it was made of`);
  }
});

test('a change to the number of lines is the whole text', () => {
  const shorter = SHIPPED.split('\n').slice(0, 26).join('\n');
  const changes = lineChanges(SHIPPED, shorter);
  assert.deepEqual(changes, [[-1, SHIPPED, shorter]]);
  assert.equal(withChanges(shorter, changes, 1), SHIPPED);
  assert.equal(withChanges(SHIPPED, changes, 2), shorter);
  assert.ok(fits(shorter, changes, 2));
  assert.ok(!fits(`${shorter}\n`, changes, 2), 'not over another text');
});

test('a change does not fit a file another tab changed', () => {
  const lines = SHIPPED.split('\n');
  const after = lines.slice();
  after[3] = after[3].replace(/^\S+/, '5');
  const changes = lineChanges(SHIPPED, after.join('\n'));
  const other = lines.slice();
  other[3] = other[3].replace(/^\S+/, '6');
  assert.ok(!fits(other.join('\n'), changes, 2), 'undo over a line changed elsewhere');
  assert.ok(fits(other.join('\n').replace(other[3], lines[3]), changes, 1), 'the lines it needs are all that count');
});

test('the picture on any screen: whole multiples where 1x fits, else whole device pixels in its shape', () => {
  const picture = [640, 384];
  const cases = [
    // [window width, height, device pixel ratio] -> [width, height]
    [[1280, 800, 1], [1280, 768]],
    [[1920, 1080, 1], [1280, 768]],
    [[1919, 1152, 1], [1280, 768]],
    [[1920, 1152, 1], [1920, 1152]],
    [[640, 384, 1], [640, 384]],
    [[639, 384, 1], [635, 381]],       // the largest multiple of 5 device pixels across
    [[390, 844, 3], [390, 234]],
    [[844, 390, 3], [640, 384]],
    [[360, 640, 2], [360, 216]],
    [[375, 667, 1.5], [560 / 1.5, 224]],   // 560 device pixels across
    [[3, 3, 1], [5, 3]],               // never less than one unit of the shape
  ];
  for (const [[w, h, ratio], [width, height]] of cases) {
    const got = pictureSize(w, h, ratio, picture);
    assert.ok(Math.abs(got.width - width) < 1e-9 && Math.abs(got.height - height) < 1e-9,
              `${w} x ${h} at ${ratio}: ${JSON.stringify(got)}, not ${width} x ${height}`);
    assert.ok(Math.abs(got.width / got.height - 5 / 3) < 1e-9, 'the picture\'s shape');
    assert.ok(Number.isInteger(Math.round(got.width * ratio * 1e9) / 1e9), 'whole device pixels across');
  }
});

// A small grid drawn as text: one character a cell, its code.
const grid = (text) => text.trim().split('\n').map((row) => [...row.trim()].map(Number));
const drawn = (g) => g.map((row) => row.join('')).join('\n');

test('a rectangle from any two corners, filled or its outline, cut to the grid; the grid it is given unchanged', () => {
  const blank = grid(`
    11111
    11111
    11111
    11111`);
  const cases = [
    // [corner, corner, outline, what the grid becomes]
    [[1, 1], [3, 2], false, '11111\n10001\n10001\n11111'],
    [[3, 2], [1, 1], false, '11111\n10001\n10001\n11111'],
    [[0, 0], [4, 3], true, '00000\n01110\n01110\n00000'],
    [[2, 3], [2, 0], true, '11011\n11011\n11011\n11011'],     // one column: all border
    [[1, 1], [3, 3], true, '11111\n10001\n10101\n10001'],
    [[3, 2], [9, 9], false, '11111\n11111\n11100\n11100'],   // beyond the grid: cut
  ];
  for (const [a, b, outline, want] of cases) {
    const rect = rectOf(a, b);
    const got = withRect(blank, rect, 0, outline);
    assert.equal(drawn(got), want, `${a} to ${b}${outline ? ', outline' : ''}`);
  }
  assert.equal(drawn(blank), '11111\n11111\n11111\n11111', 'the grid given is never changed');
  assert.deepEqual(rectOf([4, 1], [2, 5]), { x: 2, y: 1, w: 3, h: 5 });
  assert.deepEqual(clipped({ x: -2, y: 2, w: 4, h: 9 }, blank), { x: 0, y: 2, w: 2, h: 2 });
  assert.equal(clipped({ x: 7, y: 0, w: 2, h: 2 }, blank).w, 0, 'nothing of it in the grid');
  assert.ok(inRect(rectOf([1, 1], [2, 2]), [2, 1]) && !inRect(rectOf([1, 1], [2, 2]), [3, 1]));
});

test('a flood fill paints the cells of one code joined side by side, never through a corner', () => {
  const room = grid(`
    11011
    10010
    11101
    00011`);
  const cases = [
    // [cell, code, what the grid becomes]
    [[0, 0], 4, '44011\n40010\n44401\n00011'],
    [[2, 0], 4, '11411\n14410\n11101\n00011'],
    [[4, 0], 4, '11044\n10040\n11101\n00011'],     // the 1 at (4, 2) touches only by a corner
    [[3, 3], 2, '11011\n10010\n11102\n00022'],
    [[0, 0], 1, '11011\n10010\n11101\n00011'],     // the same code: nothing changes
    [[9, 9], 4, '11011\n10010\n11101\n00011'],     // outside the grid: nothing
  ];
  for (const [at, code, want] of cases) assert.equal(drawn(flooded(room, at, code)), want, `${at} with ${code}`);
  // A whole room of one code, as "Clear room" leaves it, floods in one go.
  const big = Array.from({ length: 12 }, () => Array(20).fill(1));
  assert.equal(gridChanges(big, flooded(big, [7, 5], 0)).length, 240);
});

test('a block copied out and put back elsewhere, cut at the edges; the cells two grids differ by', () => {
  const room = grid(`
    12345
    67890
    11111`);
  const block = blockOf(room, rectOf([1, 0], [2, 1]));
  assert.deepEqual(block, [[2, 3], [7, 8]]);
  assert.deepEqual(blockOf(room, { x: 3, y: 1, w: 5, h: 5 }), [[9, 0], [1, 1]], 'cut to the grid');
  assert.equal(drawn(withBlock(room, block, 3, 1)), '12345\n67823\n11178');
  assert.equal(drawn(withBlock(room, block, 4, 2)), '12345\n67890\n11112', 'what falls outside is left out');
  assert.equal(drawn(withBlock(room, block, -1, -1)), '82345\n67890\n11111');
  assert.deepEqual(gridChanges(room, withBlock(room, block, 3, 1)), [[3, 1, 2], [4, 1, 3], [3, 2, 7], [4, 2, 8]]);
  assert.deepEqual(gridChanges(room, room), []);
});
