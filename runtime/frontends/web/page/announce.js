// What a screen reader is told of a new screen, as a plain function: the same in both views.

// `shown` is the screen's new rows as paragraphs (reading.js), each a list of lines; `prompt` the
// prompt it waits at (null when it waits for a key) and `timeLeft` the time left in words. What
// is new comes first, a paragraph a line, then the time left at a prompt; '' for nothing new.
export function announcement(shown, { prompt, timeLeft }) {
  if (!shown.length) return '';
  const told = shown.map((lines) => lines.join(' '));
  if (prompt !== null && timeLeft) told.push('Time left: ' + timeLeft + '.');
  return told.join('\n');
}
