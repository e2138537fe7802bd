// The game in WebKit (WebKitGTK's MiniBrowser through WebKitWebDriver, on the X display of
// DISPLAY). Puppeteer cannot drive WebKit, so a small WebDriver client stands in for its page:
// the harness's screen readings and waits work on it unchanged.
// WebKitGTK builds JavaScriptCore with SharedArrayBuffer off, where Safari has it on in a
// cross-origin isolated page: the game runs with JavaScriptCore's own switch for it, and
// without it the page must blame the browser.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { after, before, describe, test } from 'node:test';
import {
  deadline, expectAgreement, serve, site, typeLine, waitForRow, waitForScreen, waitForTurn, waitUntil,
} from '../harness.mjs';

const driverPath = process.env.GH_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const miniBrowser = process.env.GH_WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const missing = !process.env.DISPLAY ? 'no X display (DISPLAY)'
  : !existsSync(driverPath) ? 'no ' + driverPath : !existsSync(miniBrowser) ? 'no ' + miniBrowser : null;

const freePort = () => new Promise((resolve) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

// A WebKitWebDriver of the test's own; `env` goes to the browser's processes.
async function startDriver(env) {
  const port = await freePort();
  const driver = spawn(driverPath, ['--port=' + port], { env: { ...process.env, ...env }, stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}`;
  await waitUntil(() => fetch(url + '/status').then((r) => r.ok, () => false), 'WebKitWebDriver to listen');
  return { url, stop: () => driver.kill() };
}

const keyValues = { Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C' };

// A page of the harness's shape over one WebDriver session: evaluate and the keyboard.
async function openSession(driver) {
  const call = async (method, path, body) => {
    const response = await fetch(driver.url + path, {
      method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
    const reply = await response.json();
    if (!response.ok) throw new Error(path + ': ' + JSON.stringify(reply.value));
    return reply.value;
  };
  const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: {
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } });
  const at = '/session/' + sessionId;
  const keys = (values) => call('POST', at + '/actions', { actions: [{ type: 'key', id: 'keyboard',
    actions: values.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) }] });
  return {
    goto: (url) => call('POST', at + '/url', { url }),
    evaluate: (fn, ...args) => call('POST', at + '/execute/sync',
      { script: 'return (' + fn + ').apply(null, arguments)', args }),
    keyboard: {
      press: (key) => keys([keyValues[key] ?? key]),
      type: (text) => keys([...text]),
    },
    close: () => call('DELETE', at),
  };
}

describe('the game in WebKit', { skip: missing ?? false }, () => {
  let server;
  before(async () => { server = await serve(site); });
  after(() => server?.stop());

  test('introduction, a key, the countdown, LOOK; both readings agree', async () => {
    const driver = await startDriver({ JSC_useSharedArrayBuffer: '1' });
    let page;
    try {
      page = await openSession(driver);
      await page.goto(server.url);
      await waitForRow(page, 6, 'brave enough to continue?', deadline * 2);
      await page.keyboard.press(' ');
      await waitForTurn(page, 0);
      await page.keyboard.type('look');
      const typed = await waitForRow(page, 18, '> LOOK');
      await expectAgreement(page);
      assert.equal(typed.row(12), 'If you are stuck just type HELP.');
      await page.keyboard.press('Enter');
      await waitForScreen(page, (s) => s.canvas.includes('PRESS ANY KEY...'), 'the LOOK screen');
      await page.keyboard.press(' ');
      await waitForTurn(page, 1);
      await typeLine(page, 'quit');
      await waitForRow(page, 25, 'Press any key to continue');
    } finally {
      // The session's end closes its browser, which the driver's end alone would leave running.
      await page?.close().catch(() => {});
      driver.stop();
    }
  });

  test('WebKitGTK as it ships: no SharedArrayBuffer, and the page blames the browser', async () => {
    const driver = await startDriver({});
    let page;
    try {
      page = await openSession(driver);
      await page.goto(server.url);
      await waitUntil(() => page.evaluate(() => !document.getElementById('missing').hidden), 'the sentence');
      assert.match(await page.evaluate(() => document.getElementById('missing').textContent),
        /^Gravenhold cannot run in this browser: it does not offer WebAssembly threads/);
    } finally {
      // The session's end closes its browser, which the driver's end alone would leave running.
      await page?.close().catch(() => {});
      driver.stop();
    }
  });
});
