// Figures of the browser build in headless Chromium (SwiftShader), each beside its floor in the
// same run: load to the introduction, key to canvas, processor time of every browser process at
// the prompt and on a waiting screen beside a floor page, and the site's size. Prints a table.
import { readFileSync, readdirSync, cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { PredefinedNetworkConditions } from 'puppeteer-core';
import { launch, openGame, root, serve, site, waitForCopyRow } from './harness.mjs';

const seconds = Number(process.env.GH_BENCH_SECONDS || 10);
const keys = Number(process.env.GH_BENCH_KEYS || 50);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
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
      await page.goto(url, { waitUntil: 'load' });
    }
    return await steps(page, chromium.browser);
  } finally {
    await chromium.close();
  }
}

const floorDir = mkdtempSync(join(tmpdir(), 'gh-floor-'));
cpSync(join(root, 'bench', 'web', 'floor.html'), join(floorDir, 'index.html'));
const server = await serve(site);
const floor = await serve(floorDir);
const rows = [];
try {
  // Load: navigation start to the first frame drawn with the introduction, a fresh profile each.
  const loads = [];
  for (let i = 0; i < 3; i++)
    loads.push(await measure(server.url, (page) => page.evaluate(() =>
      window.ghProbe.draws.find((d) => d.text.includes('brave enough to continue?')).time)));
  // The same under DevTools' "Fast 3G" (1.6 Mbit/s down, 150 ms latency, as Chromium defines it).
  const slowLoads = [];
  const fast3g = (page) => page.emulateNetworkConditions(PredefinedNetworkConditions['Fast 3G']);
  for (let i = 0; i < 3; i++)
    slowLoads.push(await measure(server.url, (page) => page.evaluate(() =>
      window.ghProbe.draws.find((d) => d.text.includes('brave enough to continue?')).time), { prepare: fast3g }));
  const floorLoad = [];
  for (let i = 0; i < 3; i++)
    floorLoad.push(await measure(floor.url, (page) => page.evaluate(() =>
      performance.getEntriesByType('navigation')[0].loadEventEnd), { game: false }));

  const latencies = [];
  let prompt = 0, waiting = 0, hidden = 0, hiddenDraws = 0;
  await measure(server.url, async (page) => {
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
    prompt = await cpuOver(page.browser());
    // The tab behind another: the countdown runs on, nothing is drawn.
    const other = await page.browser().newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden);
    const drawsBefore = await page.evaluate(() => window.ghProbe.draws.at(-1)?.time ?? 0);
    hidden = await cpuOver(page.browser());
    hiddenDraws = await page.evaluate((t) => window.ghProbe.draws.filter((d) => d.time > t).length, drawsBefore);
    await other.close();
    await page.bringToFront();
    await page.keyboard.type('look');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('text-copy').textContent.includes('PRESS ANY KEY...'));
    waiting = await cpuOver(page.browser());
  });
  const floorCpu = await measure(floor.url, (page) => cpuOver(page.browser()), { game: false });

  // Every file of the site, the page's modules in page/ too.
  let raw = 0, gz = 0;
  for (const f of readdirSync(site, { recursive: true, withFileTypes: true })) {
    if (!f.isFile()) continue;
    const data = readFileSync(join(f.parentPath ?? f.path, f.name));
    raw += data.length;
    gz += gzipSync(data, { level: 9 }).length;
  }

  const load = median(loads), floorMs = median(floorLoad), slow = median(slowLoads);
  rows.push(['load to the introduction, cold cache', `${load.toFixed(0)} ms`,
    `floor page ${floorMs.toFixed(0)} ms`, (load / floorMs).toFixed(2), '<= 1.2 x floor', load <= 1.2 * floorMs]);
  rows.push(['the same under emulated "Fast 3G"', `${slow.toFixed(0)} ms`, '', '', '<= 3000 ms', slow <= 3000]);
  const p50 = percentile(latencies, 0.5), p95 = percentile(latencies, 0.95);
  rows.push(['key to canvas, p50', `${p50.toFixed(1)} ms`, 'one display frame 16.7 ms', '', '<= 17 ms', p50 <= 17]);
  rows.push(['key to canvas, p95', `${p95.toFixed(1)} ms`, '', '', '<= 33 ms', p95 <= 33]);
  rows.push(['processor time at the prompt, all browser processes', `${(prompt * 100).toFixed(1)} %`,
    `floor page ${(floorCpu * 100).toFixed(1)} %`, (prompt / floorCpu).toFixed(2), '<= 0.5 x floor', prompt <= 0.5 * floorCpu]);
  rows.push(['processor time on a waiting screen', `${(waiting * 100).toFixed(1)} %`,
    `floor page ${(floorCpu * 100).toFixed(1)} %`, (waiting / floorCpu).toFixed(2), '<= 0.15 x floor', waiting <= 0.15 * floorCpu]);
  rows.push(['processor time at the prompt, tab hidden', `${(hidden * 100).toFixed(1)} %`,
    `floor page ${(floorCpu * 100).toFixed(1)} %`, (hidden / floorCpu).toFixed(2), 'nothing drawn', hiddenDraws === 0]);
  rows.push(['site size, raw', `${(raw / 1024).toFixed(0)} KiB`, '', '', '<= 2 MB', raw <= 2e6]);
  rows.push(['site size, gzip -9 per file', `${(gz / 1024).toFixed(0)} KiB`, '', '', '<= 700 KB', gz <= 700e3]);
} finally {
  server.stop();
  floor.stop();
  rmSync(floorDir, { recursive: true, force: true });
}

console.log('\n| browser build (headless Chromium, SwiftShader, 1280 x 800) | measured | floor | ratio | target | met |');
console.log('| --- | --- | --- | --- | --- | --- |');
for (const r of rows) console.log(`| ${r.slice(0, 5).join(' | ')} | ${r[5] ? 'yes' : 'no'} |`);
console.log(`\nMedians of 3 cold loads; ${keys} keys; ${seconds} s processor-time windows. The floor page`);
console.log('puts a 640 x 400 picture on a 2D canvas 30 times a second, shown at 2x as the game\'s.');
