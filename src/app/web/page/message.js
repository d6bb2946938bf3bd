// message.js — the page's line over the picture: what went wrong, what the page's address
// asks that cannot be played (with the shipped levels offered in its place), and what the
// player is told once while the game plays on.
import { $ } from '../shared/dom.js';

// A problem with what the page's address asks for: said on the page (refuse).
export class Refusal extends Error {}

// The line says `message`; what the player was being told stays below it.
export function fail(message) {
  console.error(message);
  const p = $('message');
  const told = p.hidden || !p.classList.contains('note') ? []
    : [...p.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE);
  p.classList.remove('note');
  p.textContent = message;
  for (const line of told) p.append(document.createElement('br'), line);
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
  $('message').firstChild.after(shipped);
}

// A line for the player while the game plays on, until "OK" (another one goes below it;
// below a failure's line, it stays with that).
export function tell(message) {
  console.warn(message);
  const p = $('message');
  if (p.hidden) {
    p.textContent = '';
    p.classList.add('note');
    const ok = Object.assign(document.createElement('button'), { id: 'message-ok', textContent: 'OK' });
    ok.addEventListener('click', () => { p.hidden = true; });
    p.append(ok);
  }
  const ok = $('message-ok');
  if (!ok) p.append(document.createElement('br'), message);
  else if (ok.previousSibling) ok.before(document.createElement('br'), message);
  else ok.before(message);
  p.hidden = false;
}
