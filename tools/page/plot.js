// The plot of the oxygen (percent, left scale) and of the people aboard and
// alive (right scale) over the simulated time, drawn into an <svg> element.
// samples: [[time_s, oxygen_percent, aboard, alive], ...] in time order;
// mark: a time to draw a vertical line at, or null.
function kobaPlot(svg, samples, mark) {
  const NS = 'http://www.w3.org/2000/svg';
  const W = 640, H = 220, L = 44, R = 36, T = 12, B = 28;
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
  let people = 4;
  for (const s of samples) people = Math.max(people, s[2]);
  const x = t => L + (W - L - R) * (t - t0) / (t1 - t0);
  const yO = o => T + (H - T - B) * (1 - o / 100);
  const yP = n => T + (H - T - B) * (1 - n / people);
  add('rect', {x: L, y: T, width: W - L - R, height: H - T - B, class: 'plot-frame'});
  for (const o of [0, 50, 100]) {
    add('line', {x1: L, x2: W - R, y1: yO(o), y2: yO(o), class: 'plot-grid'});
    add('text', {x: L - 4, y: yO(o) + 4, 'text-anchor': 'end', class: 'plot-o2'}, o + '%');
  }
  for (let n = 0; n <= people; n++)
    add('text', {x: W - R + 4, y: yP(n) + 4, class: 'plot-people'}, String(n));
  add('text', {x: L, y: H - 8, class: 'plot-axis'}, t0.toFixed(0) + ' s');
  add('text', {x: W - R, y: H - 8, 'text-anchor': 'end', class: 'plot-axis'}, t1.toFixed(0) + ' s');
  add('text', {x: (L + W - R) / 2, y: H - 8, 'text-anchor': 'middle', class: 'plot-axis'},
      'oxygen %, aboard, alive');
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
  if (mark !== null && mark !== undefined && samples.length)
    add('line', {x1: x(mark), x2: x(mark), y1: T, y2: H - B, class: 'plot-mark'});
}
