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
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { serve, launch, screenRows, waitForText, isolatedPage, browserOrSkip, scriptArgs } = require('./page_support');
const { pageTable, headlessTable } = require('./table_timing');

// Without the browser or the test's npm packages there is nothing to drive:
// skipped (77), as .ci/run installs both.
const { puppeteer, chromium } = browserOrSkip();
const args = scriptArgs();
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

// ----- the page -----
// Whether the program comes to wait on a screen with this text.
const shows = (page, text, timeout) => waitForText(page, text, timeout).then(() => true, () => false);
async function fresh(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.veldorPage && window.veldorPage.running && window.veldorPage.firstDrawMs !== null);
  // As first opened: no print jobs kept from the loads before.
  await page.waitForFunction(() => window.veldorPage.printsRestored);
  await page.evaluate(() => { if (window.veldorPage.jobs) document.getElementById('print-clear').click(); return window.veldorPage.printsStored(); });
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n' + detail));
  if (!ok) failures++;
}
// ----- pixels and colours -----
let PNG = null;
try { ({ PNG } = require('pngjs')); } catch (e) { /* checked where used */ }
const shot = async (page, clip) => PNG.sync.read(Buffer.from(await page.screenshot({ clip })));
const rgbAt = (img, x, y) => { const i = (y * img.width + x) * 4; return [img.data[i], img.data[i + 1], img.data[i + 2]]; };
const near = (a, b, tol = 24) => a.every((v, i) => Math.abs(v - b[i]) <= tol);
const parseRgb = (css) => css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
function contrast(a, b) {
  const lum = (c) => c.map((v) => { v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
    .reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
  const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}
// The box of the label line's column col (0-based), in page coordinates.
const labelCell = (page, col) => page.evaluate((c) => {
  const rows = document.querySelectorAll('#screen .row');
  const r = rows[rows.length - 1].getBoundingClientRect();
  return { x: r.left + (c + 0.5) * r.width / 80, y: r.top + r.height / 2 };
}, col);

function sameScreen(rows, dump, what) {
  const a = rows.join('\n'), b = (dump || []).join('\n');
  check(a === b, what, 'page:\n' + a + '\nheadless:\n' + b);
}

const MAIN_TITLE_KEYS = [];
const FLOW = [1, 1, '0.3\n', 3, '0.005\n', 4, '120\n', 7];
const PIPE = ['1\n0.2\n6\n0.013\n'];
const ANY_KEY = 'なにか、キーを押してください。';

// ===== Every device: phones upright and sideways, a tablet =====
async function devices(browser, url) {
  const fonts = {};
  for (const [width, height] of [[390, 844], [844, 390], [768, 1024]]) {
    const what = `${width}x${height}`;
    const page = await isolatedPage(browser);
    await page.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await fresh(page, url);
    await waitForText(page, 'ファンクションキーより選択');
    await page.screenshot({ path: path.join(out, `device-${what}.png`) });
    const m = await page.evaluate(() => {
      const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
      const screen = document.getElementById('screen');
      return {
        viewport: { width: document.documentElement.clientWidth, height: window.innerHeight },
        font: parseFloat(getComputedStyle(screen).fontSize),
        screen: box(screen),
        box: { scrollWidth: document.getElementById('screenbox').scrollWidth },
        page: { scrollHeight: document.documentElement.scrollHeight },
        keys: [...document.querySelectorAll('#keys button')].map(box),
        controls: ['ctrl-t', 'stop'].map((id) => box(document.getElementById(id))),
        meta: document.querySelector('meta[name=viewport]').content,
      };
    });
    fonts[`screen_font_px_${what}`] = m.font;
    check(m.font >= 8, `${what}: the screen's text is at least 8 px`, JSON.stringify(m.font));
    // Every column in view, or reachable by scrolling the screen's box.
    check(m.screen.left >= 0 && (m.screen.right <= m.viewport.width || m.box.scrollWidth >= m.screen.width),
      `${what}: the whole screen is in view or reachable`, JSON.stringify(m.screen));
    const fits = (b) => b.width >= 44 && b.height >= 44 && b.left >= 0 && b.right <= m.viewport.width && b.bottom <= m.page.scrollHeight;
    check(m.keys.length === 10 && m.keys.every(fits) && m.controls.every(fits),
      `${what}: ten key buttons, Ctrl-T and Stop, each at least 44 x 44 px and within the width`, JSON.stringify(m.keys.concat(m.controls)));
    // The buttons beside one another on the rows they share: Ctrl-T and Stop
    // at the ends of the key rows.
    const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const all = m.keys.concat(m.controls);
    check(all.every((a, i) => all.every((b, j) => i === j || !overlap(a, b))) && all.every((b) => !overlap(b, m.screen)),
      `${what}: no button covers another or the screen`, JSON.stringify(all));
    check(!/user-scalable\s*=\s*no|maximum-scale/.test(m.meta), `${what}: pinch zoom allowed`, m.meta);
    // The phone's own keyboard: a tap on the screen brings the typing field
    // (and so the keyboard), whose inserted text and Enter are the keys.
    await page.touchscreen.tap(m.screen.left + m.screen.width / 2, m.screen.top + m.screen.height / 3);
    check(await page.evaluate(() => document.activeElement.id) === 'typing', `${what}: a tap on the screen focuses the typing field`);
    const cdp = await page.createCDPSession();
    // A wrong digit taken back as such a keyboard does it: the field's
    // content deleted, with no key event.
    const prompt = () => page.evaluate(() => [...document.querySelectorAll('#screen .row')].map((r) => r.textContent.trimEnd())
      .find((t) => t.includes('選択してください')));
    await cdp.send('Input.insertText', { text: '9' });
    const typed = await page.waitForFunction(() => /\? 9$/.test([...document.querySelectorAll('#screen .row')].map((r) => r.textContent.trimEnd()).join('\n').split('\n').find((t) => t.includes('選択してください')) || ''),
      { timeout: 5000 }).then(() => true, () => false);
    await page.evaluate(() => { const t = document.getElementById('typing'); t.select(); document.execCommand('delete'); });
    const erased = await page.waitForFunction(() => /\?$/.test([...document.querySelectorAll('#screen .row')].map((r) => r.textContent.trimEnd()).find((t) => t.includes('選択してください')) || ''),
      { timeout: 5000 }).then(() => true, () => false);
    check(typed && erased, `${what}: the on-screen keyboard's text is echoed, and its deletion without a key event takes it back`, await prompt());
    await cdp.send('Input.insertText', { text: '1' });
    await page.keyboard.press('Enter');
    check(await shows(page, 'Ｈazen－Ｗilliams  式より流量Ｑ'), `${what}: text from the on-screen keyboard and Enter open the flow screen`);
    await page.close();
  }
  return fonts;
}

// ===== Clean cells: a coloured row with full-width text, the ↵, contrast =====
async function cleanCells(page, url) {
  await fresh(page, url);
  await waitForText(page, 'ファンクションキーより選択');
  // VELDOR's title rows end together at the screen's right edge: a row of
  // full-width cells does not stop short of the others, showing a notch of
  // the screen's black.
  // (Seen at a tablet's size, where the rounding of cell widths shows.)
  await page.setViewport({ width: 768, height: 1024, deviceScaleFactor: 2 });
  await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().right <= document.documentElement.clientWidth, { polling: 'raf' });
  const edge = await page.evaluate(() => {
    const rows = [...document.querySelectorAll('#screen .row')].filter((r) => r.lastElementChild && /\bb[1-7]\b/.test(r.lastElementChild.className));
    const right = Math.max(...rows.map((r) => r.lastElementChild.getBoundingClientRect().right));
    return { x: right - 0.5, top: Math.ceil(rows[0].getBoundingClientRect().top), bottom: Math.floor(rows[rows.length - 1].getBoundingClientRect().bottom),
      bg: getComputedStyle(rows[0].lastElementChild).backgroundColor };
  });
  // The last device pixel of the rows (two to a CSS pixel here).
  const strip = await shot(page, { x: edge.x, y: edge.top, width: 0.5, height: edge.bottom - edge.top });
  let notch = 0;
  for (let y = 0; y < strip.height; y++) if (!near(rgbAt(strip, 0, y), parseRgb(edge.bg))) notch++;
  check(notch === 0, 'clean cells (pixels): the coloured rows end together, no notch at their right edge', `${notch} of ${strip.height} pixels off`);
  await page.setViewport({ width: 1280, height: 900 });
  await press(page, ['8\n', 5]);
  await waitForText(page, 'Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式');
  // MIRTAS's title: black on yellow, full-width and half-width cells.
  const row = await page.evaluate(() => {
    for (const r of document.querySelectorAll('#screen .row')) {
      const coloured = [...r.children].filter((s) => /\bb[1-7]\b/.test(s.className));
      if (coloured.some((s) => s.classList.contains('w')) && coloured.some((s) => !s.classList.contains('w'))) {
        const boxes = coloured.map((s) => s.getBoundingClientRect());
        return { tops: boxes.map((b) => b.top), bottoms: boxes.map((b) => b.bottom), cells: boxes.map((b) => [b.left, b.right]),
          left: Math.min(...boxes.map((b) => b.left)),
          right: Math.max(...boxes.map((b) => b.right)), bg: getComputedStyle(coloured[0]).backgroundColor };
      }
    }
    return null;
  });
  check(!!row, 'clean cells: MIRTAS shows a coloured row with full-width and half-width text');
  if (!row) return;
  const top = Math.max(...row.tops), bottom = Math.min(...row.bottoms);
  check(Math.max(...row.tops) - Math.min(...row.tops) < 0.5 && Math.max(...row.bottoms) - Math.min(...row.bottoms) < 0.5,
    'clean cells: every cell of the coloured row has the same top and bottom', JSON.stringify(row));
  const clip = { x: Math.ceil(row.left), y: Math.floor(top), width: Math.floor(row.right - row.left) - 1, height: Math.ceil(bottom - top) };
  const img = await shot(page, clip);
  const bg = parseRgb(row.bg);
  // A band is a line of pixels without background across a cell; a glyph
  // that reaches the edge (a descender) covers only part of its cell.
  const banded = [];
  for (const y of [0, 1, img.height - 2, img.height - 1]) {
    for (const [l, r] of row.cells) {
      const x0 = Math.max(0, Math.ceil(l) - clip.x), x1 = Math.min(img.width, Math.floor(r) - clip.x);
      let bgPixels = 0;
      for (let x = x0; x < x1; x++) if (near(rgbAt(img, x, y), bg)) bgPixels++;
      if (x1 > x0 && bgPixels < (x1 - x0) / 2) banded.push(`line ${y}, cell ${Math.round(l)}-${Math.round(r)}`);
    }
  }
  let inked = 0;
  for (let y = 0; y < img.height; y++) for (let x = 0; x < img.width; x++) if (!near(rgbAt(img, x, y), bg)) { inked++; break; }
  check(banded.length === 0 && inked > img.height / 2,
    'clean cells (pixels): the coloured row\'s background fills every cell to its top and bottom, no band', `${banded.join('; ')}; ${inked} lines with text of ${img.height}`);
  await page.screenshot({ path: path.join(out, 'mirtas-title.png') });

  // The ↵ of a label: its glyph drawn whole in its column, not its left half.
  const sym = await page.evaluate(() => {
    const rows = document.querySelectorAll('#screen .row');
    const s = [...rows[rows.length - 1].querySelectorAll('span')].find((e) => e.textContent === '\u21B5');
    if (!s) return null;
    const b = s.getBoundingClientRect();
    const probe = document.createElement('span');
    probe.textContent = '0';
    rows[0].appendChild(probe);
    const ch = probe.getBoundingClientRect().width;
    probe.remove();
    return { left: b.left, top: b.top, width: b.width, height: b.height, ch };
  });
  check(!!sym && Math.abs(sym.width - sym.ch) < 0.5, 'the label line\'s ↵ takes one column', JSON.stringify(sym));
  if (sym) {
    // A glyph cut to its column is cut at the column's edge, showing its
    // arrowhead and stroke (a ←); a whole ↵ stays inside the column, its
    // upright stroke in the column's right third.
    const g = await shot(page, { x: Math.ceil(sym.left), y: Math.floor(sym.top), width: Math.floor(sym.ch), height: Math.floor(sym.height) });
    const ink = (x, y) => !near(rgbAt(g, x, y), [0, 0, 0], 80);
    const inkRows = (x) => { let n = 0; for (let y = 0; y < g.height; y++) if (ink(x, y)) n++; return n; };
    const columns = [...Array(g.width).keys()].map(inkRows);
    const upright = Math.max(...columns.slice(Math.floor(g.width * 2 / 3)));
    check(columns[g.width - 1] === 0 && upright >= 5,
      'the label line\'s ↵ is whole (pixels): inside its column, its upright stroke on the right', `ink rows per pixel column: ${columns.join(' ')}`);
  }

  // Every text colour on its background: the colour on black, and black on
  // the colour for reverse video.
  const colours = await page.evaluate(() => {
    const probe = (cls) => { const s = document.createElement('span'); s.className = cls; document.body.appendChild(s);
      const c = getComputedStyle(s); const r = [c.color, c.backgroundColor]; s.remove(); return r; };
    const black = probe('b0')[1];
    const r = [];
    for (let b = 1; b <= 7; b++) r.push({ cls: 'f' + b, fg: probe('f' + b)[0], bg: black }, { cls: 'f0 b' + b, fg: probe('f0')[0], bg: probe('b' + b)[1] });
    return r;
  });
  const low = colours.map((c) => ({ ...c, ratio: contrast(parseRgb(c.fg), parseRgb(c.bg)) })).filter((c) => c.ratio < 4.5);
  check(low.length === 0, 'every screen colour has a contrast of at least 4.5:1 on its background', JSON.stringify(low));
}

// ===== The key labels of the screen: a click or tap is that key =====
async function labelClicks(page, url, menu) {
  await fresh(page, url);
  await waitForText(page, menu.dumps[0][3].trim());
  // Key 10's cell has a two-digit number; its last column is the screen's.
  const flowTitle = 'Ｈazen－Ｗilliams  式より流量Ｑ（ｍ3／sec）を求める。';
  let p = await labelCell(page, 3);  // inside "1HW(Q)↵"
  await page.mouse.click(p.x, p.y);
  check(await shows(page, flowTitle), 'label click: a click on label 1 of the screen opens the flow screen');
  await page.screenshot({ path: path.join(out, 'label-clicked.png') });
  p = await labelCell(page, 79);  // the last column: key 10's cell
  await page.mouse.click(p.x, p.y);
  await waitForText(page, menu.dumps[0][3].trim());
  sameScreen(await screenRows(page), menu.dumps[0], 'label click: a click on the last column (key 10) leaves to the main menu');
  // Hidden labels: a click on the blank line does nothing.
  await page.keyboard.down('Control');
  await page.keyboard.press('t');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => { const r = document.querySelectorAll('#screen .row'); return r[r.length - 1].textContent.trim() === ''; });
  const buttons = await page.$$eval('#keys button', (bs) => bs.map((b) => b.textContent));
  check(buttons.every((t, i) => t === 'F' + (i + 1)), 'labels hidden: the key buttons name only their keys', buttons.join(' | '));
  p = await labelCell(page, 3);
  await page.mouse.click(p.x, p.y);
  await page.keyboard.type('x');
  const promptRow = menu.dumps[0].findIndex((l) => l.includes('選択してください'));
  await page.waitForFunction((r) => document.querySelectorAll('#screen .row')[r].textContent.trimEnd().endsWith('? x'), {}, promptRow);
  check((await screenRows(page))[promptRow].endsWith('? x'), 'labels hidden: a click on the blank label line does nothing');
}

