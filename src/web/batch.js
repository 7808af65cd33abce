// The batch panel: the command line's `veldor calc` and `mirtas table` run
// in a worker of their own (batch_worker.js, web_batch.cpp) on the
// conditions typed in the command line's syntax, or on cells pasted from a
// spreadsheet or a CSV file opened (read as `--input -`); the result shown
// as a table, downloaded byte for byte as the command line writes it, or
// copied as tab-separated text. A long sweep shows its progress and stops
// on Stop (the worker is ended).
'use strict';

window.veldorBatch = (function () {
  const join = (parts) => {
    let size = 0;
    for (const p of parts) size += p.length;
    const all = new Uint8Array(size);
    let at = 0;
    for (const p of parts) { all.set(p, at); at += p.length; }
    return all;
  };
  // One run: a promise of { status (null when stopped), parts (the output's
  // pieces), lines, faults }, and stop(). The lines are counted as the
  // pieces come, so that a million records cost the page no long task.
  function run(args, input, onProgress) {
    const worker = new Worker('batch_worker.js');
    const parts = [], faults = [];
    let lines = 0, finish;
    const done = new Promise((resolve) => { finish = resolve; });
    const end = (status, more) => { worker.terminate(); finish({ status, parts, lines, faults: faults.concat(more || []) }); };
    worker.onmessage = (e) => {
      const m = e.data;
      if (m.out) {
        parts.push(m.out);
        for (let i = m.out.indexOf(10); i !== -1; i = m.out.indexOf(10, i + 1)) lines++;
      } else if (m.fault !== undefined) faults.push(m.fault);
      else if (m.progress && onProgress) onProgress(m.progress[0], m.progress[1]);
      else if (m.status !== undefined) end(m.status);
    };
    worker.onerror = (e) => end(-1, [e.message || String(e)]);
    worker.postMessage({ args, input });
    return { done, stop() { end(null); } };
  }

  // The bytes `args` give (`--input -` reads `input`); a usage fault
  // (status 2) rejects with its line.
  function batch(args, input = '') {
    return run(args, input).done.then((r) => {
      if (r.status === 2 || r.status === -1) throw new Error(r.faults.join('\n') || 'status ' + r.status);
      return join(r.parts);
    });
  }

  // ----- the panel -----
  const pane = document.getElementById('batchpane');
  const toggle = document.getElementById('batch-button');
  const whatEl = document.getElementById('batch-what');
  const condsEl = document.getElementById('batch-conds');
  const formatEl = document.getElementById('batch-format');
  const inputEl = document.getElementById('batch-input');
  const fileEl = document.getElementById('batch-file');
  const runEl = document.getElementById('batch-run');
  const stopEl = document.getElementById('batch-stop');
  const progressEl = document.getElementById('batch-progress');
  const statusEl = document.getElementById('batch-status');
  const resultEl = document.getElementById('batch-result');
  const downloadEl = document.getElementById('batch-download');
  const copyEl = document.getElementById('batch-copy');
  const SHOWN_ROWS = 200;  // more in one table is a long task to lay out
  let running = null, last = null;

  // The calculations, as `veldor calc --list` names them, then the tables;
  // the symbols of each one's conditions and results, which an input
  // column names (any other column can only be kept).
  let listed = false;
  const symbols = new Map();  // 'calc hw-flow' -> Set of 'D', 'I', 'C', 'Q'
  function fillChoices() {
    if (listed) return;
    listed = true;
    batch(['calc', '--list']).then((bytes) => {
      const names = [];
      for (const l of new TextDecoder().decode(bytes).split('\n')) {
        const m = /^(\S+)\s+(.*)$/.exec(l);
        if (m) { names.push([m[1], m[2]]); symbols.set('calc ' + m[1], new Set()); continue; }
        const q = /^ {4}(\S+)/.exec(l);
        if (q && names.length) symbols.get('calc ' + names[names.length - 1][0]).add(q[1]);
      }
      const calcs = document.createElement('optgroup');
      calcs.label = '計算 (veldor calc)';
      for (const [name, title] of names) calcs.appendChild(new Option(`${name} — ${title}`, 'calc ' + name));
      const tables = document.createElement('optgroup');
      tables.label = '一覧表 (mirtas table)';
      tables.append(new Option('manning — Manning', 'table manning'), new Option('kutter — Kutter', 'table kutter'));
      whatEl.replaceChildren(calcs, tables);
      fillKeep();
    }, (e) => { statusEl.textContent = e.message; listed = false; });
  }
  toggle.addEventListener('click', () => {
    pane.hidden = !pane.hidden;
    toggle.setAttribute('aria-expanded', String(!pane.hidden));
    if (!pane.hidden) { fillChoices(); whatEl.focus(); }
  });

  // The delimiter of a CSV as the command line finds it: the one of comma,
  // semicolon and tab found most often outside quotes on the header line,
  // a comma on a tie.
  function delimiterOf(text) {
    const n = { ',': 0, ';': 0, '\t': 0 };
    let quoted = false;
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (c === '"') quoted = !quoted;
      else if (!quoted && (c === '\n' || c === '\r')) break;
      else if (!quoted && c in n) n[c]++;
    }
    return n['\t'] > n[','] && n['\t'] > n[';'] ? '\t' : n[';'] > n[','] ? ';' : ',';
  }
  // Cells pasted from a spreadsheet come tab-separated, a quote in a cell
  // being just a character (12" pipe): as CSV for `--input -`, a field
  // quoted where it holds a comma or a quote.
  function asCsv(text) {
    if (delimiterOf(text) !== '\t') return text;
    const quote = (f) => (/[",\r\n]/.test(f) ? '"' + f.replace(/"/g, '""') + '"' : f);
    return text.split(/\r?\n/).map((line) => line.split('\t').map(quote).join(',')).join('\r\n');
  }

  // The input's columns that are no condition or result of the calculation
  // chosen, offered to be carried through (--keep), ticked at first; an
  // unticked one is left out of the text handed over, since a column
  // neither a condition nor kept is a usage fault.
  const keepPane = document.getElementById('batch-keep'), keepList = document.getElementById('batch-keep-list');
  const unticked = new Set();
  let only = null;  // the columns of a history entry, until the list is known
  function otherColumns() {
    const known = symbols.get(whatEl.value);
    const text = asCsv(inputEl.value);
    if (!known || !text.trim()) return [];
    const header = csvRecords(text, 1, delimiterOf(text))[0] || [];
    const names = header.map((h) => h.trim()).filter((h) => h !== '');
    return names.filter((h, i) => names.indexOf(h) === i && h !== 'status' && h !== 'message' && !known.has(h.split('[')[0].trim()));
  }
  function fillKeep() {
    const names = otherColumns();
    keepPane.hidden = names.length === 0;
    if (only && names.length) {
      for (const n of names) if (only.includes(n)) unticked.delete(n); else unticked.add(n);
      only = null;
    }
    const boxes = names.map((name) => {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.value = name;
      box.checked = !unticked.has(name);
      box.addEventListener('change', () => { if (box.checked) unticked.delete(name); else unticked.add(name); });
      label.append(box, name);
      return label;
    });
    keepList.replaceChildren(...boxes);
  }
  function kept() { return [...keepList.querySelectorAll('input:checked')].map((b) => b.value); }
  // The text for `--input -`: pasted cells as CSV, the unticked columns out.
  function inputText() {
    const text = asCsv(inputEl.value);
    const dropped = [...keepList.querySelectorAll('input:not(:checked)')].map((b) => b.value);
    if (!dropped.length) return text;
    const delimiter = delimiterOf(text);
    const records = csvRecords(text, Infinity, delimiter);
    const out = (records[0] || []).map((h, i) => (dropped.includes(h.trim()) ? i : -1)).filter((i) => i >= 0);
    const quote = (f) => (f.includes(delimiter) || /["\r\n]/.test(f) ? '"' + f.replace(/"/g, '""') + '"' : f);
    return records.map((r) => r.filter((f, i) => !out.includes(i)).map(quote).join(delimiter) + '\r\n').join('');
  }
  // Ticks the columns named and only those (an entry of the history).
  function setKeep(names) {
    only = names;
    fillKeep();
  }
  inputEl.addEventListener('input', fillKeep);
  whatEl.addEventListener('change', fillKeep);
  fileEl.addEventListener('change', () => {
    const f = fileEl.files[0];
    if (f) f.text().then((t) => { inputEl.value = t; fillKeep(); });
  });

  function argsOfPanel() {
    const [command, name] = whatEl.value.split(' ');
    const args = [command, name].concat(condsEl.value.trim().split(/\s+/).filter(Boolean), ['--format', formatEl.value]);
    if (inputEl.value.trim()) {
      args.push('--input', '-');
      // One --keep a column: a name may hold a comma.
      for (const k of kept()) args.push('--keep', k);
    }
    return args;
  }

  // RFC 4180 records (fields separated by `delimiter`), at most `most` of them.
  function csvRecords(text, most, delimiter = ',') {
    const records = [];
    let field = '', record = [], quoted = false;
    for (let i = 0; i < text.length && records.length < most; i++) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') { field += '"'; i++; } else if (c === '"') quoted = false; else field += c;
      } else if (c === '"') quoted = true;
      else if (c === delimiter) { record.push(field); field = ''; }
      else if (c === '\n') { record.push(field.replace(/\r$/, '')); records.push(record); record = []; field = ''; }
      else field += c;
    }
    if ((field !== '' || record.length) && records.length < most) { record.push(field.replace(/\r$/, '')); records.push(record); }
    return records;
  }
  // The text of the output's first pieces: enough for the rows shown.
  function firstText(parts) {
    const first = [];
    let size = 0;
    for (const p of parts) { if (size >= 512 * 1024) break; first.push(p); size += p.length; }
    return new TextDecoder().decode(join(first));
  }
  // ----- the result's chart: a column against another, a curve per value of a third -----
  const chartEl = document.getElementById('batch-chart');
  const xEl = document.getElementById('batch-x'), yEl = document.getElementById('batch-y'), groupEl = document.getElementById('batch-group');
  const CHART_CASES = 10000;
  const COLOURS = ['#1f5fbf', '#b8460b', '#2a7d2a', '#8a2be2', '#a0522d', '#c71585', '#008b8b', '#555'];
  let chartData = null;  // { head, rows (numbers, NaN where none) }
  function niceTicks(lo, hi) {
    if (!(hi > lo)) { hi = lo + (lo === 0 ? 1 : Math.abs(lo) * 0.1); }
    const raw = (hi - lo) / 4, mag = 10 ** Math.floor(Math.log10(raw));
    const step = [1, 2, 5, 10].map((m) => m * mag).find((t) => t >= raw);
    const out = [];
    for (let v = Math.ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) out.push(+v.toPrecision(12));
    return { lo: Math.min(lo, out[0]), hi: Math.max(hi, out[out.length - 1]), out };
  }
  function drawChart() {
    chartEl.textContent = '';
    if (!chartData) return;
    const { head, rows } = chartData;
    const xi = +xEl.value, yi = +yEl.value, gi = groupEl.value === '' ? -1 : +groupEl.value;
    const NS = 'http://www.w3.org/2000/svg';
    const W = Math.max(300, Math.min(720, chartEl.clientWidth || 720)), H = 300, L = 70, R = 20, T = 16, B = 40;
    const el = (name, attrs, text) => {
      const e = document.createElementNS(NS, name);
      for (const k in attrs) e.setAttribute(k, attrs[k]);
      if (text !== undefined) e.textContent = text;
      return e;
    };
    const pts = rows.filter((r) => Number.isFinite(r[xi]) && Number.isFinite(r[yi]));
    if (!pts.length) { chartEl.textContent = 'グラフにする値がありません (nothing to chart)'; return; }
    const groups = new Map();
    for (const r of pts) {
      const k = gi < 0 ? '' : String(r[gi]);
      if (!groups.has(k)) groups.set(k, []);
      groups.get(k).push(r);
    }
    let xl = Infinity, xh = -Infinity, yl = Infinity, yh = -Infinity;
    for (const r of pts) { xl = Math.min(xl, r[xi]); xh = Math.max(xh, r[xi]); yl = Math.min(yl, r[yi]); yh = Math.max(yh, r[yi]); }
    const xs = niceTicks(xl, xh), ys = niceTicks(Math.min(0, yl), yh);
    const x = (v) => L + (v - xs.lo) / (xs.hi - xs.lo) * (W - L - R), y = (v) => H - B - (v - ys.lo) / (ys.hi - ys.lo) * (H - T - B);
    const svg = el('svg', { xmlns: NS, viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: 'img',
      'aria-label': `${head[yi]} against ${head[xi]}` + (gi >= 0 ? `, a line per ${head[gi]}` : '') + ` (${pts.length} cases; the values are in the table)` });
    svg.appendChild(el('rect', { x: 0, y: 0, width: W, height: H, fill: '#fff' }));
    const g = el('g', { 'font-size': 12, 'font-family': 'sans-serif', fill: '#000' });
    for (const t of xs.out) g.append(el('line', { x1: x(t), x2: x(t), y1: T, y2: H - B, stroke: '#ddd' }), el('text', { x: x(t), y: H - B + 16, 'text-anchor': 'middle' }, String(t)));
    for (const t of ys.out) g.append(el('line', { x1: L, x2: W - R, y1: y(t), y2: y(t), stroke: '#eee' }), el('text', { x: L - 6, y: y(t) + 4, 'text-anchor': 'end' }, String(t)));
    g.append(el('rect', { x: L, y: T, width: W - L - R, height: H - T - B, fill: 'none', stroke: '#000' }),
      el('text', { x: (L + W - R) / 2, y: H - 6, 'text-anchor': 'middle' }, head[xi]), el('text', { x: 4, y: T - 4 }, head[yi]));
    svg.appendChild(g);
    let n = 0;
    for (const [k, list] of groups) {
      list.sort((a, b) => a[xi] - b[xi]);
      const colour = COLOURS[n % COLOURS.length];
      let d = '';
      list.forEach((r, i) => { d += (i ? 'L' : 'M') + x(r[xi]).toFixed(2) + ' ' + y(r[yi]).toFixed(2); });
      svg.appendChild(el('path', { d, fill: 'none', stroke: colour, 'stroke-width': 2, class: 'series' }));
      if (list.length === 1) svg.appendChild(el('circle', { cx: x(list[0][xi]).toFixed(2), cy: y(list[0][yi]).toFixed(2), r: 3, fill: colour }));
      if (gi >= 0 && n < 12) svg.appendChild(el('text', { x: L + 8, y: T + 14 + 14 * n, fill: colour, 'font-size': 12, 'font-family': 'sans-serif' }, `${head[gi]} = ${k}`));
      n++;
    }
    chartEl.appendChild(svg);
  }
  function chartOf(records) {
    const head = records[0] || [];
    const rows = records.slice(1).map((r) => r.map((f) => (f === '' ? NaN : Number(f))));
    const numeric = head.map((h, i) => h !== 'status' && h !== 'message' && rows.some((r) => Number.isFinite(r[i])));
    const varies = head.map((h, i) => numeric[i] && rows.some((r) => r[i] !== rows[0][i]));
    const option = (i) => new Option(head[i], String(i));
    const cols = head.map((h, i) => i).filter((i) => numeric[i]);
    xEl.replaceChildren(...cols.map(option));
    yEl.replaceChildren(...cols.map(option));
    groupEl.replaceChildren(new Option('—', ''), ...cols.map(option));
    const swept = cols.filter((i) => varies[i]);
    xEl.value = String(swept.length ? swept[0] : cols[0]);
    yEl.value = String(cols[cols.length - 1]);
    // A line per value of a second swept condition, where its values repeat
    // (rows of a pasted table seldom do: a line a row would draw nothing).
    const repeats = (i) => new Set(rows.map((r) => r[i])).size * 2 <= rows.length;
    groupEl.value = swept.length > 2 && repeats(swept[1]) ? String(swept[1]) : '';
    chartData = { head, rows };
    document.getElementById('batch-chart-pane').hidden = cols.length < 2;
    drawChart();
  }
  for (const e of [xEl, yEl, groupEl]) e.addEventListener('change', drawChart);

  function showResult(r, args) {
    const text = firstText(r.parts);
    const lines = r.lines;
    const format = args[args.indexOf('--format') + 1];
    resultEl.textContent = '';
    if (format === 'csv' || format === 'tsv') {
      const delimiter = format === 'tsv' ? '\t' : ',';
      const records = csvRecords(text, SHOWN_ROWS + 1, delimiter);
      const table = document.createElement('table');
      table.id = 'batch-table';
      const cap = table.createCaption();
      cap.textContent = args.join(' ') + (lines - 1 > SHOWN_ROWS ? ` — 先頭 ${SHOWN_ROWS} 行 (the first ${SHOWN_ROWS} rows; all in the download)` : '');
      const head = table.createTHead().insertRow();
      for (const h of records[0] || []) { const th = document.createElement('th'); th.scope = 'col'; th.textContent = h; head.appendChild(th); }
      const body = table.createTBody();
      for (const rec of records.slice(1)) { const tr = body.insertRow(); for (const f of rec) tr.insertCell().textContent = f; }
      resultEl.appendChild(table);
      chartOf(csvRecords(text, CHART_CASES + 1, delimiter));
    } else {
      chartData = null;
      document.getElementById('batch-chart-pane').hidden = true;
      const pre = document.createElement('pre');
      pre.textContent = text.split('\n').slice(0, SHOWN_ROWS + 1).join('\n');
      resultEl.appendChild(pre);
    }
    const cases = format === 'json' ? lines : Math.max(0, lines - 1);
    statusEl.textContent = r.status === null ? `中止 (stopped): ${cases} 件 (cases)` :
      (r.faults.length ? r.faults.join(' / ') + ' — ' : '') + `${cases} 件 (cases), 終了状態 ${r.status} (exit status)`;
  }

  function start() {
    if (running) return;
    const args = argsOfPanel();
    last = null;
    downloadEl.disabled = copyEl.disabled = true;
    runEl.disabled = true;
    stopEl.disabled = false;
    progressEl.hidden = false;
    progressEl.removeAttribute('value');
    statusEl.textContent = '計算中 (computing)…';
    const input = inputEl.value.trim() ? inputText() : '';
    running = run(args, input, (done, total) => {
      progressEl.max = total;
      progressEl.value = done;
      statusEl.textContent = `${done.toLocaleString('en')} / ${total.toLocaleString('en')}`;
    });
    running.done.then((r) => {
      running = null;
      runEl.disabled = false;
      stopEl.disabled = true;
      progressEl.hidden = true;
      last = { r, args };
      showResult(r, args);
      const format = args[args.indexOf('--format') + 1];
      window.veldorHistory.batch(args, input, r.status, format === 'json' ? r.lines : Math.max(0, r.lines - 1));
      downloadEl.disabled = copyEl.disabled = r.parts.length === 0;
    });
  }
  document.getElementById('batch-form').addEventListener('submit', (e) => { e.preventDefault(); start(); });
  stopEl.addEventListener('click', () => { if (running) running.stop(); });

  const EXT = { csv: 'csv', json: 'jsonl', text: 'txt', tsv: 'tsv' };
  downloadEl.addEventListener('click', () => {
    if (!last) return;
    const format = last.args[last.args.indexOf('--format') + 1];
    const a = document.createElement('a');
    const type = { csv: 'text/csv', tsv: 'text/tab-separated-values' }[format] || 'text/plain';
    a.href = URL.createObjectURL(new Blob(last.r.parts, { type: type + ';charset=utf-8' }));
    a.download = `${last.args[1]}.${EXT[format] || 'txt'}`;
    document.body.appendChild(a);
    a.click();
    a.remove();
  });
  copyEl.addEventListener('click', () => {
    if (!last) return;
    const text = new TextDecoder().decode(join(last.r.parts));
    const format = last.args[last.args.indexOf('--format') + 1];
    const tsv = format === 'csv' ? csvRecords(text, Infinity).map((r) => r.join('\t')).join('\n') + '\n' : text;
    navigator.clipboard.writeText(tsv).then(() => { statusEl.textContent = 'コピーしました (copied as tab-separated text)'; },
      (e) => { statusEl.textContent = 'コピーできません (could not copy): ' + e.message; });
  });

  return { run, batch, setKeep, get running() { return !!running; } };
})();
