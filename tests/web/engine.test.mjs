// The page in one browser engine (ORNAMENT_ENGINE: chromium, firefox or
// webkit), as its visitors use it: the program starts and draws, its
// playback shows the recorder's six pages pixel for pixel and "Save
// picture" saves the recorder's still; Enter, the arrows and Esc act on
// their first press; the buttons play and end it and "Run again" runs it
// anew; Full screen is offered where the browser has it; and after one visit
// the page runs offline. The same checks in every engine, through
// engines.mjs; the program's pace is judged by the pictures the page says
// it showed, on its own clock.
//
// What a harness cannot do is left to the engines that can: puppeteer's
// Firefox gives no double click, so the double click on the picture that
// toggles full screen is tried in Chromium and WebKit only; WebKitGTK's
// driver gives no console log, so there the page notes its own uncaught
// errors, from its load on.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { openEngine } from './engines.mjs';
import { recordStill, startServer, waitFor } from './support.mjs';

const engineName = process.env.ORNAMENT_ENGINE ?? 'chromium';
// The drawing lasts 40.26 s of the program's time.
const kDrawingSeconds = 41;

let server, engine, work;

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), `ornament-${engineName}-`));
  server = await startServer();
  engine = await openEngine(engineName);
});

after(async () => {
  await engine?.close();
  await server?.close();
  await rm(work, { recursive: true, force: true });
});

// The engine's own crash, not a check of ours that failed: WebKitGTK's web
// process now and then stops at an assertion of its own (an invalid opcode
// in libwebkit2gtk, with several browsers busy beside it), and its driver
// then says the session was deleted "because of page crash or hang".
function engineCrashed(error) {
  return !(error instanceof assert.AssertionError) && /crash/i.test(String(error?.message));
}

// A test of the page: run again once, in a new session of the engine, if
// the engine itself crashed under it; any failure of the page still fails.
function pageTest(name, body) {
  return test(name, async () => {
    try {
      await body();
    } catch (error) {
      if (!engineCrashed(error)) throw error;
      console.log(`# ${engineName} crashed (${error.message}); once more in a new session`);
      await engine.close().catch(() => {});
      engine = await openEngine(engineName);
      await body();
    }
  });
}

// Runs `body` with a tab of the engine open on a fresh load of the site
// (of `origin`), once the program runs; asserts that the page had no
// uncaught error; closes the tab.
async function withRunningPage(body, origin = server.origin) {
  const tab = await engine.openTab();
  try {
    await tab.goto(`${origin}/`);
    await waitFor('the program to run', 60, () => tab.evaluate(() => window.ornament?.state === 'running'));
    await body(tab);
    assert.deepEqual(await tab.errors(), [], 'the page had errors');
  } finally {
    // A crashed engine's session has no tab left to close.
    await tab.close().catch(() => {});
  }
}

// In the page: how many pixels of the screen are lit (read through a
// copy), and when on the page's clock.
function litPixels() {
  const copy = document.createElement('canvas');
  [copy.width, copy.height] = [320, 200];
  const context = copy.getContext('2d');
  context.drawImage(document.getElementById('screen'), 0, 0);
  const pixels = new Uint32Array(context.getImageData(0, 0, 320, 200).data.buffer);
  return { lit: pixels.filter((pixel) => pixel & 0xffffff).length, at: performance.now() };
}
const lit = async (tab) => (await tab.evaluate(litPixels)).lit;

const phase = (tab) => tab.evaluate(() => `${ornament.state} ${ornament.phase}`);
const waitForPhase = (tab, what, expected, seconds = 30) =>
  waitFor(what, seconds, async () => (await phase(tab)) === expected);

async function waitForGrowth(tab, what) {
  const first = await waitFor(`${what}: dots on the screen`, 30, async () => {
    const count = await lit(tab);
    return count > 100 && count;
  });
  await waitFor(`${what}: the drawing to grow`, 30, async () => (await lit(tab)) > first * 1.25 + 50);
}

// In the page: window.pixelsOf(url), a picture decoded by the engine itself
// as { width, height, pixels } (one RGBA word a pixel).
function installPictureReader() {
  window.pixelsOf = async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [image.width, image.height];
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return { width: image.width, height: image.height,
      pixels: new Uint32Array(context.getImageData(0, 0, image.width, image.height).data.buffer) };
  };
}

// The pictures a second that the program shows over `ms` of the page's
// clock, from `settleMs` on (for a key to take hold), as the page counts them.
async function pictureRate(tab, ms = 2500, settleMs = 300) {
  const at = () => tab.evaluate(() => [performance.now(), ornament.pictures]);
  const [start] = await at();
  await waitFor('the page\'s clock', 30, async () => (await at())[0] >= start + settleMs);
  const [from, before] = await at();
  const [to, after] = await waitFor(`${ms} ms of the page's clock`, 30, async () => {
    const sample = await at();
    return sample[0] >= from + ms && sample;
  });
  return (after - before) / ((to - from) / 1000);
}

