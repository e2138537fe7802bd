// What a screen reader is told of a new screen, as a plain function of the rows.

// A screen differs from the one announced last in this many rows or more; fewer (the countdown,
// the typed command) are left to the text copy, which a reader reads when asked.
const newScreenRows = 3;

// The text to announce for `rows` when they make a new screen after `announced` (the rows
// announced last): its rows that are not blank, one a line. null when they do not.
export function announcement(announced, rows) {
  let changed = 0;
  for (let i = 0; i < Math.max(rows.length, announced.length); i++)
    if (rows[i] !== announced[i]) changed++;
  if (changed < newScreenRows) return null;
  return rows.filter((row) => row.length > 0).join('\n');
}
