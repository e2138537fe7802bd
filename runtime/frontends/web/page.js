// The page around the game (prepended to the compiled script): the canvas fed on animation
// frames, the keys, the text copy, the boxes, full screen and the end of the program. The
// game itself runs in WebAssembly; none of its flow is here. Workers load this file too, and
// skip it: only the page's main thread has a document.
var GH = typeof document === 'undefined' ? null : (function () {
  var canvas = document.getElementById('canvas');
  var context = canvas.getContext('2d', { alpha: false });
  var keys = document.getElementById('keys');
  var textCopy = document.getElementById('text-copy');
  var announcer = document.getElementById('announce');
  var box = document.getElementById('box');
  var picture = null;
  var running = false;
  var announced = [];
  // 0 in the page; in full screen 1 stretched, 2 stretched and smooth, 3 aspect kept,
  // 4 aspect kept and smooth: the window's Alt+Enter cycle.
  var scaling = 0;
  var gh = {
    framesDrawn: 0,
    draws: [],
    lastKeyTime: 0,
    focusLosses: 0,
    lastDrawTime: 0,
    text: '',
    ended: false,
  };

  function layout() {
    var width = window.innerWidth, height = window.innerHeight;
    var w = 640, h = 400;
    if (scaling === 1 || scaling === 2) {
      w = width; h = height;
    } else if (scaling === 3 || scaling === 4) {
      var s = Math.min(width / 640, height / 400);
      w = Math.floor(640 * s); h = Math.floor(400 * s);
    } else {
      var k = Math.max(1, Math.floor(Math.min(width / 640, height / 400)));
      w = 640 * k; h = 400 * k;
    }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.imageRendering = scaling === 2 || scaling === 4 ? 'auto' : 'pixelated';
  }

  // A new screen is announced once; a change of a row or two (the countdown, the typed
  // command) is left to the text copy, which a reader reads when asked.
  function announceIfNewScreen(rows) {
    var changed = 0;
    for (var i = 0; i < Math.max(rows.length, announced.length); i++)
      if (rows[i] !== announced[i]) changed++;
    if (changed < 3) return;
    announced = rows;
    announcer.textContent = rows.filter(function (r) { return r.length > 0; }).join('\n');
  }

  // Draws on the animation frame after a wake: only when a new frame is ready.
  var drawAsked = false;
  gh.wake = function () {
    if (running && !drawAsked) {
      drawAsked = true;
      requestAnimationFrame(draw);
    }
  };

  function draw() {
    drawAsked = false;
    if (!running) return;
    if (Module._gh_take_frame()) {
      var w = Module._gh_frame_width(), h = Module._gh_frame_height();
      if (canvas.width !== w || canvas.height !== h || !picture) {
        canvas.width = w; canvas.height = h;
        picture = context.createImageData(w, h);
      }
      var top = Module._gh_frame_dirty_top(), bottom = Module._gh_frame_dirty_bottom();
      if (top <= bottom) {
        var at = Module._gh_frame_rgba();
        picture.data.set(HEAPU8.subarray(at + top * w * 4, at + (bottom + 1) * w * 4), top * w * 4);
        context.putImageData(picture, 0, 0, 0, top, w, bottom - top + 1);
      }
      var text = UTF8ToString(Module._gh_page_text());
      if (text !== gh.text) {
        gh.text = text;
        textCopy.textContent = text;
        announceIfNewScreen(text.split('\n'));
      }
      gh.framesDrawn++;
      gh.lastDrawTime = performance.now();
      // The last draws with their text, for measuring load and key-to-canvas times.
      gh.draws.push({ time: gh.lastDrawTime, text: text });
      if (gh.draws.length > 64) gh.draws.shift();
    }
  }

  function sendKey(code, key, modifiers, locks, down) {
    Module.ccall('gh_key_event', null, ['string', 'string', 'number', 'number', 'number'],
                 [code, key, modifiers, locks, down]);
  }

  function lockStates(e) {
    return (e.getModifierState('CapsLock') ? 1 : 0) | (e.getModifierState('NumLock') ? 2 : 0) |
           (e.getModifierState('ScrollLock') ? 4 : 0);
  }

  function onKey(e) {
    if (!running || box.open) return;
    // A key an on-screen keyboard sends without naming it comes again as an input event.
    if (e.key === 'Unidentified' || e.key === 'Process' || e.keyCode === 229) return;
    gh.lastKeyTime = performance.now();
    var modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    sendKey(e.code, e.key, modifiers, lockStates(e), e.type === 'keydown' ? 1 : 0);
    // Every key is the game's: Backspace does not go back, Tab keeps the focus, F1 opens no
    // help. (Ctrl+W, Ctrl+T and Ctrl+N stay the browser's; no page can have them.)
    e.preventDefault();
  }

  // Typed text without key events (phone keyboards): each character a press and a release.
  function onInput(e) {
    if (!running || box.open) return;
    var typed = [];
    if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') typed.push('Enter');
    else if (e.inputType === 'deleteContentBackward') typed.push('Backspace');
    else if (e.data) typed = Array.from(e.data).map(function (c) { return c === '\n' ? 'Enter' : c; });
    keys.value = '';
    typed.forEach(function (key) {
      var code = key === 'Enter' ? 'Enter' : key === 'Backspace' ? 'Backspace' : '';
      sendKey(code, key, 0, 0, 1);
      sendKey(code, key, 0, 0, 0);
    });
  }

  // Another tab, another window, a click outside: every held key goes, as in the window.
  function loseFocus() {
    if (!running) return;
    gh.focusLosses++;
    Module._gh_focus_lost();
  }

  function keepFocus() {
    if (running && !box.open) keys.focus({ preventScroll: true });
  }

  function answerBox(answer) {
    if (!box.open) return;
    box.close();
    Module._gh_box_answered(answer);
    keepFocus();
  }

  gh.started = function () {
    running = true;
    document.body.classList.add('playing');
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', onKey, true);
    keys.addEventListener('input', onInput);
    window.addEventListener('blur', loseFocus);
    window.addEventListener('focus', function () { if (running) Module._gh_focus_gained(); });
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) loseFocus();
    });
    document.addEventListener('pointerdown', function () { setTimeout(keepFocus, 0); });
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', function () {
      // Escape leaving full screen is the browser's rule: the page follows it.
      if (!document.fullscreenElement && scaling !== 0) scaling = 0;
      layout();
    });
    document.getElementById('full-screen').addEventListener('click', function () {
      gh.cycleScaling(); keepFocus();
    });
    window.addEventListener('pagehide', function () { if (running) Module._gh_close(); });
    layout();
    keepFocus();
    gh.wake();
    // A safety net, as the window's redisplay tick, that needs no animation frame: a wake lost,
    // or an animation frame the browser holds back, would leave a frame unshown.
    setInterval(draw, 250);
  };

  gh.cycleScaling = function () {
    scaling = (scaling + 1) % 5;
    if (scaling !== 0 && !document.fullscreenElement && document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(function () {});
    if (scaling === 0 && document.fullscreenElement) document.exitFullscreen();
    layout();
  };
  gh.scaling = function () { return scaling; };

  gh.showBox = function (caption, text, yesNo) {
    document.getElementById('box-caption').textContent = caption;
    document.getElementById('box-text').textContent = text;
    document.getElementById('box-ok').hidden = !!yesNo;
    document.getElementById('box-yes').hidden = !yesNo;
    document.getElementById('box-no').hidden = !yesNo;
    gh.lastBox = { caption: caption, text: text };
    box.showModal();
    document.getElementById(yesNo ? 'box-yes' : 'box-ok').focus();
  };
  document.getElementById('box-ok').addEventListener('click', function () { answerBox(1); });
  document.getElementById('box-yes').addEventListener('click', function () { answerBox(2); });
  document.getElementById('box-no').addEventListener('click', function () { answerBox(3); });
  box.addEventListener('cancel', function (e) { e.preventDefault(); answerBox(4); });

  function showEnd(detail) {
    running = false;
    gh.ended = true;
    if (box.open) box.close();
    if (document.fullscreenElement) document.exitFullscreen();
    document.body.classList.remove('playing');
    document.getElementById('ended-detail').textContent = detail || '';
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
  }

  // The program ended (a key at the closing prompt, Ctrl+Break, No in a box, a critical error
  // after its box): the workers are ended, and the page says so.
  gh.endProgram = function (code, stopWorkers) {
    var critical = gh.lastBox && /^Critical Error/.test(gh.lastBox.caption);
    showEnd(critical ? gh.lastBox.caption + ': ' + gh.lastBox.text.replace(/\n/g, ' ') : '');
    setTimeout(stopWorkers, 0);
  };
  gh.failed = function (what) {
    showEnd('The game stopped on an error: ' + what);
  };
  document.getElementById('again').addEventListener('click', function () { location.reload(); });
  return gh;
})();

if (GH) Module.onAbort = function (what) { GH.failed(String(what)); };
