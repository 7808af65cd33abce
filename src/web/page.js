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
  let sent = 0;            // bytes sent to the program since its start
  function type(text) {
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
      runs.push({ cls: (kind === 1 ? 'w ' : (cp < 0x80 ? '' : 'h ')) + colourClass(colour) + (cursor ? ' cur' : ''), text: ch });
    }
    flush();
    return runs;
  }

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
    }
    shown[r] = { cells: cells.slice(from, from + COLUMNS), cursor: cursorCol, runs };
  }

  function labelsOf(cells, rows) {
    const from = (rows - 1) * COLUMNS;
    const labels = [];
    for (let k = 1; k <= 10; k++) {
      let text = '';
      const start = (k - 1) * 8 + String(k).length;
      const end = (k - 1) * 8 + 7;  // 6 bytes after the number, 5 after key 10's
      for (let col = start; col < end; col++) {
        const v = cells[from + col];
        if (((v >>> 21) & 3) === 2) continue;
        text += String.fromCodePoint(v & 0x1FFFFF);
      }
      labels.push(text.trimEnd());
    }
    return labels;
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
    const labels = labelsOf(cells, rows);
    labels.forEach((l, i) => {
      const t = 'F' + (i + 1) + (l ? ' ' + l : '');
      if (keyButtons[i].textContent !== t) keyButtons[i].textContent = t;
    });
    frames++;
    inputWait = waiting;
    drawnTaken = taken;
    if (firstDrawMs === null) {
      firstDrawMs = performance.now();
      fit();
    }
  }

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

  // Scaled to fit the window: the font size that makes 80 columns and the
  // key row fit.
  function fit() {
    screenEl.style.fontSize = '16px';
    const w = screenEl.offsetWidth, h = screenEl.offsetHeight;
    if (!w || !h) return;
    const spare = keysEl.offsetHeight + document.getElementById('controls').offsetHeight + 24;
    const scale = Math.min((window.innerWidth - 16) / w, Math.max(120, window.innerHeight - spare) / h);
    screenEl.style.fontSize = Math.max(6, Math.floor(16 * scale * 10) / 10) + 'px';
  }
  window.addEventListener('resize', fit);

  // ----- the print pane -----
  const jobs = [];          // { sjis: [Uint8Array], text: string[] }
  let job = null, jobEl = null, pendingText = '', printFlush = 0;
  function showPrinted() {
    printFlush = 0;
    if (pendingText && jobEl) { jobEl.appendChild(document.createTextNode(pendingText)); pendingText = ''; }
  }
  function printBytes(sjis, text) {
    if (!job) {
      job = { sjis: [], text: [] };
      jobs.push(job);
      jobEl = document.createElement('div');
      jobEl.className = 'job';
      printedEl.appendChild(jobEl);
    }
    job.sjis.push(sjis);
    job.text.push(text);
    pendingText += text;
    if (!printFlush) printFlush = requestAnimationFrame(showPrinted);
  }
  function printEnd() {
    showPrinted();
    job = null;
  }
  function download(name, parts, type) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob(parts, { type }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }
  document.getElementById('download-utf8').addEventListener('click', () =>
    download('veldor-printer.txt', jobs.flatMap((j) => j.text), 'text/plain;charset=utf-8'));
  document.getElementById('download-sjis').addEventListener('click', () =>
    download('veldor-printer-sjis.txt', jobs.flatMap((j) => j.sjis), 'text/plain;charset=shift_jis'));
  document.getElementById('print').addEventListener('click', () => { showPrinted(); window.print(); });
  document.getElementById('print-clear').addEventListener('click', () => {
    jobs.length = 0;
    printedEl.textContent = '';
    job = null;
    jobEl = null;
    pendingText = '';
  });

  // ----- keyboard -----
  let composing = false;
  typingEl.addEventListener('compositionstart', () => { composing = true; });
  typingEl.addEventListener('compositionend', (e) => {
    composing = false;
    type(e.data || '');
    typingEl.value = '';
  });
  typingEl.addEventListener('input', () => {
    if (composing) return;
    type(typingEl.value);
    typingEl.value = '';
  });
  // Text put in whole (a paste, dropped text, a scripted insertion) goes to
  // the program in one piece, before the text field lays it out line by
  // line (an input event per line, each slower than the last).
  typingEl.addEventListener('beforeinput', (e) => {
    if (composing || e.isComposing || !e.cancelable) return;
    if (e.inputType !== 'insertText' && e.inputType !== 'insertFromPaste' && e.inputType !== 'insertFromDrop') return;
    const text = e.data !== null ? e.data : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : null);
    if (text === null) return;
    e.preventDefault();
    type(typingEl.value + text);
    typingEl.value = '';
  });
  function selectionInPage() { const s = window.getSelection(); return s && !s.isCollapsed && String(s).length > 0; }
  function onKey(e) {
    if (e.isComposing || composing) return;
    const m = /^F(\d+)$/.exec(e.key);
    if (m && +m[1] >= 1 && +m[1] <= 10) { e.preventDefault(); type(FKEY[+m[1] - 1]); return; }
    if (e.ctrlKey && !e.altKey && !e.metaKey) {
      const k = e.key.toLowerCase();
      // Ctrl-C copies a selection of the screen; without one it interrupts.
      if (k === 'c' && !selectionInPage()) { e.preventDefault(); stop(); return; }
      if (k === 't') { e.preventDefault(); type('\x14'); return; }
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

  if (worker) {
    worker.onmessage = (e) => {
      const m = e.data;
      if (m.draw) frameArrived(m);
      else if (m.print) printBytes(m.print, m.text);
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
    status: null,
    start,
  };
  window.veldorPage = page;
})();
