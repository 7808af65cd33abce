// The page as an engineer's workbench, in headless Chromium at a phone's,
// a tablet's and a desktop's size: the print pane's long lines reachable
// and never clipped, the printout on A4 with its header and page numbers.
//
//   node workbench_test.js --site DIR --out DIR --headless-bin DIR
//
// Screenshots go to --out.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { serve, launch, waitForText, isolatedPage, browserOrSkip, scriptArgs } = require('./page_support');

const { puppeteer, chromium } = browserOrSkip();
const args = scriptArgs();
const site = path.resolve(args.site), out = path.resolve(args.out);
// The headless wrappers, which node_compare holds to the native programs
// byte for byte: the command line's expected output.
const headlessBin = path.resolve(args['headless-bin']);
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
    const page = await isolatedPage(browser);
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
    await chartReadable(page, what);
    if (width === 390) await printSheet(page, what);
    await page.close();
  }
}

// ===== Print jobs kept across a reload; a job past what the page keeps =====
async function printKept(browser, url) {
  const page = await isolatedPage(browser);
  page.on('pageerror', (e) => check(false, 'print jobs kept: no error in the page', String(e)));
  await page.setViewport({ width: 1366, height: 900 });
  await fresh(page, url);
  await page.waitForFunction(() => window.veldorPage.printsRestored, { timeout: 20000 });
  await waitForText(page, 'ファンクションキーより選択');
  await press(page, ['8\n', 5, ...PIPE, '3\n0\n4\n12\n9\nMANN\n']);
  await waitForText(page, ANY_KEY);
  await page.waitForFunction(() => window.veldorPage.jobs === 1, { timeout: 20000 });
  const one = await downloaded(page, '#download-utf8', 'veldor-printer.txt');
  const oneSjis = await downloaded(page, '#download-sjis', 'veldor-printer-sjis.txt');
  // The same table again, the page keeping a little more than the first:
  // the second keeps a first part and offers a file (the picker a stand-in
  // that gathers what is written).
  await page.evaluate((n) => {
    window.veldorPage.keepBytes = n;
    window.saved = [];
    window.showSaveFilePicker = async () => ({ createWritable: async () => ({
      write: async (d) => { window.saved.push(...new Uint8Array(await new Blob([d]).arrayBuffer())); },
      close: async () => { window.savedClosed = true; } }) });
  }, one.length + oneSjis.length + 300);
  await press(page, ['x', '9\nMANN\n']);
  await page.waitForFunction(() => window.veldorPage.jobs === 2 && !!document.querySelector('#printed .save-on:not([hidden])'), { timeout: 20000 }).catch(() => {});
  const noted = await page.$$eval('#printed .cut', (n) => n.map((e) => e.textContent).join(''));
  const m = /the downloads hold its first (\d+) bytes/.exec(noted);
  const both = await downloaded(page, '#download-utf8', 'veldor-printer.txt');
  check(!!m && +m[1] < one.length && both.equals(Buffer.concat([one, one.subarray(0, +m[1])])),
    'a job past what the page keeps: it says so, and the download holds the first part of it', noted + '\n' + both.length);
  await page.click('#printed .save-on');
  await page.waitForFunction(() => window.savedClosed, { timeout: 10000 }).catch(() => {});
  const saved = Buffer.from(await page.evaluate(() => window.saved));
  check(saved.equals(one), 'a job past what the page keeps: the file chosen gets all of it', `${saved.length} bytes, expected ${one.length}`);
  // A reload shows both again and downloads what was kept.
  await page.evaluate(() => window.veldorPage.printsStored());
  await fresh(page, url);
  await page.waitForFunction(() => window.veldorPage.printsRestored, { timeout: 20000 });
  const after = await page.evaluate(() => ({ jobs: window.veldorPage.jobs, text: document.getElementById('printed').textContent }));
  const again = await downloaded(page, '#download-utf8', 'veldor-printer.txt');
  const againSjis = await downloaded(page, '#download-sjis', 'veldor-printer-sjis.txt');
  check(after.jobs === 2 && after.text.includes('Ｑ（ｍ3／sec）') && again.equals(both) && againSjis.subarray(0, oneSjis.length).equals(oneSjis),
    'print jobs: kept across a reload, shown and downloaded as before', JSON.stringify({ jobs: after.jobs, bytes: again.length, expected: both.length }));
  await page.click('#print-clear');
  await page.evaluate(() => window.veldorPage.printsStored());
  await fresh(page, url);
  await page.waitForFunction(() => window.veldorPage.printsRestored, { timeout: 20000 });
  check(await page.evaluate(() => window.veldorPage.jobs) === 0, 'print jobs: Clear removes them for good');
  await page.close();
}

