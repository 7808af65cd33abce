// The chart of a gradient table: V and Q against the gradient I for the rows
// the program sends (web_table.h: every row up to 10,000, evenly thinned
// beyond), drawn as SVG by hand: two lines, two value axes, the value of the
// row under the pointer or finger (or chosen with the arrow keys), and the
// chart as an SVG file.
'use strict';

window.veldorChart = (function () {
  const NS = 'http://www.w3.org/2000/svg';
  // Drawn at the width it is shown at (720 at most), so that its text is
  // the size it says: 12 px tick labels on a phone as on a desktop.
  const WIDEST = 720, H = 360, LEFT = 70, RIGHT = 80, TOP = 36, BOTTOM = 50;
  let W = WIDEST;
  const dataTable = document.getElementById('chart-data');
  // The data table for a screen reader: every row up to this many, evenly
  // thinned beyond.
  const DATA_ROWS = 1000;
  const COLOUR_V = '#1f5fbf', COLOUR_Q = '#b8460b';
  const pane = document.getElementById('chartpane');
  const holder = document.getElementById('chart');
  const readout = document.getElementById('chart-readout');
  const caption = document.getElementById('chart-caption');
  let current = null;  // { table, rows, svg, marker, select }

  // The shortest decimal that reads back to the same single-precision value.
  function shortest(x) {
    for (let p = 1; p <= 9; p++) {
      const s = x.toPrecision(p);
      if (Math.fround(Number(s)) === x) return String(Number(s));
    }
    return String(x);
  }
  // Tick values: a step of 1, 2 or 5 times a power of ten, about n of them.
  function ticks(lo, hi, n) {
    if (hi === lo) { hi = lo + (lo === 0 ? 1 : Math.abs(lo) * 0.1); }
    const raw = (hi - lo) / n, mag = 10 ** Math.floor(Math.log10(raw));
    const step = [1, 2, 5, 10].map((m) => m * mag).find((s) => s >= raw);
    const out = [];
    // Each a whole multiple of the step, not a sum of steps (-0.5 + 5 x 0.1 is not 0).
    for (let k = Math.ceil(lo / step); k * step <= hi + step * 1e-9; k++) out.push(+(k * step).toPrecision(12) || 0);
    return { lo: Math.min(lo, out[0]), hi: Math.max(hi, out[out.length - 1]), out };
  }
  function el(name, attrs, text) {
    const e = document.createElementNS(NS, name);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function show(table, rows) {
    const n = rows.length / 4;
    const I = (i) => rows[i * 4 + 1], V = (i) => rows[i * 4 + 2], Q = (i) => rows[i * 4 + 3], J = (i) => rows[i * 4];
    // The value axes take in 0 and every row's value: with a negative n
    // (or D) V and Q are negative, and the lines stay inside the plot.
    let iLo = Infinity, iHi = -Infinity, vLo = 0, vHi = 0, qLo = 0, qHi = 0;
    for (let i = 0; i < n; i++) {
      iLo = Math.min(iLo, I(i)); iHi = Math.max(iHi, I(i));
      vLo = Math.min(vLo, V(i)); vHi = Math.max(vHi, V(i));
      qLo = Math.min(qLo, Q(i)); qHi = Math.max(qHi, Q(i));
    }
    const name = table.method === 'kutter' ? 'Kutter' : 'Manning';
    const total = table.k >= 1 ? Math.floor(table.k) : 0;  // rows 1, 2, ... while j <= k
    caption.textContent = `${name}: D = ${shortest(table.D)} m, n = ${shortest(table.n)}, ` +
      (n < total ? `${n.toLocaleString('en')} of ${total.toLocaleString('en')} rows (evenly thinned)` : `${n.toLocaleString('en')} rows`);
    pane.hidden = false;
    W = Math.max(320, Math.min(WIDEST, Math.floor(holder.clientWidth || WIDEST)));
    holder.textContent = '';
    current = null;
    if (n === 0) { readout.textContent = '行がありません (no rows)'; return; }
    const xs = ticks(iLo, iHi, W < 560 ? 3 : 6), vs = ticks(vLo, vHi, 5), qs = ticks(qLo, qHi, 5);
    const x = (v) => LEFT + (v - xs.lo) / (xs.hi - xs.lo) * (W - LEFT - RIGHT);
    const yV = (v) => H - BOTTOM - (v - vs.lo) / (vs.hi - vs.lo) * (H - TOP - BOTTOM);
    const yQ = (v) => H - BOTTOM - (v - qs.lo) / (qs.hi - qs.lo) * (H - TOP - BOTTOM);
    const svg = el('svg', { xmlns: NS, viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: 'img', tabindex: '0',
      'aria-describedby': 'chart-caption',
      'aria-label': `${name}: V (m/s) と Q (m3/s) の勾配 I に対するグラフ (velocity and flow against the gradient); 矢印キーで行を選ぶ (arrow keys choose a row)` });
    svg.appendChild(el('rect', { x: 0, y: 0, width: W, height: H, fill: '#fff' }));
    svg.appendChild(el('text', { x: LEFT, y: 20, 'font-size': 14, fill: '#000' }, `${name}  D = ${shortest(table.D)} m  n = ${shortest(table.n)}`));
    const axes = el('g', { 'font-size': 12, fill: '#000', 'font-family': 'sans-serif' });
    for (const t of xs.out) {
      axes.appendChild(el('line', { x1: x(t), x2: x(t), y1: TOP, y2: H - BOTTOM, stroke: '#ddd' }));
      axes.appendChild(el('text', { x: x(t), y: H - BOTTOM + 16, 'text-anchor': 'middle' }, String(t)));
    }
    for (const t of vs.out) {
      axes.appendChild(el('line', { x1: LEFT, x2: W - RIGHT, y1: yV(t), y2: yV(t), stroke: '#eee' }));
      axes.appendChild(el('text', { x: LEFT - 6, y: yV(t) + 4, 'text-anchor': 'end', fill: COLOUR_V }, String(t)));
    }
    for (const t of qs.out) axes.appendChild(el('text', { x: W - RIGHT + 6, y: yQ(t) + 4, fill: COLOUR_Q }, String(t)));
    axes.appendChild(el('rect', { x: LEFT, y: TOP, width: W - LEFT - RIGHT, height: H - TOP - BOTTOM, fill: 'none', stroke: '#000' }));
    axes.appendChild(el('text', { x: (LEFT + W - RIGHT) / 2, y: H - 12, 'text-anchor': 'middle' }, '勾配 I (gradient)'));
    axes.appendChild(el('text', { x: 14, y: TOP - 8, fill: COLOUR_V }, 'V (m/s)'));
    axes.appendChild(el('text', { x: W - RIGHT + 6, y: TOP - 8, fill: COLOUR_Q }, 'Q (m3/s)'));
    // The legend: Q = 0.7854 D² V, so on their own axes the two lines share
    // one shape; solid and dashed tell them apart where they meet.
    const legend = el('g', { 'font-size': 12, 'font-family': 'sans-serif' });
    const lx = Math.max(LEFT + 6, W - RIGHT - 200), ly = H - BOTTOM - 16;  // V rises with I: the lower right is clear
    legend.append(el('line', { x1: lx, x2: lx + 24, y1: ly, y2: ly, stroke: COLOUR_V, 'stroke-width': 2 }),
      el('text', { x: lx + 30, y: ly + 4, fill: COLOUR_V }, 'V'),
      el('line', { x1: lx + 60, x2: lx + 84, y1: ly, y2: ly, stroke: COLOUR_Q, 'stroke-width': 2, 'stroke-dasharray': '6 3' }),
      el('text', { x: lx + 90, y: ly + 4, fill: COLOUR_Q }, 'Q = 0.7854 D² V'));
    axes.appendChild(legend);
    svg.appendChild(axes);
    const line = (y) => { let d = ''; for (let i = 0; i < n; i++) d += (i ? 'L' : 'M') + x(I(i)).toFixed(2) + ' ' + y(i).toFixed(2); return d; };
    svg.appendChild(el('path', { d: line((i) => yV(V(i))), fill: 'none', stroke: COLOUR_V, 'stroke-width': 2, class: 'series-v' }));
    svg.appendChild(el('path', { d: line((i) => yQ(Q(i))), fill: 'none', stroke: COLOUR_Q, 'stroke-width': 2, 'stroke-dasharray': '6 3', class: 'series-q' }));
    const marker = el('g', { visibility: 'hidden' });
    const rule = el('line', { y1: TOP, y2: H - BOTTOM, stroke: '#666' });
    const dotV = el('circle', { r: 4, fill: COLOUR_V }), dotQ = el('circle', { r: 4, fill: COLOUR_Q });
    marker.append(rule, dotV, dotQ);
    svg.appendChild(marker);

    function select(i) {
      current.at = i;
      rule.setAttribute('x1', x(I(i))); rule.setAttribute('x2', x(I(i)));
      dotV.setAttribute('cx', x(I(i))); dotV.setAttribute('cy', yV(V(i)));
      dotQ.setAttribute('cx', x(I(i))); dotQ.setAttribute('cy', yQ(Q(i)));
      marker.setAttribute('visibility', 'visible');
      readout.textContent = `j = ${J(i)}  I = ${shortest(I(i))}  V = ${shortest(V(i))} m/s  Q = ${shortest(Q(i))} m3/s`;
    }
    // The row nearest the pointer's gradient.
    function pick(e) {
      const box = svg.getBoundingClientRect();
      const at = xs.lo + ((e.clientX - box.left) * W / box.width - LEFT) / (W - LEFT - RIGHT) * (xs.hi - xs.lo);
      let best = 0;
      for (let i = 1; i < n; i++) if (Math.abs(I(i) - at) < Math.abs(I(best) - at)) best = i;
      select(best);
    }
    svg.addEventListener('pointermove', pick);
    svg.addEventListener('pointerdown', pick);
    svg.addEventListener('keydown', (e) => {
      const step = { ArrowLeft: -1, ArrowRight: 1, PageDown: -Math.ceil(n / 20), PageUp: Math.ceil(n / 20), Home: -n, End: n }[e.key];
      if (step === undefined) return;
      e.preventDefault();
      select(Math.max(0, Math.min(n - 1, (current.at === undefined ? (step > 0 ? -1 : n) : current.at) + step)));
    });
    holder.appendChild(svg);
    current = { table, rows, svg, select };
    fillDataTable(n, J, I, V, Q);
    readout.textContent = 'グラフの上で値を表示 (point at the chart, or use the arrow keys, for a row\'s values)';
  }

  function fillDataTable(n, J, I, V, Q) {
    const step = Math.max(1, Math.ceil(n / DATA_ROWS));
    let html = `<caption>${caption.textContent.replace(/[<&]/g, '')}${step > 1 ? `; every ${step}th row` : ''}</caption>` +
      '<thead><tr><th scope="col">j</th><th scope="col">I</th><th scope="col">V (m/s)</th><th scope="col">Q (m3/s)</th></tr></thead><tbody>';
    for (let i = 0; i < n; i += step) html += `<tr><td>${J(i)}</td><td>${shortest(I(i))}</td><td>${shortest(V(i))}</td><td>${shortest(Q(i))}</td></tr>`;
    dataTable.innerHTML = html + '</tbody>';
  }
  // Drawn again at a new width (a phone turned).
  window.addEventListener('resize', () => {
    if (!current || pane.hidden) return;
    if (Math.max(320, Math.min(WIDEST, Math.floor(holder.clientWidth))) !== W) show(current.table, current.rows);
  });

  function svgText() {
    return current ? '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(current.svg) + '\n' : '';
  }

  return { show, svgText, get table() { return current && current.table; }, get rows() { return current ? current.rows.length / 4 : 0; },
    select: (i) => current && current.select(i) };
})();
