// level-tools.js — the level tools' Web Worker (src/app/web/worker) as the page and the
// editor ask it: started the first time it is needed (or beforehand, with start), each
// question a job with its own answer and, while a search goes on, its progress. A search
// is cancelled by ending the worker; the next question starts another, or a spare one,
// started beforehand, takes over at once.
import { versioned } from './version.js';

// What a question cancelled under way rejects with.
export class Cancelled extends Error {}

export class LevelTools {
  // `keepSpare`: keep a second worker started once the first has answered, to take over
  // at once from one ended (the editor, which ends a search at every change).
  constructor({ keepSpare = false } = {}) {
    this.keepSpare = keepSpare;
    this.worker = null;
    this.spare = null;
    this.job = 0;
    this.waiting = new Map();  // job -> {resolve, reject, onProgress}
  }

  // Starts the worker now, if it is not running; throws where no worker may start (a
  // page opened from a file, say).
  start() {
    if (this.worker) return;
    this.worker = this.spare || this.newWorker();
    this.spare = null;
  }

  // The worker's answer to `message` ({op, ...}: solver-worker.js); `onProgress(states, found)`
  // hears a search's progress. Rejects when the worker cannot start or fails, and with
  // Cancelled when the question is cancelled.
  ask(message, onProgress = null) {
    try {
      this.start();
    } catch (e) {
      return Promise.reject(e);
    }
    const job = ++this.job;
    return new Promise((resolve, reject) => {
      this.waiting.set(job, { resolve, reject, onProgress });
      this.worker.postMessage({ job, ...message });
    });
  }

  // Ends every question under way, with the worker answering them.
  cancel() {
    if (!this.worker || this.waiting.size === 0) return;
    this.worker.terminate();
    this.worker = null;
    this.fail(new Cancelled('cancelled'));
    if (!this.keepSpare) return;
    this.start();
    setTimeout(() => { if (!this.spare) this.spare = this.newWorker(); }, 0);
  }

  newWorker() {
    const worker = new Worker(versioned('solver-worker.js'));
    worker.onmessage = (e) => { if (worker === this.worker) this.heard(e.data); };
    worker.onerror = (e) => {
      e.preventDefault();
      if (worker !== this.worker) return;
      this.worker = null;
      this.fail(new Error(e.message || 'the level tools could not start'));
    };
    return worker;
  }

  heard({ job, result, progress, found }) {
    const w = this.waiting.get(job);
    if (!w) return;
    if (progress !== undefined) {
      // `found`: a way through, while the search looks on for a shorter one.
      if (w.onProgress) w.onProgress(progress, found);
      return;
    }
    this.waiting.delete(job);
    // The spare starts once the first answer is in, not to slow the first search.
    if (this.keepSpare && !this.spare) this.spare = this.newWorker();
    w.resolve(result);
  }

  fail(error) {
    const waiting = [...this.waiting.values()];
    this.waiting.clear();
    for (const w of waiting) w.reject(error);
  }
}
