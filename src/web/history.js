// The history: every compute of a calculator screen, every batch and every
// table, kept in the browser's storage (IndexedDB) across reloads and
// offline; a panel lists them (newest first), opens one in the batch
// panel, exports them all as CSV and clears them. A compute's conditions
// and results are written as the command line takes them (SYM=value, every
// digit, base units), so that one opens as a batch as it is. Clearing it
// also forgets the values typed at prompts (kept by the program's worker).
'use strict';

window.veldorHistory = (function () {
  const DB = 'veldor-history', STORE = 'entries';
  let opened = null;
  function db() {
    if (!opened) {
      opened = new Promise((resolve, reject) => {
        const r = indexedDB.open(DB, 1);
        r.onupgradeneeded = () => r.result.createObjectStore(STORE, { autoIncrement: true });
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
      });
    }
    return opened;
  }
  function request(mode, act) {
    return db().then((d) => new Promise((resolve, reject) => {
      const tx = d.transaction(STORE, mode);
      const r = act(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(r && r.result);
      tx.onerror = () => reject(tx.error);
    }));
  }
  const all = () => request('readonly', (s) => s.getAll());
  let added = Promise.resolve();
  // An entry the storage refused (full, or no storage in a private window)
  // is said in the panel and on its button until one is kept again.
  function kept(error) {
    const note = error ? '履歴に残せませんでした (not kept in this browser: ' +
      (error.name === 'QuotaExceededError' ? 'its storage is full' : error.message || error.name) + ')' : '';
    if (error) console.warn(note);
    noteEl.textContent = note;
    if (note) toggle.title = note;
    else toggle.removeAttribute('title');
  }
  function add(entry) {
    added = request('readwrite', (s) => s.add({ time: new Date().toISOString(), ...entry }))
      .then(() => { kept(null); if (!pane.hidden) list(); }, kept);
    return added;
  }

  // A calculator's form drawn just after a compute (web_fields.h).
  function computed(form) {
    // A quantity shown twice (its condition line and the formula's line) once.
    const of = (role) => [...new Map(form.fields.filter((f) => f.role === role && f.symbol).map((f) => [f.symbol, f.value]))]
      .map(([symbol, value]) => `${symbol}=${value}`).join(' ');
    return add({ kind: 'calc', name: form.name, conditions: of('condition'), results: form.computed === 'error' ? '' : of('result'),
      status: form.computed });
  }
  function table(t) {
    // The shortest decimal that reads back to the single-precision value.
    const v = (x) => {
      for (let p = 1; p <= 9; p++) if (Math.fround(Number(x.toPrecision(p))) === x) return String(Number(x.toPrecision(p)));
      return String(x);
    };
    return add({ kind: 'table', name: t.method === 'kutter' ? 'kutter' : 'manning',
      conditions: `D=${v(t.D)} n=${v(t.n)} I0=${v(t.I0)} p=${v(t.p)} k=${v(t.k)}`, results: '', status: '' });
  }
  // A run of the batch panel: its arguments as the command line's.
  function batch(args, input, status, cases) {
    const conds = [], keep = [];
    for (let i = 2; i < args.length; i++) {
      if (args[i] === '--keep') { keep.push(args[++i]); continue; }
      if (args[i] === '--format' || args[i] === '--input') { i++; continue; }
      conds.push(args[i]);
    }
    const format = args[args.indexOf('--format') + 1] || 'csv';
    return add({ kind: 'batch', name: `${args[0]} ${args[1]}`, conditions: conds.join(' '), results: `${cases} cases`,
      status: status === null ? 'stopped' : String(status), format, input: input.length <= 1 << 20 ? input : '', keep });
  }

  // ----- the panel -----
  const pane = document.getElementById('historypane');
  const toggle = document.getElementById('history-button');
  const listEl = document.getElementById('history-list');
  const countEl = document.getElementById('history-count');
  const noteEl = document.getElementById('history-note');
  const SHOWN = 500;
  function describe(e) {
    const what = e.kind === 'batch' ? e.name : (e.kind === 'calc' ? 'calc ' : 'table ') + e.name;
    return `${what} ${e.conditions}${e.results ? ' → ' + e.results : ''}${e.status ? ' (' + e.status + ')' : ''}`;
  }
  function list() {
    return all().then((entries) => {
      countEl.textContent = `${entries.length} 件 (entries)`;
      const items = entries.slice(-SHOWN).reverse().map((e) => {
        const li = document.createElement('li');
        const time = document.createElement('time');
        time.dateTime = e.time;
        time.textContent = new Date(e.time).toLocaleString('ja-JP') + ' ';
        const text = document.createElement('span');
        text.className = 'entry';
        text.textContent = describe(e);
        const open = document.createElement('button');
        open.type = 'button';
        open.textContent = '一括計算で開く (open as a batch)';
        open.addEventListener('click', () => reopen(e));
        li.append(time, text, ' ', open);
        return li;
      });
      listEl.replaceChildren(...items);
    });
  }
  function reopen(e) {
    const batchPane = document.getElementById('batchpane');
    if (batchPane.hidden) document.getElementById('batch-button').click();
    const what = document.getElementById('batch-what');
    const value = e.kind === 'batch' ? e.name : (e.kind === 'calc' ? 'calc ' : 'table ') + e.name;
    if (![...what.options].some((o) => o.value === value)) what.add(new Option(value, value));
    what.value = value;
    document.getElementById('batch-conds').value = e.conditions;
    document.getElementById('batch-format').value = e.format || 'csv';
    document.getElementById('batch-input').value = e.input || '';
    window.veldorBatch.setKeep(e.keep || []);
    document.getElementById('batch-conds').focus();
  }
  toggle.addEventListener('click', () => {
    pane.hidden = !pane.hidden;
    toggle.setAttribute('aria-expanded', String(!pane.hidden));
    if (!pane.hidden) list().then(() => pane.focus());
  });
  // A batch's format and the input columns it carried through (--keep),
  // so that an exported run can be made again.
  const FIELDS = ['time', 'kind', 'name', 'conditions', 'results', 'status', 'format', 'keep'];
  const fieldText = (e, k) => (e[k] === undefined ? '' : Array.isArray(e[k]) ? e[k].join(' ') : String(e[k]));
  const csvField = (f) => (/[",\r\n]/.test(f) ? '"' + f.replace(/"/g, '""') + '"' : f);
  function csv() {
    return all().then((entries) => FIELDS.join(',') + '\r\n' +
      entries.map((e) => FIELDS.map((k) => csvField(fieldText(e, k))).join(',') + '\r\n').join(''));
  }
  document.getElementById('history-export').addEventListener('click', () => csv().then((text) => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'text/csv;charset=utf-8' }));
    a.download = 'veldor-history.csv';
    document.body.appendChild(a);
    a.click();
    a.remove();
  }));
  document.getElementById('history-clear').addEventListener('click', () => {
    if (!window.confirm('履歴と入力した値をすべて消去しますか? (clear the whole history and the values typed at prompts?)')) return;
    if (window.veldorPage) window.veldorPage.forgetPrompts();
    request('readwrite', (s) => s.clear()).then(list);
  });

  return { computed, table, batch, all, csv, list, get settled() { return added; } };
})();
