// Accessibility checks with axe-core on the page as a player meets it: the picture view on a
// desktop, at the introduction and the prompt; the reading view on a phone; the dialog.
import assert from 'node:assert/strict';
import { AxePuppeteer } from '@axe-core/puppeteer';
import { after, afterEach, before, describe, test } from 'node:test';
import { deadline, launch, openGame, serve, site, testSite, waitForTurn } from './harness.mjs';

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

async function violations(page, what) {
  const results = await new AxePuppeteer(page).analyze();
  assert.ok(results.passes.length > 10, what + ': axe-core checked the page');
  return results.violations.map((v) => `${what}: ${v.id} at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

describe('accessibility', () => {
  test('the picture view: no axe-core violation at the introduction or the prompt', async () => {
    const page = await openGame(chromium.browser, server.url);
    const found = await violations(page, 'introduction');
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    found.push(...await violations(page, 'prompt'));
    assert.deepEqual(found, []);
    await page.close();
  });

  test('the reading view on a phone: no axe-core violation', async () => {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.goto(server.url);
    await page.waitForSelector('#reading-text section', { timeout: deadline });
    assert.deepEqual(await violations(page, 'reading view'), []);
    await context.close();
  });

  test('the error dialog: no axe-core violation', async () => {
    const boxes = await serve(testSite + '/error-box');
    const page = await chromium.browser.newPage();
    try {
      await page.goto(boxes.url);
      await page.waitForSelector('#box[open]', { timeout: deadline });
      assert.deepEqual(await violations(page, 'dialog'), []);
    } finally {
      await page.close();
      boxes.stop();
    }
  });
});
