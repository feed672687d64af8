// The page for visitors who do not take it with a mouse: one who asked for
// less motion gets the finished ornament, still, until asked to run it; a
// keyboard is told the keys at the start and reaches the controls by Tab
// during the run; a phone's double tap is two taps, and its controls cover
// none of the picture, held either way; and axe-core finds nothing, in the
// drawing, in playback and after the end, on a desktop and on a phone.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';
import {
  openPageChecker, pngDataUrl, recordStill, screenOf, sharedForFile, waitFor, watchScreen,
} from './support.mjs';

const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true };
const phoneSideways = { ...phone, viewport: { width: 844, height: 390 } };

const shared = sharedForFile('ornament-access-');

// Opens the site in a context of its own and waits for the page's `state`;
// runs `body` with { page, screen } and closes the context.
async function withPage(contextOptions, state, body) {
  const context = await shared.browser.newContext({ viewport: { width: 800, height: 600 }, ...contextOptions });
  try {
    const page = await context.newPage();
    page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
    await page.goto(`${shared.server.origin}/`);
    await waitFor(`the page ${state}`, 30, () => page.evaluate((state) => window.ornament?.state === state, state));
    await page.evaluate(watchScreen);
    await body({ page, screen: screenOf(page) });
  } finally {
    await context.close();
  }
}

const pageState = (page) => page.evaluate(() => ({ state: ornament.state, phase: ornament.phase }));
const controlsShown = (page) =>
  page.evaluate(() => getComputedStyle(document.getElementById('bar')).opacity === '1');

test('with less motion asked for, the finished ornament stands still until Play or Enter', async () => {
  const still = path.join(shared.work, 'still.png');
  recordStill(still, 1, false);
  const checker = await openPageChecker(shared.browser, shared.server.origin);
  try {
    await withPage({ reducedMotion: 'reduce' }, 'still', async ({ page, screen }) => {
      const shown = await page.evaluate(() => document.getElementById('screen').toDataURL());
      const compared = await checker.compare(shown, await pngDataUrl(still));
      assert.equal(compared.differing, 0, 'the picture is not the finished ornament');
      assert.ok(compared.lit > 5000, `only ${compared.lit} pixels lit`);
      // Two seconds of the page's time without a change.
      const since = await screen.now();
      await waitFor('2 s of page time', 30, async () => (await screen.now()) > since + 2000);
      assert.equal((await screen.pictures(since, since + 2000)).perSecond, 0);
      assert.deepEqual(await pageState(page), { state: 'still', phase: 'still' });
      assert.equal(await page.isEnabled('#play'), true);
      assert.match(await page.locator('#key-hint').innerText(), /Enter: run/);

      await page.keyboard.press('Enter');
      await waitFor('the run', 10, async () => (await pageState(page)).state === 'running');
      // The run starts on a black screen and draws.
      await waitFor('the black screen of the start', 10, async () => (await screen.lit()) < 100);
      await screen.waitForGrowth('asked to run');
    });
    // Play, the button, runs it too.
    await withPage({ reducedMotion: 'reduce' }, 'still', async ({ page }) => {
      await page.mouse.move(400, 300);
      await page.click('#play');
      await waitFor('the run by Play', 10, async () => (await pageState(page)).state === 'running');
    });
  } finally {
    await checker.close();
  }
});

test('a keyboard is told the keys at the start, and Tab reaches the controls during the run',
  () => withPage({}, 'running', async ({ page, screen }) => {
    const hint = await page.locator('#key-hint');
    assert.equal(await hint.isVisible(), true);
    assert.match(await hint.innerText(), /Enter.*←\/→.*Esc.*Tab/);
    const focused = () => page.evaluate(() => ({ id: document.activeElement.id,
      inControls: document.activeElement.closest('#bar') !== null }));

    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(), { id: 'play', inControls: true });
    await waitFor('the focused controls shown', 10, () => controlsShown(page));
    await page.keyboard.press('Shift+Tab');
    assert.equal((await focused()).inControls, false, 'Shift+Tab stayed in the controls');
    await page.keyboard.press('Tab');
    // Enter presses the focused button, once: playback, not its end.
    await page.keyboard.press('Enter');
    await waitFor('playback by Play', 20, async () => (await pageState(page)).phase === 'playback');
    await waitFor('playback on the screen', 20, screen.inPlayback);
    assert.equal((await pageState(page)).state, 'running');
    // The arrows stay the program's; End is reached by Tab and ends.
    for (let tab = 0; tab < 6 && (await focused()).id !== 'end'; ++tab) await page.keyboard.press('Tab');
    assert.equal((await focused()).id, 'end');
    await page.keyboard.press('Enter');
    await waitFor('the end', 20, async () => (await pageState(page)).state === 'ended');
    assert.match(await page.locator('#hint').textContent(), /Enter: run again/);
  }));

for (const [what, options] of [['upright', phone], ['sideways', phoneSideways]])
  test(`on a phone held ${what} the controls cover none of the picture, and a double tap is two taps`,
    () => withPage(options, 'running', async ({ page }) => {
      const box = await page.locator('#screen').boundingBox();
      const tap = () => page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await tap();
      await waitFor('the controls after a tap', 10, () => controlsShown(page));
      const controls = await page.locator('#bar').boundingBox();
      const overlap = {
        across: Math.max(0, Math.min(box.x + box.width, controls.x + controls.width) - Math.max(box.x, controls.x)),
        down: Math.max(0, Math.min(box.y + box.height, controls.y + controls.height) - Math.max(box.y, controls.y)),
      };
      assert.equal(overlap.across * overlap.down, 0,
        `controls ${JSON.stringify(controls)} over the picture ${JSON.stringify(box)}`);
      for (const button of ['play', 'save', 'full']) {
        const place = await page.locator(`#${button}`).boundingBox();
        assert.ok(place.width >= 44 && place.height >= 44, `${button}: ${JSON.stringify(place)}`);
        assert.ok(place.y >= 0 && place.y + place.height <= options.viewport.height, `${button} off the screen`);
      }
      // Two taps 300 ms apart.
      await tap();
      await new Promise((resolve) => setTimeout(resolve, 300));
      await tap();
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(await page.evaluate(() => document.fullscreenElement), null, 'full screen by a double tap');
    }));

test('a double click of the mouse still goes full screen', () => withPage({}, 'running', async ({ page }) => {
  await page.mouse.dblclick(400, 300);
  await waitFor('full screen', 10, () => page.evaluate(() => document.fullscreenElement !== null));
}));

// axe-core's rules over the page as it is.
async function violations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: axeScript });
  const result = await page.evaluate(() => axe.run(document));
  return result.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`);
}

for (const [what, options] of [['a desktop', {}], ['a phone', phone]])
  test(`axe-core finds nothing on ${what} while drawing, in playback or after the end`,
    () => withPage(options, 'running', async ({ page, screen }) => {
      assert.deepEqual(await violations(page), [], 'drawing');
      await page.keyboard.press('Enter');
      await waitFor('playback', 20, screen.inPlayback);
      assert.deepEqual(await violations(page), [], 'in playback');
      await page.keyboard.press('Escape');
      await waitFor('the end', 20, async () => (await pageState(page)).state === 'ended');
      assert.deepEqual(await violations(page), [], 'after the end');
    }));
