// The page in headless Chromium, driven by puppeteer-core: what the user of
// the browser edition sees and does. Expected screens and printed bytes come
// from the same keys given to the headless edition (the wrappers beside
// veldor.js), which node_compare holds byte for byte to the native programs.
//
//   node browser_test.js --site DIR --out DIR --headless-bin DIR [--native-bin DIR]
//
// Screenshots and the figures (first screen, 1,000,000-row table against the
// native headless program) are written to --out.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

// Without the browser or the test's npm packages there is nothing to drive:
// skipped (77), as .ci/run installs both.
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (e) {
  console.log('skipped: no puppeteer-core (cd tests/web && npm ci)');
  process.exit(77);
}
if (!fs.existsSync(chromium)) {
  console.log(`skipped: no ${chromium} (apt-get install chromium)`);
  process.exit(77);
}

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const resolved = (p) => (p ? path.resolve(p) : p);
const site = resolved(args.site), out = resolved(args.out);
const headlessBin = resolved(args['headless-bin']), nativeBin = resolved(args['native-bin']);
fs.mkdirSync(out, { recursive: true });

// ----- keys, as the headless protocol and the page's keyboard give them -----
const FKEY = ['\x1bOP', '\x1bOQ', '\x1bOR', '\x1bOS', '\x1b[15~', '\x1b[17~', '\x1b[18~', '\x1b[19~', '\x1b[20~', '\x1b[21~'];
const f = (n) => FKEY[n - 1];
// A key script: strings are typed, numbers are function keys, '\n' is Enter.
function bytesOf(script) { return script.map((k) => (typeof k === 'number' ? f(k) : k)).join(''); }
async function press(page, script) {
  for (const k of script) {
    if (typeof k === 'number') { await page.keyboard.press('F' + k); continue; }
    for (const part of k.split(/(\n)/)) {
      if (part === '\n') await page.keyboard.press('Enter');
      else if (part) await page.keyboard.type(part);
    }
  }
}

// ----- the headless edition: dumps and printed file for a key script -----
function headless(program, script, env = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-web-'));
  const r = spawnSync(path.join(headlessBin, program), [], { cwd: dir, input: bytesOf(script), env: { ...process.env, ...env } });
  const text = r.stdout.toString('utf8');
  const dumps = text.split('\f\n').slice(1).map((d) => d.replace(/\n$/, '').split('\n'));
  const printerFile = path.join(dir, 'veldor-printer.txt');
  const printed = fs.existsSync(printerFile) ? fs.readFileSync(printerFile) : Buffer.alloc(0);
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: r.status, dumps, printed };
}
const dumpWith = (run, text) => run.dumps.find((d) => d.some((l) => l.includes(text)));

// ----- a static server for the site folder -----
function serve(dir) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(req.url.split('?')[0])).replace(/^(\.\.[/\\])+/, '');
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ----- the page -----
const screenRows = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#screen .row')].map((r) => r.textContent.replace(/ +$/, '')));
// The text on the screen the program waits on (not a frame drawn on the way
// to it).
async function waitForText(page, text, timeout = 20000) {
  try {
    await page.waitForFunction((t) => window.veldorPage.waiting && document.getElementById('screen').textContent.includes(t),
      { timeout, polling: 'raf' }, text);
  } catch (e) {
    throw new Error(`no "${text}" on the screen:\n${(await screenRows(page)).join('\n')}`);
  }
}
async function fresh(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.veldorPage && window.veldorPage.running && window.veldorPage.firstDrawMs !== null);
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n' + detail));
  if (!ok) failures++;
}
function sameScreen(rows, dump, what) {
  const a = rows.join('\n'), b = (dump || []).join('\n');
  check(a === b, what, 'page:\n' + a + '\nheadless:\n' + b);
}

const MAIN_TITLE_KEYS = [];
const FLOW = [1, 1, '0.3\n', 3, '0.005\n', 4, '120\n', 7];
const PIPE = ['1\n0.2\n6\n0.013\n'];
const ANY_KEY = 'なにか、キーを押してください。';

