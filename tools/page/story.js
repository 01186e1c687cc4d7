// The story pane of the live page and of the report: each transcript line
// marked with its kind, the detail kinds (sound calls, HUD texts) behind
// toggles that start off, long lines wrapped.
(function () {
  'use strict';
  const koba = window.koba = window.koba || {};
  const DETAIL = ['sound', 'hud'];

  // "[     21.00] create ZEmo_Bob ZEmo" -> "create"
  koba.storyKind = function (line) {
    const m = /^\[\s*[\d.]+\]\s+(\S+)/.exec(line);
    return m ? m[1] : '';
  };

  // Marks a line's element with its kind.
  koba.markStoryLine = function (el, line) {
    const kind = koba.storyKind(line);
    el.className = (el.className ? el.className + ' ' : '') + 'k-' + kind;
    if (DETAIL.includes(kind)) el.classList.add('detail');
  };

  // The toggles, put into bar, showing or hiding the detail kinds of story.
  koba.storyToggles = function (bar, story) {
    for (const kind of DETAIL) {
      story.classList.add('hide-' + kind);
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.id = 'show-' + kind;
      box.addEventListener('change', () => story.classList.toggle('hide-' + kind, !box.checked));
      label.append(box, ' ' + kind + ' lines');
      bar.appendChild(label);
    }
  };
})();
