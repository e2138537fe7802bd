// The reading view: the game as the new text of each screen, reflowed, with an input line of the
// browser's own (a phone's keyboard, its corrections and input methods work as anywhere). The
// program reads the screens by the plain lines' rules and hands them over (readScreen); the
// player's lines go back whole (program.readingLine).
import { announcement } from './announce.js';
import { paragraphs } from './reading.js';

export class ReadingView {
  constructor(document, program, announce) {
    this.document = document;
    this.window = document.defaultView;
    this.program = program;
    this.announce = announce;
    const element = (id) => document.getElementById(id);
    this.root = element('reading');
    this.text = element('reading-text');
    this.form = element('reading-form');
    this.input = element('reading-input');
    this.prompt = element('reading-prompt');
    this.timeLeft = element('time-left');
    this.screens = 0;
    this.on = false;
    this.form.addEventListener('submit', (e) => {
      e.preventDefault();
      this.send(this.input.value);
    });
    // A tap on the text answers a screen that waits for any key.
    this.text.addEventListener('click', () => {
      if (this.form.classList.contains('any-key') && !this.window.getSelection()?.toString()) this.send('');
    });
    // The on-screen keyboard takes the bottom of the screen: the view shrinks to what is left
    // of it, so the input line stays just above the keyboard.
    const viewport = this.window.visualViewport;
    if (viewport) {
      const fit = () => this.fitViewport();
      viewport.addEventListener('resize', fit);
      viewport.addEventListener('scroll', fit);
    }
  }

  show(on) {
    this.on = on;
    this.root.hidden = !on;
    this.text.textContent = '';
    this.timeLeft.textContent = '';
    this.screens = 0;
    this.program.readingView(on);
    if (on) {
      this.fitViewport();
      this.turns();
    }
  }

  fitViewport() {
    const viewport = this.window.visualViewport;
    if (!this.on || !viewport) return;
    this.root.style.height = viewport.height + 'px';
    this.root.style.top = viewport.offsetTop + 'px';
  }

  focus() {
    this.input.focus({ preventScroll: true });
  }

  turns() {
    if (this.on) this.program.lookAtProgram();
  }

  send(line) {
    this.input.value = '';
    this.program.readingLine(line);
    this.turns();
  }

  // A new screen: its new rows, what it waits for, the time left in words.
  readScreen({ lines, prompt, anyKey, timeLeft }) {
    const { document } = this;
    const shown = paragraphs(lines);
    if (shown.length) {
      const section = document.createElement('section');
      const heading = document.createElement('h2');
      heading.textContent = 'Screen ' + ++this.screens;
      section.append(heading);
      for (const lineList of shown) {
        const p = document.createElement('p');
        lineList.forEach((line, i) => {
          if (i) p.append(document.createElement('br'));
          p.append(line);
        });
        section.append(p);
      }
      this.text.append(section);
      // Old screens beyond a few go: the newest is what is read.
      while (this.text.children.length > 20) this.text.firstElementChild.remove();
      section.scrollIntoView({ block: 'start' });
    }
    const told = announcement(shown, { prompt, timeLeft });
    if (told) this.announce(told);
    this.prompt.textContent = prompt !== null ? prompt.trim() || '>' : '';
    this.form.classList.toggle('any-key', prompt === null && anyKey);
    this.input.placeholder = prompt !== null ? 'Type a command' : 'Press Enter or tap to go on';
  }

  readCountdown(countdown) {
    if (this.timeLeft.textContent !== countdown) this.timeLeft.textContent = countdown;
  }
}
