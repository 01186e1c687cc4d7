#!/usr/bin/env bash
# The Windows leg: the 32-bit Windows cross-build and its run under Wine.
#
#   tools/windows-leg.sh build   configure and build the Windows tree, check its PE files
#                                (TarnKoba.dll exports exactly its three entry points,
#                                nothing needs more than the system's DLLs)
#   tools/windows-leg.sh test    the same, then run the tests of sim/win under Wine, play
#                                every bundled scenario that has a timeline (and one
#                                without the sound add-on) with the Linux and the Windows
#                                koba-sim and compare transcripts, saved scenarios,
#                                telemetry, HUD pictures and the files written into the
#                                root byte for byte; and check that refused runs (bad
#                                scenario, timeline or option) end the same way. Every
#                                case is played a third time through orbiter.exe with the
#                                module built for the real simulator (make orbiter,
#                                Microsoft C++ ABI; sim/orbiter/) and compared the same way,
#                                after tools/sdk-check.py has held that module against the
#                                published SDK headers
#
# Environment: WIN_BUILD (default build-win), LINUX_BUILD (default
# build-windows-linuxref; configured and built when it has no koba-sim),
# ORBITER_BUILD (default build-orbiter: the build of make orbiter),
# JOBS (default 6), CI (true: the cross-compiler and Wine are required).
# In the test mode, without the cross-compiler or Wine the leg is skipped with
# one line, except under CI.
set -euo pipefail

cd "$(dirname "$0")/.."
SRC=$(pwd)
MODE=${1:-test}
WIN_BUILD=${WIN_BUILD:-build-win}
ORBITER_BUILD=${ORBITER_BUILD:-build-orbiter}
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
# The pass through orbiter.exe needs clang-cl and lld-link too; without them
# it is skipped with one line, except under CI.
orbiter_missing=()
for t in clang-cl-14 lld-link llvm-dlltool-14 llvm-readobj-14 llvm-nm-14; do
    command -v "$t" >/dev/null 2>&1 || orbiter_missing+=("$t")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$MODE" = test ] && [ "${CI:-}" != true ]; then
        say "skipped (not installed: ${missing[*]})"
        exit 0
    fi
    fail "not installed: ${missing[*]}"
fi

