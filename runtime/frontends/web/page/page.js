// The page around the game: the canvas fed on animation frames, the keys, the text copy, the
// reading view, the boxes, full screen and the end of the program. The game itself runs in WebAssembly; none of
// its flow is here. The program calls the methods below through page_bridge.h; the page calls
// the program through `program` (program.js).
import { announcement } from './announce.js';
import { HeldKeys, isBrowserKey, keyMessage, textKeys, typedKeys } from './input.js';
import { pictureBox } from './layout.js';
import { paragraphs, readingChosen } from './reading.js';
import { ReadingView } from './reading_view.js';

// Where the player's choice of view is kept.
const viewKey = 'gh-view';

// Draws at least this often without a wake, as the window's redisplay tick: a wake lost, or an
// animation frame the browser holds back, would leave a frame unshown.
const safetyDrawMs = 250;
// Frames that no key asked for (at the prompt, the countdown's 30 passes a second) are drawn at
// most this often, which a countdown in tenths of a second does not show, at a third of the
// drawing's cost; within keyDrawMs of a key, every frame is drawn on the next animation frame.
const idleDrawMs = 100;
const keyDrawMs = 300;
// An announcement is read as it comes; left in place, it would be a second copy of what the
// screen holds, so it goes this long after.
const heardMs = 1500;

export class Page {
  constructor(document, program) {
    this.document = document;
    this.window = document.defaultView;
    this.program = program;
    const element = (id) => document.getElementById(id);
    this.element = element;
    this.canvas = element('canvas');
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.keys = element('keys');
    this.textCopy = element('text-copy');
    this.announcer = element('announce');
    this.announceTimer = 0;
    this.timeCopy = element('time-copy');
    this.box = element('box');
    this.picture = null;
    this.running = false;
    this.drawAsked = false;
    this.drawTimer = 0;
    this.drawnAt = 0;
    this.keyAt = 0;
    this.text = '';
    this.lastBox = null;
    this.held = new HeldKeys();
    // Handed over by the program: the codes of page_codes.h, the screen setting to show.
    this.codes = null;
    this.setting = { fullScreen: false, keepAspect: false, smooth: false };

    // Ready before the program starts: a worker may post a box as soon as it runs.
    const answerOn = (id, answer) =>
      element(id).addEventListener('click', () => this.answerBox(answer));
    answerOn('box-ok', 'ok');
    answerOn('box-yes', 'yes');
    answerOn('box-no', 'no');
    this.box.addEventListener('cancel', (e) => {
      e.preventDefault();
      this.answerBox('dismissed');
    });
    element('again').addEventListener('click', () => this.window.location.reload());
    this.reading = new ReadingView(document, program, (text) => this.announce(text));
    this.viewSwitch = element('view-switch');
  }

  // The picture or the reading view; `chosen` when the player chose it (remembered).
  showView(reading, chosen) {
    if (chosen) {
      try {
        this.window.localStorage.setItem(viewKey, reading ? 'reading' : 'picture');
      } catch {
        // Storage refused (a private window): the choice holds for this visit.
      }
    }
    if (reading === this.reading.on) return;
    this.document.body.classList.toggle('reading', reading);
    this.element('screen').hidden = reading;
    this.viewSwitch.textContent = reading ? 'Picture view' : 'Reading view';
    this.viewSwitch.setAttribute('aria-pressed', String(reading));
    this.reading.show(reading);
    if (!reading) this.layout();
    this.keepFocus();
  }

  storedView() {
    try {
      return this.window.localStorage.getItem(viewKey);
    } catch {
      return null;
    }
  }

  chooseView() {
    const stored = this.storedView();
    this.showView(readingChosen({ width: this.window.innerWidth }, stored), false);
  }

  // A screen's new rows: the reading view's, or in the picture what a screen reader is told.
  readScreen(screen) {
    if (this.reading.on) this.reading.readScreen(screen);
    else this.announce(announcement(paragraphs(screen.lines), screen));
  }

  readCountdown(countdown) {
    this.reading.readCountdown(countdown);
    // The picture's time left: its text copy leaves the countdown out.
    if (this.timeCopy.textContent === countdown) return;
    this.timeCopy.textContent = countdown;
    this.timeCopy.hidden = !countdown;
  }

  announce(text) {
    if (!text) return;
    this.announcer.textContent = text;
    this.window.clearTimeout(this.announceTimer);
    this.announceTimer = this.window.setTimeout(() => { this.announcer.textContent = ''; }, heardMs);
  }

