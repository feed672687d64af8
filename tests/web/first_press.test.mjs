// Every key acts on its first press, in the page as a person types: one
// Enter or one Esc in playback ends the program, one arrow changes the speed,
// each arrow of a quick burst counts, Enter held down from the drawing on
// starts playback and ends it at its next repeat, and while the ornament is
// drawn only Enter does anything. One case a page; each prints
// how long the page took from the key to its end, on the page's own clock.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { freshPageForEachTest, waitFor } from './support.mjs';

const withPage = freshPageForEachTest();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const ended = (page) => page.evaluate(() => window.ornament.state === 'ended');

async function startPlayback(page, screen) {
  await page.keyboard.press('Enter');
  await waitFor('playback', 60, screen.inPlayback);
}

// Runs `typing` (from the page's moment `from`) and waits for the end and
// its blank screen; resolves to the time from `from` to the end of the run,
// in ms of the page's clock.
async function timeToEnd(page, screen, typing) {
  const from = await screen.now();
  await typing();
  await waitFor('the end', 30, () => ended(page));
  await waitFor('the blank screen', 30, async () => (await screen.lit()) === 0);
  return (await page.evaluate(() => ornament.endedAt)) - from;
}

// Holds Enter down, repeating every `periodMs`, until the program ends.
async function holdEnter(page, periodMs) {
  try {
    for (let i = 0; i < 50 && !(await ended(page)); ++i) {
      await page.keyboard.down('Enter');  // again: a repeat
      await sleep(periodMs);
    }
  } finally {
    await page.keyboard.up('Enter');
  }
}

const endings = [
  { name: 'one Enter in playback ends at the end of its cycle',
    typing: (page) => page.keyboard.press('Enter') },
  { name: 'one Esc in playback ends within a page', typing: (page) => page.keyboard.press('Escape') },
  { name: 'Enter held at 10 repeats a second from the drawing on: playback, then the end',
    typing: (page) => holdEnter(page, 100), fromDrawing: true },
  { name: 'Enter held at 25 repeats a second from the drawing on: playback, then the end',
    typing: (page) => holdEnter(page, 40), fromDrawing: true },
];

for (const { name, typing, fromDrawing } of endings) {
  test(name, () => withPage(async ({ page, screen }) => {
    if (fromDrawing) await screen.waitForGrowth('the drawing');
    else await startPlayback(page, screen);
    const ms = await timeToEnd(page, screen, () => typing(page));
    console.log(`${name}: ${ms.toFixed(0)} ms from the key to the end`);
  }));
}

// The rate of pictures before and after the keys: each left arrow halves it.
const speeds = [
  { name: 'one left arrow halves the speed', keys: ['ArrowLeft'], ratio: [0.35, 0.7] },
  // Had one of the three been lost, the rate would be a quarter.
  { name: 'three quick left arrows count three times', keys: ['ArrowLeft', 'ArrowLeft', 'ArrowLeft'],
    ratio: [0.06, 0.19] },
];

for (const { name, keys, ratio } of speeds) {
  test(name, () => withPage(async ({ page, screen }) => {
    await startPlayback(page, screen);
    const normal = await screen.rateAfter(await screen.now(), 2500);
    for (const key of keys) await page.keyboard.press(key);
    const slower = await screen.rateAfter(await screen.now(), 5000, 1000);
    const [low, high] = ratio;
    assert.ok(slower / normal > low && slower / normal < high,
      `${slower.toFixed(2)} pictures a second after the keys, ${normal.toFixed(1)} before`);
  }));
}

test('keys while drawing: Esc and the arrows change nothing, Enter starts playback', () =>
  withPage(async ({ page, screen }) => {
    await screen.waitForGrowth('before the keys');
    for (const key of ['Escape', 'ArrowLeft', 'ArrowLeft', 'ArrowRight', 'x']) await page.keyboard.press(key);
    await screen.waitForGrowth('after the keys');
    assert.equal(await ended(page), false, 'a key other than Enter ended the drawing');
    await startPlayback(page, screen);
    const rate = await screen.rateAfter(await screen.now(), 2500);
    assert.ok(rate > 20 && rate < 40, `playback at ${rate.toFixed(1)} pictures a second`);
  }));
