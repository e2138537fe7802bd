// The game in a headless browser (Chromium, or Firefox with GH_BROWSER=firefox), read from the canvas (decoded with the VGA font) and from the
// page's text copy, which must agree.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import {
  countdownSeconds, deadline, endText, engine, expectAgreement, launch, openGame, readScreen, serve,
  site, testSite, typeLine, waitForRow, waitForScreen, waitForTurn, waitUntil,
} from './harness.mjs';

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

const toCrypt = ['west', 'west', 'south', 'south', 'south', 'east', 'east'];
async function walk(page, steps, moves = 0) {
  for (const step of steps) {
    await waitForTurn(page, moves);
    await typeLine(page, step);
    moves++;
  }
  await waitForTurn(page, moves);
  return moves;
}

describe('the game in a browser', () => {
  test('introduction, a key, the countdown running, LOOK', async () => {
    const page = await openGame(chromium.browser, server.url);
    const intro = await expectAgreement(page);
    assert.equal(intro.row(3).length, 65);
    assert.equal(intro.row(2), '');
    await page.keyboard.press(' ');
    const first = await waitForTurn(page, 0);
    assert.equal(first.row(3), '                               Gravenhold');
    assert.equal(first.row(12), 'If you are stuck just type HELP.');
    assert.equal(first.row(18), '>');
    const start = countdownSeconds(first);
    assert.ok(start > 590 && start <= 600, 'countdown ' + start);
    await waitForScreen(page, (s) => countdownSeconds(s) > 0 && countdownSeconds(s) <= start - 1.5,
      'the countdown to go down');
    await page.keyboard.type('look');
    await waitForRow(page, 18, '> LOOK');
    await expectAgreement(page);
    await page.keyboard.press('Enter');
    await waitForScreen(page, (s) => s.canvas.includes('PRESS ANY KEY...'), 'the LOOK screen');
    await page.keyboard.press(' ');
    await waitForTurn(page, 1);
    await page.close();
  });

  test('a walk to the statue and the good ending, then the end text and Play again', async () => {
    const page = await openGame(chromium.browser, server.url);
    await page.keyboard.press(' ');
    const moves = await walk(page, toCrypt);
    assert.equal((await readScreen(page)).row(19), 'A gold statue catches your eye. Resting upon his crypt.');
    await walk(page, ['take statue'], moves);
    await typeLine(page, 'return statue');
    const ending = await waitForRow(page, 25, 'Press any key to continue');
    assert.equal(ending.row(1).length, 71);
    assert.equal(ending.row(5), 'Thank you for playing!');
    await expectAgreement(page);
    assert.ok(page.workers().length > 0, 'the threads run in workers');
    await page.keyboard.press(' ');
    assert.match(await endText(page), /The game has ended\./);
    // The end page holds no stale copy of the last screen for a screen reader.
    assert.deepEqual(await page.evaluate(() => ['text-copy', 'announce', 'reading-text']
      .map((id) => document.getElementById(id).textContent)), ['', '', '']);
    // Every worker is gone once the page says so.
    await waitUntil(() => page.workers().length === 0, 'every worker to end');
    await Promise.all([page.waitForNavigation(), page.click('#again')]);
    await waitForRow(page, 6, 'brave enough to continue?');
    await page.close();
  });

  test('carrying the statue out: the other ending', async () => {
    const page = await openGame(chromium.browser, server.url);
    await page.keyboard.press(' ');
    await walk(page, [...toCrypt, 'take statue', 'west', 'west', 'north', 'north', 'north', 'east', 'east']);
    await typeLine(page, 'leave crypt');
    const ending = await waitForRow(page, 25, 'Press any key to continue');
    assert.equal(ending.row(4), 'Thank you for playing!');
    await page.keyboard.press('Enter');
    assert.match(await endText(page), /The game has ended\./);
    await page.close();
  });

  test('QUIT, then the closing prompt and the end text', async () => {
    const page = await openGame(chromium.browser, server.url);
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    await typeLine(page, 'quit');
    const closing = await waitForRow(page, 25, 'Press any key to continue');
    assert.equal(closing.row(18), '> QUIT');
    await page.keyboard.press('KeyX');
    assert.match(await endText(page), /The game has ended\./);
    await page.close();
  });

  test('fast typing and Backspace; a held key repeats; Backspace and Tab stay in the game', async () => {
    const page = await openGame(chromium.browser, server.url);
    const history = await page.evaluate(() => history.length);
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    await page.keyboard.type('lokk');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('ok');
    await waitForRow(page, 18, '> LOOK');
    for (let i = 0; i < 6; i++) await page.keyboard.press('Backspace');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    // A held key: the first press and its auto-repeats, one release.
    await page.keyboard.down('KeyZ');
    for (let i = 0; i < 4; i++) await page.keyboard.down('KeyZ');
    await page.keyboard.up('KeyZ');
    // Five presses echo five letters; a release that came before its repeats would leave fewer.
    await waitForRow(page, 18, '> ZZZZZ');
    assert.equal(await page.evaluate(() => history.length), history);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    await page.close();
  });

  test('the browser\'s own keys are left to it and never reach the game', async () => {
    const page = await openGame(chromium.browser, server.url);
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    // Sent as the page's events, which the browser acts on for no key: a real F5 would reload.
    const prevented = await page.evaluate(() => {
      const keys = [
        ['F5', 'F5', {}], ['KeyR', 'r', { ctrlKey: true }], ['Equal', '=', { ctrlKey: true }],
        ['Minus', '-', { ctrlKey: true }], ['Digit0', '0', { ctrlKey: true }], ['KeyL', 'l', { ctrlKey: true }],
        ['F6', 'F6', {}], ['F11', 'F11', {}], ['ArrowLeft', 'ArrowLeft', { altKey: true }],
        ['ArrowRight', 'ArrowRight', { altKey: true }],
        ['Backspace', 'Backspace', {}], ['Tab', 'Tab', {}], ['F1', 'F1', {}],
      ];
      const result = {};
      for (const [code, key, held] of keys) {
        const name = (held.ctrlKey ? 'Ctrl+' : '') + (held.altKey ? 'Alt+' : '') + code;
        const down = new KeyboardEvent('keydown', { code, key, ...held, bubbles: true, cancelable: true });
        document.getElementById('keys').dispatchEvent(down);
        document.getElementById('keys').dispatchEvent(new KeyboardEvent('keyup', { code, key, ...held, bubbles: true }));
        result[name] = down.defaultPrevented;
      }
      return result;
    });
    assert.deepEqual(prevented, {
      F5: false, 'Ctrl+KeyR': false, 'Ctrl+Equal': false, 'Ctrl+Minus': false, 'Ctrl+Digit0': false,
      'Ctrl+KeyL': false, F6: false, F11: false, 'Alt+ArrowLeft': false, 'Alt+ArrowRight': false,
      Backspace: true, Tab: true, F1: true,
    });
    // None of the browser's keys typed anything (Ctrl+R typed R, Ctrl+L typed L); what Tab
    // typed is taken back.
    for (let i = 0; i < 4; i++) await page.keyboard.press('Backspace');
    await page.keyboard.type('n');
    await waitForRow(page, 18, '> N');
    await page.close();
  });

  test('Alt held while the focus goes to another tab and back, then Enter submits', async () => {
    const page = await openGame(chromium.browser, server.url);
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    await page.keyboard.type('west');
    await waitForRow(page, 18, '> WEST');
    // Alt goes down on this page, sent past puppeteer's keyboard, which would otherwise add Alt
    // to the Enter below: a real keyboard's Enter after the release has no Alt. WebDriver BiDi
    // has no such way past: in Firefox the page gets the event from a script.
    if (engine === 'chromium') {
      const session = await page.createCDPSession();
      await session.send('Input.dispatchKeyEvent',
        { type: 'rawKeyDown', key: 'Alt', code: 'AltLeft', windowsVirtualKeyCode: 18, location: 1, modifiers: 1 });
    } else {
      await page.evaluate(() => dispatchEvent(
        new KeyboardEvent('keydown', { key: 'Alt', code: 'AltLeft', location: 1, altKey: true })));
    }
    const other = await chromium.browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden || !document.hasFocus(), { timeout: deadline });
    // Alt comes up in the other tab: this page never sees its release, and had to let it go
    // when it lost the focus, or the Enter below is Alt+Enter.
    await other.keyboard.up('Alt');
    await other.close();
    await page.bringToFront();
    await page.keyboard.press('Enter');
    await waitForTurn(page, 1);
    await page.close();
  });

  test('Alt+Enter and the button step through the window\'s scalings; leaving full screen returns to the page', async () => {
    const page = await openGame(chromium.browser, server.url);
    // Not 16:10, so that a stretched picture is not one of the picture's aspect.
    await page.setViewport({ width: 900, height: 500 });
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    // How the canvas is shown against the browser window, read once it has settled there.
    const expectShown = (wanted, what) => page.waitForFunction((kind) => {
      const { style } = document.getElementById('canvas');
      const [w, h] = [parseFloat(style.width), parseFloat(style.height)];
      const smooth = style.imageRendering === 'auto';
      const pictureAspect = Math.abs(w / h - 1.6) < 0.01;
      const whole = w === innerWidth && h === innerHeight && !pictureAspect;
      const fitted = (w === innerWidth || h === innerHeight) && pictureAspect;
      const shown = {
        'in the page': w === 640 && h === 400 && !smooth && !document.fullscreenElement,
        stretched: whole && !smooth,
        'stretched and smooth': whole && smooth,
        'aspect kept': fitted && !smooth,
        'aspect kept and smooth': fitted && smooth,
      };
      return shown[kind];
    }, { timeout: deadline }, wanted).catch(() => { throw new Error(what + ': not ' + wanted); });
    const altEnter = async () => {
      await page.keyboard.down('Alt');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Alt');
    };
    await expectShown('in the page', 'at the start');
    const cycle = ['stretched', 'stretched and smooth', 'aspect kept', 'aspect kept and smooth', 'in the page'];
    for (const [i, wanted] of cycle.entries()) {
      await altEnter();
      await expectShown(wanted, 'Alt+Enter ' + (i + 1));
    }
    await page.click('#full-screen');
    await expectShown('stretched', 'the button');
    await altEnter();
    await expectShown('stretched and smooth', 'Alt+Enter after the button');
    // The browser leaves full screen by its own rule (Escape): the cycle starts again.
    await page.evaluate(() => document.exitFullscreen());
    await expectShown('in the page', 'full screen left');
    await altEnter();
    await expectShown('stretched', 'Alt+Enter after leaving full screen');
    // None of it reached the prompt.
    assert.equal((await readScreen(page)).row(18), '>');
    await page.close();
  });

  test('a hidden tab draws nothing; shown again, it shows the newest frame', async () => {
    const page = await openGame(chromium.browser, server.url, { prepare: (p) => p.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      window.ghPuts = 0;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        window.ghPuts++;
        return put.apply(this, args);
      };
    }) });
    await page.keyboard.press(' ');
    const shown = countdownSeconds(await waitForTurn(page, 0));
    const other = await chromium.browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden, { timeout: deadline });
    const puts = await page.evaluate(() => window.ghPuts);
    // Long enough for the countdown's passes and the page's own draw tick to come many times.
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await page.evaluate(() => window.ghPuts), puts);
    await other.close();
    await page.bringToFront();
    await waitForScreen(page, (s) => countdownSeconds(s) > 0 && countdownSeconds(s) <= shown - 1.5,
      'the countdown drawn again, gone down');
    await page.close();
  });

  test('input events from an on-screen keyboard reach the game as keys', async () => {
    const page = await openGame(chromium.browser, server.url);
    // Text as an on-screen keyboard commits it: the DevTools protocol's insertText in Chromium;
    // WebDriver BiDi has none, so in Firefox the field gets it and its input event from a script.
    const session = engine === 'chromium' ? await page.createCDPSession() : null;
    const insertText = (text) => (session ? session.send('Input.insertText', { text }) : page.evaluate((data) => {
      const keys = document.getElementById('keys');
      keys.value += data;
      keys.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data }));
    }, text));
    await insertText(' ');
    await waitForTurn(page, 0);
    await insertText('wesx');
    await page.evaluate(() => document.getElementById('keys').dispatchEvent(
      new InputEvent('input', { inputType: 'deleteContentBackward' })));
    await insertText('t');
    await waitForRow(page, 18, '> WEST');
    await page.evaluate(() => document.getElementById('keys').dispatchEvent(
      new InputEvent('input', { inputType: 'insertLineBreak' })));
    await waitForTurn(page, 1);
    await page.close();
  });
});

