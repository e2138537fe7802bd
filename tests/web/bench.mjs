// Figures of the browser build in headless Chromium (SwiftShader), each beside its floor in the
// same run: load to the introduction, key to canvas, processor time of every browser process at
// the prompt and on a waiting screen beside a floor page, and the site's size. Prints a table.
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { PredefinedNetworkConditions } from 'puppeteer-core';
import { launch, openGame, root, serve, site, waitForCopyRow } from './harness.mjs';

const seconds = Number(process.env.GH_BENCH_SECONDS || 10);
const keys = Number(process.env.GH_BENCH_KEYS || 50);
const runs = Number(process.env.GH_BENCH_RUNS || 3);
const percentile = (v, p) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.ceil(v.length * p) - 1)];

// Processor seconds of the browser and every process below it, from /proc.
function browserCpuSeconds(pid) {
  const ticks = 100;
  let total = 0;
  const visit = (p) => {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
      for (const task of readdirSync(`/proc/${p}/task`))
        for (const child of readFileSync(`/proc/${p}/task/${task}/children`, 'utf8').split(' ').filter(Boolean))
          visit(child);
    } catch { /* a process that ended meanwhile */ }
  };
  visit(pid);
  return total;
}

// Waits until the browser and its processes have nearly stopped (under 5 % of a core over a
// quarter of a second, or 10 s at most): a browser just started is still starting its
// processes, which made either page's load seconds longer or shorter at random.
async function settled(browser) {
  const pid = browser.process().pid;
  let before = browserCpuSeconds(pid);
  for (let i = 0; i < 40; i++) {
    await new Promise((r) => setTimeout(r, 250));
    const now = browserCpuSeconds(pid);
    if (now - before < 0.0125) return;
    before = now;
  }
}

async function cpuOver(browser) {
  const pid = browser.process().pid;
  const before = browserCpuSeconds(pid);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  return (browserCpuSeconds(pid) - before) / seconds;
}

// The window every figure is taken in: the game's picture is shown at 2x there, as the floor's.
const viewport = { width: 1280, height: 800 };

// A browser with only this page open, so that its processes are the page's.
async function measure(url, steps, { game = true, prepare } = {}) {
  const chromium = await launch();
  try {
    let page;
    if (game) {
      // The canvas is never read back here: the game is watched through its text copy.
      page = await openGame(chromium.browser, url, { probe: true, viewport, prepare, copyOnly: true });
    } else {
      page = await chromium.browser.newPage();
      await page.setViewport(viewport);
      if (prepare) await prepare(page);
      await page.goto(url, { waitUntil: 'load' });
    }
    return await steps(page, chromium.browser);
  } finally {
    await chromium.close();
  }
}

// Medians of several rounds, each round taking the game's figures and the floor's one after the
// other, so that a change in the machine's load moves both; the spread is the lowest and highest.
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const spread = (v, digits, unit = '') =>
  `${median(v).toFixed(digits)}${unit} (${Math.min(...v).toFixed(digits)}-${Math.max(...v).toFixed(digits)})`;
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// Navigation start to the first frame drawn with the introduction, a fresh profile, the
// browser settled first.
const introTime = (page) => page.evaluate(() =>
  window.ghProbe.draws.find((d) => d.text.includes('brave enough to continue?')).time);
const settle = (page) => settled(page.browser());
// The floor's load the same way: navigation start to its first frame drawn.
async function floorFirstFrame(page) {
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      const result = put.apply(this, args);
      window.firstFrame ??= performance.now();
      return result;
    };
  });
  await settle(page);
}
// The same under DevTools' "Fast 3G" (1.6 Mbit/s down, 562.5 ms a request, as puppeteer sets it).
const fast3g = async (page) => {
  await page.emulateNetworkConditions(PredefinedNetworkConditions['Fast 3G']);
  await settle(page);
};

// Processor time at the prompt (the tab shown, then hidden) and on a waiting screen, after the
// keys whose latency is taken.
async function gameSession(page, latencies) {
  await page.keyboard.press(' ');
  await waitForCopyRow(page, 14, 'Moves: 0');
  for (let i = 0; i < keys; i++) {
    const before = await page.evaluate(() =>
      document.getElementById('text-copy').textContent.split('\n')[17]);
    await page.keyboard.press(i % 2 ? 'Backspace' : 'KeyA');
    const ms = await page.waitForFunction((b) => {
      const { draws, lastKeyTime } = window.ghProbe;
      const d = draws.find((x) => x.time >= lastKeyTime && x.text.split('\n')[17] !== b);
      return d && d.time - lastKeyTime;
    }, { timeout: 10000 }, before);
    latencies.push(await ms.jsonValue());
    await new Promise((r) => setTimeout(r, 40));
  }
  // Past the last key's time of drawing every frame (300 ms): the prompt as it waits.
  await new Promise((r) => setTimeout(r, 500));
  const drawnBefore = await page.evaluate(() => window.ghProbe.drawn);
  const prompt = await cpuOver(page.browser());
  const drawn = (await page.evaluate(() => window.ghProbe.drawn) - drawnBefore) / seconds;
  // The tab behind another: the countdown runs on, nothing is drawn.
  const other = await page.browser().newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden);
  const drawsBefore = await page.evaluate(() => window.ghProbe.draws.at(-1)?.time ?? 0);
  const hidden = await cpuOver(page.browser());
  const hiddenDraws = await page.evaluate((t) => window.ghProbe.draws.filter((d) => d.time > t).length, drawsBefore);
  await other.close();
  await page.bringToFront();
  await page.keyboard.type('look');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('text-copy').textContent.includes('PRESS ANY KEY...'));
  const waiting = await cpuOver(page.browser());
  return { prompt, hidden, hiddenDraws, waiting, drawn };
}

