// The live page: draws what the server streams (/events) and sends what the
// user does as small JSON commands (POST /command). Nothing else is fetched.
(function () {
  'use strict';
  const $ = id => document.getElementById(id);
  const koba = window.koba = {
    world: null,        // the latest picture of the world
    frames: 0,          // HUD frames drawn
    frameTimes: [],     // when the last 400 were drawn, performance.now()
    fps: 0,             // frames drawn over the last second
    errors: [],         // every error shown
    hudLog: [],         // [simulated time, text, time drawn] of each HUD text when it appears
    keyTimes: [],       // when each key of the keyboard was taken, performance.now()
  };
  let hudShown = new Set();
  const drawTimes = [];

  function showError(text) {
    koba.errors.push(text);
    $('error').textContent = text;
  }
  function clearError() { $('error').textContent = ''; }

  // One command; resolves to {status, body}. The error of a refused command
  // is shown on the page.
  koba.send = function (command) {
    return fetch('/command', {method: 'POST', headers: {'Content-Type': 'application/json'},
                              body: JSON.stringify(command)})
      .then(r => r.text().then(t => {
        let body;
        try { body = JSON.parse(t); } catch (e) { body = {error: t || ('refused (' + r.status + ')')}; }
        return {status: r.status, body: body};
      }))
      .catch(e => ({status: 0, body: {error: 'the server does not answer: ' + e}}))
      .then(res => {
        if (res.body.error) showError(res.body.error);
        else clearError();
        if (res.body.queued) pending.add(res.body.id);
        return res;
      });
  };
  const pending = new Set();

  // ---- keys
  function focusVessel() { return koba.world ? koba.world.focus : ''; }
  koba.pressKey = function (key, shift, ctrl) {
    const command = {cmd: 'key', vessel: focusVessel(), key: key};
    if (shift) command.shift = true;
    if (ctrl) command.ctrl = true;
    return koba.send(command);
  };

  for (const b of document.querySelectorAll('button[data-key]'))
    b.addEventListener('click', () => koba.pressKey(b.dataset.key, $('shift').checked, $('ctrl').checked));
  const codes = {Digit1: '1', Digit2: '2', Digit5: '5', KeyE: 'E', KeyS: 'S', KeyM: 'M',
                 NumpadSubtract: 'KPMINUS', NumpadAdd: 'KPPLUS'};
  for (let i = 0; i <= 9; i++) codes['Numpad' + i] = 'KP' + i;
  document.addEventListener('keydown', e => {
    const t = e.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA')) return;
    const key = codes[e.code];
    if (!key || e.altKey || e.metaKey || e.repeat) return;
    e.preventDefault();
    koba.keyTimes.push(performance.now());
    if (koba.keyTimes.length > 1000) koba.keyTimes.shift();
    koba.pressKey(key, e.shiftKey, e.ctrlKey);
  });

  // ---- the input box
  let boxShown = null;
  function answer(command) {
    boxShown = null;  // the next box is a new one, even with the same title
    koba.send(command);
  }
  $('inputbox-ok').addEventListener('click', () => answer({cmd: 'type', text: $('inputbox-text').value}));
  $('inputbox-escape').addEventListener('click', () => answer({cmd: 'escape'}));
  $('inputbox-text').addEventListener('keydown', e => {
    if (e.key === 'Enter') { e.preventDefault(); answer({cmd: 'type', text: $('inputbox-text').value}); }
    if (e.key === 'Escape') { e.preventDefault(); answer({cmd: 'escape'}); }
  });
  function drawInputBox(box) {
    const key = box ? box.vessel + '\n' + box.title : null;
    $('inputbox').hidden = !box;
    if (key === boxShown) return;
    boxShown = key;
    if (box) {
      $('inputbox-title').textContent = box.title + ' (' + box.vessel + ')';
      $('inputbox-text').value = '';
      $('inputbox-text').focus();
    }
  }

  // ---- time
  $('pause').addEventListener('click', () =>
    koba.send({cmd: koba.paused ? 'resume' : 'pause'}));
  $('accel').addEventListener('change', () => koba.send({cmd: 'timeaccel', x: Number($('accel').value)}));

  // ---- the world's commands
  for (const form of document.querySelectorAll('#world form')) {
    form.addEventListener('submit', e => {
      e.preventDefault();
      const command = {cmd: form.dataset.cmd};
      for (const el of form.elements) {
        if (!el.name) continue;
        const type = el.dataset.type;
        if (type === 'bool') { if (el.checked) command[el.name] = true; continue; }
        command[el.name] = type === 'int' ? parseInt(el.value, 10) : type === 'num' ? Number(el.value) : el.value;
      }
      if (command.cmd === 'atmosphere' && command.off) { delete command.pressure; delete command.airspeed; }
      koba.send(command);
    });
  }
  function fillSelect(select, names) {
    const keep = select.value;
    const now = Array.from(select.options).map(o => o.value).join('\n');
    if (now === names.join('\n')) return;
    select.replaceChildren(...names.map(n => { const o = document.createElement('option'); o.value = o.textContent = n; return o; }));
    if (names.includes(keep)) select.value = keep;
  }

  // ---- drawing a message
  let vesselsShown = '';
  let storyNext = 0;
  const storyKept = 2000;
  function drawVessels(vessels) {
    const text = JSON.stringify(vessels);
    if (text === vesselsShown) return;
    vesselsShown = text;
    const body = $('vessels').tBodies[0];
    body.replaceChildren(...vessels.map(v => {
      const tr = document.createElement('tr');
      if (v.focus) tr.className = 'focus';
      const cells = [v.name, v.class, v.shelter ? v.state : '',
                     v.shelter ? v.oxygen.toFixed(2) + ' %' : '', v.shelter ? v.aboard : '', v.shelter ? v.alive : ''];
      for (const c of cells) { const td = document.createElement('td'); td.textContent = String(c); tr.appendChild(td); }
      tr.dataset.vessel = v.name;
      return tr;
    }));
    const names = vessels.map(v => v.name);
    for (const s of document.querySelectorAll('select.vessels')) fillSelect(s, names);
    for (const s of document.querySelectorAll('select.walkers'))
      fillSelect(s, vessels.filter(v => v.class === 'ZEmo').map(v => v.name));
  }
  function drawStory(from, lines) {
    const story = $('story');
    const atEnd = story.scrollTop + story.clientHeight >= story.scrollHeight - 4;
    if (from > storyNext && storyNext > 0) story.appendChild(document.createTextNode('...\n'));
    let i = from;
    for (const line of lines) {
      if (i++ < storyNext) continue;  // already shown (a reconnect sends them again)
      const span = document.createElement('span');
      span.textContent = line + '\n';
      story.appendChild(span);
    }
    storyNext = Math.max(storyNext, i);
    while (story.childNodes.length > storyKept) story.removeChild(story.firstChild);
    if (atEnd) story.scrollTop = story.scrollHeight;
  }
  function draw(m) {
    const w = m.world;
    koba.world = w;
    koba.paused = m.paused;
    $('hud').innerHTML = w.hud;
    const texts = new Set(Array.from($('hud').querySelectorAll('text'), e => e.textContent));
    const now = performance.now();
    for (const text of texts) if (!hudShown.has(text)) koba.hudLog.push([w.t, text, now]);
    if (koba.hudLog.length > 5000) koba.hudLog.splice(0, koba.hudLog.length - 5000);
    hudShown = texts;
    koba.frames++;
    koba.frameTimes.push(now);
    if (koba.frameTimes.length > 400) koba.frameTimes.shift();
    drawTimes.push(now);
    while (drawTimes.length && drawTimes[0] < now - 1000) drawTimes.shift();
    koba.fps = drawTimes.length;
    $('clock').textContent = w.t.toFixed(2) + ' s' + (m.paused ? ', paused' : '') +
                             (m.queued ? ', ' + m.queued + ' waiting' : '');
    $('pause').textContent = m.paused ? 'Resume' : 'Pause';
    $('pause').classList.toggle('on', m.paused);
    $('accel-now').textContent = 'now ' + w.accel + 'x';
    // The choice follows the world (the shelter drops to 1x itself), unless the user is at it.
    if (document.activeElement !== $('accel') && $('accel').value !== String(w.accel) &&
        Array.from($('accel').options).some(o => o.value === String(w.accel)))
      $('accel').value = String(w.accel);
    $('focus-name').textContent = w.focus;
    drawInputBox(w.inputbox);
    drawVessels(w.vessels);
    for (const s of document.querySelectorAll('select.classes')) fillSelect(s, w.classes);
    drawStory(m.storyFrom, m.story);
    if (m.plot) kobaPlot($('plot'), m.plot, null);
    for (const r of m.results) {
      if (!pending.has(r.id)) continue;
      pending.delete(r.id);
      if (!r.ok) showError(r.error);
    }
    $('refused').hidden = !m.refusals;
    $('refused').textContent = m.refusals ? 'Refused requests: ' + m.refusals + '; the latest: ' +
                                            m.refused[m.refused.length - 1] : '';
  }

  // ---- the stream; the browser reconnects by itself
  const events = new EventSource('/events');
  events.onopen = () => { $('link').textContent = ''; };
  events.onerror = () => { $('link').textContent = '(no connection to koba-sim)'; };
  events.onmessage = e => {
    let m;
    try { m = JSON.parse(e.data); } catch (err) { showError('a message from the server could not be read'); return; }
    draw(m);
  };
})();
