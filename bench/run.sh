#!/usr/bin/env bash
# make bench: builds an optimised, unsanitised tree in build-bench, then
# prints one table of the shelter's costs against their goals: instructions
# counted by callgrind (repeatable, unlike times; host calls included; a
# call's rows count inside the function only, the harness's cost a row of its
# own), growth rows (four sizes, the order fitted), koba-sim's wall times
# (median of seven, fresh output folders, the load stated), and the fuzz
# targets' executions a second.
#   BENCH_BUILD         build folder (default build-bench)
#   BENCH_JOBS          build jobs (default: the cores)
#   BENCH_WALL_RUNS     runs a wall figure is the median of (default 7)
#   BENCH_FUZZ_SECONDS  seconds per fuzz target and run (default 10; 0 leaves them out)
#   BENCH_FUZZ_RUNS     runs of every fuzz target (default 3)
#   BENCH_TIMES         1: also print Google Benchmark's times of the cases
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

build=${BENCH_BUILD:-build-bench}
jobs=${BENCH_JOBS:-$(nproc)}
fuzz_seconds=${BENCH_FUZZ_SECONDS:-10}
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
# A browser of the live page may still be writing its profile when it ends.
trap 'rm -rf "$work" 2>/dev/null || { sleep 2; rm -rf "$work"; }' EXIT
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
# Wall time of koba-sim, in seconds: the median of BENCH_WALL_RUNS (default
# 7) runs, each writing its outputs (--out) into a fresh folder, removed after
# the run and outside the time.
wall_runs=${BENCH_WALL_RUNS:-7}
wall() {
  local i t0 t1 out times=()
  for ((i = 0; i < wall_runs; i++)); do
    out=$(mktemp -d "$work/wall.XXXXXX")
    t0=$(date +%s.%N)
    "$sim" "$@" --out "$out" >/dev/null 2>"$work/wall.log" || { cat "$work/wall.log" >&2; return 1; }
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')")
    rm -rf "$out"
  done
  printf "%s\n" "${times[@]}" | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The machine's load (the last minute's average), stated with every wall figure.
load() { cut -d' ' -f1 /proc/loadavg; }
# System calls of a koba-sim run (perf's count of entries, else strace's), "" without either.
syscalls() {
  local out
  out=$(mktemp -d "$work/calls.XXXXXX")
  if perf stat -e raw_syscalls:sys_enter -x, -o "$work/calls.txt" true 2>/dev/null &&
    grep -q '^[0-9]' "$work/calls.txt"; then
    perf stat -e raw_syscalls:sys_enter -x, -o "$work/calls.txt" "$sim" "$@" --out "$out" >/dev/null 2>&1
    awk -F, '/raw_syscalls/ { print $1 }' "$work/calls.txt"
  elif command -v strace >/dev/null; then
    strace -f -c -o "$work/calls.txt" "$sim" "$@" --out "$out" >/dev/null 2>&1
    awk '$NF == "total" { print $(NF - 2) }' "$work/calls.txt"
  fi
  rm -rf "$out"
}
# The order of growth of "SIZE COST" lines: the least-squares slope of
# log(cost) over log(size); up to 1.1 counts as linear.
order() {
  awk '{ x = log($1); y = log($2); n++; sx += x; sy += y; sxx += x * x; sxy += x * y }
    END { printf "%.2f\n", (n * sxy - sx * sy) / (n * sxx - sx * sx) }'
}
# A cost that levels off (a shelter's search of the names its covers can
# take ends after 399) bends the fit: linear is also a last unit that costs
# no more than 1.1 times the one before (the two last intervals).
linear() {
  awk -v o="$1" '{ n[NR] = $1; c[NR] = $2 }
    END { last = (c[NR] - c[NR - 1]) / (n[NR] - n[NR - 1]); before = (c[NR - 1] - c[NR - 2]) / (n[NR - 1] - n[NR - 2])
      printf "%s (a unit %.2fx)\n", (o <= 1.1 || last <= 1.1 * before ? "linear" : "NOT linear"), last / before }' "$2"
}
calc() { awk "BEGIN { printf \"%.0f\", $1 }"; }

