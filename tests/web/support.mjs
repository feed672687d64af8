// What the page's browser tests share: a static server on 127.0.0.1 for the
// site and the stored pages, the system's Chromium under playwright-core, a
// checker that compares pictures with the stored pages, polling, and a
// watcher of what the screen shows.
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const kLeastPatienceSeconds = 30;

const here = path.dirname(new URL(import.meta.url).pathname);
export const siteDir = process.env.ORNAMENT_SITE ?? path.join(here, '../../build-web/site');
const goldenDir = path.join(here, '../golden');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves the site at / and the stored pages at /golden/, on a free port of
// 127.0.0.1 only. Resolves to { origin, close }.
export function startServer() {
  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const [dir, name] = url.pathname.startsWith('/golden/')
      ? [goldenDir, url.pathname.slice('/golden/'.length)]
      : [siteDir, url.pathname === '/' ? 'index.html' : url.pathname.slice(1)];
    if (name.includes('/') || name.startsWith('.')) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(path.join(dir, name));
      response.writeHead(200, {
        'Content-Type': contentTypes[path.extname(name)] ?? 'application/octet-stream',
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({
        origin: `http://127.0.0.1:${server.address().port}`,
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();
        }),
      }));
  });
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString().trim();
}

// `options` go to playwright's launch as they are, `args` after the usual.
export function launchBrowser({ args = [], ...options } = {}) {
  return chromium.launch({
    executablePath: chromiumPath(),
    // Nothing of the browser's own talks to the network.
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', ...args],
    ...options,
  });
}

