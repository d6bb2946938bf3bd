// sw.js — the page's service worker: after one visit the game loads and plays with no
// network. It keeps every file of one build in a cache named by the build's version
// (tools/web/pack-page.js writes VERSION and FILES). The page itself is asked of the
// network first, so that a new build shows on the very next visit; with no network, the
// kept page is used. Every other file is taken from the cache when it is there: its
// address carries the version, so a page of another build asks for other addresses and
// they come from the network. A new version's worker takes over at once and drops the
// caches of the builds before it.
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
  if (request.mode === 'navigate') {
    // The page, whatever its query (?replay=...): the network's, or the kept one.
    event.respondWith(fetch(request).catch(() =>
      caches.match(new URL('./', self.registration.scope).href, { cacheName: CACHE })
        .then((kept) => kept || Response.error())));
    return;
  }
  event.respondWith(caches.match(request).then((kept) => kept || fetch(request)));
});
