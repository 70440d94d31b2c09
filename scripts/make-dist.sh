#!/usr/bin/env bash
# Builds the distribution archive dist/Vantorel-<version>.zip: the 32-bit
# Vantorel.exe (it runs on 32- and 64-bit Windows alike) with everything that
# ships beside it from package/: the Language folder, the sample VNTRL.INI and
# VNTRL_Look.INI and the guides. Unpacked into any folder, that folder is the
# program folder. There is deliberately no Default.LNG: the first run asks
# for the language.
#
#   scripts/make-dist.sh [WINDOWS-BUILD-DIR [OUT-DIR]]
#
# WINDOWS-BUILD-DIR defaults to build-win32, built here with the i686
# toolchain; OUT-DIR (default dist) is where the zip goes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=${1:-build-win32}
out=${2:-dist}
if [ $# -eq 0 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null
  cmake --build "$build" -j2 --target Vantorel
fi
exe="$build/Vantorel.exe"
[ -f "$exe" ] || { echo "make-dist: $exe is missing" >&2; exit 1; }

version=$(sed -n 's/^project(Vantorel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "make-dist: no version in CMakeLists.txt" >&2; exit 1; }
name="Vantorel-$version"

for file in package/VNTRL.INI package/VNTRL_Look.INI package/GUIDE.txt; do
  [ -f "$file" ] || { echo "make-dist: $file is missing" >&2; exit 1; }
done
ls package/Language/*.LNG >/dev/null 2>&1 || { echo "make-dist: no language files" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder="$stage/$name"
mkdir -p "$folder/Language"
cp "$exe" "$folder/Vantorel.exe"
cp package/VNTRL.INI package/VNTRL_Look.INI "$folder/"
cp package/*.txt "$folder/"
cp package/Language/* "$folder/Language/"

# The same input gives the same archive: fixed times, fixed order, no extra
# file attributes.
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 1700000000)
find "$folder" -exec touch -d "@$stamp" {} +
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip"
(cd "$stage" && find "$name" -print | LC_ALL=C sort | zip -X -D -q -9 "$out/$name.zip" -@)
echo "$out/$name.zip:"
unzip -l "$out/$name.zip"
