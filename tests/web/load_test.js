// The page under load, in headless Chromium: a paste taken in bulk, a long
// print and Stop at any moment, with the page's main thread watched for long
// tasks meanwhile. A task over a second fails the case: the page froze, as
// it does when the work runs on the main thread or is taken in one piece.
// The bound is far above a stalled frame (100 ms) so that a busy or slow
// machine cannot fail it; the longest task is kept among the figures, and
// the benchmark (table_bench.js) is where the frames are measured.
//
//   node load_test.js --site DIR --headless-bin DIR [--out DIR]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const support = require('./page_support');
const { serve, launch, screenRows } = support;

const { puppeteer, chromium } = support.browserOrSkip();
const args = support.scriptArgs();
const site = path.resolve(args.site);
const headlessBin = path.resolve(args['headless-bin']);
const out = args.out ? path.resolve(args.out) : null;
if (out) fs.mkdirSync(out, { recursive: true });

const ANY_KEY = 'なにか、キーを押してください。';

// The headless edition's dumps for the same keys, and its time.
function headless(program, keys, env = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-load-'));
  const t0 = process.hrtime.bigint();
  const r = spawnSync(path.join(headlessBin, program), [], { cwd: dir, input: keys, maxBuffer: 1 << 30, env: { ...process.env, ...env } });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  const printerFile = path.join(dir, 'veldor-printer.txt');
  const printed = fs.existsSync(printerFile) ? fs.readFileSync(printerFile) : Buffer.alloc(0);
  fs.rmSync(dir, { recursive: true, force: true });
  const dumps = r.stdout.toString('utf8').split('\f\n').slice(1).map((d) => d.replace(/\n$/, '').split('\n'));
  return { dumps, ms, printed };
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n' + detail));
  if (!ok) failures++;
}

// Long tables: a minute's wait, the page looked at ten times a second.
const waitForText = (page, text, timeout = 60000) => support.waitForText(page, text, timeout, 100);
async function fresh(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.veldorPage && window.veldorPage.running && window.veldorPage.firstDrawMs !== null);
  // As first opened: no print jobs kept from the loads before.
  await page.waitForFunction(() => window.veldorPage.printsRestored);
  await page.evaluate(() => { if (window.veldorPage.jobs) document.getElementById('print-clear').click(); return window.veldorPage.printsStored(); });
  // Main-thread tasks over 50 ms from now on.
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longTasks.push(Math.round(e.duration)); })
      .observe({ type: 'longtask' });
  });
}
// Text put into the text field whole, as the browser puts a paste or an
// input method's text (Input.insertText): the field lays it out line by
// line unless the page takes it first.
async function paste(page, text) {
  await page.focus('#typing');
  await page.keyboard.sendCharacter(text);
}
// Tasks over the freeze bound (the observer reports those over 50 ms).
const FREEZE_MS = 1000;
const longTasks = (page) => page.evaluate((bound) => window.longTasks.filter((d) => d > bound), FREEZE_MS);
const longestTask = (page) => page.evaluate(() => Math.max(0, ...window.longTasks));