case "$WIN_BUILD" in /*) ;; *) WIN_BUILD=$SRC/$WIN_BUILD ;; esac
case "$LINUX_BUILD" in /*) ;; *) LINUX_BUILD=$SRC/$LINUX_BUILD ;; esac
case "$ORBITER_BUILD" in /*) ;; *) ORBITER_BUILD=$SRC/$ORBITER_BUILD ;; esac
ORBITER=1
if [ "$MODE" = test ] && [ ${#orbiter_missing[@]} -gt 0 ]; then
    [ "${CI:-}" = true ] && fail "not installed: ${orbiter_missing[*]}"
    say "the pass through orbiter.exe is skipped (not installed: ${orbiter_missing[*]})"
    ORBITER=0
fi
SDK=${KOBA_HOST_SDK:-$SRC/../shared/host-sdk}

# ---- the cross-build ---------------------------------------------------------------
say "building $WIN_BUILD"
cmake -S "$SRC" -B "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOBA_TESTS=OFF >"$WIN_BUILD.configure.log" 2>&1 ||
    { tail -n 30 "$WIN_BUILD.configure.log" >&2; fail "configure (log: $WIN_BUILD.configure.log)"; }
cmake --build "$WIN_BUILD" -j "$JOBS" >"$WIN_BUILD.build.log" 2>&1 ||
    { grep -E 'error|undefined reference|multiple definition' "$WIN_BUILD.build.log" | head -n 30 >&2; fail "build (log: $WIN_BUILD.build.log)"; }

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
module_imports=$(pe_imports "$ROOT/Modules/TarnKoba.dll" | LC_ALL=C sort -f | tr '\n' ' ')
say "built: TarnKoba.dll exports ovcInit, ovcExit, GetModuleVersion and imports only ${module_imports% }; every DLL and executable needs only system DLLs and kobasim.dll"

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

# ---- the module for the real simulator, and orbiter.exe ------------------------------
if [ $ORBITER = 1 ]; then
    cmake -S "$SRC" -B "$ORBITER_BUILD" -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/clang-cl-i686-msvc.cmake" \
        >"$ORBITER_BUILD.configure.log" 2>&1 &&
        cmake --build "$ORBITER_BUILD" -j "$JOBS" >"$ORBITER_BUILD.build.log" 2>&1 ||
        { grep -E 'error|undefined' "$ORBITER_BUILD.build.log" | head -n 30 >&2; fail "make orbiter (log: $ORBITER_BUILD.build.log)"; }
    # The module held against the simulator's published headers (../shared/host-sdk
    # beside the repository), and a module with one wrong declaration failing.
    if [ -f "$SDK/include/Orbitersdk.h" ]; then
        KOBA_HOST_SDK=$SDK python3 "$SRC/tools/sdk-check.py" "$ORBITER_BUILD" --self-test \
            2>"$ORBITER_BUILD.sdk-check.log" ||
            { cat "$ORBITER_BUILD.sdk-check.log" >&2; fail "tools/sdk-check.py (log: $ORBITER_BUILD.sdk-check.log)"; }
        while IFS= read -r line; do say "${line#sdk check: }"; done <"$ORBITER_BUILD.sdk-check.log"
    elif [ "${CI:-}" = true ]; then
        fail "no published SDK headers in $SDK"
    else
        say "the SDK check is skipped (no published headers in $SDK)"
    fi
    ORBITER_EXE=$ORBITER_BUILD/bin/orbiter.exe
    ORBITER_MODULE=$ORBITER_BUILD/Modules/TarnKoba.dll
    [ -f "$ORBITER_EXE" ] && [ -f "$ORBITER_MODULE" ] && [ -f "$ORBITER_BUILD/bin/crt-test.exe" ] &&
        [ -f "$BIN/kobasim-orbiter.dll" ] ||
        fail "not built: orbiter.exe, the module of make orbiter or kobasim-orbiter.dll"
fi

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

# ---- the Windows seam's own tests, under Wine, one process a case ---------------------
WIN_TESTS=$WIN_BUILD/sim-win-tests
cmake -S "$SRC/sim/win/tests" -B "$WIN_TESTS" -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DCMAKE_BUILD_TYPE=Debug >"$WIN_TESTS.log" 2>&1 &&
    cmake --build "$WIN_TESTS" -j "$JOBS" >>"$WIN_TESTS.log" 2>&1 ||
    { tail -n 30 "$WIN_TESTS.log" >&2; fail "the tests of sim/win do not build (log: $WIN_TESTS.log)"; }
ctest --test-dir "$WIN_TESTS" -j "$JOBS" --output-on-failure >"$WIN_TESTS.ctest.log" 2>&1 ||
    { tail -n 40 "$WIN_TESTS.ctest.log" >&2; fail "the tests of sim/win (log: $WIN_TESTS.ctest.log)"; }
say "$(grep -E 'tests passed' "$WIN_TESTS.ctest.log" | head -n 1) (sim/win under Wine)"

# ---- the C runtime of the module for the real simulator, under Wine -------------------
if [ $ORBITER = 1 ]; then
    wine "$ORBITER_BUILD/bin/crt-test.exe" >"$ORBITER_BUILD.crt-test.log" 2>&1 ||
        { cat "$ORBITER_BUILD.crt-test.log" >&2; fail "crt-test.exe: host/CRuntime.h's snprintf (log: $ORBITER_BUILD.crt-test.log)"; }
    say "$(tail -n 1 "$ORBITER_BUILD.crt-test.log") (host/CRuntime.h's snprintf over msvcrt.dll, under Wine)"
fi
# The Windows runs of each case: koba-sim.exe, and orbiter.exe with the module
# for the real simulator.
win_runs=(windows)
[ $ORBITER = 1 ] && win_runs+=(orbiter)

# ---- the scenarios -------------------------------------------------------------------
WORK=$WIN_BUILD/leg
rm -rf "$WORK"
mkdir -p "$WORK"
shopt -s nullglob

# One run: koba-sim of one platform in its folder, with the arguments of the
# file "args" there (one a line); "rc" gets the exit status.
play() {
    local d=$1 os=$2 rc=0
    local -a a
    mapfile -t a <"$d/args"
    if [ "$os" = linux ]; then
        (cd "$d" && "$LINUX_BUILD/bin/koba-sim" "${a[@]}" >transcript.txt 2>stderr.txt) || rc=$?
    elif [ "$os" = windows ]; then
        # Wine reads the arguments in the locale's charset: UTF-8, as they are.
        (cd "$d" && LC_ALL=C.UTF-8 wine "$BIN/koba-sim.exe" "${a[@]}" >transcript.txt 2>stderr.txt) || rc=$?
    else
        # orbiter.exe finds the stand-in's half, kobasim-orbiter.dll, on the path.
        (cd "$d" && LC_ALL=C.UTF-8 WINEPATH="$BIN" wine "$ORBITER_EXE" "${a[@]}" >transcript.txt 2>stderr.txt) ||
            rc=$?
    fi
    echo "$rc" >"$d/rc"
}

# Prepares a case: folder $WORK/TAG/{linux,windows,orbiter}, each with a fresh copy of
# the root variant as "root" (and "root.before" to see what the run changed),
# the files given, and the arguments. All three runs see the same relative
# arguments from folders of the same layout, so that any path that shows in a
# transcript or a saved file reads the same.
cases=()
prepare() {
    local tag=$1 variant=$2 files=$3
    shift 3
    for os in linux "${win_runs[@]}"; do
        local d=$WORK/$tag/$os src
        mkdir -p "$d"
        if [ $os = linux ]; then src=$LINUX_BUILD/$variant; else src=$WIN_BUILD/$variant; fi
        [ -d "$src" ] || fail "$tag: no $src"
        cp -r "$src" "$d/root"
        # The Windows root with the module for the real simulator.
        [ $os = orbiter ] && cp "$ORBITER_MODULE" "$d/root/Modules/TarnKoba.dll"
        cp -r "$src" "$d/root.before"
        local f
        for f in $files; do cp "${f%%=*}" "$d/${f#*=}"; done
        printf '%s\n' "$@" >"$d/args"
    done
    cases+=("$tag")
}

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
    # Paths with blanks are copied under plain names.
    cp "$scn" "$WORK/$tag.scn"
    cp "$timeline" "$WORK/$tag.tml"
    prepare "$tag" "$variant" "$WORK/$tag.scn=scenario.scn $WORK/$tag.tml=timeline.tml" \
        run scenario.scn --timeline timeline.tml --root root --out . --seed 1 --save saved.scn \
        --hud-dir hud --telemetry telemetry.csv
done
[ ${#cases[@]} -gt 0 ] || fail "no scenario with a timeline in data/Scenarios/KOBA/"
# Without the sound add-on the sound client finds no "Sonex.dll" among the
# loaded modules and writes its log instead.
moon="$SRC/data/Scenarios/KOBA/Shelter on the Moon"
if [ -f "$moon.scn" ] && [ -d "$LINUX_BUILD/root-nosound" ]; then
    cp "$moon.scn" "$WORK/nosound.scn"
    prepare Shelter_on_the_Moon-without-sound root-nosound "$WORK/nosound.scn=scenario.scn" \
        run scenario.scn --root root --out . --seed 1 --until 5 --save saved.scn
fi
# A scenario whose file name is not ASCII, nor of the Windows code page:
# koba-sim takes its arguments from the wide command line there. Its
# timeline types a name with "é" (one byte of the module's code page) and a
# character the code page lacks, and saves to a path in two scripts.
if [ -f "$moon.scn" ]; then
    cp "$moon.scn" "$WORK/nonascii.scn"
    printf '22 key KOBA1 M\n22.5 type Renée 月\n23 type 30\n23.5 type Pax\n24 save Gerettet-Ü-月.scn\n' \
        >"$WORK/nonascii.tml"
    prepare Shelter_named_in_two_scripts root "$WORK/nonascii.scn=Mondstation-Ü-月.scn $WORK/nonascii.tml=Mondstation.tml" \
        run ./Mondstation-Ü-月.scn --timeline Mondstation.tml --root root --out . --seed 1 --until 25 --save saved.scn
fi
nscenarios=${#cases[@]}

# Refusals take the same way out: exit status, the one line on standard
# error, nothing on standard output.
printf 'BEGIN_SHIPS\nKOBA1:KOBA\n  STATUS Landed Moon\nEND_SHIPS\n' >"$WORK/noend.scn"
printf '1 key KOBA1 5\n2 frobnicate\n' >"$WORK/badcommand.tml"
prepare refuse-missing-scenario root "" run no-such-scenario.scn --root root
prepare refuse-ship-without-end root "$WORK/noend.scn=noend.scn" run noend.scn --root root
prepare refuse-bad-timeline root "$WORK/badcommand.tml=bad.tml" \
    run "Shelter on the Moon" --timeline bad.tml --root root
prepare refuse-bad-number root "" run "Shelter on the Moon" --root root --dt fast

# The runs, a few at a time: Wine starts are slow, the runs themselves are not.
running=0
for tag in "${cases[@]}"; do
    play "$WORK/$tag/linux" linux
    for os in "${win_runs[@]}"; do
        play "$WORK/$tag/$os" $os &
        running=$((running + 1))
        if [ $running -ge "$JOBS" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    done
done
wait

# What a run wrote into its root (scenarios saved by the timeline, transfer
# files, the sound log), one path a line.
changed() {
    # (diff says 1 when it finds something: that is no failure here)
    (cd "$1" && { diff -rq root.before root -x Modules 2>&1 || true; } |
        sed -n -e 's#^Files root.before/\(.*\) and root/.* differ$#\1#p' \
            -e 's#^Only in root.before\(/*\)\(.*\): \(.*\)$#deleted \2\1\3#p' \
            -e 's#^Only in root\(/*\)\(.*\): \(.*\)$#\2\1\3#p' | LC_ALL=C sort)
}

# Compares the Linux run of a case with one of the Windows runs (windows:
# koba-sim.exe; orbiter: orbiter.exe with the module for the real simulator).
compare() {
    local tag=$1 os=$2
    local L=$WORK/$tag/linux Wd=$WORK/$tag/$os how
    if [ $os = windows ]; then how="Linux and Windows"; else how="Linux and through orbiter.exe"; fi
    local problems=() lrc wrc lchanged wchanged rel svg f
    lrc=$(cat "$L/rc")
    wrc=$(cat "$Wd/rc")
    [ "$lrc" = "$wrc" ] || problems+=("exit status $lrc on Linux, $wrc under Wine")
    cmp -s "$L/transcript.txt" "$Wd/transcript.txt" || problems+=("transcripts differ")
    if [ "${tag#refuse-}" != "$tag" ]; then
        [ "$lrc" = 2 ] || problems+=("exit status $lrc, expected 2")
        [ ! -s "$L/transcript.txt" ] && [ ! -s "$Wd/transcript.txt" ] || problems+=("standard output not empty")
        [ "$(wc -l <"$Wd/stderr.txt")" = 1 ] || problems+=("not one line on standard error under Wine")
        # The line may name the run's folder, which is the platform's own.
        [ "$(tr '\\' / <"$L/stderr.txt" | sed "s#$L#RUN#g")" = \
            "$(tr '\\' / <"$Wd/stderr.txt" | sed "s#[A-Za-z]:$Wd#RUN#g")" ] ||
            problems+=("the error lines differ")
    fi
    # The saved scenarios, the telemetry and the HUD pictures.
    for f in saved.scn telemetry.csv Gerettet-Ü-月.scn; do
        if [ -f "$L/$f" ] || [ -f "$Wd/$f" ]; then
            cmp -s "$L/$f" "$Wd/$f" || problems+=("$f differs")
        fi
    done
    if [ -d "$L/hud" ] || [ -d "$Wd/hud" ]; then
        # The bitmaps are GDI's drawing, made on Windows only: each SVG has one there.
        diff -r -q -x '*.bmp' "$L/hud" "$Wd/hud" >/dev/null 2>&1 ||
            problems+=("the HUD pictures differ: $(diff -r -q -x '*.bmp' "$L/hud" "$Wd/hud" 2>&1 | head -n 2 | tr '\n' ' ')")
        for svg in "$Wd"/hud/*.svg; do
            [ -s "${svg%.svg}.bmp" ] || { problems+=("no bitmap of ${svg##*/} under Wine"); break; }
        done
        # 3 MB a frame: checked, they are not kept.
        rm -f "$Wd"/hud/*.bmp
    fi
    lchanged=$(changed "$L")
    wchanged=$(changed "$Wd")
    [ "$lchanged" = "$wchanged" ] ||
        problems+=("the runs changed different files in the root: [$(echo $lchanged)] on Linux, [$(echo $wchanged)] under Wine")
    # The same bytes, except in the text-mode log, whose line ends are the
    # platform's own.
    while IFS= read -r rel; do
        [ -n "$rel" ] && [ -f "$L/root/$rel" ] && [ -f "$Wd/root/$rel" ] || continue
        if [ "${rel##*/}" = Sonex_Log.txt ]; then
            cmp -s <(tr -d '\r' <"$L/root/$rel") <(tr -d '\r' <"$Wd/root/$rel") || problems+=("root/$rel differs")
        else
            cmp -s "$L/root/$rel" "$Wd/root/$rel" || problems+=("root/$rel differs")
        fi
    done <<<"$lchanged"
    if [ ${#problems[@]} -eq 0 ]; then
        say "same on $how: $tag"
    else
        say "DIFFERENT on $how: $tag: ${problems[*]}"
        diff -u "$L/transcript.txt" "$Wd/transcript.txt" | head -n 20 >&2 || true
        diff -u "$L/stderr.txt" "$Wd/stderr.txt" | head -n 8 >&2 || true
    fi
    [ ${#problems[@]} -eq 0 ]
}

failed=0
ofailed=0
for tag in "${cases[@]}"; do
    compare "$tag" windows || failed=$((failed + 1))
    [ $ORBITER = 0 ] || compare "$tag" orbiter || ofailed=$((ofailed + 1))
done
[ $failed -eq 0 ] && [ $ofailed -eq 0 ] ||
    fail "$failed of ${#cases[@]} runs of koba-sim.exe and $ofailed of orbiter.exe differ (kept in $WORK)"
say "passed: $nscenarios scenarios and $((${#cases[@]} - nscenarios)) refusals are the same under Wine as on Linux"
[ $ORBITER = 0 ] || say "passed: the same $nscenarios scenarios and $((${#cases[@]} - nscenarios)) refusals through orbiter.exe with the Microsoft-ABI module (${ORBITER_MODULE#"$SRC"/}) as on Linux"