describe('the page around the game', () => {
  test('a box answered with Escape goes on; No ends the program', async () => {
    const boxes = await serve(testSite + '/error-box');
    try {
      for (const [answer, shown] of [['Escape', 'continued after the error'], ['No', null]]) {
        const page = await chromium.browser.newPage();
        await page.goto(boxes.url);
        await page.waitForSelector('#box[open]', { timeout: deadline });
        assert.match(await page.$eval('#box', (b) => b.innerText), /Illegal function call/);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'box-yes');
        if (answer === 'Escape') await page.keyboard.press('Escape');
        else await page.click('#box-no');
        if (shown) {
          await waitForScreen(page, (s) => s.canvas.includes(shown), shown);
          assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
        } else {
          assert.match(await endText(page), /The game has ended\./);
        }
        await page.close();
      }
    } finally {
      boxes.stop();
    }
  });

  test('back to the page after leaving it: a new game, not the end', async () => {
    const page = await openGame(chromium.browser, server.url);
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    await page.evaluate(() => addEventListener('pageshow', (e) => { sessionStorage.ghRestored = e.persisted; }));
    await page.goto(server.url + 'favicon.ico');
    await page.goBack();
    await waitForRow(page, 6, 'brave enough to continue?');
    assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    // Whether the browser kept the page: if it did, the page itself started the new game.
    console.log('back-forward cache used:', await page.evaluate(() => sessionStorage.ghRestored ?? 'no'));
    await page.close();
  });

  test('a host without isolation headers: the service worker isolates the page, reloads too', async () => {
    const plain = await serve(site, { plain: true });
    const context = await chromium.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.goto(plain.url);
      await waitForRow(page, 6, 'brave enough to continue?');
      assert.equal(await page.evaluate(() => crossOriginIsolated), true);
      await page.keyboard.press(' ');
      await waitForTurn(page, 0);
      // The first reload after the first visit once gave a black page for good.
      await page.reload();
      await waitForRow(page, 6, 'brave enough to continue?');
      assert.equal(await page.evaluate(() => crossOriginIsolated), true);
      // The icon the page names is there (a 404 on every load before).
      const icon = await page.evaluate(async () => {
        const response = await fetch(document.querySelector('link[rel=icon]').href);
        return { status: response.status, start: [...new Uint8Array(await response.arrayBuffer()).slice(0, 4)] };
      });
      assert.deepEqual(icon, { status: 200, start: [0, 0, 1, 0] });
    } finally {
      await context.close();
      plain.stop();
    }
  });

  // A copy of the site with `change` made to it, served as a plain static host does.
  async function withChangedSite(change, check) {
    const copy = mkdtempSync(join(tmpdir(), 'gh-site-'));
    cpSync(site, copy, { recursive: true });
    change(copy);
    const plain = await serve(copy, { plain: true });
    const context = await chromium.browser.createBrowserContext();
    try {
      await check(await context.newPage(), plain.url);
    } finally {
      await context.close();
      plain.stop();
      rmSync(copy, { recursive: true, force: true });
    }
  }
  const sealedFile = (copy, name) => {
    const files = join(copy, 'files');
    return join(files, readdirSync(files)[0], name);
  };

  test('a script that does not arrive is named on the page', async () => {
    // The browsers' own words for the missing file (Firefox's, at times, for a request its
    // service worker could not complete).
    chromium.allowPageErrors(/status of 404|disallowed MIME type|Failed to load/);
    for (const [missing, named] of [['page/boot.js', 'boot.js'], ['page/start.js', 'start.js'],
      ['gravenhold.js', 'gravenhold.js']]) {
      await withChangedSite((copy) => rmSync(sealedFile(copy, missing)), async (page, url) => {
        await page.goto(url);
        await page.waitForSelector('#unloaded:not([hidden])', { timeout: deadline });
        assert.equal(await page.$eval('#unloaded-file', (e) => e.textContent), named, missing);
      });
    }
  });

  // In a context of its own: a page opened in the default context right after another test
  // closed its context could meet that context's session still going away in the browser.
  test('a page that cannot have threads says whether the browser or the host is at fault', async () => {
    const sentence = async (page) => {
      await page.waitForSelector('#missing:not([hidden])', { timeout: deadline });
      return page.$eval('#missing', (e) => e.textContent);
    };
    // The browser: no SharedArrayBuffer, on a host that isolates the page.
    const context = await chromium.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.evaluateOnNewDocument(() => { delete window.SharedArrayBuffer; });
      await page.goto(server.url);
      assert.match(await sentence(page),
        /^Gravenhold cannot run in this browser: it does not offer WebAssembly threads .*\.$/);
    } finally {
      await context.close();
    }
    // The host: no isolation headers and no sw.js, which the browser says it could not fetch.
    chromium.allowPageErrors(/\(404\) was received when fetching the script/);
    await withChangedSite((copy) => rmSync(join(copy, 'sw.js')), async (page, url) => {
      await page.goto(url);
      assert.match(await sentence(page), /^Gravenhold cannot run from this host: .*\(sw\.js\)/);
    });
    // Plain HTTP from another machine: the loopback address stands for it, said not secure.
    await withChangedSite(() => {}, async (page, url) => {
      await page.evaluateOnNewDocument(() =>
        Object.defineProperty(window, 'isSecureContext', { get: () => false }));
      await page.goto(url);
      assert.match(await sentence(page), /^Gravenhold cannot run from this address: .*plain HTTP/);
    });
  });
});