const floorDir = mkdtempSync(join(tmpdir(), 'gh-floor-'));
cpSync(join(root, 'bench', 'web', 'floor.html'), join(floorDir, 'index.html'));
const server = await serve(site);
const floor = await serve(floorDir);
const rows = [];
const loadBefore = load();
try {
  const figures = { drawn: [], load: [], floorLoad: [], loadRatio: [], slow: [], prompt: [], waiting: [], hidden: [],
    floorCpu: [], promptRatio: [], waitingRatio: [], hiddenRatio: [] };
  const latencies = [];
  let hiddenDraws = 0;
  for (let round = 0; round < runs; round++) {
    console.error(`bench.mjs: round ${round + 1} of ${runs}, load ${load()}`);
    const gameLoad = await measure(server.url, introTime, { prepare: settle });
    const floorLoad = await measure(floor.url, async (page) => {
      await page.waitForFunction(() => window.firstFrame !== undefined);
      return page.evaluate(() => window.firstFrame);
    }, { game: false, prepare: floorFirstFrame });
    figures.slow.push(await measure(server.url, introTime, { prepare: fast3g }));
    const session = await measure(server.url, (page) => gameSession(page, latencies));
    const floorCpu = await measure(floor.url, (page) => cpuOver(page.browser()), { game: false });
    hiddenDraws += session.hiddenDraws;
    figures.drawn.push(session.drawn);
    figures.load.push(gameLoad);
    figures.floorLoad.push(floorLoad);
    figures.loadRatio.push(gameLoad / floorLoad);
    for (const what of ['prompt', 'waiting', 'hidden']) {
      figures[what].push(session[what] * 100);
      figures[what + 'Ratio'].push(session[what] / floorCpu);
    }
    figures.floorCpu.push(floorCpu * 100);
  }

  // Every file of the site as sent (its .gz where the host has one, as the project's server
  // sends it), beside the files themselves.
  let raw = 0, sent = 0;
  for (const f of readdirSync(site, { recursive: true, withFileTypes: true })) {
    if (!f.isFile() || f.name.endsWith('.gz')) continue;
    const path = join(f.parentPath ?? f.path, f.name);
    const data = readFileSync(path);
    raw += data.length;
    sent += existsSync(path + '.gz') ? statSync(path + '.gz').size : data.length;
  }

  const f = figures;
  rows.push(['load to the introduction, cold cache', spread(f.load, 0, ' ms'),
    `floor page ${spread(f.floorLoad, 0, ' ms')}`, spread(f.loadRatio, 2), '<= 1.2 x floor', median(f.loadRatio) <= 1.2]);
  rows.push(['the same under emulated "Fast 3G"', spread(f.slow, 0, ' ms'), '', '', '<= 3000 ms', median(f.slow) <= 3000]);
  const p50 = percentile(latencies, 0.5), p95 = percentile(latencies, 0.95);
  rows.push(['key to canvas, p50', `${p50.toFixed(1)} ms`, 'one display frame 16.7 ms', '', '<= 17 ms', p50 <= 17]);
  rows.push(['key to canvas, p95', `${p95.toFixed(1)} ms`, '', '', '<= 33 ms', p95 <= 33]);
  const floorCpu = `floor page ${spread(f.floorCpu, 1, ' %')}`;
  rows.push(['processor time at the prompt, all browser processes', spread(f.prompt, 1, ' %'), floorCpu,
    spread(f.promptRatio, 2), '<= 0.5 x floor', median(f.promptRatio) <= 0.5]);
  rows.push(['screens drawn a second at the prompt, nothing typed', spread(f.drawn, 1), '', '', '<= 10',
    median(f.drawn) <= 10]);
  rows.push(['processor time on a waiting screen', spread(f.waiting, 1, ' %'), floorCpu,
    spread(f.waitingRatio, 2), '<= 0.15 x floor', median(f.waitingRatio) <= 0.15]);
  rows.push(['processor time at the prompt, tab hidden', spread(f.hidden, 1, ' %'), floorCpu,
    spread(f.hiddenRatio, 2), 'nothing drawn', hiddenDraws === 0]);
  rows.push(['site size, raw', `${(raw / 1024).toFixed(0)} KiB`, '', '', '<= 2 MB', raw <= 2e6]);
  rows.push(['site size as sent, gzip where the host sends it', `${(sent / 1024).toFixed(0)} KiB`, '', '', '<= 700 KB', sent <= 700e3]);
} finally {
  server.stop();
  floor.stop();
  rmSync(floorDir, { recursive: true, force: true });
}

console.log('\n| browser build (headless Chromium, SwiftShader, 1280 x 800) | measured | floor | ratio | target | met |');
console.log('| --- | --- | --- | --- | --- | --- |');
for (const r of rows) console.log(`| ${r.slice(0, 5).join(' | ')} | ${r[5] ? 'yes' : 'no'} |`);
console.log(`\nMedians of ${runs} rounds (lowest-highest in brackets), the game's figures and the floor's taken`);
console.log(`one after the other in each, the ratio per round; ${keys} keys a round; ${seconds} s processor-time`);
console.log(`windows. Load average (1, 5, 15 min) ${loadBefore} before, ${load()} after, on ${cpus().length} cores. The floor`);
console.log('page puts a 640 x 400 picture on a 2D canvas 30 times a second, shown at 2x as the game\'s. Loads are');
console.log('navigation start to the first frame drawn (the game\'s with its introduction), each in a fresh');
console.log('browser that was let settle first.');
