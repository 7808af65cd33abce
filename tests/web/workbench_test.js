// The page as an engineer's workbench, in headless Chromium at a phone's,
// a tablet's and a desktop's size: the print pane's long lines reachable
// and never clipped, the printout on A4 with its header and page numbers.
//
//   node workbench_test.js --site DIR --out DIR
//
// Screenshots go to --out.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { serve, launch, waitForText } = require('./page_support');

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
const site = path.resolve(args.site), out = path.resolve(args.out);
fs.mkdirSync(out, { recursive: true });

// A key script: strings are typed ('\n' is Enter), numbers function keys.
async function press(page, script) {
  for (const k of script) {
    if (typeof k === 'number') { await page.keyboard.press('F' + k); continue; }
    for (const part of k.split(/(\n)/)) {
      if (part === '\n') await page.keyboard.press('Enter');
      else if (part) await page.keyboard.type(part);
    }
  }
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : '\n' + detail));
  if (!ok) failures++;
}

async function fresh(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.veldorPage && window.veldorPage.running && window.veldorPage.firstDrawMs !== null);
}

const SIZES = [[390, 844, true], [820, 1180, true], [1366, 900, false]];
const PIPE = ['1\n0.2\n6\n0.013\n'];
const ANY_KEY = 'なにか、キーを押してください。';

// ===== The print pane: a printed Manning table, its longest line reachable =====
async function printPane(browser, url) {
  for (const [width, height, mobile] of SIZES) {
    const what = `${width}x${height}`;
    const page = await browser.newPage();
    page.on('pageerror', (e) => check(false, `${what}: no error in the page`, String(e)));
    await page.setViewport({ width, height, isMobile: mobile, hasTouch: mobile });
    await fresh(page, url);
    await waitForText(page, 'ファンクションキーより選択');
    await press(page, ['8\n', 5, ...PIPE, '3\n0\n4\n12\n9\nMANN\n']);
    await waitForText(page, ANY_KEY);
    await page.waitForFunction(() => window.veldorPage.jobs === 1 && document.getElementById('printed').textContent.includes('Ｑ（'));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    // The line that reaches furthest right, scrolled to its end: its last
    // character inside the pane's visible box, and no block narrower than
    // what it holds (content-visibility clips a block's overflow).
    const m = await page.evaluate(() => {
      const pre = document.getElementById('printed');
      pre.scrollIntoView();
      pre.scrollLeft = pre.scrollWidth;
      const view = pre.getBoundingClientRect();
      let far = null;
      for (const block of pre.querySelectorAll('.job > div')) {
        const text = block.firstChild ? block.firstChild.data : '';
        for (let at = 0, nl; at < text.length; at = nl + 1) {
          nl = text.indexOf('\n', at);
          if (nl < 0) nl = text.length;
          const line = text.slice(at, nl).trimEnd();
          if (!line) continue;
          const range = document.createRange();
          range.setStart(block.firstChild, at + line.length - 1);
          range.setEnd(block.firstChild, at + line.length);
          const r = range.getBoundingClientRect();
          if (!far || r.right > far.right) far = { right: r.right, left: r.left, top: r.top, line };
        }
      }
      const blocks = [...pre.querySelectorAll('.job > div')].map((b) => ({ scroll: b.scrollWidth, client: b.clientWidth }));
      return { far, view: { left: view.left, right: view.right, top: view.top, bottom: view.bottom },
        scrollWidth: pre.scrollWidth, clientWidth: pre.clientWidth, scrollLeft: pre.scrollLeft, blocks };
    });
    await page.screenshot({ path: path.join(out, `print-pane-${what}.png`) });
    const inside = m.far && m.far.left >= m.view.left - 1 && m.far.right <= m.view.right + 1;
    check(inside && m.far.line.includes('Ｑ（'), `${what}: the print pane's longest line is reachable to its last character`, JSON.stringify(m));
    check(m.blocks.length > 0 && m.blocks.every((b) => b.scroll <= b.client + 1), `${what}: no block of the print pane clips its lines`, JSON.stringify(m.blocks));
    if (width === 390) check(m.scrollWidth > m.clientWidth, `${what}: the pane scrolls sideways on the phone`, JSON.stringify(m));
    if (width === 390) await printSheet(page, what);
    await page.close();
  }
}

// ===== The printout: the print style sheet, and a PDF of it =====
async function printSheet(page, what) {
  await page.emulateMediaType('print');
  const sheet = await page.evaluate(() => {
    const h = document.getElementById('print-header');
    const r = h.getBoundingClientRect();
    const hidden = ['console', 'printbar', 'chartpane'].map((id) => getComputedStyle(document.getElementById(id)).display);
    return { text: h.textContent, height: r.height, top: r.top, hidden, whiteSpace: getComputedStyle(document.getElementById('printed')).whiteSpace };
  });
  await page.screenshot({ path: path.join(out, `print-media-${what}.png`), fullPage: true });
  check(sheet.height > 0 && sheet.text.includes('VELDOR・MIRTAS') && /\d{4}-\d\d-\d\d \d\d:\d\d/.test(sheet.text) &&
    sheet.hidden.every((d) => d === 'none') && sheet.whiteSpace === 'pre',
    'print style sheet: a header with the title and the date, the screen and buttons left out, the fixed-width lines kept', JSON.stringify(sheet));
  await page.emulateMediaType(null);
  // Printed to PDF as the print dialog's "Save as PDF" would: A4 pages, each
  // headed with the title, the date and its number.
  const pdf = await page.pdf({ preferCSSPageSize: true, displayHeaderFooter: false });
  const file = path.join(out, 'printout.pdf');
  fs.writeFileSync(file, pdf);
  const info = spawnSync('pdfinfo', [file]);
  const text = spawnSync('pdftotext', ['-layout', file, '-']);
  if (info.error || text.error) {
    console.log('skip printout PDF checks: no pdfinfo/pdftotext (poppler-utils)');
    return;
  }
  const infoText = info.stdout.toString(), pdfText = text.stdout.toString();
  const pages = +(/Pages:\s+(\d+)/.exec(infoText) || [])[1];
  check(/Page size:\s+59[45]\.\d+ x 84[12]\.\d+ pts \(A4\)/.test(infoText), 'printout: the PDF is A4', infoText);
  const sheets = pdfText.split('\f').filter((p) => p.trim());
  check(pages >= 1 && sheets.length === pages && sheets.every((p, i) => p.includes('VELDOR・MIRTAS') && new RegExp(`\\b${i + 1}\\s*/\\s*${pages}\\b`).test(p) &&
    /\d{4}-\d\d-\d\d \d\d:\d\d/.test(p)), 'printout: every page headed with the title, the date and "page / pages"', pdfText.slice(0, 1500));
  check(pdfText.includes('Ｑ（ｍ3／sec）') && pdfText.includes('0.0130'), 'printout: the printed table is on the sheet, its long line whole', pdfText.slice(0, 1500));
}

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium);
  try {
    await printPane(browser, url);
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
