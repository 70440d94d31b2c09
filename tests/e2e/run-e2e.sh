#!/usr/bin/env bash
# End-to-end tests of the real Windows program under Wine and Xvfb.
#
#   tests/e2e/run-e2e.sh [WINDOWS-BUILD-DIR [HOST-BUILD-DIR [E2E-OPTIONS...]]]
#
# WINDOWS-BUILD-DIR holds Vantorel.exe and the test helpers (uiauto.exe,
# uiauto_hook.dll, fakeplayer.exe, platform_contract_tests.exe,
# record_arguments.exe) of one MinGW build: build-win64 (x86_64,
# the default) or build-win32 (i686, the program that ships; the font hook
# must have the program's bitness, so the helpers come from the same build);
# HOST-BUILD-DIR holds vantorel-sim (default build). Both are
# taken relative to the repository root. Further arguments go to e2e.py:
# names of single tests, --artifacts DIR (screenshots of every dialog);
# VANTOREL_E2E_VERBOSE=1 prints every uiauto command.
#
# One X server on a free display and one Wine prefix serve the whole run; both
# are removed at the end. First the platform contract tests of the Win32 layer
# (src/platform/platform_contract_test.cc) run in the prefix, with a line
# "run-e2e: platform contract tests: N passed, M failed" (and one for each
# promise the layer is known to break); then the end-to-end tests. Prints
# "N passed, M failed" of those and exits non-zero when a test of either
# failed or the environment could not be set up. On a machine that runs no
# 32-bit code a 32-bit build is not run: a line "run-e2e: SKIPPED: ..." says
# so, and the exit status is zero.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
win_build=$(cd "${1:-build-win64}" && pwd)
host_build=$(cd "${2:-build}" && pwd)

winenv_who=run-e2e
. "$root/tests/e2e/winenv.sh"

setup_failed() {
  echo "0 passed, 1 failed"
  exit 1
}

winenv_check_tools wine wineboot wineserver Xvfb import python3 || setup_failed
for file in "$win_build/Vantorel.exe" "$win_build/uiauto.exe" "$win_build/uiauto_hook.dll" \
            "$win_build/fakeplayer.exe" "$win_build/platform_contract_tests.exe" \
            "$win_build/record_arguments.exe" "$host_build/vantorel-sim"; do
  if [ ! -f "$file" ]; then
    echo "run-e2e: $file is missing: build it first" >&2
    setup_failed
  fi
done

# A 32-bit build cannot run at all where the kernel runs no 32-bit code; the
# stage says so and what the machine answered, and ends without a verdict.
if winenv_exe_is_32bit "$win_build/Vantorel.exe" && ! winenv_runs_32bit; then
  echo "run-e2e: SKIPPED: $win_build holds a 32-bit program, and $(winenv_no_32bit)"
  echo "0 passed, 0 failed (not run)"
  exit 0
fi

work=$(mktemp -d /tmp/vantorel-e2e.XXXXXX)
cleanup() {
  set +e
  winenv_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

winenv_start_xvfb "$work/xvfb.log" || setup_failed
winenv_use_64bit_loader "$work/bin"

# One prefix for the whole run.
started=$(date +%s%N)
winenv_make_prefix "$work/prefix" "$work/wineboot.log" unmanaged || setup_failed
echo "run-e2e: Wine prefix ready in $(winenv_ms_since "$started") ms"

status=0

# The contract tests need no window, but run in the prefix that the program
# runs in. Their whole output is shown when they fail.
contract_status=0
contract_log="$work/contract.log"
wine "$win_build/platform_contract_tests.exe" --gtest_color=no </dev/null >"$contract_log" 2>&1 ||
  contract_status=$?
contract_passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$contract_log")
contract_failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$contract_log")
grep '^\[  KNOWN   \]' "$contract_log" | sed 's/^/run-e2e: /' || true
echo "run-e2e: platform contract tests: ${contract_passed:-0} passed, ${contract_failed:-0} failed"
if [ "$contract_status" -ne 0 ] || [ -z "$contract_passed" ]; then
  echo "run-e2e: the platform contract tests failed (exit status $contract_status):" >&2
  cat "$contract_log" >&2
  status=1
fi

python3 "$root/tests/e2e/e2e.py" --windows-build "$win_build" --sim "$host_build/vantorel-sim" \
  --display "$DISPLAY" "${@:3}" || status=$?
echo "run-e2e: whole run, prefix included, $(winenv_ms_since "$started") ms"
exit $status
