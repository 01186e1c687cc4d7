#!/usr/bin/env bash
# make bench: builds an optimised, unsanitised tree in build-bench, then
# prints one table of the shelter's costs against their goals: instructions
# counted by callgrind (repeatable, unlike times; host calls included, the
# harness's own cost taken off and shown in a row of its own), koba-sim's
# wall times (best of three), and the fuzz targets' executions a second.
#   BENCH_BUILD         build folder (default build-bench)
#   BENCH_JOBS          build jobs (default 8)
#   BENCH_FUZZ_SECONDS  seconds per fuzz target (default 2; 0 leaves them out)
#   BENCH_TIMES         1: also print Google Benchmark's times of the cases
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

build=${BENCH_BUILD:-build-bench}
jobs=${BENCH_JOBS:-8}
fuzz_seconds=${BENCH_FUZZ_SECONDS:-2}
for tool in cmake valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is not installed" >&2; exit 2; }
done

mkdir -p "$build"
build=$(cd "$build" && pwd)
# The build's output goes to a log, shown only when the build fails.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBA_TESTS=OFF -DKOBA_SANITIZE=OFF -DKOBA_BENCH=ON \
  >"$build/bench-build.log" 2>&1 &&
  cmake --build "$build" --target koba_bench koba-sim root TarnKoba Zemo Sonex RescueShip -j "$jobs" \
    >>"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; echo "bench/run.sh: the build failed" >&2; exit 1; }
bin="$build/bench/koba_bench"
sim="$build/bin/koba-sim"
[ -x "$bin" ] || { echo "bench/run.sh: koba_bench was not built (is libbenchmark-dev installed?)" >&2; exit 2; }
# Everything the runs write (the worlds' temporary roots included) goes here.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
cd "$work"

