// dom.js — the page's elements by id, for the page's and the editor's modules.
export const $ = (id) => document.getElementById(id);
