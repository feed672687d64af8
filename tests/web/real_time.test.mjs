// The page in real time, as a person uses it: the drawing grows, Enter starts
// playback at about 30 pictures a second, the arrows halve and double the
// rate without scrolling the page, full screen comes and goes, a hidden page
// sleeps, Esc ends on a blank screen with "Run again", which starts the
// program anew. Each test has a page of its own, so that none depends on
// what another left behind.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { freshPageForEachTest, waitFor } from './support.mjs';

const withPage = freshPageForEachTest();

// Notes the keys the page let the browser act on, in window.keysLetThrough.
const noteKeysLetThrough = (page) => page.evaluate(() => {
  window.keysLetThrough = [];
  window.addEventListener('keydown', (event) => {
    if (!event.defaultPrevented) keysLetThrough.push(event.key);
  });
});

async function startPlayback(page, screen) {
  await page.keyboard.press('Enter');
  await waitFor('playback', 60, screen.inPlayback);
}

test('the drawing grows on the screen', () => withPage(async ({ screen }) => {
  await screen.waitForGrowth('the first run');
  assert.equal(await screen.inPlayback(), false, 'the drawing looked like playback');
}));

test('the arrows and Space never scroll the page or reach the browser', () =>
  withPage(async ({ page }) => {
    // A page that could scroll.
    await page.evaluate(() => {
      for (const element of [document.documentElement, document.body]) element.style.overflow = 'auto';
      const tall = document.createElement('div');
      tall.style.height = '5000px';
      document.body.append(tall);
    });
    await noteKeysLetThrough(page);
    // While the ornament is drawn they are read and ignored.
    for (const key of ['ArrowDown', 'Space', 'PageDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'End'])
      await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => keysLetThrough), []);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    assert.ok(await page.evaluate(() => document.body.scrollHeight > window.innerHeight),
      'the page could not have scrolled');
  }));

test('Alt+Enter and a double click toggle full screen; the program never sees them', () =>
  withPage(async ({ page, screen }) => {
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
    const since = await screen.now();
    await waitFor('a second of page time', 30, async () => (await screen.now()) >= since + 1000);
    assert.equal(await screen.inPlayback(), false, 'playback started');
  }));

test('the title line shows while the pointer moves, and never at rest', () =>
  withPage(async ({ page }) => {
    const shown = () => page.evaluate(() => getComputedStyle(document.getElementById('bar')).opacity);
    await waitFor('nothing over the picture', 10, async () => (await shown()) === '0');
    await page.mouse.move(100, 100);
    await page.mouse.move(120, 110);
    await waitFor('the title line', 10, async () => (await shown()) === '1');
    await waitFor('nothing over the picture at rest', 10, async () => (await shown()) === '0');
  }));

test('Enter starts playback at about 30 pictures a second; the arrows halve and double it', () =>
  withPage(async ({ page, screen }) => {
    await noteKeysLetThrough(page);
    await startPlayback(page, screen);
    assert.deepEqual(await page.evaluate(() => keysLetThrough), [], 'Enter reached the browser');
    const normal = await screen.rateAfter(await screen.now(), 2500);
    assert.ok(normal > 20 && normal < 40, `playback shows ${normal.toFixed(1)} pictures a second`);

    await page.keyboard.press('ArrowLeft');
    const slower = await screen.rateAfter(await screen.now(), 3000);
    assert.ok(slower / normal > 0.35 && slower / normal < 0.7,
      `after the left arrow ${slower.toFixed(1)} a second, before ${normal.toFixed(1)}`);

    await page.keyboard.press('ArrowRight');
    const again = await screen.rateAfter(await screen.now(), 3000);
    assert.ok(again / slower > 1.5 && again / slower < 2.8,
      `after the right arrow ${again.toFixed(1)} a second, before ${slower.toFixed(1)}`);
    console.log(`pictures a second: ${normal.toFixed(1)}, left arrow ${slower.toFixed(1)}, ` +
      `right arrow ${again.toFixed(1)}`);
  }));

test('a hidden page sleeps, and plays on at its pace when shown again', () =>
  withPage(async ({ page, screen }) => {
    await startPlayback(page, screen);
    // The browser hides a page in a background tab; here the page is told so.
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const hiddenAt = await screen.now();
    // Half a second for the page to notice; from then on nothing changes.
    await waitFor('2 s of page time', 40, async () => (await screen.now()) >= hiddenAt + 2500);
    const whileHidden = await screen.pictures(hiddenAt + 500, hiddenAt + 2500);
    assert.equal(whileHidden.perSecond, 0, 'the screen changed while the page was hidden');
    await setHidden(false);
    const shown = await screen.rateAfter(await screen.now(), 2500, 500);
    assert.ok(shown > 20 && shown < 40, `shown again: ${shown.toFixed(1)} pictures a second`);
  }));

test('Esc ends on the blank text screen; "Run again" starts the program anew', () =>
  withPage(async ({ page, screen }) => {
    await startPlayback(page, screen);
    await page.keyboard.press('Escape');
    await waitFor('the end', 30, () => page.evaluate(() => ornament.state === 'ended'));
    await waitFor('a blank screen', 10, async () => (await screen.lit()) === 0);
    assert.equal(await page.isVisible('#again'), true);

    await page.click('#again');
    assert.equal(await page.evaluate(() => ornament.runs), 2);
    assert.equal(await page.isVisible('#again'), false);
    await screen.waitForGrowth('the second run');
  }));
