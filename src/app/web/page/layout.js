// layout.js — the page on any screen. The picture at the largest whole multiple of its
// size that fits the window, or, where even 1x does not fit, at the largest fraction (on
// whole device pixels), crisp; centred. The bar below it (title, help, sound note, with
// the page's buttons on top) only where it fits whole; elsewhere the buttons go to a
// margin beside or above the picture, or over its corner (fading while the mouse rests),
// and the help opens from "?". The touch controls sit at the bottom corners, below the
// picture where the screen has room, over it where not. A resize is the game window's
// resize (it pauses the game), going into or out of fullscreen is not.
import { $ } from '../shared/dom.js';
import { onPress } from './buttons.js';
import { constants, drawing, windowEvent } from './game.js';

const GAP = 8;       // between the picture, the buttons and the bar
const PAD_EDGE = 12; // the touch controls' distance from the screen's edge

let fullscreenAt = -Infinity;  // when the page last went into or out of fullscreen
let idleTimer = null;

const gcd = (a, b) => (b ? gcd(b, a % b) : a);

// The picture's size on the page, in CSS pixels, for a window of `width` x `height` CSS
// pixels at `ratio` device pixels each and a picture of `pictureWidth` x `pictureHeight`:
// {width, height}. A whole multiple of the picture where 1x fits; else the largest
// fraction whose width is whole device pixels in the picture's shape (640 x 384 is 5 : 3,
// so a multiple of 5), never less than one such unit.
export function pictureSize(width, height, ratio, [pictureWidth, pictureHeight]) {
  const exact = Math.min(width / pictureWidth, height / pictureHeight);
  if (exact >= 1) return { width: pictureWidth * Math.floor(exact), height: pictureHeight * Math.floor(exact) };
  const g = gcd(pictureWidth, pictureHeight), unit = pictureWidth / g;
  const device = Math.max(unit, Math.floor(pictureWidth * exact * ratio / unit) * unit);
  return { width: device / ratio, height: device * (pictureHeight / g) / unit / ratio };
}

export function fit() {
  document.body.classList.remove('help-open');
  const W = window.innerWidth, H = window.innerHeight, dpr = window.devicePixelRatio || 1;
  const { width: w, height: h } = pictureSize(W, H, dpr, constants.picture);
  const snap = (v) => Math.round(v * dpr) / dpr;
  const gap = GAP;
  const tools = $('tools'), bar = $('bar'), pad = $('pad');
  const touchShown = document.body.classList.contains('touch');
  const padHeight = touchShown ? pad.querySelector('.walk').offsetHeight + 2 * PAD_EDGE : 0;
  tools.className = 'row';
  bar.style.width = `${Math.min(W, Math.max(w, Math.min(W, constants.picture[0])))}px`;
  // Below the picture: "Copy a link to this run" and "Play again" once the game has
  // ended, the buttons, the bar.
  const enders = [$('copy-run'), $('again')].filter((b) => !b.hidden);
  const endersWidth = enders.reduce((sum, b) => sum + b.offsetWidth, 0) + gap * Math.max(0, enders.length - 1);
  const againHeight = enders.length ? Math.max(...enders.map((b) => b.offsetHeight)) + gap : 0;
  const below = gap + againHeight + tools.offsetHeight + gap + bar.scrollHeight;
  const barShown = H - h >= below + padHeight;
  document.body.classList.toggle('bar-below', barShown);
  const block = h + (barShown ? below : 0);
  const room = H - h >= padHeight + (block - h) ? H - padHeight : H;
  const top = snap(Math.max(0, (room - block) / 2)), left = snap((W - w) / 2);
  Object.assign(drawing.canvas.style, { left: `${left}px`, top: `${top}px`, width: `${w}px`, height: `${h}px` });
  const placeEnders = (y) => {
    let x = left + (w - endersWidth) / 2;
    for (const b of enders) {
      Object.assign(b.style, { left: `${snap(x)}px`, top: `${snap(y)}px` });
      x += b.offsetWidth + gap;
    }
  };
  if (barShown) {
    const y = top + h + gap;
    placeEnders(y);
    tools.style.left = `${snap((W - tools.offsetWidth) / 2)}px`;
    tools.style.top = `${y + againHeight}px`;
    bar.style.left = `${snap((W - bar.offsetWidth) / 2)}px`;
    bar.style.top = `${y + againHeight + tools.offsetHeight + gap}px`;
  } else {
    // "Play again" over the picture's lower part; the buttons in a margin, or over a corner.
    placeEnders(top + h - (againHeight - gap) - Math.min(24, h / 10));
    bar.style.left = bar.style.top = '';
    tools.className = 'column';
    if (left >= tools.offsetWidth + 2 * gap) {
      tools.style.left = `${W - gap - tools.offsetWidth}px`;
      tools.style.top = `${gap}px`;
    } else {
      tools.className = top >= tools.offsetHeight + 2 * gap ? 'row' : 'row over';
      tools.style.left = `${W - gap - tools.offsetWidth}px`;
      tools.style.top = `${gap}px`;
    }
  }
  // Messages over the picture's upper part; a run's verdict over its top-right corner
  // (below the buttons where they sit over that corner).
  Object.assign($('message').style, { left: `${left}px`, top: `${top}px`, width: `${w}px` });
  const t = tools.getBoundingClientRect();
  const over = t.left < left + w && t.right > left && t.top < top + h && t.bottom > top;
  Object.assign($('run-verdict').style, { right: `${snap(W - left - w)}px`, top: `${over ? t.bottom + gap : top}px`,
                                          maxWidth: `${Math.max(200, w / 2)}px` });
}