  // The program runs: the keys, the drawing and the boxes start.
  started(codes) {
    const { window, document } = this;
    this.codes = codes;
    this.running = true;
    document.body.classList.add('playing');
    window.addEventListener('keydown', (e) => this.onKey(e), true);
    window.addEventListener('keyup', (e) => this.onKey(e), true);
    this.keys.addEventListener('input', (e) => this.onInput(e));
    this.keys.addEventListener('compositionend', (e) => this.onCompositionEnd(e));
    // Another tab, another window, a click outside: every held key goes, as in the window.
    window.addEventListener('blur', () => this.loseFocus());
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) this.loseFocus();
      else this.draw();
    });
    window.addEventListener('focus', () => {
      if (this.running) this.program.focusGained();
    });
    // A tap focuses the typing field, and the browser's mousedown that follows it would move
    // the focus to the page and close a phone's keyboard: that default is dropped (a mouse's
    // too where nothing can be selected). The click after it focuses the field within the
    // gesture, which a phone needs to raise its keyboard.
    document.addEventListener('pointerdown', (e) => { this.pointerType = e.pointerType; }, true);
    document.addEventListener('mousedown', (e) => {
      if (!e.target.closest('button, input, textarea, select, a, dialog') && this.focusStays())
        e.preventDefault();
    });
    document.addEventListener('click', () => this.keepFocus());
    window.addEventListener('resize', () => {
      this.layout();
      this.chooseView();
    });
    this.viewSwitch.addEventListener('click', () => this.showView(!this.reading.on, true));
    this.followDeviceScale();
    document.addEventListener('fullscreenchange', () => {
      // Escape leaving full screen is the browser's rule: the program is told, and the page
      // follows the setting it gets back.
      if (!document.fullscreenElement && this.setting.fullScreen) this.program.fullScreenLeft();
      this.layout();
    });
    this.element('full-screen').addEventListener('click', () => {
      this.program.cycleScaling();
      this.keepFocus();
    });
    window.addEventListener('pagehide', () => {
      if (this.running) this.program.close();
    });
    // Back to a page the browser kept (the back-forward cache) whose program ended on leaving:
    // a new game, as a player coming back expects, not "The game has ended."
    window.addEventListener('pageshow', (e) => {
      if (e.persisted) window.location.reload();
    });
    this.chooseView();
    this.keepFocus();
    this.wake();
    // Only when nothing was drawn meanwhile: at the prompt a newer frame is always ready, and
    // drawing it here too would add to the idle rate's ten a second.
    setInterval(() => {
      if (this.window.performance.now() - this.drawnAt >= safetyDrawMs) this.draw();
    }, safetyDrawMs);
  }

  // Draws on an animation frame after a wake: only when a new frame is ready.
  wake() {
    if (!this.running || this.drawAsked) return;
    this.drawAsked = true;
    const now = this.window.performance.now();
    const wait = now - this.keyAt < keyDrawMs ? 0 : this.drawnAt + idleDrawMs - now;
    if (wait > 0) this.drawTimer = this.window.setTimeout(() => this.drawOnFrame(), wait);
    else this.drawOnFrame();
  }

  drawOnFrame() {
    this.drawTimer = 0;
    this.window.requestAnimationFrame(() => this.draw());
  }

  // A key for the program: a draw waiting out idleDrawMs comes on the next animation frame.
  keySent() {
    this.keyAt = this.window.performance.now();
    if (this.drawTimer) {
      this.window.clearTimeout(this.drawTimer);
      this.drawOnFrame();
    }
  }

  // A hidden tab draws nothing: the newest frame waits in the ring until the tab is shown.
  draw() {
    this.drawAsked = false;
    this.window.clearTimeout(this.drawTimer);
    this.drawTimer = 0;
    if (!this.running) return;
    if (!this.document.hidden) {
      this.drawnAt = this.window.performance.now();
      this.program.drawFrame();
    }
    this.program.lookAtProgram();
  }

  // A new frame: `pixels` are its RGBA bytes, of which rows top..bottom changed.
  showFrame(pixels, width, height, top, bottom, text) {
    const { canvas } = this;
    if (canvas.width !== width || canvas.height !== height || !this.picture) {
      canvas.width = width;
      canvas.height = height;
      this.picture = this.context.createImageData(width, height);
      this.layout();
    }
    if (top <= bottom) {
      const row = width * 4;
      this.picture.data.set(pixels.subarray(top * row, (bottom + 1) * row), top * row);
      this.context.putImageData(this.picture, 0, 0, 0, top, width, bottom - top + 1);
    }
    if (text !== this.text) {
      this.text = text;
      this.textCopy.textContent = text;
    }
  }

  onKey(e) {
    // The reading view's keys are its input line's.
    if (!this.running || this.reading.on || isBrowserKey(e)) return;
    const message = keyMessage(e, this.codes);
    // While the dialog is open its buttons have the keys; a key the game holds still comes up.
    const taking = !this.box.open;
    if (!message || !this.held.passes(message, taking)) return;
    this.program.keyEvent(message);
    this.keySent();
    // The game's keys are the game's alone: Backspace does not go back, Tab keeps the focus,
    // F1 opens no help. (Ctrl+W, Ctrl+T and Ctrl+N stay the browser's; no page can have them.)
    if (taking) e.preventDefault();
  }

  onInput(e) {
    if (!this.running || this.box.open) return;
    // A composition's word stays in the field while it is made: the input method edits it there.
    if (e.isComposing) return;
    this.keys.value = '';
    this.pressKeys(typedKeys(e));
  }

  onCompositionEnd(e) {
    this.keys.value = '';
    if (this.running && !this.box.open) this.pressKeys(textKeys(e.data));
  }

  pressKeys(keys) {
    const noKeys = { modifiers: 0, locks: 0 };
    for (const { code, key } of keys) {
      this.program.keyEvent({ code, key, ...noKeys, down: true });
      this.program.keyEvent({ code, key, ...noKeys, down: false });
    }
    if (keys.length) this.keySent();
  }

  // Whether a mousedown keeps the focus where it is: always over the picture, and after a tap
  // anywhere (a mouse may select text to copy where there is text).
  focusStays() {
    return this.pointerType === 'touch' || !this.document.body.classList.contains('reading');
  }

  loseFocus() {
    this.held.clear();
    if (this.running) this.program.focusLost();
  }

  keepFocus() {
    if (!this.running || this.box.open) return;
    if (this.reading.on) this.reading.focus();
    else this.keys.focus({ preventScroll: true });
  }

  // The setting the program chose (the Alt+Enter cycle): full screen entered or left to match.
  setScaling(setting) {
    const { document } = this;
    this.setting = setting;
    const root = document.documentElement;
    if (setting.fullScreen && !document.fullscreenElement && root.requestFullscreen)
      root.requestFullscreen().catch(() => {});
    if (!setting.fullScreen && document.fullscreenElement) document.exitFullscreen();
    this.layout();
  }

  layout() {
    const { window } = this;
    const view = { width: window.innerWidth, height: window.innerHeight };
    const picture = { width: this.canvas.width, height: this.canvas.height };
    const box = pictureBox(view, picture, this.setting, window.devicePixelRatio || 1);
    const { style } = this.canvas;
    for (const side of ['left', 'top', 'width', 'height']) style[side] = box[side] + 'px';
    style.imageRendering = box.smooth ? 'auto' : 'pixelated';
  }

  // A window moved to a screen of another scale, or zoomed, lays the picture out again: not
  // every browser sends a resize for it.
  followDeviceScale() {
    const { window } = this;
    if (!window.matchMedia) return;
    window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)').addEventListener('change', () => {
      this.layout();
      this.followDeviceScale();
    }, { once: true });
  }

  showBox(caption, text, yesNo) {
    this.element('box-caption').textContent = caption;
    this.element('box-text').textContent = text;
    this.element('box-ok').hidden = yesNo;
    this.element('box-yes').hidden = !yesNo;
    this.element('box-no').hidden = !yesNo;
    this.lastBox = { caption, text };
    this.box.showModal();
    this.element(yesNo ? 'box-yes' : 'box-ok').focus();
  }

  // `answer` names one of the program's box answers (codes.answers).
  answerBox(answer) {
    if (!this.box.open) return;
    this.box.close();
    this.program.boxAnswered(this.codes.answers[answer]);
    this.keepFocus();
  }

  // The program ended (a key at the closing prompt, Ctrl+Break, No in a box, a critical error
  // after its box): the page says so, then ends the workers.
  programEnded(stopWorkers) {
    const box = this.lastBox;
    const critical = box && /^Critical Error/.test(box.caption);
    this.showEnd(critical ? box.caption + ': ' + box.text.replace(/\n/g, ' ') : '');
    setTimeout(stopWorkers, 0);
  }

  failed(what) {
    this.showEnd('The game stopped on an error: ' + what);
  }

  showEnd(detail) {
    const { document } = this;
    this.running = false;
    if (this.box.open) this.box.close();
    if (document.fullscreenElement) document.exitFullscreen();
    document.body.classList.remove('playing');
    // The last screen is gone with the program: no stale copy of it for a screen reader.
    this.textCopy.textContent = '';
    this.readCountdown('');
    this.window.clearTimeout(this.announceTimer);
    this.announcer.textContent = '';
    this.element('ended-detail').textContent = detail;
    this.element('ended').hidden = false;
    this.element('again').focus();
  }
}
