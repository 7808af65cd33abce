// The programs' side of the page: the WebAssembly module runs here, in a
// worker of its own, so that a long table computes while the page lays out
// and paints the frames it is sent. web_backend.cpp and host.cpp call into
// Module.page below; the page (page.js) and this worker talk by messages:
//
//   page -> worker   { start: name }  { keys: Uint8Array }  { stop: true }
//                    { chartRows: table }  { tableCsv: table }  { forgetPrompts: true }
//   worker -> page   { ready }  { draw: Uint32Array, rows, cursorRow, cursorCol, waiting, taken }
//                    { labels: Uint32Array (web_labels.h) }  { fields: JSON (web_fields.h) }  { table }
//                    { chartRows: Float32Array }  { tableCsv: Uint8Array, last } (pieces; web_table.h)
//                    { print: Uint8Array (Shift-JIS), utf8: Uint8Array }  { printEnd }
//                    { ended: status, error? }
'use strict';

// ----- keys: bytes of the headless protocol, waiting for the program -----
const queue = [];
let taken = 0;           // bytes the program has read since its start
let waiter = null;       // resolves the program's wait for a byte
let waitTimer = 0;
let sleeper = null;      // ends a pause early when the user asks to stop
let stopAsked = false;
let running = false;

function wake(value) {
  if (!waiter) return;
  const w = waiter;
  waiter = null;
  clearTimeout(waitTimer);
  if (value >= 0) taken++;
  w(value);
}
function takeStop() {
  const s = stopAsked;
  stopAsked = false;
  return s;
}

// A zero-delay turn for the worker's messages (setTimeout would be clamped
// to 4 ms).
const channel = new MessageChannel();
const turns = [];
channel.port1.onmessage = () => { const t = turns.shift(); if (t) t(); };
function turn() { return new Promise((resolve) => { turns.push(resolve); channel.port2.postMessage(0); }); }

// ----- printing: the pieces of a job go to the page in batches -----
// At each turn the program gives the page, and at most this many bytes
// apart, so that no message holds more than the page takes in a frame.
const PRINT_BATCH_BYTES = 256 * 1024;
let printSjis = [], printUtf8 = [], printSize = 0;
function joined(parts) {
  if (parts.length === 1) return parts[0];
  let size = 0;
  for (const p of parts) size += p.length;
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const p of parts) { bytes.set(p, at); at += p.length; }
  return bytes;
}
function sendPrinted() {
  if (!printSjis.length) return;
  const sjis = joined(printSjis), utf8 = joined(printUtf8);
  postMessage({ print: sjis, utf8 }, [sjis.buffer, utf8.buffer]);
  printSjis = [];
  printUtf8 = [];
  printSize = 0;
}

// ----- frames: at most about one a display frame while keys are queued -----
// A paste hands the program thousands of keys at once: the screens of the
// prompts it answers from the queue are stale as soon as drawn, so only one
// a frame goes to the page, and the last one before the program waits.
const FRAME_MS = 16;
let lastFrameMs = -Infinity;
let heldFrame = null;
function postFrame(f) {
  heldFrame = null;
  lastFrameMs = performance.now();
  postMessage(f, [f.draw.buffer]);
}
function postHeldFrame() {
  if (heldFrame) postFrame(heldFrame);
}

