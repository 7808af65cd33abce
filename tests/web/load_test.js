// The page under load, in headless Chromium: a paste taken in bulk, a long
// print and Stop at any moment, with the page's main thread watched for long
// tasks (over 100 ms: a frame the user sees stall) meanwhile.
//
//   node load_test.js --site DIR --headless-bin DIR [--out DIR]
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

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
const site = path.resolve(args.site);
const headlessBin = path.resolve(args['headless-bin']);
const out = args.out ? path.resolve(args.out) : null;
if (out) fs.mkdirSync(out, { recursive: true });

const ANY_KEY = 'なにか、キーを押してください。';
const F = { 9: '\x1b[20~', 10: '\x1b[21~' };

// The headless edition's dumps for the same keys, and its time.
function headless(program, keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-load-'));
  const t0 = process.hrtime.bigint();
  const r = spawnSync(path.join(headlessBin, program), [], { cwd: dir, input: keys, maxBuffer: 1 << 30 });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  fs.rmSync(dir, { recursive: true, force: true });
  const dumps = r.stdout.toString('utf8').split('\f\n').slice(1).map((d) => d.replace(/\n$/, '').split('\n'));
  return { dumps, ms };
}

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

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n' + detail));
  if (!ok) failures++;
}

const screenRows = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#screen .row')].map((r) => r.textContent.replace(/ +$/, '')));
async function waitForText(page, text, timeout = 60000) {
  try {
    await page.waitForFunction((t) => window.veldorPage.waiting && document.getElementById('screen').textContent.includes(t),
      { timeout, polling: 100 }, text);
  } catch (e) {
    throw new Error(`no "${text}" on the screen:\n${(await screenRows(page)).join('\n')}`);
  }
}
async function fresh(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.veldorPage && window.veldorPage.running && window.veldorPage.firstDrawMs !== null);
  // Main-thread tasks over 100 ms from now on.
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
// Tasks over 100 ms (the observer reports those over 50 ms).
const longTasks = (page) => page.evaluate(() => window.longTasks.filter((d) => d > 100));

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: (process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []).concat(['--disable-gpu', '--disable-dev-shm-usage']),
  });
  const figures = {};
  try {
    const page = await browser.newPage();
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
      check(lt.length === 0, 'paste: no main-thread task over 100 ms', lt.join(', ') + ' ms');
      console.log(`paste of ${text.length} characters: ${ms} ms in the page, ${Math.round(base.ms)} ms headless`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (out) fs.writeFileSync(path.join(out, 'load-figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures: ' + JSON.stringify(figures));
  if (failures) { console.log(`${failures} check(s) failed`); process.exit(1); }
}

main().catch((e) => { console.error(e); process.exit(1); });
