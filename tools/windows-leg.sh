#!/usr/bin/env bash
# The Windows leg: the 32-bit Windows cross-build and its run under Wine.
#
#   tools/windows-leg.sh build   configure and build the Windows tree, check its PE files
#   tools/windows-leg.sh test    the same, then play every bundled scenario that has a
#                                timeline with the Linux and the Windows koba-sim and
#                                compare transcripts and saved scenarios byte for byte
#
# Environment: WIN_BUILD (default build-win), LINUX_BUILD (default
# build-windows-linuxref; configured and built when it has no koba-sim),
# JOBS (default 6), CI (true: the cross-compiler and Wine are required).
# In the test mode, without the cross-compiler or Wine the leg is skipped with
# one line, except under CI.
set -euo pipefail

cd "$(dirname "$0")/.."
SRC=$(pwd)
MODE=${1:-test}
WIN_BUILD=${WIN_BUILD:-build-win}
LINUX_BUILD=${LINUX_BUILD:-build-windows-linuxref}
JOBS=${JOBS:-6}
TRIPLE=i686-w64-mingw32

say() { printf 'windows leg: %s\n' "$*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

case "$MODE" in
build | test) ;;
*)
    echo "usage: tools/windows-leg.sh build|test" >&2
    exit 2
    ;;
esac

# ---- tools -----------------------------------------------------------------------
missing=()
command -v "$TRIPLE-g++-posix" >/dev/null 2>&1 || command -v "$TRIPLE-g++" >/dev/null 2>&1 ||
    missing+=("$TRIPLE-g++")
command -v "$TRIPLE-objdump" >/dev/null 2>&1 || missing+=("$TRIPLE-objdump")
if [ "$MODE" = test ]; then
    command -v wine >/dev/null 2>&1 || missing+=(wine)
    command -v wineboot >/dev/null 2>&1 || missing+=(wineboot)
fi
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$MODE" = test ] && [ "${CI:-}" != true ]; then
        say "skipped (not installed: ${missing[*]})"
        exit 0
    fi
    fail "not installed: ${missing[*]}"
fi

case "$WIN_BUILD" in /*) ;; *) WIN_BUILD=$SRC/$WIN_BUILD ;; esac
case "$LINUX_BUILD" in /*) ;; *) LINUX_BUILD=$SRC/$LINUX_BUILD ;; esac

# ---- the cross-build ---------------------------------------------------------------
say "building $WIN_BUILD"
cmake -S "$SRC" -B "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBA_TESTS=OFF >"$WIN_BUILD.configure.log" 2>&1 ||
    { tail -n 30 "$WIN_BUILD.configure.log" >&2; fail "configure (log: $WIN_BUILD.configure.log)"; }
cmake --build "$WIN_BUILD" -j "$JOBS" >"$WIN_BUILD.build.log" 2>&1 ||
    { grep -E 'error|Error' "$WIN_BUILD.build.log" | head -n 30 >&2; fail "build (log: $WIN_BUILD.build.log)"; }

BIN=$WIN_BUILD/bin
ROOT=$WIN_BUILD/root
OBJDUMP=$TRIPLE-objdump

# The PE files a Windows installation needs, each one a must.
want=("$ROOT/Modules/TarnKoba.dll" "$BIN/kobasim.dll" "$BIN/koba-sim.exe"
    "$ROOT/Modules/Zemo.dll" "$ROOT/Modules/Plugin/Sonex.dll" "$ROOT/Modules/RescueShip.dll")
for f in "${want[@]}"; do
    [ -f "$f" ] || fail "not built: ${f#"$WIN_BUILD"/}"
done

# Exported names of a PE file, one a line, sorted.
pe_exports() {
    "$OBJDUMP" -p "$1" | awk '
        /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
        on && /^[[:space:]]*\[[[:space:]]*[0-9]+\]/ { print $NF; next }
        on { on = 0 }' | LC_ALL=C sort
}
# Imported DLLs of a PE file, one a line.
pe_imports() { "$OBJDUMP" -p "$1" | awk '/DLL Name:/ { print $3 }'; }

for f in "${want[@]}"; do
    "$OBJDUMP" -f "$f" | grep -q 'file format pei-i386' || fail "${f##*/} is not a 32-bit PE file"