// ----- the values typed at prompts, kept in the browser's storage -----
// The module keeps the rules of what is kept and how two tabs' values merge
// (web_history.cpp); here is only where its text lives: one record of
// IndexedDB holding the native history file's text, opaque to this script.
// Storage that is missing, refused, blocked, full or slow leaves the values
// this page's only: the module starts with what was read within
// PROMPTS_READ_MS, or with nothing, and a write that fails is tried again
// with the next value.
const PROMPTS_DB = 'veldor-prompts', PROMPTS_STORE = 'texts', PROMPTS_KEY = 'history';
const PROMPTS_READ_MS = 3000;
let promptsView = '';     // what storage held at the last look
let promptsDb = null;
let moduleReady = false;
const asText = (v) => (typeof v === 'string' ? v : '');
function promptsOpen() {
  if (!promptsDb) {
    // indexedDB missing or refusing (a SecurityError) throws in here: a
    // rejected promise, as a failed open.
    promptsDb = new Promise((resolve, reject) => {
      const r = indexedDB.open(PROMPTS_DB, 1);
      r.onupgradeneeded = () => r.result.createObjectStore(PROMPTS_STORE);
      r.onsuccess = () => {
        const d = r.result;
        // A newer version elsewhere: this connection gives way, the next
        // write opens again.
        d.onversionchange = () => { d.close(); promptsDb = null; };
        resolve(d);
      };
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error('storage blocked'));
    });
  }
  return promptsDb;
}
// act(store) makes the requests and returns { value }, set by them; the
// promise gives that value once the transaction has committed.
function promptsTx(mode, act) {
  return promptsOpen().then((d) => new Promise((resolve, reject) => {
    const t = d.transaction(PROMPTS_STORE, mode);
    const out = act(t.objectStore(PROMPTS_STORE));
    t.oncomplete = () => resolve(out.value);
    t.onerror = t.onabort = () => reject(t.error || new Error('not stored'));
  }));
}
function promptsRead() {
  return promptsTx('readonly', (s) => {
    const out = { value: '' };
    const r = s.get(PROMPTS_KEY);
    r.onsuccess = () => { out.value = asText(r.result); };
    return out;
  });
}
// Said once: storage that refuses one write refuses the next ones too.
let promptsWarned = false;
function promptsWarn(e) {
  if (promptsWarned) return;
  promptsWarned = true;
  console.warn('prompt values kept for this page only: ' + (e && e.message));
}
// Another tab stored its values: the next prompt sees them (read afresh
// rather than taken from the message, which may come after a later write).
const promptsChannel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('veldor-prompts') : null;
if (promptsChannel) promptsChannel.onmessage = () => promptsRead().then((t) => { promptsView = t; }, () => {});

// One write at a time; values typed meanwhile go with the next.
let promptsWriting = false, promptsAgain = false;
let promptsMerging = '', promptsMergedText = '', promptsMergedGeneration = 0;
function promptsWrite() {
  if (promptsWriting) { promptsAgain = true; return; }
  promptsWriting = true;
  promptsAgain = false;
  let generation = 0;
  promptsTx('readwrite', (s) => {
    const out = { value: '' };
    const r = s.get(PROMPTS_KEY);
    // Read, merged by the module and put back in one transaction, so that
    // another tab's write comes wholly before or after this one.
    r.onsuccess = () => {
      // A throw out of here would reach the page as the worker's error:
      // the write is given up instead.
      try {
        promptsMerging = asText(r.result);
        Module._web_prompts_merge();
        generation = promptsMergedGeneration;
        out.value = promptsMergedText;
        s.put(promptsMergedText, PROMPTS_KEY);
      } catch (e) {
        promptsWarn(e);
        s.transaction.abort();
      }
    };
    return out;
  }).then((stored) => {
    promptsView = stored;
    Module._web_prompts_written(generation);
    if (promptsChannel) promptsChannel.postMessage('stored');
  }, promptsWarn).finally(() => {
    promptsWriting = false;
    if (promptsAgain) promptsWrite();
  });
}
// The page's history cleared: the values typed at prompts with it.
function promptsForget() {
  promptsView = '';
  if (moduleReady) Module._web_prompts_forget();
  promptsTx('readwrite', (s) => { s.delete(PROMPTS_KEY); return { value: '' }; }).then(() => {
    promptsView = '';
    if (promptsChannel) promptsChannel.postMessage('stored');
  }, promptsWarn);
}
// Read while the module loads; never waited for longer than the bound.
const promptsAtStart = Promise.race([
  promptsRead().then((t) => { promptsView = t; }, promptsWarn),
  new Promise((resolve) => setTimeout(resolve, PROMPTS_READ_MS)),
]);