// The mouse resting over the picture: the buttons over its corner fade away.
export function restless() {
  document.body.classList.remove('idle');
  clearTimeout(idleTimer);
  idleTimer = setTimeout(() => document.body.classList.add('idle'), 2500);
}

// The whole page goes fullscreen (its buttons and controls with the picture). The switch
// is no resize to the game, as on the desktop: it does not pause.
const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
export function toggleFullscreen() {
  fullscreenAt = performance.now();
  const root = document.documentElement;
  const done = (p) => { if (p && p.catch) p.catch(() => {}); };
  if (fullscreenElement()) done((document.exitFullscreen || document.webkitExitFullscreen).call(document));
  else if (root.requestFullscreen) done(root.requestFullscreen());
  else if (root.webkitRequestFullscreen) root.webkitRequestFullscreen();
}

// The page's first layout, before the game runs.
export function firstLayout() {
  if (!(document.fullscreenEnabled || document.webkitFullscreenEnabled)) $('fullscreen').hidden = true;
  fit();
  restless();
}

export function listen() {
  window.addEventListener('pointermove', (e) => { if (e.pointerType === 'mouse') restless(); });
  // A resize pauses the game, as the desktop window's does; going into or out of
  // fullscreen does not (the browser resizes the page just before it says so, in the same
  // frame: the resize is judged a moment later).
  const sawFullscreen = () => { fullscreenAt = performance.now(); fit(); };
  document.addEventListener('fullscreenchange', sawFullscreen);
  document.addEventListener('webkitfullscreenchange', sawFullscreen);
  // A new pixel ratio alone (the window moved to another screen) moves the picture onto
  // the new device pixels; it is no resize to the game.
  const watchRatio = () => {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    const changed = () => {
      if (query.removeEventListener) query.removeEventListener('change', changed);
      else query.removeListener(changed);  // Safari before 14
      fit();
      watchRatio();
    };
    if (query.addEventListener) query.addEventListener('change', changed);
    else query.addListener(changed);
  };
  watchRatio();
  window.addEventListener('resize', () => {
    fit();
    setTimeout(() => {
      if (performance.now() - fullscreenAt > 1000) windowEvent('Resized');
    }, 50);
  });
  onPress($('fullscreen'), toggleFullscreen);
  onPress($('help-button'), () => document.body.classList.toggle('help-open'));
  $('bar').addEventListener('click', () => document.body.classList.remove('help-open'));
}
