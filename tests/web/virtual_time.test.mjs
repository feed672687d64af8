// The page on the browser's virtual time: the whole drawing runs in a moment,
// and the playback that follows shows the stored pages 1 to 6, each pixel for
// pixel; "Save picture" saves what the eye sees of the cycle, every dot of
// the six pages, as the recorder's still does, in the run and after it.
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  launchBrowser, openPageChecker, pngDataUrl, recordStill, startServer,
} from './support.mjs';

// The drawing lasts 16,911 frames of 1/420 s: 40.26 s of the program's time.
const kDrawingMs = 40300;

let server, browser, checker, page, cdp, work;

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), 'ornament-virtual-time-'));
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
  await rm(work, { recursive: true, force: true });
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

test('the finished ornament plays back the stored pages, pixel for pixel', async () => {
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
      await page.evaluate(() => document.getElementById('screen').toDataURL('image/png')));
    assert.equal(`${picture.width} x ${picture.height}`, '320 x 200');
    assert.ok(picture.page >= 1, `look ${look}: the screen is none of the stored pages 1 to 6`);
    seen.add(picture.page);
  }
  assert.deepEqual([...seen].sort(), [1, 2, 3, 4, 5, 6], 'playback did not show all six pages');
});

// Presses "Save picture" and resolves to the saved file as a data: URL.
async function savePicture() {
  const saved = page.waitForEvent('download');
  // The button itself, without waiting for it to show: the test's clicks
  // would wait for animation frames of the page's time.
  await page.evaluate(() => document.getElementById('save').click());
  const download = await saved;
  assert.equal(download.suggestedFilename(), 'ornament.png');
  return pngDataUrl(await download.path());
}

test('"Save picture" saves the recorder\'s still, 1600 x 1200, in playback and after the end',
  async () => {
    const still = path.join(work, 'still.png');
    recordStill(still, 5);
    // The canvas's encoder works on the page's time: let it run.
    await cdp.send('Emulation.setVirtualTimePolicy', { policy: 'advance' });
    const inPlayback = await checker.compare(await savePicture(), await pngDataUrl(still));
    assert.equal(`${inPlayback.width} x ${inPlayback.height}`, '1600 x 1200');
    assert.equal(inPlayback.differing, 0, 'in playback the saved picture is not the still');
    // Most of the still is black: a black or one-page picture would differ.
    assert.ok(inPlayback.lit > 1600 * 1200 * 0.15, `only ${inPlayback.lit} pixels lit`);

    await page.keyboard.press('Escape');
    await page.waitForFunction(() => ornament.state === 'ended', null, { timeout: 30000 });
    const ended = await checker.compare(await savePicture(), await pngDataUrl(still));
    assert.equal(ended.differing, 0, 'after the end the saved picture is not the still');
  });
