// game.js — the game as the page's modules reach it: the Emscripten module that the
// game's script (quillibrant.js, built from main.cpp beside this) fills in, the numbers,
// names and paths the game gives the page (quill_constants, read once the game runs), the
// canvas the game draws on, and the few questions the page asks the game.
import { CanvasDrawing } from '../shared/canvas.js';
import { versioned } from '../shared/version.js';

// The game's constants (main.cpp's quill_constants): the picture's size, the window
// events, the sound statuses, the music's number, the touch controls' numbers, the level
// count and the shipped level file. Empty until readConstants.
export const constants = {};

// The game's screen: the page's canvas, drawn on by the game's C++.
export const drawing = new CanvasDrawing();

// The module the game's script finds (as `Module`) and fills in; main.js gives it the
// game's code and its start.
export const Module = {
  noInitialRun: true,
  locateFile: (file, prefix) => prefix + versioned(file),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

export function readConstants() {
  Object.assign(constants, JSON.parse(Module.UTF8ToString(Module._quill_constants())));
}

// A window event, by its name in the game's event list ("LostFocus", "GainedFocus",
// "MouseButtonPressed", "Resized").
export const windowEvent = (name) => Module._quill_event(constants.event[name]);
// A few facts about the game (quill_status): the screen, the level, paused, steps, ...
export const status = () => JSON.parse(Module.UTF8ToString(Module._quill_status()));
// The levels played, as a level file's tidy text.
export const levelsText = () => Module.UTF8ToString(Module._quill_levels_text());
// A C++ function's string answer.
export const answerOf = (name, types, args) => Module.UTF8ToString(Module.ccall(name, 'number', types, args));
