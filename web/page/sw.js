// The page's offline worker. The build writes the site's version and its
// files here (web/site_list.cmake): the worker keeps every one of them in a
// cache named for its folder and that version, and answers the page from
// there, the network only for what it does not hold. A new build is a new
// worker: it fills a cache of its own, takes over at once, and the old
// cache goes; the page shows the new build at its next load.
const VERSION = "@SITE_VERSION@";
const FILES = @SITE_FILES@;

// The site's folder: two sites on one server keep their caches apart.
const SCOPE = self.registration.scope;
const PREFIX = `flint ${SCOPE} `;
const CACHE = PREFIX + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Asked of the server again (it answers "not modified" for what the
    // browser has), never taken unasked from the browser's own cache.
    await cache.addAll(FILES.map((name) => new Request(name, { cache: "no-cache" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page is index.html whatever its query (?run=flintapp) and whether it
// is asked for by its folder's name; no file of the site depends on a query.
function keyOf(url) {
  const key = new URL(url);
  key.search = "";
  key.hash = "";
  if (key.pathname.endsWith("/")) key.pathname += "index.html";
  return key.href;
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || !request.url.startsWith(SCOPE)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(keyOf(request.url), { ignoreVary: true });
    return kept || fetch(request);
  })());
});