// ===== The chart of that table: legible ticks, a caption and the data for a screen reader =====
async function chartReadable(page, what) {
  await page.waitForFunction(() => window.veldorChart.table && window.veldorChart.table.k === 12 && !!document.querySelector('#chart svg'), { timeout: 20000 });
  const c = await page.evaluate(() => {
    const svg = document.querySelector('#chart svg');
    const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
    const texts = [...svg.querySelectorAll('g text')];
    const px = texts.map((t) => parseFloat(getComputedStyle(t).fontSize) * scale);
    const table = document.getElementById('chart-data');
    const described = document.getElementById(svg.getAttribute('aria-describedby'));
    const rows = [...table.querySelectorAll('tbody tr')].map((r) => [...r.cells].map((d) => d.textContent));
    const overflow = svg.getBoundingClientRect().right - document.documentElement.clientWidth;
    return { smallest: Math.min(...px), texts: texts.length, described: described ? described.textContent : null,
      caption: table.caption ? table.caption.textContent : null, heads: [...table.querySelectorAll('th')].map((h) => h.textContent), rows, overflow,
      readout: window.veldorChart.rows };
  });
  check(c.texts > 5 && c.smallest >= 11, `${what}: the chart's tick labels are at least 11 px`, JSON.stringify({ smallest: c.smallest, texts: c.texts }));
  check(!!c.described && c.described.startsWith('Manning: D = 0.2 m, n = 0.013, 12 rows') && c.caption === c.described &&
    c.heads.join('|') === 'j|I|V (m/s)|Q (m3/s)' && c.rows.length === 12 && c.rows[0][0] === '1' && c.rows[11][1] === '0.006',
    `${what}: the chart is described by its caption, its data a table of the 12 rows`, JSON.stringify(c).slice(0, 600));
  check(c.overflow <= 1, `${what}: the chart fits the width`, String(c.overflow));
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
  // A second job (the table printed again): Print last job leaves the first out.
  await press(page, ['x', '9\nMANN\n']);
  await page.waitForFunction(() => window.veldorPage.jobs === 2, { timeout: 20000 });
  await page.emulateMediaType('print');
  const shownJobs = (last) => page.evaluate((l) => {
    document.body.classList.toggle('print-last', l);
    return [...document.querySelectorAll('#printed .job')].filter((j) => getComputedStyle(j).display !== 'none').length;
  }, last);
  const all = await shownJobs(false), last = await shownJobs(true);
  await shownJobs(false);
  await page.emulateMediaType(null);
  check(all === 2 && last === 1, 'printout: the whole pane prints both jobs, "Print last job" only the last', JSON.stringify({ all, last }));
}

