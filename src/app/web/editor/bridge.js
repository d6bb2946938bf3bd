// bridge.js — the game's C++ under the editor (quillibrant-editor.js, main.cpp beside
// this), as the editor's modules call it: the Emscripten module its script fills in, and
// one function a call. Those that answer in JSON give the answer read.
import { uploadSheet, withBytes } from '../shared/sheet.js';
import { versioned } from '../shared/version.js';
import { editor } from './state.js';

// The module the editor's C++ script finds (as `Module`); main.js gives it its start.
export const Module = {
  locateFile: (file, prefix) => prefix + versioned(file),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

const call = (name, types = [], args = []) => Module.ccall(name, 'number', types, args);
const json = (name, types = [], args = []) => JSON.parse(Module.UTF8ToString(call(name, types, args)));

// What the game's things are, the room's grid, the files the editor reads (main.cpp).
export const kinds = () => json('quill_editor_kinds');
// The sprite sheet's pixels, for the checker's look at the tiles.
export const useSheet = (image) => uploadSheet(Module, Module._quill_editor_sheet, image);
// Opens bytes (a file's, or text as UTF-8): {opened, problems} or {problem}.
export const openBytes = (bytes) =>
  withBytes(Module, bytes, (at, length) => JSON.parse(Module.UTF8ToString(Module._quill_editor_open(at, length))));
export const openText = (text) => openBytes(new TextEncoder().encode(text));
// The file as it now is, in the game's tidy layout.
export const fileText = () => Module.UTF8ToString(call('quill_editor_text'));

// A header field's number, by its name (kinds.header).
export const field = (name) => editor.kinds.header.indexOf(name);
// One change to room `level`; whether it changed the file.
export const setTile = (level, column, row, code) =>
  call('quill_editor_set_tile', ['number', 'number', 'number', 'number'], [level, column, row, code]) === 1;
export const setHeader = (level, name, value) =>
  call('quill_editor_set_header', ['number', 'number', 'number'], [level, field(name), value]) === 1;

// Room `level` as the file holds it: {header, codes}.
export const roomOf = (level) => json('quill_editor_room', ['number'], [level]);
// The checker's problems of the file, each with the room and the place it concerns.
export const problemsOf = () => json('quill_editor_problems');
// Where room `level`'s stranger, item and cat come to rest: {stranger, item, cat}, each
// {x, y, out} (out: it falls out of the room).
export const restOf = (level) => json('quill_editor_rest', ['number'], [level]);
// Room `level`'s goal marker: {from, rest, cell}.
export const goalOf = (level) => json('quill_editor_goal', ['number'], [level]);
// The sheet cell a tile code shows in a room of sheet row `row`: [left, top].
export const cellOf = (row, code) => json('quill_editor_cell', ['number', 'number'], [row, code]);
// The file as a level link ({link} or {problem}), and a level link's file ({levels} or {problem}).
export const linkOf = () => json('quill_editor_link');
export const fromLink = (link) => json('quill_editor_from_link', ['string'], [link]);
// Room `level` drawn on the room's canvas (width x height pixels) by the game's drawing.
export const drawRoom = (level, width, height) =>
  call('quill_editor_draw', ['number', 'number', 'number'], [level, width, height]);
// A header value of the room shown, by its name.
export const header = (name) => editor.room.header[field(name)];
