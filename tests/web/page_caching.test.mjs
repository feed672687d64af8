// The site behind a web host that lets browsers cache its files (max-age=600,
// dated days ago, with validators, as static hosts send them): a release
// reaches a visitor by the second visit after it, and offline too; and what
// a first visit costs, with the precompressed copies served where the
// browser takes them.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, siteDir, waitFor } from './support.mjs';

const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};
const fiveDaysAgo = new Date(Date.now() - 5 * 24 * 3600 * 1000).toUTCString();

// A static host: files from `host.root`, cacheable for ten minutes, with an
// ETag and a date days ago; a conditional request for an unchanged file gets
// 304. With `precompressed`, a file's .gz copy goes to a browser that accepts
// gzip. Counts the bytes of the bodies it sends.
function startCachingHost() {
  const host = { root: '', precompressed: false, bytesSent: 0, requests: [] };
  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    host.requests.push(name);
    if (name.includes('/') || name.startsWith('.')) return response.writeHead(404).end();
    let body;
    try {
      body = await readFile(path.join(host.root, name));
    } catch {
      return response.writeHead(404).end();
    }
    const headers = {
      'Content-Type': contentTypes[path.extname(name)] ?? 'application/octet-stream',
      'Cache-Control': 'max-age=600', 'Last-Modified': fiveDaysAgo,
      ETag: `"${createHash('sha256').update(body).digest('hex').slice(0, 16)}"`,
      Vary: 'Accept-Encoding',
    };
    if (request.headers['if-none-match'] === headers.ETag) return response.writeHead(304, headers).end();
    if (host.precompressed && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      try {
        body = await readFile(path.join(host.root, `${name}.gz`));
        headers['Content-Encoding'] = 'gzip';
      } catch { /* no copy: as it is */ }
    }
    host.bytesSent += body.length;
    response.writeHead(200, headers).end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(Object.assign(host, {
      origin: `http://127.0.0.1:${server.address().port}`,
      close: () => new Promise((done) => {
        server.close(done);
        server.closeAllConnections();
      }),
    })));
  });
}

let browser, work, release1, release2;

// A copy of the built site as release `number`: its page says which, and a
// release after the first is a rebuild, with a new version of the worker,
// as the build gives one for changed files.
async function makeRelease(number) {
  const dir = path.join(work, `release-${number}`);
  await cp(siteDir, dir, { recursive: true });
  const page = path.join(dir, 'index.html');
  await writeFile(page, (await readFile(page, 'utf8'))
    .replace('<head>', `<head>\n<meta name="release" content="${number}">`));
  if (number > 1) {
    const worker = path.join(dir, 'service-worker.js');
    const text = await readFile(worker, 'utf8');
    assert.match(text, /'ornament-[0-9a-f]+'/);
    await writeFile(worker, text.replace(/'ornament-([0-9a-f]+)'/, `'ornament-$1r${number}'`));
  }
  return dir;
}

before(async () => {
  work = await mkdtemp(path.join(tmpdir(), 'ornament-caching-'));
  [release1, release2] = [await makeRelease(1), await makeRelease(2)];
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await rm(work, { recursive: true, force: true });
});

// The names of the caches of this origin once its worker has no other
// worker installing and one is waiting or active; false until then. Runs in
// the page.
async function settledWorker() {
  const registration = await navigator.serviceWorker.getRegistration('/');
  const worker = registration?.waiting ?? registration?.active;
  if (registration?.installing || !['installed', 'activated'].includes(worker?.state)) return false;
  return (await caches.keys()).join(' ');
}

// One visit in `context`: opens the site, waits for the program to run, the
// worker to look after the page and to have settled (settledWorker), and
// closes the page. Resolves to the release the page came from and the names
// of the caches.
async function visit(context, origin, what) {
  const page = await context.newPage();
  try {
    await page.goto(`${origin}/`);
    await waitFor(`${what}: the program to run`, 30,
      () => page.evaluate(() => window.ornament?.state === 'running'));
    await waitFor(`${what}: the worker and its look for a release`, 30, () => page.evaluate(
      () => navigator.serviceWorker.controller !== null && window.ornament.releaseChecked));
    const cache = await waitFor(`${what}: the worker settled`, 30, () => page.evaluate(settledWorker));
    return { release: await page.evaluate(() => document.querySelector('meta[name="release"]')?.content),
      cache };
  } finally {
    await page.close();
  }
}

test('a release reaches a visitor by the second visit after it, and offline', async () => {
  const host = await startCachingHost();
  const context = await browser.newContext();
  try {
    host.root = release1;
    const first = await visit(context, host.origin, 'before the release');
    assert.equal(first.release, '1');

    host.root = release2;
    const seen = [];
    for (let number = 1; number <= 5; ++number)
      seen.push(await visit(context, host.origin, `visit ${number} after the release`));
    const releases = seen.map((visited) => visited.release);
    assert.match(seen[4].cache, /^ornament-[0-9a-f]+r2$/, 'the new worker never took over');
    assert.deepEqual(releases.slice(1), ['2', '2', '2', '2'], `visits after the release: ${releases}`);

    await host.close();
    assert.equal((await visit(context, host.origin, 'offline')).release, '2');
  } finally {
    await context.close();
    await host.close();
  }
});

test('a first visit fetches each file once, compressed where the host has a copy', async () => {
  const figures = {};
  for (const precompressed of [false, true]) {
    const host = await startCachingHost();
    const context = await browser.newContext();
    try {
      Object.assign(host, { root: siteDir, precompressed });
      await visit(context, host.origin, 'the first visit');
      const wasm = host.requests.filter((name) => name === 'ornament.wasm').length;
      assert.ok(wasm >= 1, 'the program was never fetched');
      figures[precompressed ? 'gzip' : 'plain'] = host.bytesSent;
    } finally {
      await context.close();
      await host.close();
    }
  }
  const sizes = await Promise.all(['index.html', 'ornament.js', 'ornament.wasm']
    .map(async (name) => (await readFile(path.join(siteDir, name))).length));
  const files = sizes.reduce((sum, size) => sum + size, 0);
  console.log(`first visit: ${figures.plain} bytes as they are, ${figures.gzip} with .gz copies`
    + ` (page, script and program: ${files} bytes)`);
  // The worker's own fetches for its cache are answered 304 by a host with
  // validators: no file comes twice.
  assert.ok(figures.plain < files * 1.2, `${figures.plain} bytes for ${files} of files`);
  assert.ok(figures.gzip < figures.plain * 0.5, `${figures.gzip} bytes with the .gz copies`);
});
