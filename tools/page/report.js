// The report page: the slider picks a HUD frame; the story dims what comes
// later and the plot marks the frame's time and the story's moments.
(function () {
  const frames = Array.from(document.querySelectorAll('#frames template'));
  const slider = document.getElementById('slider');
  const when = document.getElementById('when');
  const hud = document.getElementById('hud');
  const lines = Array.from(document.querySelectorAll('#story span'));
  const plot = document.getElementById('plot');
  for (const l of lines) window.koba.markStoryLine(l, l.textContent);
  window.koba.storyToggles(document.getElementById('story-toggles'), document.getElementById('story'));
  const moments = kobaMoments(lines.map(l => l.textContent));
  function show(i) {
    const f = frames[i];
    const t = f ? parseFloat(f.dataset.t) : null;
    hud.replaceChildren();
    if (f) hud.appendChild(f.content.cloneNode(true));
    when.textContent = f ? t.toFixed(2) + ' s (' + (i + 1) + ' of ' + frames.length + ')' : 'no HUD frames';
    let last = null;
    for (const l of lines) {
      const later = t !== null && parseFloat(l.dataset.t) > t + 1e-9;
      l.classList.toggle('later', later);
      if (!later) last = l;
    }
    if (last) last.scrollIntoView({block: 'nearest'});
    kobaPlot(plot, kobaSamples, t, moments);
  }
  slider.max = Math.max(0, frames.length - 1);
  slider.value = slider.max;
  slider.addEventListener('input', () => show(parseInt(slider.value, 10)));
  show(frames.length - 1);
})();
