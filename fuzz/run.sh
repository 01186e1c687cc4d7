#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (address and
# undefined-behaviour sanitizers) in build-fuzz, then runs each for
# FUZZ_SECONDS on a scratch copy of its corpus, so that the committed corpus
# only grows by what is committed. Inputs that break a target are kept in
# build-fuzz/findings/<target>/ and make the script fail at the end.
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_BUILD    build folder (default build-fuzz)
#   FUZZ_JOBS     build jobs (default 8)
#   FUZZ_TARGETS  the targets to run, blank-separated (default all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-build-fuzz}
mkdir -p "$build"
# Absolute: the targets change their working folder to their world's root.
build=$(cd "$build" && pwd)
jobs=${FUZZ_JOBS:-8}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz/run.sh: FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2
  exit 2
fi
for tool in clang clang++ cmake; do
  command -v "$tool" >/dev/null || { echo "fuzz/run.sh: $tool is not installed" >&2; exit 2; }
done

targets=${FUZZ_TARGETS:-$(for f in fuzz/targets/*.cpp; do basename "$f" .cpp; done)}

build_targets=()
for t in $targets; do build_targets+=("fuzz_$t"); done
# The build's output goes to a log, shown only when the build fails.
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOBA_FUZZ=ON -DKOBA_TESTS=OFF -DKOBA_SANITIZE=ON \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  >"$build/fuzz-build.log" 2>&1 &&
  cmake --build "$build" --target "${build_targets[@]}" -j "$jobs" >>"$build/fuzz-build.log" 2>&1 ||
  { cat "$build/fuzz-build.log" >&2; echo "fuzz/run.sh: the build failed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
printf '%-16s %8s %10s %8s  %s\n' target seconds runs corpus result
for t in $targets; do
  # Findings of an earlier run are not this run's.
  rm -rf "$build/findings/$t"
  mkdir -p "$scratch/$t" "$build/findings/$t"
  cp fuzz/corpus/"$t"/* "$scratch/$t"/ 2>/dev/null || true
  log="$build/findings/$t.log"
  set +e
  "$build/fuzz/fuzz_$t" "$scratch/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t/" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  count=$(ls "$scratch/$t" | wc -l)
  if [ $rc -eq 0 ]; then
    result=clean
  elif grep -q "run interrupted" "$log" && [ -z "$(ls "$build/findings/$t")" ]; then
    # A signal from outside stopped it: no input broke the target.
    result="INTERRUPTED (see $log)"
    failed+=("$t")
  else
    result="FAILED (see $log and $build/findings/$t/)"
    failed+=("$t")
  fi
  printf '%-16s %8s %10s %8s  %s\n' "$t" "$seconds" "${runs:-?}" "$count" "$result"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/run.sh: findings in: ${failed[*]}" >&2
  exit 1
fi
