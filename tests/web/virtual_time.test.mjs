// The page on the browser's virtual time: the whole drawing runs in a moment,
// and the playback that follows shows the stored pages 1 to 6, each pixel for
// pixel in the 4:3 picture, and "Save picture" saves them so.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { launchBrowser, openPageChecker, startServer } from './support.mjs';

// The drawing lasts 16,911 frames of 1/420 s: 40.26 s of the program's time.
const kDrawingMs = 40300;

let server, browser, checker, page, cdp;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  checker = await openPageChecker(browser, server.origin);
  page = await browser.newPage({ viewport: { width: 800, height: 600 }, acceptDownloads: true });
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  cdp = await page.context().newCDPSession(page);
  // The page's time stands still until the test lets it pass.
  await page.goto('about:blank');
  await cdp.send('Emulation.setVirtualTimePolicy', { policy: 'pause' });
  await page.goto(`${server.origin}/`, { waitUntil: 'commit' });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// Lets `ms` of the page's virtual time pass, as fast as the page can run.
async function advance(ms) {
  const expired = new Promise((resolve) => cdp.once('Emulation.virtualTimeBudgetExpired', resolve));
  await cdp.send('Emulation.setVirtualTimePolicy',
    { policy: 'pauseIfNetworkFetchesPending', budget: ms });
  await expired;
}

const programTime = () =>
  page.evaluate(() =>
    (window.ornament?.state === 'running' ? performance.now() - ornament.startedAt : -1));

test('the finished ornament plays back the stored pages, pixel for pixel, in 4:3', async () => {
  const started = process.hrtime.bigint();
  // Every step is a bounded budget, so a page that never starts fails here.
  for (let step = 0; step < 40 && (await programTime()) < kDrawingMs + 500; ++step) await advance(2000);
  const drawnMs = Number(process.hrtime.bigint() - started) / 1e6;
  assert.ok((await programTime()) >= kDrawingMs, 'the program did not get through its drawing');
  console.log(`the whole drawing on virtual time took ${drawnMs.toFixed(0)} ms of real time`);

  // At 30 pages a second a page lasts 33 ms: a look every 11 ms sees each.
  const seen = new Set();
  for (let look = 0; look < 30; ++look) {
    await advance(11);
    const picture = await checker.whichPage(
      await page.evaluate(() => ornament.pictureCanvas().toDataURL('image/png')));
    assert.equal(`${picture.width} x ${picture.height}`, '1600 x 1200');
    assert.ok(picture.page >= 1, `look ${look}: the screen is none of the stored pages 1 to 6`);
    seen.add(picture.page);
  }
  assert.deepEqual([...seen].sort(), [1, 2, 3, 4, 5, 6], 'playback did not show all six pages');
});

test('"Save picture" saves the screen as a 4:3 PNG', async () => {
  // The canvas's encoder works on the page's time: let it run.
  await cdp.send('Emulation.setVirtualTimePolicy', { policy: 'advance' });
  const saved = page.waitForEvent('download');
  // The button itself, without waiting for it to show: the test's clicks
  // would wait for animation frames of the page's time.
  await page.evaluate(() => document.getElementById('save').click());
  const download = await saved;
  assert.equal(download.suggestedFilename(), 'ornament.png');
  const png = await readFile(await download.path());
  const picture = await checker.whichPage(`data:image/png;base64,${png.toString('base64')}`);
  assert.equal(`${picture.width} x ${picture.height}`, '1600 x 1200');
  assert.ok(picture.page >= 1, 'the saved picture is none of the stored pages 1 to 6');
});