// ===== Help =====
async function help(page, url, menu) {
  await fresh(page, url);
  await waitForText(page, menu.dumps[0][3].trim());
  const title = await page.title();
  check(/VELDOR/.test(title) && /MIRTAS/.test(title) && /[\u3040-\u30ff\u4e00-\u9fff]/.test(title) && /hydraulics/i.test(title),
    'the page title names the programs in Japanese and English', title);
  const name = await page.$eval('#help-button', (b) => [b.textContent, b.getAttribute('aria-label')]);
  check(name[0] === '?' && name[1] === 'ヘルプ / Help', 'help: a "?" control named ヘルプ / Help', JSON.stringify(name));
  // Opened by keyboard alone: Tab to the control, Enter.
  await page.focus('#help-button');
  await page.keyboard.press('Enter');
  const open = await page.evaluate(() => ({ hidden: document.getElementById('help').hidden, expanded: document.getElementById('help-button').getAttribute('aria-expanded'),
    ja: document.querySelector('#help [lang=ja]').textContent, en: document.querySelector('#help [lang=en]').textContent }));
  const topics = ['F1', 'Enter', 'Esc', 'Ctrl-T', 'Stop', 'Shift-JIS', 'veldor calc', 'mirtas table'];
  check(!open.hidden && open.expanded === 'true' && topics.every((t) => open.ja.includes(t) && open.en.includes(t)) &&
    /Hazen/.test(open.en) && /一覧表/.test(open.ja) && /[Pp]rint/.test(open.en) && /印刷/.test(open.ja) && /[Dd]ownload/.test(open.en),
    'help: Enter on the control opens a panel in Japanese and English on the keys, typing, printing, downloads and the command line', JSON.stringify(open));
  await page.screenshot({ path: path.join(out, 'help-open.png'), fullPage: true });
  // Esc closes it and is not a key of the program: the next digit is typed
  // at the prompt, not taken as Esc then a digit.
  await page.keyboard.press('Escape');
  const closed = await page.evaluate(() => ({ hidden: document.getElementById('help').hidden, focus: document.activeElement.id,
    expanded: document.getElementById('help-button').getAttribute('aria-expanded') }));
  check(closed.hidden && closed.expanded === 'false' && closed.focus === 'help-button', 'help: Esc closes it, the focus back on its control', JSON.stringify(closed));
  await page.focus('#typing');
  await page.keyboard.type('1');
  const promptRow = menu.dumps[0].findIndex((l) => l.includes('選択してください'));
  const typedOne = await page.waitForFunction((r) => document.querySelectorAll('#screen .row')[r].textContent.trimEnd().endsWith('? 1'),
    { timeout: 5000 }, promptRow).then(() => true, () => false);
  check(typedOne, 'help: the Esc that closed it did not reach the program');
  await page.keyboard.press('Backspace');
  await page.click('#help-button');
  const again = await page.$eval('#help', (h) => h.hidden);
  await page.click('#help-button');
  check(!again && await page.$eval('#help', (h) => h.hidden), 'help: the control opens and closes it');
  await page.screenshot({ path: path.join(out, 'help-closed.png') });
}

