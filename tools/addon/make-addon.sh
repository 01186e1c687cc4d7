#!/usr/bin/env bash
# make addon: the add-on a player unzips into the simulator's folder, laid
# out as the simulator's root:
#   Modules/TarnKoba.dll                    the shelter's module (Microsoft ABI)
#   Config/Vessels/KOBA.cfg, Config/Vessels/TARN/Bin/KOBA_Cargo*.cfg   its classes
#   Meshes/tarn/*.msh, Sound/KOBA/*.wav     as the build made them
#   Scenarios/KOBA/*.scn                    the scenarios for the simulator
#   Doc/KOBA/KOBA.html                      the manual
# Usage: tools/addon/make-addon.sh BUILD MODULE OUT_DIR
#   BUILD   a Linux build (its root, koba-sim, koba-mesh)
#   MODULE  the module's DLL for the simulator, or "none": the zip is then
#           named KOBA-<version>-without-module.zip and lacks Modules/
# Writes OUT_DIR/KOBA-<version>[-without-module].zip and prints its files.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 BUILD MODULE|none OUT_DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
module=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)
root=$build/root
version=$("$build/bin/koba-sim" --version | awk '{ print $2 }')
name=KOBA-$version
if [ "$module" = none ]; then
    name=$name-without-module
elif [ ! -f "$module" ]; then
    echo "addon: no module for the simulator at $module (make orbiter builds it)" >&2
    exit 1
fi

stage=$(mktemp -d "$out/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
a=$stage/$name
mkdir -p "$a/Config/Vessels/TARN/Bin" "$a/Meshes/tarn" "$a/Sound/KOBA" "$a/Scenarios/KOBA" "$a/Doc/KOBA"
if [ "$module" != none ]; then
    mkdir -p "$a/Modules"
    cp "$module" "$a/Modules/TarnKoba.dll"
fi
# The simulator looks its classes up below Config/Vessels/.
cp "$top/data/Config/KOBA.cfg" "$a/Config/Vessels/"
cp "$top/data/Config/TARN/Bin/KOBA_CargoLeft.cfg" "$top/data/Config/TARN/Bin/KOBA_CargoRight.cfg" \
    "$a/Config/Vessels/TARN/Bin/"
cp "$root"/Meshes/tarn/koba*.msh "$a/Meshes/tarn/"
cp "$root"/Sound/KOBA/*.wav "$a/Sound/KOBA/"
cp "$here"/scenarios/*.scn "$a/Scenarios/KOBA/"
python3 "$here/make-manual.py" --build "$build" --out "$a/Doc/KOBA/KOBA.html" --work "$stage/manual"

rm -f "$out/$name.zip"
(cd "$a" && cmake -E tar cf "$out/$name.zip" --format=zip -- *)
echo "addon: $out/$name.zip"
(cd "$a" && find . -type f | sed 's|^\./|  |' | LC_ALL=C sort)
