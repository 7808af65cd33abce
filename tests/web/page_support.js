// What the scripts that drive the page in Chromium share: a static server
// for the site folder, the browser's start, and reading the screen back.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.ico': 'image/x-icon', '.webmanifest': 'application/manifest+json' };

// The site folder on 127.0.0.1, on a port of the system's choosing; nothing
// outside the folder is served.
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(req.url.split('?')[0])).replace(/^(\.\.[/\\])+/, '');
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// puppeteer-core and the Chromium it drives, or the script ends as skipped
// (77) saying which is missing.
function browserOrSkip() {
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
  return { puppeteer, chromium };
}

// The script's options, --name value pairs.
function scriptArgs() {
  const args = {};
  for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
  return args;
}

// Headless Chromium. The sandbox needs a user namespace, which root in a
// container lacks.
function launch(puppeteer, chromium, options = {}) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: (process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []).concat(['--disable-gpu', '--disable-dev-shm-usage']),
    ...options,
  });
}

const screenRows = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#screen .row')].map((r) => r.textContent.replace(/ +$/, '')));

// The text on the screen the program waits on (not a frame drawn on the way
// to it).
async function waitForText(page, text, timeout = 20000, polling = 'raf') {
  try {
    await page.waitForFunction((t) => window.veldorPage.waiting && document.getElementById('screen').textContent.includes(t),
      { timeout, polling }, text);
  } catch (e) {
    throw new Error(`no "${text}" on the screen:\n${(await screenRows(page)).join('\n')}`);
  }
}

// A page in a browser context of its own: its storage (the print jobs and
// the history the page keeps) starts empty, whatever pages before it did.
async function isolatedPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.once('close', () => { context.close().catch(() => {}); });
  return page;
}

module.exports = { serve, launch, screenRows, waitForText, isolatedPage, browserOrSkip, scriptArgs };
