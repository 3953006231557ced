// The magnetogram viewer of varno serve: the four elements of an observatory
// in stacked panels over a shared time axis, the K-indices under them, data
// fetched from the HAPI server for whatever range is shown. The view lives in
// the page's address, so that a link shows the same plot.
'use strict';

(function () {
  const FILL_BELOW = -1e30;               // the datasets' fill is -1e31
  const COLORS = ['#1f5fa8', '#b1401d', '#2d7d3a', '#6b3fa0'];
  const CADENCE_S = { PT1M: 60, PT1H: 3600, P1D: 86400, PT3H: 10800 };
  const DEFAULT_SPAN_DAYS = { PT1M: 1, PT1H: 31, P1D: 365 };
  const MIN_SPAN_S = { PT1M: 10 * 60, PT1H: 12 * 3600, P1D: 10 * 86400 };
  const NAMES = { PT1M: 'one-minute values', PT1H: 'hourly means', P1D: 'daily means' };
  const DAY_MS = 86400 * 1000;

  let observatories = [];   // by code: place, location, value datasets by cadence, K dataset
  let view = null;          // { obs, values, start, stop } (start and stop in ms)
  let shown = null;         // what the panels show: times, values, buckets, K
  let graphs = [];          // four element panels, then the K panel
  let loading = null;       // the fetch under way
  let syncing = false;
  let panTimer = 0;

  const $ = (id) => document.getElementById(id);

  // --- times --------------------------------------------------------------

  function iso(ms) { return new Date(ms).toISOString().replace(/\.\d{3}Z$/, 'Z'); }
  function parseIso(s) { const t = Date.parse(s); return Number.isNaN(t) ? null : t; }
  function dayText(ms) { return new Date(ms).toISOString().slice(0, 10); }
  function timeText(ms, cadence) {
    const s = new Date(ms).toISOString();
    return cadence === 'P1D' ? s.slice(0, 10) : s.slice(0, 10) + ' ' + s.slice(11, 16);
  }
  function duration(seconds) {
    if (seconds < 3600) return Math.round(seconds / 60) + ' min';
    if (seconds < 2 * 86400) {
      const h = Math.floor(seconds / 3600), m = Math.round((seconds % 3600) / 60);
      return m ? h + ' h ' + m + ' min' : h + ' h';
    }
    return (Math.round(seconds / 8640) / 10) + ' days';
  }

  // --- the server ---------------------------------------------------------

  async function fetchJson(url, signal) {
    const response = await fetch(url, { signal });
    let body = null;
    try { body = await response.json(); } catch (e) { body = null; }
    if (!response.ok) {
      throw new Error(body && body.status ? body.status.message : 'the server answered ' + response.status);
    }
    return body;
  }

  async function loadCatalog() {
    const catalog = await fetchJson('/hapi/catalog?depth=all');
    const byCode = new Map();
    for (const entry of catalog.catalog) {
      const parts = entry.id.split('/');      // code/definitive/cadence/elements
      const info = entry.info;
      const x = info.x_observatory || {};
      const code = x.code || parts[0].toUpperCase();
      if (!byCode.has(code)) {
        byCode.set(code, { code, place: x.place || '', geo: info.geoLocation || null, series: {}, kindex: null });
      }
      const o = byCode.get(code);
      const ds = {
        id: entry.id, cadence: parts[2], elements: parts[3],
        start: parseIso(info.startDate), stop: parseIso(info.stopDate),
        parameters: info.parameters.slice(1),
      };
      if (parts[3] === 'kindex') o.kindex = ds;
      else (o.series[parts[2]] = o.series[parts[2]] || []).push(ds);
    }
    observatories = [...byCode.values()];
  }

  function observatory(code) { return observatories.find((o) => o.code === code) || observatories[0]; }

  // The dataset of a view: of the observatory's datasets of that cadence
  // (one for each set of elements) the one that covers most of the range.
  function datasetOf(v) {
    const list = observatory(v.obs).series[v.values] || [];
    let best = list[0] || null, most = -1;
    for (const ds of list) {
      const overlap = Math.min(ds.stop, v.stop) - Math.max(ds.start, v.start);
      if (overlap > most) { most = overlap; best = ds; }
    }
    return best;
  }

  function coverage(o, values) {
    const list = o.series[values] || [];
    if (!list.length) return null;
    return { start: Math.min(...list.map((d) => d.start)), stop: Math.max(...list.map((d) => d.stop)) };
  }

  // A view that the data can show: inside what the volume holds, not
  // shorter than a few records.
  function settle(v) {
    const o = observatory(v.obs);
    let values = v.values;
    if (!o.series[values]) values = Object.keys(o.series)[0];
    const c = coverage(o, values);
    let start = v.start, stop = v.stop;
    if (start === null || start === undefined) start = c.start;
    if (stop === null || stop === undefined || !(stop > start)) stop = start + DEFAULT_SPAN_DAYS[values] * DAY_MS;
    const minSpan = MIN_SPAN_S[values] * 1000;
    if (stop - start < minSpan) {
      const mid = (start + stop) / 2;
      start = mid - minSpan / 2;
      stop = mid + minSpan / 2;
    }
    const span = Math.min(stop - start, c.stop - c.start);
    if (start < c.start) start = c.start;
    stop = start + span;
    if (stop > c.stop) { stop = c.stop; start = stop - span; }
    const step = CADENCE_S[values] * 1000;
    start = Math.floor(start / step) * step;
    stop = Math.ceil(stop / step) * step;
    return { obs: o.code, values, start, stop };
  }

  // --- the address --------------------------------------------------------

  function address(v) {
    const q = new URLSearchParams({ obs: v.obs, values: v.values, start: iso(v.start), stop: iso(v.stop) });
    return '?' + q.toString();
  }

  function viewFromAddress() {
    const q = new URLSearchParams(location.search);
    const code = (q.get('obs') || '').toUpperCase();
    return settle({
      obs: observatory(code).code,
      values: q.get('values') || 'PT1M',
      start: parseIso(q.get('start') || ''),
      stop: parseIso(q.get('stop') || ''),
    });
  }

  function go(v) {
    const next = settle(v);
    if (view && next.obs === view.obs && next.values === view.values &&
        next.start === view.start && next.stop === view.stop) return;
    const depth = (history.state && history.state.depth) || 0;
    history.pushState({ depth: depth + 1 }, '', address(next));
    view = next;
    load();
  }

  function back() {
    if (history.state && history.state.depth > 0) history.back();
    else zoomOut();
  }

  function zoomOut() {
    const span = view.stop - view.start, mid = (view.start + view.stop) / 2;
    go({ ...view, start: mid - 1.5 * span, stop: mid + 1.5 * span });
  }

  // --- the controls -------------------------------------------------------

  function degrees(v, positive, negative) {
    return Math.abs(v).toFixed(2) + '\u00b0' + (v >= 0 ? positive : negative);
  }

  function fillControls() {
    const select = $('obs');
    select.textContent = '';
    for (const o of observatories) {
      const option = document.createElement('option');
      option.value = o.code;
      option.textContent = o.code + (o.place ? ' \u2013 ' + o.place.replace(/\s+/g, ' ') : '');
      select.appendChild(option);
    }
  }

  function showControls() {
    const o = observatory(view.obs), ds = datasetOf(view);
    $('obs').value = o.code;
    for (const option of $('values').options) option.disabled = !o.series[option.value];
    $('values').value = view.values;
    $('from').value = dayText(view.start);
    $('to').value = dayText(view.stop - 1);
    let place = o.code + (o.place ? ' ' + o.place.replace(/\s+/g, ' ') : '');
    if (o.geo) {
      place += ' \u2013 ' + degrees(o.geo[1], ' N', ' S') + ', ' + degrees(o.geo[0], ' E', ' W');
      if (o.geo.length > 2) place += ', ' + o.geo[2] + ' m';
    }
    const c = coverage(o, view.values);
    place += ' \u00b7 ' + NAMES[view.values] + ' (' + ds.elements.toUpperCase() + ') from ' + dayText(c.start) +
      ' to ' + dayText(c.stop - 1);
    $('place').textContent = place;

    const range = '&start=' + iso(view.start) + '&stop=' + iso(view.stop);
    $('dl-csv').href = '/download?dataset=' + encodeURIComponent(ds.id) + range + '&format=csv';
    $('dl-iaga').href = '/download?dataset=' + encodeURIComponent(ds.id) + range + '&format=iaga2002';
    $('hapi-link').href = '/hapi/data?dataset=' + encodeURIComponent(ds.id) + range;
    const k = o.kindex;
    const kLink = $('dl-k');
    if (k && k.start < view.stop && view.start < k.stop) {
      kLink.href = '/download?dataset=' + encodeURIComponent(k.id) + range + '&format=csv';
      kLink.classList.remove('disabled');
    } else {
      kLink.removeAttribute('href');
      kLink.classList.add('disabled');
    }
  }

  function readControls() {
    const from = parseIso($('from').value + 'T00:00:00Z'), to = parseIso($('to').value + 'T00:00:00Z');
    return {
      obs: $('obs').value,
      values: $('values').value,
      start: from,
      stop: to === null ? null : to + DAY_MS,
    };
  }

  function status(text, error) {
    $('status').textContent = text;
    $('status').classList.toggle('error', Boolean(error));
  }

  // --- data ---------------------------------------------------------------

  function plotWidth() {
    return Math.max(200, Math.min(4000, Math.round($('panel-0').clientWidth - 90)));
  }

  // The request for a range: every record when there are not many more than
  // the panel has pixels, else the lowest and highest of each of as many
  // stretches as it has.
  // Stretches of a round length (10 min, 1 h, 6 h ...) read better in the
  // legend than 6 h 58 min.
  const ROUND_S = [120, 300, 600, 900, 1200, 1800, 3600, 7200, 10800, 14400, 21600, 28800, 43200, 86400, 2 * 86400, 5 * 86400,
    10 * 86400, 30 * 86400];

  function dataUrl(id, cadence, start, stop) {
    const records = Math.round((stop - start) / 1000 / CADENCE_S[cadence]);
    const width = plotWidth();
    let url = '/hapi/data?dataset=' + encodeURIComponent(id) + '&start=' + iso(start) + '&stop=' + iso(stop) +
      '&format=json';
    if (records > 2 * width) {
      const least = (records / width) * CADENCE_S[cadence];
      const round = ROUND_S.find((s) => s >= least && s % CADENCE_S[cadence] === 0) || least;
      url += '&x_buckets=' + Math.max(1, Math.ceil(records / (round / CADENCE_S[cadence])));
    }
    return url;
  }

  function number(v) { return v === null || v === undefined || v <= FILL_BELOW ? null : v; }

  function readValues(reply) {
    const rows = reply.data;
    const times = new Array(rows.length);
    const columns = [[], [], [], []];
    for (let i = 0; i < rows.length; i++) {
      const r = rows[i];
      times[i] = Date.parse(r[0]);
      for (let e = 0; e < 4; e++) columns[e].push(number(r[e + 1]));
    }
    const perBucket = reply.x_buckets ? reply.x_buckets.recordsPerBucket : 1;
    return { times, columns, perBucket };
  }

  // K as bars: each bar from its time over its three hours (or its
  // stretch's highest K, over the stretch).
  function readK(reply) {
    const rows = reply.data;
    const perBucket = reply.x_buckets ? reply.x_buckets.recordsPerBucket : 1;
    const bars = [];
    if (perBucket <= 1) {
      for (const r of rows) bars.push({ t: Date.parse(r[0]), k: number(r[1]), ak: r[2] < 0 ? null : r[2] });
    } else {
      for (let i = 0; i < rows.length; i += 2) {
        const high = rows[i + 1] || rows[i];
        bars.push({ t: Date.parse(rows[i][0]), k: number(high[1]), ak: high[2] < 0 ? null : high[2] });
      }
    }
    return { bars, widthMs: perBucket * CADENCE_S.PT3H * 1000, perBucket };
  }

  async function load() {
    if (loading) loading.abort();
    const control = new AbortController();
    loading = control;
    const v = view, o = observatory(v.obs), ds = datasetOf(v);
    showControls();
    status('Loading ' + NAMES[v.values] + ' of ' + o.code + '\u2026');
    try {
      // An observatory that changed its elements has a dataset for each:
      // the panels show the one that covers most of the range, over its days.
      const from = Math.max(v.start, ds.start), to = Math.min(v.stop, ds.stop);
      const values = fetchJson(dataUrl(ds.id, v.values, from, to), control.signal);
      let kindex = Promise.resolve(null);
      const k = o.kindex;
      if (k && k.start < v.stop && v.start < k.stop) {
        const kStart = Math.max(v.start, k.start), kStop = Math.min(v.stop, k.stop);
        kindex = fetchJson(dataUrl(k.id, 'PT3H', Math.floor(kStart / 10800000) * 10800000, kStop), control.signal);
      }
      const [valuesReply, kReply] = await Promise.all([values, kindex]);
      if (control.signal.aborted || v !== view) return;
      shown = { view: v, dataset: ds, ...readValues(valuesReply), k: kReply ? readK(kReply) : null };
      draw();
      const span = (v.stop - v.start) / 1000;
      let text = o.code + ' ' + NAMES[v.values] + ', ' + timeText(v.start, 'PT1M') + ' to ' +
        timeText(v.stop, 'PT1M') + ' UTC (' + duration(span) + '): ';
      text += shown.perBucket > 1
        ? 'the lowest and highest value of every ' + duration(shown.perBucket * CADENCE_S[v.values])
        : shown.times.length + ' values a panel';
      for (const other of o.series[v.values] || []) {
        if (other === ds || !(other.start < v.stop && v.start < other.stop)) continue;
        text += '; ' + dayText(Math.max(v.start, other.start)) + ' to ' + dayText(Math.min(v.stop, other.stop) - 1) +
          ' were recorded as ' + other.elements.toUpperCase() + ': shown when the range lies in them';
      }
      status(text);
    } catch (e) {
      if (e.name === 'AbortError') return;
      status('Could not load the data: ' + e.message, true);
    } finally {
      if (loading === control) loading = null;
    }
  }

  // --- the panels ---------------------------------------------------------

  function kColor(k) {
    if (k >= 7) return '#c62828';
    if (k >= 5) return '#e07b28';
    if (k >= 4) return '#d9b430';
    return '#5a9e4b';
  }

  function kPlotter(e) {
    const g = e.dygraph, ctx = e.drawingContext;
    const widthMs = shown && shown.k ? shown.k.widthMs : 10800000;
    const bottom = g.toDomYCoord(0);
    for (const p of e.points) {
      if (p.yval === null || Number.isNaN(p.canvasy)) continue;
      const x0 = g.toDomXCoord(p.xval), x1 = g.toDomXCoord(p.xval + widthMs);
      const w = x1 - x0 > 4 ? x1 - x0 - 1 : Math.max(1, x1 - x0);
      ctx.fillStyle = kColor(p.yval);
      ctx.fillRect(x0, Math.min(p.canvasy, bottom - 1), w, Math.max(1, bottom - p.canvasy));
    }
  }

  function rowAt(times, t) {
    let lo = 0, hi = times.length - 1;
    if (hi < 0) return -1;
    if (t <= times[0]) return 0;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (times[mid] <= t) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  function valueText(v, units) {
    if (v === null) return '-';
    return v.toFixed(1) + (units === 'arcmin' ? '\u2032' : '');
  }

  // The values at the pointer, in every panel at once.
  function highlight(t) {
    if (!shown) return;
    const v = shown.view, ds = shown.dataset;
    let row = rowAt(shown.times, t);
    if (row < 0) return;
    let text;
    if (shown.perBucket > 1) {
      row -= row % 2;
      const bucketS = shown.perBucket * CADENCE_S[v.values];
      const t0 = shown.times[row];
      text = timeText(t0, v.values) + ' +' + duration(bucketS) + '  ';
      ds.parameters.forEach((p, e) => {
        const low = shown.columns[e][row], high = shown.columns[e][row + 1 < shown.times.length ? row + 1 : row];
        text += '  ' + p.name + ' ' + valueText(low, p.units) + '\u2026' + valueText(high, p.units);
      });
    } else {
      text = timeText(shown.times[row], v.values) + ' UTC ';
      ds.parameters.forEach((p, e) => {
        text += '  ' + p.name + ' ' + valueText(shown.columns[e][row], p.units);
      });
    }
    text += '   (nT, D in minutes of arc)';
    if (shown.k) {
      const bars = shown.k.bars;
      const i = rowAt(bars.map((b) => b.t), t);
      if (i >= 0 && t < bars[i].t + shown.k.widthMs) {
        text += '   K ' + (bars[i].k === null ? '-' : bars[i].k) + '  Ak ' + (bars[i].ak === null ? '-' : bars[i].ak);
      }
    }
    $('legend').textContent = text;
    syncing = true;
    for (let e = 0; e < 4; e++) if (graphs[e]) graphs[e].setSelection(Math.min(rowAt(shown.times, t), shown.times.length - 1));
    syncing = false;
  }

  function unhighlight() {
    $('legend').textContent = '\u00a0';
    for (const g of graphs) if (g) g.clearSelection();
  }

  function onZoom(minX, maxX) {
    if (syncing || !view) return;
    if (Math.abs(minX - view.start) < 1000 && Math.abs(maxX - view.stop) < 1000) return;
    go({ ...view, start: Math.round(minX), stop: Math.round(maxX) });
  }

  // A pan moves every panel; the finer data follows when it stops.
  function onDraw(g, initial) {
    if (syncing || initial || !view) return;
    const [a, b] = g.xAxisRange();
    const tolerance = (view.stop - view.start) / 500;
    if (Math.abs(a - view.start) < tolerance && Math.abs(b - view.stop) < tolerance) return;
    syncing = true;
    for (const other of graphs) if (other && other !== g) other.updateOptions({ dateWindow: [a, b] });
    syncing = false;
    clearTimeout(panTimer);
    panTimer = setTimeout(() => go({ ...view, start: Math.round(a), stop: Math.round(b) }), 350);
  }

  const interaction = {
    mousedown: Dygraph.defaultInteractionModel.mousedown,
    touchstart: Dygraph.defaultInteractionModel.touchstart,
    touchmove: Dygraph.defaultInteractionModel.touchmove,
    touchend: Dygraph.defaultInteractionModel.touchend,
    willDestroyContextMyself: true,
    dblclick: (event) => { event.preventDefault(); back(); },
  };

  function common(last) {
    return {
      legend: 'never',
      labelsUTC: true,
      showLabelsOnHighlight: false,
      connectSeparatedPoints: false,
      strokeWidth: 1,
      highlightCircleSize: 3,
      yLabelWidth: 18,
      xAxisHeight: last ? 22 : 4,
      rightGap: 8,
      interactionModel: interaction,
      highlightCallback: (event, x) => highlight(x),
      unhighlightCallback: unhighlight,
      zoomCallback: onZoom,
      drawCallback: onDraw,
      axes: {
        x: { drawAxis: last, drawGrid: true },
        y: { axisLabelWidth: 64 },
      },
    };
  }

  function draw() {
    const v = shown.view, ds = shown.dataset;
    const window = [v.start, v.stop];
    syncing = true;
    for (let e = 0; e < 4; e++) {
      const p = ds.parameters[e];
      const file = shown.times.map((t, i) => [new Date(t), shown.columns[e][i]]);
      if (!file.length) file.push([new Date(v.start), null], [new Date(v.stop), null]);
      const options = {
        ...common(false),
        file,
        labels: ['Time', p.name],
        ylabel: p.name + (p.units === 'arcmin' ? ' (\u2032)' : ' (nT)'),
        colors: [COLORS[e]],
        drawPoints: shown.perBucket <= 1 && shown.times.length <= 240,
        pointSize: 1.5,
        dateWindow: window,
        valueRange: null,
      };
      if (graphs[e]) graphs[e].updateOptions(options);
      else graphs[e] = new Dygraph($('panel-' + e), file, options);
    }
    const kFile = shown.k && shown.k.bars.length
      ? shown.k.bars.map((b) => [new Date(b.t), b.k])
      : [[new Date(v.start), null], [new Date(v.stop), null]];
    const kOptions = {
      ...common(true),
      file: kFile,
      labels: ['Time', 'K'],
      ylabel: 'K',
      plotter: kPlotter,
      valueRange: [0, 9.6],
      dateWindow: window,
      axes: {
        x: { drawAxis: true, drawGrid: true },
        y: {
          axisLabelWidth: 64,
          ticker: () => [0, 3, 6, 9].map((k) => ({ v: k, label: String(k) })),
        },
      },
    };
    if (graphs[4]) graphs[4].updateOptions(kOptions);
    else graphs[4] = new Dygraph($('panel-k'), kFile, kOptions);
    syncing = false;
  }

  // --- start --------------------------------------------------------------

  async function start() {
    try {
      await loadCatalog();
    } catch (e) {
      status('Could not read the catalog: ' + e.message, true);
      return;
    }
    if (!observatories.length) {
      status('The volume holds no data.', true);
      return;
    }
    fillControls();
    view = viewFromAddress();
    history.replaceState({ depth: 0 }, '', address(view));
    load();

    $('controls').addEventListener('submit', (event) => {
      event.preventDefault();
      go(readControls());
    });
    $('obs').addEventListener('change', () => go({ ...view, obs: $('obs').value }));
    $('values').addEventListener('change', () => go({ ...view, values: $('values').value }));
    $('earlier').addEventListener('click', () => {
      const span = view.stop - view.start;
      go({ ...view, start: view.start - span, stop: view.start });
    });
    $('later').addEventListener('click', () => {
      const span = view.stop - view.start;
      go({ ...view, start: view.stop, stop: view.stop + span });
    });
    $('zoom-out').addEventListener('click', zoomOut);
    window.addEventListener('popstate', () => {
      view = viewFromAddress();
      load();
    });
    let resizeTimer = 0;
    window.addEventListener('resize', () => {
      clearTimeout(resizeTimer);
      resizeTimer = setTimeout(() => { for (const g of graphs) if (g) g.resize(); }, 150);
    });
  }

  start();
})();