done

exports=$(pe_exports "$ROOT/Modules/TarnKoba.dll" | tr '\n' ' ')
[ "$exports" = "GetModuleVersion ovcExit ovcInit " ] ||
    fail "TarnKoba.dll exports [${exports% }], expected exactly GetModuleVersion ovcExit ovcInit"

# Nothing but the system's DLLs and our own simulator library may be needed:
# the compiler's runtime is linked into every file.
system_dll='^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ole32|oleaut32|comdlg32|winspool\.drv|ws2_32|ntdll|version|shlwapi|bcrypt)\.dll$'
while IFS= read -r -d '' f; do
    while read -r dll; do
        lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
        [ "$lower" = kobasim.dll ] && continue
        [[ "$lower" =~ $system_dll ]] || fail "${f#"$WIN_BUILD"/} needs $dll, which is not a system DLL"
    done < <(pe_imports "$f")
done < <(find "$BIN" "$ROOT" -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0)
say "built: TarnKoba.dll exports ovcInit, ovcExit, GetModuleVersion; only system DLLs needed"

[ "$MODE" = build ] && exit 0

# ---- the Linux reference -------------------------------------------------------------
if [ ! -x "$LINUX_BUILD/bin/koba-sim" ]; then
    say "building the Linux reference in $LINUX_BUILD"
    cmake -S "$SRC" -B "$LINUX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBA_TESTS=OFF \
        >"$LINUX_BUILD.configure.log" 2>&1 || fail "Linux configure (log: $LINUX_BUILD.configure.log)"
fi
# Up to date in any case: the reference must be built from the same sources.
cmake --build "$LINUX_BUILD" -j "$JOBS" >"$LINUX_BUILD.build.log" 2>&1 ||
    fail "Linux build (log: $LINUX_BUILD.build.log)"
[ -x "$LINUX_BUILD/bin/koba-sim" ] || fail "the Linux build has no bin/koba-sim"

# ---- Wine ----------------------------------------------------------------------------
# A private prefix under the build folder, made once: a 32-bit one, without
# the browser and .NET add-ons, which would only slow the first start.
export WINEPREFIX=$WIN_BUILD/wineprefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "preparing the Wine prefix $WINEPREFIX (once)"
    rm -rf "$WINEPREFIX"
    wineboot -i >"$WIN_BUILD.wineboot.log" 2>&1 || fail "wineboot (log: $WIN_BUILD.wineboot.log)"
fi
# One server for all the runs below; it leaves by itself 30 s after the last.
wineserver -p30 >/dev/null 2>&1 || true

