// The page around the game: the canvas fed on animation frames, the keys, the text copy, the
// boxes, full screen and the end of the program. The game itself runs in WebAssembly; none of
// its flow is here. The program calls the methods below through page_bridge.h; the page calls
// the program through `program` (program.js).
import { announcement } from './announce.js';
import { keyMessage, typedKeys } from './input.js';
import { pictureSize } from './layout.js';

// Draws at least this often without a wake, as the window's redisplay tick: a wake lost, or an
// animation frame the browser holds back, would leave a frame unshown.
const safetyDrawMs = 250;
// Frames that no key asked for (at the prompt, the countdown's 30 passes a second) are drawn at
// most this often, which a countdown in tenths of a second does not show, at a third of the
// drawing's cost; within keyDrawMs of a key, every frame is drawn on the next animation frame.
const idleDrawMs = 100;
const keyDrawMs = 300;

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
    this.box = element('box');
    this.picture = null;
    this.running = false;
    this.drawAsked = false;
    this.drawTimer = 0;
    this.drawnAt = 0;
    this.keyAt = 0;
    this.text = '';
    this.announced = [];
    this.lastBox = null;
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
    // Another tab, another window, a click outside: every held key goes, as in the window.
    window.addEventListener('blur', () => this.loseFocus());
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) this.loseFocus();
      else this.draw();
    });
    window.addEventListener('focus', () => {
      if (this.running) this.program.focusGained();
    });
    document.addEventListener('pointerdown', () => setTimeout(() => this.keepFocus(), 0));
    window.addEventListener('resize', () => this.layout());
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
    this.keepFocus();
    this.wake();
    setInterval(() => this.draw(), safetyDrawMs);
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
    if (!this.running || this.document.hidden) return;
    this.drawnAt = this.window.performance.now();
    this.program.drawFrame();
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
      const rows = text.split('\n');
      const told = announcement(this.announced, rows);
      if (told !== null) {
        this.announced = rows;
        this.announcer.textContent = told;
      }
    }
  }

  onKey(e) {
    if (!this.running || this.box.open) return;
    const message = keyMessage(e, this.codes);
    if (!message) return;
    this.program.keyEvent(message);
    this.keySent();
    // Every key is the game's: Backspace does not go back, Tab keeps the focus, F1 opens no
    // help. (Ctrl+W, Ctrl+T and Ctrl+N stay the browser's; no page can have them.)
    e.preventDefault();
  }

  onInput(e) {
    if (!this.running || this.box.open) return;
    const typed = typedKeys(e);
    this.keys.value = '';
    const noKeys = { modifiers: 0, locks: 0 };
    for (const { code, key } of typed) {
      this.program.keyEvent({ code, key, ...noKeys, down: true });
      this.program.keyEvent({ code, key, ...noKeys, down: false });
    }
    if (typed.length) this.keySent();
  }

  loseFocus() {
    if (this.running) this.program.focusLost();
  }

  keepFocus() {
    if (this.running && !this.box.open) this.keys.focus({ preventScroll: true });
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
    const view = { width: this.window.innerWidth, height: this.window.innerHeight };
    const picture = { width: this.canvas.width, height: this.canvas.height };
    const size = pictureSize(view, picture, this.setting);
    const { style } = this.canvas;
    style.width = size.width + 'px';
    style.height = size.height + 'px';
    style.imageRendering = this.setting.smooth ? 'auto' : 'pixelated';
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
    this.element('ended-detail').textContent = detail;
    this.element('ended').hidden = false;
    this.element('again').focus();
  }
}
