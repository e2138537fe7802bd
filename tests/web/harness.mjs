// What the browser tests share: a server for a built site, a headless browser, and the screen
// read both ways - the canvas decoded with the VGA font, and the page's text copy.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const site = process.env.GH_WEB_SITE || join(root, 'build', 'web', 'site');
export const testSite = join(site, '..', 'test-site');
export const deadline = 30000;

// Serves a folder through the project's own server, on a free loopback port.
// `plain` serves it as a plain static host: neither isolation nor cache headers, nothing
// compressed.
export async function serve(folder, { isolation = true, plain = false } = {}) {
  const args = [join(root, 'tools', 'serve_site.py'), '--site', folder, '--port', '0'];
  if (!isolation || plain) args.push('--no-isolation');
  if (plain) args.push('--no-cache-headers', '--no-compression');
  const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.once('data', (line) => resolve(String(line).trim()));
    server.once('exit', (code) => reject(new Error('the server ended: ' + code)));
  });
  return { url, stop: () => server.kill() };
}

// The browser the tests play in: GH_BROWSER=chromium (the default) or firefox, the latter driven
// over WebDriver BiDi.
export const engine = process.env.GH_BROWSER || 'chromium';

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'gh-' + engine + '-'));
  const browser = engine === 'firefox'
    ? await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.GH_FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: firefoxPrefs,
    })
    : await puppeteer.launch({
      executablePath: process.env.GH_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--no-first-run', '--user-data-dir=' + profile],
    });
  return {
    browser,
    ...watchErrors(browser),
    close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}

// Every page of `browser` is watched for what a player's console would show as an error: an
// error logged, or one its script left uncaught. A test file ends each test with
// checkPageErrors(), which fails on any since the last check but those the test named with
// allowPageErrors (what it broke on purpose: a file it removed).
function watchErrors(browser) {
  let errors = [], allowed = [];
  const watch = (page) => {
    const where = () => page.url().replace(/^https?:\/\/[^/]*/, '') || page.url();
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(`${where()}: console error: ${message.text()}`);
    });
    page.on('pageerror', (error) => errors.push(`${where()}: uncaught: ${error.message ?? error}`));
  };
  browser.on('targetcreated', async (target) => {
    if (target.type() === 'page') watch(await target.page());
  });
  return {
    allowPageErrors: (pattern) => allowed.push(pattern),
    checkPageErrors: () => {
      const found = errors.filter((e) => !allowed.some((pattern) => pattern.test(e)));
      errors = [];
      allowed = [];
      assert.deepEqual(found, [], 'errors on the page');
    },
  };
}

// A quiet profile: no updates, no first-run pages, no connections of Firefox's own.
const firefoxPrefs = {
  'app.update.disabledForTesting': true,
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'extensions.update.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
};

// The VGA 8 x 16 font and code page 437, read from the generated table the runtime is built from.
function loadFont() {
  const source = readFileSync(join(root, 'runtime', 'fonts', 'font_data.cpp'), 'utf8');
  const table = (name) => {
    const body = source.slice(source.indexOf(name)).split('{')[1].split('}')[0];
    return body.match(/0x[0-9A-Fa-f]+/g).map((v) => parseInt(v, 16));
  };
  const glyphs = table('glyphs_8x16[');
  const unicode = table('cp437_to_unicode[');
  // A glyph's shape (rows 0..15, or 0..13 where a cursor may cover the last two) to its character.
  const whole = new Map(), top = new Map();
  for (let c = 255; c >= 0; c--) {
    const rows = glyphs.slice(c * 16, c * 16 + 16);
    const ch = c === 0 ? ' ' : String.fromCodePoint(unicode[c]);
    whole.set(rows.join(','), ch);
    top.set(rows.slice(0, 14).join(','), ch);
  }
  return { whole, top };
}
const font = loadFont();

function decodeCell(pixels, width, cx, cy) {
  const colour = (x, y) => pixels.readUInt32BE(((cy * 16 + y) * width + cx * 8 + x) * 4);
  const counts = new Map();
  for (let y = 0; y < 16; y++)
    for (let x = 0; x < 8; x++) counts.set(colour(x, y), (counts.get(colour(x, y)) || 0) + 1);
  if (counts.size === 1) return ' ';
  if (counts.size > 2) return '?';
  // The rarer colour is the foreground first; a cell whose shape matches with neither is '?'.
  const [a, b] = [...counts.entries()].sort((p, q) => p[1] - q[1]).map((e) => e[0]);
  for (const fg of [a, b]) {
    const rows = [];
    for (let y = 0; y < 16; y++) {
      let bits = 0;
      for (let x = 0; x < 8; x++) if (colour(x, y) === fg) bits |= 0x80 >> x;
      rows.push(bits);
    }
    const ch = font.whole.get(rows.join(',')) ?? font.top.get(rows.slice(0, 14).join(','));
    if (ch !== undefined) return ch;
  }
  return '?';
}

// Run in the page: the canvas's pixels (base64) and the text copy.
export function shotOfPage() {
  const canvas = document.getElementById('canvas');
  const copy = document.getElementById('text-copy');
  if (!canvas || !copy) return { width: 0, height: 0, pixels: '', copy: '' };
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let i = 0; i < data.length; i += 0x8000)
    text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  return { width: canvas.width, height: canvas.height, pixels: btoa(text), copy: copy.textContent };
}

