// The per-user folder in IndexedDB: mounted (and read back) before main() runs, and written
// back after every change the game makes there: a file written and closed, a file moved into
// place (the atomic replace of the save files), a file or folder removed. One write-back runs
// at a time; changes made meanwhile go out in the next one. Hiding or leaving the page starts
// one more, and the browser is asked to keep the data (navigator.storage.persist()).
Module.marbletonStorage = (function () {
  const mountPoint = '/libsdl/Quillory/Marbleton';
  let syncing = false;
  let dirty = false;
  let waiters = [];
  let lastError = null;
  let syncs = 0;

  function under(path) {
    return path === mountPoint || path.startsWith(mountPoint + '/');
  }

  function writeBack() {
    if (syncing) {
      dirty = true;
      return;
    }
    syncing = true;
    dirty = false;
    FS.syncfs(false, function (error) {
      syncing = false;
      syncs += 1;
      lastError = error ? String(error) : null;
      if (dirty) {
        writeBack();
        return;
      }
      const done = waiters;
      waiters = [];
      done.forEach(function (resolve) { resolve(); });
    });
  }

  function watch() {
    const writing = new Set();
    const delegate = FS.trackingDelegate;
    delegate.onOpenFile = function (path, flags) {
      if (under(path) && (flags & FS.tracking.openFlags.WRITE)) writing.add(path);
    };
    delegate.onCloseFile = function (path) {
      if (writing.delete(path)) writeBack();
    };
    delegate.onMovePath = function (from, to) {
      if (under(to) || under(from)) writeBack();
    };
    delegate.onDeletePath = function (path) {
      if (under(path)) writeBack();
    };
    delegate.onMakeDirectory = function (path) {
      if (under(path)) writeBack();
    };
  }

  function flush() {
    if (!syncing && !dirty) return Promise.resolve();
    return new Promise(function (resolve) { waiters.push(resolve); });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdirTree(mountPoint);
    FS.mount(IDBFS, {}, mountPoint);
    addRunDependency('marbleton-storage');
    FS.syncfs(true, function (error) {
      if (error) console.warn('Marbleton: the saved data could not be read: ' + error);
      watch();
      removeRunDependency('marbleton-storage');
    });
  });

  function leaving() {
    if (document.visibilityState === 'hidden') writeBack();
  }
  document.addEventListener('visibilitychange', leaving);
  window.addEventListener('pagehide', function () { writeBack(); });
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().catch(function () {});
  }

  return {
    mountPoint: mountPoint,
    // True while a change has not reached IndexedDB yet.
    pending: function () { return syncing || dirty; },
    // Resolves once every change made so far is in IndexedDB.
    flush: function () {
      if (dirty && !syncing) writeBack();
      return flush();
    },
    state: function () { return { pending: syncing || dirty, syncs: syncs, error: lastError }; },
  };
})();
