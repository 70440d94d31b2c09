#!/usr/bin/env bash
# Counts the instructions of the regular expression benchmarks under
# callgrind, one iteration each: numbers that stay the same whatever else the
# machine runs, for before/after comparisons where timings are too noisy.
# For BM_ReadBack_* only the read-back passes count (the search of every line,
# three passes: the expected cut, the check and the timed one), not the
# making of the playlists; for the others the whole benchmark function.
# Takes some ten minutes.
#
#   scripts/bench-regex-instructions.sh [BENCH_BINARY] [FILTER]
#
# The default filter takes the engine's own benchmarks: read-back, pattern
# text, stacked repetitions, the memory of a long literal, rule parsing and
# the whole add-to-playlist run.
set -euo pipefail
bench=${1:-build/vantorel_bench}
filter=${2:-'BM_ReadBack_Own|BM_Pathological_Own|BM_RegexMemory|BM_ParseManyRules|BM_AddToPlaylist'}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Callgrind takes only a few function patterns at a time and one action per
# function: the read-back passes are collected alone and dumped after each
# benchmark; the other benchmarks run one by one, collected inside their
# function.
run() {  # FILTER CALLGRIND_OPTION...: the benchmarks in the order they ran
  local filter=$1
  shift
  rm -f "$work"/cg*
  valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$@" \
           "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.000001 \
           >"$work/out" 2>"$work/log"
  grep -E '^BM_' "$work/out" | awk '{print $1}' >"$work/names"
}
total() { sed -n 's/^totals: //p' "$1"; }

readback=$(tr '|' '\n' <<<"$filter" | grep '^BM_ReadBack' | paste -sd'|' || true)
others=$(tr '|' '\n' <<<"$filter" | grep -v '^BM_ReadBack' | paste -sd'|' || true)
if [ -n "$readback" ]; then
  run "$readback" --collect-atstart=no '--toggle-collect=*readBack<*' '--dump-after=*readBackBenchmark<*'
  for part in $(ls "$work"/cg.* | sed 's/.*\.//' | sort -n); do total "$work/cg.$part"; done >"$work/counts"
  paste "$work/names" "$work/counts" | awk '{printf "%-60s %15s\n", $1, $2}'
fi
if [ -n "$others" ]; then
  "$bench" --benchmark_list_tests --benchmark_filter="$others" >"$work/list"
  while read -r name; do
    run "^${name}\$" --collect-atstart=no '--toggle-collect=*::BM_*(benchmark::State&)'
    printf '%-60s %15s\n' "$name" "$(total "$work/cg")"
  done <"$work/list"
fi
