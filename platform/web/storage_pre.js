// The per-user folder in IndexedDB: mounted (and read back) before main() runs, and written
// back after every change the game makes there: a file written and closed, a file moved into
// place (the atomic replace of the save files), a file or folder removed. One write-back runs
// at a time; changes made meanwhile go out in the next one. The browser is asked to keep the
// data (navigator.storage.persist()).
//
// A write-back takes a few milliseconds, but a page closed or reloaded in that time would lose
// it (IndexedDB gets no time at unload). So when the page goes away with changes not yet
// written back, the small files at the top of the folder among them (the save, settings,
// account and device files; not the packs in their subfolders, which can be downloaded again
// and would overflow localStorage's few megabytes) are put in a journal in localStorage, which
// is written at once; the next start puts them back into the folder before the game reads it,
// and the journal goes once they are in IndexedDB. A write-back that fails is tried again,
// less and less often, for as long as the page is open: its changes count as unwritten (and go
// into the journal) until one succeeds.
Module.marbletonStorage = (function () {
  const mountPoint = '/libsdl/Quillory/Marbleton';
  const JOURNAL = 'marbleton-journal';
  const JOURNAL_MAX_FILE_BYTES = 256 * 1024;
  const RETRY_FIRST_MS = 250;
  const RETRY_LONGEST_MS = 30000;
  let syncing = false;
  let scheduled = false;
  let dirty = false;
  let failures = 0;
  let waiters = [];
  let lastError = null;
  let syncs = 0;
  let changed = new Set();  // paths changed since the write-back in flight started
  let inFlight = new Set();  // paths that write-back is carrying

  function under(path) {
    return path === mountPoint || path.startsWith(mountPoint + '/');
  }

  function isStateFile(path) {
    return path.lastIndexOf('/') === mountPoint.length;
  }

  function note(path) {
    changed.add(path);
    dirty = true;
    if (scheduled || syncing) return;
    // Once the call that made the change has returned: an atomic replace writes a temp file
    // and renames it in one call, and a write-back that listed the temp file would fail.
    scheduled = true;
    setTimeout(startWriteBack, 0);
  }

  function startWriteBack() {
    scheduled = false;
    if (syncing) return;
    syncing = true;
    dirty = false;
    inFlight = changed;
    changed = new Set();
    FS.syncfs(false, function (error) {
      syncing = false;
      syncs += 1;
      lastError = error ? String(error) : null;
      if (error) {
        // A change between the listing and the copying, or a full or busy store: again later.
        inFlight.forEach(function (path) { changed.add(path); });
        inFlight = new Set();
        failures += 1;
        dirty = true;
        scheduled = true;
        setTimeout(startWriteBack,
                   Math.min(RETRY_LONGEST_MS, RETRY_FIRST_MS * Math.pow(2, failures - 1)));
        return;
      }
      failures = 0;
      // All written back: a journal from a hidden page or the last visit is out of date.
      if (!dirty) localStorage.removeItem(JOURNAL);
      inFlight = new Set();
      if (dirty) {
        scheduled = true;
        setTimeout(startWriteBack, 0);
        return;
      }
      const done = waiters;
      waiters = [];
      done.forEach(function (resolve) { resolve(); });
    });
  }

  function pending() { return syncing || scheduled || dirty || changed.size > 0; }

  function flush() {
    if (!pending()) return Promise.resolve();
    return new Promise(function (resolve) { waiters.push(resolve); });
  }

  // The file system's own calls, wrapped: each reports the path it changed below the mount.
  function watch() {
    const O_ACCMODE = 3;
    const changes = {
      close: function (stream) {
        const wrote = !!stream.path && (stream.flags & O_ACCMODE) !== 0;
        return wrote ? [stream.path] : [];
      },
      rename: function (from, to) { return [from, to]; },
      unlink: function (path) { return [path]; },
      rmdir: function (path) { return [path]; },
      mkdir: function (path) { return [path]; },
    };
    Object.keys(changes).forEach(function (name) {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(FS, arguments);
        changes[name].apply(null, arguments).filter(under).forEach(note);
        return result;
      };
    });
  }

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function fromBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  // What is not written back yet, as path -> file content (base64) or null for a removed file.
  function writeJournal() {
    if (!pending()) return;
    const entries = {};
    new Set([...inFlight, ...changed]).forEach(function (path) {
      let stat = null;
      try {
        stat = FS.stat(path);
      } catch (e) {
        entries[path] = null;
        return;
      }
      if (isStateFile(path) && FS.isFile(stat.mode) && stat.size <= JOURNAL_MAX_FILE_BYTES) {
        entries[path] = toBase64(FS.readFile(path));
      }
    });
    try {
      localStorage.setItem(JOURNAL, JSON.stringify(entries));
    } catch (e) {
      // No room or no localStorage: the write-back in flight is all there is.
    }
  }

  function replayJournal() {
    let entries = null;
    try {
      entries = JSON.parse(localStorage.getItem(JOURNAL) || 'null');
    } catch (e) {
      entries = null;
    }
    if (!entries) return;
    Object.keys(entries).filter(under).forEach(function (path) {
      try {
        if (entries[path] === null) {
          if (FS.analyzePath(path).exists) FS.unlink(path);
        } else {
          FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
          FS.writeFile(path, fromBase64(entries[path]));
        }
      } catch (e) {
        console.warn('Marbleton: a change left from the last visit could not be put back: ' + e);
      }
    });
    note(mountPoint);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree(mountPoint);
    FS.mount(IDBFS, {}, mountPoint);
    addRunDependency('marbleton-storage');
    FS.syncfs(true, function (error) {
      if (error) console.warn('Marbleton: the saved data could not be read: ' + error);
      watch();
      replayJournal();
      removeRunDependency('marbleton-storage');
    });
  });

  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') writeJournal();
  });
  window.addEventListener('pagehide', writeJournal);
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().catch(function () {});
  }

  return {
    mountPoint: mountPoint,
    // True while a change has not reached IndexedDB yet.
    pending: pending,
    // Resolves once every change made so far is in IndexedDB.
    flush: flush,
    state: function () { return { pending: pending(), syncs: syncs, error: lastError }; },
  };
})();