harness=$(count harness 2000)
net() { calc "$1 - $harness"; }
post_full=$(calc "$(count post-step-full 2000 'ShuttlePB::clbkPostStep*')")
post_seat=$(calc "$(count post-step-seat 2000 'ShuttlePB::clbkPostStep*')")
scan1000=$(count scan-plain-1000 100)
scan2000=$(count scan-plain-2000 100)
standing=$(count scan-standing-200 100)
walkers=$(count scan-walkers-50 100)
per_plain=$(awk -v a="$scan1000" -v b="$scan2000" 'BEGIN { printf "%.1f", (b - a) / 1000 }')
per_standing=$(awk -v a="$scan1000" -v b="$standing" 'BEGIN { printf "%.1f", (b - a) / 200 }')
per_walker=$(awk -v a="$scan1000" -v b="$walkers" 'BEGIN { printf "%.1f", (b - a) / 50 }')
world=$(net "$(count world-99 30)")
hud=$(calc "$(count hud-status 2000 'ShuttlePB::clbkDrawHUD*')")
worst=$(calc "$(count hud-worst 2000 'ShuttlePB::clbkDrawHUD*')")
save=$(calc "$(count save 300 'ShuttlePB::clbkSaveState*')")
load=$(calc "$(count load 300 'ShuttlePB::clbkLoadStateEx*')")

# koba-sim: an asleep shelter for 1,000,000 steps (50000 s at 0.05 s a step).
root="$build/root"
asleep=$(wall run "The long wait" --root "$root" --no-timeline --until 50000 --quiet)
asleep_load=$(load)
steps_per_s=$(calc "1000000 / $asleep")
# The long wait as the user plays it, with a picture every simulated second.
hud_wait=$(wall run "The long wait" --root "$root" --timeline "$root/Scenarios/KOBA/The long wait.tml" \
  --until 11700000 --quiet --hud-dir hud)
hud_load=$(load)
# Start-up: a scenario with N vessels loaded, nothing stepped.
many() {
  awk -v n="$1" 'BEGIN {
    print "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 61410.5\n  Body Moon\nEND_ENVIRONMENT\n\nBEGIN_SHIPS"
    for (i = 0; i < n; i++)
      printf "P%d:TARN\\Bin\\KOBA_CargoLeft\n  STATUS Landed Moon\n  POS %.7f %.7f\n  HEADING 0.00\nEND\n",
        i, (i % 1000) * 0.001, int(i / 1000) * 0.001
    print "END_SHIPS" }' >"$work/many$1.scn"
}
for n in 1000 2000 10000 20000; do
  many $n
  start[$n]=$(count_sim "start$n" run "$work/many$n.scn" --root "$root" --until 0 --quiet)
done
# Linear start-up costs as much a vessel from 10k to 20k as from 1k to 2k.
per_small=$(calc "(${start[2000]} - ${start[1000]}) / 1000")
per_large=$(calc "(${start[20000]} - ${start[10000]}) / 10000")
startup=$(wall run "$work/many10000.scn" --root "$root" --until 0 --quiet)
startup_load=$(load)

# What a scenario can grow, each at four sizes: instructions (callgrind) for
# the order, the wall time of the largest against its goal.
# Shelters side by side, unfolding, 1 s simulated.
shelters() {
  awk -v n="$1" 'BEGIN {
    print "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 61410.5\n  Body Moon\nEND_ENVIRONMENT\n\nBEGIN_SHIPS"
    for (i = 0; i < n; i++)
      printf "K%d:KOBA\n  STATUS Landed Moon\n  POS %.7f %.7f\n  HEADING 0.00\nEND\n", i, (i % 100) * 0.001, int(i / 100) * 0.001
    print "END_SHIPS" }' >"$work/shelters$1.scn"
}
: >"$work/shelters.fit"
for n in 500 1000 2000 5000; do
  shelters $n
  echo "$n $(count_sim "shelters$n" run "$work/shelters$n.scn" --root "$root" --until 1 --quiet)" >>"$work/shelters.fit"
done
shelters_order=$(order <"$work/shelters.fit")
shelters_wall=$(wall run "$work/shelters5000.scn" --root "$root" --until 1 --quiet)
shelters_load=$(load)
# Timeline saves to different files: the start-up (--until 0), where every
# output is checked. Its cost was the file system's: system calls for the order.
saves() { awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "%.2f save s%d.scn\n", 1 + i * 0.01, i }' >"$work/saves$1.tml"; }
: >"$work/saves.fit"
: >"$work/saves-calls.fit"
for n in 125 250 500 1000; do
  saves $n
  args=(run "Shelter on the Moon" --root "$root" --timeline "$work/saves$n.tml" --until 0 --quiet)
  echo "$n $(count_sim "saves$n" "${args[@]}" --out "$work/saves$n")" >>"$work/saves.fit"
  calls=$(syscalls "${args[@]}")
  [ -n "$calls" ] && echo "$n $calls" >>"$work/saves-calls.fit"
