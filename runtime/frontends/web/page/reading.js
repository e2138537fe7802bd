// The reading view's text and its choice, as plain functions.

// Rows this long or longer were wrapped by the game and run on into the next; a shorter row ends
// its line (a title, a list, the last row of a paragraph).
const wrappedRow = 60;

// A screen's new rows (one a line, an empty line between paragraphs) as paragraphs, each a list
// of lines to show: wrapped rows joined, the game's indents and spacing dropped.
export function paragraphs(text) {
  const result = [];
  let lines = null, runOn = false;
  for (const row of text.replace(/\n$/, '').split('\n')) {
    if (row.trim() === '') {
      lines = null;
      continue;
    }
    if (!lines) {
      lines = [];
      result.push(lines);
      runOn = false;
    }
    const words = row.trim().replace(/ {2,}/g, ' ');
    if (runOn) lines[lines.length - 1] += ' ' + words;
    else lines.push(words);
    runOn = row.length >= wrappedRow;
  }
  return result;
}

// About 10 CSS pixels a character are needed to read the 80 columns: a view narrower than that
// (a phone in portrait) reads the game as text, unless the player chose otherwise. A landscape
// phone or a tablet is wide enough for the picture.
export const readableWidth = 80 * 9;

export function readingChosen(view, stored) {
  if (stored === 'reading' || stored === 'picture') return stored === 'reading';
  return view.width < readableWidth;
}