// ===== Every digit on a tap: the flow computed, Q tapped =====
const FLOW = [1, 1, '0.3\n', 3, '0.005\n', 4, '120\n', 7];
async function runAxe(page, what) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  check(bad.length === 0, `axe-core: no serious or critical violation on ${what}`,
    bad.map((v) => `${v.impact} ${v.id}: ${v.help}\n  ` + v.nodes.slice(0, 3).map((n) => n.target.join(' ') + ' ' + n.failureSummary).join('\n  ')).join('\n'));
}
async function fullDigits(browser, url) {
  for (const [width, height, mobile] of SIZES) {
    const what = `${width}x${height}`;
    const page = await isolatedPage(browser);
    page.on('pageerror', (e) => check(false, `${what}: no error in the page`, String(e)));
    await page.setViewport({ width, height, isMobile: mobile, hasTouch: mobile });
    await fresh(page, url);
    await waitForText(page, 'ファンクションキーより選択');
    await press(page, FLOW);
    await waitForText(page, '＝  0.0806（ｍ3／sec）');
    await page.waitForFunction(() => [...document.querySelectorAll('#fields .field')].some((b) => b.getAttribute('aria-label').startsWith('Q ')));
    // The button of Q lies over the characters "0.0806" on the screen.
    const spot = await page.evaluate(() => {
      const b = [...document.querySelectorAll('#fields .field')].find((e) => e.getAttribute('aria-label').startsWith('Q '));
      b.scrollIntoView({ block: 'center' });
      const row = [...document.querySelectorAll('#screen .row')].find((r) => r.textContent.includes('＝  0.0806'));
      const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
      let text = null;
      for (let n = walker.nextNode(); n; n = walker.nextNode()) if (n.data.includes('0.0806')) { text = n; break; }
      const range = document.createRange();
      range.setStart(text, text.data.indexOf('0.0806'));
      range.setEnd(text, text.data.indexOf('0.0806') + 6);
      const r = range.getBoundingClientRect(), q = b.getBoundingClientRect();
      return { text: { left: r.left, right: r.right, top: r.top, bottom: r.bottom }, button: { left: q.left, right: q.right, top: q.top, bottom: q.bottom },
        x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
    });
    // (A text's box is the font's whole height, taller than the row: the
    // two are centred on one another.)
    const middle = (b) => (b.top + b.bottom) / 2;
    const over = spot.button.left <= spot.text.left + 1 && spot.button.right >= spot.text.right - 1 &&
      Math.abs(middle(spot.button) - middle(spot.text)) <= 3;
    check(over, `${what}: the button of Q covers its digits on the screen`, JSON.stringify(spot));
    if (mobile) await page.touchscreen.tap(spot.x, spot.y);
    else await page.mouse.click(spot.x, spot.y);
    const shown = await page.waitForFunction(() => !document.getElementById('digits').hidden && document.getElementById('digits-text').textContent, { timeout: 5000 })
      .then((h) => h.jsonValue(), () => '');
    check(/^Q 流量.*: 0\.080598295 m³\/s/.test(shown) && /= 80\.598\d* L\/s/.test(shown) && /m³\/h/.test(shown),
      `${what}: a ${mobile ? 'tap' : 'click'} on Q shows its name, 0.080598295 m³/s and 80.598 L/s`, shown);
    if (width === 1366) {
      await page.screenshot({ path: path.join(out, 'full-digits.png') });
      await runAxe(page, 'the flow screen with every digit of Q shown');
      // By keyboard: Escape closes it; Tab to the field of D opens D's.
      await page.keyboard.press('Escape');
      const closed = await page.$eval('#digits', (d) => d.hidden);
      await page.evaluate(() => document.getElementById('screen').focus());
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => [document.activeElement.className, document.getElementById('digits-text').textContent,
        document.getElementById('digits').hidden, document.getElementById('digits').getAttribute('role')]);
      check(closed && focused[0] === 'field' && !focused[2] && /^D .*: 0\.3 m\n= 300 mm/.test(focused[1]) && focused[3] === 'status',
        'keyboard: Escape closes the digits, Tab from the screen reaches the first number (D) and shows it to a screen reader', JSON.stringify(focused));
    }
    await page.close();
  }
}

