#!/usr/bin/env bash
# make bench: builds an optimised, unsanitised tree in build-bench, then
# prints one table of the shelter's costs against their goals:
# instructions counted by callgrind (repeatable), times by Google Benchmark,
# the long wait's wall time, and the sizes of the shelter and of the
# module-wide tables.
#   BENCH_BUILD  build folder (default build-bench)
#   BENCH_JOBS   build jobs (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD:-build-bench}
jobs=${BENCH_JOBS:-8}
for tool in cmake valgrind callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is not installed" >&2; exit 2; }
done

mkdir -p "$build"
build=$(cd "$build" && pwd)
# The build's output goes to a log, shown only when the build fails.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBA_TESTS=OFF -DKOBA_SANITIZE=OFF -DKOBA_BENCH=ON \
  >"$build/bench-build.log" 2>&1 &&
  cmake --build "$build" --target koba_bench root TarnKoba Zemo Sonex RescueShip -j "$jobs" >>"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; echo "bench/run.sh: the build failed" >&2; exit 1; }
bin="$build/bench/koba_bench"
[ -x "$bin" ] || { echo "bench/run.sh: koba_bench was not built (is libbenchmark-dev installed?)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Instructions of one run of CASE: callgrind counts inside TOGGLE only (a
# function pattern), over N runs. Prints two numbers: everything counted, and
# the module's own work, where every call the module's code (vessel/, crew/,
# state/, cockpit/, sound/, host/) makes into the stand-in simulator
# (libkobasim) is taken off with all it costs.
count() {
  local case=$1 n=$2 toggle=$3
  valgrind --tool=callgrind --toggle-collect="$toggle" --callgrind-out-file="$work/$case.out" \
    "$bin" --count "$case" "$n" >/dev/null 2>"$work/$case.log" || { cat "$work/$case.log" >&2; return 1; }
  callgrind_annotate --inclusive=yes --tree=calling --auto=no --threshold=100 "$work/$case.out" >"$work/$case.txt" 2>/dev/null
  awk -v n="$n" '
    function num(s) { gsub(",", "", s); return s + 0 }
    /PROGRAM TOTALS/ { total = num($1); next }
    /%\) +\* / { module = $0 ~ /\* +[^ ]*\/(vessel|crew|state|cockpit|sound|host)\/[^:]*:/; next }
    /%\) +> / && module && /libkobasim/ { host += num($1) }
    END { printf "%.0f %.0f\n", total / n, (total - host) / n }' "$work/$case.txt"
}

read -r post post_own < <(count post-step 2000 koba_bench_once)
read -r scan10 scan10_own < <(count scan-10 2000 koba_bench_once)
read -r scan100 scan100_own < <(count scan-100 500 koba_bench_once)
read -r scan1000 scan1000_own < <(count scan-1000 100 koba_bench_once)
read -r scan10000 scan10000_own < <(count scan-10000 20 koba_bench_once)
read -r hud_all hud < <(count hud 2000 koba_bench_once)
read -r save_all save_own < <(count save 300 'ShuttlePB::clbkSaveState*')
read -r load_all load_own < <(count load 300 'ShuttlePB::clbkLoadStateEx*')

# Times, for the record (they vary from machine to machine and run to run).
"$bin" --benchmark_format=csv --benchmark_min_time=0.2 >"$work/times.csv" 2>"$work/times.log" ||
  echo "bench/run.sh: the timed cases failed: $(tail -1 "$work/times.log")" >&2
ns() { awk -F, -v c="\"$1\"" '$1 == c { printf "%.0f ns", $4 }' "$work/times.csv"; }
read -r wall steps days < <(KOBA_BENCH_ROOT="$build/root" "$bin" --long-wait 100000)

per() { awk -v a="$1" -v n="$2" 'BEGIN { printf "%.1f", a / n }'; }
slope=$(awk -v a="$scan10000" -v b="$scan10" 'BEGIN { printf "%.1f", (a - b) / (10000 - 10) }')
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : sprintf("MISSED by %.0f%%", 100 * (v - g) / g)) }'; }


fmt='%-58s %-9s %-12s %-13s %-12s %s\n'
printf "$fmt" "measure (instructions unless said)" goal measured "module's own" time result
row() { printf "$fmt" "$@"; }
row "clbkPostStep, inflated, 4 aboard, a step without a scan" "<= 400" "$post" "$post_own" "$(ns post-step)" "$(verdict "$post" 400)"
for k in 10 100 1000 10000; do
  all=$(eval echo "\$scan$k"); own=$(eval echo "\$scan${k}_own")
  row "ingress scan, per vessel, $k vessels" "<= 80" "$(per "$all" "$k")" "$(per "$own" "$k")" "$(ns scan-$k)" "$(verdict "$(per "$all" "$k")" 80)"
done
row "ingress scan, each vessel more from 10 to 10000" "<= 80" "$slope" "" "" "$(verdict "$slope" 80)"
row "clbkDrawHUD, status page, without the canvas" "<= 15000" "$hud" "$hud" "$(ns hud)" "$(verdict "$hud" 15000) ($hud_all with the canvas calls)"
row "clbkSaveState, 4 aboard" "<= 20000" "$save_all" "$save_own" "$(ns save)" "$(verdict "$save_all" 20000)"
row "clbkLoadStateEx, 4 aboard" "<= 20000" "$load_all" "$load_own" "" "$(verdict "$load_all" 20000)"
row "long wait, 100000x, 60 steps/s ($steps steps, $days days)" "< 1 s" "$wall s" "" "" "$(awk -v w="$wall" 'BEGIN { print (w < 1 ? "met" : "MISSED") }')"
echo
echo "sizes (bytes):"
"$bin" --sizes | while read -r line; do printf "  %s\n" "$line"; done
# Everything the module keeps module-wide, as the built library holds it.
lib="$build/root/Modules/TarnKoba.dll"
if command -v nm >/dev/null && [ -f "$lib" ]; then
  echo "module-wide data of $(basename "$lib") (bytes, largest first):"
  nm -S --size-sort -C --radix=d "$lib" | awk '$3 ~ /^[bBdD]$/ { size = $2 + 0; total += size;
      name = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", name); if (size >= 64) line[++n] = sprintf("  %8d  %s", size, name) }
    END { for (i = n; i >= 1; i--) print line[i]; printf "  %8d  in all\n", total }'
fi
