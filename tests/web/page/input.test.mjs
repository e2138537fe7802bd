// The page's events as the program's key messages, with the bits the program hands over.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { HeldKeys, isBrowserKey, keyMessage, textKeys, typedKeys } from '../../../runtime/frontends/web/page/input.js';

// Not the program's numbers: the mapping must take whatever it is handed.
const codes = {
  modifiers: { shift: 0x10, ctrl: 0x20, alt: 0x40 },
  locks: { caps: 0x100, num: 0x200, scroll: 0x400 },
};

function keyEvent({ type = 'keydown', code = 'KeyA', key = 'a', keyCode = 65, held = [], locks = [],
  isComposing = false }) {
  return {
    type, code, key, keyCode, isComposing,
    shiftKey: held.includes('Shift'), ctrlKey: held.includes('Control'), altKey: held.includes('Alt'),
    getModifierState: (name) => locks.includes(name),
  };
}

test('key events carry their code, key, modifier and lock bits, down or up', () => {
  const cases = [
    [{}, { code: 'KeyA', key: 'a', modifiers: 0, locks: 0, down: true }],
    [{ type: 'keyup' }, { code: 'KeyA', key: 'a', modifiers: 0, locks: 0, down: false }],
    [{ key: 'A', held: ['Shift'] }, { code: 'KeyA', key: 'A', modifiers: 0x10, locks: 0, down: true }],
    [{ held: ['Control', 'Alt'] }, { code: 'KeyA', key: 'a', modifiers: 0x60, locks: 0, down: true }],
    [{ code: 'Enter', key: 'Enter', keyCode: 13, held: ['Alt'] },
      { code: 'Enter', key: 'Enter', modifiers: 0x40, locks: 0, down: true }],
    [{ type: 'keyup', code: 'AltLeft', key: 'Alt', keyCode: 18 },
      { code: 'AltLeft', key: 'Alt', modifiers: 0, locks: 0, down: false }],
    [{ locks: ['CapsLock'] }, { code: 'KeyA', key: 'a', modifiers: 0, locks: 0x100, down: true }],
    [{ locks: ['NumLock', 'ScrollLock'], held: ['Shift', 'Control', 'Alt'] },
      { code: 'KeyA', key: 'a', modifiers: 0x70, locks: 0x600, down: true }],
  ];
  for (const [event, message] of cases)
    assert.deepEqual(keyMessage(keyEvent(event), codes), message, JSON.stringify(event));
});

test('an on-screen keyboard\'s unnamed keys and a composition\'s keys are left to their input events', () => {
  const inComposition = { code: 'Backspace', key: 'Backspace', keyCode: 8, isComposing: true };
  for (const event of [{ key: 'Unidentified', code: '' }, { key: 'Process' }, { keyCode: 229 }, inComposition])
    assert.equal(keyMessage(keyEvent(event), codes), null, JSON.stringify(event));
});

test('typed text becomes keys: characters without a code, Enter and Backspace with theirs', () => {
  const char = (key) => ({ code: '', key });
  const enter = { code: 'Enter', key: 'Enter' };
  const cases = [
    [{ inputType: 'insertText', data: 'wes' }, [char('w'), char('e'), char('s')]],
    [{ inputType: 'insertText', data: 'a\nb' }, [char('a'), enter, char('b')]],
    [{ inputType: 'insertText', data: '\u00e9\u{1F600}' }, [char('\u00e9'), char('\u{1F600}')]],
    [{ inputType: 'insertLineBreak', data: null }, [enter]],
    [{ inputType: 'insertParagraph', data: null }, [enter]],
    [{ inputType: 'deleteContentBackward', data: null }, [{ code: 'Backspace', key: 'Backspace' }]],
    // A composition's word is taken when committed, not from its updates nor Safari's repeat
    [{ inputType: 'insertCompositionText', data: 'lo', isComposing: true }, []],
    [{ inputType: 'deleteCompositionText', data: null, isComposing: true }, []],
    [{ inputType: 'deleteContentBackward', data: null, isComposing: true }, []],
    [{ inputType: 'insertFromComposition', data: 'look' }, []],
    [{ inputType: 'insertText', data: '' }, []],
  ];
  for (const [event, keys] of cases) assert.deepEqual(typedKeys(event), keys, JSON.stringify(event));
});

test('a committed composition types its text', () => {
  assert.deepEqual(textKeys('lo\n'), [{ code: '', key: 'l' }, { code: '', key: 'o' }, { code: 'Enter', key: 'Enter' }]);
  assert.deepEqual(textKeys(null), []);
});

test('the browser keeps its reload, zoom, address-bar, full-screen and history keys', () => {
  const press = (code, held = []) => ({ code, metaKey: held.includes('Meta'), ctrlKey: held.includes('Control'),
    altKey: held.includes('Alt'), shiftKey: held.includes('Shift') });
  const browsers = [
    ['F5'], ['KeyR', ['Control']], ['KeyR', ['Control', 'Shift']], ['F5', ['Control']],
    ['Equal', ['Control']], ['Equal', ['Control', 'Shift']], ['Minus', ['Control']], ['Digit0', ['Control']],
    ['NumpadAdd', ['Control']], ['KeyL', ['Control']], ['KeyD', ['Alt']], ['F6'], ['F11'],
    ['ArrowLeft', ['Alt']], ['ArrowRight', ['Alt']], ['KeyR', ['Meta']], ['Equal', ['Meta']],
  ];
  const games = [
    ['Backspace'], ['Tab'], ['F1'], ['KeyR'], ['KeyR', ['Shift']], ['KeyL'], ['Enter', ['Alt']],
    ['ArrowLeft'], ['ArrowLeft', ['Control']], ['Equal'], ['Digit0'], ['F5', ['Alt']], ['F12'],
    ['KeyR', ['Control', 'Alt']], ['Pause'], ['Escape'],
  ];
  for (const [code, held] of browsers) assert.equal(isBrowserKey(press(code, held)), true, `${held} ${code}`);
  for (const [code, held] of games) assert.equal(isBrowserKey(press(code, held)), false, `${held} ${code}`);
});

test('a key the game holds comes up in it while a dialog has the keys; no other key reaches it', () => {
  const held = new HeldKeys();
  const key = (code, down) => ({ code, down });
  const steps = [
    // message, the game takes keys, passed on
    [key('AltLeft', true), true, true],
    [key('KeyA', true), true, true],
    [key('Enter', true), false, false], // the dialog's Enter
    [key('AltLeft', false), false, true], // released while the dialog is open: the game's
    [key('Enter', false), false, false],
    [key('AltLeft', false), false, false], // only once
    [key('KeyB', false), true, true], // a release the game never saw, as before
    [key('KeyA', false), true, true],
  ];
  for (const [i, [message, taking, passed]] of steps.entries())
    assert.equal(held.passes(message, taking), passed, `step ${i}: ${JSON.stringify(message)}`);
  held.passes(key('ShiftLeft', true), true);
  held.clear();
  assert.equal(held.passes(key('ShiftLeft', false), false), false, 'let go with the focus');
});
