// How long a table of mirtas takes, the same way in the page and in the
// headless programs (native or under Node): from the Enter that starts it
// to its wait line. Shared by the table benchmark and the browser test.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const COUNT_PROMPT = 'Ｍａｎｎｉｎｇ公式か';
const ANY_KEY = 'なにか、キーを押してください。';

async function type(page, text) {
  for (const part of text.split(/(\n)/)) {
    if (part === '\n') await page.keyboard.press('Enter');
    else if (part) await page.keyboard.type(part);
  }
}

const onScreen = (page, text, timeout) => page.waitForFunction((t) => window.veldorPage.waiting &&
  document.getElementById('screen').textContent.includes(t), { polling: 'raf', timeout }, text);

async function pageTable(page, url, rows) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.veldorPage && window.veldorPage.running && window.veldorPage.firstDrawMs !== null);
  await type(page, '8\n');
  await page.keyboard.press('F5');
  await type(page, `1\n0.2\n6\n0.013\n4\n${rows}\n7\n`);
  await onScreen(page, COUNT_PROMPT, 20000);
  await type(page, 'MANN');
  // The table's time runs from the Enter's key event in the page (not the
  // typing of the method before it) to the change of the page's screen
  // that shows the wait line (not the next poll after it).
  await page.evaluate((anyKey) => {
    window.benchFrames = 0;
    window.benchStart = null;
    window.benchEnd = null;
    addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || window.benchStart) return;
      window.benchStart = { t: performance.now(), draws: window.veldorPage.frames };
      const count = () => { window.benchFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    }, { capture: true });
    const screen = document.getElementById('screen');
    const seen = new MutationObserver(() => {
      if (!window.benchStart || !window.veldorPage.waiting || !screen.textContent.includes(anyKey)) return;
      window.benchEnd = { t: performance.now(), draws: window.veldorPage.frames, frames: window.benchFrames };
      seen.disconnect();
    });
    seen.observe(screen, { subtree: true, childList: true, characterData: true });
  }, ANY_KEY);
  await page.keyboard.press('Enter');
  await onScreen(page, ANY_KEY, 600000);
  await page.waitForFunction(() => window.benchEnd, { timeout: 10000 });
  const { start, end } = await page.evaluate(() => ({ start: window.benchStart, end: window.benchEnd }));
  const s = (end.t - start.t) / 1000;
  return { ms: Math.round(end.t - start.t), draws_per_s: Math.round((end.draws - start.draws) / s), frames_per_s: Math.round(end.frames / s) };
}

// A headless program on the table's keys through pipes, as a script would
// drive it: the table's time from the Enter that starts it (written once
// the method's prompt has come) to the dump that shows its wait line, and
// the wall time of the whole process.
function headlessTable(program, rows) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldor-bench-'));
  return new Promise((resolve, reject) => {
    const t0 = process.hrtime.bigint();
    const child = spawn(program, [], { cwd: dir, stdio: ['pipe', 'pipe', 'ignore'] });
    let out = '', enter = null, waited = null;
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (d) => {
      out += d;
      if (enter === null && out.includes(COUNT_PROMPT)) {
        out = '';
        enter = process.hrtime.bigint();
        child.stdin.write('MANN\n');
      } else if (enter !== null && waited === null && out.includes(ANY_KEY)) {
        waited = process.hrtime.bigint();
        child.stdin.end();
      }
    });
    child.on('error', reject);
    child.on('exit', () => {
      const whole = process.hrtime.bigint();
      fs.rmSync(dir, { recursive: true, force: true });
      if (waited === null) reject(new Error(`${program}: no wait line after the table`));
      else resolve({ ms: Math.round(Number(waited - enter) / 1e6), whole_ms: Math.round(Number(whole - t0) / 1e6) });
    });
    child.stdin.write(`1\n0.2\n6\n0.013\n4\n${rows}\n7\n`);
  });
}

module.exports = { pageTable, headlessTable };
