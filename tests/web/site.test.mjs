// The site as a whole: after one visit it opens and runs with its server
// gone; the one-file page runs from a file:// address with nothing beside
// it, and the site's index.html opened so says to open that instead; the manifest names the icons, which are the recorder's still; a
// "loading" line shows until the program runs, and where JavaScript or
// WebAssembly is missing one sentence says so.
import assert from 'node:assert/strict';
import { copyFile } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import {
  openPageChecker, pngDataUrl, recordStill, screenOf, sharedForFile, siteDir, startServer,
  waitFor, watchScreen,
} from './support.mjs';

const shared = sharedForFile('ornament-site-');

// A page of a context of its own that notes its errors and warnings.
async function openNotedPage(contextOptions = {}) {
  const context = await shared.browser.newContext({ viewport: { width: 800, height: 600 }, ...contextOptions });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (['error', 'warning'].includes(message.type()) && !message.text().startsWith('Canvas2D:'))
      problems.push(`${message.type()}: ${message.text()}`);
  });
  return { page, context, problems };
}

async function waitForTheProgram(page, what) {
  await waitFor(`${what}: the program to run`, 30,
    () => page.evaluate(() => window.ornament?.state === 'running'));
  await page.evaluate(watchScreen);
  await screenOf(page).waitForGrowth(what);
}

test('after one visit the page opens and runs offline', async () => {
  const ownServer = await startServer();
  const { page, context, problems } = await openNotedPage();
  try {
    await page.goto(`${ownServer.origin}/`);
    await waitForTheProgram(page, 'the first visit');
    // The service worker has kept the site's files and looks after the page.
    await waitFor('the files kept', 30, () => page.evaluate(async () => {
      if (!navigator.serviceWorker.controller) return false;
      const names = await caches.keys();
      if (names.length !== 1) return false;
      const kept = await (await caches.open(names[0])).keys();
      return kept.length === 7;
    }));

    await ownServer.close();
    await assert.rejects(fetch(`${ownServer.origin}/`), 'the server still answers');
    await page.reload();
    await waitForTheProgram(page, 'offline, reloaded');
    const another = await context.newPage();
    await another.goto(`${ownServer.origin}/`);
    await waitForTheProgram(another, 'offline, in a new tab');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await ownServer.close();
  }
});

test('the one-file page runs from a file:// address, alone in its folder', async () => {
  const alone = path.join(shared.work, 'ornament.html');
  await copyFile(path.join(siteDir, 'ornament.html'), alone);
  const { page, context, problems } = await openNotedPage();
  try {
    await page.goto(`file://${alone}`);
    await waitForTheProgram(page, 'from a file');
    await page.keyboard.press('Enter');
    await waitFor('playback', 60, screenOf(page).inPlayback);
    assert.deepEqual(problems, []);

    // The site's own page, which must fetch its program, says where to go.
    await page.goto(`file://${path.join(siteDir, 'index.html')}`);
    await waitFor('the sentence', 10, () => page.isVisible('#problem'));
    assert.match(await page.locator('#problem').innerText(), /open ornament\.html/);
    assert.equal(await page.isVisible('#loading'), false);
  } finally {
    await context.close();
  }
});

test('the manifest makes the site installable, with the recorder\'s still as its icons', async () => {
  const { page, context, problems } = await openNotedPage();
  const checker = await openPageChecker(shared.browser, shared.server.origin);
  try {
    await page.goto(`${shared.server.origin}/`);
    const description = await page.locator('meta[name="description"]').getAttribute('content');
    assert.match(description, /ornament/);
    const manifestUrl = await page.evaluate(() => document.querySelector('link[rel="manifest"]').href);
    const manifest = await (await fetch(manifestUrl)).json();
    assert.equal(manifest.name, 'ornament');
    assert.equal(manifest.theme_color, '#000000');
    assert.equal(manifest.background_color, '#000000');
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);

    // Each icon is the square of the recorder's 4:3 still (scale 2 for 192
    // pixels, 5 for 512) centred on the rosette at screen pixel (120, 87).
    for (const [size, scale] of [[192, 2], [512, 5]]) {
      const still = path.join(shared.work, `still-${scale}.png`);
      recordStill(still, scale);
      const icon = manifest.icons.find((entry) => entry.sizes === `${size}x${size}`);
      const compared = await checker.compare(new URL(icon.src, manifestUrl).href,
        await pngDataUrl(still), Math.floor((241 * scale - size) / 2), 105 * scale - size / 2);
      assert.equal(`${compared.width} x ${compared.height}`, `${size} x ${size}`);
      assert.equal(compared.differing, 0, `icon ${size}: pixels not the still's`);
      assert.ok(compared.lit > size * size * 0.15, `icon ${size}: only ${compared.lit} pixels lit`);
    }
    assert.deepEqual(problems, []);
  } finally {
    await checker.close();
    await context.close();
  }
});

test('a "loading" line shows until the program runs', async () => {
  const { page, context, problems } = await openNotedPage();
  try {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route('**/ornament.wasm', async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(`${shared.server.origin}/`, { waitUntil: 'domcontentloaded' });
    assert.equal(await page.locator('#loading').innerText(), 'Loading…');
    assert.equal(await page.isVisible('#loading'), true);
    release();
    await waitForTheProgram(page, 'once loaded');
    assert.equal(await page.isVisible('#loading'), false);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('without JavaScript or WebAssembly one sentence says so', async () => {
  const withoutScript = await openNotedPage({ javaScriptEnabled: false });
  try {
    await withoutScript.page.goto(`${shared.server.origin}/`);
    assert.match(await withoutScript.page.locator('body').innerText(), /needs JavaScript/);
    assert.equal(await withoutScript.page.isVisible('#loading'), false);
  } finally {
    await withoutScript.context.close();
  }

  const withoutWasm = await openNotedPage();
  try {
    await withoutWasm.page.addInitScript(() => { delete window.WebAssembly; });
    await withoutWasm.page.goto(`${shared.server.origin}/`);
    await waitFor('the sentence', 10, () => withoutWasm.page.isVisible('#problem'));
    assert.match(await withoutWasm.page.locator('#problem').innerText(), /needs WebAssembly/);
    assert.equal(await withoutWasm.page.isVisible('#loading'), false);
    assert.deepEqual(withoutWasm.problems, []);
  } finally {
    await withoutWasm.context.close();
  }
});
