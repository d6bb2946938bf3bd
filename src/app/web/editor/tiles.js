// tiles.js — the editor's tools for areas as pure functions on a room's grid (an array of
// rows of tile codes, as the game's C++ gives a room: bridge.js roomOf): a rectangle,
// filled or its outline, a flood fill, a block copied out of the grid and put back in at
// another place, and the cells two grids differ by (what the editor then writes through
// the game's C++). No function changes the grid it is given. tools.js applies them; the
// unit tests (tools/web/units-test.mjs) hold them to their cases.

// A rectangle between two corner cells [column, row], in any order: {x, y, w, h}.
export function rectOf([c0, r0], [c1, r1]) {
  const x = Math.min(c0, c1), y = Math.min(r0, r1);
  return { x, y, w: Math.abs(c1 - c0) + 1, h: Math.abs(r1 - r0) + 1 };
}

// The rectangle cut to the grid (w or h 0 when nothing of it lies in the grid).
export function clipped({ x, y, w, h }, grid) {
  const rows = grid.length, columns = rows ? grid[0].length : 0;
  const x0 = Math.max(0, x), y0 = Math.max(0, y);
  const x1 = Math.min(columns, x + w), y1 = Math.min(rows, y + h);
  return { x: x0, y: y0, w: Math.max(0, x1 - x0), h: Math.max(0, y1 - y0) };
}

const copyOf = (grid) => grid.map((row) => row.slice());

// The grid with the rectangle `rect` painted with `code`: every cell of it, or (outline)
// only its border.
export function withRect(grid, rect, code, outline = false) {
  const out = copyOf(grid);
  const { x, y, w, h } = clipped(rect, grid);
  for (let r = y; r < y + h; ++r) {
    for (let c = x; c < x + w; ++c) {
      const edge = r === rect.y || r === rect.y + rect.h - 1 || c === rect.x || c === rect.x + rect.w - 1;
      if (!outline || edge) out[r][c] = code;
    }
  }
  return out;
}

// The grid with the region of cells joined to `at` side by side (not corner to corner)
// that hold its code painted with `code`.
export function flooded(grid, [column, row], code) {
  const out = copyOf(grid);
  const rows = grid.length, columns = rows ? grid[0].length : 0;
  if (row < 0 || row >= rows || column < 0 || column >= columns) return out;
  const from = grid[row][column];
  if (from === code) return out;
  const stack = [[column, row]];
  out[row][column] = code;
  while (stack.length) {
    const [c, r] = stack.pop();
    for (const [dc, dr] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
      const nc = c + dc, nr = r + dr;
      if (nr >= 0 && nr < rows && nc >= 0 && nc < columns && out[nr][nc] === from) {
        out[nr][nc] = code;
        stack.push([nc, nr]);
      }
    }
  }
  return out;
}

// The block of codes the rectangle covers (cut to the grid): rows of codes.
export function blockOf(grid, rect) {
  const { x, y, w, h } = clipped(rect, grid);
  return grid.slice(y, y + h).map((row) => row.slice(x, x + w));
}

// The grid with `block` put in with its top-left cell at (x, y); what falls outside the
// grid is left out.
export function withBlock(grid, block, x, y) {
  const out = copyOf(grid);
  block.forEach((codes, dr) => codes.forEach((code, dc) => {
    const r = y + dr, c = x + dc;
    if (r >= 0 && r < out.length && c >= 0 && c < out[r].length) out[r][c] = code;
  }));
  return out;
}

// The cells where `after` differs from `before`: [[column, row, code], ...], row by row.
export function gridChanges(before, after) {
  const changes = [];
  after.forEach((codes, r) => codes.forEach((code, c) => {
    if (before[r][c] !== code) changes.push([c, r, code]);
  }));
  return changes;
}

// Whether cell [column, row] lies in the rectangle.
export const inRect = ({ x, y, w, h }, [column, row]) => column >= x && column < x + w && row >= y && row < y + h;
