// panels.js — the editor's controls and lists around the room: the level buttons, undo and
// redo, the zoom, play and "Play from the start of level N"; the tools; the palette (each
// tile as this room's sheet row shows it, with the key that picks it), the stranger, the
// item and the cat to place; clearing the room and copying it to another level, the
// room's look and types; the tool's name; the problems (each goes to its cell), and the
// message line.
import { $ } from '../shared/dom.js';
import { cellOf, header, setHeader } from './bridge.js';
import { actorCell, drawMarks, hiddenSolid, markHidden, mostZoom, paintCell, problemBox, problemsShown } from './drawing.js';
import { change } from './history.js';
import { pickCode, pickTool } from './input.js';
import { editor, placing, TOOLS, WHO } from './state.js';
import { leaveRoom } from './tools.js';

// Each tool's picture: an SVG path on a 24 x 24 grid.
const ICONS = {
  paint: 'M4 20l3-1 11-11-2-2L5 17zM15 5l2-2 4 4-2 2z',
  rect: 'M4 5h16v14H4z',
  outline: 'M4 5h16v14H4zM7 8v8h10V8z',
  fill: 'M5 11l7-7 7 7-7 7zM19 14c1 2 2 3 2 4a2 2 0 0 1-4 0c0-1 1-2 2-4z',
  select: 'M3 3h4v2H5v2H3zM10 3h4v2h-4zM17 3h4v4h-2V5h-2zM3 10h2v4H3zM19 10h2v4h-2zM3 17h2v2h2v2H3zM10 19h4v2h-4zM19 17h2v4h-4v-2h2z',
  pick: 'M15 3l6 6-3 3-1-1-8 8H5v-4l8-8-1-1zM7 17h2l7-7-2-2-7 7z',
  move: 'M12 2l4 4h-3v5h5V8l4 4-4 4v-3h-5v5h3l-4 4-4-4h3v-5H6v3l-4-4 4-4v3h5V6H8z',
  scroll: 'M9 11V5a1.5 1.5 0 0 1 3 0v5-7a1.5 1.5 0 0 1 3 0v7-5a1.5 1.5 0 0 1 3 0v9c0 4-2 7-6 7s-5-2-7-5l-3-5a1.5 1.5 0 0 1 2.5-1.5L7 14V8a1 1 0 0 1 2 0z',
};
const NAMES = Object.fromEntries(TOOLS.map(([tool, , name]) => [tool, name]));

// The palette's key for entry `n` (from 0): 1 to 9, then 0.
const paletteKey = (n) => (n < 9 ? String(n + 1) : n === 9 ? '0' : '');

// A button with a canvas for a sheet cell and a label.
function cellButton(label, title) {
  const b = document.createElement('button');
  b.type = 'button';
  b.className = 'tool';
  b.title = title;
  b.setAttribute('aria-label', title);
  b.append(Object.assign(document.createElement('canvas'), { width: editor.kinds.cell, height: editor.kinds.cell }), label);
  return b;
}

