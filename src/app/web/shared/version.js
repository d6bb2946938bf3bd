// version.js — the build's version (tools/web/pack-page.js writes it in place of
// @VERSION@): every file of the page, the editor and the worker is fetched at an address
// that carries it, so that no two builds ever mix.
export const VERSION = '@VERSION@';
// Whether this script was stamped by the build (an unstamped one has no offline copy).
export const stamped = !VERSION.startsWith('@');
export const versioned = (file) => `${file}?v=${VERSION}`;
