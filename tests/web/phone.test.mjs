// The game on a phone and with an input method, in Chromium's device emulation: composed words,
// taps, the picture fitted to a narrow screen, the reading view played to both endings, and the
// picture pixel-exact at 125 % and 150 %.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { deadline, engine, launch, openGame, serve, site, waitForRow, waitForTurn } from './harness.mjs';

let server, chromium;
before(async () => {
  server = await serve(site);
  chromium = await launch();
});
afterEach(() => chromium.checkPageErrors());
after(async () => {
  await chromium?.close();
  server?.stop();
});

// Screenshots for a person to look at, kept out of the source tree.
const shots = process.env.GH_WEB_SHOTS || join(tmpdir(), 'gravenhold-web-shots');
mkdirSync(shots, { recursive: true });

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// A page in a context of its own (its own stored view), emulating `viewport`; `view` the view
// the player chose before, if any.
async function openDevice(viewport, { view = null } = {}) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  // Firefox runs the script on the first about:blank too, whose storage is refused.
  if (view) {
    await page.evaluateOnNewDocument((v) => {
      if (location.protocol.startsWith('http')) localStorage.setItem('gh-view', v);
    }, view);
  }
  await page.goto(server.url);
  return { page, close: () => context.close() };
}

// An input method composing a word letter by letter, then committing it.
async function compose(session, word) {
  for (let i = 1; i <= word.length; i++)
    await session.send('Input.imeSetComposition', { text: word.slice(0, i), selectionStart: i, selectionEnd: i });
  await session.send('Input.insertText', { text: word });
}

// Resolves in the page once the next click (the end of a tap's events) has been handled.
const nextClickHandled = (page) => page.evaluate(() => { window.ghClicked = new Promise((resolve) =>
  document.addEventListener('click', () => setTimeout(resolve, 0), { once: true })); });

describe('input methods and taps', () => {
  // The input method is driven through Chromium's own protocol; Firefox's driver has none.
  const composing = engine === 'chromium' ? {} : { skip: 'input methods are driven through Chromium\'s protocol' };
  test('a composed word is typed once, when it is committed; Backspace within it edits it', composing, async () => {
    const page = await openGame(chromium.browser, server.url);
    const session = await page.createCDPSession();
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    await compose(session, 'look');
    await waitForRow(page, 18, '> LOOK');
    // A word composed with a slip taken back inside the composition: only the word goes.
    for (const text of ['n', 'no', 'nor', 'norr', 'nor', 'nort', 'north'])
      await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    await session.send('Input.insertText', { text: ' north' });
    await waitForRow(page, 18, '> LOOK NORTH');
    // Text inserted outside a composition is taken as it comes.
    await session.send('Input.insertText', { text: ' s' });
    await waitForRow(page, 18, '> LOOK NORTH S');
    await page.close();
  });

  test('a tap keeps the typing field focused', async () => {
    const tablet = { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    const { page, close } = await openDevice(tablet);
    await waitForRow(page, 6, 'brave enough to continue?');
    for (const [x, y] of [[512, 384], [20, 20]]) {
      await page.evaluate(() => document.activeElement.blur());
      await nextClickHandled(page);
      await page.touchscreen.tap(x, y);
      await page.evaluate(() => window.ghClicked);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'keys', `a tap at ${x}, ${y}`);
    }
    await close();
  });
});

