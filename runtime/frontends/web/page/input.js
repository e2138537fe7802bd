// The page's key and input events as the key messages the program takes (gh_key_event), as
// plain functions. `codes` are the bits the program handed the page when it started.

// A key's message: KeyboardEvent.code and .key, the modifier and lock bits, down or up. null
// for a key an on-screen keyboard sends without naming it: its text comes as an input event.
// null too for a key that edits a composition (an input method's word in the making): the
// word comes whole when it is committed.
export function keyMessage(event, codes) {
  if (event.key === 'Unidentified' || event.key === 'Process' || event.keyCode === 229 ||
      event.isComposing) return null;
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

// The keys a piece of committed text types.
export function textKeys(text) {
  return Array.from(text || '', (c) => (c === '\n' ? named('Enter') : { code: '', key: c }));
}

// Input events that belong to a composition: each carries the whole word so far (l, lo, loo),
// and Backspace within it shortens the word. The word is taken once, when it is committed
// (compositionend); Safari's input after that commit repeats it.
const compositionInput = new Set(['insertCompositionText', 'deleteCompositionText',
  'insertFromComposition', 'deleteByComposition']);

// Text typed without key events (phone keyboards): the keys it stands for, each to be sent as a
// press and a release with no modifiers. A character has no code; Enter and Backspace have
// their own.
export function typedKeys(event) {
  if (event.isComposing || compositionInput.has(event.inputType)) return [];
  if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') return [named('Enter')];
  if (event.inputType === 'deleteContentBackward') return [named('Backspace')];
  return textKeys(event.data);
}

// The browser's own keys, left to it: reload, zoom, the address bar, its full screen, back and
// forward, and anything with the Meta (Command) key, which the game has no use for. Blocking
// zoom would lock out a player who needs the picture bigger. Every other key is the game's,
// Backspace, Tab and F1 too.
const browserKeys = new Set([
  'F5', 'Ctrl+F5', 'Shift+F5', 'Ctrl+KeyR', 'Ctrl+Shift+KeyR', // reload
  'Ctrl+Equal', 'Ctrl+Shift+Equal', 'Ctrl+Minus', 'Ctrl+Shift+Minus', 'Ctrl+Digit0', // zoom
  'Ctrl+NumpadAdd', 'Ctrl+NumpadSubtract', 'Ctrl+Numpad0',
  'Ctrl+KeyL', 'Alt+KeyD', 'F6', 'Shift+F6', 'F11', // the address bar, full screen
  'Alt+ArrowLeft', 'Alt+ArrowRight', 'BrowserBack', 'BrowserForward', // history
]);

export function isBrowserKey(event) {
  if (event.metaKey) return true;
  const held = (event.ctrlKey ? 'Ctrl+' : '') + (event.altKey ? 'Alt+' : '') + (event.shiftKey ? 'Shift+' : '');
  return browserKeys.has(held + event.code);
}

// The keys the game has been told are down. While the game takes no keys (a dialog is open) a
// key going down is not its, but one it holds must still come up in it, or a released Alt stays
// held and makes the next Enter Alt+Enter.
export class HeldKeys {
  constructor() {
    this.codes = new Set();
  }

  // Whether the game gets this key message, `taking` when it takes keys now.
  passes(message, taking) {
    if (message.down) {
      if (taking) this.codes.add(message.code);
      return taking;
    }
    const held = this.codes.delete(message.code);
    return taking || held;
  }

  // The game let every key go (the focus went elsewhere).
  clear() {
    this.codes.clear();
  }
}
