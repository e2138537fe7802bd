// The page's events as the program's key messages, with the bits the program hands over.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { keyMessage, typedKeys } from '../../../runtime/frontends/web/page/input.js';

// Not the program's numbers: the mapping must take whatever it is handed.
const codes = {
  modifiers: { shift: 0x10, ctrl: 0x20, alt: 0x40 },
  locks: { caps: 0x100, num: 0x200, scroll: 0x400 },
};

function keyEvent({ type = 'keydown', code = 'KeyA', key = 'a', keyCode = 65, held = [], locks = [] }) {
  return {
    type, code, key, keyCode,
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

test('an on-screen keyboard\'s unnamed keys are left to their input events', () => {
  for (const event of [{ key: 'Unidentified', code: '' }, { key: 'Process' }, { keyCode: 229 }])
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
    [{ inputType: 'insertCompositionText', data: null }, []],
    [{ inputType: 'insertText', data: '' }, []],
  ];
  for (const [event, keys] of cases) assert.deepEqual(typedKeys(event), keys, JSON.stringify(event));
});
