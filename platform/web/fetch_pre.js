// The HTTP client's page side (http_client_web.cpp): one fetch() per request, its body read
// piece by piece so that it stops at the cap, and a time-out over the whole exchange. The
// outcome goes back as libcurl's result code for the same failure, with the body copied into
// the module's memory. Cookies never go along (the service reads the Authorization header),
// and nothing is cached: every answer comes from the service.
Module.marbletonFetch = (function () {
  const CANT_CONNECT = 7;
  const REDIRECT_NOT_FOLLOWED = 47;
  const TIMED_OUT = 28;
  const RECV_ERROR = 56;
  const TOO_LARGE = 63;
  const inFlight = new Map();

  function finish(id, code, status, bytes) {
    const entry = inFlight.get(id);
    if (!entry) return;  // cancelled
    inFlight.delete(id);
    clearTimeout(entry.timer);
    let ptr = 0;
    let size = 0;
    if (bytes && bytes.length) {
      size = bytes.length;
      ptr = _malloc(size);
      HEAPU8.set(bytes, ptr);
    }
    _mb_fetch_finished(id, code, status, ptr, size);
  }

  async function readBody(id, response, cap) {
    const declared = Number(response.headers.get('Content-Length'));
    if (declared > cap) {
      if (response.body) response.body.cancel().catch(function () {});
      return { code: TOO_LARGE };
    }
    const parts = [];
    let total = 0;
    const reader = response.body ? response.body.getReader() : null;
    while (reader) {
      const piece = await reader.read();
      if (piece.done) break;
      total += piece.value.length;
      if (total > cap) {
        reader.cancel().catch(function () {});
        return { code: TOO_LARGE };
      }
      parts.push(piece.value);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return { code: 0, bytes: bytes };
  }

  function start(id, url, method, headerLines, body, timeoutMs, cap) {
    const controller = new AbortController();
    const entry = { controller: controller, timedOut: false, timer: 0 };
    entry.timer = setTimeout(function () {
      entry.timedOut = true;
      controller.abort();
    }, timeoutMs);
    inFlight.set(id, entry);
    const headers = new Headers();
    for (const line of headerLines.split('\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
    }
    let answered = false;
    fetch(url, { method: method, headers: headers, body: body, signal: controller.signal,
                 credentials: 'omit', cache: 'no-store', redirect: 'manual' })
      .then(function (response) {
        answered = true;
        // As on the desktop, a redirect is not followed (a sign-in's body would go along to
        // wherever it points); the browser hides its status, so it goes back as curl's
        // "too many redirects" with none allowed.
        if (response.type === 'opaqueredirect') {
          finish(id, REDIRECT_NOT_FOLLOWED, 0, null);
          return;
        }
        return readBody(id, response, cap).then(function (read) {
          finish(id, read.code, response.status, read.bytes);
        });
      })
      .catch(function () {
        if (entry.timedOut) finish(id, TIMED_OUT, 0, null);
        else finish(id, answered ? RECV_ERROR : CANT_CONNECT, 0, null);
      });
  }

  function cancel(id) {
    const entry = inFlight.get(id);
    if (!entry) return;
    inFlight.delete(id);
    clearTimeout(entry.timer);
    entry.controller.abort();
  }

  return { start: start, cancel: cancel };
})();
