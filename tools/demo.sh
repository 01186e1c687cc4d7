#!/usr/bin/env bash
# Plays the demo scenario "Rescue on the Moon" and leaves in out/demo/ (at
# the top of the repository): the transcript, the HUD pictures (SVG, and PNG
# of the key moments when rsvg-convert is installed), the telemetry CSV and a
# plot of oxygen and crew over time; then plays "The long wait" into
# out/demo/long-wait/ and plots it in days, the warning and the deaths
# marked (the plots when gnuplot is installed).
# Usage: tools/demo.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to out/demo)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [OUT_DIR]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
sim="$build/bin/koba-sim"
root="$build/root"
scenario="Rescue on the Moon"
out="${2:-$top/out/demo}"
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ ! -x "$sim" ]; then
  echo "demo: no koba-sim in $build/bin (build first: make build)" >&2
  exit 1
fi

rm -rf "$out"
mkdir -p "$out/hud"
# The run saves the end state itself (timeline: save Rescue-end.scn), into the
# folder it is started in.
(cd "$out" && "$sim" run "$scenario" --root "$root" --out "$out" --until 90 \
    --timeline "$root/Scenarios/KOBA/$scenario.tml" \
    --hud-dir hud --telemetry telemetry.csv > transcript.txt)

# Key moments of the rescue (simulated seconds): unfolding, the crew added,
# asleep, woken by the docking, the first transfer, the shelter left empty.
# A frame is written only when the HUD changed: a moment's picture is the
# last frame at or before it (the names sort by time).
moments="10 21 42 45 56 61 76"
pngs=""
if command -v rsvg-convert > /dev/null; then
  for s in $moments; do
    f=$(cd "$out/hud" && ls hud-*.svg | awk -v t="$s" '{ v = substr($0, 5) + 0; if (v <= t) last = $0 } END { print last }')
    if [ -n "$f" ] && [ ! -f "$out/hud/${f%.svg}.png" ]; then
      rsvg-convert "$out/hud/$f" -o "$out/hud/${f%.svg}.png"
      pngs="$pngs ${f%.svg}.png"
    fi
  done
else
  echo "demo: rsvg-convert not installed; HUD pictures left as SVG only"
fi

# The long wait: four asleep and no rescue, 135 days at 100000x. Its
# transcript tells when the shelter warned and when the crew died.
wait_dir="$out/long-wait"
mkdir -p "$wait_dir"
(cd "$wait_dir" && "$sim" run "The long wait" --root "$root" --out "$wait_dir" --progress 3600 \
    --telemetry telemetry.csv > transcript.txt)

plot=""
wait_plot=""
if command -v gnuplot > /dev/null; then
  # The shelter's rows: time, oxygen, aboard, alive.
  awk -F, 'NR > 1 && $2 == "KOBA1" { print $1, $8, $9, $10 }' "$out/telemetry.csv" > "$out/koba1.dat"
  # The story's moments, the first of each kind: a dotted line and its word.
  moments=$(awk '{
      t = $0; sub(/^\[ */, "", t); sub(/\].*/, "", t)
      kind = $0; sub(/^[^]]*\] /, "", kind); sub(/ .*/, "", kind)
      if (kind !~ /^(warning|sleep|wake|died)$/ || seen[kind]++) next
      n++
      colour = (kind == "sleep" || kind == "wake") ? "#b09000" : "#c00000"
      printf "set arrow %d from %s, graph 0 to %s, graph 1 nohead lw 2 dt 3 lc rgb \"%s\"\n", n, t, t, colour
      printf "set label %d \"%s (%.0f s)\" at %s, graph 0.5 right offset -0.5,0 tc rgb \"%s\"\n", n, kind, t, t, colour
    }' "$out/transcript.txt")
  gnuplot <<GNUPLOT
set terminal pngcairo size 1000,560 font "DejaVu Sans,11"
set output "$out/oxygen-crew.png"
set title "Rescue on the Moon: KOBA1"
set xlabel "simulated time (s)"
set ylabel "oxygen (% of a full tank)"
set y2label "people"
set yrange [0:105]
set ytics 0,20,100 nomirror
set y2range [0:5]
set y2tics 1
set key bottom left
set grid
$moments
plot "$out/koba1.dat" using 1:2 with lines lw 2 title "oxygen", \
     "" using 1:3 axes x1y2 with steps lw 2 title "aboard", \
     "" using 1:4 axes x1y2 with steps lw 2 dt 2 title "alive"
GNUPLOT
  plot="$out/oxygen-crew.png"

  # Days, oxygen and the living; the warning and the deaths from the story.
  awk -F, 'NR > 1 && $2 == "KOBA1" { print $1 / 86400, $8, $10 }' "$wait_dir/telemetry.csv" > "$wait_dir/koba1.dat"
  warned=$(awk '$2 == "warning" && $4 == "oxygen" { gsub(/[][]/, "", $1); print $1 / 86400; exit }' "$wait_dir/transcript.txt")
  died=$(awk '$2 == "died" { gsub(/[][]/, "", $1); print $1 / 86400; exit }' "$wait_dir/transcript.txt")
  gnuplot <<GNUPLOT
set terminal pngcairo size 1000,560 font "DejaVu Sans,11"
set output "$out/long-wait.png"
set title "The long wait: four asleep in KOBA1, no rescue"
set xlabel "simulated time (days)"
set ylabel "oxygen (% of a full tank)"
set y2label "people alive"
set yrange [0:105]
set y2range [0:5]
set y2tics 1
set ytics nomirror
set xrange [0:140]
set key bottom left
set grid
set arrow 1 from ${warned:-0}, graph 0 to ${warned:-0}, graph 1 nohead lw 2 dt 3 lc rgb "#d08000"
set label 1 sprintf("warning below 10 %% (day %.1f)", ${warned:-0}) at ${warned:-0}, graph 0.62 right offset -0.5,0 tc rgb "#d08000"
set arrow 2 from ${died:-0}, graph 0 to ${died:-0}, graph 1 nohead lw 2 dt 3 lc rgb "#c00000"
set label 2 sprintf("the crew die (day %.1f)", ${died:-0}) at ${died:-0}, graph 0.5 right offset -0.5,0 tc rgb "#c00000"
plot "$wait_dir/koba1.dat" using 1:2 with lines lw 2 title "oxygen", \
     "" using 1:3 axes x1y2 with steps lw 2 title "alive"
GNUPLOT
  wait_plot="$out/long-wait.png"
else
  echo "demo: gnuplot not installed; no plot"
fi

echo "demo: \"$scenario\" played; results in $out"
echo "  transcript   $out/transcript.txt ($(wc -l < "$out/transcript.txt") lines)"
echo "  HUD pictures $out/hud/ ($(ls "$out/hud" | grep -c '\.svg$') SVG${pngs:+, PNG:$pngs})"
echo "  telemetry    $out/telemetry.csv"
echo "  end state    $out/Rescue-end.scn"
[ -n "$plot" ] && echo "  plot         $plot"
echo "  the long wait $wait_dir/transcript.txt ($(grep -c -E ' (warning|died) ' "$wait_dir/transcript.txt") warning and death lines)"
[ -n "$wait_plot" ] && echo "  its plot     $wait_plot"
exit 0
