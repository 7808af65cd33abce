// A run of the command line for the page (web_batch.cpp), on a module of
// its own (veldor-batch.js: the command line alone, with WebAssembly's
// exceptions, since it never waits for the page): the program's worker
// stays free for the screen, and a run is stopped by ending this worker.
// One run per worker:
//
//   page -> worker   { args: [string], input: string }
//   worker -> page   { ready }  { out: Uint8Array }  { fault: line }  { progress: [done, total] }
//                    { status }
'use strict';

// In a function of its own: the module's script, loaded into this worker's
// global scope, has globals of its own (run, out, ...).
(function () {
  // Pieces of output are gathered to about this size before they go, so
  // that a sweep of a million cases is tens of messages, not thousands.
  const OUT_BATCH_BYTES = 1 << 20;
  let parts = [], size = 0;
  function sendOut() {
    if (!size) return;
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) { bytes.set(p, at); at += p.length; }
    postMessage({ out: bytes }, [bytes.buffer]);
    parts = [];
    size = 0;
  }

  const encoder = new TextEncoder();
  function runBatch(args, input) {
    const M = self.Module;
    const words = encoder.encode(args.map((a) => a + '\0').join(''));
    const text = encoder.encode(input || '');
    const wordsAt = M._malloc(words.length + 1), textAt = M._malloc(text.length + 1);
    M.HEAPU8.set(words, wordsAt);
    M.HEAPU8.set(text, textAt);
    let status;
    try {
      status = M._web_batch(wordsAt, args.length, textAt, text.length);
    } catch (e) {
      postMessage({ fault: 'internal error: ' + e });
      status = -1;
    }
    M._free(wordsAt);
    M._free(textAt);
    sendOut();
    postMessage({ status });
  }

  let asked = null, ready = false;
  onmessage = (e) => {
    asked = e.data;
    if (ready) runBatch(asked.args, asked.input);
  };

  self.Module = {
    noInitialRun: true,
    batch: {
      out(bytes) {
        parts.push(bytes);
        size += bytes.length;
        if (size >= OUT_BATCH_BYTES) sendOut();
      },
      fault(line) { postMessage({ fault: line }); },
      progress(done, total) { sendOut(); postMessage({ progress: [done, total] }); },
    },
    onRuntimeInitialized() {
      ready = true;
      postMessage({ ready: true });
      if (asked) runBatch(asked.args, asked.input);
    },
    print: (t) => console.log(t),
    printErr: (t) => console.error(t),
  };
})();
importScripts('veldor-batch.js');
