// solver-worker.js — the level tools in a Web Worker, for the page and the level editor
// (shared/level-tools.js asks it): the solver and a run link's check, answered by the
// game's own C++ (quillibrant-worker.js, main.cpp beside this). Messages in: {job, op,
// ...}; out: {job, result} (the C++'s JSON answer, read), and {job, progress} while a
// search goes on ({job, progress, found} for each way through found on the way: the first,
// then each shorter, `found` shaped as the answer). A search is cancelled by ending the
// worker (terminate) and starting another.
//   {op: 'solve', levels, level, maxStates}   the solver's verdict, script and route
//                                  through level `level` of a level file's text (the
//                                  editor's verdict, the page's routes), searching at most
//                                  `maxStates` states (missing: the solver's own bound)
//   {op: 'verify', link, levels}   a run link played again (on `levels`, the game's own
//                                  level file's text, when it carries none: the page's
//                                  #run=)
const waiting = [];
let ready = false;

// The worker's own address carries the build's version (?v=...): so do the files it loads.
const VERSION_QUERY = self.location.search;

const Module = {
  locateFile: (file, prefix) => prefix + file + VERSION_QUERY,
  onRuntimeInitialized() {
    ready = true;
    for (const message of waiting.splice(0)) answer(message);
  },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
self.Module = Module;

const json = (pointer) => JSON.parse(Module.UTF8ToString(pointer));

const OPS = {
  solve: (m, job) => json(Module.ccall('quill_worker_solve', 'number', ['number', 'string', 'number', 'number'],
                                       [job, m.levels, m.level, Number(m.maxStates) || 0])),
  verify: (m) => json(Module.ccall('quill_worker_verify', 'number', ['string', 'string'], [m.link, m.levels])),
};

function answer({ job, op, ...m }) {
  const result = Object.prototype.hasOwnProperty.call(OPS, op) ? OPS[op](m, job) : { problem: `no such job: ${op}` };
  postMessage({ job, result });
}

self.onmessage = (e) => {
  if (ready) answer(e.data);
  else waiting.push(e.data);
};

self.importScripts('quillibrant-worker.js' + VERSION_QUERY);