async function main() {
  const server = await serve(path.resolve(site));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // The sandbox needs a user namespace, which root in a container lacks.
    args: (process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []).concat(['--disable-gpu', '--disable-dev-shm-usage']),
  });
  const figures = {};
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    page.on('pageerror', (e) => check(false, 'no error in the page', String(e)));

    // ===== The main menu, the first screen =====
    await fresh(page, url);
    const firstDraw = await page.evaluate(() => window.veldorPage.firstDrawMs);
    const loaded = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    figures.first_screen_ms_after_navigation = Math.round(firstDraw);
    figures.first_screen_ms_after_load = Math.round(firstDraw - loaded);
    const menu = headless('veldor', MAIN_TITLE_KEYS);
    sameScreen(await screenRows(page), menu.dumps[0], 'main menu: the page shows the headless first screen');
    await page.screenshot({ path: path.join(out, 'main-menu.png') });

    // The key buttons carry the labels of the screen's last line.
    const buttons = await page.$$eval('#keys button', (bs) => bs.map((b) => b.textContent));
    const labelRow = menu.dumps[0][24];
    check(buttons.length === 10 && buttons.every((t, i) => {
      const label = t.replace(/^F\d+ ?/, '');
      return label === '' || labelRow.includes(String(i + 1) + label);
    }), 'key buttons: ten, with the labels of the label line', buttons.join(' | ') + '\n' + labelRow);

    // ===== A click on key button 1, then the flow case from the keyboard =====
    await page.click('#keys button[data-key="1"]');
    await waitForText(page, 'Ｈazen－Ｗilliams  式より流量Ｑ（ｍ3／sec）を求める。');
    const flow = headless('veldor', [...FLOW, 9, 10, 10]);
    sameScreen(await screenRows(page), flow.dumps[1], 'key button 1 clicked: the flow screen');
    await press(page, FLOW.slice(1));
    await waitForText(page, '＝  0.0806（ｍ3／sec）');
    sameScreen(await screenRows(page), dumpWith(flow, '0.0806'), 'flow case D=0.3 I=0.005 C=120 computed to 0.0806');
    await page.screenshot({ path: path.join(out, 'flow-computed.png') });

    // ===== A print job in the pane, downloaded in both encodings =====
    await press(page, [9]);
    await page.waitForFunction(() => window.veldorPage.jobs === 1 && document.getElementById('printed').textContent.length > 0);
    await page.waitForFunction(() => !!document.querySelector('#printed .job') && document.getElementById('printed').textContent.includes('0.0806'));
    const paneText = await page.evaluate(() => document.getElementById('printed').textContent);
    check(paneText === flow.printed.toString('utf8'), 'print job: the pane holds the printed text', paneText);
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-dl-'));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const sjis = headless('veldor', [...FLOW, 9, 10, 10], { VELDOR_PRINTER_ENCODING: 'shift_jis' });
    for (const [button, file, expected] of [['#download-utf8', 'veldor-printer.txt', flow.printed],
      ['#download-sjis', 'veldor-printer-sjis.txt', sjis.printed]]) {
      await page.click(button);
      const full = path.join(downloads, file);
      for (let i = 0; i < 100 && !fs.existsSync(full); i++) await new Promise((r) => setTimeout(r, 50));
      const got = fs.existsSync(full) ? fs.readFileSync(full) : Buffer.alloc(0);
      check(expected.length > 0 && got.equals(expected), `print job: downloaded ${file} equals the printed file`, `${got.length} bytes, expected ${expected.length}`);
    }
    fs.rmSync(downloads, { recursive: true, force: true });
    // Laid out for paper: 80 columns of the print font.
    await page.emulateMediaType('print');
    const printLayout = await page.evaluate(() => {
      const pre = document.getElementById('printed');
      const probe = document.createElement('span');
      probe.textContent = '0'.repeat(80);
      pre.appendChild(probe);
      const r = { pre: pre.getBoundingClientRect().width, cols80: probe.getBoundingClientRect().width,
        console: getComputedStyle(document.getElementById('console')).display };
      probe.remove();
      return r;
    });
    await page.emulateMediaType(null);
    check(Math.abs(printLayout.pre - printLayout.cols80) < 2 && printLayout.console === 'none',
      'print dialog layout: the pane alone, 80 columns wide', JSON.stringify(printLayout));

    // ===== The hand-over: Manning's key 5 starts MIRTAS, its key 10 VELDOR =====
    await fresh(page, url);
    const hand = headless('veldor', ['8\n', 5, 10, 10]);
    await press(page, ['8\n']);
    await waitForText(page, 'Ｍａｎｎｉｎｇ  式');
    await press(page, [5]);
    await waitForText(page, 'Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式');
    sameScreen(await screenRows(page), dumpWith(hand, 'Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式'), 'hand-over: MIRTAS in place of VELDOR');
    // Key 10 as Esc then 0, for browsers that keep F10 to themselves.
    await page.keyboard.press('Escape');
    await page.keyboard.type('0');
    await waitForText(page, menu.dumps[0][3].trim());
    sameScreen(await screenRows(page), hand.dumps[hand.dumps.length - 2], 'hand-over: leaving MIRTAS (Esc 0) starts VELDOR again');

    // ===== A printed table of MIRTAS: its job in the pane =====
    await fresh(page, url);
    const TABLE = [...PIPE, '4\n20000\n7\nMANN\n'];
    await press(page, ['8\n', 5, ...TABLE]);
    await waitForText(page, ANY_KEY, 60000);
    await press(page, ['x9\nMANN\n']);
    await page.waitForFunction((t) => window.veldorPage.waiting && window.veldorPage.jobs === 1 &&
      document.getElementById('screen').textContent.includes(t), { timeout: 60000 }, ANY_KEY);
    // The pane shows a job's last 10,000 lines (the whole job downloads).
    const tablePane = await page.evaluate(() =>
      [...document.querySelectorAll('#printed .job > :not(.cut)')].map((e) => e.textContent).join(''));
    const printedTable = headless('mirtas', [...TABLE, 'x9\nMANN\nx', 10]).printed.toString('utf8');
    const tableLines = printedTable.split('\n');
    const lastLines = tableLines.slice(tableLines.length - 1 - 10000).join('\n');
    check(tableLines.length > 20000 && tablePane === lastLines,
      'printed table of 20,000 rows: the pane shows its last 10,000 lines', `${tablePane.length} characters, expected ${lastLines.length}`);

    // ===== A 200,000-row table streams; Stop ends it as Ctrl-C does =====
    await fresh(page, url);
    await press(page, ['8\n', 5, ...PIPE, '4\n200000\n7\n']);
    await waitForText(page, 'Ｍａｎｎｉｎｇ公式か');
    const framesBefore = await page.evaluate(() => window.veldorPage.frames);
    await press(page, ['MANN\n']);
    // The first rows in view (the table takes about a second here: no waiting
    // for more than a frame from now on).
    await page.waitForFunction(() => document.getElementById('screen').textContent.includes('0.2000    0.0130'), { polling: 'raf' });
    const sample1 = (await screenRows(page)).join('\n');
    const t0 = Date.now();
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    figures.page_round_trip_during_table_ms = Date.now() - t0;
    const sample2 = (await screenRows(page)).join('\n');
    await page.click('#stop');
    await page.waitForFunction(() => !window.veldorPage.running);
    const stopped = await page.evaluate(() => ({ status: window.veldorPage.status, frames: window.veldorPage.frames,
      restart: !document.getElementById('restart').hidden }));
    const last = (await screenRows(page)).join('\n');
    check(sample1 !== sample2 && stopped.frames > framesBefore + 2, 'long table: the rows stream into the page',
      `frames ${framesBefore} -> ${stopped.frames}`);
    check(stopped.status === 130 && stopped.restart, 'long table: Stop ends the program as Ctrl-C (status 130), restart offered', JSON.stringify(stopped));
    check(!last.includes(ANY_KEY) && /\d\.\d{4}\s*$/m.test(last), 'long table: stopped before its end, its last rows stay on screen', last);
    await page.screenshot({ path: path.join(out, 'table-stopped.png') });
    await page.click('#restart');
    await page.waitForFunction(() => window.veldorPage.running);
    await waitForText(page, menu.dumps[0][3].trim());
    sameScreen(await screenRows(page), menu.dumps[0], 'restart: the main menu again');
    // Ctrl-C at a prompt ends the program the same way.
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => !window.veldorPage.running);
    check(await page.evaluate(() => window.veldorPage.status) === 130, 'Ctrl-C at the main menu ends the program (status 130)');

    // ===== Full-width text from an input method =====
    await page.click('#restart');
    await page.waitForFunction(() => window.veldorPage.running);
    await waitForText(page, menu.dumps[0][3].trim());
    await page.focus('#typing');
    // A typed character echoed and taken back, the key labels hidden with Ctrl-T.
    const promptRow = menu.dumps[0].findIndex((l) => l.includes('選択してください'));
    const rowIs = (row, test) => page.waitForFunction((r, t) => {
      const text = document.querySelectorAll('#screen .row')[r].textContent.replace(/ +$/, '');
      return new Function('text', 'return ' + t)(text);
    }, { timeout: 5000, polling: 'raf' }, row, test).then(() => true, () => false);
    await page.keyboard.type('x');
    check(await rowIs(promptRow, "text.endsWith('? x')"), 'a typed character is echoed at the prompt');
    await page.keyboard.press('Backspace');
    check(await rowIs(promptRow, "text.endsWith('?')"), 'Backspace takes it back');
    await page.keyboard.down('Control');
    await page.keyboard.press('t');
    await page.keyboard.up('Control');
    check(await rowIs(24, "text === ''"), 'Ctrl-T hides the key labels');
    const ime = await page.createCDPSession();
    await ime.send('Input.imeSetComposition', { text: 'しゅうりょう', selectionStart: 6, selectionEnd: 6 });
    await ime.send('Input.insertText', { text: '終了' });
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !window.veldorPage.running);
    const farewell = headless('veldor', ['x\b\x14終了\n']);
    sameScreen(await screenRows(page), farewell.dumps[farewell.dumps.length - 1],
      'Backspace, Ctrl-T and 終了 from an input method: VELDOR ends with its farewell, the labels hidden');
    check(await page.evaluate(() => window.veldorPage.status) === 0, 'input method: the end has status 0');

    // ===== Opened from a file, where a browser starts no worker =====
    const fromFile = await browser.newPage();
    await fromFile.goto('file://' + path.join(path.resolve(site), 'index.html'), { waitUntil: 'load' });
    const fileStatus = await fromFile.waitForFunction(() => document.getElementById('status').textContent, { timeout: 5000 })
      .then((h) => h.jsonValue(), () => '');
    check(fileStatus.includes('serve this folder over http'), 'opened from a file: the page says it must be served', fileStatus);
    await fromFile.close();

    // ===== Figures: a 1,000,000-row table, page against native headless =====
    if (nativeBin && fs.existsSync(path.join(nativeBin, 'mirtas'))) {
      const keys = [...PIPE, '4\n1000000\n7\nMANN\n'];
      const times = { native: [], page: [] };
      for (let round = 0; round < 3; round++) {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-native-'));
        const s = process.hrtime.bigint();
        spawnSync(path.join(nativeBin, 'mirtas'), [], { cwd: dir, input: bytesOf(keys) });
        times.native.push(Number(process.hrtime.bigint() - s) / 1e6);
        fs.rmSync(dir, { recursive: true, force: true });

        await fresh(page, url);
        await press(page, ['8\n', 5, ...keys.slice(0, 1), '4\n1000000\n7\n']);
        await waitForText(page, 'Ｍａｎｎｉｎｇ公式か');
        const start = await page.evaluate(() => performance.now());
        await press(page, ['MANN\n']);
        await waitForText(page, ANY_KEY, 120000);
        const end = await page.evaluate(() => performance.now());
        times.page.push(end - start);
      }
      const median = (a) => [...a].sort((x, y) => x - y)[1];
      figures.table_1e6_native_headless_ms = times.native.map(Math.round);
      figures.table_1e6_page_ms = times.page.map(Math.round);
      figures.table_1e6_ratio = +(median(times.page) / median(times.native)).toFixed(2);
    }
  } finally {
    await browser.close();
    server.close();
  }
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures: ' + JSON.stringify(figures));
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
