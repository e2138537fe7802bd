// How the site reaches the browser: the sealed files compressed and kept for ever, the page and
// service worker checked again each time, and the threads' script asked for with the page.
import assert from 'node:assert/strict';
import { get } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { gunzipSync } from 'node:zlib';
import { launch, openGame, serve, site } from './harness.mjs';

const files = /"(files\/[0-9a-f]+\/)/.exec(readFileSync(join(site, 'index.html'), 'utf8'))[1];
let server, plain;

before(async () => {
  server = await serve(site);
  plain = await serve(site, { plain: true });
});
after(() => {
  server?.stop();
  plain?.stop();
});

// One request as sent, the body as it came (not decoded).
function fetchRaw(url, headers) {
  return new Promise((resolve, reject) => {
    get(url, { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

test('files go compressed to a browser that takes gzip, as they are to one that does not', async () => {
  const cases = [
    // path, file on disk, type, cache control
    [files + 'gravenhold.wasm', files + 'gravenhold.wasm', 'application/wasm', 'immutable'],
    [files + 'gravenhold.worker.js', files + 'gravenhold.worker.js', 'text/javascript', 'immutable'],
    [files + 'page/start.js', files + 'page/start.js', 'text/javascript', 'immutable'],
    ['', 'index.html', 'text/html', 'no-cache'],
    ['sw.js', 'sw.js', 'text/javascript', 'no-cache'],
  ];
  for (const [path, file, type, cache] of cases) {
    const bytes = readFileSync(join(site, file));
    const what = '/' + path;
    for (const [accept, compressed] of [['gzip, deflate, br, zstd', true], ['br;q=1.0, gzip;q=0.8', true],
      [undefined, false], ['gzip;q=0', false], ['identity', false]]) {
      const { headers, body } = await fetchRaw(server.url + path, accept ? { 'accept-encoding': accept } : {});
      assert.equal(headers['content-encoding'], compressed ? 'gzip' : undefined, what + ' asked with ' + accept);
      assert.ok(headers['content-type'].startsWith(type), what + ': ' + headers['content-type']);
      assert.ok(headers['cache-control'].includes(cache), what + ': ' + headers['cache-control']);
      assert.equal(headers.vary, 'Accept-Encoding', what);
      assert.equal(Number(headers['content-length']), body.length, what);
      assert.ok(bytes.equals(compressed ? gunzipSync(body) : body), what + ': the bytes differ');
      if (compressed) assert.ok(body.length < bytes.length, what + ': not smaller compressed');
    }
  }
  // A plain static host sends the files as they are, the .gz beside them unasked.
  const { headers, body } = await fetchRaw(plain.url + files + 'gravenhold.wasm', { 'accept-encoding': 'gzip' });
  assert.equal(headers['content-encoding'], undefined);
  assert.ok(body.equals(readFileSync(join(site, files, 'gravenhold.wasm'))));
});

// The workers ask for their script only once gravenhold.js runs; the page asks for it at once,
// so that theirs is answered from the cache instead of a round trip later.
test('the page asks for the threads\' script with the program, and plays through the service worker compressed', async () => {
  const chromium = await launch();
  try {
    const page = await openGame(chromium.browser, server.url);
    const entries = await page.evaluate(() => performance.getEntriesByType('resource').map((e) =>
      ({ name: new URL(e.name).pathname, start: e.startTime, end: e.responseEnd })));
    const program = entries.find((e) => e.name.endsWith('/gravenhold.js'));
    const worker = entries.find((e) => e.name.endsWith('/gravenhold.worker.js'));
    assert.ok(program && worker, 'both scripts asked for: ' + entries.map((e) => e.name).join(' '));
    assert.ok(worker.start < program.end,
      `the threads' script asked for at ${worker.start} ms, after gravenhold.js came at ${program.end} ms`);

    // No isolation headers: every file comes through the service worker, which hands the
    // decoded body on and must not say it is still compressed.
    const host = await serve(site, { isolation: false });
    try {
      const context = await chromium.browser.createBrowserContext();
      const isolated = await openGame(context, host.url);
      const coding = await isolated.evaluate(async (path) => {
        const response = await fetch(path);
        return [response.headers.get('content-encoding'), (await response.arrayBuffer()).byteLength];
      }, files + 'gravenhold.wasm');
      assert.deepEqual(coding, [null, readFileSync(join(site, files, 'gravenhold.wasm')).length]);
      await context.close();
    } finally {
      host.stop();
    }
  } finally {
    await chromium.close();
  }
});