done
saves_order=$(order <"$work/saves.fit")
saves_calls_order=$([ -s "$work/saves-calls.fit" ] && order <"$work/saves-calls.fit" || echo "")
saves_wall=$(wall "${args[@]}")
saves_load=$(load)
# Rescue ships created by the timeline over 20 s beside one shelter.
creates() {
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++)
    printf "%.3f create R%d RescueShip near KOBA1 %d 0 %d\n", 0.5 + i * 19.0 / n, i, (i % 50) * 30, 30 + int(i / 50) * 30 }' \
    >"$work/creates$1.tml"
}
: >"$work/creates.fit"
for n in 375 750 1500 3000; do
  creates $n
  echo "$n $(count_sim "creates$n" run "Shelter on the Moon" --root "$root" --timeline "$work/creates$n.tml" \
    --until 20 --quiet)" >>"$work/creates.fit"
done
creates_order=$(order <"$work/creates.fit")
creates_wall=$(wall run "Shelter on the Moon" --root "$root" --timeline "$work/creates3000.tml" --until 20 --quiet)
creates_load=$(load)
# "a / b / c / d" of a fit's costs, in millions.
sizes() { awk '{ printf "%s%.1f", (NR > 1 ? " / " : ""), $2 / 1e6 } END { print "" }' "$1"; }

verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : sprintf("MISSED by %.0f%%", 100 * (v - g) / g)) }'; }
at_least() { awk -v v="$1" -v g="$2" 'BEGIN { print (v >= g ? "met" : sprintf("MISSED by %.0f%%", 100 * (g - v) / g)) }'; }
fmt='| %-66s | %34s | %10s | %-26s | %-24s |\n'
row() { printf "$fmt" "$@"; }
row "measure (instructions a call unless said)" now goal floor result
row "------------------------------------------------------------------" "----------------------------------" "----------" "--------------------------" "------------------------"
row "harness: one call of an empty case (taken off the world step)" "$(calc "$harness")" "" "" ""
row "clbkPostStep, inflated, 4 aboard, no scan due" "$post_full" "<= 150" "~70" "$(verdict "$post_full" 150)"
row "clbkPostStep, a free seat, no scan due" "$post_seat" "< 155" "~80" "$(verdict "$post_seat" 154)"
row "ingress scan, per plain vessel looked at" "$per_plain" "<= 40" "~15" "$(verdict "$per_plain" 40)"
row "ingress scan, per standing crew vessel" "$per_standing" "<= 60" "~25" "$(verdict "$per_standing" 60)"
row "ingress scan, per walker showing its point outside the box" "$per_walker" "<= 300" "~100" "$(verdict "$per_walker" 300)"
row "99 awake shelters with 10,000 other vessels, a world step" "$world" "<= 3000000" "linear in shelters+vessels" "$(verdict "$world" 3000000)"
row "clbkDrawHUD status page on the stand-in's recording canvas" "$hud" "<= 6000" "the texts' bytes" "$(verdict "$hud" 6000)"
row "worst status page (reentry warning and a message)" "$worst" "<= 9000" "" "$(verdict "$worst" 9000)"
row "save, one shelter, 4 aboard (clbkSaveState)" "$save" "<= 12000" "" "$(verdict "$save" 12000)"
row "load, one shelter, 4 aboard (clbkLoadStateEx)" "$load" "<= 12000" "" "$(verdict "$load" 12000)"
row "koba-sim, one asleep shelter, steps a second (wall, load $asleep_load)" "$steps_per_s" ">= 1000000" "" \
  "$(at_least "$steps_per_s" 1000000)"
row "koba-sim start-up, instructions a vessel from 1k to 2k" "$per_small" "" "" ""
row "koba-sim start-up, instructions a vessel from 10k to 20k" "$per_large" "linear" "" \
  "$(awk -v a="$per_small" -v b="$per_large" 'BEGIN { print (b <= 1.1 * a ? "met" : "MISSED (grows)") }')"
row "koba-sim start-up with 10,000 vessels (wall s, load $startup_load)" "$startup" "< 0.1" "" "$(verdict "$startup" 0.1)"
row "the long wait with --hud-dir (wall s, load $hud_load)" "$hud_wait" "< 0.1" "" "$(verdict "$hud_wait" 0.1)"
row "shelters 500/1k/2k/5k, 1 s: M instructions" "$(sizes "$work/shelters.fit")" "linear" "order $shelters_order" \
  "$(linear "$shelters_order" "$work/shelters.fit")"
row "5,000 shelters, 1 s simulated (wall s, load $shelters_load)" "$shelters_wall" "< 5" "" "$(verdict "$shelters_wall" 5)"
row "timeline saves 125/250/500/1k, start-up: M instructions" "$(sizes "$work/saves.fit")" "linear" \
  "order $saves_order${saves_calls_order:+, calls $saves_calls_order}" \
  "$(linear "$(awk -v a="$saves_order" -v b="${saves_calls_order:-0}" 'BEGIN { print (a > b ? a : b) }')" \
    "$([ -s "$work/saves-calls.fit" ] && echo "$work/saves-calls.fit" || echo "$work/saves.fit")")"
