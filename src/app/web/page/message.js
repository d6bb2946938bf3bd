// message.js — the page's line over the picture: what went wrong, what the page's address
// asks that cannot be played (with the shipped levels offered in its place), and what the
// player is told once while the game plays on.
import { $ } from '../shared/dom.js';

// A problem with what the page's address asks for: said on the page (refuse).
export class Refusal extends Error {}

export function fail(message) {
  console.error(message);
  const p = $('message');
  p.classList.remove('note');
  p.textContent = message;
  p.hidden = false;
}

// One line saying why, and a button for the shipped levels (the page's own address, with
// nothing after it: no query, no '#').
export function refuse(message) {
  fail(message);
  const shipped = document.createElement('button');
  shipped.id = 'shipped';
  shipped.textContent = 'Play the shipped levels';
  shipped.addEventListener('click', () => location.assign(location.href.replace(/[?#].*$/, '')));
  $('message').append(shipped);
}

// A line for the player while the game plays on, until "OK" (a second one, meanwhile, goes
// below the first).
export function tell(message) {
  console.warn(message);
  const p = $('message');
  if (p.hidden || !p.classList.contains('note')) {
    p.textContent = '';
    p.classList.add('note');
    const ok = Object.assign(document.createElement('button'), { id: 'message-ok', textContent: 'OK' });
    ok.addEventListener('click', () => { p.hidden = true; });
    p.append(ok);
  }
  const ok = $('message-ok');
  if (ok.previousSibling) ok.before(document.createElement('br'));
  ok.before(message);
  p.hidden = false;
}
