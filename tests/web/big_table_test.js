// The page's largest table in headless Chromium: after a screen table of
// 16,777,215 rows, "Download rows (CSV)" saves the whole table (its line
// count and last line those of `mirtas table`), then the table is printed
// three times, while the page's processes (the page and its worker) stay
// under a memory bound.
//
//   node big_table_test.js --site DIR --native-bin DIR [--rows N] [--out DIR]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync, spawn } = require('child_process');
const support = require('./page_support');
const { serve, launch } = support;

const { puppeteer, chromium } = support.browserOrSkip();
const args = support.scriptArgs();
const site = path.resolve(args.site);
const nativeBin = path.resolve(args['native-bin']);
const ROWS = Number(args.rows || 16777215);
// The page's processes with the table on the screen are a few hundred MB;
// the CSV held whole was more than 2 GB.
const BOUND = 1024 << 20;
if (!fs.existsSync(path.join(nativeBin, 'mirtas'))) {
  console.log(`skipped: no native mirtas in ${nativeBin}`);
  process.exit(77);
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n' + detail));
  if (!ok) failures++;
}

// The resident memory of the browser's renderer processes (the page and
// its worker run there), summed.
function rendererRss(rootPid) {
  const children = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch (e) { /* gone */ }
  }
  let total = 0;
  const walk = (pid) => {
    for (const c of children.get(pid) || []) {
      try {
        if (fs.readFileSync(`/proc/${c}/cmdline`, 'utf8').includes('--type=renderer')) {
          const m = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${c}/status`, 'utf8'));
          if (m) total += Number(m[1]) * 1024;
        }
      } catch (e) { /* gone */ }
      walk(c);
    }
  };
  walk(rootPid);
  return total;
}

// The native table's line count and last line, streamed.
function nativeTable() {
  return new Promise((resolve) => {
    const p = spawn(path.join(nativeBin, 'mirtas'), ['table', 'manning', 'D=0.2', 'n=0.013', 'I0=0', 'p=0.0005', `k=${ROWS}`, '--format', 'csv']);
    let lines = 0, tail = Buffer.alloc(0);
    p.stdout.on('data', (b) => {
      for (let i = b.indexOf(10); i !== -1; i = b.indexOf(10, i + 1)) lines++;
      tail = Buffer.concat([tail, b]).subarray(-200);
    });
    p.on('close', () => resolve({ lines, last: tail.toString('utf8').split('\r\n').slice(-2)[0] }));
  });
}

// A file's line count and last line, read a piece at a time.
function fileTable(file) {
  const fd = fs.openSync(file, 'r');
  const buf = Buffer.alloc(1 << 20);
  let lines = 0, tail = Buffer.alloc(0), n;
  while ((n = fs.readSync(fd, buf, 0, buf.length, null)) > 0) {
    const b = buf.subarray(0, n);
    for (let i = b.indexOf(10); i !== -1; i = b.indexOf(10, i + 1)) lines++;
    tail = Buffer.concat([tail, b]).subarray(-200);
  }
  fs.closeSync(fd);
  return { lines, last: tail.toString('utf8').split('\r\n').slice(-2)[0] };
}

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium, { protocolTimeout: 1800000 });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-big-'));
  try {
    const page = await support.isolatedPage(browser);
    page.on('pageerror', (e) => check(false, 'no error in the page', String(e)));
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.veldorPage && window.veldorPage.running && window.veldorPage.firstDrawMs !== null);
    // MIRTAS from VELDOR's Manning screen, the pipe, k rows on the screen.
    for (const k of ['8\n', 5, '1\n0.2\n6\n0.013\n', `4\n${ROWS}\n7\nMANN\n`]) {
      if (typeof k === 'number') { await page.keyboard.press('F' + k); continue; }
      for (const part of k.split(/(\n)/)) {
        if (part === '\n') await page.keyboard.press('Enter');
        else if (part) await page.keyboard.type(part);
      }
    }
    const t0 = Date.now();
    await page.waitForFunction((n) => window.veldorChart && window.veldorChart.table && window.veldorChart.table.k === n &&
      !!document.querySelector('#chart svg'), { timeout: 1200000, polling: 500 }, ROWS);
    const shownMs = Date.now() - t0;
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, ...(page.browserContext().id ? { browserContextId: page.browserContext().id } : {}) });
    const root = browser.process().pid;
    let peak = rendererRss(root);
    const before = peak;
    const t1 = Date.now();
    await page.click('#download-table-csv');
    const file = path.join(dir, 'mirtas-table.csv');
    // Until the file is there whole: Chromium renames it when done.
    const end = Date.now() + 1200000;
    while (Date.now() < end && !fs.existsSync(file)) {
      await new Promise((r) => setTimeout(r, 250));
      peak = Math.max(peak, rendererRss(root));
    }
    const downloadMs = Date.now() - t1;
    check(fs.existsSync(file), `the ${ROWS}-row table's CSV is downloaded (${Math.round(downloadMs / 1000)} s after a table shown in ${Math.round(shownMs / 1000)} s)`);
    if (fs.existsSync(file)) {
      const [got, want] = [fileTable(file), await nativeTable()];
      check(got.lines === want.lines && got.last === want.last && got.lines === ROWS + 1,
        'its line count and last line are those of `mirtas table … --format csv`', JSON.stringify({ got, want }));
    }
    check(peak < BOUND, `the page's processes stay under ${BOUND >> 20} MB while it downloads (${peak >> 20} MB at most, ${before >> 20} MB before)`);

    // Three printed tables of the same size, each past what the page keeps
    // of its print jobs: each says so, and the page's processes still stay
    // under the bound.
    const ANY_KEY = 'なにか、キーを押してください。';
    let printPeak = rendererRss(root);
    const t2 = Date.now();
    await page.focus('#typing');  // from the download button back to the program
    for (let i = 0; i < 3; i++) {
      await page.keyboard.type('x');  // the key the table waits for
      await support.waitForText(page, '10終了', 120000, 500).catch(() => {});
      await page.keyboard.type('9');
      await page.keyboard.press('Enter');
      await page.keyboard.type('MANN');
      await page.keyboard.press('Enter');
      const done = Date.now() + 1200000;
      for (;;) {
        printPeak = Math.max(printPeak, rendererRss(root));
        // This job begun (the screen before it gone), and its table's end.
        const waiting = await page.evaluate((t, n) => document.querySelectorAll('#printed .job').length === n &&
          window.veldorPage.waiting && document.getElementById('screen').textContent.includes(t), ANY_KEY, i + 1);
        if (waiting || Date.now() > done) break;
        await new Promise((r) => setTimeout(r, 500));
      }
    }
    // Each job's note counts every line (a blank line, the title, the
    // heading, the rows) and, for a table this size, says the page keeps
    // only a first part of it.
    const notes = await page.evaluate(() => [...document.querySelectorAll('#printed .job .cut')].map((e) => e.textContent));
    const whole = notes.filter((t) => t.includes(`${ROWS + 3 - 10000} lines`) || t.includes(`${ROWS + 3} lines`)).length;
    const over = notes.filter((t) => /went past the \d+ MB the page keeps/.test(t)).length;
    check(notes.length === 3 && whole === 3 && (ROWS < 1000000 || over === 3),
      `three printed tables of ${ROWS} rows, every line counted, each past the page's bound said so (${Math.round((Date.now() - t2) / 1000)} s)`, notes.join('\n'));
    check(printPeak < BOUND, `the page's processes stay under ${BOUND >> 20} MB through them (${printPeak >> 20} MB at most)`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} failed` : 'all checks passed');
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
