// What a screen reader is told: a new screen once, its rows that are not blank; a change of a
// row or two (the countdown, the typed command) is not announced.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { announcement } from '../../../runtime/frontends/web/page/announce.js';

const turn = ['', '  9:55.2', '  Gravenhold', '', 'Moves: 0', '>'];
const changed = (rows, edits) => rows.map((row, i) => edits[i] ?? row);

test('a new screen is announced, its blank rows left out', () => {
  assert.equal(announcement([], turn), '  9:55.2\n  Gravenhold\nMoves: 0\n>');
  const look = ['', '  9:50.1', 'A dark hall.', '', 'PRESS ANY KEY...', ''];
  assert.equal(announcement(turn, look), '  9:50.1\nA dark hall.\nPRESS ANY KEY...');
});

test('a change of fewer than three rows is not announced', () => {
  const cases = [
    ['the same screen', turn],
    ['the countdown', changed(turn, { 1: '  9:55.1' })],
    ['the countdown and the typed command', changed(turn, { 1: '  9:55.1', 5: '> LOOK' })],
  ];
  for (const [what, rows] of cases) assert.equal(announcement(turn, rows), null, what);
  assert.notEqual(announcement(turn, changed(turn, { 1: '  9:55.1', 4: 'Moves: 1', 5: '> N' })),
    null, 'three rows');
});

test('rows added or taken away count as changed', () => {
  assert.notEqual(announcement(turn, turn.slice(0, 3)), null);
  assert.equal(announcement(turn, [...turn, 'x', 'y']), null);
  assert.notEqual(announcement(turn, [...turn, 'x', 'y', 'z']), null);
});

test('a screen of blank rows is announced as empty text', () => {
  assert.equal(announcement(turn, turn.map(() => '')), '');
});