# ---- the scenarios -------------------------------------------------------------------
WORK=$WIN_BUILD/leg
rm -rf "$WORK"
mkdir -p "$WORK"
shopt -s nullglob
runs=0
failed=0
for scn in "$SRC"/data/Scenarios/KOBA/*.scn; do
    base=${scn%.scn}
    timeline=
    for ext in tml txt; do
        [ -f "$base.$ext" ] && { timeline=$base.$ext; break; }
    done
    [ -n "$timeline" ] || continue
    name=$(basename "$base")
    tag=$(printf '%s' "$name" | tr -c 'A-Za-z0-9_.-' '_')
    # A scenario that needs another root says so in its description
    # ("play it with --root build/root-crew-missing").
    variant=$(grep -o -m1 -- '--root [^ )]*' "$scn" | sed 's#.*/##' || true)
    [ -n "$variant" ] || variant=root
    case "$variant" in root | root-*) ;; *) fail "$name: unknown root $variant" ;; esac
    # Both runs see the same relative arguments, from folders of the same
    # layout, each with a fresh copy of its root, so that any path that shows
    # in a transcript or a saved file reads the same.
    for os in linux windows; do
        d=$WORK/$tag/$os
        mkdir -p "$d"
        if [ $os = linux ]; then src=$LINUX_BUILD/$variant; else src=$WIN_BUILD/$variant; fi
        [ -d "$src" ] || fail "$name: no $src"
        cp -r "$src" "$d/root"
        cp -r "$src" "$d/root.before"
        cp "$scn" "$d/scenario.scn"
        cp "$timeline" "$d/timeline.tml"
    done
    args=(run scenario.scn --timeline timeline.tml --root root --seed 1 --save saved.scn)
    set +e
    (cd "$WORK/$tag/linux" && "$LINUX_BUILD/bin/koba-sim" "${args[@]}" >transcript.txt 2>stderr.txt)
    lrc=$?
    (cd "$WORK/$tag/windows" && wine "$BIN/koba-sim.exe" "${args[@]}" >transcript.txt 2>stderr.txt)
    wrc=$?
    set -e
    runs=$((runs + 1))
    problems=()
    [ $lrc = $wrc ] || problems+=("exit status $lrc on Linux, $wrc under Wine")
    cmp -s "$WORK/$tag/linux/transcript.txt" "$WORK/$tag/windows/transcript.txt" ||
        problems+=("transcripts differ")
    if [ -f "$WORK/$tag/linux/saved.scn" ] || [ -f "$WORK/$tag/windows/saved.scn" ]; then
        cmp -s "$WORK/$tag/linux/saved.scn" "$WORK/$tag/windows/saved.scn" || problems+=("saved.scn differs")
    fi
    # What the runs wrote into their roots (scenarios saved by the timeline,
    # transfer files, the sound log): the same files with the same bytes,
    # except the text-mode log, whose line ends are the platform's own.
    changed() {
        (cd "$WORK/$tag/$1" && diff -rq root.before root -x Modules 2>&1 |
            sed -n -e 's#^Files root.before/\(.*\) and root/.* differ$#\1#p' \
                -e 's#^Only in root.before\(/*\)\(.*\): \(.*\)$#deleted \2\1\3#p' \
                -e 's#^Only in root\(/*\)\(.*\): \(.*\)$#\2\1\3#p' | LC_ALL=C sort)
    }
    lchanged=$(changed linux)
    wchanged=$(changed windows)
    [ "$lchanged" = "$wchanged" ] ||
        problems+=("the runs changed different files in the root: [$(echo $lchanged)] on Linux, [$(echo $wchanged)] under Wine")
    while IFS= read -r rel; do
        [ -n "$rel" ] || continue
        l=$WORK/$tag/linux/root/$rel
        w=$WORK/$tag/windows/root/$rel
        [ -f "$l" ] && [ -f "$w" ] || continue
        if [ "${rel##*/}" = Sonex_Log.txt ]; then
            cmp -s <(tr -d '\r' <"$l") <(tr -d '\r' <"$w") || problems+=("root/$rel differs")
        else
            cmp -s "$l" "$w" || problems+=("root/$rel differs")
        fi
    done <<<"$lchanged"
    if [ ${#problems[@]} -eq 0 ]; then
        say "same on Linux and Windows: $name"
    else
        failed=$((failed + 1))
        say "DIFFERENT: $name: ${problems[*]}"
        diff -u "$WORK/$tag/linux/transcript.txt" "$WORK/$tag/windows/transcript.txt" | head -n 20 >&2 || true
        head -n 5 "$WORK/$tag/windows/stderr.txt" >&2 || true
    fi
done

[ $runs -gt 0 ] || fail "no scenario with a timeline in data/Scenarios/KOBA/"
[ $failed -eq 0 ] || fail "$failed of $runs scenarios differ (runs kept in $WORK)"
say "passed: $runs scenarios play the same under Wine as on Linux"