// A page of its own (on the browser's real time) that decodes pictures: it
// tells which of the stored pages 1 to 6 a picture is, pixel for pixel, as
// the screen (320 x 200) or the page's 4:3 picture (1600 x 1200, each pixel
// a block of 5 x 6) shows it, and compares a picture with a part of another.
export async function openPageChecker(browser, origin) {
  const checker = await browser.newPage();
  await checker.goto(`${origin}/golden/page1.png`);
  await checker.evaluate(async () => {
    async function pixelsOf(url) {
      const source = await (await fetch(url)).blob();
      const bitmap = await createImageBitmap(source,
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return { width: bitmap.width, height: bitmap.height,
        data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
    }
    const stored = [];
    for (let page = 1; page <= 6; ++page) stored.push(await pixelsOf(`/golden/page${page}.png`));
    window.whichPage = async (url) => {
      const picture = await pixelsOf(url);
      const result = { width: picture.width, height: picture.height, page: 0 };
      const [blockWidth, blockHeight] = [picture.width / 320, picture.height / 200];
      if (![1, 5].includes(blockWidth) || blockHeight !== (blockWidth === 5 ? 6 : 1)) return result;
      let lit = 0;
      for (let i = 0; i < picture.data.length; i += 4)
        if (picture.data[i] || picture.data[i + 1] || picture.data[i + 2]) ++lit;
      result.litPixels = lit;
      stored.forEach((page, index) => {
        for (let y = 0; y < picture.height; ++y)
          for (let x = 0; x < picture.width; ++x) {
            const p = (y * picture.width + x) * 4;
            const s = (Math.floor(y / blockHeight) * 320 + Math.floor(x / blockWidth)) * 4;
            for (let c = 0; c < 4; ++c) if (picture.data[p + c] !== page.data[s + c]) return;
          }
        result.page = index + 1;
      });
      return result;
    };
    window.comparePictures = async (url, referenceUrl, left, top) => {
      const [picture, reference] = [await pixelsOf(url), await pixelsOf(referenceUrl)];
      const result = { width: picture.width, height: picture.height, differing: 0, lit: 0 };
      if (left + picture.width > reference.width || top + picture.height > reference.height)
        return { ...result, differing: picture.width * picture.height };
      for (let y = 0; y < picture.height; ++y)
        for (let x = 0; x < picture.width; ++x) {
          const p = (y * picture.width + x) * 4, r = ((y + top) * reference.width + x + left) * 4;
          let same = true;
          for (let c = 0; c < 4; ++c) same &&= picture.data[p + c] === reference.data[r + c];
          if (!same) ++result.differing;
          if (picture.data[p] || picture.data[p + 1] || picture.data[p + 2]) ++result.lit;
        }
      return result;
    };
  });
  return {
    // { width, height, litPixels, page }: page is 1..6, or 0 for none.
    whichPage: (url) => checker.evaluate((url) => window.whichPage(url), url),
    // How a picture compares with the part of `referenceUrl` that starts at
    // (left, top): { width, height, differing, lit } in pixels.
    compare: (url, referenceUrl, left = 0, top = 0) => checker.evaluate(
      ([url, referenceUrl, left, top]) => window.comparePictures(url, referenceUrl, left, top),
      [url, referenceUrl, left, top]),
    close: () => checker.close(),
  };
}

// A PNG file as a data: URL, for the checker.
export async function pngDataUrl(file) {
  return `data:image/png;base64,${(await readFile(file)).toString('base64')}`;
}

// Writes the native recorder's still of the whole run to `file`: `--scale`
// and `--aspect` as given. The recorder is ORNAMENT_RECORDER, else the one
// of build/.
export function recordStill(file, scale, aspect = true) {
  const recorder = process.env.ORNAMENT_RECORDER ?? path.join(here, '../../build/apps/ornament-record');
  execFileSync(recorder, ['--still', file, '--scale', String(scale), ...(aspect ? ['--aspect'] : [])]);
}

// Polls `condition` (async, returns a truthy value when met) until it is met
// or `seconds` pass, 30 at least: on a loaded machine any step of a browser
// can take that long. Resolves to its value, or throws naming `what`.
export async function waitFor(what, seconds, condition, everyMs = 100) {
  seconds = Math.max(seconds, kLeastPatienceSeconds);
  const deadline = Date.now() + seconds * 1000;
  let last;
  for (;;) {
    last = await condition();
    if (last) return last;
    if (Date.now() > deadline) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}

// Runs in the page: keeps in window.watch (beside what is there already)
// each picture the program shows, as the page hears of it
// (ornament.pictureShown): when, on the page's clock, and which of the
// program's pages it was; how many so far; and, read whenever asked,
// how many pixels the screen has lit. The program's own pictures, not the
// browser's frames: on a loaded machine the frames come slower and would
// miss some. Pass it to page.evaluate once the page's script has run, or
// put `(${watchScreen})()` in a script run before it.
export function watchScreen() {
  const watch = Object.assign(window.watch ?? {}, { changes: [], count: 0 });
  // Read through a copy, so that the page's own canvas stays as it made it.
  const reader = document.createElement('canvas');
  [reader.width, reader.height] = [320, 200];
  const reading = reader.getContext('2d', { willReadFrequently: true });
  Object.defineProperty(watch, 'lit', {
    configurable: true,
    enumerable: true,
    get() {
      const canvas = document.getElementById('screen');
      if (!canvas) return 0;
      reading.clearRect(0, 0, 320, 200);
      reading.drawImage(canvas, 0, 0);
      const pixels = new Uint32Array(reading.getImageData(0, 0, 320, 200).data.buffer);
      let lit = 0;
      for (const pixel of pixels) if (pixel & 0xffffff) ++lit;
      return lit;
    },
  });
  window.watch = watch;
  const listen = () => {
    const shown = window.ornament?.pictureShown;
    if (!shown || shown.watched) return;
    window.ornament.pictureShown = Object.assign((page) => {
      shown(page);
      const { changes } = window.watch;
      changes.push({ t: performance.now(), page });
      // A minute of drawing: enough for any window a test asks about.
      if (changes.length > 60000) changes.splice(0, 30000);
      ++window.watch.count;
    }, { watched: true });
  };
  if (window.ornament) listen();
  else document.addEventListener('DOMContentLoaded', listen);
}

// Opens the site in a page of a context of its own, waits for the program to
// run and watches its screen (watchScreen). `contextOptions` go to
// playwright's newContext. Resolves to { page, context, screen }.
export async function openRunningPage(browser, origin, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...contextOptions });
  const page = await context.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.goto(`${origin}/`);
  await waitFor('the program to start', 30, () => page.evaluate(() => window.ornament?.state === 'running'));
  await page.evaluate(watchScreen);
  return { page, context, screen: screenOf(page) };
}

// For a test file whose tests share one server and one browser, and given
// a prefix a work folder: starts them before the file's tests and stops
// them after. Returns { server, browser, work }, filled in before the tests.
export function sharedForFile(workPrefix) {
  const shared = {};
  before(async () => {
    if (workPrefix) shared.work = await mkdtemp(path.join(tmpdir(), workPrefix));
    shared.server = await startServer();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
    if (shared.work) await rm(shared.work, { recursive: true, force: true });
  });
  return shared;
}

// For a test file whose every test has a fresh page: starts the server and
// the browser before the file's tests and stops them after. Returns
// withPage(body, contextOptions), which runs `body` with a running page of a
// context of its own ({ page, context, screen }) and closes it afterwards.
export function freshPageForEachTest() {
  const shared = sharedForFile();
  return async (body, contextOptions = {}) => {
    const opened = await openRunningPage(shared.browser, shared.server.origin, contextOptions);
    try {
      await body(opened);
    } finally {
      await opened.context.close();
    }
  };
}

// What a watched page's program shows, on the page's own clock (ms of
// performance.now()).
export function screenOf(page) {
  const now = () => page.evaluate(() => performance.now());
  // The pictures the program showed from `from` to `to`: how many a second,
  // and of how many of its pages.
  const pictures = (from, to) => page.evaluate(([from, to]) => {
    const inside = watch.changes.filter((c) => c.t >= from && c.t < to);
    return { perSecond: inside.length / ((to - from) / 1000),
      distinct: new Set(inside.map((c) => c.page)).size };
  }, [from, to]);
  return {
    now,
    pictures,
    lit: () => page.evaluate(() => watch.lit),
    // Waits until `ms` of page time have passed since `since`; resolves to
    // the rate of pictures from `since + settleMs` to then.
    async rateAfter(since, ms, settleMs = 300) {
      await waitFor(`${ms} ms of the page's time`, ms / 1000 + 30, async () => (await now()) >= since + ms);
      return (await pictures(since + settleMs, since + ms)).perSecond;
    },
    // The program says so when its playback begins (its first pause).
    inPlayback: () => page.evaluate(() => ornament.state === 'running' && ornament.phase === 'playback'),
    // Waits until the screen shows dots and then more of them.
    async waitForGrowth(what) {
      const first = await waitFor(`${what}: dots on the screen`, 30, async () => {
        const lit = await page.evaluate(() => watch.lit);
        return lit > 100 && lit;
      });
      await waitFor(`${what}: the drawing to grow`, 30,
        async () => (await page.evaluate(() => watch.lit)) > first * 1.25 + 50);
    },
  };
}
