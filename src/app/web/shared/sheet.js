// sheet.js — bytes handed to the game's C++ in its own memory: a file's bytes, and the
// sprite sheet's pixels (RGBA, row by row) for the checker's look at the tiles' cells.

// `use(pointer, length)` with `bytes` copied into the C++'s memory of `module` (freed
// after); what it answers.
export function withBytes(module, bytes, use) {
  const at = module._malloc(Math.max(1, bytes.length));
  module.HEAPU8.set(bytes, at);
  try {
    return use(at, bytes.length);
  } finally {
    module._free(at);
  }
}

// The decoded sheet `image`'s pixels to `upload(pointer, width, height)`, a C++ function
// of `module`.
export function uploadSheet(module, upload, image) {
  const c = Object.assign(document.createElement('canvas'), { width: image.width, height: image.height }).getContext('2d');
  c.drawImage(image, 0, 0);
  const rgba = c.getImageData(0, 0, image.width, image.height).data;
  withBytes(module, rgba, (pixels) => upload(pixels, image.width, image.height));
}