// ===== Offline: the site from the service worker's cache =====
// The service worker's version, as the build writes it into sw.js.
const swVersion = (dir) => (/const VERSION = '([^']*)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8')) || [])[1];
const cacheNames = (page) => page.evaluate(() => caches.keys());

async function offline(browser) {
  // A copy of the site, so that a new build of it can be made here.
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-site-'));
  fs.cpSync(path.resolve(site), copy, { recursive: true });
  const server = await serve(copy);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const failed = [];
  page.on('requestfailed', (r) => failed.push(r.url() + ' ' + (r.failure() || {}).errorText));
  page.on('response', (r) => { if (r.status() >= 400) failed.push(r.url() + ' ' + r.status()); });
  await fresh(page, url);
  await waitForText(page, 'ファンクションキーより選択');
  check(failed.length === 0, 'no request of the page fails on load (favicon, icons, manifest)', failed.join('\n'));
  const manifest = await page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    const icons = await Promise.all(m.icons.map(async (i) => ({ ...i, ok: (await fetch(i.src)).ok })));
    return { name: m.name, theme: m.theme_color, icons };
  });
  check(/VELDOR/.test(manifest.name) && !!manifest.theme && manifest.icons.some((i) => i.sizes === '512x512' && i.ok) &&
    manifest.icons.some((i) => i.sizes === '192x192' && i.ok), 'manifest: a name, a theme and icons of 192 and 512 px in the site', JSON.stringify(manifest));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 10000 });
  const first = swVersion(copy);
  check(JSON.stringify(await cacheNames(page)) === JSON.stringify(['veldor-' + first]), 'offline: the site kept in the cache of its build', first);
  // A new build (one file changed, sw.js written again by the build's step):
  // a new version, whose cache takes the old one's place.
  fs.appendFileSync(path.join(copy, 'page.css'), '\n/* another build */\n');
  const rebuilt = spawnSync('cmake', [`-DSITE_DIR=${copy}`, `-DTEMPLATE=${path.join(__dirname, '../../src/web/sw.js.in')}`,
    '-P', path.join(__dirname, '../../src/web/site_version.cmake')]);
  const second = swVersion(copy);
  check(rebuilt.status === 0 && second && second !== first, 'offline: a changed file gives the service worker a new version', `${first} -> ${second} ${rebuilt.stderr}`);
  await fresh(page, url);
  const replaced = await page.waitForFunction(async (v) => JSON.stringify(await caches.keys()) === JSON.stringify(['veldor-' + v]),
    { timeout: 10000 }, second).then(() => true, () => false);
  check(replaced, 'offline: after a reload the new build\'s cache replaces the old one', JSON.stringify(await cacheNames(page)));
  await page.waitForFunction(() => !!navigator.serviceWorker.controller);
  // The server gone: the page, the worker and the module come from the cache.
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
  await fresh(page, url);
  await press(page, FLOW);
  check(await shows(page, '＝  0.0806（ｍ3／sec）'), 'offline: with the server gone the page loads and computes the flow case');
  await context.close();
  fs.rmSync(copy, { recursive: true, force: true });
}

