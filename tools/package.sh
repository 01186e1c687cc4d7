#!/usr/bin/env bash
# make package: koba-sim with its library and a simulator root, as installed
# by `cmake --install`, zipped once for Linux (from BUILD) and once for
# 32-bit Windows (koba-sim.exe, its DLLs and the root, from WIN_BUILD), each
# with a short README.txt.
# Usage: tools/package.sh BUILD WIN_BUILD [OUT_DIR]   (OUT_DIR: out/package)
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD WIN_BUILD [OUT_DIR]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
win=$(cd "$2" && pwd)
out=${3:-$top/out/package}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$("$build/bin/koba-sim" --version | awk '{ print $2 }')

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for kind in linux windows; do
  if [ $kind = linux ]; then from=$build; name=koba-sim-$version-linux-$(uname -m); else from=$win; name=koba-sim-$version-windows-x86; fi
  [ -f "$from/cmake_install.cmake" ] || { echo "package: $from is not a configured build" >&2; exit 1; }
  cmake --install "$from" --prefix "$stage/$name" > "$stage/$kind.log" || { cat "$stage/$kind.log" >&2; exit 1; }
  rm -f "$out/$name.zip"
  (cd "$stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
  echo "package: $out/$name.zip ($(cd "$stage/$name" && find . -type f | wc -l) files)"
done
