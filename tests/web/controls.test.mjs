// The page's controls, for keyboards and for fingers, in real time: after the
// end the keyboard alone reaches and presses "Run again", and every control
// shows its focus; a click or a tap on the picture only shows the controls;
// a phone plays, slows, speeds and ends the program by its buttons. Each test
// judges what the person sees: the screen, the controls, the focus.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { freshPageForEachTest, waitFor } from './support.mjs';

const withPage = freshPageForEachTest();

const controlsShown = (page) =>
  page.evaluate(() => getComputedStyle(document.getElementById('bar')).opacity === '1');
const ended = (page) => page.evaluate(() => ornament.state === 'ended');

// Waits for the blank screen of the end with "Run again" on it.
async function waitForEnd(page, screen, what) {
  await waitFor(`${what}: the end`, 30, () => ended(page));
  await waitFor(`${what}: a blank screen`, 10, async () => (await screen.lit()) === 0);
  await waitFor(`${what}: "Run again"`, 10, () => page.isVisible('#again'));
}

// Holds Enter down for six repeats, 40 ms apart, as a keyboard's typematic.
async function holdEnter(page) {
  for (let press = 0; press < 7; ++press) {
    await page.keyboard.down('Enter');
    await new Promise((resolve) => setTimeout(resolve, 40));
  }
  await page.keyboard.up('Enter');
}

// The rate of pictures over the last 1.5 s of the page's time.
async function recentRate(screen) {
  const now = await screen.now();
  return (await screen.pictures(now - 1500, now)).perSecond;
}

// Waits until `seconds` of the page's own time have passed.
async function pageTimePasses(screen, seconds) {
  const since = await screen.now();
  await waitFor(`${seconds} s of page time`, seconds + 30,
    async () => (await screen.now()) >= since + seconds * 1000);
}

test('after the end the keyboard alone runs the program again, and every control shows its focus',
  () => withPage(async ({ page, screen }) => {
    const focused = () => page.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      return { id: element.id, focusVisible: element.matches(':focus-visible'),
        outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
        shown: element.checkVisibility() && Number(getComputedStyle(element.closest('#bar') ?? element).opacity) === 1 };
    });
    const playAndEnd = async (what) => {
      await page.keyboard.press('Enter');
      await waitFor(`${what}: playback`, 60, screen.inPlayback);
      await page.keyboard.press('Escape');
      await waitForEnd(page, screen, what);
    };
    const runsAgain = async (what, runs) => {
      await waitFor(`${what}: run ${runs}`, 10,
        async () => (await page.evaluate(() => [ornament.state, ornament.runs])).join() === `running,${runs}`);
      assert.equal(await page.isVisible('#again'), false, `${what}: "Run again" still shown`);
      await screen.waitForGrowth(what);
    };

    await playAndEnd('the first run');
    // Tab goes round the controls that act now: "Run again" first, each
    // with its focus drawn, on controls that show.
    const round = [];
    for (let press = 0; press < 3; ++press) {
      await page.keyboard.press('Tab');
      const control = await focused();
      round.push(control.id);
      assert.ok(control.focusVisible && control.outline, `${control.id} shows no focus`);
      await waitFor(`${control.id} with the focus to show`, 10, async () => (await focused()).shown);
    }
    assert.deepEqual(round, ['again', 'save', 'full']);

    for (const expected of ['save', 'again']) {
      await page.keyboard.press('Shift+Tab');
      assert.equal((await focused()).id, expected, 'Shift+Tab went elsewhere');
    }
    // Held down: its repeats belong to no run, and would start playback.
    await holdEnter(page);
    await runsAgain('Enter held on "Run again"', 2);
    assert.equal(await screen.inPlayback(), false, 'the held Enter reached the new run');

    await playAndEnd('the second run');
    await page.keyboard.press('Tab');
    assert.equal((await focused()).id, 'again');
    await page.keyboard.press('Space');
    await runsAgain('Space on "Run again"', 3);

    await playAndEnd('the third run');
    await holdEnter(page);
    await runsAgain('Enter held on the ended screen', 4);
    assert.equal(await screen.inPlayback(), false, 'the held Enter reached the new run');
  }));

test('a click on the picture shows the controls and does nothing else; the pointer shows over them',
  () => withPage(async ({ page, screen }) => {
    const picture = page.getByRole('img', { name: /ornament/i });
    assert.equal(await picture.count(), 1, 'the picture has no accessible name');
    await picture.click();
    await waitFor('the controls', 10, () => controlsShown(page));
    await pageTimePasses(screen, 1);
    assert.equal(await screen.inPlayback(), false, 'the click started playback');
    assert.equal(await ended(page), false, 'the click ended the run');

    // The pointer resting on a control keeps the controls, and itself, shown.
    const full = await page.locator('#full').boundingBox();
    await page.mouse.move(full.x + full.width / 2, full.y + full.height / 2 + 30);
    await waitFor('the controls as the pointer moves', 10, () => controlsShown(page));
    await page.getByRole('button', { name: 'Full screen' }).hover();
    await pageTimePasses(screen, 3);
    assert.equal(await controlsShown(page), true, 'the controls hid under the pointer');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('full')).cursor),
      'pointer');
    await page.mouse.move(5, 500);
    await waitFor('the controls to hide at rest', 10, async () => !(await controlsShown(page)));
  }));

test('a phone taps for the controls, then plays, slows, speeds and ends by the buttons', () =>
  withPage(async ({ page, screen }) => {
    assert.equal(await page.locator('#touch-hint').innerText(), 'Tap for controls');
    assert.equal(await page.isVisible('#touch-hint'), true, 'no hint for touch');
    const box = await page.locator('#screen').boundingBox();
    const tapPicture = () => page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);

    await tapPicture();
    await waitFor('the controls after a tap', 10, () => controlsShown(page));
    for (const button of await page.locator('#bar button').all()) {
      const size = await button.boundingBox();
      assert.ok(size.width >= 44 && size.height >= 44,
        `${await button.innerText()} is ${size.width} x ${size.height}`);
    }
    await pageTimePasses(screen, 1);
    assert.equal(await screen.inPlayback(), false, 'the tap started playback');
    await waitFor('the controls to hide again', 15, async () => !(await controlsShown(page)));

    const tapButton = async (name) => {
      if (!(await controlsShown(page))) await tapPicture();
      await waitFor(`the controls, for ${name}`, 10, () => controlsShown(page));
      await page.getByRole('button', { name, exact: true }).tap();
    };
    await tapButton('Play');
    await waitFor('playback after Play', 60, screen.inPlayback);
    await pageTimePasses(screen, 2);
    const normal = await recentRate(screen);

    await tapButton('Slower');
    const slower = await waitFor('a slower cycle after Slower', 20, async () => {
      const rate = await recentRate(screen);
      return rate < normal * 0.6 && rate;
    });
    await tapButton('Faster');
    const faster = await waitFor('a faster cycle after Faster', 20, async () => {
      const rate = await recentRate(screen);
      return rate > normal * 0.8 && rate;
    });
    console.log(`pictures a second: ${normal.toFixed(1)}, Slower ${slower.toFixed(1)}, ` +
      `Faster ${faster.toFixed(1)}`);

    await tapButton('End');
    await waitForEnd(page, screen, 'End');
  }, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }));
