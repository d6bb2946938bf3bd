// buttons.js — how the page's buttons act: on a click, and on a finger lifted from one (a
// tap while another finger holds a touch control is no click to the browser); and the
// buttons over the picture take no focus from the game.

// `act` when `button` is pressed.
export function onPress(button, act) {
  let tappedAt = -Infinity;
  button.addEventListener('pointerup', (e) => {
    if (e.pointerType === 'mouse') return;
    tappedAt = e.timeStamp;
    act();
  });
  button.addEventListener('click', (e) => { if (e.timeStamp - tappedAt > 1000) act(); });
}

// A click on one of the page's tool buttons leaves the keyboard where it was.
export function keepFocusFromTools() {
  for (const b of document.querySelectorAll('#tools button')) b.addEventListener('mousedown', (e) => e.preventDefault());
}
