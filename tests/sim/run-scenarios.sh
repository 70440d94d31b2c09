#!/usr/bin/env bash
# Plays every scenario NAME.json of a folder that has a NAME.expected through
# vantorel-sim and compares the transcript with NAME.expected. NAME.status
# may hold the expected exit status (0 when absent). With status 0 nothing may
# appear on standard error; with any other status exactly one line must.
#
#   run-scenarios.sh PATH/TO/vantorel-sim tests/sim
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 VANTOREL-SIM SCENARIO-FOLDER" >&2
  exit 2
fi
sim=$1
folder=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
for scenario in "$folder"/*.json; do
  [ -e "$scenario" ] || continue
  base=${scenario%.json}
  name=$(basename "$base")
  [ -f "$base.expected" ] || continue

  want_status=0
  if [ -f "$base.status" ]; then
    want_status=$(tr -d ' \t\r\n' <"$base.status")
  fi

  "$sim" "$scenario" >"$work/out" 2>"$work/err"
  status=$?

  problems=""
  if ! diff -u "$base.expected" "$work/out" >"$work/diff"; then
    problems+="  transcript differs:"$'\n'"$(sed 's/^/    /' "$work/diff")"$'\n'
  fi
  if [ "$status" != "$want_status" ]; then
    problems+="  exit status $status, expected $want_status"$'\n'
  fi
  err_lines=$(wc -l <"$work/err")
  if [ "$want_status" = 0 ] && [ -s "$work/err" ]; then
    problems+="  unexpected standard error: $(head -c 500 "$work/err")"$'\n'
  elif [ "$want_status" != 0 ] && { [ "$err_lines" -ne 1 ] || [ "$(head -c 1 "$work/err")" = "" ]; }; then
    problems+="  standard error should be one line, got $err_lines: $(head -c 500 "$work/err")"$'\n'
  fi

  if [ -z "$problems" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '%s' "$problems"
  fi
done

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ] || [ "$passed" -eq 0 ]; then
  exit 1
fi
