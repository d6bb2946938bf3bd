// panels.js — the editor's controls and lists beside the room: the level buttons, undo
// and redo, the palette (each tile as this room's sheet row shows it), the stranger, the
// item and the cat to place, the room's look and types, the tool's name, the problems
// (each goes to its cell), and the message line.
import { $ } from '../shared/dom.js';
import { cellOf, header, setHeader } from './bridge.js';
import { setLevel } from './document.js';
import { hiddenSolid, markHidden, paintCell, problemBox, problemsShown, drawMarks } from './drawing.js';
import { change } from './history.js';
import { pick } from './input.js';
import { editor, paintTool } from './state.js';

const WHO = ['stranger', 'item', 'cat'];

// The controls, made once from what the game's things are.
export function build() {
  const { kinds } = editor;
  for (let n = 1; n <= kinds.levels; ++n) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = String(n);
    b.dataset.level = String(n);
    b.title = `Level ${n} (${n})`;
    b.addEventListener('click', () => setLevel(n));
    $('levels').append(b);
  }
  const tool = (label, title) => {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'tool';
    b.title = title;
    b.setAttribute('aria-label', title);
    b.append(Object.assign(document.createElement('canvas'), { width: kinds.cell, height: kinds.cell }), label);
    return b;
  };
  for (const { code, name } of kinds.codes) {
    const b = tool(String(code), `Tile ${code}: ${name}`);
    b.dataset.code = String(code);
    b.addEventListener('click', () => pick({ kind: 'tile', code }));
    $('palette').append(b);
  }
  for (const who of WHO) {
    const b = tool(who, `Place the ${who}`);
    $('actors').append(b);
    b.id = `place-${who}`;
    b.addEventListener('click', () => pick(editor.tool.kind === who ? paintTool() : { kind: who }));
  }
  for (const row of kinds.tileRows) $('looks').append(lookButton(row, false));
  for (const s of kinds.strangers) $('stranger-type').append(new Option(`${s.type}: ${s.name}`, String(s.type)));
  for (const i of kinds.items) $('item-type').append(new Option(`${i.type}: ${i.name}`, String(i.type)));
  const idle = kinds.idleItem;
  $('item-type').append(new Option(`${idle.type}: ${idle.name}`, String(idle.type)));
}

// A button for a sheet row: its ground and wall, as a room of that look shows them.
function lookButton(row, odd) {
  const { kinds } = editor;
  const b = document.createElement('button');
  b.type = 'button';
  b.className = odd ? 'tool odd' : 'tool';
  b.dataset.row = String(row);
  const room = kinds.tileRows.indexOf(row) + 1;
  b.title = odd ? `Sheet row ${row}, which is no room's look` : `Sheet row ${row}: the look of the game's room ${room}`;
  b.setAttribute('aria-label', b.title);
  const size = kinds.cell;
  const canvas = Object.assign(document.createElement('canvas'), { width: 2 * size, height: size });
  const c = canvas.getContext('2d');
  if (editor.sheet) {
    for (const [i, code] of [kinds.ground, kinds.wall].entries()) {
      const [left, top] = cellOf(row, code);
      if (left >= 0 && top >= 0 && left + size <= editor.sheet.width && top + size <= editor.sheet.height)
        c.drawImage(editor.sheet, left, top, size, size, size * i, 0, size, size);
    }
  }
  b.append(canvas, String(row));
  b.addEventListener('click', () => change(() => setHeader(editor.level, 'tileRow', row)));
  return b;
}