function countLines(text) {
  let n = 0;
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) n++;
  return n;
}
// The end of text that holds its last n line ends.
function lastLines(text, n) {
  const lines = text.split('\n');
  return lines.slice(Math.max(0, lines.length - 1 - n)).join('\n');
}
// The pane's text, apart from its notes of what it leaves out.
const paneText = (page) => page.evaluate(() => {
  const job = document.querySelector('#printed .job:last-child');
  const cut = job.querySelector('.cut');
  return { shown: [...job.children].filter((e) => e !== cut).map((e) => e.textContent).join(''), note: cut ? cut.textContent : '' };
});
let downloadDir = null;
async function downloaded(page, button, file) {
  if (!downloadDir) {
    downloadDir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-load-dl-'));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloadDir, ...(page.browserContext().id ? { browserContextId: page.browserContext().id } : {}) });
  }
  const full = path.join(downloadDir, file);
  fs.rmSync(full, { force: true });
  await page.click(button);
  // Until the file is there and has stopped growing.
  let size = -1;
  for (let i = 0; i < 600; i++) {
    await new Promise((r) => setTimeout(r, 100));
    if (!fs.existsSync(full)) continue;
    const now = fs.statSync(full).size;
    if (now === size && now > 0) break;
    size = now;
  }
  return fs.existsSync(full) ? fs.readFileSync(full) : Buffer.alloc(0);
}

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium, { protocolTimeout: 900000 });
  const figures = {};
  try {
    const page = await support.isolatedPage(browser);
    await page.setViewport({ width: 1280, height: 900 });
    page.on('pageerror', (e) => check(false, 'no error in the page', String(e)));

    // ===== A paste of 20,000 characters: 6,667 prompts on the Manning screen =====
    {
      const text = '8\n' + '1\n0.2\n'.repeat(3333);
      const base = headless('veldor', text);
      await fresh(page, url);
      const t0 = Date.now();
      await paste(page, text);
      // Waited on: every byte sent has been read and the screen shown is
      // the one the program waits on.
      await page.waitForFunction(() => window.veldorPage.waiting, { timeout: 300000, polling: 50 });  // a hang limit (minutes, when taken line by line)
      const ms = Date.now() - t0;
      const rows = await screenRows(page);
      check(rows.join('\n') === base.dumps[base.dumps.length - 1].join('\n'), 'paste: the screen after it is the headless one',
        rows.join('\n'));
      figures.paste_20000_page_ms = ms;
      figures.paste_20000_headless_ms = Math.round(base.ms);
      const lt = await longTasks(page);
      figures.paste_longest_task_ms = await longestTask(page);
      check(lt.length === 0, 'paste: no main-thread task over a second', lt.join(', ') + ' ms');
      console.log(`paste of ${text.length} characters: ${ms} ms in the page, ${Math.round(base.ms)} ms headless`);
    }

    // ===== A printed table of 150,000 rows: the pane shows its last 10,000 lines =====
    const PIPE = '1\n0.2\n6\n0.013\n';
    const toMirtas = async () => {
      await paste(page, '8\n');
      await waitForText(page, 'Ｍａｎｎｉｎｇ  式');
      await page.keyboard.press('F5');
      await waitForText(page, 'Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式');
    };
    {
      const rows = 150000;
      const keys = `${PIPE}4\n${rows}\n9\nMANN\n`;
      const base = headless('mirtas', keys + 'x');
      await fresh(page, url);
      await toMirtas();
      const t0 = Date.now();
      await paste(page, keys);
      await page.waitForFunction((t) => window.veldorPage.waiting && window.veldorPage.jobs === 1 &&
        document.getElementById('screen').textContent.includes(t), { timeout: 300000, polling: 100 }, ANY_KEY);
      figures.print_150000_page_ms = Date.now() - t0;
      const pane = await paneText(page);
      const full = base.printed.toString('utf8');
      check(base.printed.length > 0 && pane.shown === lastLines(full, 10000),
        'printed table of 150,000 rows: the pane shows its last 10,000 lines', `${pane.shown.length} characters shown`);
      check(pane.note.includes(String(countLines(full) - 10000)), 'printed table: the pane tells how many lines it leaves out', pane.note);
      const got = await downloaded(page, '#download-utf8', 'veldor-printer.txt');
      check(got.equals(base.printed), 'printed table: the UTF-8 download is the whole job', `${got.length} bytes, expected ${base.printed.length}`);
      const lt = await longTasks(page);
      figures.print_150000_longest_task_ms = await longestTask(page);
      check(lt.length === 0, 'printed table: no main-thread task over a second', lt.join(', ') + ' ms');
    }

    // ===== Stop in the middle of a printed table of 16,000,000 rows =====
    // (so long that no machine prints it before the Stop arrives)
    {
      await fresh(page, url);
      await toMirtas();
      await paste(page, `${PIPE}4\n16000000\n9\nMANN\n`);
      await page.waitForFunction(() => document.querySelectorAll('#printed .job > div:not(.cut)').length > 3,
        { timeout: 120000, polling: 20 });
      const stop = await page.evaluate(() => new Promise((resolve) => {
        const t0 = performance.now();
        document.getElementById('stop').click();
        const look = () => (window.veldorPage.running ? setTimeout(look, 5) : resolve(Math.round(performance.now() - t0)));
        look();
      }));
      figures.stop_mid_print_ms = stop;
      const status = await page.evaluate(() => window.veldorPage.status);
      // A hang limit, not the aim (0.2 s: the figure above).
      check(status === 130 && stop < 5000, 'Stop mid-print ends the program (status 130)', `status ${status} after ${stop} ms`);
      const pane = await paneText(page);
      const got = (await downloaded(page, '#download-utf8', 'veldor-printer.txt')).toString('utf8');
      check(got.length > 0 && got.endsWith(pane.shown) && countLines(pane.shown) <= 10000,
        'Stop mid-print: the pane shows the end of what was printed, the download all of it',
        `${countLines(pane.shown)} lines shown, ${got.length} characters downloaded`);
      const lt = await longTasks(page);
      figures.stop_mid_print_longest_task_ms = await longestTask(page);
      check(lt.length === 0, 'Stop mid-print: no main-thread task over a second', lt.join(', ') + ' ms');
    }

    // ===== A table of 300,000 rows on the screen =====
    {
      await fresh(page, url);
      await toMirtas();
      await paste(page, `${PIPE}4\n300000\n7\nMANN\n`);
      await waitForText(page, ANY_KEY, 300000);
      const lt = await longTasks(page);
      figures.table_300000_longest_task_ms = await longestTask(page);
      check(lt.length === 0, 'table of 300,000 rows on the screen: no main-thread task over a second', lt.join(', ') + ' ms');
    }

    // ===== Seven jobs of 10,000 rows: the oldest offered for download only =====
    {
      const jobs = 7;
      // After each job, a key for its "any key" screen.
      const keys = `${PIPE}4\n10000\n` + '9\nMANN\nx'.repeat(jobs - 1) + '9\nMANN\n';
      const base = headless('mirtas', keys + 'x');
      await fresh(page, url);
      await toMirtas();
      await paste(page, keys);
      await page.waitForFunction((n, t) => window.veldorPage.waiting && window.veldorPage.jobs === n &&
        document.getElementById('screen').textContent.includes(t), { timeout: 300000, polling: 100 }, jobs, ANY_KEY);
      const pane = await page.evaluate(() => ({ size: document.getElementById('printed').textContent.length,
        first: document.querySelector('#printed .job').textContent }));
      const newest = (await paneText(page)).shown;
      const perJob = base.printed.length / jobs;
      check(pane.size < 2 * 1024 * 1024 + 2 * perJob && pane.first.includes('download only') && pane.first.length < 200,
        'seven printed jobs: the oldest offered for download only, the pane within a few megabytes', JSON.stringify({ size: pane.size, first: pane.first.slice(0, 200) }));
      check(newest.length > 0 && base.printed.toString('utf8').endsWith(newest), 'seven printed jobs: the newest shown');
      const got = await downloaded(page, '#download-utf8', 'veldor-printer.txt');
      check(got.equals(base.printed), 'seven printed jobs: the UTF-8 download holds them all', `${got.length} bytes, expected ${base.printed.length}`);
      const sjis = await downloaded(page, '#download-sjis', 'veldor-printer-sjis.txt');
      const baseSjis = headless('mirtas', keys + 'x', { VELDOR_PRINTER_ENCODING: 'shift_jis' }).printed;
      check(sjis.equals(baseSjis), 'seven printed jobs: the Shift-JIS download holds them all', `${sjis.length} bytes, expected ${baseSjis.length}`);
    }
  } finally {
    await browser.close();
    server.close();
    if (downloadDir) fs.rmSync(downloadDir, { recursive: true, force: true });
  }
  if (out) fs.writeFileSync(path.join(out, 'load-figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures: ' + JSON.stringify(figures));
  if (failures) { console.log(`${failures} check(s) failed`); process.exit(1); }
}

main().catch((e) => { console.error(e); process.exit(1); });
