// Measures, does not test: the command line's 1,000,000-case sweep through
// the page's batch code (veldorPage.batch, computed in its worker) against
// the native program as a whole process, interleaved round by round; the
// median of each and the ratio. The page's time runs from the call to the
// last byte back in the page, the worker's start included.
//
//   node tests/web/batch_bench.js --site build-web/site [--native build/bin] [--rounds 7]
//
// Puppeteer-core comes from tests/web (npm ci there), the browser from
// CHROMIUM or /usr/bin/chromium.
'use strict';

const path = require('path');
const { execFileSync } = require('child_process');
const { serve, launch, browserOrSkip, scriptArgs } = require('./page_support');

const opts = { rounds: '7', native: 'build/bin', ...scriptArgs() };
if (!opts.site) {
  console.error('usage: batch_bench.js --site SITE [--native DIR] [--rounds N]');
  process.exit(2);
}
const site = path.resolve(opts.site);
const ARGS = ['calc', 'hw-flow', 'D=0.000001:1:0.000001', 'I=0.005', 'C=130', '--format', 'csv'];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  const { puppeteer, chromium } = browserOrSkip();
  const server = await serve(site);
  const browser = await launch(puppeteer, chromium);
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.veldorPage && window.veldorPage.running);
  const veldor = path.resolve(opts.native, 'veldor');
  const expected = execFileSync(veldor, ARGS, { maxBuffer: 1 << 30 });
  const times = { native: [], page: [] };
  for (let r = 0; r < +opts.rounds; r++) {
    let t = process.hrtime.bigint();
    execFileSync(veldor, ARGS, { maxBuffer: 1 << 30 });
    times.native.push(Number(process.hrtime.bigint() - t) / 1e6);
    const got = await page.evaluate(async (a) => {
      const t0 = performance.now();
      const bytes = await window.veldorPage.batch(a);
      return { ms: performance.now() - t0, size: bytes.length };
    }, ARGS);
    if (got.size !== expected.length) throw new Error(`the page gave ${got.size} bytes, native ${expected.length}`);
    times.page.push(got.ms);
  }
  const n = median(times.native), p = median(times.page);
  console.log(`${opts.rounds} rounds, medians: native ${n.toFixed(1)} ms, page ${p.toFixed(1)} ms, page / native ${(p / n).toFixed(2)}`);
  await browser.close();
  server.close();
})().catch((e) => { console.error(e); process.exit(1); });
