// message.js — the page's line over the picture: what went wrong, and what the page's
// address asks that cannot be played (with the shipped levels offered in its place).
import { $ } from '../shared/dom.js';

// A problem with what the page's address asks for: said on the page (refuse).
export class Refusal extends Error {}

export function fail(message) {
  console.error(message);
  const p = $('message');
  p.textContent = message;
  p.hidden = false;
}

// One line saying why, and a button for the shipped levels (the page's own address, with
// nothing after '#').
export function refuse(message) {
  fail(message);
  const shipped = document.createElement('button');
  shipped.id = 'shipped';
  shipped.textContent = 'Play the shipped levels';
  shipped.addEventListener('click', () => location.assign(location.href.replace(/#.*$/, '')));
  $('message').append(shipped);
}
