// The service worker: keeps one build of the game (the page, its script, the
// WebAssembly, the packed content, the manifest and icons) for offline play, in a
// cache named after the build's content hash, so files of two builds never mix.
// kBuild (the version and each file's SHA-256) is written above this by
// web/pack.mjs. A new build installs beside the one in use and waits; the page
// says so and, at the next level start, asks it to take over and reloads.

const kCache = "snakedash-" + kBuild.version;
const kPage = "./"; // the page, as the address it is served at

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");

// A file of this build, checked against its hash: what the HTTP cache holds when it is still
// current (a first visit has just loaded it), else fetched afresh.
async function fetchChecked(name) {
  for (const cache of ["no-cache", "reload"]) {
    const response = await fetch(name, { cache });
    if (!response.ok) continue;
    const body = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest("SHA-256", body)) === kBuild.files[name]) return response;
  }
  throw new Error(`snakedash: ${name} is not the file of build ${kBuild.version}`);
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    const names = Object.keys(kBuild.files);
    const responses = await Promise.all(names.map(fetchChecked));
    await Promise.all(names.map((name, i) => cache.put(name, responses[i])));
  })().catch(async (error) => {
    await caches.delete(kCache); // half a build is no build
    throw error;
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith("snakedash-") && key !== kCache) await caches.delete(key);
    await self.clients.claim();
  })());
});

// The page asks a waiting build to take over once the game has saved at a level start.
self.addEventListener("message", (event) => {
  if (event.data === "take update") self.skipWaiting();
});

// Every file of the game from this build's cache, the page for any address in scope; anything
// else (or a cache gone) from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = request.mode === "navigate" ? await cache.match(kPage)
                                             : await cache.match(request, { ignoreSearch: true });
    return kept ?? fetch(request);
  })());
});
