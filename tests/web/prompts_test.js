// The values typed at a condition's prompt in the page, brought back with
// Up and Down after a reload, an offline reload and from another tab; and
// the page with storage that throws, never answers or is full, where they
// are the page's only and nothing else changes.
//
//   node prompts_test.js --site DIR
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { launch, screenRows, waitForText, browserOrSkip, scriptArgs } = require('./page_support');

const { puppeteer, chromium } = browserOrSkip();
const site = path.resolve(scriptArgs().site);

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n' + detail));
  if (!ok) failures++;
}

// ----- the site, and the same site with the worker's storage broken -----
// Under /NAME/ the worker script starts with BROKEN[NAME]: the storage of
// a private window, a browser that refuses it, one whose open never
// answers, a full disk.
const BROKEN = {
  refused: `IDBFactory.prototype.open = function () { throw new DOMException('refused', 'SecurityError'); };`,
  missing: `Object.defineProperty(self, 'indexedDB', { value: undefined });`,
  silent: `IDBFactory.prototype.open = function () { return {}; };`,
  full: `IDBObjectStore.prototype.put = function () { throw new DOMException('full', 'QuotaExceededError'); };`,
};
// And a tab that hears nothing of the others' writes: what it stores is
// merged with what storage holds, not with what it saw at its start.
const PREFIXES = { ...BROKEN, deaf: 'self.BroadcastChannel = undefined;' };
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.ico': 'image/x-icon', '.webmanifest': 'application/manifest+json' };
function serve() {
  const server = http.createServer((req, res) => {
    const parts = decodeURIComponent(req.url.split('?')[0]).split('/').filter(Boolean);
    const broken = PREFIXES[parts[0]] !== undefined ? parts.shift() : null;
    const name = parts.length ? parts.join('/') : 'index.html';
    const file = path.join(site, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    if (broken && name === 'program_worker.js') res.end(PREFIXES[broken] + '\n' + fs.readFileSync(file, 'utf8'));
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ----- the page -----
async function open(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await waitForText(page, 'ファンクションキーより選択', 30000);
}
async function keys(page, script) {
  for (const k of script) {
    if (typeof k === 'number') await page.keyboard.press('F' + k);
    else if (k === '\n') await page.keyboard.press('Enter');
    else if (k === 'Up' || k === 'Down') await page.keyboard.press('Arrow' + k);
    else await page.keyboard.type(k);
  }
}
// The prompt the program waits on shows `value` after its "? ".
async function promptShows(page, value, what) {
  const ok = await page.waitForFunction((v) => {
    if (!window.veldorPage.waiting) return false;
    const rows = [...document.querySelectorAll('#screen .row')].map((r) => r.textContent.replace(/ +$/, ''));
    const line = rows.filter((r) => r.includes('入力  ?')).pop() || '';
    return line.endsWith('入力  ?' + (v ? ' ' + v : ''));
  }, { timeout: 20000, polling: 'raf' }, value).then(() => true, () => false);
  check(ok, what, ok ? '' : (await screenRows(page)).join('\n'));
}
// What storage holds of the prompts, as the worker wrote it ('' for none;
// the database is not made here if the worker has not made it).
const stored = (page) => page.evaluate(async () => {
  if (!(await indexedDB.databases()).some((d) => d.name === 'veldor-prompts')) return '';
  return new Promise((resolve) => {
    const r = indexedDB.open('veldor-prompts');
    r.onsuccess = () => {
      const d = r.result;
      const get = d.transaction('texts').objectStore('texts').get('history');
      get.onsuccess = () => { d.close(); resolve(typeof get.result === 'string' ? get.result : ''); };
      get.onerror = () => { d.close(); resolve(''); };
    };
    r.onerror = () => resolve('');
  });
});
async function storedHolds(page, values) {
  const want = (t) => values.every((v) => t.split('\n').some((l) => l.endsWith('\t' + v)));
  for (let i = 0; i < 200; i++) {
    if (want(await stored(page))) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

// D, I and C typed on the flow screen, and computed.
const flow = (D, I, C) => [1, 1, D + '\n', 3, I + '\n', 4, C + '\n', 7];

async function kept(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => check(false, 'no error in the page', String(e)));
  page.on('dialog', (d) => d.accept());
  await open(page, url);
  await keys(page, flow('0.3', '0.005', '120'));
  await waitForText(page, '＝  0.0806（ｍ3／sec）');
  check(await storedHolds(page, ['0.3', '0.005', '120']), 'the values typed are stored');
  const text = await stored(page);
  check(/^([!-~]+\t[^\t\n]+\n){3}$/.test(text), 'stored as the history file\'s text: a "condition<TAB>value" line each', JSON.stringify(text));

  // A reload: back on the flow screen, D's prompt brings 0.3 back.
  await open(page, url);
  await keys(page, [1, 1, 'Up']);
  await promptShows(page, '0.3', 'after a reload, Up at D brings back the value typed before it');
  await keys(page, ['\n', 1, '0.25\n', 7]);
  check(await storedHolds(page, ['0.25']), 'a value typed after the reload is stored too');

  // Offline (the service worker's copy): both, newest first, per condition.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 20000 });
  await page.setOfflineMode(true);
  await open(page, url);
  await keys(page, [1, 1, 'Up']);
  await promptShows(page, '0.25', 'offline reload: Up brings back the newest');
  await keys(page, ['Up']);
  await promptShows(page, '0.3', 'offline reload: Up again the one before');
  await keys(page, ['Down']);
  await promptShows(page, '0.25', 'offline reload: Down the newer again');
  await keys(page, ['\n', 3, 'Up']);
  await promptShows(page, '0.005', 'offline reload: I\'s prompt brings back I\'s value, not D\'s');
  await keys(page, ['\n']);
  await page.setOfflineMode(false);

  // Two tabs, the second one deaf to the first's writes, each typing a
  // value at D: both kept, the later newest.
  const other = await context.newPage();
  await open(other, url + 'deaf/');
  await page.bringToFront();
  await keys(page, [1, '0.4\n']);
  check(await storedHolds(page, ['0.4']), 'two tabs: the first tab\'s value stored');
  await other.bringToFront();
  await keys(other, [1, 1, '0.5\n']);
  check(await storedHolds(page, ['0.4', '0.5']), 'two tabs: the second tab\'s value stored beside it');
  await other.close();
  await page.bringToFront();
  await open(page, url);
  await keys(page, [1, 1, 'Up']);
  await promptShows(page, '0.5', 'two tabs: after a reload the second tab\'s value is the newest');
  await keys(page, ['Up']);
  await promptShows(page, '0.4', 'two tabs: the first tab\'s before it');
  await keys(page, ['Up']);
  await promptShows(page, '0.25', 'two tabs: and the ones from before');
  await keys(page, ['\n']);

  // The history panel's Clear forgets them, at once and in storage.
  await page.click('#history-button');
  await page.click('#history-clear');
  for (let i = 0; i < 200 && (await stored(page)) !== ''; i++) await new Promise((r) => setTimeout(r, 100));
  check(await stored(page) === '', 'Clear in the history panel empties the stored prompt values');
  await page.focus('#typing');
  await keys(page, [1, 'Up', '7']);
  await promptShows(page, '7', 'after Clear, Up brings nothing back (7 typed stands alone)');
  await keys(page, ['\n']);
  await open(page, url);
  await keys(page, [1, 1, 'Up', 'Up']);
  await promptShows(page, '7', 'after Clear and a reload, only the value typed since comes back');
  await context.close();
}

// Storage that fails: the page starts, computes, and keeps what is typed
// for as long as it stays open.
async function broken(browser, base, name) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('dialog', (d) => d.accept());
  await open(page, `${base}${name}/`);
  await keys(page, flow('0.3', '0.005', '120'));
  await waitForText(page, '＝  0.0806（ｍ3／sec）');
  await keys(page, [1, 'Up']);
  await promptShows(page, '0.3', `storage ${name}: the page starts, computes, and Up brings back this session's value`);
  await keys(page, ['\n', 1, '0.2\n', 1, 'Up', 'Up']);
  await promptShows(page, '0.3', `storage ${name}: values typed later go with it, in order`);
  await keys(page, ['\n']);
  const status = await page.$eval('#status', (s) => s.textContent);
  check(errors.length === 0 && status === '', `storage ${name}: no error shown or thrown`, JSON.stringify({ errors, status }));
  await context.close();
}

async function main() {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium);
  try {
    await kept(browser, base);
    for (const name of Object.keys(BROKEN)) await broken(browser, base, name);
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