// ===== Legible on a phone: sideways, the keys beside the screen; upright, the zoom =====
async function phone(browser, url) {
  const side = await isolatedPage(browser);
  side.on('pageerror', (e) => check(false, 'sideways: no error in the page', String(e)));
  await side.setViewport({ width: 844, height: 390, isMobile: true, hasTouch: true });
  await fresh(side, url);
  await waitForText(side, 'ファンクションキーより選択');
  await side.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const m = await side.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
    const screen = document.getElementById('screen');
    return { font: parseFloat(getComputedStyle(screen).fontSize), screen: box(screen), keybar: box(document.getElementById('keybar')),
      buttons: [...document.querySelectorAll('#keybar button')].map(box), width: document.documentElement.clientWidth, height: window.innerHeight,
      scrollHeight: document.documentElement.scrollHeight };
  });
  await side.screenshot({ path: path.join(out, 'phone-sideways.png') });
  check(m.font >= 12, 'sideways (844x390): the screen\'s text is at least 12 px', String(m.font));
  check(m.screen.top >= 0 && m.screen.bottom <= m.height + 1 && m.screen.right <= m.keybar.left + 1 && m.keybar.right <= m.width + 1 &&
    m.screen.width + m.keybar.width >= 0.9 * m.width,
    'sideways: the screen whole at the full height, the keys in a column beside it, the width used', JSON.stringify(m));
  check(m.buttons.length === 12 && m.buttons.every((b) => b.width >= 44 && b.height >= 44 && b.bottom <= m.height + 1),
    'sideways: all twelve key buttons in view, each at least 44 x 44 px', JSON.stringify(m.buttons));
  // The screen's own label line: a tap on key 1's label opens the flow screen.
  const cell = await side.evaluate(() => {
    const rows = document.querySelectorAll('#screen .row');
    const r = rows[rows.length - 1].getBoundingClientRect();
    return { x: r.left + 2.5 * r.width / 80, y: r.top + r.height / 2 };
  });
  await side.touchscreen.tap(cell.x, cell.y);
  check(await waitForText(side, 'Ｈazen－Ｗilliams  式より流量Ｑ').then(() => true, () => false), 'sideways: a tap on the screen\'s label of key 1 is key 1');
  await side.close();

  const up = await isolatedPage(browser);
  up.on('pageerror', (e) => check(false, 'upright: no error in the page', String(e)));
  await up.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await fresh(up, url);
  await waitForText(up, 'ファンクションキーより選択');
  const before = await up.$eval('#screen', (s) => parseFloat(getComputedStyle(s).fontSize));
  await up.tap('#zoom');
  await press(up, [1, 1]);
  await waitForText(up, '管径Ｄ（ｍ）を入力');
  await up.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const z = await up.evaluate(() => {
    const cur = document.querySelector('#screen .cur').getBoundingClientRect();
    const box = document.getElementById('screenbox').getBoundingClientRect();
    return { font: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize), pressed: document.getElementById('zoom').getAttribute('aria-pressed'),
      cur: { left: cur.left, right: cur.right, top: cur.top, bottom: cur.bottom }, box: { left: box.left, right: box.right },
      height: window.innerHeight, keybarTop: document.getElementById('keybar').getBoundingClientRect().top };
  });
  await up.screenshot({ path: path.join(out, 'phone-upright-zoom.png') });
  check(before < 12 && z.font >= 16 && z.pressed === 'true', 'upright (390x844): the zoom enlarges the screen to 16 px', JSON.stringify({ before, z }));
  check(z.cur.left >= z.box.left && z.cur.right <= z.box.right && z.cur.top >= 0 && z.cur.bottom <= z.keybarTop,
    'upright, zoomed: the prompt\'s cursor is in view, above the key buttons', JSON.stringify(z));
  await runAxe(up, 'the phone upright, zoomed');
  await up.close();
}

