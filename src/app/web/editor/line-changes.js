// line-changes.js — a change to the level file as the lines it changed, for undo and redo
// (history.js) and the history kept in the browser. The file is always the game's tidy
// layout, 13 lines a level, so a change is a few lines.

// Which lines of the file a change changed: [[line, before, after], ...]; a change to the
// number of lines is the whole text, as [[-1, before, after]].
export function lineChanges(before, after) {
  const a = before.split('\n'), b = after.split('\n');
  if (a.length !== b.length) return [[-1, before, after]];
  const changes = [];
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) changes.push([i, a[i], b[i]]);
  return changes;
}

// The text with a change's lines put back (`side` 1) or put again (2).
export function withChanges(text, changes, side) {
  if (changes.length === 1 && changes[0][0] === -1) return changes[0][side];
  const lines = text.split('\n');
  for (const change of changes) lines[change[0]] = change[side];
  return lines.join('\n');
}

// Whether `text` is as a change left it (side 2: after it; side 1: before it), so that
// the change can be put back (or again): a history kept by another tab may not be.
export function fits(text, changes, side) {
  const lines = text.split('\n');
  return changes.every((c) => (c[0] === -1 ? text : lines[c[0]]) === c[side]);
}
