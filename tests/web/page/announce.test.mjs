// What a screen reader is told of a screen's new rows: a paragraph a line, what is new first,
// then the time left when the screen waits at a prompt.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { announcement } from '../../../runtime/frontends/web/page/announce.js';

test('the new paragraphs first, the time left last and only at a prompt', () => {
  const moved = [['Moves: 2'], ['A vast collection of small stone rooms,', 'with holes in every wall.']];
  const cases = [
    ['a prompt', moved, '> ', '9 minutes 41 seconds',
      'Moves: 2\nA vast collection of small stone rooms, with holes in every wall.\nTime left: 9 minutes 41 seconds.'],
    ['a prompt without a countdown', [['Moves: 1']], '> ', '', 'Moves: 1'],
    ['a screen waiting for a key', [['EAST, WEST, OR SOUTH'], ['PRESS ANY KEY...']], null, '3 minutes',
      'EAST, WEST, OR SOUTH\nPRESS ANY KEY...'],
    ['nothing new', [], '> ', '9 minutes', ''],
  ];
  for (const [what, shown, prompt, timeLeft, told] of cases)
    assert.equal(announcement(shown, { prompt, timeLeft }), told, what);
});