// The controls, made once from what the game's things are.
export function build() {
  const { kinds } = editor;
  for (let n = 1; n <= kinds.levels; ++n) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = String(n);
    b.dataset.level = String(n);
    b.title = `Level ${n} (Shift+${n})`;
    b.addEventListener('click', () => leaveRoom(n));
    $('levels').append(b);
    $('play-from').append(new Option(`Play from the start of level ${n}`, String(n)));
    $('copy-to').append(new Option(`level ${n}`, String(n)));
  }
  $('play-from').prepend(new Option('Play from…', ''));
  $('play-from').value = '';
  for (const [tool, key, name] of TOOLS) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'tool';
    b.dataset.tool = tool;
    b.title = `${name} (${key})`;
    b.setAttribute('aria-label', b.title);
    b.innerHTML = `<svg viewBox="0 0 24 24" aria-hidden="true"><path d="${ICONS[tool]}" fill="currentColor" fill-rule="evenodd"/></svg>`;
    b.append(name.split(' ')[0]);
    b.addEventListener('click', () => pickTool(tool));
    $('toolbar').insertBefore(b, $('toolbar').querySelector('.zoom'));
  }
  kinds.codes.forEach(({ code, name }, n) => {
    const key = paletteKey(n);
    const b = cellButton(String(code), `Tile ${code}: ${name}${key ? ` (${key})` : ''}`);
    if (key) b.append(Object.assign(document.createElement('kbd'), { textContent: key }));
    b.dataset.code = String(code);
    b.addEventListener('click', () => pickCode(code));
    $('palette').append(b);
  });
  for (const who of WHO) {
    const b = cellButton(who, `Place the ${who}`);
    $('actors').append(b);
    b.id = `place-${who}`;
    b.addEventListener('click', () => pickTool(who));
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
  if (!editor.room) return;  // not yet opened
  const row = header('tileRow');
  for (const b of $('levels').children) {
    b.setAttribute('aria-pressed', String(Number(b.dataset.level) === editor.level));
    b.classList.toggle('has-problems', problemsShown().some((p) => p.level === Number(b.dataset.level)));
  }
  const ro = editor.readOnly;
  document.body.classList.toggle('read-only', ro);
  $('undo').disabled = ro || editor.undos.length === 0;
  $('redo').disabled = ro || editor.redos.length === 0;
  $('zoom-in').disabled = editor.view.zoom >= mostZoom() - 1e-9;
  $('zoom-out').disabled = editor.view.zoom <= 1;
  for (const b of $('toolbar').querySelectorAll('[data-tool]')) {
    b.setAttribute('aria-pressed', String(editor.tool === b.dataset.tool));
    b.disabled = ro && b.dataset.tool !== 'scroll';
  }
  // The palette: each code's cell from this room's sheet row (a solid tile drawn as
  // background marked as the room marks it).
  const hidden = hiddenSolid();
  for (const b of $('palette').children) {
    const code = Number(b.dataset.code);
    const canvas = b.querySelector('canvas');
    paintCell(canvas, cellOf(row, code));
    if (hidden.has(code)) markHidden(canvas.getContext('2d'), 0, 0, kinds.cell, 1);
    b.setAttribute('aria-pressed', String(editor.code === code));
    b.disabled = ro;
  }
  for (const who of WHO) {
    paintCell($(`place-${who}`).querySelector('canvas'), actorCell(who));
    $(`place-${who}`).setAttribute('aria-pressed', String(editor.tool === who));
    $(`place-${who}`).disabled = ro;
  }
  for (const id of ['clear-room', 'copy-to', 'stranger-type', 'item-type']) $(id).disabled = ro;
  $('tool-name').textContent = toolName();
  // The looks: one of the rooms' rows, or another the file gives.
  const looks = $('looks');
  looks.querySelector('.odd')?.remove();
  if (!kinds.tileRows.includes(row)) looks.append(lookButton(row, true));
  for (const b of looks.querySelectorAll('button')) {
    b.setAttribute('aria-pressed', String(Number(b.dataset.row) === row));
    b.disabled = ro;
  }
  const strangerType = header('strangerType'), itemType = header('itemType');
  choose($('stranger-type'), strangerType, `${strangerType}: not a stranger (shows the cat)`);
  choose($('item-type'), itemType, `${itemType}: ${kinds.idleItem.name}`);
  const item = kinds.items.find((s) => s.type === itemType) || kinds.idleItem;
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
  if (editor.readOnly) return 'This tab shows the work another tab edits (read-only).';
  if (placing()) return `Placing the ${t}: click or tap a cell (or drag it on the room).`;
  const code = editor.kinds.codes.find((c) => c.code === editor.code);
  const tile = `tile ${editor.code}${code ? `, ${code.name}` : ''}`;
  const says = {
    paint: `Painting ${tile}: click or drag on the room.`,
    rect: `A rectangle of ${tile}: drag from corner to corner.`,
    outline: `The outline of a rectangle, ${tile}: drag from corner to corner.`,
    fill: `Filling with ${tile}: click a cell to fill the cells of its tile joined to it.`,
    select: editor.floating ? 'Moving a block: drag it or use the arrows; Esc or Enter drops it.'
      : 'Select: drag over cells, then Ctrl+C, Ctrl+X, Delete, or drag the selection (the arrows move it).',
    pick: 'Pick a tile: click a cell to paint with its tile.',
    move: 'Move someone: drag the stranger, the item or the cat.',
    scroll: 'Scroll: drag to move the page (or the room, zoomed in).',
  };
  return says[t] || NAMES[t];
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
  if (p.level && p.level !== editor.level) leaveRoom(p.level);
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
