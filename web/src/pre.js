// The page's side of the game: its arguments from the address, progress in
// IndexedDB, the tab's visibility, HTTP over fetch, and a few calls for tests
// (Module.zz). Runs before the program; the page (index.html) may have set
// Module.canvas and Module.zzOnGameEvent already.
(function () {
  var params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  var dataDir = '/data';
  var args = ['--device', params.get('device') || 'web', '--data-dir', dataDir];
  if (params.get('seed') !== null) args.push('--seed', params.get('seed'));
  if (params.get('mute') !== null) args.push('--mute');
  Module['arguments'] = args;
  // A clock that moves only when a test steps it (Module.zz.step).
  if (params.get('manual') !== null) Module['zzManualClock'] = true;
  // SDL's own renderer instead of WebGL: the same pixels as the desktop's screenshots.
  var software = params.get('renderer') === 'software';

  var log = [];
  Module['zzLog'] = log;
  function line(text) {
    log.push(text);
    if (log.length > 2000) log.splice(0, log.length - 1000);
    console.log(text);
  }
  Module['print'] = line;
  Module['printErr'] = line;

  var events = {};
  var firstFrame = null;
  var ready = new Promise(function (resolve) { firstFrame = resolve; });
  var previous = Module['zzOnGameEvent'];
  Module['zzOnGameEvent'] = function (name, value) {
    events[name] = value;
    if (name === 'first-frame') firstFrame(value);
    if (previous) previous(name, value);
  };

  // ---- Storage: the data dir is IndexedDB's, in memory between syncs.
  var storage = { state: 'starting', syncs: 0, failures: 0, syncing: false, again: false };
  function refuse(why) {
    storage.state = 'refused';
    line('zubzubs: the browser keeps no storage for this page (' + why + '): progress cannot be kept');
    if (Module['zzOnGameEvent']) Module['zzOnGameEvent']('storage-refused', 0);
  }
  function sync() {
    if (storage.state !== 'ok') return;
    if (storage.syncing) { storage.again = true; return; }
    storage.syncing = true;
    FS.syncfs(false, function (err) {
      storage.syncing = false;
      if (err) {
        // A file that went away while it was copied (a journal): the next try finds it settled.
        if (++storage.failures <= 3) storage.again = true;
        else line('zubzubs: cannot save progress to the browser storage: ' + err);
      } else {
        storage.syncs++;
        storage.failures = 0;
      }
      if (storage.again) { storage.again = false; setTimeout(sync, 50); }
    });
  }
  Module['zzStorageWritten'] = sync;

  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    if (software) ENV['ZZ_SOFTWARE_RENDERER'] = '1';
    // The player bot plays the page in real time (benchmarks).
    if (params.get('autoplay') !== null) ENV['ZZ_DESKTOP_AUTOPLAY_MINUTES'] = params.get('autoplay') || '60';
    FS.mkdir(dataDir);
    var idb = null;
    try { idb = indexedDB; } catch (e) { refuse(String(e && e.message || e)); return; }
    if (typeof idb === 'undefined' || idb === null) { refuse('no IndexedDB'); return; }
    try {
      FS.mount(IDBFS, {}, dataDir);
    } catch (e) { refuse(String(e)); return; }
    addRunDependency('zz-storage');
    var settled = false;
    function done(err) {
      if (settled) return;
      settled = true;
      if (err) {
        // Whatever came back, the game plays on an empty data dir of its own.
        try { FS.unmount(dataDir); } catch (e) {}
        refuse(String(err && err.message || err));
      } else {
        storage.state = 'ok';
      }
      removeRunDependency('zz-storage');
    }
    try { FS.syncfs(true, done); } catch (e) { done(e); }
  });

  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      var hidden = document.visibilityState === 'hidden';
      if (Module['_zz_page_visibility']) Module['_zz_page_visibility'](hidden ? 1 : 0);
      if (hidden) sync();
    });
    window.addEventListener('pagehide', sync);
  }

  // ---- HTTP: the browser's fetch under the desktop client's rules.
  Module['zzFetch'] = function (id, method, url, body, maxBytes, timeoutMs) {
    var controller = new AbortController();
    var timedOut = false;
    var timer = setTimeout(function () { timedOut = true; controller.abort(); }, timeoutMs);
    function answer(isError, status, bytes, error) {
      clearTimeout(timer);
      var n = bytes ? bytes.length : 0;
      var p = n ? _malloc(n) : 0;
      if (n) HEAPU8.set(bytes, p);
      var e = error ? allocateUTF8(error) : 0;
      try { Module['_zz_fetch_answer'](id, isError ? 1 : 0, status, p, n, e); }
      finally { if (p) _free(p); if (e) _free(e); }
    }
    var init = { method: method, redirect: 'follow', signal: controller.signal, credentials: 'omit', cache: 'no-store' };
    if (method !== 'GET' && method !== 'HEAD' && body.length) init.body = body;
    fetch(url, init).then(function (response) {
      if (response.redirected && !/^https:/i.test(response.url))
        throw new Error('redirected away from https to ' + response.url);
      var reader = response.body ? response.body.getReader() : null;
      var chunks = [], total = 0;
      function next() {
        if (!reader) return Promise.resolve();
        return reader.read().then(function (r) {
          if (r.done) return;
          total += r.value.length;
          if (total > maxBytes) { controller.abort(); throw new Error('reply larger than 1 MiB'); }
          chunks.push(r.value);
          return next();
        });
      }
      return next().then(function () {
        var all = new Uint8Array(total), at = 0;
        chunks.forEach(function (c) { all.set(c, at); at += c.length; });
        answer(false, response.status, all, '');
      });
    }).catch(function (e) {
      answer(true, 0, null, timedOut ? 'no answer within 10 s' : String(e && e.message || e));
    });
  };

  // ---- For tests and the page.
  Module['zz'] = {
    ready: ready,
    events: events,
    log: log,
    storage: storage,
    sync: sync,
    step: function (ticks) { return Module['_zz_page_step'](ticks); },
    clockMs: function () { return Module['_zz_page_clock_ms'](); },
    framesShown: function () { return Module['_zz_page_frames_shown'](); },
  };
})();
