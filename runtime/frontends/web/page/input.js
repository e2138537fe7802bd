// The page's key and input events as the key messages the program takes (gh_key_event), as
// plain functions. `codes` are the bits the program handed the page when it started.

// A key's message: KeyboardEvent.code and .key, the modifier and lock bits, down or up. null
// for a key an on-screen keyboard sends without naming it: its text comes as an input event.
export function keyMessage(event, codes) {
  if (event.key === 'Unidentified' || event.key === 'Process' || event.keyCode === 229) return null;
  const bit = (on, value) => (on ? value : 0);
  return {
    code: event.code,
    key: event.key,
    modifiers: bit(event.shiftKey, codes.modifiers.shift) | bit(event.ctrlKey, codes.modifiers.ctrl) |
      bit(event.altKey, codes.modifiers.alt),
    locks: bit(event.getModifierState('CapsLock'), codes.locks.caps) |
      bit(event.getModifierState('NumLock'), codes.locks.num) |
      bit(event.getModifierState('ScrollLock'), codes.locks.scroll),
    down: event.type === 'keydown',
  };
}

const named = (key) => ({ code: key, key });

// Text typed without key events (phone keyboards): the keys it stands for, each to be sent as a
// press and a release with no modifiers. A character has no code; Enter and Backspace have
// their own.
export function typedKeys(event) {
  if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') return [named('Enter')];
  if (event.inputType === 'deleteContentBackward') return [named('Backspace')];
  if (!event.data) return [];
  return Array.from(event.data, (c) => (c === '\n' ? named('Enter') : { code: '', key: c }));
}
