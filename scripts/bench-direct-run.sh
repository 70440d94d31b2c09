#!/usr/bin/env bash
# Times whole direct runs on the simulated machine: a selection of nested
# folders with 10,000 to 100,000 files (plain text and UTF-8), and 10,000 new
# files added to a 100,000-entry PLS playlist that the retrieval expressions
# read back. Builds the benchmarks in the given build folder (default:
# build) and passes further arguments on to Google Benchmark.
#
#   scripts/bench-direct-run.sh [BUILD_DIR] [--benchmark_repetitions=3 ...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target vantorel_bench
"$build/vantorel_bench" --benchmark_filter='BM_DirectRun|BM_AddToPlaylist' "$@"
