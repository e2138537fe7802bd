// Before the game loads: the threads need a cross-origin isolated page. A host that sends no
// isolation headers gets them from our service worker (sw.js), which takes one reload; a
// browser that cannot run the game gets one sentence saying what is missing. Written for any
// browser with modules (ES2017, no imports): the game's own modules come only once it can run.
const isolating = 'gh-isolating';

function start() {
  sessionStorage.removeItem(isolating);
  const missing = [];
  if (typeof WebAssembly !== 'object') missing.push('WebAssembly');
  if (typeof SharedArrayBuffer === 'undefined' || typeof Atomics === 'undefined' ||
      !window.crossOriginIsolated)
    missing.push('WebAssembly threads (SharedArrayBuffer in a cross-origin isolated page)');
  if (!document.createElement('canvas').getContext('2d')) missing.push('a 2D canvas');
  if (missing.length) {
    document.getElementById('missing-what').textContent = missing.join(' or ');
    document.getElementById('missing').hidden = false;
    return;
  }
  const script = document.createElement('script');
  script.type = 'module';
  script.src = 'page/start.js';
  document.body.appendChild(script);
}

if (!window.crossOriginIsolated && 'serviceWorker' in navigator && window.isSecureContext &&
    !sessionStorage.getItem(isolating)) {
  sessionStorage.setItem(isolating, '1');
  navigator.serviceWorker.register('sw.js')
    .then(() => navigator.serviceWorker.ready)
    .then(() => location.reload(), start);
} else {
  start();
}
