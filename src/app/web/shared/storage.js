// storage.js — the browser's storage, every use guarded, for the page (the mute, the
// racer's choices, the best runs) and the editor (the work and its history). A storage
// that throws (a private window, storage turned off, a frame denied it, a full one) keeps
// nothing and changes nothing else; `set` says whether it kept the value, for the caller
// to say so (`remove` too).
export const storage = {
  get(key) {
    try { return window.localStorage.getItem(key); } catch { return null; }
  },
  set(key, value) {
    try { window.localStorage.setItem(key, value); return true; } catch { return false; }
  },
  remove(key) {
    try { window.localStorage.removeItem(key); return true; } catch { return false; }
  },
};
