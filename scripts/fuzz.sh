#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for SECONDS
# (default 30; 0 only replays the corpus, without new inputs) on top of its corpus: the minimised corpus kept in
# fuzz/corpus/<target>/ and seeds made afresh from tests/sim/ and package/
# (fuzz/seeds.py). A crash, a leak, a sanitizer finding, an input that takes
# over 1 s or memory over 2 GB fails the run; the input that did it is left
# in build-fuzz/findings/ and its report is printed.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     # targets: regex regex_differential
#                                             # configuration look language
#                                             # command_line list_file read_back
#                                             # scenario (default: all)
#   FUZZ_KEEP=1 scripts/fuzz.sh 600 regex     # also merge what the run found into
#                                             # fuzz/corpus/regex/ (minimised, -merge=1)
#
# The tree is never changed without FUZZ_KEEP=1: the runs grow copies of the
# corpora in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
[ $# -gt 0 ] && shift
case $seconds in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac
all_targets=(regex regex_differential configuration look language command_line list_file read_back
             scenario)
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVANTOREL_FUZZ=ON -DVANTOREL_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j2 --target vantorel_fuzzers

rm -rf "$build/seeds" "$build/corpus" "$build/logs"
mkdir -p "$build/seeds" "$build/corpus" "$build/logs" "$build/findings"
python3 fuzz/seeds.py "$build/seeds"

# A smaller quarantine than ASan's 256 MB keeps each run from touching fresh
# memory all the time (about twice the executions), and still holds far more
# than one input's freed blocks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
failed=()
for target in "${targets[@]}"; do
  fuzzer="$build/fuzz/fuzz_$target"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz: no target $target" >&2
    exit 2
  fi
  work="$build/corpus/$target"
  seeds="$build/seeds/$target"
  kept="fuzz/corpus/$target"
  log="$build/logs/$target.log"
  mkdir -p "$work" "$seeds"
  if [ -d "$kept" ]; then
    find "$kept" -maxdepth 1 -type f -exec cp {} "$work/" \;
  fi

  if [ "$seconds" -eq 0 ]; then length=(-runs=0); else length=(-max_total_time="$seconds"); fi
  status=0
  "$fuzzer" "${length[@]}" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$build/findings/$target-" "$work" "$seeds" >"$log" 2>&1 || status=$?

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "fuzz_$target: FAILED (exit status $status) -- its report:"
    grep -E -A 60 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:' "$log" | head -n 80 || tail -n 40 "$log"
    grep -E 'Test unit written to' "$log" || true
    continue
  fi
  echo "fuzz_$target: ${runs:-?} runs$( ((seconds)) && echo " in ${seconds} s"), cov: ${cov:-?} ft: ${ft:-?}, corpus $(find "$work" -type f | wc -l) files"

  if [ "${FUZZ_KEEP:-0}" = 1 ]; then
    # The seeds go in first so that only inputs that add to them are kept;
    # they are named by their SHA-1, as libFuzzer names what it adds. Only new
    # edges count (-use_counters=0), not new hit counts, so the corpus stays small.
    merged="$build/merged-$target"
    rm -rf "$merged" && mkdir -p "$merged"
    cp "$seeds"/* "$merged/" 2>/dev/null || true
    "$fuzzer" -merge=1 -use_counters=0 -timeout=1 -rss_limit_mb=2048 "$merged" "$work" >>"$log" 2>&1
    for seed in "$seeds"/*; do rm -f "$merged/$(basename "$seed")"; done
    rm -rf "$kept" && mkdir -p "$kept"
    find "$merged" -maxdepth 1 -type f -exec mv {} "$kept/" \;
    rm -rf "$merged"
    echo "fuzz_$target: kept $(find "$kept" -type f | wc -l) files in $kept"
  fi
done

if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]} (inputs in $build/findings/, logs in $build/logs/)" >&2
  exit 1
fi
