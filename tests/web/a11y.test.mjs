// Accessibility checks with axe-core on the page as a player meets it: the picture view on a
// desktop, at the introduction and the prompt; the reading view on a phone; the dialog. Then
// what a screen reader gets of the picture view: the announcements, the text copy, the tree.
import assert from 'node:assert/strict';
import { AxePuppeteer } from '@axe-core/puppeteer';
import { after, afterEach, before, describe, test } from 'node:test';
import {
  countdownSeconds, deadline, endText, engine, launch, openGame, readScreen, serve, site, testSite, typeLine,
  waitForRow, waitForScreen, waitForTurn, waitUntil,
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

// Keeps in window.ghTold each text the live region is given, as it is given.
const recordAnnouncements = (page) => page.evaluateOnNewDocument(() => {
  window.ghTold = [];
  document.addEventListener('DOMContentLoaded', () => {
    const live = document.getElementById('announce');
    new MutationObserver(() => { if (live.textContent) window.ghTold.push(live.textContent); })
      .observe(live, { childList: true, characterData: true, subtree: true });
  });
});

// The announcements since the last call, once one has come.
async function announced(page) {
  await waitUntil(() => page.evaluate(() => window.ghTold.length > 0), 'an announcement');
  return page.evaluate(() => window.ghTold.splice(0));
}

// How many times the accessibility tree holds `text`: Chromium's own tree; elsewhere the DOM's
// text outside hidden and aria-hidden elements, which is what the browser builds its tree from.
async function inTree(page, text) {
  if (engine === 'chromium') {
    const names = [];
    const walk = (node) => {
      if (node.name) names.push(node.name);
      node.children?.forEach(walk);
    };
    walk(await page.accessibility.snapshot());
    return names.filter((name) => name.includes(text)).length;
  }
  return page.evaluate((wanted) => {
    const found = [];
    const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      const element = node.parentElement;
      if (node.data.includes(wanted) && element.checkVisibility() && !element.closest('[aria-hidden=true]'))
        found.push(element);
    }
    return found.length;
  }, text);
}

describe('a screen reader in the picture view', () => {
  test('each command\'s answer is announced once, without the rest of the screen', async () => {
    const page = await openGame(chromium.browser, server.url, { prepare: recordAnnouncements });
    assert.deepEqual(await announced(page), ['After a long venture, you have at long last reached the lost tomb ' +
      'of the cursed King Velmund. A curse is said to lie upon this hidden world, though a great treasure ' +
      'rests within these walls. Are you brave enough to continue?']);
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    const [first, ...more] = await announced(page);
    assert.deepEqual(more, [], 'the first turn');
    assert.match(first, /^Gravenhold Written by .*\nMoves: 0\nYou stand at the entrance .* fills the air\.\nTime left: 9 minutes/s);
    const timeLeft = '\nTime left: [0-9a-z ]+\\.$';
    const cases = [
      ['xyzzy', 1, new RegExp('^Moves: 1' + timeLeft)],
      ['north', 2, new RegExp('^Moves: 2\nA vast collection of small stone rooms, .* could have been\\.' + timeLeft)],
      ['look', null, /^EAST, WEST, OR SOUTH\nPRESS ANY KEY\.\.\.$/],
    ];
    for (const [command, moves, told] of cases) {
      await typeLine(page, command);
      if (moves === null) await waitForRow(page, 3, 'PRESS ANY KEY...');
      else await waitForTurn(page, moves);
      const texts = await announced(page);
      assert.equal(texts.length, 1, command + ': ' + JSON.stringify(texts));
      assert.match(texts[0], told, command);
    }
    await page.close();
  });

  test('typing and the countdown: nothing announced, the text copy left as it is', async () => {
    const page = await openGame(chromium.browser, server.url, { prepare: recordAnnouncements });
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    await announced(page);
    await page.keyboard.type('ab');
    await waitForRow(page, 18, '> AB');
    await page.evaluate(() => {
      window.ghCopyChanges = 0;
      new MutationObserver(() => window.ghCopyChanges++).observe(document.getElementById('text-copy'),
        { childList: true, characterData: true, subtree: true });
    });
    const start = countdownSeconds(await readScreen(page));
    await waitForScreen(page, (s) => countdownSeconds(s) > 0 && countdownSeconds(s) <= start - 1.2,
      'a second of the countdown');
    assert.equal(await page.evaluate(() => window.ghCopyChanges), 0, 'changes of the text copy');
    assert.deepEqual(await page.evaluate(() => window.ghTold), [], 'announcements');
    // The time left is given beside the copy, in whole seconds.
    assert.match(await page.$eval('#time-copy', (e) => e.textContent), /^9:5\d$/);
    await page.close();
  });

  test('the screen is once in the accessibility tree, and gone on the end page', async () => {
    const page = await openGame(chromium.browser, server.url);
    await page.keyboard.press(' ');
    await waitForTurn(page, 0);
    const room = 'You stand at the entrance of an old stone structure';
    await waitUntil(async () => (await inTree(page, room)) === 1, 'one copy of the room in the tree', deadline);
    await typeLine(page, 'quit');
    await waitForRow(page, 25, 'Press any key to continue');
    await page.keyboard.press(' ');
    assert.match(await endText(page), /The game has ended\./);
    assert.deepEqual(await Promise.all([room, 'Moves: 0', 'Press any key'].map((t) => inTree(page, t))), [0, 0, 0]);
    await page.close();
  });
});
