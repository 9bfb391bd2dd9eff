// The page keeps the data dir in IndexedDB (pre.js). An fsync is a commit the
// player must not lose: the data dir is synced soon after it.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$FS'],
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    var stream = FS.getStream(fd);
    if (!stream) return {{{ cDefine('EBADF') }}};
    var mount = stream.node && stream.node.mount;
    if (mount && mount.type && mount.type.syncfs && Module['zzStorageWritten']) Module['zzStorageWritten']();
    return 0;
  },
});
