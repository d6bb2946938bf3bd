// main.js — the level editor's page: paint a room, place its stranger, item and cat, and
// see at once whether the room can be finished, and how; play it in the game, keep it in
// the browser, and pass it on as a file or a link. Its start-up, and the `Quill` object
// through which the game's C++ draws the room.
//
// The level file itself, its problems, the goal marker's resting place, what the game's
// things are and the room's picture are the game's own C++ (quillibrant-editor.js,
// main.cpp beside this: bridge.js); the solver's verdict and route come from the level
// tools' worker (verdict.js). The other modules keep the page: the file and sharing
// (file.js), undo and redo (history.js), the room and its marks (drawing.js), the panels
// (panels.js), the tools for areas (tools.js, on tiles.js's grids), the mouse, fingers
// and keys (input.js), the room played in the game (play.js), and the other tabs of the
// editor (tabs.js).
import { drawingCalls } from '../shared/canvas.js';
import { $ } from '../shared/dom.js';
import { versioned } from '../shared/version.js';
import { fileText, kinds, Module, openText, setHeader, useSheet } from './bridge.js';
import { changed } from './document.js';
import { attachRoom, draw, fit, problemBox, problemsShown, roomDrawing } from './drawing.js';
import * as file from './file.js';
import { change, redo, undo } from './history.js';
import * as input from './input.js';
import { build, say, showControls } from './panels.js';
import * as play from './play.js';
import { editor } from './state.js';
import * as tabs from './tabs.js';
import * as tools from './tools.js';
import { searchLonger, showRouteFrame, startSolver, stopSearch } from './verdict.js';

// The game's drawing on the room's canvas, for the game's C++ (WebPlatform.cpp).
window.Quill = drawingCalls(roomDrawing);

// The game's sprite sheet and font, decoded as the game page decodes them, from the files
// the C++ names: the sheet (or {failed}), and the font's family (or null). (No preload
// link asks for them earlier: WebKit fetches a preloaded file a second time for fetch().)
function loadAssets() {
  const sheet = fetch(versioned(editor.kinds.sprites)).then((r) => {
    if (!r.ok) throw new Error(`the server answered ${r.status}`);
    return r.blob();
  }).then((b) => createImageBitmap(b)).catch((e) => ({ failed: e }));
  const font = new FontFace('quill-room-font', `url(${versioned(editor.kinds.font)})`).load()
    .then((f) => { document.fonts.add(f); return 'quill-room-font'; }, () => null);
  return Promise.all([sheet, font]);
}

function listen() {
  $('stranger-type').addEventListener('change', (e) => change(() => setHeader(editor.level, 'strangerType', Number(e.target.value))));
  $('item-type').addEventListener('change', (e) => change(() => setHeader(editor.level, 'itemType', Number(e.target.value))));
  $('undo').addEventListener('click', () => { tools.drop(); undo(); });
  $('redo').addEventListener('click', () => { tools.drop(); redo(); });
  $('grid').addEventListener('click', input.toggleGrid);
  $('zoom-in').addEventListener('click', () => input.zoomBy(1.5));
  $('zoom-out').addEventListener('click', () => input.zoomBy(1 / 1.5));
  $('clear-room').addEventListener('click', tools.clearRoom);
  $('copy-to').addEventListener('change', (e) => {
    const to = Number(e.target.value);
    e.target.value = '';
    if (to) tools.copyRoom(to);
  });
  $('play-from').addEventListener('change', (e) => {
    const from = Number(e.target.value);
    e.target.value = '';
    if (from) play.play(from);
  });
  $('search-longer').addEventListener('click', searchLonger);
  $('search-cancel').addEventListener('click', stopSearch);
  $('route-frame').addEventListener('input', (e) => showRouteFrame(Number(e.target.value)));
  $('shipped').addEventListener('click', file.openShipped);
  $('download').addEventListener('click', file.download);
  $('copy-link').addEventListener('click', () => file.copy(file.gameLink(), 'opens the game on these levels'));
  $('copy-editor-link').addEventListener('click', () => {
    const link = file.link();
    if (link) file.copy(new URL(`editor.html#levels=${link}&level=${editor.level}`, location.href).href,
                        `opens these levels in the editor, at level ${editor.level}`);
  });
  $('link-close').addEventListener('click', () => { $('link-row').hidden = true; });
  $('file').addEventListener('change', (e) => {
    const chosen = e.target.files[0];
    e.target.value = '';
    if (chosen) file.openFile(chosen);
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) document.body.classList.remove('dropping'); });
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    const dropped = e.dataTransfer && e.dataTransfer.files[0];
    if (dropped) file.openFile(dropped);
  });
  input.listen();
  play.listen();
  window.addEventListener('resize', () => { fit(); draw(); });
  window.addEventListener('hashchange', file.openFromAddress);
}

async function start() {
  editor.kinds = kinds();
  editor.code = editor.kinds.background;
  // On a touch screen a finger first scrolls: it paints once a tile or a painting tool
  // is picked.
  if (window.matchMedia('(pointer: coarse)').matches) editor.tool = editor.back = 'scroll';
  attachRoom();
  const [sheet, font] = await loadAssets();
  roomDrawing.fontFamily = font;
  if (sheet.failed) {
    say(`The game's sprite sheet cannot be read (${sheet.failed.message || sheet.failed}): the room is drawn without its pictures.`);
  } else {
    editor.sheet = sheet;
    for (const id of editor.kinds.sheetImages) roomDrawing.sheets[id] = sheet;  // the game's copies of the sheet
    useSheet(sheet);
  }
  build();
  listen();
  // Another tab of the editor edits the work: this one shows it, read-only.
  await tabs.start();
  // What opens: the work kept here (with its history); over it, a level link in the
  // address (one more change, which undo takes back); else the shipped levels.
  const kept = file.kept();
  if (kept && openText(kept.text).opened) {
    editor.text = fileText();
    editor.undos = kept.undos;
    editor.redos = kept.redos;
    if (kept.fileName) editor.fileName = kept.fileName;
    editor.level = kept.level >= 1 && kept.level <= editor.kinds.levels ? kept.level : 1;
  } else if (kept) {
    say('The work kept in this browser cannot be read; the shipped levels are open instead.');
  }
  fit();
  if (file.openFromAddress()) {
    // opened over the work
  } else if (editor.text) {
    changed();
  } else {
    await file.openShipped();
  }
  fit();
  draw();
  showControls();
  file.keepForOffline();
}

// The solver's worker starts before the game's C++ is there.
startSolver();

// For the tests: the editor's state, and a few of its questions.
window.Editor = Object.assign(Object.create(editor), { problemBox, problemsShown, link: file.link,
                                                      cellPoint: input.cellPoint, handlePoint: input.handlePoint });

Object.assign(Module, {
  onRuntimeInitialized: () => {
    start().catch((e) => {
      say(`The editor failed to start: ${e.message || e}`);
      console.error(e);
    });
  },
});
window.Module = Module;
