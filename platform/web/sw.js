// The page's service worker: it keeps the site's files, so that after one visit the page runs
// without the network. The page itself comes from the network while there is one (a new build
// is seen at once), else from the cache; every other file is named by its content, so a kept
// copy is always right. The build writes the build's name and the list of files; the cache is
// named by the build and the site's folder (its scope: two copies of the site under one origin
// keep a cache each). A new build's worker fills its own cache and removes those of this site's
// builds before, and nothing else: the caches of other sites of the origin stay.
'use strict';

const kBuild = '{{cache}}';
const kFiles = ['{{files}}'];
const kScope = new URL('./', self.location).href;
const kCache = `${kBuild} ${kScope}`;

// A cache of an earlier build of this site: a fourier cache that holds this site's page (each
// worker keeps its own folder's page, './', and nothing of another folder).
async function IsEarlierBuild(name) {
  if (name === kCache || !name.startsWith('fourier-')) return false;
  return (await (await caches.open(name)).match(kScope)) !== undefined;
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.map(async (name) => {
      if (await IsEarlierBuild(name)) await caches.delete(name);
    })))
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