# Instructions of one run of CASE, over N runs: callgrind counts inside
# TOGGLE only (a function pattern; the resets between the runs are outside).
count() {
  local case=$1 n=$2 toggle=${3:-koba_bench_once}
  valgrind --tool=callgrind --toggle-collect="$toggle" --callgrind-out-file="$work/$case.out" \
    "$bin" --count "$case" "$n" >/dev/null 2>"$work/$case.log" || { cat "$work/$case.log" >&2; return 1; }
  callgrind_annotate "$work/$case.out" 2>/dev/null |
    awk -v n="$n" '/PROGRAM TOTALS/ { gsub(",", "", $1); printf "%.1f\n", $1 / n }'
}
# Whole-program instructions of a koba-sim run.
count_sim() {
  local tag=$1; shift
  valgrind --tool=callgrind --callgrind-out-file="$work/$tag.out" "$sim" "$@" >/dev/null 2>"$work/$tag.log" ||
    { cat "$work/$tag.log" >&2; return 1; }
  callgrind_annotate "$work/$tag.out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}
# Best wall time of three runs of koba-sim, in seconds.
wall() {
  local best="" t0 t1 i
  for i in 1 2 3; do
    t0=$(date +%s.%N)
    "$sim" "$@" >/dev/null 2>"$work/wall.log" || { cat "$work/wall.log" >&2; return 1; }
    t1=$(date +%s.%N)
    best=$(awk -v a="$t0" -v b="$t1" -v c="$best" 'BEGIN { d = b - a; print (c == "" || d < c) ? d : c }')
  done
  printf "%.3f\n" "$best"
}
calc() { awk "BEGIN { printf \"%.0f\", $1 }"; }

harness=$(count harness 2000)
net() { calc "$1 - $harness"; }
post_full=$(net "$(count post-step-full 2000)")
post_seat=$(net "$(count post-step-seat 2000)")
scan1000=$(count scan-plain-1000 100)
scan2000=$(count scan-plain-2000 100)
standing=$(count scan-standing-200 100)
walkers=$(count scan-walkers-50 100)
per_plain=$(awk -v a="$scan1000" -v b="$scan2000" 'BEGIN { printf "%.1f", (b - a) / 1000 }')
per_standing=$(awk -v a="$scan1000" -v b="$standing" 'BEGIN { printf "%.1f", (b - a) / 200 }')
per_walker=$(awk -v a="$scan1000" -v b="$walkers" 'BEGIN { printf "%.1f", (b - a) / 50 }')
world=$(net "$(count world-99 30)")
hud=$(net "$(count hud-status 2000)")
worst=$(net "$(count hud-worst 2000)")
save=$(calc "$(count save 300 'ShuttlePB::clbkSaveState*')")
load=$(calc "$(count load 300 'ShuttlePB::clbkLoadStateEx*')")

# koba-sim: an asleep shelter for 1,000,000 steps (50000 s at 0.05 s a step).
root="$build/root"
asleep=$(wall run "The long wait" --root "$root" --no-timeline --until 50000 --quiet)
steps_per_s=$(calc "1000000 / $asleep")
# The long wait as the user plays it, with a picture every simulated second.
longwait=(run "The long wait" --root "$root" --timeline "$root/Scenarios/KOBA/The long wait.tml"
          --until 11700000 --quiet)
hud_wait=$(wall "${longwait[@]}" --hud-dir "$work/hud")
rm -rf "$work/hud"
# Start-up: a scenario with N vessels loaded, nothing stepped.
many() {
  awk -v n="$1" 'BEGIN {
    print "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 61410.5\n  Body Moon\nEND_ENVIRONMENT\n\nBEGIN_SHIPS"
    for (i = 0; i < n; i++)
      printf "P%d:TARN\\Bin\\KOBA_CargoLeft\n  STATUS Landed Moon\n  POS %.7f %.7f\n  HEADING 0.00\nEND\n",
        i, (i % 1000) * 0.001, int(i / 1000) * 0.001
    print "END_SHIPS" }' >"$work/many$1.scn"
}
for n in 500 1000 10000; do many $n; done
start500=$(count_sim start500 run "$work/many500.scn" --root "$root" --until 0 --quiet)
start1000=$(count_sim start1000 run "$work/many1000.scn" --root "$root" --until 0 --quiet)
per500=$(calc "$start500 / 500")
per1000=$(calc "($start1000 - $start500) / 500")
startup=$(wall run "$work/many10000.scn" --root "$root" --until 0 --quiet)

verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : sprintf("MISSED by %.0f%%", 100 * (v - g) / g)) }'; }
at_least() { awk -v v="$1" -v g="$2" 'BEGIN { print (v >= g ? "met" : sprintf("MISSED by %.0f%%", 100 * (g - v) / g)) }'; }
fmt='| %-62s | %12s | %10s | %-26s | %-16s |\n'
row() { printf "$fmt" "$@"; }
row "measure (instructions a call unless said)" now goal floor result
row "--------------------------------------------------------------" "------------" "----------" "--------------------------" "----------------"
row "harness: one call of an empty case (taken off the rows below)" "$(calc "$harness")" "" "" ""
row "clbkPostStep, inflated, 4 aboard, no scan due" "$post_full" "<= 150" "~70" "$(verdict "$post_full" 150)"
row "clbkPostStep, a free seat, no scan due" "$post_seat" "<= 170" "~80" "$(verdict "$post_seat" 170)"
row "ingress scan, per plain vessel looked at" "$per_plain" "<= 40" "~15" "$(verdict "$per_plain" 40)"
row "ingress scan, per standing crew vessel" "$per_standing" "<= 60" "~25" "$(verdict "$per_standing" 60)"
row "ingress scan, per walker showing its point outside the box" "$per_walker" "<= 300" "~100" "$(verdict "$per_walker" 300)"
row "99 awake shelters with 10,000 other vessels, a world step" "$world" "<= 3000000" "linear in shelters+vessels" "$(verdict "$world" 3000000)"
row "clbkDrawHUD status page on the stand-in's recording canvas" "$hud" "<= 6000" "the texts' bytes" "$(verdict "$hud" 6000)"
row "worst status page (reentry warning and a message)" "$worst" "<= 9000" "" "$(verdict "$worst" 9000)"
row "save, one shelter, 4 aboard (clbkSaveState)" "$save" "<= 12000" "" "$(verdict "$save" 12000)"
row "load, one shelter, 4 aboard (clbkLoadStateEx)" "$load" "<= 12000" "" "$(verdict "$load" 12000)"
row "koba-sim, one asleep shelter, steps a second (wall)" "$steps_per_s" ">= 1000000" "" "$(at_least "$steps_per_s" 1000000)"
row "koba-sim start-up, instructions a vessel: first 500" "$per500" "" "" ""
row "koba-sim start-up, instructions a vessel: 500 more" "$per1000" "linear" "" \
  "$(awk -v a="$per500" -v b="$per1000" 'BEGIN { print (b <= 1.1 * a ? "met" : "MISSED (grows)") }')"
