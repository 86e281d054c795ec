// The page's service worker: it keeps the site's files, so that after one visit the page runs
// without the network. The page itself comes from the network while there is one (a new build
// is seen at once), else from the cache; every other file is named by its content, so a kept
// copy is always right. The build writes the cache's name (one per build) and the list of files;
// a new build's worker fills its own cache and removes those of the builds before.
'use strict';

const kCache = '{{cache}}';
const kFiles = ['{{files}}'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith('fourier-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() =>
      caches.open(kCache).then((cache) => cache.match('./'))
        .then((page) => page ?? Response.error())));
    return;
  }
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(request))
    .then((kept) => kept ?? fetch(request)));
});
