// sw.js — the page's service worker: after one visit the game loads and plays with no
// network. It keeps the game's files of one build in a cache named by the build's version
// (tools/web/pack-page.js writes VERSION and FILES); the level tools' worker and the level
// editor are kept the first time a player asks for them. A page (the game's, the
// editor's) is asked of the network first, so that a new build shows on the very next
// visit; with no network, the kept page is used. Every other file is taken from the cache
// when it is there: its address carries the version, so a page of another build asks for
// other addresses and they come from the network. A new version's worker takes over at
// once and drops the caches of the builds before it.
'use strict';
const VERSION = '@VERSION@';
const FILES = '@FILES@';
const CACHE = `quillibrant-${VERSION}`;

self.addEventListener('install', (event) => {
  // `no-cache`: each file is checked with the server (an unchanged file comes back as
  // "not modified", from the browser's own cache), never taken stale.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('quillibrant-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const url = new URL(request.url);
  if (request.mode === 'navigate') {
    // A page, whatever its query (?replay=...): the network's (the editor's kept for
    // later), or the kept one.
    const start = new URL('./', self.registration.scope).href;
    const page = /\/(index\.html)?$/.test(url.pathname) ? start : url.origin + url.pathname;
    event.respondWith(fetch(request).then((answer) => {
      if (answer.ok && page !== start) {
        const copy = answer.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(page, copy)));
      }
      return answer;
    }, () => caches.match(page, { cacheName: CACHE }).then((kept) => kept || Response.error())));
    return;
  }
  // A file of this build not kept yet (the worker's, the editor's) is kept once fetched.
  const ours = url.searchParams.get('v') === VERSION;
  event.respondWith(caches.match(request).then((kept) => kept || fetch(request).then((answer) => {
    if (ours && answer.ok) {
      const copy = answer.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return answer;
  })));
});