row "koba-sim start-up with 10,000 vessels (wall, s)" "$startup" "< 0.1" "" "$(verdict "$startup" 0.1)"
row "the long wait with --hud-dir (wall, s)" "$hud_wait" "< 0.1" "" "$(verdict "$hud_wait" 0.1)"

# The live page (koba-sim serve) at 1x in a headless Chromium, when one is
# installed (bench/live_page.py): a key to its HUD message, and the frames
# drawn a second (one a step: 1 / --dt).
live_ms="" live_fps=""
if command -v chromium >/dev/null && /usr/bin/python3 -c 'import selenium' 2>/dev/null; then
  read -r live_ms live_fps < <(/usr/bin/python3 "$repo/bench/live_page.py" "$sim" "$build/root" 2>"$work/live.log") || true
  [ -n "$live_fps" ] || { echo "bench/run.sh: the live page was not measured:" >&2; tail -5 "$work/live.log" >&2; }
fi
if [ -n "$live_fps" ] && [ "$live_ms" != skipped ]; then
  row "live page at 1x: key press to its HUD message (median, ms)" "$live_ms" "< 100" "" "$(verdict "$live_ms" 100)"
  row "live page at 1x: HUD frames drawn a second" "$live_fps" ">= 20" "1 / --dt (0.05 s)" "$(at_least "$live_fps" 20)"
else
  row "live page at 1x: key press to HUD message, frames a second" "not run" "< 100, >= 20" "" "(no chromium or selenium)"
fi

# The fuzz targets: executions a second of a short run each (fuzz/run.sh).
if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null; then
  if (cd "$repo" && FUZZ_SECONDS=$fuzz_seconds FUZZ_JOBS=$jobs fuzz/run.sh) >"$work/fuzz.txt" 2>"$work/fuzz.log"; then :; fi
  awk -v s="$fuzz_seconds" -v fmt="$fmt" 'NR > 1 && NF >= 4 {
      rate = $3 / s
      printf fmt, "fuzz target " $1 ", executions a second", sprintf("%.0f", rate), ">= 5000", "",
        (rate >= 5000 ? "met" : sprintf("MISSED by %.0f%%", 100 * (5000 - rate) / 5000)) }' "$work/fuzz.txt"
  grep -q . "$work/fuzz.txt" || { echo "bench/run.sh: the fuzz targets did not run:" >&2; tail -5 "$work/fuzz.log" >&2; }
else
  row "fuzz targets, executions a second" "not run" ">= 5000" "" "(BENCH_FUZZ_SECONDS=0 or no clang)"
fi

if [ "${BENCH_TIMES:-0}" = 1 ]; then
  echo
  "$bin" --benchmark_min_time=0.2 2>&1 | grep -v '^\*\*\*'
fi
echo
echo "sizes (bytes):"
"$bin" --sizes | while read -r line; do printf "  %s\n" "$line"; done