row "1,000 timeline saves, start-up (wall s, load $saves_load)" "$saves_wall" "< 0.5" "" "$(verdict "$saves_wall" 0.5)"
row "created rescue ships 375/750/1.5k/3k, 20 s: M instructions" "$(sizes "$work/creates.fit")" "linear" \
  "order $creates_order" "$(linear "$creates_order" "$work/creates.fit")"
row "3,000 created rescue ships, 20 s (wall s, load $creates_load)" "$creates_wall" "< 3" "" "$(verdict "$creates_wall" 3)"

# The live page (koba-sim serve) at 1x in a headless Chromium, when one is
# installed (bench/live_page.py): a key to its HUD message, and the frames
# drawn a second (one a step: 1 / --dt).
live_ms="" live_fps="" scene_fps=""
if command -v chromium >/dev/null && /usr/bin/python3 -c 'import selenium' 2>/dev/null; then
  read -r live_ms live_fps scene_fps < <(/usr/bin/python3 "$repo/bench/live_page.py" "$sim" "$build/root" 2>"$work/live.log") || true
  [ -n "$live_fps" ] || { echo "bench/run.sh: the live page was not measured:" >&2; tail -5 "$work/live.log" >&2; }
fi
if [ -n "$live_fps" ] && [ "$live_ms" != skipped ]; then
  row "live page at 1x, 3D scene drawing: key press to its HUD message (median, ms)" "$live_ms" "< 100" "" "$(verdict "$live_ms" 100)"
  row "live page at 1x: HUD frames drawn a second" "$live_fps" ">= 20" "1 / --dt (0.05 s)" "$(at_least "$live_fps" 20)"
  if [ "$scene_fps" = none ]; then
    row "live page at 1280x800: 3D scene frames a second" "not run" ">= 20" "" "(no WebGL in the browser)"
  else
    row "live page at 1280x800: 3D scene frames a second" "$scene_fps" ">= 20" "software WebGL (SwiftShader)" "$(at_least "$scene_fps" 20)"
  fi
else
  row "live page at 1x: key press to HUD message, frames a second" "not run" "< 100, >= 20" "" "(no chromium or selenium)"
fi

# The fuzz targets (fuzz/run.sh): executions a second, the median of
# BENCH_FUZZ_RUNS (default 3) runs of BENCH_FUZZ_SECONDS each; their roots
# are under TMPDIR, whose file system is stated.
if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null; then
  fuzz_runs=${BENCH_FUZZ_RUNS:-3}
  fs_type=$(stat -f -c %T "$work")
  for ((i = 1; i <= fuzz_runs; i++)); do
    if (cd "$repo" && FUZZ_SECONDS=$fuzz_seconds FUZZ_JOBS=$jobs fuzz/run.sh) >"$work/fuzz$i.txt" 2>"$work/fuzz.log"; then :; fi
    grep -q . "$work/fuzz$i.txt" || { echo "bench/run.sh: the fuzz targets did not run:" >&2; tail -5 "$work/fuzz.log" >&2; }
  done
  cat "$work"/fuzz[0-9]*.txt | awk -v s="$fuzz_seconds" -v n="$fuzz_runs" -v fmt="$fmt" -v fs="$fs_type" '
    $1 != "target" && NF >= 4 { if (!($1 in k)) order[++t] = $1; r[$1, ++k[$1]] = $3 / s }
    END {
      for (j = 1; j <= t; j++) {
        name = order[j]; m = k[name]
        for (a = 1; a <= m; a++) v[a] = r[name, a]
        for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (v[b] < v[a]) { x = v[a]; v[a] = v[b]; v[b] = x }
        rate = (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
        printf fmt, sprintf("fuzz %s, executions a second (median of %d, %d s, %s)", name, m, s, fs),
          sprintf("%.0f", rate), ">= 2000", "",
          (rate >= 2000 ? "met" : sprintf("MISSED by %.0f%%", 100 * (2000 - rate) / 2000)) } }'
else
  row "fuzz targets, executions a second" "not run" ">= 2000" "" "(BENCH_FUZZ_SECONDS=0 or no clang)"
fi

if [ "${BENCH_TIMES:-0}" = 1 ]; then
  echo
  "$bin" --benchmark_min_time=0.2 2>&1 | grep -v '^\*\*\*'
fi
echo
echo "sizes (bytes):"
"$bin" --sizes | while read -r line; do printf "  %s\n" "$line"; done
