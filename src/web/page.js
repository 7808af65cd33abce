// The page: the screen drawn as text, keys and key buttons, the print pane,
// and the start, end and restart of the programs, which run in a worker of
// their own (program_worker.js, where the WebAssembly module is) and send
// their frames and printed text here.
'use strict';

(function () {
  const COLUMNS = 80;
  const FKEY = ['\x1bOP', '\x1bOQ', '\x1bOR', '\x1bOS', '\x1b[15~', '\x1b[17~', '\x1b[18~', '\x1b[19~', '\x1b[20~', '\x1b[21~'];
  const encoder = new TextEncoder();
  const screenEl = document.getElementById('screen');
  const typingEl = document.getElementById('typing');
  const keysEl = document.getElementById('keys');
  const stopEl = document.getElementById('stop');
  const restartEl = document.getElementById('restart');
  const statusEl = document.getElementById('status');
  const printedEl = document.getElementById('printed');
  // A page opened from a file gets no worker (nor the module): it says so.
  let worker = null;
  try {
    worker = new Worker('program_worker.js');
  } catch (e) {
    statusEl.textContent = 'Webサーバーから開いてください (serve this folder over http: ' + e.message + ')';
  }

  // ----- keys: the bytes of the headless protocol, to the program -----
  let running = false;
  let started = false;     // the first program has been started
  let early = '';          // typed before that, while the module loads
  let sent = 0;            // bytes sent to the program since its start
  function type(text) {
    if (!started && worker && text) early += text;
    if (!running || !text) return;
    const bytes = encoder.encode(text);
    sent += bytes.length;
    worker.postMessage({ keys: bytes });
  }
  function stop() {
    if (running) worker.postMessage({ stop: true });
  }

  // ----- the screen -----
  // Each row is drawn as runs: a span per run of one-column characters of
  // one colour, and one per other character (two columns, half-width kana,
  // the cursor). A frame touches only the rows whose cells changed, and of
  // those, when the row's runs keep their classes (a table's lines
  // scrolling by), only the text of the runs that changed: no new elements,
  // no HTML to parse, less for the browser to lay out again.
  const rowEls = [];
  const shown = [];        // per row: { cells: Uint32Array, cursor, runs: [{ cls, text, el }] }
  let firstDrawMs = null;
  let frames = 0;
  let inputWait = false;   // the screen shown is the one the program waits on
  let drawnTaken = 0;      // with this many of the bytes sent read

  function colourClass(c) {
    const base = c & 7, reverse = (c & 8) !== 0, blink = (c & 16) !== 0;
    let cls = reverse ? 'f0 b' + base : 'f' + base;
    if (blink) cls += ' blink';
    return cls;
  }

  function rowRuns(cells, from, cursorCol) {
    const runs = [];
    let run = '', runColour = -1;
    const flush = () => { if (run) runs.push({ cls: colourClass(runColour), text: run }); run = ''; };
    for (let col = 0; col < COLUMNS; col++) {
      const v = cells[from + col];
      const cp = v & 0x1FFFFF, kind = (v >>> 21) & 3, colour = (v >>> 24) & 31;
      if (kind === 2) continue;
      const ch = String.fromCodePoint(cp);
      const cursor = col === cursorCol;
      if (kind === 0 && cp < 0x80 && !cursor) {
        if (colour !== runColour) { flush(); runColour = colour; }
        run += ch;
        continue;
      }
      flush();
      runColour = -1;
      runs.push({ cls: (kind === 1 ? 'w ' : cp < 0x80 ? '' : isKana(cp) ? 'h ' : 'h sym ') + colourClass(colour) + (cursor ? ' cur' : ''), text: ch });
    }
    flush();
    return runs;
  }

  // Half-width katakana have one-column glyphs; the screen's other
  // one-column characters beyond ASCII are its symbols.
  const isKana = (cp) => cp >= 0xFF61 && cp <= 0xFF9F;

  function sameCells(a, b, from) {
    for (let i = 0; i < COLUMNS; i++) if (a[i] !== b[from + i]) return false;
    return true;
  }

  function drawRow(r, cells, cursorCol) {
    const from = r * COLUMNS;
    const old = shown[r];
    if (old && old.cursor === cursorCol && sameCells(old.cells, cells, from)) return;
    const runs = rowRuns(cells, from, cursorCol);
    if (old && old.runs.length === runs.length && old.runs.every((o, i) => o.cls === runs[i].cls)) {
      runs.forEach((n, i) => {
        const o = old.runs[i];
        n.el = o.el;
        if (o.text !== n.text) o.el.firstChild.data = n.text;
      });
    } else {
      for (const n of runs) {
        n.el = document.createElement('span');
        n.el.className = n.cls;
        n.el.textContent = n.text;
      }
      rowEls[r].replaceChildren(...runs.map((n) => n.el));
      // A row of full-width cells can end a fraction of a pixel short of a
      // row of one-column ones (each width is rounded on its own): the row
      // itself takes its last cell's background, so no notch shows.
      const last = runs.length ? /\bb\d\b/.exec(runs[runs.length - 1].cls) : null;
      const cls = last ? 'row ' + last[0] : 'row';
      if (rowEls[r].className !== cls) rowEls[r].className = cls;
    }
    shown[r] = { cells: cells.slice(from, from + COLUMNS), cursor: cursorCol, runs };
  }

  // ----- the key labels, as the model's key-label module gives them -----
  // labelKeys[col]: the key of the label line's column col (0-based), 0
  // for none; the buttons show the labels' texts.
  let labelKeys = new Uint32Array(COLUMNS);
  function labelsArrived(words) {
    labelKeys = words.subarray(0, COLUMNS);
    let at = COLUMNS;
    for (let k = 0; k < 10; k++) {
      const n = words[at++];
      let text = '';
      for (let i = 0; i < n; i++, at++) {
        const v = words[at];
        if (((v >>> 21) & 3) !== 2) text += String.fromCodePoint(v & 0x1FFFFF);
      }
      const t = 'F' + (k + 1) + (text ? '\n' + text : '');
      if (keyButtons[k].textContent !== t) keyButtons[k].textContent = t;
    }
  }

  const keyButtons = [];
  for (let k = 1; k <= 10; k++) {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.key = String(k);
    b.textContent = 'F' + k;
    b.addEventListener('click', () => { type(FKEY[k - 1]); typingEl.focus(); });
    keysEl.appendChild(b);
    keyButtons.push(b);
  }

  function draw(cells, rows, cursorRow, cursorCol, waiting, taken) {
    while (rowEls.length < rows) {
      const d = document.createElement('div');
      d.className = 'row';
      screenEl.appendChild(d);
      rowEls.push(d);
    }
    for (let r = 0; r < rows; r++) drawRow(r, cells, waiting && r === cursorRow - 1 ? cursorCol - 1 : -1);
    if (waiting) speak(cells, rows, cursorRow);
    if (waiting && zoomed) showPrompt();
    frames++;
    inputWait = waiting;
    drawnTaken = taken;
    if (firstDrawMs === null) {
      firstDrawMs = performance.now();
      fit();
    }
  }

  // ----- for a screen reader: what changed at each wait -----
  // After each wait the polite live region gets the lines that changed
  // since the last wait (a new screen: all of it, a result: its lines) and
  // the prompt line, so that a result is heard without reading the grid.
  // Typing at a prompt changes only the prompt line: that is not said again
  // (a screen reader echoes the keys itself).
  const spokenEl = document.getElementById('spoken');
  let spokenRows = [], spokenPrompt = -1;
  function rowText(cells, r) {
    let text = '';
    for (let col = 0; col < COLUMNS; col++) {
      const v = cells[r * COLUMNS + col];
      if (((v >>> 21) & 3) !== 2) text += String.fromCodePoint(v & 0x1FFFFF);
    }
    return text.trimEnd();
  }
  function speak(cells, rows, cursorRow) {
    const texts = [];
    for (let r = 0; r < rows - 1; r++) texts.push(rowText(cells, r));
    const prompt = cursorRow - 1;
    const said = texts.filter((t, r) => r !== prompt && t && t !== spokenRows[r]);
    const samePrompt = prompt === spokenPrompt;
    spokenRows = texts;
    spokenPrompt = prompt;
    if (!said.length && samePrompt) return;
    if (texts[prompt]) said.push(texts[prompt]);
    const text = said.join('\n');
    if (spokenEl.textContent !== text) spokenEl.textContent = text;
  }

  // ----- a click or tap on the label line is that key -----
  // The column from the position in the row: every column is 1ch wide (a
  // full-width character two), so the row's width over 80 is a column.
  screenEl.addEventListener('click', (e) => {
    if (selectionInPage() || !rowEls.length) return;
    const row = rowEls[rowEls.length - 1];
    const box = row.getBoundingClientRect();
    if (e.clientY < box.top || e.clientY >= box.bottom) return;
    const col = Math.floor((e.clientX - box.left) / (box.width / COLUMNS));
    const key = col >= 0 && col < COLUMNS ? labelKeys[col] : 0;
    if (key) type(FKEY[key - 1]);
  });

  // ----- every digit of a number on the screen -----
  // The form on the screen tells where each quantity's value stands
  // (web_fields.h): a transparent button over each, reached by a tap, a
  // click or Tab, names the quantity and shows its every digit, in its unit
  // and the other units of its kind.
  const fieldsEl = document.createElement('div');
  fieldsEl.id = 'fields';
  screenEl.appendChild(fieldsEl);
  const digitsEl = document.getElementById('digits');
  const digitsText = document.getElementById('digits-text');
  let fields = [];
  const unitText = (u) => u.replace('m3', 'm³');
  function fieldLabel(f) {
    const name = (f.symbol ? f.symbol + (f.meaning ? ' ' + f.meaning : '') : '値 (value)');
    return `${name}: ${f.value}${f.unit ? ' ' + unitText(f.unit) : ''}`;
  }
  function showDigits(f) {
    const lines = [fieldLabel(f)].concat(f.in.map(([u, v]) => `= ${v} ${unitText(u)}`));
    digitsText.textContent = lines.join('\n');
    digitsEl.hidden = false;
  }
  function fieldsArrived(json) {
    const form = JSON.parse(json);
    fields = form.fields;
    if (form.computed && form.name) window.veldorHistory.computed(form);
    digitsEl.hidden = true;
    const buttons = fields.map((f) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'field';
      b.setAttribute('aria-label', fieldLabel(f) + (f.in.length ? '; ' + f.in.map(([u, v]) => `${v} ${unitText(u)}`).join(', ') : ''));
      b.style.left = `calc(0.5em + ${f.col - 1}ch)`;
      b.style.top = `calc(0.3em + ${(f.row - 1) * 1.25}em)`;
      b.style.width = `${f.width}ch`;
      b.addEventListener('click', (e) => { e.stopPropagation(); showDigits(f); });
      b.addEventListener('mouseup', (e) => e.stopPropagation());
      b.addEventListener('focus', () => showDigits(f));
      return b;
    });
    fieldsEl.replaceChildren(...buttons);
  }
  document.getElementById('digits-close').addEventListener('click', () => { digitsEl.hidden = true; typingEl.focus(); });

  // The program sends a frame at most about every display frame; the page
  // draws the newest one at the next animation frame.
  let pending = null, drawAsked = 0;
  function drawPending() {
    drawAsked = 0;
    if (!pending) return;
    const f = pending;
    pending = null;
    draw(f.draw, f.rows, f.cursorRow, f.cursorCol, f.waiting, f.taken);
  }
  function frameArrived(f) {
    pending = f;
    if (!drawAsked) drawAsked = requestAnimationFrame(drawPending);
  }

  // Scaled to fit the window: the font size that makes 80 columns and 25
  // lines fit beside the key buttons, but never under 8 px: a screen too
  // small for that scrolls (sideways in its box, down with the page).
  // A phone on its side has the keys in a column beside the screen (the
  // style sheet's grid), and the screen the whole height at no less than
  // 12 px; upright, the zoom shows it at 16 px around the prompt.
  const MIN_FONT_PX = 8, SIDEWAYS_MIN_FONT_PX = 12, ZOOM_FONT_PX = 16;
  const zoomEl = document.getElementById('zoom');
  let zoomed = false;
  function fit() {
    screenEl.style.fontSize = '16px';
    const w = screenEl.offsetWidth, h = screenEl.offsetHeight;
    if (!w || !h) return;
    const keybar = document.getElementById('keybar');
    if (getComputedStyle(document.getElementById('console')).display === 'grid') {
      const scale = Math.min((document.documentElement.clientWidth - keybar.offsetWidth - 12) / w, (window.innerHeight - 10) / h);
      screenEl.style.fontSize = Math.max(SIDEWAYS_MIN_FONT_PX, Math.floor(16 * scale * 10) / 10) + 'px';
      return;
    }
    if (zoomed && getComputedStyle(zoomEl).display !== 'none') {
      screenEl.style.fontSize = ZOOM_FONT_PX + 'px';
      showPrompt();
      return;
    }
    const fixedBar = getComputedStyle(keybar).position === 'fixed';
    const spare = (fixedBar ? keybar.offsetHeight + 8 : keybar.offsetHeight) +
      document.getElementById('controls').offsetHeight + 24;
    const scale = Math.min((document.documentElement.clientWidth - 16) / w, (window.innerHeight - spare) / h);
    screenEl.style.fontSize = Math.max(MIN_FONT_PX, Math.floor(16 * scale * 10) / 10) + 'px';
  }
  // Zoomed: the screen's box and the page scrolled to the cursor.
  function showPrompt() {
    const cur = screenEl.querySelector('.cur');
    if (cur) cur.scrollIntoView({ block: 'nearest', inline: 'center' });
  }
  zoomEl.addEventListener('click', () => {
    zoomed = !zoomed;
    zoomEl.setAttribute('aria-pressed', String(zoomed));
    fit();
    typingEl.focus({ preventScroll: true });
  });
  window.addEventListener('resize', fit);

  // ----- the print pane -----
  // A job's bytes are kept whole, as they came (Shift-JIS and UTF-8
  // chunks, folded into Blobs), for the downloads; the pane shows only the last PANE_LINES
  // lines of each job, and jobs before the newest only while their shown
  // text is within SHOWN_BYTES. Text arrives in batches; the pane takes in
  // the newest of it once a frame, as blocks of whole lines, so that no
  // frame lays out more than a pane's worth, however fast a table prints.
  const PANE_LINES = 10000;
  const BLOCK_LINES = 500;
  const SHOWN_BYTES = 2 * 1024 * 1024;
  const FOLD_BYTES = 8 * 1024 * 1024;
  // What the page keeps of all its jobs (both encodings): a job that would
  // go past it keeps what fits, says so and offers the rest as a file
  // written while it prints (where the browser can write one).
  let KEEP_BYTES = 256 * 1024 * 1024;
  const jobs = [];          // { sjis: [Blob..., Uint8Array...], utf8: [...], folded, bytes, lines, el, noteEl, blocks, ... }
  let job = null, printFlush = 0;
  const keptBytes = () => jobs.reduce((n, j) => n + j.keptSize, 0);

  // The jobs kept in the browser's storage (IndexedDB) as the Blobs they
  // are folded into, so that a reload shows and downloads them again. The
  // writes go one after another: a job's record before its pieces.
  const printStore = (function () {
    let opened = null;
    function db() {
      if (!opened) {
        opened = new Promise((resolve, reject) => {
          const r = indexedDB.open('veldor-printer', 1);
          r.onupgradeneeded = () => {
            r.result.createObjectStore('jobs', { keyPath: 'id', autoIncrement: true });
            r.result.createObjectStore('pieces', { autoIncrement: true }).createIndex('job', 'job');
          };
          r.onsuccess = () => resolve(r.result);
          r.onerror = () => reject(r.error);
        });
      }
      return opened;
    }
    function tx(stores, mode, act) {
      return db().then((d) => new Promise((resolve, reject) => {
        const t = d.transaction(stores, mode);
        const r = act(t);
        t.oncomplete = () => resolve(r && r.result);
        t.onerror = t.onabort = () => reject(t.error);
      }));
    }
    let chain = Promise.resolve();
    const later = (act) => {
      chain = chain.then(act).catch((e) => console.warn('print job not kept: ' + (e && e.message)));
      return chain;
    };
    const record = (j) => ({ id: j.id, time: j.time, bytes: j.bytes, lines: j.lines, done: j.done, over: j.over });
    return {
      begin(j) {
        later(() => tx(['jobs'], 'readwrite', (t) => t.objectStore('jobs').add({ time: j.time, bytes: 0, lines: 0, done: false }))
          .then((id) => { j.id = id; }));
      },
      piece(j, sjis, utf8) {
        later(() => j.id !== undefined && !j.cleared && tx(['jobs', 'pieces'], 'readwrite', (t) => {
          if (sjis) t.objectStore('pieces').add({ job: j.id, sjis, utf8 });
          t.objectStore('jobs').put(record(j));
        }));
      },
      clear() { return later(() => tx(['jobs', 'pieces'], 'readwrite', (t) => { t.objectStore('jobs').clear(); t.objectStore('pieces').clear(); })); },
      // [{ job, pieces: [{ sjis, utf8 }] }], oldest first.
      load() {
        return tx(['jobs', 'pieces'], 'readonly', (t) => t.objectStore('jobs').getAll()).then((list) =>
          Promise.all(list.map((rec) => tx(['pieces'], 'readonly', (t) => t.objectStore('pieces').index('job').getAll(rec.id))
            .then((pieces) => ({ job: rec, pieces })))));
      },
      get settled() { return chain; },
    };
  })();
  function countLines(text) {
    let n = 0;
    for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) n++;
    return n;
  }
  // The end of text that holds its last n line ends (and what follows them).
  function lastLines(text, n) {
    let at = text.length;
    for (let k = 0; k <= n; k++) {
      if (at === 0) return text;
      at = text.lastIndexOf('\n', at - 1);
      if (at < 0) return text;
    }
    return text.slice(at + 1);
  }
  // The widest line of text[from, to) in columns: a full-width character
  // two, half-width kana and ASCII one.
  function widestColumns(text, from, to) {
    let widest = 0, cols = 0;
    for (let i = from; i < to; i++) {
      const c = text.charCodeAt(i);
      if (c === 10) { if (cols > widest) widest = cols; cols = 0; continue; }
      if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair
      cols += c >= 0x1100 && !(c >= 0xFF61 && c <= 0xFF9F) ? 2 : 1;
    }
    return Math.max(1, widest, cols);
  }
  function note(j) {
    const hidden = j.lines - j.shownLines;
    let t = '';
    if (j.collapsed) t = `（印刷 ${j.lines} 行、${j.bytes} バイト: ダウンロードのみ / ${j.lines} lines, ${j.bytes} bytes: download only）\n`;
    else if (hidden > 0) t = `（先頭の ${hidden} 行は省略: 全体はダウンロードで / the first ${hidden} lines: download only）\n`;
    if (j.over) {
      t += `（この印刷はページに保てる ${KEEP_BYTES >> 20} MB を超えました: ダウンロードは先頭 ${j.keptBytes} バイトまで` +
        ` / this job went past the ${KEEP_BYTES >> 20} MB the page keeps: the downloads hold its first ${j.keptBytes} bytes` +
        (j.writer ? (j.done ? '; the whole job was saved to the file chosen' : '; the rest goes to the file chosen as it prints') : '') + '）\n';
    }
    if (j.lost) t += '（続きは保てませんでした: ファイルを選ぶのが遅すぎました / the rest came faster than a file was chosen and is not kept）\n';
    if (j.overEl) j.overEl.hidden = !j.over || !!j.writer || !!j.lost || !window.showSaveFilePicker;
    if (j.noteEl.textContent !== t) j.noteEl.textContent = t;
    j.noteEl.hidden = t === '';
  }
  function render(j, all) {
    if (j.collapsed) return;
    if (j.dropShown) {
      for (const b of j.blocks) b.el.remove();
      j.blocks = [];
      j.shownLines = 0;
      j.dropShown = false;
    }
    // Blocks of whole lines (but for the job's end), BLOCK_LINES at most:
    // the browser lays out and paints only those in view.
    const cut = all ? j.pending.length : j.pending.lastIndexOf('\n') + 1;
    if (cut > 0) {
      const text = j.pending.slice(0, cut);
      const blocks = document.createDocumentFragment();
      for (let from = 0; from < text.length;) {
        let to = from, lines = 0;
        while (lines < BLOCK_LINES) {
          const nl = text.indexOf('\n', to);
          if (nl === -1) { to = text.length; break; }
          to = nl + 1;
          lines++;
        }
        const el = document.createElement('div');
        el.textContent = text.slice(from, to);
        el.style.contentVisibility = 'auto';
        // A block as wide as its widest line (the style sheet's max-content),
        // also while it is skipped: content-visibility clips what overflows.
        el.style.containIntrinsicSize = `auto ${widestColumns(text, from, to)}ch auto ${Math.max(1, lines) * 1.2}em`;
        blocks.appendChild(el);
        j.blocks.push({ el, lines });
        from = to;
      }
      j.el.appendChild(blocks);
      j.shownLines += j.pendingLines;
      j.pending = j.pending.slice(cut);
      j.pendingLines = 0;
    }
    while (j.blocks.length > 1 && j.shownLines - j.blocks[0].lines >= PANE_LINES) {
      const b = j.blocks.shift();
      b.el.remove();
      j.shownLines -= b.lines;
    }
    if (j.shownLines > PANE_LINES) {
      const b = j.blocks[0], drop = j.shownLines - PANE_LINES, t = b.el.firstChild.data;
      let at = -1;
      for (let k = 0; k < drop; k++) at = t.indexOf('\n', at + 1);
      b.el.firstChild.data = t.slice(at + 1);
      b.lines -= drop;
      j.shownLines -= drop;
    }
    note(j);
  }
  function showPrinted() {
    printFlush = 0;
    if (job) render(job, false);
  }
  // Jobs before the newest, newest first, stay shown while their text is
  // within SHOWN_BYTES; older ones keep only their note.
  function collapseOld() {
    let shown = 0;
    for (let i = jobs.length - 1; i >= 0; i--) {
      const j = jobs[i];
      if (j.collapsed) continue;
      let size = 0;
      for (const b of j.blocks) size += b.el.firstChild ? b.el.firstChild.data.length : 0;
      shown += size;
      if (shown <= SHOWN_BYTES) continue;
      for (const b of j.blocks) b.el.remove();
      j.blocks = [];
      j.shownLines = 0;
      j.collapsed = true;
      note(j);
    }
  }
  function newJob(at) {
    const el = document.createElement('div');
    el.className = 'job';
    const noteEl = document.createElement('div');
    noteEl.className = 'cut';
    noteEl.hidden = true;
    el.appendChild(noteEl);
    printedEl.insertBefore(el, at ? at.el : null);
    return { sjis: [], utf8: [], folded: 0, keptSize: 0, keptBytes: 0, over: false, writer: null, done: false, time: Date.now(),
      bytes: 0, lines: 0, el, noteEl, blocks: [], shownLines: 0,
      pending: '', pendingLines: 0, dropShown: false, collapsed: false, decoder: new TextDecoder(), unfolded: 0 };
  }
  // The button that writes an over-long job to a file as it prints: what
  // the page kept of it first, then every piece as it comes.
  function offerFile(j) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'save-on';
    b.textContent = 'ファイルに保存しながら印刷 (save to a file as it prints)';
    b.addEventListener('click', async () => {
      try {
        const handle = await window.showSaveFilePicker({ suggestedName: 'veldor-printer.txt' });
        const w = await handle.createWritable();
        j.writer = { w, queue: Promise.resolve() };
        const rest = [...j.waiting, ...j.unwaited];
        j.waiting = [];
        j.unwaited = [];
        writeOn(j, new Blob([...j.utf8, ...rest]));
        if (j.done) closeFile(j);
      } catch (e) { if (e.name !== 'AbortError') console.warn('not saved: ' + e.message); }
      note(j);
    });
    j.overEl = b;
    j.el.insertBefore(b, j.noteEl.nextSibling);
  }
  // Until a file is chosen the rest is held back as Blobs (outside the
  // page's own memory), up to WAIT_BYTES; past that the rest is lost to the
  // file too, and the note says so.
  const WAIT_BYTES = 64 * 1024 * 1024;
  function holdBack(j, utf8) {
    if (j.waitingSize + utf8.length > WAIT_BYTES) {
      j.lost = true;
      j.waiting = [];
      j.unwaited = [];
      note(j);
      return;
    }
    j.unwaited.push(utf8);
    j.waitingSize += utf8.length;
    if (j.unwaited.length >= 64 || j.done) { j.waiting.push(new Blob(j.unwaited)); j.unwaited = []; }
  }
  function writeOn(j, data) { j.writer.queue = j.writer.queue.then(() => j.writer.w.write(data)); }
  function closeFile(j) { j.writer.queue = j.writer.queue.then(() => j.writer.w.close()).catch((e) => console.warn('not saved: ' + e.message)); }
  function printBytes(sjis, utf8) {
    if (!job) {
      collapseOld();
      job = newJob(null);
      jobs.push(job);
      printStore.begin(job);
    }
    job.bytes += utf8.length;
    if (!job.over && keptBytes() + sjis.length + utf8.length > KEEP_BYTES) {
      // Past what the page keeps: what it has of this job stays, the rest
      // goes only to a file the user chooses (held back, a piece's worth,
      // until then).
      fold(job);
      job.over = true;
      job.waiting = [];
      job.waitingSize = 0;
      job.unwaited = [];
      offerFile(job);
      printStore.piece(job, null, null);
    }
    if (job.over) {
      if (job.writer) writeOn(job, utf8);
      else if (!job.lost) holdBack(job, utf8);
    } else {
      job.sjis.push(sjis);
      job.utf8.push(utf8);
      job.keptSize += sjis.length + utf8.length;
      job.keptBytes += utf8.length;
      job.unfolded += sjis.length + utf8.length;
      if (job.unfolded >= FOLD_BYTES) fold(job);
    }
    const text = job.decoder.decode(utf8, { stream: true });
    const lines = countLines(text);
    job.lines += lines;
    job.pending += text;
    job.pendingLines += lines;
    if (job.pendingLines > PANE_LINES) {
      // More than the pane shows came within a frame: what is shown goes.
      job.pending = lastLines(job.pending, PANE_LINES);
      job.pendingLines = countLines(job.pending);
      job.dropShown = true;
    }
    if (!printFlush) printFlush = requestAnimationFrame(showPrinted);
  }
  // A job's chunks are folded into one Blob per encoding every FOLD_BYTES:
  // the browser keeps a Blob's bytes outside the page (on disk when large),
  // so however many big tables are printed the page holds at most a few
  // megabytes of them, and the downloads still have every job whole.
  // Each folded piece is also what goes to the browser's storage.
  function fold(j) {
    if (j.folded === j.sjis.length) return;
    const sjis = new Blob(j.sjis.slice(j.folded)), utf8 = new Blob(j.utf8.slice(j.folded));
    j.sjis = j.sjis.slice(0, j.folded).concat(sjis);
    j.utf8 = j.utf8.slice(0, j.folded).concat(utf8);
    j.folded++;
    j.unfolded = 0;
    printStore.piece(j, sjis, utf8);
  }
  function printEnd() {
    if (!job) return;
    job.done = true;
    fold(job);
    printStore.piece(job, null, null);
    if (job.writer) closeFile(job);
    job.pending += job.decoder.decode();
    render(job, true);
    job = null;
  }
  // The jobs kept before the page was loaded, ahead of any printed since.
  async function restoreJobs() {
    const kept = await printStore.load();
    const first = jobs[0] || null;
    const restored = [];
    for (const { job: rec, pieces } of kept) {
      if (!pieces.length && !rec.over) continue;  // begun, nothing folded before a reload
      const j = newJob(first);
      Object.assign(j, { id: rec.id, time: rec.time, bytes: rec.bytes, lines: rec.lines, done: rec.done, over: !!rec.over });
      j.sjis = pieces.map((p) => p.sjis);
      j.utf8 = pieces.map((p) => p.utf8);
      j.folded = pieces.length;
      for (const p of pieces) { j.keptSize += p.sjis.size + p.utf8.size; j.keptBytes += p.utf8.size; }
      // The pane's last lines, from the last pieces.
      let text = '';
      for (let i = pieces.length - 1; i >= 0 && countLines(text) < PANE_LINES; i--) text = (await pieces[i].utf8.text()) + text;
      j.pending = lastLines(text, PANE_LINES);
      j.pendingLines = countLines(j.pending);
      j.shownLines = 0;
      restored.push(j);
    }
    jobs.unshift(...restored);
    // The newest first while their text is within the pane's bound.
    let shown = 0;
    for (let i = restored.length - 1; i >= 0; i--) {
      const j = restored[i];
      shown += j.pending.length;
      if (shown > SHOWN_BYTES) { j.pending = ''; j.collapsed = true; }
      render(j, true);
      note(j);
    }
    printsRestored = true;
  }
  let printsRestored = false;
  restoreJobs().catch((e) => { printsRestored = true; console.warn('print jobs not read back: ' + (e && e.message)); });
  function download(name, parts, type) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob(parts, { type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }
  document.getElementById('download-utf8').addEventListener('click', () =>
    download('veldor-printer.txt', jobs.flatMap((j) => j.utf8), 'text/plain;charset=utf-8'));
  document.getElementById('download-sjis').addEventListener('click', () =>
    download('veldor-printer-sjis.txt', jobs.flatMap((j) => j.sjis), 'text/plain;charset=shift_jis'));
  // The table of the chart: its rows come from the module on request.
  let shownTable = null;
  document.getElementById('download-table-csv').addEventListener('click', () => {
    const t = window.veldorChart.table;
    if (t && worker && !csvParts) { csvParts = { blob: new Blob([]), parts: [], size: 0 }; worker.postMessage({ tableCsv: t }); }
  });
  // The table's CSV arrives in pieces of whole records: they are folded
  // into a Blob every few megabytes, which the browser keeps outside the
  // page (on disk when large), so the largest table (16,777,215 rows, about
  // 1 GB) downloads whole with the page's memory bounded.
  let csvParts = null;
  const CSV_FOLD = 8 << 20;
  function tableCsvPart(bytes, last) {
    const c = csvParts;
    if (!c) return;
    if (bytes.length) { c.parts.push(bytes); c.size += bytes.length; }
    if (c.size >= CSV_FOLD || last) { c.blob = new Blob([c.blob, ...c.parts]); c.parts = []; c.size = 0; }
    if (!last) return;
    csvParts = null;
    download('mirtas-table.csv', [c.blob], 'text/csv;charset=utf-8');
  }
  document.getElementById('download-chart-svg').addEventListener('click', () =>
    download('mirtas-chart.svg', [window.veldorChart.svgText()], 'image/svg+xml'));
  // The sheet's date, in its header and at the top of every page: set
  // whenever the page is printed (the button, the browser's own command).
  function printDate() {
    const d = new Date(), two = (n) => String(n).padStart(2, '0');
    const text = `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
    document.getElementById('print-date').textContent = text;
    document.getElementById('print-page').textContent = `@page { @top-center { content: "${text}"; font: 8pt sans-serif; } }`;
  }
  printDate();
  window.addEventListener('beforeprint', () => { showPrinted(); printDate(); });
  document.getElementById('print').addEventListener('click', () => { showPrinted(); printDate(); window.print(); });
  document.getElementById('print-last').addEventListener('click', () => {
    showPrinted();
    printDate();
    document.body.classList.add('print-last');
    window.print();
  });
  window.addEventListener('afterprint', () => document.body.classList.remove('print-last'));
  document.getElementById('print-clear').addEventListener('click', () => {
    for (const j of jobs) j.cleared = true;  // a job still printing is not stored again
    jobs.length = 0;
    printedEl.textContent = '';
    job = null;
    printStore.clear();
  });

  // ----- keyboard -----
  // The typing field always holds one invisible character, so that a
  // phone's keyboard has something to delete: its Backspace is often no key
  // event at all, only that character gone.
  const SENTINEL = '\u200B';
  function resetTyping() {
    typingEl.value = SENTINEL;
    typingEl.setSelectionRange(1, 1);
  }
  resetTyping();
  let composing = false;
  typingEl.addEventListener('compositionstart', () => { composing = true; });
  typingEl.addEventListener('compositionend', (e) => {
    composing = false;
    type(e.data || '');
    resetTyping();
  });
  // Other on-screen keyboards send no key events (or keys named
  // "Unidentified"), only what they do to the field: taken from there.
  // Text put in whole (a paste, dropped text, a scripted insertion) goes to
  // the program in one piece, before the text field lays it out line by
  // line (an input event per line, each slower than the last).
  typingEl.addEventListener('beforeinput', (e) => {
    if (composing || e.isComposing) return;
    if (e.inputType === 'deleteContentBackward') { e.preventDefault(); type('\x08'); return; }
    if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') { e.preventDefault(); type('\r'); return; }
    if (!e.cancelable) return;
    if (e.inputType !== 'insertText' && e.inputType !== 'insertFromPaste' && e.inputType !== 'insertFromDrop') return;
    const text = e.data !== null ? e.data : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : null);
    if (text === null) return;
    e.preventDefault();
    type(typingEl.value.replace(SENTINEL, '') + text);
    resetTyping();
  });
  typingEl.addEventListener('input', () => {
    if (composing) return;
    const v = typingEl.value;
    if (!v.includes(SENTINEL)) type('\x08');
    type(v.replace(SENTINEL, ''));
    resetTyping();
  });
  typingEl.addEventListener('focus', resetTyping);
  function selectionInPage() { const s = window.getSelection(); return s && !s.isCollapsed && String(s).length > 0; }
  // Enter and Space on a control of the page are that control's, not the
  // program's: a page used by keyboard alone.
  const isControl = (el) => el !== typingEl && el !== screenEl && el.closest && !!el.closest('button, a, input, select, summary');
  function onKey(e) {
    if (e.isComposing || composing) return;
    // The batch panel's fields take their own keys.
    if (e.target.closest && e.target.closest('#batchpane')) return;
    if (e.key === 'Escape' && !helpEl.hidden) { e.preventDefault(); showHelp(false); return; }
    if (e.key === 'Escape' && !digitsEl.hidden) { e.preventDefault(); digitsEl.hidden = true; typingEl.focus(); return; }
    if ((e.key === 'Enter' || e.key === ' ') && isControl(e.target)) return;
    const m = /^F(\d+)$/.exec(e.key);
    if (m && +m[1] >= 1 && +m[1] <= 10) { e.preventDefault(); type(FKEY[+m[1] - 1]); return; }
    if (e.ctrlKey && !e.altKey && !e.metaKey) {
      const k = e.key.toLowerCase();
      // Ctrl-C copies a selection of the screen; without one it interrupts.
      if (k === 'c' && !selectionInPage()) { e.preventDefault(); stop(); return; }
      if (k === 't') { e.preventDefault(); type('\x14'); return; }
      if (k === 'e') { e.preventDefault(); type('\x05'); return; }  // every digit of the screen
      return;
    }
    // At a number prompt: the values typed there before (the page's own
    // controls keep their arrows).
    if ((e.key === 'ArrowUp' || e.key === 'ArrowDown') && (e.target === typingEl || e.target === screenEl)) {
      e.preventDefault();
      type(e.key === 'ArrowUp' ? '\x1b[A' : '\x1b[B');
      return;
    }
    if (e.key === 'Escape') { e.preventDefault(); type('\x1b'); return; }
    if (e.key === 'Enter') { e.preventDefault(); type('\r'); return; }
    if (e.key === 'Backspace') { e.preventDefault(); type('\x08'); return; }
    if (e.target !== typingEl && e.key.length === 1 && !e.altKey && !e.metaKey) {
      // Typed with the focus elsewhere in the page: the character still goes in.
      e.preventDefault();
      type(e.key);
      typingEl.focus();
    }
  }
  document.addEventListener('keydown', onKey);
  screenEl.addEventListener('mouseup', () => { if (!selectionInPage()) typingEl.focus(); });
  document.getElementById('ctrl-t').addEventListener('click', () => { type('\x14'); typingEl.focus(); });
  stopEl.addEventListener('click', () => { stop(); typingEl.focus(); });

  // ----- help -----
  const helpEl = document.getElementById('help');
  const helpButton = document.getElementById('help-button');
  function showHelp(on) {
    helpEl.hidden = !on;
    helpButton.setAttribute('aria-expanded', String(on));
    if (on) helpEl.focus();
    else helpButton.focus();
  }
  helpButton.addEventListener('click', () => showHelp(helpEl.hidden));
  document.getElementById('help-close').addEventListener('click', () => showHelp(false));

  // ----- offline: the site kept by a service worker (sw.js) -----
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy: ' + e.message));
  }

  // ----- running the programs -----
  let ready = false;
  function start(name) {
    if (!ready || running) return;
    running = true;
    sent = 0;
    stopEl.disabled = false;
    restartEl.hidden = true;
    statusEl.textContent = '';
    typingEl.focus();
    worker.postMessage({ start: name });
    if (!started) {
      started = true;
      const keys = early;
      early = '';
      type(keys);
    }
  }
  function ended(status, error) {
    drawPending();  // the last screen stays
    running = false;
    stopEl.disabled = true;
    restartEl.hidden = false;
    page.status = status;
    if (error !== undefined) statusEl.textContent = '内部エラー: ' + error;
    else if (status > 0) statusEl.textContent = '終了 (' + status + ')';
    restartEl.focus();
  }
  restartEl.addEventListener('click', () => start('VELDOR'));

  // VELDOR's first screen as the build saw it (the page's script opens with
  // it), drawn at once: the program draws the same when its module is ready,
  // and what is typed meanwhile waits for it.
  if (worker && typeof self.veldorFirstScreen === 'object') {
    const f = self.veldorFirstScreen;
    draw(Uint32Array.from(f.cells), f.rows, f.cursorRow, f.cursorCol, true, 0);
  }

  if (worker) {
    worker.onmessage = (e) => {
      const m = e.data;
      if (m.draw) frameArrived(m);
      else if (m.labels) labelsArrived(m.labels);
      else if (m.fields !== undefined) fieldsArrived(m.fields);
      else if (m.table) {
        shownTable = m.table;
        worker.postMessage({ chartRows: m.table });
        window.veldorHistory.table(m.table);
      }
      else if (m.chartRows) {
        // The chart after the screen's next paint: the screen the program
        // waits on comes first, and drawing the chart takes a while.
        const table = shownTable, rows = m.chartRows;
        requestAnimationFrame(() => setTimeout(() => window.veldorChart.show(table, rows), 0));
      }
      else if (m.tableCsv) tableCsvPart(m.tableCsv, m.last);
      else if (m.print) printBytes(m.print, m.utf8);
      else if (m.printEnd) printEnd();
      else if (m.ended !== undefined) ended(m.ended, m.error);
      else if (m.ready) { ready = true; start('VELDOR'); }
    };
    worker.onerror = (e) => {
      const error = e.message || String(e);
      if (running) ended(-1, error);
      else statusEl.textContent = '内部エラー: ' + error;
    };
  }

  // For the tests and the curious: the state of the page.
  const page = {
    get running() { return running; },
    get firstDrawMs() { return firstDrawMs; },
    get frames() { return frames; },
    // The screen shown is the one the program waits on, every key sent read.
    get waiting() { return running && inputWait && drawnTaken === sent; },
    get jobs() { return jobs.length; },
    // Print jobs: every one read back after a load, every write stored.
    get printsRestored() { return printsRestored; },
    printsStored: () => printStore.settled,
    // What the page keeps of its print jobs, in bytes (tests set a small one).
    get keepBytes() { return KEEP_BYTES; },
    set keepBytes(n) { KEEP_BYTES = n; },
    status: null,
    start,
    // The values typed at prompts forgotten, here and in storage (the
    // history panel's Clear).
    forgetPrompts() { if (worker) worker.postMessage({ forgetPrompts: true }); },
    // The bytes the batch panel would download for the command line's
    // arguments (`--input -` reads `input`).
    batch: (args, input) => window.veldorBatch.batch(args, input),
  };
  window.veldorPage = page;
})();
