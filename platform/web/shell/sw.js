// Keeps the game for offline starts: on install it stores the page and the game's files of this
// build (their names carry their content's hash, so a stored file never goes stale), and
// serves them from there. The page itself is asked of the network first, so that a new build
// arrives as soon as it is online; offline the stored page starts the stored build. The
// Quillory API is never stored nor answered from here: requests below /quillory/ go straight
// to the network.
const BUILD = 'MARBLETON_BUILD';
const FILES = MARBLETON_PRECACHE;
const CACHE = 'marbleton-' + BUILD;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(['./'].concat(FILES));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith('marbleton-') && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || url.pathname.startsWith('/quillory/')) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(function () {
      return caches.open(CACHE).then(function (cache) { return cache.match('./'); });
    }));
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request).then(function (stored) { return stored || fetch(request); });
  }));
});
