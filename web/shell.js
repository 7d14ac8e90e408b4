// The page around the program: the download, the first tap (which unlocks sound and starts
// the game), the lasting save folder, and a small page object (window.jetwash) through
// which tests and tools read the program's state.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const cover = document.getElementById('cover');
  const start = document.getElementById('start');
  const status = document.getElementById('status');
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // The page's query is the command line: ?mission=0&seed=3 runs "--mission 0 --seed 3",
  // a key without a value is a flag. The program checks every word as the desktop does.
  function commandLine(search) {
    const args = [];
    for (const [key, value] of new URLSearchParams(search)) {
      args.push('--' + key);
      if (value !== '') args.push(value);
    }
    return args;
  }

  // Saves live in IndexedDB. The program calls syncSaves after every committed write; one
  // sync runs at a time and a write during it asks for one more, so the last write is always
  // carried over.
  // `restored` lists the files that came back from IndexedDB when the page loaded.
  const saves = { syncing: false, again: false, done: 0, failed: 0, restored: [] };
  function syncSaves() {
    if (saves.syncing) {
      saves.again = true;
      return;
    }
    saves.syncing = true;
    FS.syncfs(false, (err) => {
      saves.syncing = false;
      if (err) {
        saves.failed++;
        console.error('jetwash: the save could not be written to the browser:', err);
      } else {
        saves.done++;
      }
      if (saves.again) {
        saves.again = false;
        syncSaves();
      }
    });
  }

  const lastErrors = [];
  function showProblem(text) {
    cover.style.display = '';
    start.hidden = true;
    status.textContent = text;
  }

  const page = {
    loaded: false,    // runtime and content are in; the start button shows
    started: false,   // the first tap happened and the program runs
    exitStatus: null, // set when the program stopped (a bad query word, a failed start)
    lastComplaint: '', // the program's last "jetwash: ..." line, shown when it cannot start
    saves,
    // What the program reports about itself: frames drawn, game time, screen size.
    state() {
      return page.started ? JSON.parse(Module.ccall('jw_page_state', 'string', [], [])) : null;
    },
    // The screen rectangle (CSS pixels, from the top left) and text of the first active
    // object whose path ends with `path`, as scripts name them; null when there is none.
    find(path) {
      if (!page.started) return null;
      const json = Module.ccall('jw_page_find', 'string', ['string'], [path]);
      return json ? JSON.parse(json) : null;
    },
    // The trace written to `file` (?trace=FILE), one object per event.
    trace(file) {
      let text = '';
      try {
        text = FS.readFile(file, { encoding: 'utf8' });
      } catch (e) {
        return [];
      }
      return text.split('\n').filter((l) => l).map((l) => JSON.parse(l));
    },
    errors: lastErrors,
  };
  window.jetwash = page;

  function begin(event) {
    if (!page.loaded || page.started) return;
    event.preventDefault();
    page.started = true;
    cover.style.display = 'none';
    // Full screen and landscape where the browser allows it (phones, after a tap).
    const root = document.documentElement;
    if (root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
        .catch(() => {});
    }
    canvas.focus();
    Module.callMain(commandLine(location.search));
  }
  start.addEventListener('touchend', begin);
  start.addEventListener('click', begin);

  // A page in the background stops drawing (the browser holds its frames back, so the game's
  // clock stops too); its sound stops with it and comes back when the page does.
  document.addEventListener('visibilitychange', () => {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (document.visibilityState === 'hidden') audio.suspend().catch(() => {});
    else if (page.started) audio.resume().catch(() => {});
  });

  window.Module = {
    canvas,
    noInitialRun: true,
    preRun: [
      () => {
        FS.mkdir('/data');
        FS.mount(IDBFS, {}, '/data');
        Module.addRunDependency('jetwash-saves');
        FS.syncfs(true, (err) => {
          // Without the saved folder the game still starts, on a fresh store.
          if (err) console.error('jetwash: the saves could not be read from the browser:', err);
          else saves.restored = FS.readdir('/data').filter((f) => f !== '.' && f !== '..');
          Module.removeRunDependency('jetwash-saves');
        });
      },
    ],
    onRuntimeInitialized() {
      page.loaded = true;
      status.textContent = '';
      start.hidden = false;
    },
    // Emscripten reports the download as "Downloading data... (loaded/total)".
    setStatus(text) {
      if (page.loaded) return;
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      status.textContent = m ? `正在加载… ${Math.floor((100 * m[1]) / m[2])}%` : '正在加载…';
    },
    syncSaves,
    // The program ended (it keeps running while the game is on).
    onExit(code) {
      page.exitStatus = code;
      // The program's own line says what was wrong ("jetwash: unknown flag --x"); the usage
      // that follows it goes to the console.
      if (code !== 0) showProblem('无法启动：' + (page.lastComplaint || `exit ${code}`));
    },
    onAbort(what) {
      page.exitStatus = -1;
      showProblem('出错了：' + what);
    },
    print: (text) => console.log(text),
    printErr: (text) => {
      if (text.startsWith('jetwash: ')) page.lastComplaint = text.slice('jetwash: '.length);
      lastErrors.push(text);
      if (lastErrors.length > 20) lastErrors.shift();
      console.error(text);
    },
  };
})();
