// The plot of the oxygen (percent, 0 to 100, left scale) and of the people
// aboard and alive (right scale) over the simulated time, drawn into an
// <svg> element, with a legend and the story's moments marked.
// samples: [[time_s, oxygen_percent, aboard, alive], ...] in time order;
// mark: a time to draw a vertical line at, or null;
// moments: [[time_s, kind], ...], kind "warning", "sleep", "wake" or "died".
function kobaPlot(svg, samples, mark, moments) {
  const NS = 'http://www.w3.org/2000/svg';
  const W = 640, H = 250, L = 46, R = 30, T = 30, B = 30;
  svg.setAttribute('viewBox', '0 0 ' + W + ' ' + H);
  while (svg.firstChild) svg.removeChild(svg.firstChild);
  const add = (name, attrs, text) => {
    const e = document.createElementNS(NS, name);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    svg.appendChild(e);
    return e;
  };
  const t0 = samples.length ? samples[0][0] : 0;
  let t1 = samples.length ? samples[samples.length - 1][0] : 1;
  if (t1 <= t0) t1 = t0 + 1;
  // Long runs in days, else in seconds.
  const days = t1 - t0 > 2 * 86400;
  const unit = days ? 86400 : 1;
  let people = 4;
  for (const s of samples) people = Math.max(people, s[2]);
  const x = t => L + (W - L - R) * (t - t0) / (t1 - t0);
  const yO = o => T + (H - T - B) * (1 - o / 100);
  const yP = n => T + (H - T - B) * (1 - n / people);
  add('rect', {x: L, y: T, width: W - L - R, height: H - T - B, class: 'plot-frame'});
  for (const o of [0, 25, 50, 75, 100]) {
    add('line', {x1: L, x2: W - R, y1: yO(o), y2: yO(o), class: 'plot-grid'});
    add('text', {x: L - 4, y: yO(o) + 4, 'text-anchor': 'end', class: 'plot-o2'}, o + ' %');
  }
  for (let n = 0; n <= people; n++)
    add('text', {x: W - R + 4, y: yP(n) + 4, class: 'plot-people'}, String(n));
  // Five time ticks, in round numbers of the unit.
  const span = (t1 - t0) / unit;
  const step = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 1e5, 1e6, 1e7].find(s => span / s <= 6) || span;
  for (let v = Math.ceil(t0 / unit / step) * step; v <= t1 / unit + 1e-9; v += step) {
    add('line', {x1: x(v * unit), x2: x(v * unit), y1: H - B, y2: H - B + 4, class: 'plot-frame'});
    add('text', {x: x(v * unit), y: H - B + 16, 'text-anchor': 'middle', class: 'plot-axis'}, String(v));
  }
  add('text', {x: W - R, y: H - 2, 'text-anchor': 'end', class: 'plot-axis'}, days ? 'days' : 'seconds');
  // The legend, above the frame.
  const legend = [['plot-line-o2', 'oxygen (left)'], ['plot-line-aboard', 'aboard (right)'], ['plot-line-alive', 'alive (right)']];
  legend.forEach(([cls, text], i) => {
    const lx = L + i * 150;
    add('line', {x1: lx, x2: lx + 22, y1: 12, y2: 12, class: cls});
    add('text', {x: lx + 28, y: 16, class: 'plot-axis'}, text);
  });
  const line = (cls, y, steps) => {
    if (!samples.length) return;
    let d = '';
    samples.forEach((s, i) => {
      const px = x(s[0]).toFixed(1), py = y(s).toFixed(1);
      if (i === 0) d = 'M' + px + ' ' + py;
      else if (steps) d += 'H' + px + 'V' + py;
      else d += 'L' + px + ' ' + py;
    });
    add('path', {d: d, class: cls});
  };
  line('plot-line-aboard', s => yP(s[2]), true);
  line('plot-line-alive', s => yP(s[3]), true);
  line('plot-line-o2', s => yO(s[1]), false);
  // The story's moments: one mark and word each (the first of a kind at a
  // place; the crew's deaths as one mark where they come together).
  const seen = [];
  for (const [t, kind] of moments || []) {
    if (t < t0 || t > t1 || seen.some(([u, k]) => k === kind && Math.abs(x(u) - x(t)) < 30)) continue;
    seen.push([t, kind]);
    const px = x(t);
    const g = add('g', {class: 'plot-moment plot-moment-' + kind});
    const l = document.createElementNS(NS, 'line');
    for (const [k, v] of Object.entries({x1: px, x2: px, y1: T, y2: H - B})) l.setAttribute(k, v);
    const label = document.createElementNS(NS, 'text');
    for (const [k, v] of Object.entries({x: px + 3, y: T + 11 + 12 * (seen.length % 3)})) label.setAttribute(k, v);
    label.textContent = kind;
    g.append(l, label);
  }
  if (mark !== null && mark !== undefined && samples.length)
    add('line', {x1: x(mark), x2: x(mark), y1: T, y2: H - B, class: 'plot-mark'});
}

// The moments of a story's lines for the plot: [[time_s, kind], ...].
function kobaMoments(lines) {
  const out = [];
  for (const line of lines) {
    const m = /^\[\s*([\d.]+)\]\s+(warning|sleep|wake|died)\b/.exec(line);
    if (m) out.push([parseFloat(m[1]), m[2]]);
  }
  return out;
}
