// The reading view's paragraphs and its choice.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { paragraphs, readingChosen } from '../../../runtime/frontends/web/page/reading.js';

test('a screen\'s rows as paragraphs: wrapped rows joined, short rows kept as lines', () => {
  const wrapped = 'You stand at the entrance of an old stone structure, half sunk in';
  assert.ok(wrapped.length >= 60);
  const cases = [
    ['', []],
    ['one\n', [['one']]],
    [`${wrapped}\nthe ground. Ivy covers it.\n`, [[`${wrapped} the ground. Ivy covers it.`]]],
    ['                               Gravenhold\n                                 Written by\n\nPRESS ANY KEY...\n',
      [['Gravenhold', 'Written by'], ['PRESS ANY KEY...']]],
    ['a    spaced   row\n\n\nnext\n', [['a spaced row'], ['next']]],
    [`${wrapped}\n\nnew paragraph\n`, [[wrapped], ['new paragraph']]],
  ];
  for (const [text, wanted] of cases) assert.deepEqual(paragraphs(text), wanted, JSON.stringify(text));
});

test('the reading view is chosen for a narrow view unless the player chose', () => {
  const cases = [
    [390, null, true], [430, null, true], [719, null, true], [720, null, false], [844, null, false],
    [1280, null, false], [390, 'picture', false], [1280, 'reading', true], [1280, 'junk', false],
  ];
  for (const [width, stored, reading] of cases)
    assert.equal(readingChosen({ width, height: 800 }, stored), reading, `${width} ${stored}`);
});
