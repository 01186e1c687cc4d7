// The live page: draws what the server streams (/events) and sends what the
// user does as small JSON commands (POST /command). Nothing else is fetched
// but the page's own files and the meshes of the root.
(function () {
  'use strict';
  const $ = id => document.getElementById(id);
  const koba = window.koba = window.koba || {};
  Object.assign(koba, {
    world: null,        // the latest picture of the world
    frames: 0,          // world pictures drawn
    frameTimes: [],     // when the last 400 were drawn, performance.now()
    fps: 0,             // world pictures drawn over the last second
    errors: [],         // every error shown
    hudLog: [],         // [simulated time, text, time drawn] of each HUD text when it appears
    keyTimes: [],       // when each key of the keyboard was taken, performance.now()
  });
  let hudShown = new Set();
  const drawTimes = [];
  const scene = koba.scene = koba.createScene ? koba.createScene($('scene'), $('labels')) : null;
  if (!scene) $('view').classList.add('no-scene');

  // An error shown beside the control it came from (and in the bar when no
  // control sent it); cleared by the control's next success.
  function showError(text, where) {
    koba.errors.push(text);
    (where || $('error')).textContent = text;
    if (where) $('error').textContent = '';
  }
  function clearError(where) { (where || $('error')).textContent = ''; }

  // One command; resolves to {status, body}. Its refusal goes to where (the
  // bar when null); a success clears where unless keep (an answer to an
  // input box: the shelter's refusal of it comes with the story).
  koba.send = function (command, where, keep) {
    return fetch('/command', {method: 'POST', headers: {'Content-Type': 'application/json'},
                              body: JSON.stringify(command)})
      .then(r => r.text().then(t => {
        let body;
        try { body = JSON.parse(t); } catch (e) { body = {error: t || ('refused (' + r.status + ')')}; }
        return {status: r.status, body: body};
      }))
      .catch(e => ({status: 0, body: {error: 'koba-sim does not answer: ' + e}}))
      .then(res => {
        if (res.body.error) showError(res.body.error.replace(/^refused: /, ''), where);
        else if (!keep) clearError(where);
        if (res.body.queued) pending.set(res.body.id, where);
        return res;
      });
  };
  const pending = new Map();  // id -> where its error goes
  // After any control the keyboard belongs to the cockpit again.
  function backToCockpit() {
    const a = document.activeElement;
    if (a && a !== document.body && a.id !== 'inputbox-text') a.blur();
  }

  // ---- keys
  function focusVessel() { return koba.world ? koba.world.focus : ''; }
  koba.pressKey = function (key, shift, ctrl) {
    const command = {cmd: 'key', vessel: focusVessel(), key: key};
    if (shift) command.shift = true;
    if (ctrl) command.ctrl = true;
    return koba.send(command, $('key-error'));
  };
  for (const b of document.querySelectorAll('button[data-key]'))
    b.addEventListener('click', () => { koba.pressKey(b.dataset.key, $('shift').checked, $('ctrl').checked); backToCockpit(); });
  for (const c of [$('shift'), $('ctrl')]) c.addEventListener('change', backToCockpit);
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

  // ---- the input box, over the view as the simulator shows it
  let boxShown = null, answered = null;
  function answer(command) {
    answered = command.cmd === 'type' ? {text: command.text, box: boxShown} : null;
    $('inputbox-error').textContent = '';
    koba.send(command, $('inputbox-error'), true);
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
    if (!box && boxShown) backToCockpit();
    if (key === boxShown) return;
    boxShown = key;
    $('inputbox-error').textContent = '';
    if (box) {
      $('inputbox-title').textContent = box.title + ' (' + box.vessel + ')';
      $('inputbox-text').value = '';
      $('inputbox-text').focus();
    }
  }
  // The shelter refuses an answer shorter than 2 or longer than 38
  // characters and keeps its box open: the answer stays, with the reason.
  function checkAnswer(lines) {
    if (!answered) return;
    for (const line of lines) {
      const m = /\] input (.*) "((?:[^"\\]|\\.)*)" (accepted|refused)$/.exec(line);
      if (!m) continue;
      if (m[3] === 'refused' && answered.box === boxShown) {
        $('inputbox-text').value = answered.text;
        $('inputbox-error').textContent = 'Not taken: "' + answered.text + '" - an answer must be 2 to 38 characters long.';
        koba.errors.push($('inputbox-error').textContent);
        $('inputbox-text').focus();
      }
      answered = null;
      return;
    }
  }

  // ---- time
  $('pause').addEventListener('click', () => { koba.send({cmd: koba.paused ? 'resume' : 'pause'}); backToCockpit(); });
  $('accel').addEventListener('change', () => { koba.send({cmd: 'timeaccel', x: Number($('accel').value)}); backToCockpit(); });

  // ---- the views
  function setView(view) {
    $('view-airlock').classList.toggle('on', view === 'airlock');
    $('view-outside').classList.toggle('on', view === 'outside');
    $('view').classList.toggle('outside', view === 'outside');
    if (scene) scene.setView(view);
    backToCockpit();
  }
  $('view-airlock').addEventListener('click', () => setView('airlock'));
  $('view-outside').addEventListener('click', () => setView('outside'));
  koba.setView = setView;

  // ---- the world's commands, each refusal beside its form
  for (const form of document.querySelectorAll('#world form')) {
    const where = form.querySelector('.error');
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
      const empty = Array.from(form.querySelectorAll('select')).find(s => !s.value);
      if (empty) { showError(emptyReason(form.dataset.cmd, empty.name), where); return; }
      koba.send(command, where);
      backToCockpit();
    });
    for (const s of form.querySelectorAll('select')) s.addEventListener('change', backToCockpit);
  }
  function emptyReason(cmd, field) {
    if (cmd === 'dock' && field === 'vessel') return 'There is no ship to dock yet: create one first (a rescue ship, near the shelter).';
    if (cmd === 'undock') return 'No vessel is docked.';
    if (cmd === 'enter') return 'Nobody is walking outside.';
    return 'There is no vessel to choose for "' + field + '".';
  }

  // A select's options as [value, text]; the choice kept when it is still there.
  function fillSelect(select, options, preferred) {
    const keep = select.value;
    const now = Array.from(select.options).map(o => o.value + '\t' + o.textContent).join('\n');
    if (now === options.map(o => o[0] + '\t' + o[1]).join('\n')) return;
    select.replaceChildren(...options.map(([value, text]) => {
      const o = document.createElement('option');
      o.value = value;
      o.textContent = text;
      return o;
    }));
    const values = options.map(o => o[0]);
    if (values.includes(keep)) select.value = keep;
    else if (preferred && values.includes(preferred)) select.value = preferred;
  }

  // ---- who is where: the shelters say it in their saved lines; a person
  // who left to another vessel is aboard it, as the story tells.
  const aboardOthers = new Map();  // vessel name -> names
  function followPeople(lines) {
    for (const line of lines) {
      let m = /\] left \S+ "((?:[^"\\]|\\.)*)" to (\S+) \(/.exec(line);
      if (m) {
        if (!aboardOthers.has(m[2])) aboardOthers.set(m[2], []);
        aboardOthers.get(m[2]).push(m[1]);
        continue;
      }
      m = /\] aboard \S+ "((?:[^"\\]|\\.)*)" transferred \(ZEmoT/.exec(line);
      if (m) for (const names of aboardOthers.values()) { const i = names.indexOf(m[1]); if (i >= 0) names.splice(i, 1); }
    }
  }

  function kindOf(v) {
    if (v.shelter) return 'shelter';
    if (/^ZEmo_/.test(v.name)) return 'walker';
    if (/KOBA_Cargo/i.test(v.class)) return 'cover';
    return 'ship';
  }
  // A vessel's name as a list shows it: vessels of one name told apart by
  // what they are and their number.
  function shownNames(vessels) {
    const count = new Map();
    for (const v of vessels) count.set(v.name, (count.get(v.name) || 0) + 1);
    const shown = new Map();
    for (const v of vessels) {
      if (count.get(v.name) < 2) { shown.set(v.id, v.name); continue; }
      const what = /CargoLeft/i.test(v.class) ? 'left cover' : /CargoRight/i.test(v.class) ? 'right cover' : v.class;
      shown.set(v.id, v.name + ' (' + what + ', no. ' + v.id + ')');
    }
    return shown;
  }

  // ---- drawing a message
  let vesselsShown = '';
  let storyNext = 0;
  const storyKept = 2000;
  const moments = [];  // the plot's marks, from the whole story
  let momentsDrawn = 0, plotSamples = [];
  function drawVessels(vessels) {
    const shown = shownNames(vessels);
    const people = v => v.shelter ? (v.crew || []).map(c => c.name + (c.alive ? '' : ' (dead)')) : (aboardOthers.get(v.name) || []);
    const rows = vessels.map(v => ({v: v, people: people(v)}));
    const text = JSON.stringify(rows.map(r => [r.v.id, r.v.name, r.v.state, r.v.oxygen, r.v.focus, r.people]));
    if (text !== vesselsShown) {
      vesselsShown = text;
      $('vessels').tBodies[0].replaceChildren(...rows.map(({v, people}) => {
        const tr = document.createElement('tr');
        if (v.focus) tr.className = 'focus';
        const name = document.createElement('td');
        name.textContent = shown.get(v.id);
        const cls = document.createElement('div');
        cls.className = 'note';
        cls.textContent = v.class;
        name.appendChild(cls);
        tr.appendChild(name);
        const cells = [v.shelter ? v.state : '', v.shelter ? v.oxygen.toFixed(2) + ' %' : '',
                       people.length ? people.join(', ') : (v.shelter || kindOf(v) === 'ship' ? 'nobody' : '')];
        for (const c of cells) { const td = document.createElement('td'); td.textContent = String(c); tr.appendChild(td); }
        tr.dataset.vessel = v.name;
        return tr;
      }));
    }
    const all = vessels.map(v => [v.name, shown.get(v.id)]);
    const unique = list => list.filter((o, i) => list.findIndex(p => p[0] === o[0]) === i);
    const shelters = vessels.filter(v => v.shelter).map(v => [v.name, shown.get(v.id)]);
    const ships = vessels.filter(v => kindOf(v) === 'ship' && !(v.scene && v.scene.docked)).map(v => [v.name, shown.get(v.id)]);
    const docked = vessels.filter(v => v.scene && v.scene.docked).map(v => [v.name, shown.get(v.id)]);
    const focusShelter = (vessels.find(v => v.focus && v.shelter) || vessels.find(v => v.shelter) || {}).name;
    for (const s of document.querySelectorAll('select.vessels')) {
      const list = s.classList.contains('shelters') ? shelters : s.classList.contains('ships') ? ships :
                   s.classList.contains('docked') ? docked : all;
      fillSelect(s, unique(list.length || s.classList.contains('ships') || s.classList.contains('docked') ? list : all), focusShelter);
    }
    for (const s of document.querySelectorAll('select.walkers'))
      fillSelect(s, vessels.filter(v => kindOf(v) === 'walker').map(v => [v.name, v.name.replace(/^ZEmo_/, '')]));
    // A new ship gets a name no vessel has yet.
    const create = document.querySelector('form[data-cmd=create] input[name=name]');
    if (document.activeElement !== create && vessels.some(v => v.name === create.value)) {
      const m = /^(.*?)(\d*)$/.exec(create.value);
      let n = parseInt(m[2] || '1', 10);
      while (vessels.some(v => v.name === m[1] + n)) n++;
      create.value = m[1] + n;
    }
  }
  function drawStory(from, lines) {
    const story = $('story');
    const atEnd = story.scrollTop + story.clientHeight >= story.scrollHeight - 4;
    if (from > storyNext && storyNext > 0) story.appendChild(document.createTextNode('...\n'));
    let i = from;
    const fresh = [];
    for (const line of lines) {
      if (i++ < storyNext) continue;  // already shown (a reconnect sends them again)
      const div = document.createElement('div');
      div.textContent = line;
      koba.markStoryLine(div, line);
      story.appendChild(div);
      fresh.push(line);
    }
    storyNext = Math.max(storyNext, i);
    while (story.childNodes.length > storyKept) story.removeChild(story.firstChild);
    if (atEnd) story.scrollTop = story.scrollHeight;
    followPeople(fresh);
    checkAnswer(fresh);
    moments.push(...kobaMoments(fresh));
  }

  // The HUD over the view, as the simulator draws it over its own: the
  // texts at their places and in their colours, one line height (H / 60)
  // high but never under 14 px, the rows spread to fit the larger text.
  const HUD_MIN_PX = 14;
  function drawHud(frame) {
    const svg = $('hud');
    const W = svg.clientWidth, H = svg.clientHeight;
    svg.setAttribute('viewBox', '0 0 ' + W + ' ' + H);
    const NS = 'http://www.w3.org/2000/svg';
    svg.replaceChildren();
    if (!frame || !W || !H) return;
    const s = Math.min(W / frame.w, H / frame.h);
    const line = frame.h / 60;
    // A phone's narrow view keeps the lines on it with a smaller floor.
    const px = Math.max(W >= 700 ? HUD_MIN_PX : 10, line * s);
    const sy = Math.max(s, px / line);  // rows never closer than the text is high
    const x0 = (W - frame.w * s) / 2;
    for (const [x, y, align, color, bk, text] of frame.texts) {
      const banner = !!bk;
      const size = banner ? px * 1.6 : px;
      const e = document.createElementNS(NS, 'text');
      e.setAttribute('x', (align === 'center' ? W / 2 : x0 + x * s).toFixed(1));
      e.setAttribute('y', (banner ? H / 2 : y * sy).toFixed(1));
      e.setAttribute('text-anchor', align === 'center' ? 'middle' : align === 'right' ? 'end' : 'start');
      e.setAttribute('dominant-baseline', 'hanging');
      e.setAttribute('fill', color);
      e.setAttribute('font-size', size.toFixed(1));
      e.setAttribute('class', banner ? 'hud-banner' : 'hud-text');
      e.textContent = banner ? text.trim() : text;
      if (banner) {
        const r = document.createElementNS(NS, 'rect');
        const wide = Math.min(W, Math.max(size * 0.62 * text.length, W * 0.6));
        r.setAttribute('x', ((W - wide) / 2).toFixed(1));
        r.setAttribute('y', (H / 2 - size * 0.3).toFixed(1));
        r.setAttribute('width', wide.toFixed(1));
        r.setAttribute('height', (size * 1.6).toFixed(1));
        r.setAttribute('fill', bk);
        svg.appendChild(r);
      }
      svg.appendChild(e);
    }
  }
  window.addEventListener('resize', () => { if (koba.world) drawHud(koba.world.hudFrame); });

  function draw(m) {
    const w = m.world;
    koba.world = w;
    koba.paused = m.paused;
    drawStory(m.storyFrom, m.story);
    drawHud(w.hudFrame);
    if (scene) scene.update(w);
    koba.drawMap($('map'), w);
    const texts = new Set(w.hudFrame.texts.map(t => t[5]));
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
    $('clock').textContent = clockText(w.t) + (m.paused ? ', paused' : '') + (m.queued ? ', ' + m.queued + ' waiting' : '');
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
    for (const s of document.querySelectorAll('select.classes'))
      fillSelect(s, w.classes.map(c => [c, c]), w.classes.find(c => /rescue/i.test(c)));
    if (m.plot || moments.length !== momentsDrawn) {
      if (m.plot) plotSamples = m.plot;
      momentsDrawn = moments.length;
      kobaPlot($('plot'), plotSamples, null, moments);
    }
    for (const r of m.results) {
      if (!pending.has(r.id)) continue;
      const where = pending.get(r.id);
      pending.delete(r.id);
      if (!r.ok) showError(r.error, where);
    }
    $('refused').hidden = !m.refusals;
    $('refused').textContent = m.refusals ? 'Refused: ' + m.refusals + '; the latest: ' + m.refused[m.refused.length - 1] : '';
  }
  function clockText(t) {
    if (t < 86400) return t.toFixed(2) + ' s';
    return (t / 86400).toFixed(2) + ' days (' + t.toFixed(0) + ' s)';
  }

  // ---- the stream; the browser reconnects by itself
  const events = new EventSource('/events');
  events.onopen = () => { $('link').textContent = ''; };
  events.onerror = () => { $('link').textContent = '(no connection to koba-sim)'; };
  events.onmessage = e => {
    let m;
    try { m = JSON.parse(e.data); } catch (err) { showError('a message from koba-sim could not be read'); return; }
    draw(m);
  };
  koba.storyToggles($('story-toggles'), $('story'));
})();