// Both readings of a shot: rows of the canvas decoded, rows of the text copy (trailing blanks
// cut in both).
export function decodeShot(shot) {
  const pixels = Buffer.from(shot.pixels, 'base64');
  const canvas = [];
  for (let cy = 0; cy < shot.height / 16; cy++) {
    let row = '';
    for (let cx = 0; cx < shot.width / 8; cx++) row += decodeCell(pixels, shot.width, cx, cy);
    canvas.push(row.trimEnd());
  }
  const copy = shot.copy.split('\n').slice(0, canvas.length);
  return { canvas, copy, row: (r) => canvas[r - 1] ?? '' };
}

export const readScreen = async (page) => decodeShot(await page.evaluate(shotOfPage));

// Waits until the canvas shows what `wanted` looks for; the screen read last is on the error.
export async function waitForScreen(page, wanted, what, ms = deadline) {
  const end = Date.now() + ms;
  let screen = null;
  for (;;) {
    // A page that navigates (the service worker's reload) has no screen for a moment.
    screen = await readScreen(page).catch(() => null);
    if (screen && wanted(screen)) return screen;
    screen ??= { canvas: [] };
    if (Date.now() > end)
      throw new Error('timed out waiting for ' + what + '; the canvas showed:\n' + screen.canvas.join('\n'));
    await new Promise((r) => setTimeout(r, 50));
  }
}

export const waitForRow = (page, r, text, ms) =>
  waitForScreen(page, (s) => s.row(r) === text, 'row ' + r + ' to read "' + text + '"', ms);

// The countdown's seconds left, from row 2 (-1 when it does not show one).
export function countdownSeconds(screen) {
  const m = /^ {32}([ \d]{3}):(\d*\.?\d*) *$/.exec(screen.row(2));
  return m ? parseInt(m[1], 10) * 60 + parseFloat('0' + m[2]) : -1;
}

// Waits until the two readings agree: they follow the same frame, but a frame may come between a
// read of the canvas and one of the copy. The copy leaves the countdown's row blank.
export async function expectAgreement(page) {
  const copied = (s) => s.canvas.map((row, i) => (i === 1 && countdownSeconds(s) >= 0 ? '' : row));
  const screen = await waitForScreen(page, (s) => copied(s).join('\n') === s.copy.join('\n'),
    'the canvas and the text copy to agree');
  assert.equal(screen.copy.length, 25);
  return screen;
}

// The turn screen with this moves counter, the countdown running: the prompt takes keys.
export const waitForTurn = (page, moves) =>
  waitForScreen(page, (s) => s.row(14) === 'Moves: ' + moves && countdownSeconds(s) > 0,
    'the turn screen of move ' + moves);

// Waits until `check` (in node) holds, polling; `what` names it on the error.
export async function waitUntil(check, what, ms = deadline) {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The page exposes nothing for tests: the bench watches it from beside. Records in
// window.ghProbe the time of the last key pressed and the last draws on the canvas, each with
// the text copy as it stood then (the copy changes in the same task that puts the frame on the
// canvas, and leaves the countdown out, so only the canvas tells how often the page draws).
async function addDrawProbe(page) {
  await page.evaluateOnNewDocument(() => {
    const probe = { lastKeyTime: 0, draws: [], drawn: 0 };
    window.ghProbe = probe;
    // Registered first, so called before the page's own key handler.
    window.addEventListener('keydown', () => { probe.lastKeyTime = performance.now(); }, true);
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      const result = put.apply(this, args);
      const time = performance.now();
      probe.drawn++;
      // The copy is written after the picture, in the same task.
      queueMicrotask(() => {
        probe.draws.push({ time, text: document.getElementById('text-copy')?.textContent ?? '' });
        if (probe.draws.length > 64) probe.draws.shift();
      });
      return result;
    };
  });
}

// Opens the game and waits for its introduction; `probe` adds the bench's draw probe.
// Waits until the page's text copy holds `text` in row r, the canvas untouched.
export const waitForCopyRow = (page, r, text, ms = deadline) => page.waitForFunction((row, wanted) =>
  document.getElementById('text-copy')?.textContent.split('\n')[row - 1] === wanted, { timeout: ms }, r, text);

// `prepare` is run on the page before it goes to `url`. With `copyOnly` the wait reads the text
// copy alone: reading a canvas's pixels back makes the browser keep it in the processor's memory
// from then on, which changes what drawing on it costs.
export async function openGame(browser, url,
  { probe = false, viewport = { width: 800, height: 500 }, prepare = async () => {}, copyOnly = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (probe) await addDrawProbe(page);
  await prepare(page);
  await page.goto(url);
  if (copyOnly) await waitForCopyRow(page, 6, 'brave enough to continue?');
  else await waitForRow(page, 6, 'brave enough to continue?');
  return page;
}

export async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

export async function endText(page) {
  await page.waitForSelector('#ended:not([hidden])', { timeout: deadline });
  return page.$eval('#ended', (e) => e.innerText);
}