pageTest(`${engineName}: the program draws, plays back the recorder's six pages and saves its still`,
  () => withRunningPage(async (tab) => {
    // The first dot, on the page's clock from the start of its load.
    const firstDotMs = await waitFor('the first lit dot', 30, async () => {
      const screen = await tab.evaluate(litPixels);
      return screen.lit > 0 && screen.at;
    }, 10);
    const startedAt = await tab.evaluate(() => ornament.startedAt);
    console.log(`${engineName}: the first lit dot seen ${firstDotMs.toFixed(0)} ms after the load began ` +
      `(the program started at ${startedAt.toFixed(0)} ms)`);
    await waitForGrowth(tab, 'the drawing');
    await waitForPhase(tab, 'the whole drawing, then playback', 'running playback', kDrawingSeconds + 60);

    // The stored pages, decoded by the engine itself; each picture that
    // playback puts on the screen must be one of them, pixel for pixel.
    // Two left arrows slow the cycle to 7.5 pictures a second, so that
    // even a loaded machine's slow frames catch every page.
    await tab.press('ArrowLeft');
    await tab.press('ArrowLeft');
    await tab.evaluate(installPictureReader);
    const seen = await tab.evaluate(async (seconds) => {
      const stored = [];
      for (let page = 1; page <= 6; ++page) stored.push((await pixelsOf(`/golden/page${page}.png`)).pixels);
      const screen = document.getElementById('screen');
      const copy = document.createElement('canvas');
      [copy.width, copy.height] = [320, 200];
      const context = copy.getContext('2d', { willReadFrequently: true });
      const result = { pages: [], others: 0, frames: 0 };
      const deadline = performance.now() + seconds * 1000;
      while (result.pages.length < 6 && performance.now() < deadline) {
        await new Promise(requestAnimationFrame);
        context.drawImage(screen, 0, 0);
        const shown = new Uint32Array(context.getImageData(0, 0, 320, 200).data.buffer);
        const page = stored.findIndex((pixels) => pixels.every((pixel, i) => pixel === shown[i])) + 1;
        ++result.frames;
        if (!page) ++result.others;
        else if (!result.pages.includes(page)) result.pages.push(page);
      }
      result.pages.sort();
      return result;
    }, 30);
    assert.deepEqual(seen.pages, [1, 2, 3, 4, 5, 6], `playback showed pages ${seen.pages}`);
    assert.equal(seen.others, 0, `${seen.others} of ${seen.frames} pictures were none of the pages`);

    // "Save picture" hands the browser a PNG to download; the test takes it
    // from the link the page clicks.
    const still = path.join(work, 'still.png');
    recordStill(still, 5);
    const stillUrl = `data:image/png;base64,${(await readFile(still)).toString('base64')}`;
    const saved = await tab.evaluate(async (stillUrl) => {
      const clicked = new Promise((resolve) => {
        HTMLAnchorElement.prototype.click = function () { resolve([this.href, this.download]); };
      });
      document.getElementById('save').click();
      const [href, name] = await clicked;
      const [picture, reference] = [await pixelsOf(href), await pixelsOf(stillUrl)];
      let [differing, lit] = [0, 0];
      picture.pixels.forEach((pixel, i) => {
        if (pixel !== reference.pixels[i]) ++differing;
        if (pixel & 0xffffff) ++lit;
      });
      return { name, size: `${picture.width} x ${picture.height}`,
        referenceSize: `${reference.width} x ${reference.height}`, differing, lit };
    }, stillUrl);
    assert.equal(saved.name, 'ornament.png');
    assert.equal(saved.size, '1600 x 1200');
    assert.equal(saved.referenceSize, saved.size);
    assert.equal(saved.differing, 0, 'the saved picture is not the recorder\'s still');
    // Most of the still is black: a black or one-page picture would differ.
    assert.ok(saved.lit > 1600 * 1200 * 0.15, `only ${saved.lit} pixels lit`);
  }));

pageTest(`${engineName}: Enter, the arrows and Esc act on their first press`, () =>
  withRunningPage(async (tab) => {
    await waitForGrowth(tab, 'before the keys');
    await tab.press('Enter');
    await waitForPhase(tab, 'playback after one Enter', 'running playback');
    const normal = await pictureRate(tab);
    assert.ok(normal > 20 && normal < 40, `playback at ${normal.toFixed(1)} pictures a second`);
    await tab.press('ArrowLeft');
    const slower = await pictureRate(tab);
    assert.ok(slower / normal > 0.35 && slower / normal < 0.7,
      `after one left arrow ${slower.toFixed(1)} a second, before ${normal.toFixed(1)}`);
    await tab.press('ArrowRight');
    const faster = await pictureRate(tab);
    assert.ok(faster / slower > 1.5 && faster / slower < 2.8,
      `after one right arrow ${faster.toFixed(1)} a second, before ${slower.toFixed(1)}`);
    console.log(`${engineName}: pictures a second ${normal.toFixed(1)}, left arrow ${slower.toFixed(1)}, ` +
      `right arrow ${faster.toFixed(1)}`);
    await tab.press('Escape');
    await waitForPhase(tab, 'the end after one Esc', 'ended ended');
    await waitFor('a blank screen', 30, async () => (await lit(tab)) === 0);
  }));

