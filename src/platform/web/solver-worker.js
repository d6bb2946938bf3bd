// solver-worker.js — the level tools in a Web Worker, for the page and the level editor:
// the checker, the solver, level links and the goal marker's resting place, answered by the
// game's own C++ (quillibrant-worker.js). Messages in: {job, op, ...}; out: {job, result}
// (the C++'s JSON answer, read), and {job, progress} while a search goes on ({job,
// progress, found} for each way through found on the way: the first, then each shorter,
// `found` shaped as the answer). A search is cancelled by ending the worker (terminate)
// and starting another.
//   {op: 'sheet', rgba, width, height}        the sprite sheet's pixels, for the checker
//   {op: 'check', levels}                     the checker's problems of a level file's text
//   {op: 'solve', levels, level}              the solver's verdict, script and route
//   {op: 'link', levels} / {op: 'fromLink', link} / {op: 'goal', levels, level}
//   {op: 'verify', link, levels}              a run link played again (on `levels`, the
//                                             game's own, when it carries none)
'use strict';

const waiting = [];
let ready = false;

// The worker's own address carries the build's version (?v=...): so do the files it loads.
const VERSION_QUERY = self.location.search;

var Module = {
  locateFile: (file, prefix) => prefix + file + VERSION_QUERY,
  onRuntimeInitialized() {
    ready = true;
    for (const message of waiting.splice(0)) answer(message);
  },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

function json(pointer) { return JSON.parse(Module.UTF8ToString(pointer)); }

function answer({ job, op, ...m }) {
  let result = null;
  switch (op) {
    case 'sheet': {
      const pixels = Module._malloc(m.rgba.length);
      Module.HEAPU8.set(m.rgba, pixels);
      Module._quill_worker_sheet(pixels, m.width, m.height);
      Module._free(pixels);
      result = true;
      break;
    }
    case 'check':
      result = json(Module.ccall('quill_worker_check', 'number', ['string'], [m.levels]));
      break;
    case 'solve':
      result = json(Module.ccall('quill_worker_solve', 'number', ['number', 'string', 'number'],
                                 [job, m.levels, m.level]));
      break;
    case 'link':
      result = json(Module.ccall('quill_worker_link', 'number', ['string'], [m.levels]));
      break;
    case 'fromLink':
      result = json(Module.ccall('quill_worker_from_link', 'number', ['string'], [m.link]));
      break;
    case 'goal':
      result = json(Module.ccall('quill_worker_goal', 'number', ['string', 'number'], [m.levels, m.level]));
      break;
    case 'verify':
      result = json(Module.ccall('quill_worker_verify', 'number', ['string', 'string'], [m.link, m.levels]));
      break;
    default:
      result = { problem: `no such job: ${op}` };
  }
  postMessage({ job, result });
}

onmessage = (e) => {
  if (ready) answer(e.data);
  else waiting.push(e.data);
};

importScripts('quillibrant-worker.js' + VERSION_QUERY);
