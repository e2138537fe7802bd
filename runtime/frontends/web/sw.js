// Gives every response of this site the headers that make the page cross-origin isolated,
// for hosts that cannot set headers themselves; the game's threads need it. Every file of the
// site passes through here, the page's modules as the program; nothing is kept here.
// The page itself is always asked of the host again (a plain host's heuristic caching would
// otherwise show an old index.html after a deploy); it names the rest of the site by content,
// so the browser's cache of those can never be of another version.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (event) => {
  let request = event.request;
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
  if (request.mode === 'navigate') request = new Request(request, { cache: 'no-cache' });
  event.respondWith(fetch(request).then((response) => {
    if (response.status === 0) return response;
    const headers = new Headers(response.headers);
    // The body handed on is already decoded: its coding and length as sent no longer hold.
    headers.delete('Content-Encoding');
    headers.delete('Content-Length');
    headers.set('Cross-Origin-Opener-Policy', 'same-origin');
    headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
    headers.set('Cross-Origin-Resource-Policy', 'same-origin');
    return new Response(response.body, {
      status: response.status, statusText: response.statusText, headers });
  }));
});
