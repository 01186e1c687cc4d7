#!/usr/bin/env bash
# The add-on made as make addon makes it, then checked (addon_test.py).
# Usage: run-addon-test.sh BUILD MODULE OUT_DIR REAL_SCENARIOS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 module=$2 out=$3 real=$4
[ -f "$module" ] || module=none
rm -rf "$out"
"$here/../make-addon.sh" "$build" "$module" "$out"
zip=$(ls "$out"/KOBA-*.zip)
python3 "$here/addon_test.py" "$zip" "$build" "$real"
