// canvas.js — the game's drawing on a canvas, for the game's page and the level editor's:
// what the game's C++ draws (the web platform's canvas, src/platform/web/WebPlatform.cpp,
// calls Quill.clear, drawSprite, drawText and drawRect, and measures with textWidth), drawn
// as the desktop window draws it. Each page makes one CanvasDrawing for its canvas and puts its drawing calls on its
// `Quill` object (drawingCalls).

export class CanvasDrawing {
  constructor() {
    this.canvas = null;      // the canvas drawn on (the page's: the game's window in size)
    this.ctx = null;
    this.sheets = [];        // the decoded sprite sheets, by the game's image number
    this.fontFamily = null;  // the game font's family, once loaded
    this.textCanvas = null;  // for stretched text, made when needed
  }

  // Draws on `canvas` from now on.
  attach(canvas) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.ctx.imageSmoothingEnabled = false;
  }

  clear(r, g, b, a) {
    const c = this.ctx;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.globalAlpha = 1;
    c.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
    c.fillRect(0, 0, this.canvas.width, this.canvas.height);
  }

  // A sheet cell at window pixel (x, y), scaled, mirrored within its own area and turned
  // counter-clockwise by `angle` degrees about its top-left corner.
  drawSprite(image, left, top, width, height, x, y, scaleX, scaleY, mirrored, angle, alpha) {
    const sheet = this.sheets[image];
    if (!sheet) return;
    const c = this.ctx;
    c.globalAlpha = alpha / 255;
    if (angle === 0) {
      // On the pixel grid as the desktop's rasteriser puts it: whole pixels, nearest texel.
      c.setTransform(1, 0, 0, 1, Math.round(x), Math.round(y));
    } else {
      c.setTransform(1, 0, 0, 1, x, y);
      c.rotate(-angle * Math.PI / 180);
    }
    c.scale(scaleX, scaleY);
    if (mirrored) { c.translate(width, 0); c.scale(-1, 1); }
    c.drawImage(sheet, left, top, width, height, 0, 0, width, height);
    c.globalAlpha = 1;
  }

  // Text at its on-screen size: the first line's baseline one character size below the
  // top, one em between lines (the font's own line spacing). A view that is not square to
  // the window stretches the text as a picture, as the desktop stretches its glyphs (the
  // font's pixels drawn stretched as outlines would show seams between them).
  drawText(text, x, y, size, stretchY, r, g, b, a) {
    if (!this.fontFamily) return;
    const lines = text.split('\n');
    const paint = (c) => {
      c.font = `${size}px "${this.fontFamily}"`;
      c.textBaseline = 'alphabetic';
      c.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
      lines.forEach((line, i) => c.fillText(line, 0, size * (i + 1)));
    };
    const c = this.ctx;
    if (stretchY === 1) {
      c.setTransform(1, 0, 0, 1, x, y);
      paint(c);
      return;
    }
    const w = this.canvas.width, h = Math.ceil(size * (lines.length + 1));
    if (!this.textCanvas || this.textCanvas.height < h) {
      // Safari before 16.4 has no OffscreenCanvas: a canvas of the page's, never shown.
      this.textCanvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(w, h)
        : Object.assign(document.createElement('canvas'), { width: w, height: h });
    }
    const t = this.textCanvas.getContext('2d');
    t.setTransform(1, 0, 0, 1, 0, 0);
    t.clearRect(0, 0, w, this.textCanvas.height);
    paint(t);
    c.setTransform(1, 0, 0, stretchY, x, y);
    c.imageSmoothingEnabled = true;
    c.drawImage(this.textCanvas, 0, 0);
    c.imageSmoothingEnabled = false;
  }

  // How wide one line of text is at character size `size`, in canvas pixels, rounded up
  // to a whole pixel (the width of the band the timer's lines stand on).
  textWidth(text, size) {
    if (!this.fontFamily) return 0;
    const c = this.ctx;
    c.font = `${size}px "${this.fontFamily}"`;
    return Math.ceil(c.measureText(text).width);
  }

  drawRect(x, y, width, height, r, g, b, a) {
    const c = this.ctx;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.fillStyle = `rgba(${r},${g},${b},${a / 255})`;
    c.fillRect(x, y, width, height);
  }
}

// The calls the game's C++ makes on a page's `Quill` object to draw, on `drawing`.
export function drawingCalls(drawing) {
  return {
    clear: drawing.clear.bind(drawing),
    drawSprite: drawing.drawSprite.bind(drawing),
    drawText: drawing.drawText.bind(drawing),
    drawRect: drawing.drawRect.bind(drawing),
    textWidth: drawing.textWidth.bind(drawing),
  };
}
