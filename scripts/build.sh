#!/usr/bin/env bash
# Builds everything: the host build (logic, tests, vantorel-sim, benchmarks)
# in build/, and the Windows program for x86_64 and i686 in build-win64/ and
# build-win32/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
for arch in x86_64:win64 i686:win32; do
  cmake -S . -B "build-${arch#*:}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw-${arch%%:*}.cmake" >/dev/null
  cmake --build "build-${arch#*:}" -j"$jobs"
done