pageTest(`${engineName}: the buttons play and end the program, and "Run again" runs it anew`, () =>
  withRunningPage(async (tab) => {
    await waitForGrowth(tab, 'the first run');
    // The controls show while the pointer moves.
    const pressButton = async (selector) => {
      await tab.movePointer(300, 300);
      await tab.movePointer(310, 320);
      await waitFor(`the controls, for ${selector}`, 30, () => tab.evaluate(
        () => getComputedStyle(document.getElementById('bar')).opacity === '1'));
      await tab.click(selector);
    };
    await pressButton('#play');
    await waitForPhase(tab, 'playback after Play', 'running playback');
    await pressButton('#end');
    await waitForPhase(tab, 'the end after End', 'ended ended');
    await waitFor('"Run again"', 30, () => tab.evaluate(() => !document.getElementById('again').hidden));
    await tab.click('#again');
    await waitFor('the second run', 30,
      async () => (await tab.evaluate(() => `${ornament.state} ${ornament.runs}`)) === 'running 2');
    await waitForGrowth(tab, 'the second run');
  }));

pageTest(`${engineName}: Full screen is offered where the browser has it; its button and a double click toggle it`,
  () => withRunningPage(async (tab) => {
    const browserHas = await tab.evaluate(
      () => Boolean(document.fullscreenEnabled || document.webkitFullscreenEnabled));
    const offered = await tab.evaluate(() => !document.getElementById('full').hidden);
    assert.equal(offered, browserHas,
      `full screen ${browserHas ? 'there' : 'missing'}, the button ${offered ? 'shown' : 'not'}`);
    // The engines here all have it; full_screen.test.mjs takes it away.
    assert.equal(browserHas, true, `${engineName} has no full screen for a page`);
    // In or out of full screen once the page has settled there: WebKit
    // names the element before its window has finished changing, and a
    // click in the change can go astray.
    await tab.evaluate(() => {
      window.viewChangedAt = 0;
      for (const name of ['resize', 'fullscreenchange', 'webkitfullscreenchange'])
        addEventListener(name, () => { viewChangedAt = performance.now(); }, true);
    });
    const fullScreen = () => tab.evaluate(() => {
      const settled = performance.now() - viewChangedAt > 500;
      return settled && (document.fullscreenElement ?? document.webkitFullscreenElement ?? null) !== null;
    });
    const notFullScreen = () => tab.evaluate(() => {
      const settled = performance.now() - viewChangedAt > 500;
      return settled && (document.fullscreenElement ?? document.webkitFullscreenElement ?? null) === null;
    });
    const pressFull = async () => {
      await tab.movePointer(300, 300);
      await tab.movePointer(310, 320);
      await waitFor('the controls', 30, () => tab.evaluate(
        () => getComputedStyle(document.getElementById('bar')).opacity === '1'));
      await tab.click('#full');
    };
    await pressFull();
    await waitFor('full screen', 30, fullScreen);
    await pressFull();
    await waitFor('the end of full screen', 30, notFullScreen);
    // A double click on the picture too, where the harness can give one.
    if (tab.doubleClick) {
      await tab.doubleClick('#screen');
      await waitFor('full screen by a double click', 30, fullScreen);
      await tab.doubleClick('#screen');
      await waitFor('the end of full screen by a double click', 30, notFullScreen);
    }
    assert.equal(await phase(tab), 'running drawing', 'full screen reached the program');
  }));

pageTest(`${engineName}: after one visit the page runs offline`, async () => {
  const ownServer = await startServer();
  try {
    await withRunningPage(async (tab) => {
      await waitForGrowth(tab, 'the first visit');
      await waitFor('the site\'s files kept by its service worker', 60, () => tab.evaluate(async () => {
        if (!navigator.serviceWorker?.controller) return false;
        for (const name of await caches.keys())
          if ((await (await caches.open(name)).keys()).length > 0) return true;
        return false;
      }));
      await ownServer.close();
      await assert.rejects(fetch(`${ownServer.origin}/`), 'the server still answers');
      await tab.reload();
      await waitFor('offline: the program to run', 60,
        () => tab.evaluate(() => window.ornament?.state === 'running'));
      await waitForGrowth(tab, 'offline, reloaded');
    }, ownServer.origin);
  } finally {
    await ownServer.close();
  }
});
