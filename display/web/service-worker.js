// Keeps the site's files, so that after one visit the page opens and runs
// offline. They are fetched together when the worker is installed and served
// from its cache first. A new build brings a new worker (its version is a
// hash of the files), which takes over once no page of the old one is open,
// and drops the old cache then.
'use strict';
const kCache = 'ornament-@SITE_VERSION@';
const kFiles = ['./', 'index.html', 'ornament.js', 'ornament.wasm', 'manifest.webmanifest',
  'icon-192.png', 'icon-512.png'];

// Past the browser's HTTP cache, which a host may let keep the old release's
// files for minutes or days: 'no-cache' asks the host every time, and a host
// with validators answers an unchanged file with a bodiless 304.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) =>
    cache.addAll(kFiles.map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('ornament-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept ?? fetch(event.request)));
});