// ===== The batch panel: the command line's own output, streamed, stoppable =====
function commandLine(program, argv, input) {
  const r = spawnSync(path.join(headlessBin, program), argv, { input: input || '' });
  return r.stdout;
}
async function downloaded(page, button, name, context) {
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
const SWEEP = ['D=50:300:25mm', 'I=0.005', 'C=110'];
async function batchPanel(browser, url) {
  const expected = commandLine('veldor', ['calc', 'hw-flow', ...SWEEP, '--format', 'csv']);
  for (const [width, height, mobile] of SIZES) {
    const what = `${width}x${height}`;
    const page = await isolatedPage(browser);
    page.on('pageerror', (e) => check(false, `${what}: no error in the page`, String(e)));
    await page.setViewport({ width, height, isMobile: mobile, hasTouch: mobile });
    await fresh(page, url);
    // For scripts: veldorPage.batch gives the bytes of the command line.
    const bytes = Buffer.from(await page.evaluate((a) => window.veldorPage.batch(a).then((b) => [...b]), ['calc', 'hw-flow', ...SWEEP, '--format', 'csv']));
    check(expected.toString().split('\r\n').length === 13 && bytes.equals(expected),
      `${what}: veldorPage.batch(calc hw-flow ${SWEEP.join(' ')}) is the command line's CSV, byte for byte`, bytes.toString().slice(0, 300));
    // The panel, as a user fills it in.
    await page.click('#batch-button');
    await page.waitForFunction(() => document.querySelectorAll('#batch-what option').length >= 21, { timeout: 20000 }).catch(async () => {
      throw new Error('no list of calculations: ' + JSON.stringify(await page.evaluate(() => [document.getElementById('batchpane').hidden, document.querySelectorAll('#batch-what option').length, document.getElementById('batch-status').textContent])));
    });
    await page.select('#batch-what', 'calc hw-flow');
    await page.type('#batch-conds', SWEEP.join(' '));
    await page.click('#batch-run');
    await page.waitForFunction(() => !!document.querySelector('#batch-result table') && !window.veldorBatch.running, { timeout: 20000 });
    const shown = await page.evaluate(() => ({ rows: [...document.querySelectorAll('#batch-result tbody tr')].map((r) => [...r.cells].map((c) => c.textContent)),
      head: [...document.querySelectorAll('#batch-result th')].map((h) => h.textContent), status: document.getElementById('batch-status').textContent,
      fits: document.getElementById('batchpane').getBoundingClientRect().right <= document.documentElement.clientWidth + 1 }));
    const native = expected.toString().trim().split('\r\n').slice(1).map((l) => l.split(','));
    check(shown.rows.length === 11 && JSON.stringify(shown.rows) === JSON.stringify(native) && shown.head[0] === 'D [m]' && shown.fits,
      `${what}: the panel's sweep shows the 11 rows of the command line, the panel within the width`, JSON.stringify(shown).slice(0, 600));
    const csv = await downloaded(page, '#batch-download', 'hw-flow.csv');
    check(csv.equals(expected), `${what}: the panel's CSV download is byte for byte the command line's`, csv.toString().slice(0, 300));
    if (width === 390) {
      // Two swept conditions: Q against D, a line per I.
      await page.$eval('#batch-conds', (e) => { e.value = ''; });
      await page.type('#batch-conds', 'D=50:300:25mm I=0.004,0.005 C=110');
      await page.click('#batch-run');
      await page.waitForFunction(() => !window.veldorBatch.running && document.querySelectorAll('#batch-result tbody tr').length === 22, { timeout: 20000 }).catch(() => {});
      const chart = await page.evaluate(() => {
        const svg = document.querySelector('#batch-chart svg');
        if (!svg) return null;
        const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
        const sel = (id) => { const e = document.getElementById(id); return e.options[e.selectedIndex] ? e.options[e.selectedIndex].text : ''; };
        return { series: [...svg.querySelectorAll('path.series')].map((p) => p.getAttribute('d').split(/[ML]/).length - 1),
          x: sel('batch-x'), y: sel('batch-y'), group: sel('batch-group'), label: svg.getAttribute('aria-label'),
          smallest: Math.min(...[...svg.querySelectorAll('text')].map((t) => parseFloat(getComputedStyle(t).fontSize) * scale)) };
      });
      await page.screenshot({ path: path.join(out, 'batch-chart-phone.png'), fullPage: true });
      check(!!chart && JSON.stringify(chart.series) === '[11,11]' && chart.x === 'D [m]' && chart.y === 'Q [m3/s]' && chart.group === 'I' &&
        chart.smallest >= 11 && /Q \[m3\/s\] against D \[m\], a line per I/.test(chart.label),
        `${what}: the batch's chart draws Q against D, a line of 11 cases per value of I, its text at least 11 px`, JSON.stringify(chart));
    }
    if (width === 1366) {
      await page.screenshot({ path: path.join(out, 'batch.png'), fullPage: true });
      await runAxe(page, 'the batch panel with its result');
      // Cells pasted from a spreadsheet: tab-separated, a header naming the conditions.
      const pasted = 'D [mm]\tI\n100\t0.005\n200\t0.004\n300\t0.003\n';
      const want = commandLine('veldor', ['calc', 'hw-flow', 'C=110', '--format', 'csv', '--input', '-'], pasted.replace(/\t/g, ',').replace(/\n/g, '\r\n'));
      await page.$eval('#batch-conds', (e) => { e.value = ''; });
      await page.type('#batch-conds', 'C=110');
      await page.$eval('#batch-input', (e, t) => { e.value = t; }, pasted);
      await page.click('#batch-run');
      await page.waitForFunction(() => !window.veldorBatch.running && document.querySelectorAll('#batch-result tbody tr').length === 3, { timeout: 20000 }).catch(() => {});
      const got = await downloaded(page, '#batch-download', 'hw-flow.csv');
      check(want.toString().split('\r\n').length === 5 && got.equals(want), 'a pasted block of pipes (tab-separated) gives the command line\'s CSV of them', got.toString() + '\nexpected:\n' + want.toString());
      await pastedWithIds(page);
      await page.$eval('#batch-input', (e) => { e.value = ''; });
      await page.select('#batch-format', 'csv');
      await sweepMillion(page);
    }
    await page.close();
  }
}

// Pipes pasted with columns that are no condition: the panel offers them to
// keep, and the TSV download is the command line's with the ticked ones kept.
async function pastedWithIds(page) {
  const pasted = 'ID\tD [mm]\tnote\tI\nP-1, main\t100\tnew\t0.005\n管-2\t200\t"old"\t0.004\nP-3\t300\t\t0.003\n';
  await page.$eval('#batch-input', (e, t) => { e.value = t; e.dispatchEvent(new Event('input')); }, pasted);
  const offered = await page.$$eval('#batch-keep:not([hidden]) input[type=checkbox]', (b) => b.map((x) => [x.value, x.checked]));
  check(JSON.stringify(offered) === '[["ID",true],["note",true]]', 'pasted pipes: the columns that are no condition are offered to keep, ticked', JSON.stringify(offered));
  await page.click('#batch-keep input[value="note"]');
  await page.select('#batch-format', 'tsv');
  await page.click('#batch-run');
  await page.waitForFunction(() => !window.veldorBatch.running && document.querySelectorAll('#batch-result tbody tr').length === 3, { timeout: 20000 }).catch(() => {});
  const head = await page.$$eval('#batch-result th', (h) => h.map((x) => x.textContent));
  const got = await downloaded(page, '#batch-download', 'hw-flow.tsv');
  // The command line reads the tab-separated cells itself; the unticked
  // column is left out.
  const withoutNote = pasted.split('\n').map((l) => l.split('\t').filter((f, i) => i !== 2).join('\t')).join('\n');
  const want = commandLine('veldor', ['calc', 'hw-flow', 'C=110', '--format', 'tsv', '--input', '-', '--keep', 'ID'], withoutNote);
  check(want.toString().split('\r\n').length === 5 && want.toString().startsWith('ID\tD [m]\t') && got.equals(want) && head[0] === 'ID' && head.length === 7,
    'pasted pipes with an ID column: the TSV download is byte for byte the command line\'s --keep ID', got.toString() + '\nexpected:\n' + want.toString() + '\nshown: ' + JSON.stringify(head));
  // The history keeps the columns kept apart from the conditions, to tick them again.
  const entry = await page.evaluate(() => window.veldorHistory.settled.then(() => window.veldorHistory.all()).then((a) => a[a.length - 1]));
  check(entry && entry.conditions === 'C=110' && JSON.stringify(entry.keep) === '["ID"]' && entry.format === 'tsv',
    'pasted pipes: the history entry keeps the kept columns and the format', JSON.stringify(entry));
}

// A sweep of 10,000,000 cases (long enough that no machine ends it before
// the Stop): progress, the page never frozen meanwhile (no task over a
// second: the bound is far above a stalled frame, so that a busy machine
// cannot fail it; the tasks seen are in the failure's text), Stop.
async function sweepMillion(page) {
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((l) => { for (const e of l.getEntries()) window.longTasks.push(e.duration); }).observe({ type: 'longtask' });
  });
  await page.$eval('#batch-conds', (e) => { e.value = ''; });
  await page.type('#batch-conds', 'D=0.0000001:1:0.0000001 I=0.005 C=130');
  await page.click('#batch-run');
  const progressed = await page.waitForFunction(() => document.getElementById('batch-progress').value > 0 && window.veldorBatch.running, { timeout: 30000, polling: 10 })
    .then(() => true, () => false);
  // Responsive meanwhile: a frame comes within its time.
  const frameMs = await page.evaluate(() => new Promise((r) => { const t = performance.now(); requestAnimationFrame(() => r(performance.now() - t)); }));
  await page.click('#batch-stop');
  const stopped = await page.waitForFunction(() => !window.veldorBatch.running && document.getElementById('batch-status').textContent.startsWith('中止'), { timeout: 5000 })
    .then(() => true, () => false);
  const tasks = await page.evaluate(() => window.longTasks);
  const status = await page.$eval('#batch-status', (e) => e.textContent);
  check(progressed, 'a 10,000,000-case sweep shows its progress');
  check(stopped && !(await page.$eval('#batch-run', (b) => b.disabled)), 'Stop ends the sweep, the panel ready again', status);
  check(tasks.every((d) => d <= 1000), 'no task of the page over a second meanwhile', JSON.stringify({ tasks, frameMs }));
}

