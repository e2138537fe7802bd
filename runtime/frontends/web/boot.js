// Before the game loads: the threads need a cross-origin isolated page. A host that sends no
// isolation headers gets them from our service worker (sw.js), which takes one reload; a
// browser that cannot run the game gets one sentence saying what is missing.
(function () {
  var isolating = 'gh-isolating';
  if (!window.crossOriginIsolated && 'serviceWorker' in navigator && window.isSecureContext &&
      !sessionStorage.getItem(isolating)) {
    sessionStorage.setItem(isolating, '1');
    navigator.serviceWorker.register('sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function () { location.reload(); }, function () { start(); });
    return;
  }
  start();

  function start() {
    sessionStorage.removeItem(isolating);
    var missing = [];
    if (typeof WebAssembly !== 'object') missing.push('WebAssembly');
    if (typeof SharedArrayBuffer === 'undefined' || typeof Atomics === 'undefined' ||
        !window.crossOriginIsolated)
      missing.push('WebAssembly threads (SharedArrayBuffer in a cross-origin isolated page)');
    if (!document.createElement('canvas').getContext('2d')) missing.push('a 2D canvas');
    if (missing.length) {
      var note = document.getElementById('missing');
      note.textContent = 'Gravenhold cannot run in this browser: it does not offer ' +
          missing.join(' or ') + '.';
      note.hidden = false;
      return;
    }
    var script = document.createElement('script');
    script.src = 'gravenhold.js';
    document.body.appendChild(script);
  }
})();