// ===== Accessibility: axe-core on three screens, the live region =====
async function runAxe(page, what) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  check(bad.length === 0, `axe-core: no serious or critical violation on ${what}`,
    bad.map((v) => `${v.impact} ${v.id}: ${v.help}\n  ` + v.nodes.slice(0, 3).map((n) => n.target.join(' ') + ' ' + n.failureSummary).join('\n  ')).join('\n'));
}
async function accessible(page, url) {
  await fresh(page, url);
  await waitForText(page, 'ファンクションキーより選択');
  await runAxe(page, 'the main menu');
  // The screen before the computation seen (a wait drawn), then key 7.
  await press(page, FLOW.slice(0, -1));
  await waitForText(page, '120');
  await press(page, [7]);
  await waitForText(page, '＝  0.0806（ｍ3／sec）');
  const spoken = await page.$eval('#spoken', (s) => [s.textContent, s.getAttribute('aria-live')]);
  check(spoken[1] === 'polite' && spoken[0].includes('0.0806') && /\?\s*$/.test(spoken[0]) && !spoken[0].includes('Ｈazen'),
    'live region: after the computation it reads the changed result line and the prompt, not the unchanged title', spoken[0]);
  // Typing at the prompt is not said again: only its echo changed.
  await page.focus('#typing');
  await page.keyboard.type('5');
  await page.waitForFunction(() => window.veldorPage.waiting && /\? 5\s*$/m.test([...document.querySelectorAll('#screen .row')].map((r) => r.textContent.trimEnd()).join('\n')));
  const afterEcho = await page.$eval('#spoken', (s) => s.textContent);
  await page.keyboard.press('Backspace');
  check(afterEcho === spoken[0], 'live region: a typed character\'s echo is not read again', afterEcho);
  await runAxe(page, 'a calculator screen');
  await press(page, [9]);
  await page.waitForFunction(() => window.veldorPage.jobs === 1 && document.getElementById('printed').textContent.includes('0.0806'));
  await runAxe(page, 'the print pane');
  // By keyboard alone: Tab reaches the key buttons, Enter presses one.
  await page.focus('#keys button[data-key="10"]');
  await page.keyboard.press('Enter');
  check(await shows(page, 'ファンクションキーより選択'), 'keyboard alone: Enter on key button 10 leaves the flow screen');
}