// ===== History: computes and batches kept across a reload, offline too =====
async function history(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => check(false, 'history: no error in the page', String(e)));
  page.on('dialog', (d) => d.accept());
  await page.setViewport({ width: 820, height: 1180 });
  await fresh(page, url);
  await waitForText(page, 'ファンクションキーより選択');
  await press(page, FLOW);
  await waitForText(page, '＝  0.0806（ｍ3／sec）');
  await page.waitForFunction(() => window.veldorHistory.all().then((a) => a.length === 1), { timeout: 10000 });
  await page.click('#batch-button');
  await page.waitForFunction(() => document.querySelectorAll('#batch-what option').length >= 21, { timeout: 20000 });
  await page.select('#batch-what', 'calc hw-flow');
  await page.type('#batch-conds', SWEEP.join(' '));
  await page.click('#batch-run');
  await page.waitForFunction(() => window.veldorHistory.all().then((a) => a.length === 2), { timeout: 20000 });
  const listed = async () => {
    await page.click('#history-button');
    await page.waitForFunction(() => document.querySelectorAll('#history-list li').length > 0, { timeout: 10000 }).catch(() => {});
    return page.$$eval('#history-list li .entry', (l) => l.map((e) => e.textContent));
  };
  const want = ['calc hw-flow D=50:300:25mm I=0.005 C=110 → 11 cases (0)', 'calc hw-flow D=0.3 I=0.005 C=120 → Q=0.080598295 (ok)'];
  const first = await listed();
  check(JSON.stringify(first) === JSON.stringify(want), 'history: the compute (every digit) and the batch listed, newest first', JSON.stringify(first));
  await runAxe(page, 'the history panel');
  // A reload, then one with the network gone (the service worker's copy).
  await page.evaluate(() => navigator.serviceWorker.ready);
  await fresh(page, url);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 10000 });
  const reloaded = await listed();
  await page.setOfflineMode(true);
  await fresh(page, url);
  const offline = await listed();
  await page.setOfflineMode(false);
  check(JSON.stringify(reloaded) === JSON.stringify(want) && JSON.stringify(offline) === JSON.stringify(want),
    'history: kept across a reload and an offline reload', JSON.stringify({ reloaded, offline }));
  // The compute opened as a batch gives the same Q.
  const buttons = await page.$$('#history-list li button');
  await buttons[1].click();
  const form = await page.evaluate(() => [document.getElementById('batch-what').value, document.getElementById('batch-conds').value]);
  await page.click('#batch-run');
  await page.waitForFunction(() => !window.veldorBatch.running && document.querySelectorAll('#batch-result tbody tr').length === 1, { timeout: 20000 }).catch(() => {});
  const row = await page.$$eval('#batch-result tbody td', (c) => c.map((d) => d.textContent));
  check(form[0] === 'calc hw-flow' && form[1] === 'D=0.3 I=0.005 C=120' && row[3] === '0.080598295',
    'history: a compute opens in the batch panel and gives its Q again', JSON.stringify({ form, row }));
  const csv = (await downloaded(page, '#history-export', 'veldor-history.csv', context)).toString();
  const lines = csv.split('\r\n');
  check(lines[0] === 'time,kind,name,conditions,results,status,format,keep' && lines.length === 5 &&
    /^\d{4}-\d\d-\d\dT[^,]+,calc,hw-flow,D=0\.3 I=0\.005 C=120,Q=0\.080598295,ok,,$/.test(lines[1]) &&
    /^\d{4}-\d\d-\d\dT[^,]+,batch,calc hw-flow,D=50:300:25mm I=0\.005 C=110,11 cases,0,csv,$/.test(lines[2]),
    'history: exported as CSV, one record an entry', csv);
  // A full storage: the entry is not kept, and the panel and its button say so
  // until one is kept again.
  const note = await page.evaluate(async () => {
    const add = IDBObjectStore.prototype.add;
    IDBObjectStore.prototype.add = function () { throw new DOMException('full', 'QuotaExceededError'); };
    window.veldorHistory.batch(['calc', 'hw-flow', 'D=0.3'], '', 0, 1);
    await window.veldorHistory.settled;
    const refused = [document.getElementById('history-note').textContent, document.getElementById('history-button').title,
      (await window.veldorHistory.all()).length];
    IDBObjectStore.prototype.add = add;
    window.veldorHistory.batch(['calc', 'hw-flow', 'D=0.3'], '', 0, 1);
    await window.veldorHistory.settled;
    return refused.concat([document.getElementById('history-note').textContent, document.getElementById('history-button').title]);
  });
  check(/storage is full/.test(note[0]) && note[1] === note[0] && note[2] === 3 && note[3] === '' && note[4] === '',
    'history: an entry the full storage refuses is said in the panel and on its button, until one is kept', JSON.stringify(note));
  await page.click('#history-clear');
  await page.waitForFunction(() => window.veldorHistory.all().then((a) => a.length === 0), { timeout: 10000 }).catch(() => {});
  await fresh(page, url);
  check((await listed()).length === 0, 'history: cleared, and still empty after a reload');
  await context.close();
}

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium);
  try {
    await printPane(browser, url);
    await printKept(browser, url);
    await fullDigits(browser, url);
    await phone(browser, url);
    await batchPanel(browser, url);
    await history(browser, url);
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
