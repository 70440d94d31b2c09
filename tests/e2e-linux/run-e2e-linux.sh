#!/usr/bin/env bash
# End-to-end tests of the Linux program under Xvfb, with real players.
#
#   tests/e2e-linux/run-e2e-linux.sh [LINUX-BUILD-DIR [E2E-OPTIONS...]]
#
# LINUX-BUILD-DIR is a host build with the program and vantorel-sim (default
# build), taken relative to the repository root; it is installed into a
# temporary prefix, as cmake --install lays it out. Further arguments go to
# e2e_linux.py: names of single tests, --artifacts DIR (screenshots).
#
# One X server on a free display serves the whole run; it and the prefix are
# removed at the end (VANTOREL_E2E_KEEP=1 keeps the files). Prints "N passed, M failed" and exits non-zero when a
# test failed or the environment could not be set up.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=$(cd "${1:-build}" && pwd)

setup_failed() {
  echo "run-e2e-linux: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

for tool in Xvfb xdotool xprop import ffmpeg mpv cvlc setpriv strace unshare python3 cmake; do
  command -v "$tool" >/dev/null || setup_failed "$tool is missing (scripts/install-deps.sh)"
done
for file in "$build/vantorel" "$build/vantorel-sim"; do
  [ -x "$file" ] || setup_failed "$file is missing: build it first"
done

work=$(mktemp -d /tmp/vantorel-e2e-linux.XXXXXX)
xvfb_pid=
cleanup() {
  set +e
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if [ -n "${VANTOREL_E2E_KEEP:-}" ]; then echo "run-e2e-linux: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 ||
  setup_failed "cmake --install failed: $(cat "$work/install.log")"

# A display number that no other X server holds.
display=
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || setup_failed "no free X display"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 || setup_failed "Xvfb did not start"

started=$(date +%s)
status=0
python3 "$root/tests/e2e-linux/e2e_linux.py" --prefix "$work/usr" --sim "$build/vantorel-sim" \
  --work "$work" --display "$display" "${@:2}" || status=$?
echo "run-e2e-linux: $(( $(date +%s) - started )) s"
exit $status
