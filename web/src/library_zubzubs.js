// What the game's C++ asks of the page (pre.js holds the page's side).
mergeInto(LibraryManager.library, {
  // Also what SDL's audio needs of the runtime (it resumes the sound at the first touch).
  zz_fetch_start__deps: ['$autoResumeAudioContext', '$dynCall'],
  zz_fetch_start: function (id, method, url, body, bodyLength, maxBytes, timeoutMs) {
    if (!Module['zzFetch']) {  // Node: the headless game answers its own requests
      Module['_zz_fetch_answer'](id, 1, 0, 0, 0, 0);
      return;
    }
    Module['zzFetch'](id, UTF8ToString(method), UTF8ToString(url), HEAPU8.slice(body, body + bodyLength),
                      maxBytes, timeoutMs);
  },
});
