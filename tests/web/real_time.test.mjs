// The page in real time, as a person uses it: the drawing grows, Enter starts
// playback at about 30 pictures a second, the arrows halve and double the
// rate without scrolling the page, full screen comes and goes, a hidden page
// sleeps, Esc ends on a blank screen with "Run again", which starts the
// program anew, and a tap on the picture is Enter.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, startServer, waitFor, watchScreen } from './support.mjs';

let server, browser, page;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.goto(`${server.origin}/`);
  await waitFor('the program to start', 30, () => page.evaluate(() => ornament.state === 'running'));
  await page.evaluate(watchScreen);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const pageNow = () => page.evaluate(() => performance.now());
const litPixels = () => page.evaluate(() => watch.lit);

// The pictures shown from `from` to `to` (page times in ms): changes per
// second and how many different pictures.
function pictures(from, to) {
  return page.evaluate(([from, to]) => {
    const inside = watch.changes.filter((c) => c.t >= from && c.t < to);
    return { perSecond: inside.length / ((to - from) / 1000),
      distinct: new Set(inside.map((c) => c.hash)).size };
  }, [from, to]);
}

// Waits until `ms` of page time have passed since `since`; returns the rate
// of pictures from `since + settleMs` to then.
async function rateAfter(since, ms, settleMs = 300) {
  await waitFor(`${ms} ms of the page's time`, ms / 1000 + 30, async () => (await pageNow()) >= since + ms);
  return (await pictures(since + settleMs, since + ms)).perSecond;
}

async function inPlayback() {
  const now = await pageNow();
  const last = await pictures(now - 1000, now);
  // Playback cycles six pictures; the drawing shows a new one every frame.
  return last.perSecond >= 12 && last.distinct <= 6;
}

test('the drawing grows on the screen', async () => {
  const first = await waitFor('dots on the screen', 30, async () => {
    const lit = await litPixels();
    return lit > 100 && lit;
  });
  await waitFor('the drawing to grow', 30, async () => (await litPixels()) > first * 1.25 + 50);
  assert.equal(await inPlayback(), false, 'the drawing looked like playback');
});

test('the arrows and Space never scroll the page or reach the browser', async () => {
  // A page that could scroll, and a note of what the browser was let do.
  await page.evaluate(() => {
    for (const element of [document.documentElement, document.body]) element.style.overflow = 'auto';
    const tall = document.createElement('div');
    tall.style.height = '5000px';
    document.body.append(tall);
    window.keysLetThrough = [];
    window.addEventListener('keydown', (event) => {
      if (!event.defaultPrevented) keysLetThrough.push(event.key);
    });
  });
  // While the ornament is drawn they are read and ignored.
  for (const key of ['ArrowDown', 'Space', 'PageDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'End'])
    await page.keyboard.press(key);
  assert.deepEqual(await page.evaluate(() => keysLetThrough), []);
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  assert.ok(await page.evaluate(() => document.body.scrollHeight > window.innerHeight),
    'the page could not have scrolled');
});

test('Alt+Enter and a double click toggle full screen; the program never sees them', async () => {
  const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
  const box = await page.locator('#screen').boundingBox();
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  await page.keyboard.press('Alt+Enter');
  await waitFor('full screen', 10, fullScreen);
  await page.keyboard.press('Alt+Enter');
  await waitFor('the end of full screen', 10, async () => !(await fullScreen()));
  await page.mouse.dblclick(x, y);
  await waitFor('full screen', 10, fullScreen);
  await page.mouse.dblclick(x, y);
  await waitFor('the end of full screen', 10, async () => !(await fullScreen()));
  // Had either been Enter, playback would have started by now.
  const since = await pageNow();
  await waitFor('a second of page time', 30, async () => (await pageNow()) >= since + 1000);
  assert.equal(await inPlayback(), false, 'playback started');
});

test('the title line shows while the pointer moves, and never at rest', async () => {
  const shown = () => page.evaluate(() => getComputedStyle(document.getElementById('bar')).opacity);
  await waitFor('nothing over the picture', 10, async () => (await shown()) === '0');
  await page.mouse.move(100, 100);
  await page.mouse.move(120, 110);
  await waitFor('the title line', 10, async () => (await shown()) === '1');
  await waitFor('nothing over the picture at rest', 10, async () => (await shown()) === '0');
});

test('Enter starts playback at about 30 pictures a second; the arrows halve and double it', async () => {
  await page.evaluate(() => { keysLetThrough = []; });
  await page.keyboard.press('Enter');
  await waitFor('playback', 20, inPlayback);
  assert.deepEqual(await page.evaluate(() => keysLetThrough), [], 'Enter reached the browser');
  const normal = await rateAfter(await pageNow(), 2500);
  assert.ok(normal > 20 && normal < 40, `playback shows ${normal.toFixed(1)} pictures a second`);

  await page.keyboard.press('ArrowLeft');
  const slower = await rateAfter(await pageNow(), 3000);
  assert.ok(slower / normal > 0.35 && slower / normal < 0.7,
    `after the left arrow ${slower.toFixed(1)} a second, before ${normal.toFixed(1)}`);

  await page.keyboard.press('ArrowRight');
  const again = await rateAfter(await pageNow(), 3000);
  assert.ok(again / slower > 1.5 && again / slower < 2.8,
    `after the right arrow ${again.toFixed(1)} a second, before ${slower.toFixed(1)}`);
  console.log(`pictures a second: ${normal.toFixed(1)}, left arrow ${slower.toFixed(1)}, ` +
    `right arrow ${again.toFixed(1)}`);
});

test('a hidden page sleeps, and plays on at its pace when shown again', async () => {
  // The browser hides a page in a background tab; here the page is told so.
  const setHidden = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hiddenAt = await pageNow();
  // Half a second for the page to notice; from then on nothing changes.
  await waitFor('2 s of page time', 40, async () => (await pageNow()) >= hiddenAt + 2500);
  const whileHidden = await pictures(hiddenAt + 500, hiddenAt + 2500);
  assert.equal(whileHidden.perSecond, 0, 'the screen changed while the page was hidden');
  await setHidden(false);
  const shown = await rateAfter(await pageNow(), 2500, 500);
  assert.ok(shown > 20 && shown < 40, `shown again: ${shown.toFixed(1)} pictures a second`);
});

test('Esc ends on the blank text screen; "Run again" starts the program anew', async () => {
  await page.keyboard.press('Escape');
  await waitFor('the end', 30, () => page.evaluate(() => ornament.state === 'ended'));
  await waitFor('a blank screen', 10, async () => (await litPixels()) === 0);
  assert.equal(await page.isVisible('#again'), true);

  await page.click('#again');
  assert.equal(await page.evaluate(() => ornament.runs), 2);
  assert.equal(await page.isVisible('#again'), false);
  const lit = await waitFor('dots on the screen again', 30, async () => {
    const count = await litPixels();
    return count > 100 && count;
  });
  await waitFor('the drawing to grow again', 30, async () => (await litPixels()) > lit * 1.25 + 50);
});

test('a tap on the picture starts playback, and another ends it', async () => {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitFor('playback', 20, inPlayback);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await waitFor('the end', 30, () => page.evaluate(() => ornament.state === 'ended'));
});