// ===== The chart of a table, its readings and its downloads =====
// A file the page downloads, by its name (waits for it).
async function downloaded(page, button, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-dl-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, ...(page.browserContext().id ? { browserContextId: page.browserContext().id } : {}) });
  await page.click(button);
  const file = path.join(dir, name);
  for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
  await new Promise((r) => setTimeout(r, 100));
  const got = fs.existsSync(file) ? fs.readFileSync(file) : Buffer.alloc(0);
  fs.rmSync(dir, { recursive: true, force: true });
  return got;
}
// The native command line's CSV of a table (null without the native build).
function nativeCsv(args) {
  if (!nativeBin || !fs.existsSync(path.join(nativeBin, 'mirtas'))) return null;
  return spawnSync(path.join(nativeBin, 'mirtas'), ['table', ...args, '--format', 'csv']).stdout;
}

// The chart of the table of k rows drawn (its rows come after the table's
// wait line, asked of the module by the page).
const chartOf = (page, k) => page.waitForFunction((n) => window.veldorChart.table && window.veldorChart.table.k === n &&
  !!document.querySelector('#chart svg'), { timeout: 20000 }, k);

async function chart(page, url) {
  // A printed table of 12 rows, by each method: the chart has every row,
  // each as printed, and its CSV is the command line's.
  for (const [key, method, name, I0] of [['MANN', 'manning', 'Manning', '0'], ['KUTT', 'kutter', 'Kutter', '0.001']]) {
    await fresh(page, url);
    const SMALL = [...PIPE, `3\n${I0}\n4\n12\n9\n${key}\n`];
    await press(page, ['8\n', 5, ...SMALL]);
    await waitForText(page, ANY_KEY);
    await chartOf(page, 12);
    const printed = headless('mirtas', [...SMALL, 'x', 10]).printed.toString('utf8');
    const printedRows = printed.split('\n').filter((l) => /^\s+\d+\.\d{4}\s/.test(l)).map((l) => l.trim().split(/\s+/));
    const small = await page.evaluate(() => ({ hidden: document.getElementById('chartpane').hidden, rows: window.veldorChart.rows,
      caption: document.getElementById('chart-caption').textContent }));
    check(!small.hidden && small.rows === 12 && printedRows.length === 12 && small.caption.startsWith(`${name}: D = 0.2 m, n = 0.013, 12 rows`),
      `chart (${name}): after a printed table of 12 rows, a chart of all 12`, JSON.stringify(small));
    // Pointing at the chart reads a row: the values of the printed row, in full.
    const box = await page.$eval('#chart svg', (e) => { e.scrollIntoView(); const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
    await page.mouse.move(box.x + box.w * 0.99, box.y + box.h / 2);
    const last = await page.$eval('#chart-readout', (r) => r.textContent);
    const m = /j = (\d+)\s+I = (\S+)\s+V = (\S+) m\/s\s+Q = (\S+) m3\/s/.exec(last);
    const row = m && printedRows[+m[1] - 1];
    // A finger's touch reads a row too: the left end, the first row.
    await page.touchscreen.tap(box.x + box.w * 0.11, box.y + box.h / 2);
    const touched = await page.$eval('#chart-readout', (r) => r.textContent);
    check(/^j = 1 /.test(touched), `chart (${name}): a touch at the left end reads the first row`, touched);
    check(!!m && m[1] === '12' && row && [m[2], m[3], m[4]].every((v, i) => Number(v).toFixed(4) === row[2 + i]),
      `chart (${name}): the pointer at the right end reads the last row, in full digits, as printed to 4 decimals`, last + '\n' + (row || []).join(' '));
    if (method === 'manning') {
      // By keyboard: Tab from the last download button to the chart, then
      // Home, an arrow key and End choose rows.
      await page.focus('#download-table-csv');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Home');
      await page.keyboard.press('ArrowRight');
      const second = await page.$eval('#chart-readout', (r) => r.textContent);
      await page.keyboard.press('End');
      const end = await page.$eval('#chart-readout', (r) => r.textContent);
      check(/^j = 2 /.test(second) && /^j = 12 /.test(end), 'chart: reached with Tab, Home, an arrow key and End choose its rows', second + ' / ' + end);
      await page.screenshot({ path: path.join(out, 'chart.png'), fullPage: true });
      await runAxe(page, 'the chart pane');
    }
    const csv = await downloaded(page, '#download-table-csv', 'mirtas-table.csv');
    const expected = nativeCsv([method, 'D=0.2', 'n=0.013', `I0=${I0}`, 'p=0.0005', 'k=12']);
    check(csv.toString('utf8').startsWith('j,D [m],n,I,V [m/s],Q [m3/s],status,message\r\n') && csv.toString().split('\n').length === 14 &&
      (expected === null || csv.equals(expected)), `chart (${name}): the rows downloaded as CSV, byte for byte those of \`mirtas table … --format csv\``,
      csv.toString('utf8').slice(0, 300) + '\nexpected:\n' + String(expected).slice(0, 300));
  }

  // A screen table of 20,000 rows: 10,000 of them, evenly, first and last.
  await fresh(page, url);
  await press(page, ['8\n', 5, ...PIPE, '4\n20000\n7\nMANN\n']);
  await waitForText(page, ANY_KEY, 60000);
  await chartOf(page, 20000);
  const big = await page.evaluate(() => {
    const d = document.querySelector('#chart .series-v').getAttribute('d');
    window.veldorChart.select(0);
    const first = document.getElementById('chart-readout').textContent;
    window.veldorChart.select(9999);
    return { rows: window.veldorChart.rows, points: d.split(/[ML]/).length - 1, first, last: document.getElementById('chart-readout').textContent,
      caption: document.getElementById('chart-caption').textContent };
  });
  check(big.rows === 10000 && big.points === 10000 && /^j = 1 /.test(big.first) && /^j = 20000 /.test(big.last) &&
    big.caption.includes('10,000 of 20,000 rows'), 'chart: a table of 20,000 rows drawn with 10,000 of them, from the first to the last', JSON.stringify(big));

  // The chart as an SVG file; the CSV has every row, not the chart's.
  const svg = (await downloaded(page, '#download-chart-svg', 'mirtas-chart.svg')).toString('utf8');
  check(/^<\?xml/.test(svg) && /<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/.test(svg) && (svg.match(/L/g) || []).length >= 2 * 9999,
    'chart: downloaded as an SVG file with both lines', svg.slice(0, 200));
  const bigCsv = await downloaded(page, '#download-table-csv', 'mirtas-table.csv');
  const bigExpected = nativeCsv(['manning', 'D=0.2', 'n=0.013', 'I0=0', 'p=0.0005', 'k=20000']);
  check(bigCsv.toString().split('\r\n').length === 20002 && (bigExpected === null || bigCsv.equals(bigExpected)),
    'chart: the CSV of the 20,000-row table has every row, as the command line writes them', `${bigCsv.length} bytes`);

  // A negative n gives negative V and Q: both lines stay inside the plot.
  await fresh(page, url);
  await press(page, ['8\n', 5, '1\n0.2\n6\n-0.013\n', '4\n50\n7\nMANN\n']);
  await waitForText(page, ANY_KEY, 60000);
  await chartOf(page, 50);
  const inside = await page.evaluate(() => {
    const plot = [...document.querySelectorAll('#chart rect')].find((r) => r.getAttribute('fill') === 'none');
    const [x0, y0] = [+plot.getAttribute('x'), +plot.getAttribute('y')];
    const [x1, y1] = [x0 + +plot.getAttribute('width'), y0 + +plot.getAttribute('height')];
    const out = [];
    for (const cls of ['series-v', 'series-q']) {
      const points = document.querySelector(`#chart .${cls}`).getAttribute('d').split(/[ML]/).filter(Boolean).map((p) => p.trim().split(' ').map(Number));
      for (const [x, y] of points) if (!(x >= x0 - 0.01 && x <= x1 + 0.01 && y >= y0 - 0.01 && y <= y1 + 0.01)) out.push([cls, x, y]);
      if (points.length !== 50) out.push([cls, 'points', points.length]);
    }
    return out;
  });
  check(inside.length === 0, 'chart: with a negative n both lines stay inside the plot area', JSON.stringify(inside.slice(0, 5)));
}

async function main() {
  const server = await serve(path.resolve(site));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium);
  const figures = {};
  try {
    const page = await isolatedPage(browser);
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
      const label = t.replace(/^F\d+\n?/, '');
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
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, ...(page.browserContext().id ? { browserContextId: page.browserContext().id } : {}) });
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

    // ===== A 3,000,000-row table streams; Stop ends it as Ctrl-C does =====
    // (long enough that Stop lands in the middle of it: 200,000 rows now end
    // within the few frames a click takes)
    await fresh(page, url);
    await press(page, ['8\n', 5, ...PIPE, '4\n3000000\n7\n']);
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
    const fromFile = await isolatedPage(browser);
    await fromFile.goto('file://' + path.join(path.resolve(site), 'index.html'), { waitUntil: 'load' });
    const fileStatus = await fromFile.waitForFunction(() => document.getElementById('status').textContent, { timeout: 5000 })
      .then((h) => h.jsonValue(), () => '');
    check(fileStatus.includes('serve this folder over http'), 'opened from a file: the page says it must be served', fileStatus);
    await fromFile.close();

    // ===== The page on every device, clean cells, the labels, help, offline, accessibility =====
    Object.assign(figures, await devices(browser, url));
    await cleanCells(page, url);
    await labelClicks(page, url, menu);
    await help(page, url, menu);
    await offline(browser);
    await accessible(page, url);
    await chart(page, url);

    // ===== Figures: a 1,000,000-row table, page against native headless =====
    // (timed as the table benchmark times it)
    if (nativeBin && fs.existsSync(path.join(nativeBin, 'mirtas'))) {
      const times = { native: [], page: [] };
      for (let round = 0; round < 3; round++) {
        times.native.push((await headlessTable(path.join(nativeBin, 'mirtas'), 1000000)).ms);
        times.page.push((await pageTable(page, url, 1000000)).ms);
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
