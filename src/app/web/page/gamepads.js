// gamepads.js — gamepads, read, not heard: each animation frame the game asks for the
// pads (pollPads, from the web platform's C++), and every button and the left stick's
// position that changed since the last poll go to the game's input map, with the pad's
// layout ("standard" or not).
import { Module } from './game.js';

const pads = [];  // what each gamepad held at the last poll: {buttons, axis}

export function pollPads() {
  const now = navigator.getGamepads ? navigator.getGamepads() : [];
  const count = Math.max(now.length, pads.length);
  for (let i = 0; i < count; ++i) {
    const pad = now[i] && now[i].connected ? now[i] : null;
    const was = pads[i] || null;
    if (!pad) {
      if (was) { Module._quill_pad_disconnected(i); pads[i] = null; }
      continue;
    }
    if (!was) Module._quill_pad_connected(i, pad.mapping === 'standard' ? 1 : 0);
    const held = { buttons: pad.buttons.map((b) => b.pressed), axis: pad.axes.length ? pad.axes[0] : 0 };
    held.buttons.forEach((down, b) => {
      if (down !== (was ? !!was.buttons[b] : false)) Module._quill_pad_button(i, b, down ? 1 : 0);
    });
    if (!was || held.axis !== was.axis) Module._quill_pad_axis(i, 0, held.axis * 100);
    pads[i] = held;
  }
}
