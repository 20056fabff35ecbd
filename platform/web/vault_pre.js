// The credential vault's page side: secrets in IndexedDB ("marbleton-vault"), each encrypted
// with AES-GCM under one key that WebCrypto made non-extractable and that IndexedDB keeps as
// a CryptoKey object: script on the page can use it but never read it out. Every secret is
// decrypted before main() runs, so that the game's load() answers at once; puts and removes
// change that copy at once and reach IndexedDB in order behind it.
Module.marbletonVault = (function () {
  const secrets = new Map();
  let db = null;
  let key = null;
  let chain = Promise.resolve();

  function request(req) {
    return new Promise(function (resolve, reject) {
      req.onsuccess = function () { resolve(req.result); };
      req.onerror = function () { reject(req.error); };
    });
  }

  function store(name, mode) {
    return db.transaction(name, mode).objectStore(name);
  }

  function done(tx) {
    return new Promise(function (resolve, reject) {
      tx.oncomplete = function () { resolve(); };
      tx.onerror = tx.onabort = function () { reject(tx.error); };
    });
  }

  async function open() {
    if (!window.indexedDB || !window.crypto || !crypto.subtle) return;
    const opening = indexedDB.open('marbleton-vault', 1);
    opening.onupgradeneeded = function () {
      opening.result.createObjectStore('keys');
      opening.result.createObjectStore('secrets');
    };
    db = await request(opening);
    key = await request(store('keys', 'readonly').get('secrets'));
    if (!key) {
      key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false,
                                            ['encrypt', 'decrypt']);
      const tx = db.transaction('keys', 'readwrite');
      tx.objectStore('keys').put(key, 'secrets');
      await done(tx);
    }
    const names = await request(store('secrets', 'readonly').getAllKeys());
    for (const name of names) {
      const record = await request(store('secrets', 'readonly').get(name));
      try {
        const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: record.iv,
                                                    additionalData: encode(name) },
                                                  key, record.data);
        secrets.set(name, new TextDecoder().decode(plain));
      } catch (e) {
        // Sealed under a key that is gone (site data partly cleared): unreadable, so dropped.
      }
    }
  }

  function encode(text) {
    return new TextEncoder().encode(text);
  }

  async function write(name, secret) {
    const iv = crypto.getRandomValues(new Uint8Array(12));
    const data = await crypto.subtle.encrypt({ name: 'AES-GCM', iv: iv,
                                               additionalData: encode(name) },
                                             key, encode(secret));
    const tx = db.transaction('secrets', 'readwrite');
    tx.objectStore('secrets').put({ iv: iv, data: data }, name);
    await done(tx);
  }

  async function erase(name) {
    const tx = db.transaction('secrets', 'readwrite');
    tx.objectStore('secrets').delete(name);
    await done(tx);
  }

  function queue(step) {
    chain = chain.then(step).catch(function (error) {
      console.warn('Marbleton: the sign-in could not be kept: ' + error);
    });
    return chain;
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('marbleton-vault');
    open().catch(function (error) {
      db = null;
      console.warn('Marbleton: no credential store in this browser: ' + error);
    }).then(function () { removeRunDependency('marbleton-vault'); });
  });

  return {
    available: function () { return db !== null && key !== null; },
    get: function (name) { return secrets.has(name) ? secrets.get(name) : null; },
    put: function (name, secret) {
      if (!db || !key) return false;
      secrets.set(name, secret);
      queue(function () { return write(name, secret); });
      return true;
    },
    remove: function (name) {
      secrets.delete(name);
      if (db) queue(function () { return erase(name); });
      return true;
    },
    // Resolves once every put and remove so far is in IndexedDB.
    settled: function () { return chain; },
  };
})();
