// Measures, does not test: the 1,000,000-row table of mirtas in the page of
// one or more built site folders (to compare two builds side by side),
// interleaved round by round with the native headless program and, with
// --node, the same table headless under Node; and the first screen of each
// site against a static copy of that same screen.
//
//   node tests/web/table_bench.js --native build/bin [--node build-web] [--rounds 3] [--rows 1000000] SITE...
//
// For each site: the table's time from the Enter that starts it to its
// closing line on the page, the page's draws a second and the browser's
// animation frames a second meanwhile; for the headless programs (native,
// and Node's with --node) the same time through pipes, and the whole
// process's; the largest contentful paint (the
// screen's text) from navigation, for the page and for a copy of its HTML
// and CSS with the first screen's cells and no script, loaded in turn.
// Puppeteer-core comes from tests/web (npm ci there), the browser from
// CHROMIUM or /usr/bin/chromium.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve, launch, isolatedPage } = require('./page_support');
const { pageTable, headlessTable } = require('./table_timing');

const opts = { rounds: '3', rows: '1000000', native: 'build/bin' };
const sites = [];
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a.startsWith('--')) opts[a.slice(2)] = process.argv[++i];
  else sites.push(path.resolve(a));
}
if (!sites.length) {
  console.error('usage: table_bench.js --native DIR [--node DIR] [--rounds N] [--rows N] SITE...');
  process.exit(2);
}
const rows = String(+opts.rows);
const mirtas = path.resolve(opts.native, 'mirtas');
const nodeMirtas = opts.node ? path.resolve(opts.node, 'mirtas') : null;
// The largest contentful paint of a page from its navigation (the screen's
// text, in both the page and its static copy).
async function paintedMs(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  return page.evaluate(() => new Promise((resolve) => {
    let last = 0;
    new PerformanceObserver((l) => { for (const e of l.getEntries()) last = e.renderTime || e.startTime; })
      .observe({ type: 'largest-contentful-paint', buffered: true });
    // Settled: no larger paint after the screen's for a few frames.
    setTimeout(() => resolve(Math.round(last)), 300);
  }));
}

// The page's HTML as the first screen left it, scripts taken out, beside
// the site's style sheet.
async function staticCopy(page, site) {
  await page.waitForFunction(() => window.veldorPage && window.veldorPage.running && window.veldorPage.waiting);
  const html = await page.evaluate(() => {
    const doc = document.documentElement.cloneNode(true);
    for (const s of doc.querySelectorAll('script')) s.remove();
    return '<!DOCTYPE html>\n' + doc.outerHTML;
  });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-static-'));
  fs.writeFileSync(path.join(dir, 'index.html'), html);
  for (const f of fs.readdirSync(site)) if (f.endsWith('.css')) fs.copyFileSync(path.join(site, f), path.join(dir, f));
  return dir;
}

async function main() {
  const servers = await Promise.all(sites.map(serve));
  const browser = await launch(puppeteer, process.env.CHROMIUM || '/usr/bin/chromium');
  const page = await isolatedPage(browser);
  await page.setViewport({ width: 1280, height: 900 });
  const result = { native_ms: [], native_whole_ms: [], node_ms: [], node_whole_ms: [], sites: sites.map((s) => ({ site: s, runs: [], first_screen: [] })) };
  const statics = [];
  try {
    // The first screens: the page and its static copy in turn.
    for (let i = 0; i < sites.length; i++) {
      const url = `http://127.0.0.1:${servers[i].address().port}/`;
      await page.goto(url, { waitUntil: 'load' });
      const dir = await staticCopy(page, sites[i]);
      const server = await serve(dir);
      statics.push({ dir, server });
      for (let round = 0; round < 2 * +opts.rounds; round++) {
        const pageMs = await paintedMs(page, url);
        const staticMs = await paintedMs(page, `http://127.0.0.1:${server.address().port}/`);
        result.sites[i].first_screen.push({ page_ms: pageMs, static_ms: staticMs });
      }
    }
    for (let round = 0; round < +opts.rounds; round++) {
      const native = await headlessTable(mirtas, rows);
      result.native_ms.push(native.ms);
      result.native_whole_ms.push(native.whole_ms);
      if (nodeMirtas) {
        const node = await headlessTable(nodeMirtas, rows);
        result.node_ms.push(node.ms);
        result.node_whole_ms.push(node.whole_ms);
      }
      for (let i = 0; i < sites.length; i++)
        result.sites[i].runs.push(await pageTable(page, `http://127.0.0.1:${servers[i].address().port}/`, rows));
      console.error(`round ${round + 1}: native ${result.native_ms[round]} ms (whole ${result.native_whole_ms[round]}), ` +
        (nodeMirtas ? `node ${result.node_ms[round]} ms (whole ${result.node_whole_ms[round]}), ` : '') + 'page ' + result.sites.map((s) => s.runs[round].ms + ' ms').join(', '));
    }
  } finally {
    await browser.close();
    servers.forEach((s) => s.close());
    for (const s of statics) { s.server.close(); fs.rmSync(s.dir, { recursive: true, force: true }); }
  }
  const median = (a) => { const b = [...a].sort((x, y) => x - y); return b[(b.length - 1) >> 1]; };
  // Each round's own ratio as well: the machine's speed can change between
  // rounds, and a round's sides ran one right after the other.
  const roundRatios = (ms) => median(ms.map((m, i) => m / result.native_ms[i]));
  for (const s of result.sites) {
    s.ratio_of_medians = +(median(s.runs.map((r) => r.ms)) / median(result.native_ms)).toFixed(2);
    s.median_round_ratio = +roundRatios(s.runs.map((r) => r.ms)).toFixed(2);
    s.first_screen_ratio_of_medians = +(median(s.first_screen.map((r) => r.page_ms)) / median(s.first_screen.map((r) => r.static_ms))).toFixed(2);
  }
  if (nodeMirtas) {
    result.node_ratio_of_medians = +(median(result.node_ms) / median(result.native_ms)).toFixed(2);
    result.node_median_round_ratio = +roundRatios(result.node_ms).toFixed(2);
    result.node_whole_ratio_of_medians = +(median(result.node_whole_ms) / median(result.native_whole_ms)).toFixed(2);
  }
  console.log(JSON.stringify(result, null, 2));
}

main().catch((e) => { console.error(e); process.exit(1); });
