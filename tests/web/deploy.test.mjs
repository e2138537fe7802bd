// A new version deployed over the old on a plain static host (no isolation or cache headers,
// the service worker isolating the page): a page loads one version whole, never a mix, and a
// tab still on the old version plays on.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { launch, root, serve, site, typeLine, waitForRow, waitForScreen, waitForTurn } from './harness.mjs';

const v1Intro = 'brave enough to continue?';
const v2Intro = 'BRAVE ENOUGH TO CONTINUE?';
let work, browser;

// The built site sealed as it ships; v2 differs in the compiled program alone (its
// introduction's text), so a page showing v2's text with v1's script would go unnoticed by
// the text alone: the files each page asked for are checked too.
function version(name, change) {
  const built = join(work, name + '-built');
  cpSync(site + '-built', built, { recursive: true });
  change(built);
  const sealed = join(work, name);
  execFileSync('python3', [join(root, 'tools', 'seal_site.py'), built, sealed]);
  return { folder: sealed, files: /"(files\/[0-9a-f]+\/)/.exec(readFileSync(join(sealed, 'index.html'), 'utf8'))[1] };
}

function deploy(host, v) {
  rmSync(host, { recursive: true, force: true });
  cpSync(v.folder, host, { recursive: true });
}

// The site's files a page asks for from now on (the page itself and sw.js aside).
function recordFiles(page) {
  const asked = [];
  page.on('request', (r) => {
    const path = new URL(r.url()).pathname;
    if (path.startsWith('/files/')) asked.push(path.slice(1));
  });
  return asked;
}

function assertAllFrom(asked, v, what) {
  assert.ok(asked.length > 0, what + ': no file asked for');
  assert.deepEqual(asked.filter((f) => !f.startsWith(v.files)), [], what + ': files of another version');
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'gh-deploy-'));
  browser = await launch();
});
afterEach(() => browser.checkPageErrors());
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

test('v1 played, v2 deployed: a reload and a new tab play v2 whole, the open tab plays v1 on', async () => {
  const v1 = version('v1', () => {});
  const v2 = version('v2', (folder) => {
    const wasm = join(folder, 'gravenhold.wasm');
    const bytes = readFileSync(wasm);
    const at = bytes.indexOf(v1Intro);
    assert.ok(at > 0, 'the introduction\'s text in the program');
    bytes.write(v2Intro, at, 'latin1');
    writeFileSync(wasm, bytes);
  });
  assert.notEqual(v1.files, v2.files);
  const host = join(work, 'host');
  deploy(host, v1);
  const server = await serve(host, { plain: true });
  const context = await browser.browser.createBrowserContext();
  try {
    const old = await context.newPage();
    const oldAsked = recordFiles(old);
    await old.goto(server.url);
    await waitForRow(old, 6, v1Intro);
    await old.keyboard.press(' ');
    await waitForTurn(old, 0);
    assertAllFrom(oldAsked, v1, 'v1');

    // The old folder goes with the deploy, as with a host that mirrors the new site exactly.
    deploy(host, v2);
    await typeLine(old, 'look');
    await waitForScreen(old, (s) => s.canvas.includes('PRESS ANY KEY...'), 'the LOOK screen in the v1 tab');
    await old.keyboard.press(' ');
    await waitForTurn(old, 1);

    const fresh = await context.newPage();
    const freshAsked = recordFiles(fresh);
    await fresh.goto(server.url);
    await waitForRow(fresh, 6, v2Intro);
    assertAllFrom(freshAsked, v2, 'a new tab');
    await fresh.close();

    oldAsked.length = 0;
    await old.reload();
    await waitForRow(old, 6, v2Intro);
    await old.keyboard.press(' ');
    await waitForTurn(old, 0);
    assertAllFrom(oldAsked, v2, 'the reloaded tab');
  } finally {
    await context.close();
    server.stop();
  }
});
