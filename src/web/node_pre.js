// Under Node (the headless edition): the module file read from beside this
// script, standard input taken a byte at a time and standard output passed
// on byte for byte, and the process environment (VELDOR_PRINTER) visible to
// the program. In a page none of this runs.
if (typeof process === 'object' && process.versions && process.versions.node) {
  const fs = require('fs');
  const path = require('path');
  Module.wasmBinary = fs.readFileSync(path.join(__dirname, 'veldor.wasm'));

  const inByte = Buffer.alloc(1);
  let inEnded = false;
  Module.stdin = function () {
    if (inEnded) return null;
    // What the program wrote goes out before it waits for a key, so that a
    // script reading the dumps as it types sees each one at its wait.
    if (outSize > 0) Module.flushStdout();
    for (;;) {
      try {
        if (fs.readSync(0, inByte, 0, 1, null) === 1) return inByte[0];
        inEnded = true;
        return null;
      } catch (e) {
        if (e.code === 'EAGAIN') {
          // A non-blocking pipe with nothing in it yet: wait a moment.
          Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
          continue;
        }
        if (e.code === 'EOF') { inEnded = true; return null; }
        throw e;
      }
    }
  };

  let out = Buffer.alloc(1 << 16);
  let outSize = 0;
  Module.flushStdout = function () {
    let at = 0;
    while (at < outSize) {
      try {
        at += fs.writeSync(1, out, at, outSize - at);
      } catch (e) {
        if (e.code === 'EAGAIN') continue;
        break;  // nobody reads the dumps any more; the program goes on
      }
    }
    outSize = 0;
  };
  Module.stdout = function (b) {
    if (outSize === out.length) Module.flushStdout();
    out[outSize++] = b;
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    for (const k of Object.keys(process.env)) ENV[k] = process.env[k];
  });
}