const page = {
  draw(cells, rows, cursorRow, cursorCol, waiting) {
    sendPrinted();
    const f = { draw: cells.slice(), rows, cursorRow, cursorCol, waiting, taken };
    if (waiting && queue.length && performance.now() - lastFrameMs < FRAME_MS) heldFrame = f;
    else postFrame(f);
  },
  table(table) {
    sendPrinted();
    postMessage({ table });
  },
  chartRows(rows) { postMessage({ chartRows: rows }, [rows.buffer]); },
  tableCsv(bytes, last) { postMessage({ tableCsv: bytes, last }, [bytes.buffer]); },
  labels(words) {
    postMessage({ labels: words }, [words.buffer]);
  },
  fields(json) { postMessage({ fields: json }); },
  nextByte(timeoutMs) {
    sendPrinted();
    if (!queue.length) postHeldFrame();
    if (takeStop()) return Promise.resolve(-2);
    if (queue.length) { taken++; return Promise.resolve(queue.shift()); }
    return new Promise((resolve) => {
      waiter = resolve;
      if (timeoutMs >= 0) waitTimer = setTimeout(() => wake(-1), timeoutMs);
    });
  },
  async yieldToPage() {
    sendPrinted();
    postHeldFrame();
    await turn();
    return takeStop() ? 1 : 0;
  },
  sleep(ms) {
    sendPrinted();
    postHeldFrame();
    if (stopAsked) return Promise.resolve(takeStop() ? 1 : 0);
    return new Promise((resolve) => {
      const done = () => { clearTimeout(t); sleeper = null; resolve(takeStop() ? 1 : 0); };
      const t = setTimeout(done, ms);
      sleeper = done;
    });
  },
  printBytes(sjis, utf8) {
    printSjis.push(sjis);
    printUtf8.push(utf8);
    printSize += utf8.length;
    if (printSize >= PRINT_BATCH_BYTES) sendPrinted();
  },
  printEnd() {
    sendPrinted();
    postMessage({ printEnd: true });
  },
  promptsStored: () => promptsView,
  promptsToMerge: () => promptsMerging,
  promptsMerged(text, generation) {
    promptsMergedText = text;
    promptsMergedGeneration = generation;
  },
  promptsChanged: () => promptsWrite(),
};

function start(name) {
  running = true;
  stopAsked = false;
  queue.length = 0;
  taken = 0;
  heldFrame = null;
  Promise.resolve(Module.ccall('web_run', 'number', ['string'], [name], { async: true })).then(
    (status) => ended(status),
    (err) => ended(-1, String(err)));
}
function ended(status, error) {
  running = false;
  sendPrinted();
  postHeldFrame();
  postMessage(error === undefined ? { ended: status } : { ended: status, error });
}

onmessage = (e) => {
  const m = e.data;
  if (m.keys) {
    if (!running) return;
    for (const b of m.keys) queue.push(b);
    if (waiter && queue.length) wake(queue.shift());
  } else if (m.stop) {
    if (!running) return;
    stopAsked = true;
    wake(-2);
    if (sleeper) sleeper();
  } else if (m.start) {
    start(m.start);
  } else if (m.forgetPrompts) {
    promptsForget();
  } else if (m.chartRows || m.tableCsv) {
    // Plain calls into the module while the program waits (not ccall, which
    // would take them for a part of the waiting program's run).
    const t = m.chartRows || m.tableCsv;
    (m.chartRows ? Module._web_chart_rows : Module._web_table_csv)(t.method === 'kutter' ? 1 : 0, t.D, t.n, t.I0, t.p, t.k);
  }
};

self.Module = {
  page,
  noInitialRun: true,  // main is for Node; the page starts the program itself
  onRuntimeInitialized() {
    moduleReady = true;
    promptsAtStart.then(() => postMessage({ ready: true }));
  },
  print: (t) => console.log(t),
  printErr: (t) => console.error(t),
};
importScripts('veldor.js');
