#!/usr/bin/env bash
# End-to-end tests of the real Windows program under Wine and Xvfb.
#
#   tests/e2e/run-e2e.sh [WINDOWS-BUILD-DIR [HOST-BUILD-DIR [E2E-OPTIONS...]]]
#
# WINDOWS-BUILD-DIR holds Vantorel.exe and the test helpers (uiauto.exe,
# uiauto_hook.dll, fakeplayer.exe) of the x86_64 MinGW build (default
# build-win64); HOST-BUILD-DIR holds vantorel-sim (default build). Both are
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

for tool in wine wineboot wineserver Xvfb import python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "run-e2e: $tool is missing (scripts/install-deps.sh installs it)" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
done
for file in "$win_build/Vantorel.exe" "$win_build/uiauto.exe" "$win_build/uiauto_hook.dll" \
            "$win_build/fakeplayer.exe" "$host_build/vantorel-sim"; do
  if [ ! -f "$file" ]; then
    echo "run-e2e: $file is missing: build it first" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
done

work=$(mktemp -d /tmp/vantorel-e2e.XXXXXX)
xvfb_pid=""
cleanup() {
  set +e
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display that no other X server uses.
display=""
for n in $(seq 91 150); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=$n
    break
  fi
done
if [ -z "$display" ]; then
  echo "run-e2e: no free X display" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done
if [ ! -e "/tmp/.X11-unix/X$display" ]; then
  echo "run-e2e: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
export DISPLAY=":$display"

# One prefix for the whole run. Without Mono and Gecko installers (none of
# the tests needs them) the prefix is ready in about 20 seconds.
export WINEPREFIX="$work/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8
unset LC_ALL
started=$(date +%s%N)
if ! wineboot -i >"$work/wineboot.log" 2>&1; then
  echo "run-e2e: wineboot failed:" >&2
  cat "$work/wineboot.log" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
wineserver -w
# Wine's X11 driver waits up to two seconds for a window manager to confirm
# that a closed window is gone; there is none under Xvfb. Unmanaged windows
# are drawn and closed by Wine itself, at once.
cat >>"$WINEPREFIX/user.reg" <<'EOF'

[Software\\Wine\\X11 Driver]
"Managed"="N"
EOF
ready=$(date +%s%N)
echo "run-e2e: Wine prefix ready in $(( (ready - started) / 1000000 )) ms"

status=0
python3 "$root/tests/e2e/e2e.py" --windows-build "$win_build" --sim "$host_build/vantorel-sim" \
  --display "$DISPLAY" "${@:3}" || status=$?
finished=$(date +%s%N)
echo "run-e2e: whole run, prefix included, $(( (finished - started) / 1000000 )) ms"
exit $status
