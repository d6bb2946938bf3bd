// units-test.mjs — the web side's pure functions, on their own in Node (no browser, no
// build): the editor's undo as the lines a change changed (src/app/web/editor/
// line-changes.js) and the page's picture size on any screen (src/app/web/page/layout.js).
//   node --test tools/web/units-test.mjs     (ctest: web.units)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import { fits, lineChanges, withChanges } from '../../src/app/web/editor/line-changes.js';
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
