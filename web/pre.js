// Runs inside the game's module before main(): keeps the data folder in the
// browser's persistent storage and tells the page how the run ended.
//
// The data folder (the desktop's $HOME/.local/share/plonkaroo) is an IndexedDB
// file system. It is read back before the game starts, and written out after
// every atomic write (a rename into the folder) and when the game exits, so a
// reload finds the same files as a desktop restart would.
var PLONK_DATA = '/home/web_user/.local/share/plonkaroo';

var plonkSync = {busy: false, again: false, waiters: []};

// Writes the data folder out to IndexedDB; writes asked for while one runs
// are gathered into one more. `done` (optional) runs once everything up to
// now is stored.
function plonkPersist(done) {
  if (done) plonkSync.waiters.push(done);
  if (plonkSync.busy) {
    plonkSync.again = true;
    return;
  }
  plonkSync.busy = true;
  var waiters = plonkSync.waiters;
  plonkSync.waiters = [];
  FS.syncfs(false, function (err) {
    if (err) console.error('plonkaroo: cannot store the data folder: ' + err);
    plonkSync.busy = false;
    waiters.forEach(function (w) { w(err); });
    if (plonkSync.again || plonkSync.waiters.length) {
      plonkSync.again = false;
      plonkPersist();
    }
  });
}
Module['plonkPersist'] = plonkPersist;

Module['preRun'] = (Module['preRun'] || []).concat(function () {
  // The game's assets are preloaded at /assets (see web/web.cmake).
  ENV['PLONK_ASSET_DIR'] = '/assets';
  // The window is the page's canvas, through SDL's browser video driver.
  ENV['SDL_VIDEODRIVER'] = 'emscripten';

  FS.mkdirTree(PLONK_DATA);
  FS.mount(IDBFS, {}, PLONK_DATA);
  addRunDependency('plonk-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('plonkaroo: cannot read the stored data folder: ' + err);
    removeRunDependency('plonk-data');
  });

  // Every save is written to a temporary file and renamed over the old one.
  var rename = FS.rename;
  FS.rename = function (from, to) {
    var result = rename.apply(FS, arguments);
    if (String(to).indexOf(PLONK_DATA + '/') === 0) plonkPersist();
    return result;
  };

  // A script handed over by the page (see index.html) plays as --script.
  if (Module['plonkScript'] !== undefined) {
    FS.mkdirTree('/run');
    FS.writeFile('/run/script.txt', Module['plonkScript']);
  }
});

Module['onExit'] = function (status) {
  plonkPersist(function () {
    if (Module['plonkExited']) Module['plonkExited'](status);
  });
};
