// Before the game loads: the threads need a cross-origin isolated page. A host that sends no
// isolation headers gets them from our service worker (sw.js), which takes one reload; a
// browser or a host that cannot run the game gets one sentence saying which is at fault and
// what is missing. Written for any browser with modules (ES2017, no imports): the game's own
// modules come only once it can run.
const isolating = 'gh-isolating';
// The service worker's state when isolation failed: what the sentence blames.
let worker = 'none';

// Why the game cannot run here, as where (the browser or the host) and what; null if it can.
function fault() {
  if (typeof WebAssembly !== 'object')
    return ['in this browser', 'it does not offer WebAssembly'];
  if (!document.createElement('canvas').getContext('2d'))
    return ['in this browser', 'it does not offer a 2D canvas'];
  if (window.crossOriginIsolated) {
    if (typeof SharedArrayBuffer === 'undefined' || typeof Atomics === 'undefined')
      return ['in this browser', 'it does not offer WebAssembly threads (SharedArrayBuffer)'];
    return null;
  }
  // Not isolated: the host sends no isolation headers, and our service worker could not add them.
  if (!window.isSecureContext)
    return ['from this address', 'the page came over plain HTTP from another machine, and ' +
      'browsers allow the threads the game needs only over HTTPS or from this machine itself'];
  if (worker === 'unserved')
    return ['from this host', 'it sends no cross-origin isolation headers and does not serve ' +
      'the service worker (sw.js) that would add them'];
  if (!('serviceWorker' in navigator))
    return ['in this browser window', 'the host sends no cross-origin isolation headers and this ' +
      'window offers no service workers to add them (a private window does not)'];
  return ['in this browser', 'it does not offer WebAssembly threads (SharedArrayBuffer in a ' +
    'cross-origin isolated page)'];
}

function start() {
  sessionStorage.removeItem(isolating);
  const why = fault();
  if (why) {
    document.getElementById('missing-where').textContent = why[0];
    document.getElementById('missing-what').textContent = why[1];
    document.getElementById('missing').hidden = false;
    return;
  }
  // Beside this module, wherever the site put the game's files.
  const script = document.createElement('script');
  script.type = 'module';
  script.src = new URL('start.js', document.getElementById('boot').src).href;
  document.body.appendChild(script);
}

if (!window.crossOriginIsolated && 'serviceWorker' in navigator && window.isSecureContext &&
    !sessionStorage.getItem(isolating)) {
  sessionStorage.setItem(isolating, '1');
  navigator.serviceWorker.register('sw.js')
    .then(() => navigator.serviceWorker.ready)
    // A navigation, not reload(): Chromium ignores reload() here on the first reload after the
    // first visit, which left a black page.
    .then(() => location.replace(location.href.split('#')[0]), () => {
      worker = 'unserved';
      start();
    });
} else {
  start();
}