describe('the picture on other screens', () => {
  test('on a phone in portrait the picture fits the width, smoothed', async () => {
    const { page, close } = await openDevice(phone, { view: 'picture' });
    await waitForRow(page, 6, 'brave enough to continue?');
    const box = await page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { left: r.left, right: r.right, width: r.width, height: r.height, smooth: c.style.imageRendering };
    });
    assert.ok(Math.abs(box.height - 390 / 1.6) < 0.1, 'height ' + box.height);
    assert.deepEqual({ ...box, height: 0 }, { left: 0, right: 390, width: 390, height: 0, smooth: 'auto' });
    await page.screenshot({ path: join(shots, 'phone-picture.png') });
    await close();
  });

  // Each picture pixel must be k x k screen pixels of its own colour: the screenshot of the
  // canvas's box, shrunk by k, is the canvas itself.
  for (const [scale, k] of [[1.25, 2], [1.5, 3]]) {
    test(`at ${scale * 100} % the picture is ${k} screen pixels a pixel, every one`, async () => {
      const { page, close } = await openDevice({ width: 1280, height: 800, deviceScaleFactor: scale });
      await waitForRow(page, 6, 'brave enough to continue?');
      // The buttons over the picture's corner are not the picture.
      await page.addStyleTag({ content: '#full-screen, #view-switch { visibility: hidden; }' });
      const shot = await page.screenshot({ encoding: 'base64' });
      const result = await page.evaluate(async (png, factor) => {
        const canvas = document.getElementById('canvas');
        const r = canvas.getBoundingClientRect();
        const image = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
        const screen = new OffscreenCanvas(image.width, image.height).getContext('2d');
        screen.drawImage(image, 0, 0);
        const [x0, y0] = [Math.round(r.left * devicePixelRatio), Math.round(r.top * devicePixelRatio)];
        const shown = screen.getImageData(x0, y0, canvas.width * factor, canvas.height * factor).data;
        const own = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let wrong = 0;
        for (let y = 0; y < canvas.height * factor; y++)
          for (let x = 0; x < canvas.width * factor; x++) {
            const a = (y * canvas.width * factor + x) * 4, b = (Math.floor(y / factor) * canvas.width + Math.floor(x / factor)) * 4;
            if (shown[a] !== own[b] || shown[a + 1] !== own[b + 1] || shown[a + 2] !== own[b + 2]) wrong++;
          }
        return { wrong, width: r.width * devicePixelRatio, image: image.width };
      }, shot, k);
      assert.deepEqual(result, { wrong: 0, width: 640 * k, image: 1280 * scale });
      await close();
    });
  }
});

// The reading view's newest screen, as shown.
const newestScreen = (page) => page.$eval('#reading-text', (t) => t.lastElementChild?.innerText ?? '');

// Waits for the reading view to show screen `number` (counted from its start), and returns it.
async function waitForScreenNumber(page, number, what) {
  await page.waitForFunction((n) => document.querySelector('#reading-text section:last-child h2')
    ?.textContent === 'Screen ' + n, { timeout: deadline }, number)
    .catch(() => { throw new Error('timed out waiting for screen ' + number + ': ' + what); });
  return newestScreen(page);
}

// A phone player: reads each new screen, answers a screen that waits for any key with a tap, and
// types each command with the phone's keyboard (composed, then Enter; typed key by key where the
// input method cannot be driven).
async function phonePlayer(page) {
  const session = engine === 'chromium' ? await page.createCDPSession() : null;
  let screens = 0;
  return {
    next: async (what) => waitForScreenNumber(page, ++screens, what),
    tap: () => page.tap('#reading-continue'),
    command: async (word) => {
      if (session) await compose(session, word);
      else await page.keyboard.type(word);
      await page.keyboard.press('Enter');
    },
  };
}

const toCrypt = ['west', 'west', 'south', 'south', 'south', 'east', 'east'];
const backOut = ['west', 'west', 'north', 'north', 'north', 'east', 'east'];

describe('the reading view on a phone', () => {
  for (const [ending, moves, last, words] of [
    ['returning the statue', [...toCrypt, 'take statue'], 'return statue', /Thank you for playing!/],
    ['carrying it out', [...toCrypt, 'take statue', ...backOut], 'leave crypt', /Thank you for playing!/],
  ]) {
    test(`a phone player plays to the ending, ${ending}`, async () => {
      const { page, close } = await openDevice(phone);
      const player = await phonePlayer(page);
      const intro = await player.next('the introduction');
      assert.match(intro, /brave enough to continue\?/);
      assert.equal(await page.$eval('#screen', (e) => e.hidden), true, 'the picture is not shown');
      await player.tap();
      const first = await player.next('the first turn');
      assert.match(first, /If you are stuck just type HELP\./);
      assert.doesNotMatch(first, /\d:\d\d/, 'no countdown in the text');
      assert.match(await page.$eval('#time-left', (e) => e.textContent), /^ ?(10:00|9:\d\d)$/);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'reading-input');
      for (const [i, move] of moves.entries()) {
        await player.command(move);
        assert.match(await player.next(move), new RegExp('Moves: ' + (i + 1)));
        // The typed command is not news: it was typed.
        assert.doesNotMatch(await newestScreen(page), new RegExp('> ' + move.toUpperCase()));
      }
      await player.command(last);
      assert.match(await player.next(last), words);
      if (ending === 'returning the statue') await page.screenshot({ path: join(shots, 'phone-reading.png') });
      await player.tap();
      await page.waitForSelector('#ended:not([hidden])', { timeout: deadline });
      await close();
    });
  }
});
