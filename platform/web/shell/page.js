// The page around the game: checks for WebGL 2, fetches the game's files with a loading bar,
// starts the game, and registers the service worker that keeps it for offline starts. No
// inline script, so that the page runs under a strict content security policy.
(function () {
  'use strict';
  const files = JSON.parse(document.querySelector('meta[name="marbleton-files"]').content);
  const loading = document.getElementById('loading');
  const fill = document.getElementById('loading-fill');
  const text = document.getElementById('loading-text');
  const message = document.getElementById('message');
  const canvas = document.getElementById('canvas');
  const timing = { navigationToFirstFrame: null, fromServiceWorker: false };

  function fail(words) {
    loading.hidden = true;
    message.textContent = words;
    message.hidden = false;
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  function megabytes(bytes) { return (bytes / 1048576).toFixed(1); }

  // The page's own pinch and double-tap zoom stay off (iOS ignores user-scalable=no).
  ['gesturestart', 'gesturechange', 'gestureend'].forEach(function (type) {
    document.addEventListener(type, function (event) { event.preventDefault(); });
  });
  document.addEventListener('touchmove', function (event) {
    if (event.touches.length > 1) event.preventDefault();
  }, { passive: false });
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  if (!hasWebGL2()) {
    fail('Marbleton needs WebGL 2, which this browser does not offer or has turned off. ' +
         'Please open it in a current Chrome, Firefox, Safari or Edge, with hardware ' +
         'acceleration on.');
    return;
  }

  const total = files.sizes.wasm + files.sizes.data + files.sizes.js;
  const received = { wasm: 0, data: 0, js: 0 };
  function progress() {
    const got = received.wasm + received.data + received.js;
    fill.style.width = Math.min(100, (100 * got) / total).toFixed(1) + '%';
    text.textContent = megabytes(got) + ' of ' + megabytes(total) + ' MB';
  }

  // The body read piece by piece, for the loading bar.
  async function download(kind) {
    const response = await fetch(files[kind]);
    if (!response.ok) throw new Error(files[kind] + ': HTTP ' + response.status);
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const piece = await reader.read();
      if (piece.done) break;
      parts.push(piece.value);
      size += piece.value.length;
      received[kind] = size;
      progress();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes.buffer;
  }

  function addScript(src) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(src + ' did not load')); };
      document.body.appendChild(script);
    });
  }

  if ('serviceWorker' in navigator) {
    timing.fromServiceWorker = !!navigator.serviceWorker.controller;
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('Marbleton: no offline start: ' + error);
      });
    });
  }

  progress();
  Promise.all([download('wasm'), download('data')]).then(function (loaded) {
    window.Module = {
      canvas: canvas,
      wasmBinary: loaded[0],
      getPreloadedPackage: function () { return loaded[1]; },
      locateFile: function (name) {
        if (name.endsWith('.wasm')) return files.wasm;
        if (name.endsWith('.data')) return files.data;
        return name;
      },
      print: function (line) { console.log(line); },
      printErr: function (line) { console.warn(line); },
      onFirstFrame: function () {
        timing.navigationToFirstFrame = performance.now();
        loading.hidden = true;
        canvas.focus({ preventScroll: true });
        console.log('marbleton: first frame after ' +
                    timing.navigationToFirstFrame.toFixed(0) + ' ms' +
                    (timing.fromServiceWorker ? ' (service worker)' : ''));
      },
      onStartFailed: function (why) { fail('Marbleton could not start: ' + why); },
      onAbort: function (why) { fail('Marbleton stopped: ' + why); },
      // Where the game stands, for the page and its tests.
      marbletonState: function () {
        if (!window.Module.calledRun) return { started: false };
        const state = JSON.parse(window.Module.ccall('marbleton_state', 'string', [], []));
        state.started = true;
        state.storage = window.Module.marbletonStorage.state();
        state.timing = timing;
        const element = window.Module.marbletonKeyboard.element();
        state.keyboardFocused = !!element && document.activeElement === element;
        state.keyboardType = element ? element.type : null;
        return state;
      },
    };
    return addScript(files.js).then(function () {
      received.js = files.sizes.js;
      progress();
    });
  }).catch(function (error) {
    fail('Marbleton could not be loaded: ' + error.message);
  });
})();