export function showControls() {
  const { kinds } = editor;
  const row = header('tileRow');
  for (const b of $('levels').children) {
    b.setAttribute('aria-pressed', String(Number(b.dataset.level) === editor.level));
    b.classList.toggle('has-problems', problemsShown().some((p) => p.level === Number(b.dataset.level)));
  }
  $('undo').disabled = editor.undos.length === 0;
  $('redo').disabled = editor.redos.length === 0;
  // The palette: each code's cell from this room's sheet row (a solid tile drawn as
  // background marked as the room marks it).
  const hidden = hiddenSolid();
  for (const b of $('palette').children) {
    const code = Number(b.dataset.code);
    const canvas = b.querySelector('canvas');
    paintCell(canvas, cellOf(row, code));
    if (hidden.has(code)) markHidden(canvas.getContext('2d'), 0, 0, kinds.cell, 1);
    b.setAttribute('aria-pressed', String(editor.tool.kind === 'tile' && editor.tool.code === code));
  }
  const strangerType = header('strangerType'), itemType = header('itemType');
  const stranger = kinds.strangers.find((s) => s.type === strangerType) || { cell: kinds.cat };
  const item = kinds.items.find((s) => s.type === itemType) || kinds.idleItem;
  paintCell($('place-stranger').querySelector('canvas'), stranger.cell);
  paintCell($('place-item').querySelector('canvas'), item.cell);
  paintCell($('place-cat').querySelector('canvas'), kinds.cat);
  for (const who of WHO) $(`place-${who}`).setAttribute('aria-pressed', String(editor.tool.kind === who));
  $('tool-name').textContent = toolName();
  // The looks: one of the rooms' rows, or another the file gives.
  const looks = $('looks');
  looks.querySelector('.odd')?.remove();
  if (!kinds.tileRows.includes(row)) looks.append(lookButton(row, true));
  for (const b of looks.querySelectorAll('button')) b.setAttribute('aria-pressed', String(Number(b.dataset.row) === row));
  choose($('stranger-type'), strangerType, `${strangerType}: not a stranger (shows the cat)`);
  choose($('item-type'), itemType, `${itemType}: ${kinds.idleItem.name}`);
  $('item-does').textContent = item === kinds.idleItem ? `An item of type ${itemType} ${item.does}.`
    : `T${item.name.slice(1)} ${item.does}.`;
}

// Selects `value` in a list of choices, adding it when the file holds one of its own.
function choose(select, value, oddName) {
  select.querySelector('.odd')?.remove();
  if (![...select.options].some((o) => Number(o.value) === value)) {
    const o = new Option(oddName, String(value));
    o.className = 'odd';
    select.append(o);
  }
  select.value = String(value);
}

function toolName() {
  const t = editor.tool;
  if (t.kind !== 'tile') return `Placing the ${t.kind}: click or tap a cell (or drag it on the room).`;
  const code = editor.kinds.codes.find((c) => c.code === t.code);
  return `Painting tile ${t.code}, ${code.name}: click or drag on the room.`;
}

export function showProblems() {
  const list = $('problems');
  list.textContent = '';
  const shown = problemsShown();
  const asOpened = shown !== editor.problems;
  if (asOpened && shown.length) {
    const h = document.createElement('h3');
    h.textContent = `In ${editor.opened.name} as opened (its lines and columns):`;
    list.append(h);
  }
  shown.forEach((p, n) => {
    const li = document.createElement('li');
    li.innerHTML = `<b>${n + 1}</b> `;
    li.append(`line ${p.line}, column ${p.column}: ${p.message}`);
    if (p.level !== editor.level) li.className = 'elsewhere';
    li.tabIndex = 0;
    const show = () => showProblem(p);
    li.addEventListener('click', show);
    li.addEventListener('keydown', (e) => { if (e.key === 'Enter') show(); });
    list.append(li);
  });
  if (shown.length === 0) {
    const li = document.createElement('li');
    li.className = 'none';
    li.textContent = 'None: the checker finds nothing wrong with the file.';
    list.append(li);
  }
}

// Goes to a problem's room and shows its cell for a moment.
let flashTimer = null;
function showProblem(p) {
  if (p.level && p.level !== editor.level) setLevel(p.level);
  editor.flash = problemBox(p);
  drawMarks();
  clearTimeout(flashTimer);
  flashTimer = setTimeout(() => { editor.flash = null; drawMarks(); }, 1200);
}

// The message line: `text` (nothing hides it), bad or good, tagged to be taken back.
export function say(text, bad = true, tag = null) {
  $('message').textContent = text;
  $('message').hidden = !text;
  $('message').classList.toggle('good', !bad);
  editor.said = tag;
}
