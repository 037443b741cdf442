// Keeps this build's files for playing offline. The cache is named by the
// build's content (scripts/web.sh writes it in), so a new build fills a new
// cache and the old ones go once it takes over.
'use strict';
var BUILD = '@PLONK_CACHE@';
var CACHE = 'plonkaroo-' + BUILD;
var FILES = [/*PLONK_FILES*/];

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) {
    // Fresh from the site, not from the browser's own cache of an older build.
    return c.addAll(FILES.map(function (f) { return new Request(f, {cache: 'reload'}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf('plonkaroo-') === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The build's own files come from the cache (the page whatever its query);
// anything else goes to the site as usual.
self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (req.method !== 'GET') return;
  var url = new URL(req.url);
  if (url.origin !== location.origin) return;
  var scope = new URL(self.registration.scope);
  var name = url.pathname.indexOf(scope.pathname) === 0 ?
      url.pathname.slice(scope.pathname.length) : null;
  if (name === '') name = 'index.html';
  if (req.mode === 'navigate' && name !== null && FILES.indexOf(name) < 0) name = null;
  if (name === null || FILES.indexOf(name) < 0) return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(name).then(function (hit) { return hit || fetch(req); });
  }));
});
