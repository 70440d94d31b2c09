#!/usr/bin/env bash
# End-to-end tests of the real Windows program under Wine and Xvfb.
#
#   tests/e2e/run-e2e.sh [WINDOWS-BUILD-DIR [HOST-BUILD-DIR [E2E-OPTIONS...]]]
#
# WINDOWS-BUILD-DIR holds Vantorel.exe and the test helpers (uiauto.exe,
# uiauto_hook.dll, fakeplayer.exe) of one MinGW build: build-win64 (x86_64,
# the default) or build-win32 (i686, the program that ships; the font hook
# must have the program's bitness, so the helpers come from the same build);
# HOST-BUILD-DIR holds vantorel-sim (default build). Both are
# taken relative to the repository root. Further arguments go to e2e.py:
# names of single tests, --artifacts DIR (screenshots of every dialog);
# VANTOREL_E2E_VERBOSE=1 prints every uiauto command.
#
# One X server on a free display and one Wine prefix serve the whole run; both
# are removed at the end. Prints "N passed, M failed" and exits non-zero when
# a test failed or the environment could not be set up.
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
            "$win_build/fakeplayer.exe" "$host_build/vantorel-sim"; do
  if [ ! -f "$file" ]; then
    echo "run-e2e: $file is missing: build it first" >&2
    setup_failed
  fi
done

work=$(mktemp -d /tmp/vantorel-e2e.XXXXXX)
cleanup() {
  set +e
  winenv_cleanup
  rm -rf "$work"
}
trap cleanup EXIT

winenv_start_xvfb "$work/xvfb.log" || setup_failed

# One prefix for the whole run.
started=$(date +%s%N)
winenv_make_prefix "$work/prefix" "$work/wineboot.log" unmanaged || setup_failed
echo "run-e2e: Wine prefix ready in $(winenv_ms_since "$started") ms"

status=0
python3 "$root/tests/e2e/e2e.py" --windows-build "$win_build" --sim "$host_build/vantorel-sim" \
  --display "$DISPLAY" "${@:3}" || status=$?
echo "run-e2e: whole run, prefix included, $(winenv_ms_since "$started") ms"
exit $status
