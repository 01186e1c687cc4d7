#!/usr/bin/env bash
# Runs every unit test of an unsanitised build under valgrind's memcheck:
# each CTest test's own command (one GoogleTest case a process, with the
# test's working folder and environment), in parallel. A test fails here
# when memcheck finds an error (invalid access, use of uninitialised values,
# a definite leak) or when the test itself fails.
#   VALGRIND_BUILD  build folder (default build-valgrind)
#   VALGRIND_JOBS   parallel tests and build jobs (default 8)
#   VALGRIND_TESTS  a regular expression: only the tests it matches
# Then koba-sim plays every bundled scenario with its timeline to the
# timeline's end (the time its `end` line gives, as a user's run does), in
# the root its description names (`--root build/root-crew-missing`), under
# memcheck (the end-to-end tests run it from a script, which memcheck does
# not follow).
#   VALGRIND_SKIP   a regular expression of tests not run under memcheck;
#                   by default the one that replaces the allocator (memcheck
#                   puts its own allocator in place of the test's)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VALGRIND_BUILD:-build-valgrind}
jobs=${VALGRIND_JOBS:-8}
filter=${VALGRIND_TESTS:-}
skip=${VALGRIND_SKIP:-^ModuleEntry\.FailedAllocationGivesNull$}
supp=$(pwd)/fuzz/valgrind.supp
for tool in cmake ctest valgrind python3; do
  command -v "$tool" >/dev/null || { echo "fuzz/valgrind.sh: $tool is not installed" >&2; exit 2; }
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKOBA_SANITIZE=OFF -DKOBA_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
build=$(cd "$build" && pwd)

args=()
[ -n "$filter" ] && args=(-R "$filter")
ctest --test-dir "$build" --show-only=json-v1 "${args[@]}" >"$build/valgrind-tests.json"

set +e
python3 - "$build" "$jobs" "$skip" "$supp" <<'PY'
import concurrent.futures, json, os, re, subprocess, sys

build, jobs, skip, supp = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
tests = json.load(open(os.path.join(build, "valgrind-tests.json")))["tests"]
logdir = os.path.join(build, "valgrind-logs")
os.makedirs(logdir, exist_ok=True)

def props(t):
    return {p["name"]: p["value"] for p in t.get("properties", [])}

def is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False

def run(item):
    index, t = item
    p = props(t)
    cmd = t.get("command") or []
    if p.get("DISABLED") or not cmd:
        return t["name"], "disabled", ""
    if skip and re.search(skip, t["name"]):
        return t["name"], "skipped here", ""
    if not is_elf(cmd[0]):
        return t["name"], "not a program", ""
    env = dict(os.environ)
    for kv in p.get("ENVIRONMENT", []):
        k, _, v = kv.partition("=")
        env[k] = v
    # Numbered: names of parameterised cases are too long for file names.
    log = os.path.join(logdir, "%04d-%s.log" % (index, "".join(c if c.isalnum() else "_" for c in t["name"])[:80]))
    vg = ["valgrind", "--tool=memcheck", "--error-exitcode=97", "--leak-check=full",
          "--errors-for-leak-kinds=definite", "--track-origins=yes", "--suppressions=" + supp,
          "--log-file=" + log]
    r = subprocess.run(vg + cmd, cwd=p.get("WORKING_DIRECTORY", build), env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1800)
    out = r.stdout.decode(errors="replace")
    skipped = any(re.search(rx, out) for rx in p.get("SKIP_REGULAR_EXPRESSION", []))
    if r.returncode == 97:
        return t["name"], "MEMCHECK ERRORS", log
    if r.returncode != 0:
        return t["name"], "TEST FAILED (exit %d)" % r.returncode, log
    return t["name"], "skipped" if skipped else "clean", log

results = []
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for name, verdict, log in pool.map(run, enumerate(tests)):
        results.append((name, verdict, log))
counts = {}
for name, verdict, log in results:
    counts[verdict] = counts.get(verdict, 0) + 1
    if verdict not in ("clean", "skipped", "skipped here", "disabled", "not a program"):
        print("%s: %s  %s" % (name.split(" # ")[0], verdict, log))
print("memcheck: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
sys.exit(1 if any(v.startswith(("MEMCHECK", "TEST")) for _, v, _ in results) else 0)
PY
tests_rc=$?
set -e

# The bundled scenarios through koba-sim, each in a scratch copy of the root.
sim_rc=0
if [ -z "$filter" ]; then
  for scn in "$build"/root/Scenarios/KOBA/*.scn; do
    name=$(basename "$scn" .scn)
    variant=$(grep -o -m1 -- '--root [^ )]*' "$scn" | sed 's#.*/##' || true)
    [ -n "$variant" ] || variant=root
    root=$(mktemp -d)
    cp -r "$build/$variant/." "$root/"
    log="$build/valgrind-logs/koba-sim-${name// /_}.log"
    # No --until: the run ends where the scenario's own timeline ends.
    args=(run "$root/Scenarios/KOBA/$name.scn" --root "$root" --quiet --out "$root/out")
    [ -f "$root/Scenarios/KOBA/$name.tml" ] && args+=(--timeline "$root/Scenarios/KOBA/$name.tml")
    set +e
    valgrind --tool=memcheck --error-exitcode=97 --leak-check=full --errors-for-leak-kinds=definite \
      --track-origins=yes --log-file="$log" "$build/bin/koba-sim" "${args[@]}" >/dev/null 2>&1
    rc=$?
    set -e
    rm -rf "$root"
    case $rc in
      0) ;;
      97) echo "koba-sim \"$name\": MEMCHECK ERRORS  $log"; sim_rc=1 ;;
      *) echo "koba-sim \"$name\": FAILED (exit $rc)  $log"; sim_rc=1 ;;
    esac
  done
  echo "memcheck: koba-sim over $(ls "$build"/root/Scenarios/KOBA/*.scn | wc -l) bundled scenarios, each to its end, done"
fi
[ "$tests_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ]
